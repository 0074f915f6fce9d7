#pragma once
// Other programs beside the test that change the settings store's file while
// the program runs: one that keeps touching its times, one that writes it in
// place, one that renames it away for a while, and a user's hand that edits
// it, puts a backup in its place or points its link elsewhere.
#include "testenv.h"

#include "app/settingshooks.h"
#include "app/settingsread.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace storetoucher {

// Another program that keeps changing a file: on a thread of its own, it
// sets the file's modification time, a new one each time, over and over
// until it is stopped or `most` has passed.
class Toucher
{
public:
    Toucher(const QString &path, std::chrono::milliseconds most)
        : m_path(QFile::encodeName(path))
        , m_thread([this, most] { run(most); })
    {
    }
    ~Toucher() { stop(); }
    Toucher(const Toucher &) = delete;
    Toucher &operator=(const Toucher &) = delete;
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int touches() const { return m_touches; }
    bool done() const { return m_done; }

private:
    void run(std::chrono::milliseconds most)
    {
        const auto end = std::chrono::steady_clock::now() + most;
        for (long n = 0; !m_stop && std::chrono::steady_clock::now() < end; ++n) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, {1600000000 + n / 1000000000, n % 1000000000}};
            if (::utimensat(AT_FDCWD, m_path.constData(), times, 0) == 0)
                ++m_touches;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        m_done = true;
    }
    QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<int> m_touches{0};
    std::thread m_thread;
};

// While it lives, each try of a read of the store meets a touch of
// `toucher` after its first look at the file (as long as the toucher runs),
// so that no try finds the file holding still.
class EveryReadTouched
{
public:
    explicit EveryReadTouched(const Toucher &toucher)
    {
        injectStoreReadStep([&toucher](int) {
            const int seen = toucher.touches();
            while (toucher.touches() == seen && !toucher.done())
                std::this_thread::yield();
        });
    }
    ~EveryReadTouched() { injectStoreReadStep({}); }
    EveryReadTouched(const EveryReadTouched &) = delete;
    EveryReadTouched &operator=(const EveryReadTouched &) = delete;
};

// Another program that writes a file in place, as an editor saving in place
// or a sync tool does: on a thread of its own it opens the file with
// truncation (the file is empty), waits `gap`, and writes `bytes` back,
// `chunk` bytes at a time (all at once for 0) with `chunkGap` after each
// but the last. `held`: it waits for release() before its last write (the
// rewrite, or the last chunk), still writing meanwhile (the times of the
// file it holds open change). `again`: it writes the file again and again
// until stopped (a gap of `chunkGap` between two writes).
class InPlaceWriter
{
public:
    struct Shape
    {
        std::chrono::microseconds gap{0};
        qsizetype chunk = 0;
        std::chrono::microseconds chunkGap{0};
        bool held = false;
        bool again = false;
    };
    InPlaceWriter(const QString &path, const QByteArray &bytes, const Shape &shape)
        : m_path(QFile::encodeName(path))
        , m_bytes(bytes)
        , m_shape(shape)
    {
    }
    ~InPlaceWriter()
    {
        stop();
        release();
        if (m_thread.joinable())
            m_thread.join();
    }
    InPlaceWriter(const InPlaceWriter &) = delete;
    InPlaceWriter &operator=(const InPlaceWriter &) = delete;

    // Starts writing; returns once the file was opened and emptied.
    void start()
    {
        m_thread = std::thread([this] { run(); });
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_truncated || m_done; });
    }
    void release()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Ends an `again` writer after the write under way.
    void stop() { m_stop = true; }
    bool done() const { return m_done; }
    bool failed() const { return m_failed; }

private:
    void run()
    {
        do {
            writeOnce();
        } while (m_shape.again && !m_stop && !m_failed);
        m_done = true;
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_changed.notify_all();
    }
    void writeOnce()
    {
        const int fd = ::open(m_path.constData(), O_WRONLY | O_TRUNC);
        m_failed = m_failed || fd < 0;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_truncated = true;
            m_changed.notify_all();
        }
        if (fd < 0)
            return;
        std::this_thread::sleep_for(m_shape.gap);
        const qsizetype chunk = m_shape.chunk > 0 ? m_shape.chunk : std::max<qsizetype>(1, m_bytes.size());
        for (qsizetype at = 0; at < m_bytes.size(); at += chunk) {
            const qsizetype size = std::min(chunk, m_bytes.size() - at);
            if (at + size >= m_bytes.size())
                holdIfAsked(fd);
            m_failed = m_failed || ::write(fd, m_bytes.constData() + at, size_t(size)) != ssize_t(size);
            if (at + size < m_bytes.size())
                std::this_thread::sleep_for(m_shape.chunkGap);
        }
        ::close(fd);
        if (m_shape.again)
            std::this_thread::sleep_for(m_shape.chunkGap);
    }
    // Until released, the file it writes keeps changing.
    void holdIfAsked(int fd)
    {
        if (!m_shape.held)
            return;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_changed.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_released; }))
            ::futimens(fd, nullptr);
    }
    QByteArray m_path;
    QByteArray m_bytes;
    Shape m_shape;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_truncated = false;
    bool m_released = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

// While it lives, the first try of the next read of the store starts
// `writer` right after the read opened the file: the read meets the file
// emptied, as another program's write in place leaves it.
class WrittenAtTheNextRead
{
public:
    explicit WrittenAtTheNextRead(InPlaceWriter &writer)
    {
        injectStoreReadStep([&writer, started = false](int) mutable {
            if (!started)
                writer.start();
            started = true;
        });
    }
    ~WrittenAtTheNextRead() { injectStoreReadStep({}); }
    WrittenAtTheNextRead(const WrittenAtTheNextRead &) = delete;
    WrittenAtTheNextRead &operator=(const WrittenAtTheNextRead &) = delete;
};

// While it lives, the next read of the store is held right after it opened
// the file, as on a slow disk: `meanwhile` runs on a thread of its own, and
// the read goes on once it has run and the read's wait has passed.
class HeldRead
{
public:
    explicit HeldRead(std::function<void()> meanwhile)
        : m_thread([this, meanwhile] {
            while (m_stage == 0 && !m_ended)
                std::this_thread::yield();
            if (m_stage == 0)
                return;
            meanwhile();
            m_stage = 2;
        })
    {
        injectStoreReadStep([this](int) {
            int opened = 0;
            if (!m_stage.compare_exchange_strong(opened, 1))
                return;
            while (m_stage != 2)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(StoreReadWaitMs + 100));
        });
    }
    ~HeldRead()
    {
        m_ended = true;
        m_thread.join();
        injectStoreReadStep({});
    }
    HeldRead(const HeldRead &) = delete;
    HeldRead &operator=(const HeldRead &) = delete;
    // Whether a read was held and what runs meanwhile has run.
    bool done() const { return m_stage == 2; }

private:
    std::atomic<int> m_stage{0}; // 1: a read opened the file; 2: what runs meanwhile has run
    std::atomic<bool> m_ended{false};
    std::thread m_thread;
};

// A file renamed away and, on a thread of its own, put back after `after`
// (never, for a negative time, until putBack or the end).
class RenamedAway
{
public:
    RenamedAway(const QString &path, std::chrono::milliseconds after)
        : m_path(QFile::encodeName(path))
        , m_away(m_path + ".away")
    {
        m_renamed = ::rename(m_path.constData(), m_away.constData()) == 0;
        if (m_renamed && after.count() >= 0)
            m_thread = std::thread([this, after] {
                std::this_thread::sleep_for(after);
                putBack();
            });
    }
    ~RenamedAway()
    {
        if (m_thread.joinable())
            m_thread.join();
        putBack();
    }
    RenamedAway(const RenamedAway &) = delete;
    RenamedAway &operator=(const RenamedAway &) = delete;
    bool renamed() const { return m_renamed; }
    // Puts it back at once (once).
    void putBack()
    {
        if (m_renamed.exchange(false))
            ::rename(m_away.constData(), m_path.constData());
    }

private:
    QByteArray m_path;
    QByteArray m_away;
    std::atomic<bool> m_renamed{false};
    std::thread m_thread;
};

// The lines of a store's file of the writer's form ("key=value" each) but
// those of `keys`.
inline QByteArray withoutKeys(const QByteArray &bytes, const QStringList &keys)
{
    QByteArray kept;
    for (const QByteArray &line : bytes.split('\n')) {
        const bool dropped = std::any_of(keys.cbegin(), keys.cend(), [&line](const QString &key) {
            return line.startsWith(key.toLatin1() + '=');
        });
        if (!dropped && !line.isEmpty())
            kept += line + '\n';
    }
    return kept;
}

// Writes `bytes` in place of `path`'s file: into the file itself (an editor
// that saves in place, cp), or into a new file renamed over it (an editor
// that saves beside it, mv).
inline bool putInPlace(const QString &path, const QByteArray &bytes, bool renamedOver)
{
    const QString target = renamedOver ? path + QStringLiteral(".edited") : path;
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return !renamedOver || ::rename(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
}

// The same keys and values in lines QSettings reads alike but writes
// otherwise: Windows line ends, blanks around "=", a comment, the keys out
// of their order, a section of its own and no line break after the last
// line.
inline QByteArray unusualForm(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeAll(QByteArray());
    lines.removeAll(QByteArrayLiteral("[General]"));
    QByteArray out = "[General]\r\n; kept by hand\r\n";
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        QByteArray line = *it;
        line.replace(line.indexOf('='), 1, " = ");
        out += line + "\r\n";
    }
    return out + "[mine]\r\nx=1";
}

// What another hand does to the store's file while the program runs, each
// named as the tests' rows name it:
//   "a key removed, renamed over", "a key removed, written in place" (the
//     line of `percent`), "a value changed" (that of `gpu2`), "a job's keys
//     removed" (the lines of "jobid", "input" and "output"),
//   "a backup put back by cp", "a backup put back by mv" (`backup`),
//   "deleted", "emptied", "cut" (its first half left),
//   "rewritten in place every 50 ms", "... every 200 ms" (with `backup`,
//     again and again until stop()),
//   "touched all the while" (its times, until stop()),
//   "away for 2.5 s and back" (renamed away, put back after 2.5 s),
//   "its link pointed elsewhere" (the store, a link since prepare(), then
//     names another file, a copy of `backup`),
//   "of unusual lines" (made so by prepare(), before the start; nothing
//     during the run).
class OtherHand
{
public:
    // What the row needs before the program starts on the store.
    static bool prepare(const QString &how, const QString &store)
    {
        if (how == QLatin1String("its link pointed elsewhere")) {
            const QString file = linkFolder(store) + QStringLiteral("/Morvantix.conf");
            QDir().mkpath(linkFolder(store));
            return QFile::rename(store, file) && QFile::link(file, store);
        }
        if (how == QLatin1String("of unusual lines"))
            return putInPlace(store, unusualForm(testenv::fileBytes(store)), false);
        return true;
    }
    static QString linkFolder(const QString &store) { return QFileInfo(store).absolutePath() + QStringLiteral("/dotfiles"); }
    // The file the store's link names after the row.
    static QString otherFile(const QString &store) { return linkFolder(store) + QStringLiteral("/other.conf"); }

    OtherHand(const QString &how, const QString &store, const QByteArray &backup)
        : m_how(how)
    {
        const QByteArray bytes = testenv::fileBytes(store);
        if (how.startsWith(QLatin1String("a key removed")))
            m_done = putInPlace(store, withoutKeys(bytes, {QStringLiteral("percent")}),
                                how.endsWith(QLatin1String("renamed over")));
        else if (how == QLatin1String("a value changed"))
            m_done = putInPlace(store, withoutKeys(bytes, {QStringLiteral("gpu2")}) + "gpu2=6\n", false);
        else if (how == QLatin1String("a job's keys removed"))
            m_done = putInPlace(store, withoutKeys(bytes, {QStringLiteral("jobid"), QStringLiteral("input"), QStringLiteral("output")}), true);
        else if (how.startsWith(QLatin1String("a backup put back")))
            m_done = putInPlace(store, backup, how.endsWith(QLatin1String("mv")));
        else if (how == QLatin1String("rewritten in unusual lines with a new key"))
            m_done = putInPlace(store, unusualForm(bytes), true);
        else if (how == QLatin1String("deleted"))
            m_done = QFile::remove(store);
        else if (how == QLatin1String("emptied"))
            m_done = putInPlace(store, QByteArray(), false);
        else if (how == QLatin1String("cut"))
            m_done = putInPlace(store, bytes.left(bytes.size() / 2), false);
        else if (how.startsWith(QLatin1String("rewritten in place every"))) {
            InPlaceWriter::Shape shape;
            shape.again = true;
            shape.chunkGap = std::chrono::milliseconds(how.endsWith(QLatin1String("50 ms")) ? 50 : 200);
            m_writer = std::make_unique<InPlaceWriter>(store, backup, shape);
            m_writer->start();
            m_done = true;
        } else if (how == QLatin1String("touched all the while")) {
            m_toucher = std::make_unique<Toucher>(store, std::chrono::milliseconds(60000));
            while (m_toucher->touches() == 0 && !m_toucher->done())
                std::this_thread::yield();
            m_done = m_toucher->touches() > 0;
        } else if (how == QLatin1String("away for 2.5 s and back")) {
            m_away = std::make_unique<RenamedAway>(store, std::chrono::milliseconds(2500));
            m_done = m_away->renamed();
        } else if (how == QLatin1String("its link pointed elsewhere")) {
            m_done = putInPlace(otherFile(store), backup, false) && QFile::remove(store)
                     && QFile::link(otherFile(store), store);
        } else {
            m_done = how == QLatin1String("of unusual lines");
        }
    }
    OtherHand(const OtherHand &) = delete;
    OtherHand &operator=(const OtherHand &) = delete;
    // Whether the hand did what the row says.
    bool done() const { return m_done; }
    // Whether it still goes on (a writer, a toucher, a file away).
    bool goesOn() const { return m_writer || m_toucher || (m_away && m_away->renamed()); }
    // It ends: a writer after its write under way, a file away once it is back.
    void stop()
    {
        if (m_writer) {
            m_writer->stop();
            while (!m_writer->done())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_writer.reset();
        }
        if (m_toucher) {
            m_toucher->stop();
            m_toucher.reset();
        }
        m_away.reset(); // waits for it to be put back
    }
    ~OtherHand() { stop(); }

private:
    QString m_how;
    bool m_done = false;
    std::unique_ptr<InPlaceWriter> m_writer;
    std::unique_ptr<Toucher> m_toucher;
    std::unique_ptr<RenamedAway> m_away;
};

} // namespace storetoucher
