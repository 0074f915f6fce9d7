#pragma once
// Other programs beside the test that change the settings store's file while
// the program reads it: one that keeps touching its times, one that writes
// it in place.
#include "app/settingshooks.h"
#include "app/settingsread.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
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

} // namespace storetoucher
