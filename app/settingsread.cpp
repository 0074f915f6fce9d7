#include "app/settingsread.h"

#include "app/settingsfile.h"
#include "platform/scratchfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
// How often a file that changes while it is read is read again before the
// read counts as one that could not be made.
constexpr int ReadAttempts = 8;

struct FileBytes
{
    platform::FileStamp stamp;
    bool read = false;
    QByteArray bytes;
};

// The file's bytes, with its stamp taken before and after: read again while
// the two differ.
FileBytes bytesOf(const QString &path)
{
    FileBytes found;
    for (int attempt = 0; attempt < ReadAttempts; ++attempt) {
        const platform::FileStamp before = platform::fileStamp(path);
        found.stamp = before;
        found.read = !before.exists;
        found.bytes.clear();
        if (!before.exists)
            return found;
        QFile file(path);
        if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
            return found;
        found.bytes = file.readAll();
        found.read = file.error() == QFileDevice::NoError;
        file.close();
        found.stamp = platform::fileStamp(path);
        if (found.stamp == before || !found.read)
            return found;
    }
    found.read = false;
    return found;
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

StoreFileRead readStoreFile(const QString &path)
{
    StoreFileRead read;
    const FileBytes file = bytesOf(path);
    read.stamp = file.stamp;
    if (!file.read) {
        read.damaged = true;
        return read;
    }
    ParsedSettings parsed = parseSettingsBytes(file.bytes);
    read.damaged = !parsed.made || parsed.withError;
    read.values = std::move(parsed.values);
    if (!read.damaged) {
        QMap<QString, QByteArray> lines = settingsFileLines(file.bytes);
        if (lines.keys() == read.values.keys())
            read.lines = std::move(lines);
    }
    return read;
}
