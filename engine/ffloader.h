#pragma once
// The tool worker: the one object through which the program runs its
// command-line tools (ffprobe, ffmpeg, vspipe, dovi_tool and the command
// shell). It creates a QProcess for each run, reads the run's standard error
// as whole lines, hands them to the parsers (probe descriptions, failure
// messages, progress) and announces results through its signals. Everything
// runs on the GUI thread.
#include "engine/jobtiming.h"
#include "engine/linesplitter.h"
#include "engine/outputcheck.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>
#include <unordered_map>

// Base of the worker; adds nothing to QObject.
class ProcessWorker : public QObject
{
public:
    explicit ProcessWorker(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
};

class FFLoader : public ProcessWorker
{
    Q_OBJECT

public:
    // Which run a reader or a finish handler serves: each run has an output
    // kind (its error-output lines) and, except the feeder, an exit kind.
    enum ProcessKind {
        EncodeOutput = 0,
        InputProbeOutput = 1,
        InputProbeExit = 2,
        EncodeExit = 3,
        VspipeOutput = 4,
        ExtractOutput = 5,
        ExtractExit = 6,
        VulkanOutput = 7,
        VulkanExit = 8,
        RpuOutput = 9,
        RpuExit = 10,
        SubtitleProbeOutput = 12,
        SubtitleProbeExit = 13,
        AudioProbeOutput = 14,
        AudioProbeExit = 15,
        BatchProbeOutput = 16,
        BatchProbeExit = 17,
        NoKind = -1
    };

    explicit FFLoader(QObject *parent = nullptr);
    ~FFLoader() override;

    // Each member holds its process from the start of a run until the run
    // has been handled; it is empty (nullptr) otherwise. A member counts as
    // running only while it holds a process in the Running state (isRunning).
    QProcess *doviProcess = nullptr;      // dovi_tool side of the RPU extraction
    QProcess *rpuProcess = nullptr;       // ffmpeg side of the RPU extraction
    QProcess *probeProcess = nullptr;     // the probe run, one at a time
    QProcess *encodeProcess = nullptr;    // ffmpeg of a job pass, or the preview-frame extraction
    QProcess *vspipeProcess = nullptr;    // frame-server feeder of the current encoder run
    QProcess *vulkanProcess = nullptr;    // the Vulkan device check
    QProcess *checkProcess = nullptr;     // the current ffprobe run of an output check
    QElapsedTimer *encodeTimer = nullptr; // stopwatch of the current encoder run
    Duration *elapsedOffset = nullptr;    // time spent before the last resume

    // ---- starters ----
    // ffprobe runs: arguments such as "-hide_banner" "-i" <path>.
    void probeInput(const QStringList &arguments, const QString &program);
    void probeAudio(const QStringList &arguments, const QString &program);
    void probeSubtitles(const QStringList &arguments, const QString &program);
    void probeBatchFile(const QStringList &arguments, const QString &program);
    // An encoder pass (extract false) or the preview-frame extraction (extract
    // true). With a non-empty vspipe list the feeder is started first and its
    // standard output feeds ffmpeg's standard input. The run reads its
    // progress against `timing`, the running job's duration and frame rate.
    // With `retainFreedMemory`, ffmpeg keeps the memory it frees for its next
    // frames (platform::retainFreedMemory).
    void startEncode(const QStringList &ffmpegArguments, const QStringList &vspipeArguments,
                     const QString &ffmpegProgram, const QString &vspipeProgram, bool extract,
                     const JobTiming &timing, bool retainFreedMemory = false);
    // ffmpeg's standard output feeds dovi_tool's standard input.
    void extractRPU(const QStringList &ffmpegArguments, const QStringList &doviArguments,
                    const QString &doviProgram, const QString &ffmpegProgram);
    // vspipe on the dummy script through the command shell, in the
    // application folder: the paths are relative to it.
    void checkVulkan();
    // The check of a finished output: its ffprobe runs one after the other,
    // without blocking; outputChecked when its verdict (outputVerdict) is
    // known. A check still running is abandoned without a signal.
    void checkOutput(const OutputCheckRequest &request, const QString &ffprobeProgram);
    OutputVerdict outputVerdict() const { return m_verdict; }
    bool checkingOutput() const { return m_check != nullptr; }

    // ---- control operations ----
    void startProcess(QProcess *process, const QStringList &arguments, const QString &program);
    // Ends the process at once; the end of its run is delivered (finish
    // handling, signal) before this returns.
    void closeProcess(QProcess *process);
    void killProcess(QProcess *process);
    // Suspends (pause true) or resumes a running process.
    void pauseProcess(QProcess *process, bool pause);
    // The program is ending: every process of every run is killed and
    // reaped, and no further run is started. The caller blocks the worker's
    // signals first when the ends of these runs are not to be handled.
    void endAllRuns();
    // Releases the elapsed-time offset (the end of a job); the next encoder
    // run creates a new one.
    void releaseElapsedOffset();

    static bool isRunning(const QProcess *process);

signals:
    void setVideoInfo();
    void setBatchInfo();
    void setAudioInfo();
    void setSubtitleInfo();
    void setProgress();
    void completed();
    void vkComplete();
    void rpuFinished();
    void extractInfo();
    void extractComplete();
    void outputChecked();
    void logs(QString line);
    void errorLogs(QString line);

private:
    struct Run
    {
        ProcessKind outputKind = NoKind;
        ProcessKind exitKind = NoKind;
        LineSplitter lines;
        QPointer<QProcess> feeder; // the feeder of an encoder run
        JobTiming timing;          // the job of an encoder or extraction run
        int expectedFrames = 0;    // the frames that job is expected to have
        bool ended = false;
    };

    QProcess *newRun(QProcess *&member, ProcessKind outputKind, ProcessKind exitKind);
    void startProbe(QProcess *&member, const QStringList &arguments, const QString &program,
                    ProcessKind outputKind, ProcessKind exitKind);
    Run *runOf(const QProcess *process);
    QProcess *&memberFor(ProcessKind exitKind);

    void readOutput(QProcess *process);
    void drainOutput(QProcess *process, Run &run);
    void handleLine(const Run &run, const QString &line);
    void readEncodeOutput(const Run &run, const QString &line);
    void readVspipeOutput(const QString &line);
    void readExtractOutput(const Run &run, const QString &line);

    void processFinished(QProcess *process, ProcessKind exitKind);
    void closeRun(QProcess *process, Run &run, ProcessKind exitKind);
    void announceRunEnd(ProcessKind exitKind);
    void releaseRun(QProcess *process, ProcessKind exitKind);
    void endFeeder(QProcess *feeder);
    void writeBanner(const QProcess *process);
    void failedToStart(QProcess *process);
    void releaseWhenEnded(QProcess *process);
    void forget(QProcess *process);

    void runCheckStep();
    void endCheckStep(QProcess *process, const QByteArray &answer, const QString &error,
                      bool crashed);

    std::unordered_map<const QProcess *, std::unique_ptr<Run>> m_runs;
    std::unique_ptr<OutputCheck> m_check; // the output check under way
    QString m_checkProgram;
    OutputVerdict m_verdict;
    bool m_ended = false;
};
