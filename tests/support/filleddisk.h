#pragma once
// A disk that fills up under a job: a tmpfs of a few MiB mounted at a folder
// of the test's private home while the object lives (root only; elsewhere
// mounted() is false and the test skips), then filled to its last page by a
// file of its own, so that every write there fails for want of room.
#include <QString>

namespace testenv {

class FilledDisk
{
public:
    // Mounts an empty tmpfs at `folder` (made when missing; what it held is
    // hidden until the end).
    explicit FilledDisk(const QString &folder);
    // Unmounts it (lazily: a tool that still has a file open there keeps it).
    ~FilledDisk();
    FilledDisk(const FilledDisk &) = delete;
    FilledDisk &operator=(const FilledDisk &) = delete;

    bool mounted() const { return m_mounted; }
    // Why it could not be mounted.
    QString why() const { return m_why; }
    // Takes every free page; true when none is left.
    bool fill();

private:
    QString m_folder;
    QString m_why;
    bool m_mounted = false;
};

} // namespace testenv
