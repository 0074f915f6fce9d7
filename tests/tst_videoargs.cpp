// The video argument builder: the exact lists for the codecs, their modes,
// the hardware encoders, the HDR options and the filters; and every list of a
// software encoder run through the vspipe stand-in into the real ffmpeg.
#include "builderwindow.h"

#include "argtemplates.h"
#include "audioargs.h"
#include "stores.h"
#include "videoargs.h"

#include <functional>
#include <optional>

using Setup = std::function<void(MainWindowUi *)>;
Q_DECLARE_METATYPE(Setup)

using builderwindow::pick;

namespace {

const QString kJob = QStringLiteral("0905073");

QString outBase()
{
    return QDir::toNativeSeparators(QStringLiteral("/out/film"));
}

QString tempFolder()
{
    return platform::tempFolder();
}

QString statsParam()
{
    return "pass=1:stats='" + platform::joinPath(tempFolder(), QStringLiteral("\\x265.log")) + "'";
}

// Every switch off, the software encoders, a plain output line.
void neutral(MainWindowUi *ui)
{
    pick(ui->VideoEncDD, 0);
    for (QCheckBox *box : {ui->Hardware264CB, ui->Hardware265CB, ui->Tune264CB, ui->Tune265CB,
                           ui->Preset264CB, ui->Preset265CB, ui->FastPass265CB, ui->UseDeintCB,
                           ui->ResizeAlgoCB, ui->FlipCB, ui->NoAutoRotateCB, ui->AudioCB,
                           ui->SubtitlesCB, ui->ChaptersCB, ui->BatchCB, ui->UseAACB})
        box->setChecked(false);
    for (QGroupBox *box : {ui->Profile264GB, ui->Profile265GB, ui->RefFrames264GB, ui->BFrames264GB,
                           ui->RefFrames265GB, ui->BFrames265GB, ui->HDRMetadataGB, ui->ColorsHDRGB,
                           ui->DBVisionGB, ui->ColorsGB, ui->UpscalingGB, ui->ResizeGB, ui->CropGB,
                           ui->RotateGB, ui->SharpenGB, ui->InterpolationCB, ui->ColorPropsGB})
        box->setChecked(false);
    pick(ui->EncodeMode264DD, 0);
    pick(ui->EncodeMode265DD, 0);
    ui->DynamicHDRTxtBox->setText(QString());
    ui->SaveOutTxtBox->setText(outBase());
    setInputHasChapters(false);
}

QStringList head(const QStringList &codec)
{
    return QStringList{"-y", "-i", "-"} + codec;
}

QStringList tail(const QString &ext = QStringLiteral(".mp4"))
{
    return {"-metadata:g", "encoding_tool=Morvantix v1.2.3", outBase() + ext};
}

QStringList firstPassTail(bool passLog = true)
{
    QStringList t;
    if (passLog)
        t << "-passlogfile" << tempFolder();
    return t << "-f" << "NULL" << "nul";
}

// What the end of the first pass turns a first-pass list into.
QStringList secondPass(QStringList list, const QString &tempVideo)
{
    list.resize(list.size() - 3);
    const int pass = list.indexOf(QStringLiteral("-pass"));
    if (pass >= 0)
        list[pass + 1] = QStringLiteral("2");
    for (QString &arg : list)
        arg.replace(QLatin1String("pass=1:stats="), QLatin1String("pass=2:stats="));
    return list << tempVideo;
}

const char *const kMasterDisplay = "G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1)";

void hdr10(MainWindowUi *ui)
{
    pick(ui->VideoEncDD, 1);
    ui->HDRMetadataGB->setChecked(true);
    ui->MasterDisplayTxtBox->setText(QString::fromLatin1(kMasterDisplay));
    ui->MaxCllNUD->setValue(1000);
    ui->MaxFallNUD->setValue(1);
    ui->ColorsHDRGB->setChecked(true);
    ui->ColorMatrixDD->setCurrentText("BT2020nc");
    ui->ColorTransferDD->setCurrentText("SMPTE2084");
    ui->ColorPrimariesDD->setCurrentText("BT2020");
    ui->ColorRangeDD->setCurrentText("Limited");
}

void sizes(QSpinBox *box, int value)
{
    box->setRange(0, 8192);
    box->setValue(value);
}

struct Clip
{
    QString path;
    int width = 0;
    int height = 0;
};

// What a run of a list must give: the one video stream's codec, pixel
// format and size (the clip is 160 by 120).
struct Output
{
    QString codec;
    QString pixFmt;
    int width = 160;
    int height = 120;
};

// One form setting: the exact list it gives, and, for a software encoder
// this machine's ffmpeg has, what encoding with that list must give.
struct Case
{
    const char *name;
    Setup setup;
    QStringList expected;
    QString ext = QStringLiteral(".mp4");
    bool firstOfTwo = false;
    std::optional<Output> run;
};

Output out(const char *codec, const char *pixFmt, int width = 160, int height = 120)
{
    return {QString::fromLatin1(codec), QString::fromLatin1(pixFmt), width, height};
}

void hardware(QComboBox *list, const QString &entry)
{
    list->clear();
    list->addItem(entry);
}

void vp9EightBit420(MainWindowUi *ui)
{
    if (ui->BitDepthVPXDD->count() < 3)
        ui->BitDepthVPXDD->addItem("8-bit");
    if (ui->SampleVPXDD->count() < 3)
        ui->SampleVPXDD->addItem("4:2:0");
    pick(ui->BitDepthVPXDD, 2);
    pick(ui->SampleVPXDD, 2);
}

QList<Case> cases()
{
    const QString md = QString::fromLatin1(kMasterDisplay);
    const QString hdrParams = "hdr-opt=1:repeat-headers=1:master-display=" + md + ":max-cll=1000,1";
    const QString hdrColours = ":colormatrix=bt2020nc:transfer=smpte2084:colorprim=bt2020:range=limited";
    const QStringList x264 = {"-c:v", "libx264"};
    const QStringList crf22 = x264 + QStringList{"-crf", "22"};
    return {
        // ---- AVC ----
        {"avc crf", [](MainWindowUi *ui) { ui->CRFValue264NUD->setValue(18); },
         head(x264 + QStringList{"-crf", "18"}) + tail(), ".mp4", false, out("h264", "yuv420p")},
        {"avc bitrate drops the fraction", [](MainWindowUi *ui) {
             pick(ui->EncodeMode264DD, 1);
             ui->Bitrate264NUD->setDecimals(1);
             ui->Bitrate264NUD->setValue(250.7);
         }, head(x264 + QStringList{"-b:v", "250k"}) + tail(".mkv"), ".mkv", false, out("h264", "yuv420p")},
        {"avc two passes", [](MainWindowUi *ui) { pick(ui->EncodeMode264DD, 2); },
         head(x264 + QStringList{"-b:v", "2000k", "-pass", "1"}) + firstPassTail(), ".mp4", true,
         out("h264", "yuv420p")},
        {"avc constant quantizer is -qp", [](MainWindowUi *ui) {
             pick(ui->EncodeMode264DD, 3);
             ui->Quantizer264NUD->setValue(30);
         }, head(x264 + QStringList{"-qp", "30"}) + tail(), ".mp4", false, out("h264", "yuv420p")},
        {"avc tune, preset, high 4:2:2, frames", [](MainWindowUi *ui) {
             ui->Tune264CB->setChecked(true);
             ui->Tune264DD->setCurrentText("Still Image");
             ui->Preset264CB->setChecked(true);
             ui->Preset264DD->setCurrentText("Very slow");
             ui->Profile264GB->setChecked(true);
             ui->Profile264DD->setCurrentText("High 4:2:2");
             pick(ui->EntropyCode264DD, 1);
             ui->Level264DD->setCurrentText("4.1");
             pick(ui->BitDepth264DD, 1);
             pick(ui->ColorSpace264DD, 1);
             ui->RefFrames264GB->setChecked(true);
             ui->Reference264Sldr->setValue(3);
             ui->BFrames264GB->setChecked(true);
             ui->BFrame264Sldr->setValue(5);
         }, head(crf22 + QStringList{"-tune", "stillimage", "-preset", "veryslow", "-profile:v", "high422", "-coder",
                                    "0", "-level:v", "4.1", "-pix_fmt", "yuv422p10le", "-refs", "3", "-bf", "5"})
                + tail(".mkv"), ".mkv", false, out("h264", "yuv422p10le")},
        {"avc high 10, unlimited level, cabac", [](MainWindowUi *ui) {
             ui->Profile264GB->setChecked(true);
             ui->Profile264DD->setCurrentText("High 10");
             pick(ui->Level264DD, 0);
             pick(ui->EntropyCode264DD, 0);
             pick(ui->BitDepth264DD, 1);
             pick(ui->ColorSpace264DD, 0);
         }, head(crf22 + QStringList{"-profile:v", "high10", "-coder", "1", "-pix_fmt", "yuv420p10le"}) + tail(),
         ".mp4", false, out("h264", "yuv420p10le")},
        {"avc level 1b passed as written", [](MainWindowUi *ui) {
             ui->Profile264GB->setChecked(true);
             ui->Profile264DD->setCurrentText("Baseline");
             ui->Level264DD->setCurrentText("1b");
         }, head(crf22 + QStringList{"-profile:v", "baseline", "-coder", "1", "-level:v", "1b", "-pix_fmt", "yuv420p"})
                + tail()},

        // ---- hardware AVC and HEVC (no GPU here: text only) ----
        {"nvenc cq", [](MainWindowUi *ui) {
             ui->Hardware264CB->setChecked(true);
             hardware(ui->Hardware264DD, "NVENC");
             pick(ui->EncodeMode264HWDD, 0);
             ui->Quantizer264NUD->setValue(19);
             ui->Tune264CB->setChecked(true);
         }, head({"-c:v", "h264_nvenc", "-cq", "19"}) + tail()},
        {"quicksync q", [](MainWindowUi *ui) {
             ui->Hardware264CB->setChecked(true);
             hardware(ui->Hardware264DD, "QuickSync");
             pick(ui->EncodeMode264HWDD, 0);
         }, head({"-c:v", "h264_qsv", "-q", "22"}) + tail()},
        {"amf bitrate", [](MainWindowUi *ui) {
             ui->Hardware264CB->setChecked(true);
             hardware(ui->Hardware264DD, "AMF");
             pick(ui->EncodeMode264HWDD, 1);
         }, head({"-c:v", "h264_amf", "-b:v", "2000k"}) + tail()},
        {"unknown hardware entry has no codec", [](MainWindowUi *ui) {
             ui->Hardware264CB->setChecked(true);
             hardware(ui->Hardware264DD, "Other");
             pick(ui->EncodeMode264HWDD, 0);
         }, head({"-q", "22"}) + tail()},
        {"nvenc avc two-pass", [](MainWindowUi *ui) {
             ui->Hardware264CB->setChecked(true);
             hardware(ui->Hardware264DD, "NVENC");
             pick(ui->EncodeMode264HWDD, 2);
         }, head({"-c:v", "h264_nvenc", "-b:v", "2000k", "-pass", "1"}) + firstPassTail(), ".mp4", true},
        {"nvenc hevc two-pass: no pass log, no x265 options", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 1);
             ui->Hardware265CB->setChecked(true);
             hardware(ui->Hardware265DD, "NVENC");
             pick(ui->EncodeMode265HWDD, 2);
             ui->HDRMetadataGB->setChecked(true);
         }, head({"-c:v", "hevc_nvenc", "-b:v", "2000k", "-pass", "1"}) + firstPassTail(false), ".mp4", true},
        {"amf hevc q", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 1);
             ui->Hardware265CB->setChecked(true);
             hardware(ui->Hardware265DD, "AMF");
             pick(ui->EncodeMode265HWDD, 0);
         }, head({"-c:v", "hevc_amf", "-q", "22"}) + tail()},
        {"quicksync hevc bitrate", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 1);
             ui->Hardware265CB->setChecked(true);
             hardware(ui->Hardware265DD, "QuickSync");
             pick(ui->EncodeMode265HWDD, 1);
         }, head({"-c:v", "hevc_qsv", "-b:v", "2000k"}) + tail()},

        // ---- software HEVC ----
        {"hevc crf", [](MainWindowUi *ui) { pick(ui->VideoEncDD, 1); },
         head({"-c:v", "libx265", "-crf", "22", "-tag:v", "hvc1"}) + tail(), ".mp4", false, out("hevc", "yuv420p")},
        {"hevc constant quantizer is -qp", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 1);
             pick(ui->EncodeMode265DD, 3);
             ui->Quantizer265NUD->setValue(35);
         }, head({"-c:v", "libx265", "-qp", "35", "-tag:v", "hvc1"}) + tail(), ".mp4", false, out("hevc", "yuv420p")},
        {"hevc average bitrate", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 1);
             pick(ui->EncodeMode265DD, 1);
         }, head({"-c:v", "libx265", "-b:v", "2000k", "-tag:v", "hvc1"}) + tail(".mkv"), ".mkv", false,
         out("hevc", "yuv420p")},
        {"hevc two passes", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 1);
             pick(ui->EncodeMode265DD, 2);
         }, head({"-c:v", "libx265", "-b:v", "2000k", "-x265-params", statsParam(), "-tag:v", "hvc1"})
                + firstPassTail(false), ".mp4", true, out("hevc", "yuv420p")},
        {"hevc two passes, fast first pass", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 1);
             pick(ui->EncodeMode265DD, 2);
             ui->FastPass265CB->setChecked(true);
         }, head({"-c:v", "libx265", "-b:v", "2000k", "-x265-params", "no-slow-firstpass=1:" + statsParam(), "-tag:v",
                  "hvc1"}) + firstPassTail(false), ".mp4", true, out("hevc", "yuv420p")},
        {"hevc fast pass without two passes adds nothing", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 1);
             ui->FastPass265CB->setChecked(true);
         }, head({"-c:v", "libx265", "-crf", "22", "-tag:v", "hvc1"}) + tail()},
        {"hevc main10, high tier, level", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 1);
             ui->Profile265GB->setChecked(true);
             pick(ui->Profile265DD, 1);
             pick(ui->BitDepth265DD, 1);
             pick(ui->ColorSpace265DD, 0);
             ui->Level265DD->setCurrentText("5.1");
             pick(ui->Tier265DD, 0);
         }, head({"-c:v", "libx265", "-crf", "22", "-pix_fmt", "yuv420p10le", "-profile:v", "main10", "-level:v", "5.1",
                  "-x265-params", "no-high-tier=0", "-tag:v", "hvc1"}) + tail(".mkv"), ".mkv", false,
         out("hevc", "yuv420p10le")},
        {"hevc profile with main tier: empty parameters", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 1);
             ui->Profile265GB->setChecked(true);
             pick(ui->Profile265DD, 0);
             pick(ui->Tier265DD, 1);
         }, head({"-c:v", "libx265", "-crf", "22", "-pix_fmt", "yuv420p", "-profile:v", "main", "-x265-params", "",
                  "-tag:v", "hvc1"}) + tail(), ".mp4", false, out("hevc", "yuv420p")},
        {"hevc main 4:4:4 at 4:2:0 names its depth", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 1);
             ui->Profile265GB->setChecked(true);
             pick(ui->Profile265DD, 3);
             pick(ui->BitDepth265DD, 0);
             pick(ui->ColorSpace265DD, 0);
             pick(ui->Tier265DD, 1);
         }, head({"-c:v", "libx265", "-crf", "22", "-pix_fmt", "yuv420p", "-profile:v", "main444-8", "-x265-params", "",
                  "-tag:v", "hvc1"}) + tail(), ".mp4", false, out("hevc", "yuv420p")},
        {"hevc main 4:4:4 at 4:2:2 12-bit", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 1);
             ui->Profile265GB->setChecked(true);
             pick(ui->Profile265DD, 3);
             pick(ui->BitDepth265DD, 2);
             pick(ui->ColorSpace265DD, 1);
             pick(ui->Tier265DD, 1);
         }, head({"-c:v", "libx265", "-crf", "22", "-pix_fmt", "yuv422p12le", "-profile:v", "main444-12",
                  "-x265-params", "", "-tag:v", "hvc1"}) + tail(".mkv"), ".mkv", false, out("hevc", "yuv422p12le")},
        {"hevc tune, preset, frames", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 1);
             ui->Tune265CB->setChecked(true);
             ui->Tune265DD->setCurrentText("Zero Latency");
             ui->Preset265CB->setChecked(true);
             ui->Preset265DD->setCurrentText("Ultra Fast");
             ui->RefFrames265GB->setChecked(true);
             ui->Reference265Sldr->setValue(4);
             ui->BFrames265GB->setChecked(true);
             ui->BFrame265Sldr->setValue(0);
         }, head({"-c:v", "libx265", "-crf", "22", "-tune", "zerolatency", "-preset", "ultrafast", "-refs", "4", "-bf",
                  "0", "-tag:v", "hvc1"}) + tail(), ".mp4", false, out("hevc", "yuv420p")},
        {"hdr10", hdr10,
         head({"-c:v", "libx265", "-crf", "22", "-x265-params", hdrParams + hdrColours, "-tag:v", "hvc1"}) + tail(),
         ".mp4", false, out("hevc", "yuv420p")},
        // This platform's libx265 has no HDR10+ and no Dolby Vision support:
        // text only.
        {"hdr10+ file between max-cll and colours", [](MainWindowUi *ui) {
             hdr10(ui);
             ui->DynamicHDRTxtBox->setText(QDir::toNativeSeparators("/meta/o'neil:cut.json"));
         }, head({"-c:v", "libx265", "-crf", "22", "-x265-params",
                  hdrParams + ":dhdr10-info='" + QDir::toNativeSeparators("/meta/o") + "'\\''neil:cut.json'" + hdrColours,
                  "-tag:v", "hvc1"}) + tail()},
        {"dolby vision alone", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 1);
             pick(ui->EncodeMode265DD, 1);
             ui->Bitrate265NUD->setValue(8000);
             ui->DBVisionGB->setChecked(true);
             ui->RpuTxtBox->setText(QDir::toNativeSeparators("/rpu/RPU.bin"));
             ui->DBProfileDD->setCurrentText("8.1");
         }, head({"-c:v", "libx265", "-b:v", "8000k", "-x265-params",
                  "dolby-vision-rpu='" + QDir::toNativeSeparators("/rpu/RPU.bin")
                      + "':dolby-vision-profile=8.1:vbv-bufsize=16000:vbv-maxrate=10000",
                  "-tag:v", "hvc1"}) + tail()},
        {"dolby vision after hdr10 and a two-pass", [](MainWindowUi *ui) {
             hdr10(ui);
             ui->ColorsHDRGB->setChecked(false);
             pick(ui->EncodeMode265DD, 2);
             ui->DBVisionGB->setChecked(true);
             ui->RpuTxtBox->setText("r.bin");
             ui->DBProfileDD->setCurrentText("5");
         }, head({"-c:v", "libx265", "-b:v", "2000k", "-x265-params",
                  statsParam() + ":" + hdrParams + ":dolby-vision-rpu='r.bin':dolby-vision-profile=5"
                                                    ":vbv-bufsize=4000:vbv-maxrate=4000",
                  "-tag:v", "hvc1"}) + firstPassTail(false), ".mp4", true},

        // ---- ProRes, Theora, VP9, AV1 ----
        {"prores hq", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 2);
             pick(ui->ProfileDD, 3);
         }, head({"-c:v", "prores_ks", "-profile:v", "3", "-pix_fmt", "yuv422p10le"}) + tail(".mov"), ".mov", false,
         out("prores", "yuv422p10le")},
        {"prores 4444 xq with colours", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 2);
             pick(ui->ProfileDD, 5);
             ui->ColorsGB->setChecked(true);
             ui->MatrixProResDD->setCurrentText("BT709");
             ui->TransferProResDD->setCurrentText("SMPTE2084");
             ui->PrimairesProResDD->setCurrentText("BT2020");
         }, head({"-c:v", "prores_ks", "-profile:v", "5", "-bsf:v",
                  "prores_metadata=colorspace=bt709:color_trc=smpte2084:color_primaries=bt2020", "-pix_fmt",
                  "yuv444p12le"}) + tail(".mov"), ".mov", false, out("prores", "yuv444p12le")},
        {"theora bitrate", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 3);
             pick(ui->EncodeModeTDD, 0);
             ui->BitrateThNUD->setValue(1500);
         }, head({"-c:v", "libtheora", "-b:v", "1500k"}) + tail(".ogv"), ".ogv", false, out("theora", "yuv420p")},
        {"theora quality", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 3);
             pick(ui->EncodeModeTDD, 1);
             ui->QualityNUD->setValue(7);
         }, head({"-c:v", "libtheora", "-q:v", "7"}) + tail(".mkv"), ".mkv", false, out("theora", "yuv420p")},
        {"vp9 crf 8-bit 4:2:0", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 4);
             pick(ui->EncodeModeVPXDD, 0);
             ui->crfVPXNUD->setValue(31);
             pick(ui->ProfileVPXDD, 0);
             ui->SpeedDD->setCurrentText("Good");
             vp9EightBit420(ui);
         }, head({"-c:v", "libvpx-vp9", "-row-mt", "1", "-quality", "good", "-crf", "31", "-profile:v", "0", "-pix_fmt",
                  "yuv420p"}) + tail(".webm"), ".webm", false, out("vp9", "yuv420p")},
        {"vp9 bitrate 12-bit 4:2:0", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 4);
             pick(ui->EncodeModeVPXDD, 1);
             pick(ui->ProfileVPXDD, 2);
             vp9EightBit420(ui);
             pick(ui->BitDepthVPXDD, 1);
         }, head({"-c:v", "libvpx-vp9", "-row-mt", "1", "-quality", "good", "-b:v", "2000k", "-profile:v", "2",
                  "-pix_fmt", "yuv420p12le"}) + tail(".mkv"), ".mkv", false, out("vp9", "yuv420p12le")},
        {"vp9 two passes 10-bit 4:4:4", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 4);
             pick(ui->EncodeModeVPXDD, 2);
             pick(ui->ProfileVPXDD, 3);
             ui->SpeedDD->setCurrentText("Best");
             pick(ui->BitDepthVPXDD, 0);
             pick(ui->SampleVPXDD, 1);
         }, head({"-c:v", "libvpx-vp9", "-row-mt", "1", "-quality", "best", "-b:v", "2000k", "-pass", "1",
                  "-profile:v", "3", "-pix_fmt", "yuv444p10le"}) + firstPassTail(), ".webm", true,
         out("vp9", "yuv444p10le")},
        {"av1 crf", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 5);
             pick(ui->EncodeModeAV1DD, 0);
             ui->crfAV1NUD->setValue(40);
             pick(ui->BitDepthAV1DD, 0);
         }, head({"-c:v", "libsvtav1", "-crf", "40", "-pix_fmt", "yuv420p"}) + tail(".mkv"), ".mkv", false,
         out("av1", "yuv420p")},
        {"av1 bitrate 10-bit", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 5);
             pick(ui->EncodeModeAV1DD, 1);
             pick(ui->BitDepthAV1DD, 1);
         }, head({"-c:v", "libsvtav1", "-b:v", "2000k", "-pix_fmt", "yuv420p10le"}) + tail(".webm"), ".webm", false,
         out("av1", "yuv420p10le")},
        {"muxing index has no codec or filter block", [](MainWindowUi *ui) {
             pick(ui->VideoEncDD, 6);
             ui->UseDeintCB->setChecked(true);
         }, head({}) + tail(".mkv"), ".mkv"},

        // ---- filters ----
        {"deinterlace, resize, 180 degrees", [](MainWindowUi *ui) {
             ui->UseDeintCB->setChecked(true);
             ui->ResizeGB->setChecked(true);
             sizes(ui->WidthNUD, 1920);
             sizes(ui->HeightNUD, 1080);
             ui->RotateGB->setChecked(true);
             pick(ui->AngleDD, 2);
         }, head(crf22 + QStringList{"-filter:v", "yadif,scale=1920x1080,transpose=1,transpose=1"}) + tail()},
        {"upscaling size wins over resize", [](MainWindowUi *ui) {
             ui->UpscalingGB->setChecked(true);
             sizes(ui->Width2xNUD, 320);
             sizes(ui->Height2xNUD, 240);
             ui->ResizeGB->setChecked(true);
             ui->ResizeAlgoCB->setChecked(true);
         }, head(crf22 + QStringList{"-filter:v", "scale=320x240"}) + tail(), ".mp4", false,
         out("h264", "yuv420p", 320, 240)},
        {"crop with the form's defaults", [](MainWindowUi *ui) {
             ui->CropGB->setChecked(true);
             sizes(ui->OutWidthNUD, 1920);
             sizes(ui->OutHeightNUD, 1080);
             sizes(ui->EksNUD, 0);
             sizes(ui->WhyNUD, 0);
         }, head(crf22 + QStringList{"-filter:v", "crop=1920:1080:0:0"}) + tail()},
        {"crop and medium sharpening", [](MainWindowUi *ui) {
             ui->CropGB->setChecked(true);
             sizes(ui->OutWidthNUD, 120);
             sizes(ui->OutHeightNUD, 80);
             sizes(ui->EksNUD, 0);
             sizes(ui->WhyNUD, 20);
             ui->SharpenGB->setChecked(true);
             pick(ui->RadiusDD, 1);
             pick(ui->StrengthDD, 2);
         }, head(crf22 + QStringList{"-filter:v", "crop=120:80:0:20,unsharp=5:5:2.0"}) + tail(), ".mp4", false,
         out("h264", "yuv420p", 120, 80)},
        // The crop is given on the source: frames enlarged twice by Waifu2x
        // are cut at twice the place and size, before the final scale.
        {"crop of upscaled frames", [](MainWindowUi *ui) {
             ui->UpscalingGB->setChecked(true);
             pick(ui->ToolUpscaleDD, 0);
             pick(ui->ModelUpscaleDD, 0);
             sizes(ui->Width2xNUD, 640);
             sizes(ui->Height2xNUD, 480);
             ui->CropGB->setChecked(true);
             sizes(ui->OutWidthNUD, 120);
             sizes(ui->OutHeightNUD, 80);
             sizes(ui->EksNUD, 0);
             sizes(ui->WhyNUD, 20);
         }, head(crf22 + QStringList{"-filter:v", "crop=240:160:0:40,scale=640x480"}) + tail()},
        {"270 degrees and horizontal flip", [](MainWindowUi *ui) {
             ui->RotateGB->setChecked(true);
             pick(ui->AngleDD, 3);
             ui->FlipCB->setChecked(true);
             pick(ui->FlipDD, 0);
         }, head(crf22 + QStringList{"-filter:v", "transpose=2,hflip"}) + tail(), ".mp4", false,
         out("h264", "yuv420p", 120, 160)},
        {"rotate group at 0 degrees: only noautorotate", [](MainWindowUi *ui) {
             ui->RotateGB->setChecked(true);
             pick(ui->AngleDD, 0);
             ui->NoAutoRotateCB->setChecked(true);
         }, QStringList{"-y", "-noautorotate", "-i", "-"} + crf22 + tail(), ".mp4", false, out("h264", "yuv420p")},
        {"noautorotate needs the rotate group", [](MainWindowUi *ui) { ui->NoAutoRotateCB->setChecked(true); },
         head(crf22) + tail()},
        {"every filter", [](MainWindowUi *ui) {
             ui->UseDeintCB->setChecked(true);
             ui->ResizeGB->setChecked(true);
             sizes(ui->WidthNUD, 320);
             sizes(ui->HeightNUD, 240);
             ui->ResizeAlgoCB->setChecked(true);
             ui->ResizeAlgoDD->setCurrentText("Bicublin");
             ui->CropGB->setChecked(true);
             sizes(ui->OutWidthNUD, 120);
             sizes(ui->OutHeightNUD, 80);
             sizes(ui->EksNUD, 10);
             sizes(ui->WhyNUD, 20);
             ui->RotateGB->setChecked(true);
             ui->NoAutoRotateCB->setChecked(true);
             pick(ui->AngleDD, 1);
             ui->FlipCB->setChecked(true);
             pick(ui->FlipDD, 1);
             ui->SharpenGB->setChecked(true);
             pick(ui->RadiusDD, 2);
             pick(ui->StrengthDD, 0);
         }, QStringList{"-y", "-noautorotate", "-i", "-"} + crf22
                + QStringList{"-filter:v",
                              "yadif,crop=120:80:10:20,scale=320x240:flags=bicublin,transpose=1,vflip,unsharp=7:7:0.5"}
                + tail(), ".mp4", false, out("h264", "yuv420p", 240, 320)},
        {"strongest sharpening", [](MainWindowUi *ui) {
             ui->SharpenGB->setChecked(true);
             pick(ui->RadiusDD, 0);
             pick(ui->StrengthDD, 4);
         }, head(crf22 + QStringList{"-filter:v", "unsharp=3:3:5.0"}) + tail(), ".mp4", false, out("h264", "yuv420p")},

        // ---- output ----
        {"audio or subtitles: the temporary video", [](MainWindowUi *ui) {
             ui->SubtitlesCB->setChecked(true);
             setInputHasChapters(true);
         }, head(crf22 + QStringList{platform::joinPath(tempFolder(), "\\" + kJob + ".mkv")}), ".mp4", false,
         out("h264", "yuv420p")},
        {"chapters dropped", [](MainWindowUi *) { setInputHasChapters(true); },
         head(crf22 + QStringList{"-map_chapters", "-1"}) + tail(), ".mp4", false, out("h264", "yuv420p")},
        {"chapters kept", [](MainWindowUi *ui) {
             setInputHasChapters(true);
             ui->ChaptersCB->setChecked(true);
         }, head(crf22) + tail()},
    };
}

} // namespace

class TestVideoArgs : public QObject
{
    Q_OBJECT

    std::unique_ptr<testenv::IsolatedHome> m_home;
    QTemporaryDir m_media;
    Clip m_clip;

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<testenv::IsolatedHome>();
        QVERIFY(m_home->isValid());
        builderwindow::installHooks();
        QVERIFY(QDir().mkpath(tempFolder()));
        m_clip = {testenv::makeClip(m_media.filePath("src.mkv"), {"testsrc2=size=160x120:rate=10:duration=1"},
                                    {"-c:v", "libx264", "-pix_fmt", "yuv420p"}),
                  160, 120};
        QVERIFY(!m_clip.path.isEmpty());
    }

    void lists_data()
    {
        QTest::addColumn<int>("index");
        const QList<Case> all = cases();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all.at(i).name) << i;
    }
    void lists()
    {
        QFETCH(int, index);
        const Case c = cases().at(index);
        auto w = builderwindow::makeWindow();
        neutral(w->ui);
        c.setup(w->ui);
        QCOMPARE(buildVideoArgs(w.get(), 0, c.ext, kJob, c.firstOfTwo, c.firstOfTwo ? 1 : 0), c.expected);
        setInputHasChapters(false);
    }

    void batchOutput()
    {
        auto w = builderwindow::makeWindow();
        neutral(w->ui);
        w->ui->BatchCB->setChecked(true);
        setInputHasChapters(true);
        w->ui->SaveOutTxtBox->setText(QDir::toNativeSeparators("/out"));
        *w->batchFiles = QStringList{QDir::toNativeSeparators("/in/a.mkv"), QDir::toNativeSeparators("/in/clip.mov")};
        QCOMPARE(buildVideoArgs(w.get(), 1, ".mp4", kJob, false, 0),
                 (head({"-c:v", "libx264", "-crf", "22", "-metadata:g", "encoding_tool=Morvantix v1.2.3",
                       QDir::toNativeSeparators("/out/batch_clip.mov.mp4")})));
    }

    void profileNames_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("sampling");
        QTest::addColumn<QString>("name");
        const QStringList depths = {"-8", "-10", "-12"};
        for (int s = 0; s < 3; ++s) {
            for (int d = 0; d < 3; ++d) {
                const QString name = "Main 4:4:4 " + QString::number(d) + "/" + QString::number(s);
                QTest::newRow(qPrintable(name)) << "Main 4:4:4" << d << s << "main444" + depths.at(d);
            }
        }
        QTest::newRow("Main 4:2:0") << "Main" << 0 << 0 << "main";
        QTest::newRow("Main 10 4:2:0") << "Main 10" << 1 << 0 << "main10";
        QTest::newRow("Main 12 4:2:0") << "Main 12" << 2 << 0 << "main12";
        // The 4:2:0 profiles with other samplings: x265's range extension
        // profiles of that sampling (it has no 8-bit 4:2:2 profile).
        QTest::newRow("Main 4:2:2") << "Main" << 0 << 1 << "main422-10";
        QTest::newRow("Main 10 4:2:2") << "Main 10" << 1 << 1 << "main422-10";
        QTest::newRow("Main 12 4:2:2") << "Main 12" << 2 << 1 << "main422-12";
        QTest::newRow("Main 4:4:4") << "Main" << 0 << 2 << "main444-8";
        QTest::newRow("Main 10 4:4:4") << "Main 10" << 1 << 2 << "main444-10";
        QTest::newRow("Main 12 4:4:4") << "Main 12" << 2 << 2 << "main444-12";
    }
    void profileNames()
    {
        QFETCH(QString, profile);
        QFETCH(int, depth);
        QFETCH(int, sampling);
        QFETCH(QString, name);
        QCOMPARE(x265ProfileName(profile, depth, sampling), name);
    }

    // Every list of a software encoder that this machine's ffmpeg has, fed by
    // the stand-in frame server, encodes and gives the expected stream.
    void encodes_data()
    {
        QTest::addColumn<int>("index");
        const QList<Case> all = cases();
        for (int i = 0; i < all.size(); ++i) {
            if (all.at(i).run)
                QTest::newRow(all.at(i).name) << i;
        }
    }
    void encodes()
    {
        QFETCH(int, index);
        const Case c = cases().at(index);
        QVERIFY2(QFile::exists(builderwindow::vspipePath()), "the vspipe stand-in is not built");

        auto w = builderwindow::makeWindow();
        neutral(w->ui);
        c.setup(w->ui);
        w->ui->SaveOutTxtBox->setText(m_media.filePath("out"));
        const bool upscaling = w->ui->UpscalingGB->isChecked();
        w->ui->UpscalingGB->setChecked(false); // the script's AI upscaling needs a GPU
        const QString job = QStringLiteral("1000001");
        const QString script = buildVpyScript(w.get(), m_clip.path, "bt709", "bt709", "bt709", "10",
                                              m_clip.width, m_clip.height, job);
        w->ui->UpscalingGB->setChecked(upscaling);
        QVERIFY(builderwindow::writeJobScript(job, script, m_media.filePath("plugins")));

        const QStringList vs = buildVspipeArgs(job);
        QStringList list = buildVideoArgs(w.get(), 0, c.ext, job, c.firstOfTwo, c.firstOfTwo ? 1 : 0);
        setInputHasChapters(false);
        if (c.firstOfTwo) {
            const builderwindow::Run r = builderwindow::runPiped(vs, list);
            QVERIFY2(r.ok, qPrintable(list.join(' ') + "\n" + r.log));
            list = secondPass(list, tempVideoPath(job));
        }
        const QString output = list.last();
        QFile::remove(output);
        const builderwindow::Run r = builderwindow::runPiped(vs, list);
        QVERIFY2(r.ok, qPrintable(list.join(' ') + "\n" + r.log));
        const QJsonArray streams = builderwindow::probeStreams(output);
        QCOMPARE(streams.size(), 1);
        const QJsonObject s = streams.at(0).toObject();
        QCOMPARE(s.value("codec_name").toString(), c.run->codec);
        QCOMPARE(s.value("pix_fmt").toString(), c.run->pixFmt);
        QCOMPARE(s.value("width").toInt(), c.run->width);
        QCOMPARE(s.value("height").toInt(), c.run->height);
    }

    // x264 and x265 write their rate control into the stream: the constant
    // quantizer mode must really encode with that quantizer.
    void constantQuantizerReachesTheEncoder_data()
    {
        QTest::addColumn<int>("encoder");
        QTest::newRow("avc") << 0;
        QTest::newRow("hevc") << 1;
    }
    void constantQuantizerReachesTheEncoder()
    {
        QFETCH(int, encoder);
        auto w = builderwindow::makeWindow();
        neutral(w->ui);
        pick(w->ui->VideoEncDD, encoder);
        pick(encoder == 0 ? w->ui->EncodeMode264DD : w->ui->EncodeMode265DD, 3);
        (encoder == 0 ? w->ui->Quantizer264NUD : w->ui->Quantizer265NUD)->setValue(41);
        w->ui->SaveOutTxtBox->setText(m_media.filePath("cq"));
        QStringList list = buildVideoArgs(w.get(), 0, ".mkv", "1000002", false, 0);
        const int pipe = list.indexOf("-");
        list[pipe] = m_clip.path; // read the clip directly
        const builderwindow::Run r = builderwindow::runFfmpegList(list);
        QVERIFY2(r.ok, qPrintable(r.log));
        QFile f(m_media.filePath("cq.mkv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        QVERIFY(data.contains("rc=cqp"));
        QVERIFY(data.contains("qp=41"));
    }

    // The x265 statistics file lies in the temporary folder whatever that
    // folder is called; quotes and colons in it reach x265 unchanged.
    void statisticsPathWithQuoteAndColon()
    {
        const QByteArray savedHome = qgetenv("HOME");
        QTemporaryDir base;
        const QString home = base.filePath("o'brien: it's=mine,x");
        QVERIFY(QDir().mkpath(home));
        qputenv("HOME", home.toLocal8Bit());
        QVERIFY(QDir().mkpath(platform::tempFolder()));

        auto w = builderwindow::makeWindow();
        neutral(w->ui);
        pick(w->ui->VideoEncDD, 1);
        pick(w->ui->EncodeMode265DD, 2);
        QStringList first = buildVideoArgs(w.get(), 0, ".mp4", "1000003", true, 1);
        first[first.indexOf("-")] = m_clip.path;
        builderwindow::Run r = builderwindow::runFfmpegList(first);
        const QString stats = platform::joinPath(platform::tempFolder(), "\\x265.log");
        const bool written = QFile::exists(stats);
        QStringList second = secondPass(first, tempVideoPath("1000003"));
        const builderwindow::Run r2 = builderwindow::runFfmpegList(second);
        const bool encoded = QFile::exists(tempVideoPath("1000003"));
        qputenv("HOME", savedHome);
        QVERIFY2(r.ok, qPrintable(r.log));
        QVERIFY2(written, qPrintable(stats));
        QVERIFY2(r2.ok, qPrintable(r2.log));
        QVERIFY(encoded);
    }
};

QTEST_MAIN(TestVideoArgs)
#include "tst_videoargs.moc"
