#pragma once
// A file of given bytes for a reader that takes only a file name (QSettings),
// which no other process sees and which goes with the object: on Linux an
// anonymous file in memory, named by its descriptor under /proc/self/fd, so
// that it needs no disk and leaves nothing behind however the program ends;
// elsewhere (or where that cannot be made) a temporary file of the user's
// own in the temporary folder.
#include <QByteArray>
#include <QString>

#include <memory>

class QTemporaryFile;

namespace platform {

class ScratchFile
{
public:
    explicit ScratchFile(const QByteArray &bytes);
    ~ScratchFile();
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;

    // Its name; empty when it could not be made with every byte.
    QString path() const { return m_path; }
    // Empties it: its name then names an empty file, until the object goes.
    void empty();

private:
    int m_descriptor = -1;
    std::unique_ptr<QTemporaryFile> m_temporary;
    QString m_path;
};

} // namespace platform
