#pragma once
// The reading of the settings store's file, by QSettings' own reader and by
// nothing else: the bytes of the file are read whole (the file looked at
// before and after, and read again when it changed in between) and parsed
// by QSettings from a scratch copy under a name it never read before, so no
// parse it cached of an earlier file can pass for them. Either function may
// run on any thread.
#include "platform/filesystem.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

// What QSettings' INI reader makes of `bytes`.
struct ParsedSettings
{
    bool made = false;     // false: no scratch copy could be made to read them from
    bool withError = true; // QSettings reported an error (or nothing could be read)
    QMap<QString, QVariant> values;
};
ParsedSettings parseSettingsBytes(const QByteArray &bytes);

// One read of the store's file `path`.
struct StoreFileRead
{
    platform::FileStamp stamp; // the file as it was read (the same before and after)
    // The file could not be read whole or without an error: QSettings gave
    // one, it could not be opened (a folder, no permission), it changed under
    // every read, or it could not be parsed at all. A file that does not
    // exist is read: it is empty.
    bool damaged = false;
    QMap<QString, QVariant> values;  // what QSettings read of it, whole or not
    QMap<QString, QByteArray> lines; // each key's own line, where the file has the writer's form
};
StoreFileRead readStoreFile(const QString &path);
