#include "platform/adapters.h"

#include <future>
#include <mutex>

#ifdef Q_OS_WIN
#include <dxgi.h>
#include <windows.h>
#else
#include "platform/vulkandevices.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;
#endif

namespace platform {

namespace {
std::optional<QStringList> &injected()
{
    static std::optional<QStringList> list;
    return list;
}

std::mutex prefetchLock;
std::future<QStringList> &prefetched()
{
    static std::future<QStringList> pending;
    return pending;
}

#ifdef Q_OS_WIN
QStringList systemAdapters()
{
    QStringList names;
    IDXGIFactory1 *factory = nullptr;
    if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory), reinterpret_cast<void **>(&factory))))
        return names;
    IDXGIAdapter *adapter = nullptr;
    for (UINT i = 0; factory->EnumAdapters(i, &adapter) != DXGI_ERROR_NOT_FOUND; ++i) {
        DXGI_ADAPTER_DESC desc;
        if (SUCCEEDED(adapter->GetDesc(&desc)))
            names << QString::fromWCharArray(desc.Description);
        adapter->Release();
    }
    factory->Release();
    return names;
}
#else
QStringList toStrings(const std::vector<std::string> &names)
{
    QStringList list;
    for (const std::string &name : names)
        list << QString::fromStdString(name);
    return list;
}

// libvulkan is loaded at run time, so the program also starts where the
// loader is not installed (it then finds no adapter).
QStringList systemAdapters()
{
    return toStrings(vulkanDeviceNames());
}

// Waits for a child's end; its exit status.
int reaped(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The adapter lister beside the program, run with an argument list; false
// when it cannot be run or does not give a complete list. The list ends with
// an empty line and is taken as soon as it is complete; the lister then
// still releases the drivers, and is waited for on a thread of its own.
bool listThroughLister(const std::string &program, QStringList *names)
{
    int fds[2];
    if (program.empty() || pipe2(fds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; spawned == 0 && ((n = read(fds[0], buffer, sizeof buffer)) != 0);) {
        if (n > 0)
            out.append(buffer, size_t(n));
        else if (errno != EINTR)
            break;
    }
    close(fds[0]);
    if (spawned != 0)
        return false;
    const bool complete = out == "\n" || (out.size() >= 2 && out.compare(out.size() - 2, 2, "\n\n") == 0);
    if (!complete) {
        reaped(pid);
        return false;
    }
    std::thread([pid] { reaped(pid); }).detach();
    *names = QString::fromUtf8(out.data(), qsizetype(out.size())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return true;
}

// The lister beside the running program (found before the application
// object exists, so that the listing can start first thing).
std::string listerPath()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return std::string();
    std::string path(self, size_t(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash) + "/morvantix-adapters";
}

// The drivers are opened in the lister's process when it is there, so that
// what they load (a driver's compiler cannot be unloaded) does not stay in
// this one; without it, here.
QStringList listedAdapters(const std::string &lister)
{
    QStringList names;
    return listThroughLister(lister, &names) ? names : systemAdapters();
}
#endif
} // namespace

QStringList graphicsAdapters()
{
    if (injected())
        return *injected();
    std::future<QStringList> pending;
    {
        const std::lock_guard<std::mutex> lock(prefetchLock);
        pending = std::move(prefetched());
    }
    return pending.valid() ? pending.get() : systemAdapters();
}

void prefetchGraphicsAdapters()
{
    if (injected())
        return;
    const std::lock_guard<std::mutex> lock(prefetchLock);
    if (prefetched().valid())
        return;
#ifdef Q_OS_WIN
    prefetched() = std::async(std::launch::async, systemAdapters);
#else
    prefetched() = std::async(std::launch::async, listedAdapters, listerPath());
#endif
}

void injectGraphicsAdapters(const std::optional<QStringList> &adapters)
{
    injected() = adapters;
}

} // namespace platform
