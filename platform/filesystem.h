#pragma once
// Whether a file exists; whether a file can be created at a path, asked of
// the file system itself before any work is spent on writing it; whether two
// paths resolve to one path; links, mounts and what a file is when looked at;
// and files written whole or not at all, keeping their links and modes.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

namespace platform {

enum class NewFileProblem {
    None,
    FolderMissing,     // the folder it would be in does not exist
    FolderNotWritable, // a file cannot be created in that folder
    NameTooLong,       // its name is longer than the folder's file system allows
    PathTooLong,       // its whole path is longer than the system (or, on Windows, the tools) take
};

// True when a file or folder exists at the path; false for an empty path.
bool fileExists(const QString &path);

// Whether two paths are one path once resolved. When both exist they are
// compared by their canonical paths (links, "." and ".." resolved), so that
// a link and its file are one; otherwise by their cleaned absolute paths.
// Two names of one file that are not links of each other (the names of a
// hard link) are two paths: what a file is, is told by its stamp
// (fileStamp). Either separator is taken; letter case counts except on
// Windows.
bool sameResolvedPath(const QString &a, const QString &b);

// What stands in the way of creating the file `path` (which may exist
// already: it is not touched). The folder is tried with a temporary file of
// its own, which is removed at once.
NewFileProblem newFileProblem(const QString &path);

// A name beside `path` (same folder) that nothing uses yet, for a file that
// is written first and then put in its place: `path` + "." + `purpose`
// (lower-case letters) + "~mvtx" + 16 random hexadecimal digits, a name no
// person would give a file of theirs.
QString siblingTempPath(const QString &path, const QString &purpose);
// Whether the file name `name` is one that siblingTempPath gives for the
// file name `fileName` (with any purpose), or one of the two files that a
// QSettings write of such a file makes beside it (its ".lock" and its
// temporary copy, name + "." + 6 letters or digits).
bool isSiblingTempName(const QString &name, const QString &fileName);

// The file that a write of `path` lands on: `path` itself, or, when it is a
// symbolic link (or a chain of them), the file the last link names. A new
// copy is written in that file's folder and renamed over that file, so that
// every link stays a link.
QString linkedFile(const QString &path);

// Whether `path` itself (not followed) is a link: a symbolic link, or on
// Windows any reparse point (junctions and folders that mount a volume too).
bool isLink(const QString &path);

// Whether `path` (not followed) lies on the same device and in the same
// mount as the folder `folder` (followed): false for a mount point (also a
// bind mount of a folder of the same device), for a file or folder of
// another volume, and when either cannot be asked.
bool onSameMount(const QString &path, const QString &folder);

// What a file is when it is looked at (links followed): which file it is,
// its size and the times it was changed. Two looks give equal stamps only
// when the file was neither replaced nor written in between.
struct FileStamp
{
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0; // nanoseconds (here), 100 ns units (Windows)
    std::int64_t changed = 0;  // the status change time; 0 on Windows
    friend bool operator==(const FileStamp &a, const FileStamp &b)
    {
        return a.exists == b.exists && a.device == b.device && a.file == b.file && a.size == b.size
               && a.modified == b.modified && a.changed == b.changed;
    }
    friend bool operator!=(const FileStamp &a, const FileStamp &b) { return !(a == b); }
};
FileStamp fileStamp(const QString &path);

// Whether `path` (links followed) is a file that exists and may not be
// written: one the user made read-only (no write permission in its mode, or
// on Windows its read-only attribute), or one this process has no right to
// write. A file the program keeps is never replaced behind such a mark.
bool isReadOnlyFile(const QString &path);

// Whether `path` (links followed; a path that does not exist is asked of
// the nearest folder that does) lies on a file system mounted read-only
// (on Windows a read-only volume): nothing on it can be written, whatever
// the file's own mode says.
bool onReadOnlyFileSystem(const QString &path);

// Why the file `path` may not be written (isReadOnlyFile), as a save's
// error says it: "the file system it is on is read-only" or "the file is
// read-only"; empty when it may be.
QString readOnlyCause(const QString &path);

// Makes `source` the file `target` in one step, replacing a `target` that
// exists; the file's data is forced to the disk first. A `target` that is a
// link is not replaced: the file it leads to (linkedFile) is, and `source`
// must then be in that file's folder. The replaced file's mode, and its
// owner where the program may set it, are given to `source` first (on
// Windows its attributes and access rights are kept). A read-only `target`
// (isReadOnlyFile) is not replaced. On failure both files are as they were.
bool replaceFile(const QString &source, const QString &target, QString *error = nullptr);

// Removes the file `path` (not followed) and forces its folder to the disk,
// so that a crash after this returns never brings the file back. False when
// the file is still there.
bool removeFileDurably(const QString &path);

// Whether the per-user settings store (QSettings' native format) is a file:
// here an INI file, on Windows the registry.
bool settingsStoreIsFile();

// Writes `bytes` as the file `path` whole or not at all: into a new file
// beside it (beside the file it leads to, when `path` is a link), flushed,
// forced to the disk, read back from the disk and compared with `bytes`, then
// put in place of the old file as replaceFile does (its mode and owner kept;
// a read-only file is left as it is). `beforeReplace`, when given, is called
// with the new file's path once it is on the disk and read back whole, just
// before it replaces the old one; false from it stops the write. On any
// failure the new file is removed and a file `path` that existed is left as
// it was; *error says why.
using BeforeReplace = std::function<bool(const QString &written, QString *error)>;
bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error = nullptr,
                    const BeforeReplace &beforeReplace = {});

// Whether a live holder holds the lock file `path` as QLockFile holds a
// lock it took: here a lock of the whole file on another open of it (which
// a network file system passes on to the server too), on Windows the file
// open without sharing its writes. False for a file that nobody holds (a
// leftover) and for one that does not exist.
bool lockFileHeld(const QString &path);
// An entry of a folder whose name cannot be read as text (a name an old
// archive may leave), as Qt reads it: its name with each byte that is not
// UTF-8 read as U+FFFD. A path made of that name names nothing, and Qt's
// own listings leave the entry out, so the entry can be named to the user
// but not opened.
struct UnreadableEntry
{
    QString name;
    bool isFile = false; // a file (links followed), not a folder or other entry
};
// The entries of `folder` whose names cannot be read, in the order the
// system lists them; none for a folder that cannot be listed. None on
// Windows, where every name is text.
QList<UnreadableEntry> unreadableEntries(const QString &folder);

} // namespace platform
