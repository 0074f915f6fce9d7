#pragma once
// The reading of the settings store's file, by QSettings' own reader and by
// nothing else: the bytes of the file are read whole (the file looked at
// before and after, and read again when it changed in between, or went, for
// a short, bounded time) and parsed by QSettings from a scratch copy of
// their own, which QSettings reads again empty before letting go of it, so
// that no parse it keeps under that name can pass for other bytes. Either
// function may run on any thread.
#include "platform/filesystem.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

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
    // one, it could not be opened (a folder, no permission), or it could not
    // be parsed at all. A file that does not exist is read: it is empty.
    bool damaged = false;
    // The file did not hold still for a read: it changed between the two
    // looks of every try, or went after a look found it there (renamed
    // away), until the wait for it ended. `values` and `lines` are then those of the last
    // bytes read (none when no read got them), `damaged` says whether they
    // parse whole, and `stamp` is no stamp the file has.
    bool unsettled = false;
    QMap<QString, QVariant> values;  // what QSettings read of it, whole or not
    QMap<QString, QByteArray> lines; // each key's own line, where the file has the writer's form
};
// `known`: the file was there at the last read of it, so that one found
// gone is waited for as one renamed away for a moment, and read as none
// only when it stays gone for the whole wait.
StoreFileRead readStoreFile(const QString &path, bool known = false);

// How long a read waits, at most, for a file that changes or goes while it
// is read to hold still.
inline constexpr int StoreReadWaitMs = 1000;

// For tests: `step`, when given, runs in every try of a read between the
// first look at the file and its opening, with the try's number (0 first).
// Set it while no read runs.
void injectStoreReadStep(std::function<void(int)> step);
