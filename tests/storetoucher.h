#pragma once
// Another program beside the test that keeps changing the settings store's
// file while the program reads it.
#include "app/settingsread.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace storetoucher {

// Another program that keeps changing a file: on a thread of its own, it
// sets the file's modification time, a new one each time, over and over
// until it is stopped or `most` has passed.
class Toucher
{
public:
    Toucher(const QString &path, std::chrono::milliseconds most)
        : m_path(QFile::encodeName(path))
        , m_thread([this, most] { run(most); })
    {
    }
    ~Toucher() { stop(); }
    Toucher(const Toucher &) = delete;
    Toucher &operator=(const Toucher &) = delete;
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int touches() const { return m_touches; }
    bool done() const { return m_done; }

private:
    void run(std::chrono::milliseconds most)
    {
        const auto end = std::chrono::steady_clock::now() + most;
        for (long n = 0; !m_stop && std::chrono::steady_clock::now() < end; ++n) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, {1600000000 + n / 1000000000, n % 1000000000}};
            if (::utimensat(AT_FDCWD, m_path.constData(), times, 0) == 0)
                ++m_touches;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        m_done = true;
    }
    QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<int> m_touches{0};
    std::thread m_thread;
};

// While it lives, each try of a read of the store meets a touch of
// `toucher` after its first look at the file (as long as the toucher runs),
// so that no try finds the file holding still.
class EveryReadTouched
{
public:
    explicit EveryReadTouched(const Toucher &toucher)
    {
        injectStoreReadStep([&toucher](int) {
            const int seen = toucher.touches();
            while (toucher.touches() == seen && !toucher.done())
                std::this_thread::yield();
        });
    }
    ~EveryReadTouched() { injectStoreReadStep({}); }
    EveryReadTouched(const EveryReadTouched &) = delete;
    EveryReadTouched &operator=(const EveryReadTouched &) = delete;
};

} // namespace storetoucher
