#include "app/settingsread.h"

#include "app/settingsfile.h"
#include "platform/scratchfile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
// The pause between two tries of a read that found the file changing or
// gone: short at first, as another program's write settles in a moment.
constexpr int FirstPauseMs = 1;
constexpr int LongestPauseMs = 50;

std::function<void(int)> &readStep()
{
    static std::function<void(int)> step;
    return step;
}

struct FileBytes
{
    enum class Outcome {
        Read,      // the bytes of the file as it was, the same before and after
        Unsettled, // it never held still until the wait ended
        Failed,    // it cannot be read: a folder, no permission, a read error
    };
    Outcome outcome = Outcome::Failed;
    platform::FileStamp stamp;
    bool got = false; // `bytes` are those of one whole read
    QByteArray bytes;
};

// The file's bytes, with its stamp taken before and after: read again while
// the two differ, or while the file is gone that was there, for
// StoreReadWaitMs at most. A file found gone by every try, which the last
// read found there (`known`), was removed: it reads as none.
FileBytes bytesOf(const QString &path, bool known)
{
    FileBytes found;
    QElapsedTimer waited;
    waited.start();
    bool seen = false;
    int pause = FirstPauseMs;
    for (int attempt = 0;; ++attempt) {
        const platform::FileStamp before = platform::fileStamp(path);
        const bool waitFor = seen || (known && waited.elapsed() < StoreReadWaitMs);
        if (!before.exists && !waitFor) {
            found.outcome = FileBytes::Outcome::Read;
            found.stamp = before;
            return found;
        }
        if (before.exists) {
            seen = true;
            if (readStep())
                readStep()(attempt);
            if (QFileInfo(path).isDir())
                return found;
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                QByteArray bytes = file.readAll();
                const bool whole = file.error() == QFileDevice::NoError;
                file.close();
                if (!whole)
                    return found;
                const platform::FileStamp after = platform::fileStamp(path);
                if (after == before) {
                    found.outcome = FileBytes::Outcome::Read;
                    found.stamp = after;
                    found.got = true;
                    found.bytes = std::move(bytes);
                    return found;
                }
                found.got = true;
                found.bytes = std::move(bytes);
            } else if (platform::fileStamp(path).exists) {
                // There, and it cannot be opened: no permission.
                return found;
            }
        }
        if (seen && waited.elapsed() >= StoreReadWaitMs) {
            found.outcome = FileBytes::Outcome::Unsettled;
            return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        pause = std::min(2 * pause, LongestPauseMs);
    }
}

// The lines of `bytes` where the file has the writer's form and QSettings
// read exactly their keys.
QMap<QString, QByteArray> ownLines(const QByteArray &bytes, const QMap<QString, QVariant> &values)
{
    QMap<QString, QByteArray> lines = settingsFileLines(bytes);
    return lines.keys() == values.keys() ? lines : QMap<QString, QByteArray>();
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
    // QSettings keeps what it parsed of a file for the next object opened on
    // the same name. Read again as the empty file it now is, it keeps
    // nothing: the name of a scratch copy can come back for other bytes.
    copy.empty();
    settings.sync();
    return parsed;
}

StoreFileRead readStoreFile(const QString &path, bool known)
{
    StoreFileRead read;
    const FileBytes file = bytesOf(path, known);
    read.stamp = file.stamp;
    if (file.outcome == FileBytes::Outcome::Failed) {
        read.damaged = true;
        return read;
    }
    read.unsettled = file.outcome == FileBytes::Outcome::Unsettled;
    if (read.unsettled) {
        // No stamp of the file: the next use reads it again.
        read.stamp = platform::FileStamp();
        read.stamp.exists = true;
        if (!file.got) {
            read.damaged = true;
            return read;
        }
    }
    ParsedSettings parsed = parseSettingsBytes(file.bytes);
    read.damaged = !parsed.made || parsed.withError;
    read.values = std::move(parsed.values);
    if (!read.damaged)
        read.lines = ownLines(file.bytes, read.values);
    return read;
}

void injectStoreReadStep(std::function<void(int)> step)
{
    readStep() = std::move(step);
}
