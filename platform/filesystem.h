#pragma once
// Whether a file can be created at a path, asked of the file system itself
// before any work is spent on writing it; whether two paths name one file;
// and files written whole or not at all.
#include <QByteArray>
#include <QString>

namespace platform {

enum class NewFileProblem {
    None,
    FolderMissing,     // the folder it would be in does not exist
    FolderNotWritable, // a file cannot be created in that folder
    NameTooLong,       // its name is longer than the folder's file system allows
    PathTooLong,       // its whole path is longer than the system (or, on Windows, the tools) take
};

// Whether two paths name the same file. When both exist they are compared
// by their canonical paths (links, "." and ".." resolved), so that a link
// and its file are one; otherwise by their cleaned absolute paths. Either
// separator is taken; letter case counts except on Windows.
bool sameFile(const QString &a, const QString &b);

// What stands in the way of creating the file `path` (which may exist
// already: it is not touched). The folder is tried with a temporary file of
// its own, which is removed at once.
NewFileProblem newFileProblem(const QString &path);

// A name beside `path` (same folder) that nothing uses yet, for a file that
// is written first and then put in its place: `path` + "." + `purpose` + a
// random part.
QString siblingTempPath(const QString &path, const QString &purpose);

// Makes `source` the file `target` in one step, replacing a `target` that
// exists; the file's data is forced to the disk first. On failure both
// files are as they were.
bool replaceFile(const QString &source, const QString &target, QString *error = nullptr);

// Whether the per-user settings store (QSettings' native format) is a file:
// here an INI file, on Windows the registry.
bool settingsStoreIsFile();

// Writes `bytes` as the file `path` whole or not at all: into a new file
// beside it, flushed, forced to the disk and its size checked, then put in
// place of the old file. On any failure the new file is removed and a file
// `path` that existed is left as it was; *error says why.
bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace platform
