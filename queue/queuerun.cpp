#include "queue/queuerun.h"

#include "app/desktop.h"
#include "app/links.h"
#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "app/notifier.h"
#include "engine/ffloader.h"
#include "engine/progressparser.h"
#include "forms/mainwindowui.h"
#include "platform/paths.h"
#include "queue/jobmodel.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTableWidget>
#include <QUrl>
#include <QVariantList>

namespace queuerun {

QString encoderProgram()
{
    return platform::appPath(QStringLiteral("\\lib\\ffmpeg.exe"));
}

QString frameServerProgram()
{
    return platform::appPath(QStringLiteral("\\vs\\vspipe.exe"));
}

QString previewFolder()
{
    return platform::joinPath(platform::dataFolder(), QStringLiteral("\\Preview"));
}

QString previewFrame(int second)
{
    // ffmpeg numbers the frames from 1: second 0 is 1.jpg.
    return platform::joinPath(platform::dataFolder(),
                              QStringLiteral("\\Preview\\%1.jpg").arg(second + 1));
}

QString previewFramePattern()
{
    // A "%" of the folder's own name is not a number of the pattern.
    QString folder = previewFolder();
    folder.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return platform::joinPath(folder, QStringLiteral("\\%d.jpg"));
}

namespace {

// One frame a second, within the size the preview shows (never enlarged),
// at JPEG quality 27.
QStringList previewFrameOptions()
{
    return {QStringLiteral("-vf"),
            QStringLiteral("fps=1,scale=w='min(426,iw)':h='min(240,ih)'"
                           ":force_original_aspect_ratio=decrease"),
            QStringLiteral("-q:v"),
            QStringLiteral("27")};
}

} // namespace

QStringList previewOutputArgs(const QString &pattern)
{
    // The frames go through the tee muxer: a frame that cannot be written
    // (a full disk, a folder that cannot be written or is not a folder)
    // drops that output and the encode goes on; ffmpeg ends every output
    // when a plain second output fails. The tee ends the run only when all
    // of its outputs have failed, so a null output, which cannot fail,
    // stands beside the frames. Each image is written under a temporary name
    // and renamed when whole, so that the preview never reads a half-written
    // frame.
    QString escaped;
    for (const QChar c : pattern) {
        // The tee's list of outputs unescapes a backslash before each of
        // these and cuts at an unescaped "|"; blanks at either end would be
        // trimmed.
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'') || c == QLatin1Char('|')
            || c == QLatin1Char('[') || c == QLatin1Char(']') || c.isSpace())
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QStringList{QStringLiteral("-map"), QStringLiteral("0:v:0")} + previewFrameOptions()
           + QStringList{QStringLiteral("-c:v"), QStringLiteral("mjpeg"), QStringLiteral("-f"),
                         QStringLiteral("tee"),
                         QStringLiteral("[f=image2:onfail=ignore:atomic_writing=1]") + escaped
                             + QStringLiteral("|[f=null]-")};
}

QString percentText(double percent)
{
    return QString::number(percent, 'g', 6);
}

QString timeText(const Duration &time)
{
    return time.toString();
}

void setProgressCell(Morvantix *window, int row, const QString &text)
{
    QTableWidget *table = window->ui->JobQueue;
    if (row < 0 || row >= table->rowCount())
        return;
    if (QTableWidgetItem *item = table->item(row, 2)) {
        item->setText(text);
        return;
    }
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    table->setItem(row, 2, item);
}

void answerFailureBox(int answer, const QString &jobId)
{
    if (answer == QMessageBox::Help)
        openDesktopUrl(QUrl(supportPageUrl()));
    else if (answer == QMessageBox::Open && !jobFilePath(JobFile::Folder, jobId).isEmpty())
        openDesktopUrl(QUrl::fromLocalFile(jobFilePath(JobFile::Folder, jobId)));
}

void showFailureBox(Morvantix *window, const QString &jobId, const QString &text,
                    const QString &toLog, const QList<QMessageBox::StandardButton> &buttons,
                    const QString &after)
{
    QList<QMessageBox::StandardButton> shown = buttons;
    QString logText = toLog;
    if (!window->processLogLoss.isEmpty()) {
        shown.removeAll(QMessageBox::Open);
        logText = QStringLiteral("The job's process log \"%1\" could not be written whole (%2), so "
                                 "it does not show what happened.")
                      .arg(QDir::toNativeSeparators(window->processLogFile->fileName()),
                           window->processLogLoss);
    }
    const int answer = showMessageBox(window, CriticalBox, QStringLiteral("Morvantix error"),
                                      text + logText + after, shown.value(0, QMessageBox::NoButton),
                                      shown.value(1, QMessageBox::NoButton),
                                      shown.value(2, QMessageBox::NoButton));
    answerFailureBox(answer, jobId);
}

void notifyJobFailure(Morvantix *window, const QString &jobId)
{
    if (window->ui->NotificationCB->isChecked())
        showTrayNotification(window, QStringLiteral("Job %1 failed").arg(jobId),
                             QStringLiteral("See the process logs for this job for full details."));
}

void resetProgressBar(Morvantix *window)
{
    window->ui->progressBar->setMaximum(100);
    window->ui->progressBar->setValue(0);
    window->ui->ProgressBarLabel->setText(QString());
}

} // namespace queuerun

EncoderRunWatch::EncoderRunWatch(QObject *parent)
    : QObject(parent)
{
}

void EncoderRunWatch::watch(FFLoader *loader)
{
    // The progress record keeps its last values: this run's frames start at 0.
    setProgressFrame(0);
    m_reportedFrames = 0;
    if (m_feeder)
        disconnect(m_feeder, nullptr, this, nullptr);
    m_encoder = loader->encodeProcess;
    m_feeder = loader->vspipeProcess;
    m_watching = true;
    m_feederEnded = false;
    m_feederEndedFirst = false;
    m_feederCode = 0;
    m_feederStatus = QProcess::NormalExit;
    if (m_feeder) {
        connect(m_feeder, &QProcess::finished, this,
                [this, feeder = m_feeder.data()](int code, QProcess::ExitStatus status) {
                    if (feeder == m_feeder)
                        feederEnded(code, status);
                });
    }
}

void EncoderRunWatch::feederEnded(int exitCode, QProcess::ExitStatus status)
{
    m_feederEnded = true;
    m_feederEndedFirst = m_watching;
    m_feederCode = exitCode;
    m_feederStatus = status;
}

bool EncoderRunWatch::endedCleanly()
{
    m_failure.clear();
    if (!m_watching || !m_encoder) {
        m_failure = QStringLiteral("no encoder run was started");
        return false;
    }
    // From here on an end of the frame server came after the encoder's: the
    // worker stops the frame server when its encoder ends.
    m_watching = false;
    m_reportedFrames = progressStateSnapshot().frame;
    QProcess *encoder = m_encoder;
    const QString encoderName = QStringLiteral("ffmpeg");
    if (encoder->error() == QProcess::FailedToStart)
        m_failure = encoderName + QStringLiteral(" could not be started");
    else if (encoder->exitStatus() != QProcess::NormalExit)
        m_failure = encoderName + QStringLiteral(" crashed or was stopped");
    else if (encoder->exitCode() != 0)
        m_failure = encoderName + QStringLiteral(" ended with exit code %1").arg(encoder->exitCode());

    if (m_feeder && !m_feederEnded && m_feeder->state() != QProcess::NotRunning) {
        // It has been stopped already, or had ended and is still to be
        // reaped: its status is known within moments.
        m_feeder->waitForFinished(3000);
    }
    if (m_failure.isEmpty() && m_feederEnded) {
        if (m_feederStatus == QProcess::NormalExit && m_feederCode != 0)
            m_failure = QStringLiteral("vspipe ended with exit code %1").arg(m_feederCode);
        else if (m_feederStatus != QProcess::NormalExit && m_feederEndedFirst)
            m_failure = QStringLiteral("vspipe crashed before ffmpeg ended");
    }
    if (m_feeder)
        disconnect(m_feeder, nullptr, this, nullptr);
    m_encoder.clear();
    m_feeder.clear();
    return m_failure.isEmpty();
}
