#include "app/settingsread.h"

#include "app/settingsfile.h"
#include "app/settingshooks.h"
#include "platform/scratchfile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace {
// The pause between two tries of a read that found the file changing, gone
// or cut short: short at first, as another program's write settles in a
// moment.
constexpr int FirstPauseMs = 1;
constexpr int LongestPauseMs = 50;

std::function<void(int)> &readStep()
{
    static std::function<void(int)> step;
    return step;
}

// One try: the file's bytes read between two looks at it.
struct Look
{
    enum class Kind {
        Gone,
        Read,
        Failed, // it cannot be read: a folder, no permission, a read error
    };
    Kind kind = Kind::Failed;
    platform::FileStamp stamp; // the first look's
    bool still = false;        // the second look found the same stamp
    QByteArray bytes;
};

Look lookAt(const QString &path, int attempt)
{
    Look look;
    look.stamp = platform::fileStamp(path);
    if (!look.stamp.exists) {
        look.kind = Look::Kind::Gone;
        if (readStep())
            readStep()(attempt);
        return look;
    }
    if (QFileInfo(path).isDir())
        return look;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Gone since the look, or there and it cannot be opened (no permission).
        if (!platform::fileStamp(path).exists)
            look.kind = Look::Kind::Gone;
        return look;
    }
    if (readStep())
        readStep()(attempt);
    look.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return look;
    file.close();
    look.kind = Look::Kind::Read;
    look.still = platform::fileStamp(path) == look.stamp;
    return look;
}

// How bytes read fall short of the whole file.
enum class Shortfall {
    None,
    Fewer, // fewer than the same file held at a try
    Form,  // they do not parse whole, do not end their last line, or fail the start's test
};

// `largest`: the largest size a try of the read found the file at (the same
// file: another put in its place may be smaller).
Shortfall shortfallOf(const QByteArray &bytes, const ParsedSettings &parsed,
                      const StoreExpectation &expected, std::int64_t largest)
{
    if (bytes.size() < largest)
        return Shortfall::Fewer;
    if (!parsed.made || parsed.withError)
        return Shortfall::Form;
    const bool ended = bytes.isEmpty() || bytes.endsWith('\n');
    return ended && (!expected.whole || expected.whole(parsed.values)) ? Shortfall::None : Shortfall::Form;
}

// The lines of `bytes` where the file has the writer's form and QSettings
// read exactly their keys.
QMap<QString, QByteArray> ownLines(const QByteArray &bytes, const QMap<QString, QVariant> &values)
{
    QMap<QString, QByteArray> lines = settingsFileLines(bytes);
    return lines.keys() == values.keys() ? lines : QMap<QString, QByteArray>();
}
// The read of `bytes` as the file's.
StoreFileRead readOf(const QByteArray &bytes, const ParsedSettings &parsed, const platform::FileStamp &stamp)
{
    StoreFileRead read;
    read.stamp = stamp;
    read.damaged = !parsed.made || parsed.withError;
    read.values = parsed.values;
    if (!read.damaged)
        read.lines = ownLines(bytes, read.values);
    return read;
}
} // namespace

ParsedSettings parseSettingsBytes(const QByteArray &bytes)
{
    ParsedSettings parsed;
    if (bytes.isEmpty()) {
        parsed.made = true;
        parsed.withError = false;
        return parsed;
    }
    platform::ScratchFile copy(bytes);
    if (copy.path().isEmpty())
        return parsed;
    parsed.made = true;
    QSettings settings(copy.path(), QSettings::IniFormat);
    const QStringList keys = settings.allKeys(); // every section parsed, so the status tells of all
    for (const QString &key : keys)
        parsed.values.insert(key, settings.value(key));
    parsed.withError = settings.status() != QSettings::NoError;
    // QSettings keeps what it parsed or wrote of a file for the next object
    // opened on the same name, while the file's size and time look the same;
    // a name no file has, or one of an empty file, it keeps nothing of. Read
    // again as the empty file it now is, this copy leaves nothing: its name
    // can come back for other bytes.
    copy.empty();
    settings.sync();
    return parsed;
}

StoreFileRead readStoreFile(const QString &path, const StoreExpectation &expected)
{
    QElapsedTimer waited;
    waited.start();
    bool seen = false;                              // a try found the file there
    bool changed = false;                           // a try found it changing, or gone after a try found it
    platform::FileStamp largest = expected.largest; // the file at its largest size found
    std::optional<Look> last;                       // the last try that read bytes
    ParsedSettings parsed;
    Shortfall shortfall = Shortfall::Form;
    int pause = FirstPauseMs;
    for (int attempt = 0;; ++attempt) {
        Look look = lookAt(path, attempt);
        const bool waiting = waited.elapsed() < StoreReadWaitMs;
        if (look.kind == Look::Kind::Failed) {
            StoreFileRead read;
            read.damaged = true;
            return read;
        }
        if (look.kind == Look::Kind::Gone) {
            // A file no try found there was removed (or never made).
            if (!seen)
                return readOf({}, parseSettingsBytes({}), look.stamp);
            changed = true;
        } else {
            seen = true;
            changed = changed || !look.still || (last && last->stamp != look.stamp);
            if (look.stamp.file != largest.file || look.stamp.size > largest.size)
                largest = look.stamp;
            if (!last || last->bytes != look.bytes)
                parsed = parseSettingsBytes(look.bytes);
            last = std::move(look);
            shortfall = shortfallOf(last->bytes, parsed, expected, largest.size);
            // A file it found changing is taken only as it is after the wait.
            const bool settled = last->still && shortfall == Shortfall::None;
            if (settled && (!changed || !waiting))
                return readOf(last->bytes, parsed, last->stamp);
        }
        if (!waiting)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        pause = std::min(2 * pause, LongestPauseMs);
    }
    // Held still for the whole wait, in a form of its own: the file as it stands.
    if (!changed && shortfall == Shortfall::Form)
        return readOf(last->bytes, parsed, last->stamp);
    StoreFileRead read = last ? readOf(last->bytes, parsed, platform::FileStamp()) : StoreFileRead();
    read.largest = largest;
    read.damaged = false;
    read.unsettled = true;
    read.cut = !last || shortfall != Shortfall::None;
    return read;
}

void injectStoreReadStep(std::function<void(int)> step)
{
    readStep() = std::move(step);
}
