#pragma once
// Fixture of the probing tests: the real ffprobe staged where the
// installation keeps it, waiting for the probes to end (the window's own
// start-up wiring brings each probe's end to its handler), and tiny clips
// made with ffmpeg's own generators.
#include "startupwindow.h"
#include "testenv.h"

#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "app/probing/mediainfo.h"
#include "engine/ffloader.h"
#include "forms/mainwindowui.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace probefixture {

// The probe tool of the application folder ("lib/ffprobe.exe" beside the
// test executable): a link to the real ffprobe. Several test programs may
// stage it at once; whichever link is made first serves them all.
inline QString stageProbeTool()
{
    const QString tool = probeToolPath();
    if (QFileInfo::exists(tool))
        return tool;
    QDir().mkpath(QFileInfo(tool).path());
    QFile::link(QStandardPaths::findExecutable(QStringLiteral("ffprobe")), tool);
    return tool;
}

// Runs the event loop until no probe is pending (a batch chains its probes).
inline bool waitForProbes(Morvantix *w, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (w->loader->probeProcess) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

inline QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

inline QStringList boxTexts()
{
    QStringList texts;
    for (const MessageBoxRequest &r : recordedMessageBoxes())
        texts << r.text;
    return texts;
}

inline QStringList boxTitles()
{
    QStringList titles;
    for (const MessageBoxRequest &r : recordedMessageBoxes())
        titles << r.title;
    return titles;
}

// The nine "Video Info" value texts, in the box's order.
inline QStringList videoInfoLabels(const Morvantix &w)
{
    const MainWindowUi *ui = w.ui;
    QStringList texts;
    for (const QLabel *label :
         {ui->VidformatValueLabel, ui->DurationValueLabel, ui->ResolutionValueLabel,
          ui->BitrateValueLabel, ui->ColorsValueLabel, ui->MatrixValueLabel, ui->TransferValueLabel,
          ui->PrimariesValueLabel, ui->FPSValueLabel})
        texts << label->text();
    return texts;
}

// The four "Audio Info" value texts.
inline QStringList audioInfoLabels(const Morvantix &w)
{
    const MainWindowUi *ui = w.ui;
    QStringList texts;
    for (const QLabel *label : {ui->FormatValueLabel, ui->AudioLanguageValueLabel,
                                ui->SampleRateValueLabel, ui->ChannelsValueLabel})
        texts << label->text();
    return texts;
}

// ---- clips ----

inline QString lavfiVideo(const QString &size, const QString &rate, const QString &duration = "1")
{
    return QStringLiteral("testsrc2=size=%1:rate=%2:duration=%3").arg(size, rate, duration);
}

inline QString lavfiTone(int frequency, int sampleRate, const QString &layout)
{
    return QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=1,aformat=channel_layouts=%3")
        .arg(frequency)
        .arg(sampleRate)
        .arg(layout);
}

inline QStringList x264(const QString &pixelFormat = "yuv420p")
{
    return {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", pixelFormat};
}

// A plain H.264 video clip without other streams.
inline QString makeVideo(const QString &path, const QString &size, const QString &rate)
{
    return testenv::makeClip(path, {lavfiVideo(size, rate)}, x264());
}

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(content) == content.size();
}

// A subtitle file with two cues.
inline QString writeSrt(const QString &path)
{
    return writeFile(path, "1\n00:00:00,000 --> 00:00:00,400\nHello\n\n"
                           "2\n00:00:00,500 --> 00:00:00,900\nWorld\n")
               ? path
               : QString();
}

// Two chapters for "-f ffmetadata -i".
inline QString writeChapters(const QString &path)
{
    return writeFile(path, ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=500\ntitle=One\n"
                           "[CHAPTER]\nTIMEBASE=1/1000\nSTART=500\nEND=1000\ntitle=Two\n")
               ? path
               : QString();
}

// A copy of a file under a name that need not be text (the bytes of an
// old archive's names, which Qt's own file calls cannot make or remove),
// removed with the folder made for it when the object goes.
class BytesNamedCopy
{
public:
    // `path` in bytes; `madeFolder`, when given, is the folder on it that
    // is made first (its parent must exist).
    BytesNamedCopy(const QString &source, const QByteArray &path, const QByteArray &madeFolder = {})
        : m_path(path)
    {
        if (!madeFolder.isEmpty()) {
            if (::mkdir(madeFolder.constData(), 0700) != 0)
                return;
            m_folder = madeFolder;
        }
        const QString staged = source + QStringLiteral(".staged");
        QFile::remove(staged);
        m_ok = QFile::copy(source, staged)
               && std::rename(QFile::encodeName(staged).constData(), path.constData()) == 0;
    }
    ~BytesNamedCopy()
    {
        std::remove(m_path.constData());
        if (!m_folder.isEmpty())
            ::rmdir(m_folder.constData());
    }
    BytesNamedCopy(const BytesNamedCopy &) = delete;
    BytesNamedCopy &operator=(const BytesNamedCopy &) = delete;

    bool ok() const { return m_ok; }
    // The path as the program reads it: U+FFFD for the bytes that are not
    // text, native separators.
    QString readPath() const { return QDir::toNativeSeparators(QFile::decodeName(m_path)); }

private:
    QByteArray m_path;
    QByteArray m_folder;
    bool m_ok = false;
};

} // namespace probefixture
