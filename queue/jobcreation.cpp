// "Add job": the checks that a job must pass before anything is created, in
// their fixed order, and the hand-over of an accepted source to the single
// job assembly or to the batch.
//
// Every refusal is one critical box and nothing else: no row, no list entry,
// no file and no saved key is touched before the last check has passed.
#include "queue/jobcreation.h"

#include "queue/compat.h"
#include "app/desktop.h"
#include "queue/encoderchecks.h"
#include "engine/ffloader.h"
#include "engine/joboptions.h"
#include "app/links.h"
#include "app/logs.h"
#include "app/mainwindow.h"
#include "forms/mainwindowui.h"
#include "app/messagebox.h"
#include "queue/outputcontainer.h"
#include "platform/paths.h"
#include "engine/stores.h"
#include "queue/trackcodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QUrl>

#include <algorithm>
#include <iterator>

namespace {

constexpr int AvcEncoder = 0;
constexpr int HevcEncoder = 1;
constexpr int AudioEncode = 1;     // AudioDD
constexpr int AudioPassthrough = 0;
constexpr int SubtitlePassthrough = 0; // SubtitlesDD
constexpr int SubtitleAutoEncode = 1;
constexpr int SubtitleEncode = 2;
constexpr int CudaBackend = 0;     // BackendDD
constexpr int SvpFlowTool = 2;     // ToolInterpDD
constexpr int CrfMode265 = 0;      // EncodeMode265DD
constexpr int CqMode265 = 3;
constexpr int Main10Profile = 1;   // Profile265DD
constexpr int TenBitDepth = 1;     // BitDepth265DD

const QString InputErrorTitle = QStringLiteral("Morvantix Error");
const QString ErrorTitle = QStringLiteral("Morvantix error");
const QString SameAsSourceText =
    QStringLiteral("The output destination path cannot be equivalent to the source file path.");
const QString OverwriteText =
    QStringLiteral("The output file already exists. Creating and starting this job will "
                   "automatically overwrite that output file. Continue?");

bool odd(int value)
{
    return (value & 1) != 0;
}

bool intelWithoutArc(const QString &adapter)
{
    return adapter.contains(QLatin1String("Intel")) && !adapter.contains(QLatin1String("Arc"));
}

// The probe's name of the subtitle format a queued track is encoded to.
QString subtitleFormatName(const QString &encoderName)
{
    if (encoderName == QLatin1String("srt"))
        return QStringLiteral("SRT");
    if (encoderName == QLatin1String("webvtt"))
        return QStringLiteral("WebVTT");
    if (encoderName == QLatin1String("ass"))
        return QStringLiteral("ASS");
    if (encoderName == QLatin1String("mov_text"))
        return QStringLiteral("TXTT");
    return encoderName;
}

// Shows one refusal; with a Help button, pressing it opens the support page.
// Always false, so that a check can return it.
bool refuse(Morvantix *w, const QString &title, const QString &text, bool withHelp = false)
{
    const QMessageBox::StandardButton answer =
        showMessageBox(w, CriticalBox, title, text, QMessageBox::Ok,
                       withHelp ? QMessageBox::Help : QMessageBox::NoButton);
    if (withHelp && answer == QMessageBox::Help)
        openDesktopUrl(QUrl(supportPageUrl()));
    return false;
}

// The output files the job or jobs would write, each with its source.
struct OutputOfSource
{
    QString source;
    QString output;
};

QList<OutputOfSource> plannedOutputs(const Morvantix *w, const QString &container)
{
    const MainWindowUi *ui = w->ui;
    QList<OutputOfSource> outputs;
    if (!ui->BatchCB->isChecked()) {
        outputs.append({ui->SelectInTxtBox->text(), ui->SaveOutTxtBox->text() + container});
        return outputs;
    }
    const int count = std::min<int>(batchCount(), int(w->batchFiles->size()));
    for (int i = 0; i < count; ++i) {
        const QString file = w->batchFiles->at(i);
        outputs.append({file, batchOutputPath(ui->SaveOutTxtBox->text(), file, container)});
    }
    return outputs;
}

// An output must never be a source of the job, nor in a batch one of the
// other files, which would be overwritten before its own turn.
bool outputsAreNotSources(Morvantix *w, const QList<OutputOfSource> &outputs)
{
    for (const OutputOfSource &planned : outputs) {
        for (const OutputOfSource &other : outputs) {
            if (sameFilePath(planned.output, other.source))
                return refuse(w, ErrorTitle, SameAsSourceText);
        }
    }
    return true;
}

// One question for each output file that already exists; No ends it.
bool overwriteConfirmed(Morvantix *w, const QList<OutputOfSource> &outputs)
{
    const bool batch = w->ui->BatchCB->isChecked();
    for (const OutputOfSource &planned : outputs) {
        if (!fileExists(planned.output))
            continue;
        // In a batch the question names the file it is about.
        const QString text = batch ? OverwriteText + QStringLiteral("\n\n")
                                         + QDir::toNativeSeparators(planned.output)
                                   : OverwriteText;
        if (showMessageBoxDefaulting(w, QuestionBox, QStringLiteral("Confirm overwrite"), text,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return false;
    }
    return true;
}

// The first checks: the paths, a probe still running, the track queues and
// the sizes and GPUs of the filters.
bool formChecksPass(Morvantix *w)
{
    const MainWindowUi *ui = w->ui;
    const bool single = !ui->BatchCB->isChecked();
    const bool audioOn = ui->AudioCB->isChecked();
    const bool subtitlesOn = ui->SubtitlesCB->isChecked();

    if (!isNonEmpty(ui->SelectInTxtBox->text()))
        return refuse(w, InputErrorTitle, QStringLiteral("An input file must be specified."));
    if (!fileExists(ui->SelectInTxtBox->text()))
        return refuse(w, InputErrorTitle,
                      QStringLiteral("The selected input file is missing or does not exist."));
    if (!isNonEmpty(ui->SaveOutTxtBox->text()))
        return refuse(w, InputErrorTitle, QStringLiteral("An output file must be specified."));
    if (FFLoader::isRunning(w->loader->probeProcess))
        return refuse(w, ErrorTitle,
                      QStringLiteral("Please wait for Morvantix to gather media info before "
                                     "adding a job."));
    if (single && audioOn && audioStreamCount() == 0)
        return refuse(w, ErrorTitle,
                      QStringLiteral("No audio exists in any current input. Disable audio or add "
                                     "audio from external sources in the audio configuration "
                                     "page."));
    if (single && subtitlesOn && subtitleStreamCount() == 0)
        return refuse(w, ErrorTitle,
                      QStringLiteral("No subtitles exist in any current input. Disable subtitles "
                                     "or add subtitles from external sources in the subtitle "
                                     "configuration page."));
    if (audioOn && ui->AudioDD->currentIndex() == AudioEncode && ui->AudioQueue->rowCount() == 0)
        return refuse(w, ErrorTitle, QStringLiteral("The audio queue cannot be empty."));
    if (subtitlesOn && ui->SubtitlesDD->currentIndex() == SubtitleEncode
        && ui->SubtitleQueue->rowCount() == 0)
        return refuse(w, ErrorTitle, QStringLiteral("The subtitle queue cannot be empty."));
    if (ui->UpscalingGB->isChecked()
        && (odd(ui->Width2xNUD->value()) || odd(ui->Height2xNUD->value())))
        return refuse(w, ErrorTitle,
                      QStringLiteral("Width and height in the \"Upscaling\" tab must consist of "
                                     "even (not odd) integral values."));
    if (ui->ResizeGB->isChecked() && (odd(ui->WidthNUD->value()) || odd(ui->HeightNUD->value())))
        return refuse(w, ErrorTitle,
                      QStringLiteral("Width and height in the \"Size\" tab must consist of even "
                                     "(not odd) integral values."));
    if (ui->InterpolationCB->isChecked() && ui->UpscalingGB->isChecked()
        && ui->GPUUpscaleDD->currentIndex() == ui->GPUInterpDD->currentIndex())
        return refuse(w, ErrorTitle,
                      QStringLiteral("You cannot use the same GPU for both Frame Interpolation "
                                     "and Resolution Upscaling."));
    if (ui->MultiGPUGB->isChecked() && ui->UpscalingGB->isChecked()
        && ui->GPU1IDNUD->value() == ui->GPU2IDNUD->value())
        return refuse(w, ErrorTitle,
                      QStringLiteral("You cannot use the same GPU for the Dual-GPU setting (in "
                                     "Preferences -> Encoding)."));
    return true;
}

// A muxed video stream must be one the container holds.
bool muxingChecksPass(Morvantix *w, const QString &container)
{
    const MainWindowUi *ui = w->ui;
    if (ui->BatchCB->isChecked() || !isMuxingJob(ui))
        return true;
    const QString codec = videoCodec();
    const int number = videoCodecNumber(codec);
    if (number < 0)
        return refuse(w, ErrorTitle,
                      QStringLiteral("%1 video codec isn't supported for muxing.").arg(codec));
    if (!videoCodecFitsContainer(number, container))
        return refuse(w, ErrorTitle,
                      QStringLiteral("%1 video codec isn't supported with the %2 output container.")
                          .arg(codec, container),
                      true);
    return true;
}

QString audioNotInContainerText(const QString &codec, const QString &container, int number)
{
    const QString text = QStringLiteral("%1 audio codec isn't supported with the %2 output container.")
                             .arg(codec, container);
    const QString advice = audioContainerAdvice(number, container);
    return advice.isEmpty() ? text : text + QLatin1Char(' ') + advice;
}

QString subtitleNotInContainerText(const QString &codec, const QString &container)
{
    return QStringLiteral("The %1 subtitle codec is not supported in the %2 output container.")
        .arg(codec, container);
}

// Every queued track must fit the container as well, not only the encoder
// item shown now: a track encoded to another codec or copied from its source
// that the container cannot hold would make the muxing pass fail every time.
bool queuedTracksFit(Morvantix *w, const QString &container)
{
    const MainWindowUi *ui = w->ui;
    if (ui->BatchCB->isChecked())
        return true;
    if (ui->AudioCB->isChecked() && ui->AudioDD->currentIndex() == AudioEncode) {
        for (int row = 0; row < ui->AudioQueue->rowCount(); ++row) {
            const QString codec = queuedTrackCodec(ui->AudioQueue, row);
            if (codec.isEmpty())
                continue; // a row the track lists do not describe; refused later
            const bool encoded = row < w->audioTrackEncode->size() && w->audioTrackEncode->at(row);
            const int number = encoded ? audioEncoderNumber(codec) : audioCodecNumber(codec);
            if (!audioCodecFitsContainer(number, container))
                return refuse(w, ErrorTitle, audioNotInContainerText(codec, container, number), true);
        }
    }
    if (ui->SubtitlesCB->isChecked() && ui->SubtitlesDD->currentIndex() == SubtitleEncode) {
        for (int row = 0; row < ui->SubtitleQueue->rowCount(); ++row) {
            const bool encoded =
                row < w->subtitleTrackEncode->size() && w->subtitleTrackEncode->at(row);
            const QString codec = queuedTrackCodec(ui->SubtitleQueue, row);
            if (!encoded && !codec.isEmpty() && !subtitleCodecFitsContainer(codec, container))
                return refuse(w, ErrorTitle, subtitleNotInContainerText(codec, container), true);
        }
    }
    return true;
}

// The audio of a single source against the container: the encoder chosen,
// or every stream of the source that is copied.
bool sourceAudioFits(Morvantix *w, const QString &container)
{
    const MainWindowUi *ui = w->ui;
    if (!ui->AudioCB->isChecked())
        return true;
    if (ui->AudioDD->currentIndex() == AudioEncode) {
        const QString item = ui->AudioEncoderDD->currentText();
        const int number = audioEncoderNumber(item);
        if (!audioCodecFitsContainer(number, container))
            return refuse(w, ErrorTitle, audioNotInContainerText(item, container, number), true);
    }
    if (ui->AudioDD->currentIndex() == AudioPassthrough) {
        for (int i = 0; i < audioStreamCount(); ++i) {
            const QString codec = audioStreamCodec(i);
            const int number = audioCodecNumber(codec);
            if (number < 0)
                return refuse(w, ErrorTitle,
                              QStringLiteral("%1 audio codec isn't supported in Morvantix. Encode "
                                             "the the audio to a supported format using the built "
                                             "in audio encoding options.")
                                  .arg(codec),
                              true);
            if (!audioCodecFitsContainer(number, container))
                return refuse(w, ErrorTitle, audioNotInContainerText(codec, container, number), true);
        }
    }
    return true;
}

// The bit depths that the hardware encoders take.
bool hardwareTakesSourceDepth(Morvantix *w)
{
    const MainWindowUi *ui = w->ui;
    const int encoder = ui->VideoEncDD->currentIndex();
    const QString depth = videoChromaBitDepth();
    if (encoder == AvcEncoder && ui->Hardware264CB->isChecked()
        && !depth.contains(QLatin1String("8-bit")))
        return refuse(w, ErrorTitle,
                      QStringLiteral("Only 8-bit sources are allowed for hardware encoding in "
                                     "AVC. Use HEVC for higher bit depth videos."));
    if (encoder == HevcEncoder && ui->Hardware265CB->isChecked()
        && !depth.contains(QLatin1String("8-bit")) && !depth.contains(QLatin1String("10-bit")))
        return refuse(w, ErrorTitle,
                      QStringLiteral("Only 8-bit and 10-bit sources are allowed for hardware "
                                     "encoding in HEVC. Disable hardware encoding for higher bit "
                                     "depth videos."));
    return true;
}

// The subtitles of a single source against the container.
bool sourceSubtitlesFit(Morvantix *w, const QString &container)
{
    const MainWindowUi *ui = w->ui;
    if (!ui->SubtitlesCB->isChecked())
        return true;
    switch (ui->SubtitlesDD->currentIndex()) {
    case SubtitleAutoEncode:
        for (const char *noSubtitles : {".avi", ".asf", ".ts", ".flv", ".ogv"}) {
            if (container.contains(QLatin1String(noSubtitles)))
                return refuse(w, ErrorTitle,
                              QStringLiteral("The %1 output container does not support subtitles.")
                                  .arg(container));
        }
        break;
    case SubtitlePassthrough:
        for (int i = 0; i < subtitleStreamCount(); ++i) {
            const QString codec = subtitleStreamCodec(i);
            if (!subtitleCodecFitsContainer(codec, container))
                return refuse(w, ErrorTitle, subtitleNotInContainerText(codec, container), true);
        }
        break;
    case SubtitleEncode:
        for (const QString &entry : *w->subtitleTrackCodecs) {
            if (entry.contains(QLatin1String("copy")))
                continue;
            if (!subtitleCodecFitsContainer(subtitleFormatName(entry), container))
                return refuse(w, ErrorTitle, subtitleNotInContainerText(entry, container), true);
        }
        break;
    default:
        break;
    }
    return true;
}

// A single source's audio, bit depth and subtitles against the container
// and the encoder.
bool streamChecksPass(Morvantix *w, const QString &container)
{
    if (w->ui->BatchCB->isChecked())
        return true;
    return sourceAudioFits(w, container) && hardwareTakesSourceDepth(w)
        && sourceSubtitlesFit(w, container);
}

// A crop must fit the source; in a batch every file of it.
bool cropFits(const Morvantix *w)
{
    const MainWindowUi *ui = w->ui;
    const int width = ui->OutWidthNUD->value();
    const int height = ui->OutHeightNUD->value();
    if (!ui->BatchCB->isChecked())
        return width <= videoWidth() && height <= videoHeight();
    const int count = std::min<int>(batchCount(), int(w->batchFiles->size()));
    for (int i = 0; i < count; ++i) {
        if (width > batchWidth(i) || height > batchHeight(i))
            return false;
    }
    return true;
}

// Batch limits, the GPUs of the AI filters and the crop.
bool filterChecksPass(Morvantix *w)
{
    const MainWindowUi *ui = w->ui;
    const bool batch = ui->BatchCB->isChecked();
    const bool interpolation = ui->InterpolationCB->isChecked();
    const QString interpolationGpu = ui->GPUInterpDD->currentText();

    if (batch && isMuxingJob(ui))
        return refuse(w, ErrorTitle, QStringLiteral("Video muxing is not supported with batch inputs."));
    if (interpolation && ui->BackendDD->currentIndex() == CudaBackend
        && !interpolationGpu.contains(QLatin1String("NVIDIA")))
        return refuse(w, ErrorTitle,
                      QStringLiteral("The currently selected GPU for CUDA frame interpolation is "
                                     "not an Nvidia GPU."));
    if (interpolation && ui->ToolInterpDD->currentIndex() != SvpFlowTool
        && intelWithoutArc(interpolationGpu))
        return refuse(w, ErrorTitle,
                      QStringLiteral("Intel integrated GPUs are not supported for AI frame "
                                     "interpolation."));
    if (ui->UpscalingGB->isChecked() && intelWithoutArc(ui->GPUUpscaleDD->currentText()))
        return refuse(w, ErrorTitle,
                      QStringLiteral("Intel integrated GPUs are not supported for AI resolution "
                                     "upscaling."));
    if (ui->CropGB->isChecked() && !cropFits(w))
        return refuse(w, ErrorTitle,
                      QStringLiteral("Crop width/height cannot be larger than the source video "
                                     "width/height."));
    if (batch && ui->DBVisionGB->isChecked())
        return refuse(w, ErrorTitle,
                      QStringLiteral("Dolby Vision metadata import is not supported with a batch "
                                     "input."));
    if (batch && ui->HDRMetadataGB->isChecked() && !ui->DynamicHDRTxtBox->text().isEmpty())
        return refuse(w, ErrorTitle,
                      QStringLiteral("HDR10+ metadata import is not supported with a batch input."));
    return true;
}

// Software HEVC with Dolby Vision needs its RPU file, a bitrate mode, HDR10
// signalling and the Main 10 profile at 10 bits.
bool dolbyVisionChecksPass(Morvantix *w)
{
    const MainWindowUi *ui = w->ui;
    if (ui->BatchCB->isChecked() || !ui->DBVisionGB->isChecked()
        || ui->VideoEncDD->currentIndex() != HevcEncoder || ui->Hardware265CB->isChecked())
        return true;
    if (ui->RpuTxtBox->text().isEmpty())
        return refuse(w, ErrorTitle,
                      QStringLiteral("An RPU file must be specified in the Dolby Vision "
                                     "configuration."));
    const int mode = ui->EncodeMode265DD->currentIndex();
    if (mode == CrfMode265)
        return refuse(w, ErrorTitle,
                      QStringLiteral("Constant rate factor (CRF) encoding mode is not supported "
                                     "with Dolby Vision. Only use average bitrate or target "
                                     "bitrate modes."));
    if (mode == CqMode265)
        return refuse(w, ErrorTitle,
                      QStringLiteral("Constant quantizer (CQ) encoding mode is not supported with "
                                     "Dolby Vision. Only use average bitrate or target bitrate "
                                     "modes."));
    if (!ui->HDRMetadataGB->isChecked() || ui->MasterDisplayTxtBox->text().isEmpty())
        return refuse(w, ErrorTitle,
                      QStringLiteral("HDR master display text box must be configured to allow "
                                     "Dolby Vision support."));
    if (!ui->ColorsHDRGB->isChecked())
        return refuse(w, ErrorTitle,
                      QStringLiteral("HDR color spaces must be enabled and defined to HDR "
                                     "standards to allow Dolby Vision support."));
    const bool main10 =
        ui->Profile265GB->isChecked() && ui->Profile265DD->currentIndex() == Main10Profile;
    if (main10 && ui->BitDepth265DD->currentIndex() != TenBitDepth)
        return refuse(w, ErrorTitle,
                      QStringLiteral("10-bit color bit depth in HEVC must be used to allow Dolby "
                                     "Vision support."));
    if (!main10)
        return refuse(w, ErrorTitle,
                      QStringLiteral("Main 10 HEVC profile must be used to allow Dolby Vision "
                                     "support."));
    return true;
}

} // namespace

// ---- shared values ----

QString outputContainer(const MainWindowUi *ui)
{
    const QComboBox *box = outputContainerBox(ui);
    return box ? box->currentText() : QString();
}

bool isMuxingJob(const MainWindowUi *ui)
{
    return ui->VideoEncDD->currentIndex() == MuxingEncoder;
}

bool sameFilePath(const QString &a, const QString &b)
{
    const QFileInfo fa(QDir::fromNativeSeparators(a));
    const QFileInfo fb(QDir::fromNativeSeparators(b));
    QString pa = fa.canonicalFilePath();
    QString pb = fb.canonicalFilePath();
    // A path that names nothing yet is compared in its cleaned absolute form.
    if (pa.isEmpty())
        pa = QDir::cleanPath(fa.absoluteFilePath());
    if (pb.isEmpty())
        pb = QDir::cleanPath(fb.absoluteFilePath());
#ifdef Q_OS_WIN
    return pa.compare(pb, Qt::CaseInsensitive) == 0;
#else
    return pa == pb;
#endif
}

bool jobChecksPass(Morvantix *w, const QString &container, const JobOptions &options)
{
    if (!formChecksPass(w) || !muxingChecksPass(w, container))
        return false;
    // The output must not be the source before anyone is asked to overwrite it.
    const QList<OutputOfSource> outputs = plannedOutputs(w, container);
    QStringList outputFiles;
    for (const OutputOfSource &planned : outputs)
        outputFiles << planned.output;
    if (!outputsAreNotSources(w, outputs) || !outputsCanBeWritten(w, outputFiles)
        || !overwriteConfirmed(w, outputs))
        return false;
    return streamChecksPass(w, container) && queuedTracksFit(w, container) && filterChecksPass(w) && dolbyVisionChecksPass(w)
        && encoderChecksPass(w, options);
}

// ---- the slot ----

void Morvantix::createJob()
{
    const QString container = outputContainer(ui);
    const JobOptions options = readNewJobOptions(this);
    if (!jobChecksPass(this, container, options))
        return;
    if (options.paths.batch) {
        createBatchJobs(this, options, container);
        return;
    }
    JobDraft draft;
    if (!draftSingleJob(this, options, container, &draft) || !queueJobDrafts(this, {draft}))
        return;
    showMessageBox(this, InformationBox, QStringLiteral("Added job"),
                   QStringLiteral("Added job with ID: ") + draft.job.id, QMessageBox::Ok);
}
