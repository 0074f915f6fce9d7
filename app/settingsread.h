#pragma once
// The start's reading of the settings store's file (the one read of it in a
// run), by QSettings' own reader and by nothing else: the bytes of the file
// are read between two looks at it and parsed from a scratch copy of their
// own (parseSettingsBytes, which says what QSettings keeps of a parse).
// Either function may run on any thread.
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

// What the start's read expects of the file beside bytes that parse without
// an error and end their last line: bytes that fall short of it are those of
// a file being written (another program writing it in place), and are read
// again.
struct StoreExpectation
{
    // The start's own test of what it read (its queue's lists of one length).
    std::function<bool(const QMap<QString, QVariant> &)> whole;
    // The file as the read before found it at its largest (StoreFileRead::
    // largest): bytes fewer than the same file held then are cut.
    platform::FileStamp largest;
};

// One read of the store's file.
struct StoreFileRead
{
    platform::FileStamp stamp; // the file as it was read (the same before and after)
    // The file held still and could not be read whole or without an error:
    // QSettings gave one, it could not be opened (a folder, no permission),
    // or it could not be parsed at all. A file that does not exist is read:
    // it is empty.
    bool damaged = false;
    // The file did not hold still, whole, for a read until the wait ended:
    // it changed between the two looks of every try, or went after a look
    // found it there, or its bytes fell short of what was expected (`cut`:
    // so were the last ones read; none read is cut). `values` and `lines`
    // are those of the last bytes read.
    bool unsettled = false;
    bool cut = false;
    platform::FileStamp largest; // the file as a try found it at its largest

    QMap<QString, QVariant> values;  // what QSettings read of it, whole or not
    QMap<QString, QByteArray> lines; // each key's own line, where the file has the writer's form
};
// Reads the file at `path` again while it changes under a try, or is gone
// after it was there, or its bytes fall short of `expected`, with short
// pauses for StoreReadWaitMs at most. Bytes that fall short of it only by
// their own form or by the start's test are the file as it stands once it
// held still for the whole wait (a hand edit). A file no try found is
// read: it is empty.
StoreFileRead readStoreFile(const QString &path, const StoreExpectation &expected = {});

// How long a read waits, at most, for a file that changes, goes or is
// written while it is read to hold still, whole.
inline constexpr int StoreReadWaitMs = 1000;
