#pragma once
// Shared pieces of the queue run: the tool paths, the preview frames, the
// texts of percent and time values, and the watch that judges how an encoder
// run ended.
#include "engine/errorscan.h"
#include "engine/jobtiming.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTime>

class EncoderRunWatch;
class FFLoader;
class Morvantix;

namespace queuerun {

// The application folder's ffmpeg and vspipe.
QString encoderProgram();
QString frameServerProgram();

// The data folder plus "\Preview", and the frame of second s in it (ffmpeg
// numbers the frames from 1, so second s is the file s+1), and the pattern
// ffmpeg writes them by (a "%" of the folder's name doubled).
QString previewFolder();
QString previewFrame(int second);
QString previewFramePattern();

// The preview frames as a second output of the encoder run that decodes the
// job's video (its first input): one JPEG image per second of the source,
// numbered from 1, into `pattern` (the preview folder's "%d.jpg"), at the
// size the preview shows (within 426x240, never enlarged). Added after that
// run's own output, so the frames cost no second decode of the source. A
// frame that cannot be written ends the frames, never the run: the output is
// ffmpeg's tee muxer, which goes on without an output that failed.
QStringList previewOutputArgs(const QString &pattern);

// A percent value as printf's "%g" writes it (37.5, 100).
QString percentText(double percent);
// A time as "HH:mm:ss"; ">" texts for invalid times are the callers'.
QString timeText(const Duration &time);

// The "Progress" cell of a row.
void setProgressCell(Morvantix *window, int row, const QString &text);

// "Morvantix error" boxes of a failed job: Help opens the support page, Open
// the job's folder.
void answerFailureBox(int answer, const QString &jobId);
// The "Morvantix error" box of a failure of the running job: `text`, then
// `toLog`, which sends the user to the job's process log ("Click \"Open\"
// below ..."), then `after`, with `buttons` in their order, answered as
// answerFailureBox answers. When lines of the process log could not be
// written (Morvantix::processLogLoss), the box says so in place of `toLog`
// and has no Open button: the file does not show what happened.
void showFailureBox(Morvantix *window, const QString &jobId, const QString &text,
                    const QString &toLog, const QList<QMessageBox::StandardButton> &buttons,
                    const QString &after = QString());
// The notification of a failed job, when notifications are on.
void notifyJobFailure(Morvantix *window, const QString &jobId);
// The progress bar and the line over it as they stand between runs: the bar
// at 0 of 100, the line empty.
void resetProgressBar(Morvantix *window);

// ---- the end of a run (encodefinished.cpp) ----

// The flags of the recognised failures that the end of a run reports with a
// red line and a box of their own, in the order they are reported.
QList<ErrorFlag> reportedFailures();

// ---- progress (progress.cpp) ----

// Once per job, after ffmpeg went on without the live preview's frames:
// a user-log line naming the preview folder, why the frames cannot be
// written there (its disk is full, a file stands in its place, or it cannot
// be written) and that the encode goes on without them.
void reportDroppedPreview(Morvantix *window);

// Pauses job `row`'s running tool, or resumes it (as the Pause button reads),
// judged at this moment: it must be the job under way, with one of its tools
// running; otherwise a box says why not (while its output is checked, or
// before its first tool has started, nothing of it runs that a pause could
// stop).
void pauseOrResume(Morvantix *window, int row);

} // namespace queuerun

// How one encoder run of the queue ended. The worker reports only that the
// run ended; the watch looks at the run's processes: the run ended cleanly
// when ffmpeg exited by itself with exit code 0 and its frame server, if it
// had one, did not fail (exit code other than 0, or a crash before ffmpeg
// ended).
class EncoderRunWatch : public QObject
{
public:
    explicit EncoderRunWatch(QObject *parent);

    // Right after the worker started the run: takes its processes.
    void watch(FFLoader *loader);
    // At the end of the run (the worker's `completed`, or without any run).
    bool endedCleanly();
    // Why the last judged run did not end cleanly (for the process log).
    QString failure() const { return m_failure; }
    // The frames that the encoder of the last judged run reported.
    qint64 reportedFrames() const { return m_reportedFrames; }

private:
    void feederEnded(int exitCode, QProcess::ExitStatus status);

    QPointer<QProcess> m_encoder;
    QPointer<QProcess> m_feeder;
    bool m_watching = false;
    bool m_feederEnded = false;
    bool m_feederEndedFirst = false;
    int m_feederCode = 0;
    QProcess::ExitStatus m_feederStatus = QProcess::NormalExit;
    QString m_failure;
    qint64 m_reportedFrames = 0;
};
