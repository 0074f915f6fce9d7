#include "videoargs.h"

#include "argbuffer.h"
#include "argtemplates.h"
#include "encoderlimits.h"
#include "jobpaths.h"
#include "mainwindow.h"
#include "mainwindowui.h"
#include "paths.h"
#include "stores.h"
#include "vpyscript.h"

#include <QFileInfo>

namespace {

// Item text as the tools name it: lower case without blanks.
QString optionName(const QString &text)
{
    return text.toLower().remove(QLatin1Char(' '));
}

int wholeKbps(double value)
{
    return static_cast<int>(value); // the fraction is dropped
}

// The hardware encoder named by a hardware list entry, empty when none.
QString hardwareEncoder(const QString &entry, const char *qsv, const char *amf, const char *nvenc)
{
    if (entry.contains(QLatin1String("QuickSync")))
        return QString::fromLatin1(qsv);
    if (entry.contains(QLatin1String("AMF")))
        return QString::fromLatin1(amf);
    if (entry.contains(QLatin1String("NVENC")))
        return QString::fromLatin1(nvenc);
    return {};
}

struct HardwareControls
{
    QComboBox *encoderList;
    QComboBox *modeList;
    QSpinBox *quantizer;
    QDoubleSpinBox *bitrate;
};

// AVC and HEVC on NVENC, QuickSync or AMF: encoder and rate control only.
void addHardwareBlock(const HardwareControls &c, const QString &encoder, int passNumber)
{
    if (!encoder.isEmpty())
        addVideoCodec(encoder);
    switch (c.modeList->currentIndex()) {
    case 0:
        if (c.encoderList->currentText().contains(QLatin1String("NVENC")))
            addCq(c.quantizer->value());
        else
            addQ(c.quantizer->value());
        break;
    case 1:
        addVideoBitrate(wholeKbps(c.bitrate->value()));
        break;
    case 2:
        addVideoBitrate(wholeKbps(c.bitrate->value()));
        addPass(passNumber);
        break;
    default:
        break;
    }
}

// Tune and preset, and the manual reference and B-frame counts, which the
// two software encoders take alike.
void addTunePreset(const QCheckBox *tuneOn, const QComboBox *tune, const QCheckBox *presetOn,
                   const QComboBox *preset)
{
    if (tuneOn->isChecked())
        addTune(optionName(tune->currentText()));
    if (presetOn->isChecked())
        addPreset(optionName(preset->currentText()));
}

void addFrameCounts(const QGroupBox *refsOn, const QSlider *refs, const QGroupBox *bframesOn,
                    const QSlider *bframes)
{
    if (refsOn->isChecked())
        addRefFrames(refs->value());
    if (bframesOn->isChecked())
        addBFrames(bframes->value());
}

void addAvc(const MainWindowUi *ui, int passNumber)
{
    if (ui->Hardware264CB->isChecked()) {
        addHardwareBlock({ui->Hardware264DD, ui->EncodeMode264HWDD, ui->Quantizer264NUD, ui->Bitrate264NUD},
                         hardwareEncoder(ui->Hardware264DD->currentText(), "h264_qsv", "h264_amf",
                                         "h264_nvenc"),
                         passNumber);
        return;
    }
    addVideoCodec(QStringLiteral("libx264"));
    switch (ui->EncodeMode264DD->currentIndex()) {
    case 0:
        addCrf(ui->CRFValue264NUD->value());
        break;
    case 1:
        addVideoBitrate(wholeKbps(ui->Bitrate264NUD->value()));
        break;
    case 2:
        addVideoBitrate(wholeKbps(ui->Bitrate264NUD->value()));
        addPass(passNumber);
        break;
    default:
        addQp(ui->Quantizer264NUD->value()); // libx264 ignores "-cq"
        break;
    }
    addTunePreset(ui->Tune264CB, ui->Tune264DD, ui->Preset264CB, ui->Preset264DD);
    if (ui->Profile264GB->isChecked()) {
        addProfile(optionName(ui->Profile264DD->currentText()).remove(QLatin1Char(':')));
        addCoder(ui->EntropyCode264DD->currentIndex() == 0 ? 1 : 0);
        const QString level = ui->Level264DD->currentText();
        if (!level.contains(QLatin1String("Unlimited")))
            addLevel(level);
        static const char *const formats[2][2] = {{"yuv420p", "yuv422p"}, {"yuv420p10le", "yuv422p10le"}};
        const int depth = ui->BitDepth264DD->currentIndex();
        const int sampling = ui->ColorSpace264DD->currentIndex();
        if (depth >= 0 && depth < 2 && sampling >= 0 && sampling < 2)
            addPixelFormat(QString::fromLatin1(formats[depth][sampling]));
    }
    addFrameCounts(ui->RefFrames264GB, ui->Reference264Sldr, ui->BFrames264GB, ui->BFrame264Sldr);
}

// The x265 parameters, each separated from the one before by one ":".
void addX265Params(const MainWindowUi *ui)
{
    const bool twoPass = ui->EncodeMode265DD->currentIndex() == 2;
    if (!(twoPass || ui->HDRMetadataGB->isChecked() || ui->ColorsHDRGB->isChecked()
          || ui->Profile265GB->isChecked() || ui->DBVisionGB->isChecked()))
        return;
    addX265ParamsOpt();
    bool first = true;
    auto next = [&first] {
        if (!first)
            addParamSeparator();
        first = false;
    };
    if (ui->FastPass265CB->isChecked() && twoPass) {
        next();
        addNoSlowFirstPass();
    }
    if (ui->Profile265GB->isChecked() && ui->Tier265DD->currentIndex() == 0) {
        next();
        addNoHighTier(0);
    }
    if (twoPass) {
        next();
        addFirstPassStats(platform::tempFolder());
    }
    if (ui->HDRMetadataGB->isChecked()) {
        next();
        addHdrOpt();
        addParamSeparator();
        addMasterDisplay(ui->MasterDisplayTxtBox->text());
        addParamSeparator();
        addMaxCll(ui->MaxCllNUD->value(), ui->MaxFallNUD->value());
        if (!ui->DynamicHDRTxtBox->text().isEmpty()) {
            next();
            addDhdr10Info(ui->DynamicHDRTxtBox->text());
        }
    }
    if (ui->ColorsHDRGB->isChecked()) {
        next();
        addColorParams(ui->ColorMatrixDD->currentText().toLower(),
                       ui->ColorTransferDD->currentText().toLower(),
                       ui->ColorPrimariesDD->currentText().toLower(),
                       ui->ColorRangeDD->currentText().toLower());
    }
    if (ui->DBVisionGB->isChecked()) {
        next();
        addDolbyVisionRpu(ui->RpuTxtBox->text());
        addParamSeparator();
        addDolbyVisionProfile(ui->DBProfileDD->currentText());
        addParamSeparator();
        addVbvParams(wholeKbps(ui->Bitrate265NUD->value()));
    }
    addX265ParamString();
}

void addHevc(const MainWindowUi *ui, int passNumber)
{
    if (ui->Hardware265CB->isChecked()) {
        addHardwareBlock({ui->Hardware265DD, ui->EncodeMode265HWDD, ui->Quantizer265NUD, ui->Bitrate265NUD},
                         hardwareEncoder(ui->Hardware265DD->currentText(), "hevc_qsv", "hevc_amf",
                                         "hevc_nvenc"),
                         passNumber);
        return;
    }
    addVideoCodec(QStringLiteral("libx265"));
    switch (ui->EncodeMode265DD->currentIndex()) {
    case 0:
        addCrf(ui->CRFValue265NUD->value());
        break;
    case 1:
    case 2: // the two passes are told to x265 through its parameters
        addVideoBitrate(wholeKbps(ui->Bitrate265NUD->value()));
        break;
    default:
        addQp(ui->Quantizer265NUD->value()); // libx265 ignores "-cq"
        break;
    }
    addTunePreset(ui->Tune265CB, ui->Tune265DD, ui->Preset265CB, ui->Preset265DD);
    if (ui->Profile265GB->isChecked()) {
        const int depth = ui->BitDepth265DD->currentIndex();
        const int sampling = ui->ColorSpace265DD->currentIndex();
        static const char *const formats[3][3] = {
            {"yuv420p", "yuv420p10le", "yuv420p12le"},
            {"yuv422p", "yuv422p10le", "yuv422p12le"},
            {"yuv444p", "yuv444p10le", "yuv444p12le"},
        };
        if (depth >= 0 && depth < 3 && sampling >= 0 && sampling < 3)
            addPixelFormat(QString::fromLatin1(formats[sampling][depth]));
        addProfile(x265ProfileName(ui->Profile265DD->currentText(), depth, sampling));
        const QString level = ui->Level265DD->currentText();
        if (!level.contains(QLatin1String("Unlimited")))
            addLevel(level);
    }
    addFrameCounts(ui->RefFrames265GB, ui->Reference265Sldr, ui->BFrames265GB, ui->BFrame265Sldr);
    addX265Params(ui);
    addHvc1Tag();
}

void addProRes(const MainWindowUi *ui)
{
    addVideoCodec(QStringLiteral("prores_ks"));
    const int profile = ui->ProfileDD->currentIndex();
    addProfile(templateInt(profile));
    if (ui->ColorsGB->isChecked())
        addProResColorMeta(ui->MatrixProResDD->currentText().toLower(),
                           proResTransferName(ui->TransferProResDD->currentText()),
                           ui->PrimairesProResDD->currentText().toLower());
    addPixelFormat(profile >= 0 && profile <= 3 ? QStringLiteral("yuv422p10le")
                                                : QStringLiteral("yuv444p12le"));
}

void addTheora(const MainWindowUi *ui)
{
    addVideoCodec(QStringLiteral("libtheora"));
    switch (ui->EncodeModeTDD->currentIndex()) {
    case 0:
        addVideoBitrate(ui->BitrateThNUD->value());
        break;
    case 1:
        addVideoQuality(ui->QualityNUD->value());
        break;
    default:
        break;
    }
}

void addVp9(const MainWindowUi *ui, int passNumber)
{
    addVideoCodec(QStringLiteral("libvpx-vp9"));
    addRowMt();
    addQuality(ui->SpeedDD->currentText().toLower());
    switch (ui->EncodeModeVPXDD->currentIndex()) {
    case 0:
        addCrf(ui->crfVPXNUD->value());
        break;
    case 1:
        addVideoBitrate(wholeKbps(ui->BitrateVPXNUD->value()));
        break;
    case 2:
        addVideoBitrate(wholeKbps(ui->BitrateVPXNUD->value()));
        addPass(passNumber);
        break;
    default:
        break;
    }
    addProfile(templateInt(ui->ProfileVPXDD->currentIndex()));
    // Depth index 0 10-bit, 1 12-bit, 2 8-bit; sampling 0 4:2:2, 1 4:4:4, 2 4:2:0.
    static const char *const formats[3][3] = {
        {"yuv422p10le", "yuv422p12le", "yuv422p"},
        {"yuv444p10le", "yuv444p12le", "yuv444p"},
        {"yuv420p10le", "yuv420p12le", "yuv420p"},
    };
    const int depth = ui->BitDepthVPXDD->currentIndex();
    const int sampling = ui->SampleVPXDD->currentIndex();
    if (depth >= 0 && depth < 3 && sampling >= 0 && sampling < 3)
        addPixelFormat(QString::fromLatin1(formats[sampling][depth]));
}

void addAv1(const MainWindowUi *ui)
{
    addVideoCodec(QStringLiteral("libsvtav1"));
    switch (ui->EncodeModeAV1DD->currentIndex()) {
    case 0:
        addCrf(ui->crfAV1NUD->value());
        break;
    case 1:
        addVideoBitrate(wholeKbps(ui->BitrateAV1NUD->value()));
        break;
    default:
        break;
    }
    addPixelFormat(ui->BitDepthAV1DD->currentIndex() == 1 ? QStringLiteral("yuv420p10le")
                                                          : QStringLiteral("yuv420p"));
}

void addFilters(const MainWindowUi *ui)
{
    bool any = false;
    auto next = [&any] {
        if (any)
            addFilterSeparator();
        any = true;
    };
    if (ui->UseDeintCB->isChecked()) {
        next();
        addDeinterlace();
    }
    // The crop is given on the source's picture, so it comes before the
    // scale; frames that the script enlarged are cut at the same place.
    if (ui->CropGB->isChecked()) {
        next();
        const int f = scriptUpscaleFactor(ui);
        addCrop(f * ui->OutWidthNUD->value(), f * ui->OutHeightNUD->value(), f * ui->EksNUD->value(),
                f * ui->WhyNUD->value());
    }
    if (ui->UpscalingGB->isChecked()) {
        next();
        addScale(ui->Width2xNUD->value(), ui->Height2xNUD->value());
    } else if (ui->ResizeGB->isChecked()) {
        next();
        addScale(ui->WidthNUD->value(), ui->HeightNUD->value());
        if (ui->ResizeAlgoCB->isChecked())
            addScaleFlags(ui->ResizeAlgoDD->currentText().toLower());
    }
    if (ui->RotateGB->isChecked()) {
        switch (ui->AngleDD->currentIndex()) {
        case 1:
            next();
            addTranspose(1);
            break;
        case 2:
            next();
            addTranspose(1);
            next();
            addTranspose(1);
            break;
        case 3:
            next();
            addTranspose(2);
            break;
        default:
            break;
        }
        if (ui->FlipCB->isChecked()) {
            const int flip = ui->FlipDD->currentIndex();
            if (flip == 0 || flip == 1) {
                next();
                addFlip(flip == 0 ? QStringLiteral("h") : QStringLiteral("v"));
            }
        }
    }
    if (ui->SharpenGB->isChecked()) {
        static const char *const sizes[] = {"3:3", "5:5", "7:7"};
        static const char *const amounts[] = {"0.5", "1.0", "2.0", "3.5", "5.0"};
        const int size = ui->RadiusDD->currentIndex();
        const int amount = ui->StrengthDD->currentIndex();
        if (size >= 0 && size < 3 && amount >= 0 && amount < 5) {
            next();
            addUnsharp(QString::fromLatin1(sizes[size]), QString::fromLatin1(amounts[amount]));
        }
    }
    if (any) {
        addVideoFilterOpt();
        addFilterChain();
    }
}

void addOutput(Morvantix *window, int batchFileIndex, const QString &extension, const QString &jobId,
               bool firstOfTwoPasses)
{
    const MainWindowUi *ui = window->ui;
    if (firstOfTwoPasses) {
        if (ui->VideoEncDD->currentIndex() != 1)
            addPassLogFile(platform::tempFolder());
        addNullOutput();
        return;
    }
    if (ui->AudioCB->isChecked() || ui->SubtitlesCB->isChecked()) {
        addArg(tempVideoPath(jobId));
        return;
    }
    const bool batch = ui->BatchCB->isChecked();
    if (!ui->ChaptersCB->isChecked() && inputHasChapters() && !batch)
        addNoChapters();
    addGlobalMetaOpt();
    addEncodingToolMeta(encodingToolName());
    const QString out = ui->SaveOutTxtBox->text();
    if (batch) {
        const QString name = QFileInfo(window->batchFiles->value(batchFileIndex)).fileName();
        addArg(platform::joinPath(out, "\\batch_" + name) + extension);
    } else {
        addArg(out + extension);
    }
}

} // namespace

QString tempVideoPath(const QString &jobId)
{
    return jobFilePath(JobFile::TempVideo, jobId);
}

QString x265ProfileName(const QString &profileText, int depthIndex, int samplingIndex)
{
    static const char *const depthSuffix[] = {"-8", "-10", "-12"};
    QString name = optionName(profileText).remove(QLatin1Char(':'));
    if (depthIndex < 0 || depthIndex > 2)
        return name;
    // x265 names the 4:4:4 profiles "main444-8/-10/-12" whatever the sampling.
    if (name == QLatin1String("main444"))
        return name + QString::fromLatin1(depthSuffix[depthIndex]);
    // The other profiles are 4:2:0 ones; other samplings need the range
    // extension profile of that sampling. x265 has no 8-bit 4:2:2 profile:
    // "main422-10" takes 8-bit pictures too.
    if (samplingIndex == 1)
        return depthIndex == 2 ? QStringLiteral("main422-12") : QStringLiteral("main422-10");
    if (samplingIndex == 2)
        return QStringLiteral("main444") + QString::fromLatin1(depthSuffix[depthIndex]);
    return name;
}

QStringList buildVideoArgs(Morvantix *window, int batchFileIndex, const QString &extension,
                           const QString &jobId, bool firstOfTwoPasses, int passNumber)
{
    const MainWindowUi *ui = window->ui;
    clearArgs();
    addOverwrite();
    if (ui->RotateGB->isChecked() && ui->NoAutoRotateCB->isChecked())
        addNoAutoRotate();
    addInput(QStringLiteral("-"));
    const int encoder = ui->VideoEncDD->currentIndex();
    switch (encoder) {
    case 0:
        addAvc(ui, passNumber);
        break;
    case 1:
        addHevc(ui, passNumber);
        break;
    case 2:
        addProRes(ui);
        break;
    case 3:
        addTheora(ui);
        break;
    case 4:
        addVp9(ui, passNumber);
        break;
    case 5:
        addAv1(ui);
        break;
    default:
        break;
    }
    if (encoder != 6)
        addFilters(ui);
    addOutput(window, batchFileIndex, extension, jobId, firstOfTwoPasses);
    return args();
}
