// Loaded into a test's child process (LD_PRELOAD): the child is killed the
// moment a rename puts a file in place at the path that
// MORVANTIX_KILL_AFTER_RENAME_TO names, as a power cut right after a save
// would end the program. Without that variable renames run as they always do.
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
