#include "engine/ffloader.h"

#include "engine/errorscan.h"
#include "engine/probeparser.h"
#include "engine/progressparser.h"
#include "platform/paths.h"
#include "platform/processcontrol.h"
#include "platform/processstart.h"
#include "platform/system.h"

#include <QDir>

namespace {

// Qt sends no finished signal for a process that never started: `then` runs
// with it from the event loop, as a finish would, while the process lives.
template<typename Then>
void whenFailedToStart(QObject *receiver, QProcess *process, Then then)
{
    QObject::connect(process, &QProcess::errorOccurred, receiver,
                     [receiver, then, guard = QPointer<QProcess>(process)](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         QMetaObject::invokeMethod(
                             receiver,
                             [then, guard] {
                                 if (guard)
                                     then(guard.data());
                             },
                             Qt::QueuedConnection);
                     });
}

} // namespace

FFLoader::FFLoader(QObject *parent)
    : ProcessWorker(parent)
{
}

FFLoader::~FFLoader()
{
    // A process that still runs is left alone (it is not killed by deleting
    // its object); ended ones are released.
    for (auto &entry : m_runs) {
        QProcess *process = const_cast<QProcess *>(entry.first);
        disconnect(process, nullptr, this, nullptr);
        if (!isRunning(process))
            delete process;
    }
    m_runs.clear();
    delete encodeTimer;
    delete elapsedOffset;
}

bool FFLoader::isRunning(const QProcess *process)
{
    // A process that has been started but whose start is not yet confirmed
    // counts as running: its run exists and its end will be reported.
    return process && process->state() != QProcess::NotRunning;
}

FFLoader::Run *FFLoader::runOf(const QProcess *process)
{
    const auto it = m_runs.find(process);
    return it == m_runs.end() ? nullptr : it->second.get();
}

QProcess *&FFLoader::memberFor(ProcessKind exitKind)
{
    switch (exitKind) {
    case EncodeExit:
    case ExtractExit:
        return encodeProcess;
    case VulkanExit:
        return vulkanProcess;
    case RpuExit:
        return rpuProcess;
    default:
        return probeProcess;
    }
}

// Creates the process of a run, stores it in its member and wires its error
// output, its end and a failure to start.
QProcess *FFLoader::newRun(QProcess *&member, ProcessKind outputKind, ProcessKind exitKind)
{
    auto *process = new QProcess();
    auto run = std::make_unique<Run>();
    run->outputKind = outputKind;
    run->exitKind = exitKind;
    m_runs[process] = std::move(run);
    member = process;

    if (outputKind != NoKind) {
        connect(process, &QProcess::readyReadStandardError, this,
                [this, process] { readOutput(process); });
    }
    if (exitKind != NoKind) {
        connect(process, &QProcess::finished, this,
                [this, process, exitKind] { processFinished(process, exitKind); });
    }
    whenFailedToStart(this, process, [this](QProcess *failed) { failedToStart(failed); });
    return process;
}

void FFLoader::startProcess(QProcess *process, const QStringList &arguments,
                            const QString &program)
{
    // Every tool ends with the program, however the program ends; after
    // endAllRuns (the program is ending) nothing new is started.
    if (process && !m_ended)
        platform::startBoundProcess(process, program, arguments, QIODevice::ReadWrite);
}

void FFLoader::endAllRuns()
{
    m_ended = true;
    const QList<QProcess *> members{vspipeProcess, encodeProcess, doviProcess, rpuProcess,
                                    probeProcess, vulkanProcess};
    QList<QProcess *> all = members;
    for (auto &entry : m_runs) {
        if (!all.contains(entry.first))
            all << const_cast<QProcess *>(entry.first);
    }
    for (QProcess *process : all) {
        if (process && process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

void FFLoader::startProbe(QProcess *&member, const QStringList &arguments, const QString &program,
                          ProcessKind outputKind, ProcessKind exitKind)
{
    // One probe at a time: a probe that still runs when the next one starts
    // is abandoned without a signal, so its late end cannot be taken for the
    // new probe's.
    if (QProcess *old = member; old && runOf(old) && !runOf(old)->ended) {
        disconnect(old, nullptr, this, nullptr);
        forget(old);
        old->kill();
        releaseWhenEnded(old);
    }
    QProcess *process = newRun(member, outputKind, exitKind);
    process->setStandardOutputFile(QProcess::nullDevice());
    startProcess(process, arguments, program);
}

void FFLoader::probeInput(const QStringList &arguments, const QString &program)
{
    startProbe(probeProcess, arguments, program, InputProbeOutput, InputProbeExit);
}

void FFLoader::probeAudio(const QStringList &arguments, const QString &program)
{
    startProbe(probeProcess, arguments, program, AudioProbeOutput, AudioProbeExit);
}

void FFLoader::probeSubtitles(const QStringList &arguments, const QString &program)
{
    startProbe(probeProcess, arguments, program, SubtitleProbeOutput, SubtitleProbeExit);
}

void FFLoader::probeBatchFile(const QStringList &arguments, const QString &program)
{
    startProbe(probeProcess, arguments, program, BatchProbeOutput, BatchProbeExit);
}

void FFLoader::startEncode(const QStringList &ffmpegArguments, const QStringList &vspipeArguments,
                           const QString &ffmpegProgram, const QString &vspipeProgram,
                           bool extract, const JobTiming &timing, bool retainFreedMemory)
{
    QProcess *encoder = newRun(encodeProcess, extract ? ExtractOutput : EncodeOutput,
                               extract ? ExtractExit : EncodeExit);
    Run *run = runOf(encoder);
    run->timing = timing;
    run->expectedFrames = expectedFrames(timing.frameRate, timing.duration);
    encoder->setStandardOutputFile(QProcess::nullDevice());
    if (retainFreedMemory)
        platform::retainFreedMemory(encoder);
    delete elapsedOffset;
    elapsedOffset = new Duration(Duration::fromMSecs(0));
    delete encodeTimer;
    encodeTimer = new QElapsedTimer();
    if (!extract)
        encodeTimer->start();

    if (!vspipeArguments.isEmpty()) {
        QProcess *feeder = newRun(vspipeProcess, VspipeOutput, NoKind);
        run->feeder = feeder;
        feeder->setStandardOutputProcess(encoder);
        startProcess(feeder, vspipeArguments, vspipeProgram);
    }
    startProcess(encoder, ffmpegArguments, ffmpegProgram);
}

void FFLoader::extractRPU(const QStringList &ffmpegArguments, const QStringList &doviArguments,
                          const QString &doviProgram, const QString &ffmpegProgram)
{
    QProcess *ffmpeg = newRun(rpuProcess, RpuOutput, RpuExit);
    QProcess *dovi = newRun(doviProcess, NoKind, NoKind);
    dovi->setStandardOutputFile(QProcess::nullDevice());
    // Nothing waits for dovi_tool: it ends by itself once its input ends and
    // is released then.
    connect(dovi, &QProcess::finished, this, [this, dovi] {
        if (doviProcess == dovi)
            doviProcess = nullptr;
        forget(dovi);
        dovi->deleteLater();
    });
    ffmpeg->setStandardOutputProcess(dovi);
    startProcess(ffmpeg, ffmpegArguments, ffmpegProgram);
    startProcess(dovi, doviArguments, doviProgram);
}

void FFLoader::checkVulkan()
{
    QProcess *process = newRun(vulkanProcess, VulkanOutput, VulkanExit);
    process->setStandardOutputFile(QProcess::nullDevice());
    // The tool, the script and what the script loads (its plug-ins, its
    // clip) are named relative to the application folder, which the run
    // works in whatever folder the program was started from. The names stay
    // relative: cmd.exe /C would take the quotes of a path with spaces apart.
    process->setWorkingDirectory(platform::appPath(QString()));
    const platform::ShellCommand command = platform::shellCommand(
        {QDir::toNativeSeparators(QStringLiteral("vs/vspipe.exe")), QStringLiteral("-c"),
         QStringLiteral("y4m"), QDir::toNativeSeparators(QStringLiteral("vs/dummy.vpy")),
         QStringLiteral("-")});
    startProcess(process, command.arguments, command.program);
}

void FFLoader::checkOutput(const OutputCheckRequest &request, const QString &ffprobeProgram)
{
    if (QProcess *old = checkProcess) {
        disconnect(old, nullptr, this, nullptr);
        forget(old);
        old->kill();
        releaseWhenEnded(old);
        checkProcess = nullptr;
    }
    m_check = std::make_unique<OutputCheck>(request);
    m_checkProgram = ffprobeProgram;
    m_verdict = OutputVerdict();
    runCheckStep();
}

// Starts the check's next ffprobe run, or announces its verdict.
void FFLoader::runCheckStep()
{
    if (!m_check)
        return;
    if (m_check->done()) {
        m_verdict = m_check->verdict();
        m_check.reset();
        emit outputChecked();
        return;
    }
    auto *process = new QProcess();
    m_runs[process] = std::make_unique<Run>();
    checkProcess = process;
    connect(process, &QProcess::finished, this,
            [this, process](int code, QProcess::ExitStatus status) {
                QString error;
                const bool crashed = status != QProcess::NormalExit;
                if (crashed) {
                    error = QStringLiteral("ffprobe did not finish reading it");
                } else if (code != 0) {
                    const QString why =
                        QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
                    error = why.isEmpty() ? QStringLiteral("ffprobe could not read it")
                                          : why.section(QLatin1Char('\n'), -1);
                }
                endCheckStep(process, process->readAllStandardOutput(), error, crashed);
            });
    whenFailedToStart(this, process, [this](QProcess *failed) {
        endCheckStep(failed, QByteArray(), QStringLiteral("ffprobe could not be started"), true);
    });
    const QStringList arguments = m_check->nextArguments();
    if (m_ended)
        return;
    platform::startBoundProcess(process, m_checkProgram, arguments, QIODevice::ReadOnly);
}

void FFLoader::endCheckStep(QProcess *process, const QByteArray &answer, const QString &error,
                            bool crashed)
{
    disconnect(process, nullptr, this, nullptr);
    if (checkProcess == process)
        checkProcess = nullptr;
    forget(process);
    process->deleteLater();
    // After endAllRuns the program is ending: the check goes no further.
    if (!m_check || m_ended)
        return;
    m_check->take(answer, error, crashed);
    runCheckStep();
}

void FFLoader::closeProcess(QProcess *process)
{
    if (process)
        process->close();
}

void FFLoader::killProcess(QProcess *process)
{
    if (process)
        process->kill();
}

void FFLoader::pauseProcess(QProcess *process, bool pause)
{
    if (!process || process->state() != QProcess::Running)
        return;
    if (pause)
        platform::suspendProcess(process->processId());
    else
        platform::resumeProcess(process->processId());
}

void FFLoader::releaseElapsedOffset()
{
    delete elapsedOffset;
    elapsedOffset = nullptr;
}

// ---- reading error output ----

void FFLoader::readOutput(QProcess *process)
{
    Run *run = runOf(process);
    if (!run || run->ended)
        return;
    if (!process->isOpen())
        return;
    const QStringList lines = run->lines.feed(process->readAllStandardError());
    for (const QString &line : lines) {
        // A slot reached from a line may have ended this run (a close).
        run = runOf(process);
        if (!run || run->ended)
            return;
        handleLine(*run, line);
    }
}

// Hands on what is left of a run's output: unread bytes and the unfinished
// last line.
void FFLoader::drainOutput(QProcess *process, Run &run)
{
    // A process that was closed has already given up its unread output.
    QStringList lines =
        run.lines.feed(process->isOpen() ? process->readAllStandardError() : QByteArray());
    const QString rest = run.lines.finish();
    if (!rest.isEmpty())
        lines << rest;
    for (const QString &line : lines)
        handleLine(run, line);
}

void FFLoader::handleLine(const Run &run, const QString &line)
{
    switch (run.outputKind) {
    case EncodeOutput:
        readEncodeOutput(run, line);
        break;
    case VspipeOutput:
        readVspipeOutput(line);
        break;
    case ExtractOutput:
        readExtractOutput(run, line);
        break;
    case RpuOutput:
        scanErrors(line);
        break;
    case InputProbeOutput:
        parseDurationLine(line);
        parseVideoStream(line);
        parseAudioStream(line);
        parseSubtitleStream(line);
        parseChapters(line);
        break;
    case BatchProbeOutput:
        parseDurationLine(line);
        parseBatchVideoStream(line);
        parseAudioStream(line);
        break;
    case AudioProbeOutput:
        parseAudioStream(line);
        break;
    case SubtitleProbeOutput:
        parseSubtitleStream(line);
        break;
    case VulkanOutput:
        parseVulkanDevice(line);
        break;
    default:
        break;
    }
}

void FFLoader::readEncodeOutput(const Run &run, const QString &line)
{
    scanErrors(line);
    const bool progress = parseEncodeProgress(line, run.timing.duration, run.expectedFrames,
                                              encodeTimer ? *encodeTimer : QElapsedTimer(),
                                              elapsedOffset ? *elapsedOffset : Duration::fromMSecs(0));
    if (progress)
        emit setProgress();
    else
        emit logs(line);
}

void FFLoader::readVspipeOutput(const QString &line)
{
    scanErrors(line);
    if (!line.contains(QLatin1String("Creating lwi index file")))
        emit logs(line);
}

void FFLoader::readExtractOutput(const Run &run, const QString &line)
{
    if (parseExtractProgress(line, run.timing.duration))
        emit extractInfo();
}

// ---- end of a run ----

void FFLoader::processFinished(QProcess *process, ProcessKind exitKind)
{
    Run *run = runOf(process);
    if (!run || run->ended)
        return; // each run is handled once
    run->ended = true;
    closeRun(process, *run, exitKind);

    // An encoder run's closing lines are written before its end is
    // announced: the slot may end the job and start the next one, whose
    // process log is another file.
    if (exitKind == EncodeExit)
        writeBanner(process);

    // The slot may start the next run, possibly in the same member; from
    // here on only `process` is worked on.
    announceRunEnd(exitKind);

    // The preview-frame extraction belongs to the job whose encode its end
    // starts: its lines follow that job's process log header.
    if (exitKind == ExtractExit)
        writeBanner(process);

    releaseRun(process, exitKind);
}

// The run's last lines are read and nothing more is taken from it; an
// encoder run takes its feeder with it and is killed, should it still run.
void FFLoader::closeRun(QProcess *process, Run &run, ProcessKind exitKind)
{
    drainOutput(process, run);
    disconnect(process, nullptr, this, nullptr);
    process->closeReadChannel(QProcess::StandardError);

    if (exitKind == EncodeExit) {
        if (QProcess *feeder = run.feeder)
            endFeeder(feeder);
        process->kill();
    } else if (exitKind == ExtractExit) {
        if (QProcess *feeder = run.feeder)
            endFeeder(feeder);
    }
}

// The signal that tells the window how a run of that kind ended.
void FFLoader::announceRunEnd(ProcessKind exitKind)
{
    switch (exitKind) {
    case EncodeExit:
        emit completed();
        break;
    case ExtractExit:
        emit extractComplete();
        break;
    case InputProbeExit:
        emit setVideoInfo();
        break;
    case BatchProbeExit:
        emit setBatchInfo();
        break;
    case AudioProbeExit:
        emit setAudioInfo();
        break;
    case SubtitleProbeExit:
        emit setSubtitleInfo();
        break;
    case VulkanExit:
        emit vkComplete();
        break;
    case RpuExit:
        emit rpuFinished();
        break;
    default:
        break;
    }
}

// The ended run's process is let go: its member is emptied unless a new run
// already holds it, and the process is deleted once control returns to the
// event loop.
void FFLoader::releaseRun(QProcess *process, ProcessKind exitKind)
{
    QProcess *&member = memberFor(exitKind);
    if (member == process)
        member = nullptr;
    forget(process);
    process->deleteLater();
}

// The feeder ends with the encoder run that it feeds, whether it has ended
// or not; what it wrote last is still scanned and logged.
void FFLoader::endFeeder(QProcess *feeder)
{
    if (Run *feederRun = runOf(feeder); feederRun && !feederRun->ended) {
        feederRun->ended = true;
        drainOutput(feeder, *feederRun);
    }
    disconnect(feeder, nullptr, this, nullptr);
    feeder->closeReadChannel(QProcess::StandardError);
    feeder->kill();
    if (vspipeProcess == feeder)
        vspipeProcess = nullptr;
    forget(feeder);
    releaseWhenEnded(feeder);
}

void FFLoader::writeBanner(const QProcess *process)
{
    QString outcome;
    switch (process->error()) {
    case QProcess::UnknownError: // Qt's state when no error occurred
        outcome = QStringLiteral("Unknown/No error");
        break;
    case QProcess::Crashed: // killed, closed or crashed
        outcome = QStringLiteral("Crashed/Canceled");
        break;
    case QProcess::FailedToStart:
        outcome = QStringLiteral("Failed to start");
        break;
    default:
        break;
    }
    emit errorLogs(QStringLiteral("\n#================================================#"));
    emit errorLogs(QStringLiteral("General process logs: ") + outcome);
    emit errorLogs(QStringLiteral("#================================================#\n"));
}

// A tool that could not be started: its run ends here, reported once, as a
// finished run is. A feeder that cannot start ends the encoder run it feeds.
void FFLoader::failedToStart(QProcess *process)
{
    Run *run = runOf(process);
    if (!run || run->ended)
        return;
    const QString reason = QStringLiteral("Could not start \"%1\": %2")
                               .arg(process->program(), process->errorString());
    if (run->outputKind == EncodeOutput || run->outputKind == ExtractOutput
        || run->outputKind == VspipeOutput)
        emit logs(reason);

    if (run->exitKind != NoKind) {
        processFinished(process, run->exitKind);
        return;
    }
    if (run->outputKind == VspipeOutput) {
        for (auto &entry : m_runs) {
            if (entry.second->feeder == process && isRunning(entry.first)) {
                const_cast<QProcess *>(entry.first)->kill();
                return;
            }
        }
        return;
    }
    if (process == doviProcess)
        doviProcess = nullptr;
    forget(process);
    process->deleteLater();
}

void FFLoader::releaseWhenEnded(QProcess *process)
{
    if (process->state() == QProcess::NotRunning)
        process->deleteLater();
    else
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

void FFLoader::forget(QProcess *process)
{
    m_runs.erase(process);
}
