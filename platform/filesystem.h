#pragma once
// Whether a file can be created at a path, asked of the file system itself
// before any work is spent on writing it.
#include <QString>

namespace platform {

enum class NewFileProblem {
    None,
    FolderMissing,     // the folder it would be in does not exist
    FolderNotWritable, // a file cannot be created in that folder
    NameTooLong,       // its name is longer than the folder's file system allows
    PathTooLong,       // its whole path is longer than the system (or, on Windows, the tools) take
};

// What stands in the way of creating the file `path` (which may exist
// already: it is not touched). The folder is tried with a temporary file of
// its own, which is removed at once.
NewFileProblem newFileProblem(const QString &path);

} // namespace platform
