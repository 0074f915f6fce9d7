// Loaded into a test's child process (LD_PRELOAD): the child is killed the
// moment a rename puts a file in place at the path that
// MORVANTIX_KILL_AFTER_RENAME_TO names, as a power cut right after a save
// would end the program; or once as many files of job folders (a path with
// "/job-" in it) were removed as MORVANTIX_KILL_AFTER_JOB_FILES_REMOVED
// says, as a kill in the middle of a folder's removal. Without those
// variables renames and removals run as they always do.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

extern "C" int rename(const char *from, const char *to)
{
    using Rename = int (*)(const char *, const char *);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    const char *watched = std::getenv("MORVANTIX_KILL_AFTER_RENAME_TO");
    if (result == 0 && watched && *watched && std::strcmp(to, watched) == 0)
        std::raise(SIGKILL);
    return result;
}

extern "C" int unlink(const char *path)
{
    using Unlink = int (*)(const char *);
    static const Unlink real = reinterpret_cast<Unlink>(dlsym(RTLD_NEXT, "unlink"));
    static std::atomic<int> removed{0};
    const int result = real(path);
    const char *limit = std::getenv("MORVANTIX_KILL_AFTER_JOB_FILES_REMOVED");
    if (result == 0 && limit && *limit && std::strstr(path, "/job-")
        && ++removed >= std::atoi(limit))
        std::raise(SIGKILL);
    return result;
}
