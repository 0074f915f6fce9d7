#pragma once
// Shared test fixtures: a private HOME and settings location per test, and
// tiny media clips made with ffmpeg's own generators.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testenv {

// Points HOME, XDG_CONFIG_HOME and Qt's settings paths at a fresh temporary
// folder, and diverts detached system commands (shut down, sign out) into
// detachedCommands() so that no test can run them. Call before the QApplication is created (see MORVANTIX_TEST_MAIN)
// or at the start of a test case; keep the returned folder alive.
class IsolatedHome
{
public:
    IsolatedHome();
    QString path() const { return m_dir.path(); }
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

// The detached commands the code under test tried to start (program + args).
QStringList &detachedCommands();

// Runs ffmpeg (the real one on PATH) with -y -hide_banner -loglevel error and
// the given arguments; returns true on exit code 0. stderr goes to *log.
bool runFfmpeg(const QStringList &args, QString *log = nullptr, int timeoutMs = 60000);

// Makes a clip from lavfi sources. `inputs` are lavfi graphs such as
// "testsrc2=size=320x240:rate=25:duration=1" or "sine=frequency=440:duration=1";
// `extra` are output options (codecs, metadata, maps). Returns the path or an
// empty string on failure.
QString makeClip(const QString &path, const QStringList &lavfiInputs,
                 const QStringList &extra = {});

// Runs ffprobe with the arguments; returns stdout (stderr into *err).
QString runFfprobe(const QStringList &args, QString *err = nullptr);

// The build folder (for staged tools and stand-ins).
QString buildDir();

// The bytes of a file; empty when it cannot be read.
QByteArray fileBytes(const QString &path);
// Makes `bytes` the whole of the file (its folder made first when missing).
void writeBytes(const QString &path, const QByteArray &bytes);

} // namespace testenv

namespace testenv {

// A folder in which nothing can be created, removed or renamed while the
// object lives: its permissions are taken away and, for a test run as root
// (whom permissions do not stop), its immutable attribute is set. Both are
// undone by the destructor.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;
    // Whether the folder really refuses changes (checked by trying one).
    bool isLocked() const { return m_locked; }

private:
    bool setImmutable(bool on);
    QString m_path;
    bool m_immutable = false;
    bool m_locked = false;
};

} // namespace testenv

namespace testenv {

// A mount on the folder `path` (which exists) while the object lives: the
// folder `source` bound there, or, when `source` is empty, a tmpfs of
// `bytes` (root only; mounted() says whether it was made, why() why not).
// Unmounted by the destructor.
class Mount
{
public:
    Mount(const QString &source, const QString &path, qint64 bytes = 1024 * 1024);
    ~Mount();
    Mount(const Mount &) = delete;
    Mount &operator=(const Mount &) = delete;
    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }

private:
    QString m_path;
    QString m_why;
    bool m_mounted = false;
};

} // namespace testenv
