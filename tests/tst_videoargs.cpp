// The video argument builder: the exact lists for the codecs, their modes,
// the hardware encoders, the HDR options and the filters; and every list of a
// software encoder run through the vspipe stand-in into the real ffmpeg.
#include "builderoptions.h"

#include "engine/argtemplates.h"
#include "engine/audioargs.h"
#include "engine/jobpaths.h"
#include "engine/stores.h"
#include "engine/videoargs.h"

#include <functional>
#include <optional>

using Setup = std::function<void(JobOptions &)>;
Q_DECLARE_METATYPE(Setup)

namespace {

// The expected paths of the statistics, the pass log and the temporary video are built from this
// id, and lists() hands the same id to the builder. The tests that really encode use other ids, so
// their files stay apart from these names.
const QString kJob = QStringLiteral("0905073");

// Has no extension on purpose: tail() appends one, just as the builder is expected to append the
// container to the output path that neutral() sets from here.
QString outBase()
{
    return QDir::toNativeSeparators(QStringLiteral("/out/film"));
}

QString tempFolder()
{
    return platform::tempFolder();
}

// The job's own statistics: x265's file in its job folder, ffmpeg's files
// at the prefix named from its id.
QString statsParam(const QString &job = kJob)
{
    // x265 separates its parameters with colons, so the path stands in single quotes to keep a
    // colon in it from ending the value. The pass is fixed at 1 because the expected lists built
    // with this are first passes; second passes are made from them by secondPassArgs().
    return "pass=1:stats='" + platform::joinPath(jobFilePath(JobFile::Folder, job), QStringLiteral("\\x265.log"))
           + "'";
}

// Every switch off, the software encoders, a plain output line.
JobOptions neutral()
{
    // Values that are not overwritten below stay as the form has them, and the expected lists rely
    // on that: a row that sets neither a rate factor nor a bitrate expects "-crf 22" or "2000k". A
    // changed form default therefore shows up in many rows at once.
    JobOptions o = builderoptions::formDefaults();
    o.video.encoder = EncoderIndex::Avc;
    // The loop runs over addresses so that the assignment reaches the fields of o. A switch that
    // stayed on here would add its words to the lists of rows that have nothing to do with it, so
    // a new switch of the options that adds words belongs in one of these two loops.
    for (bool *on : {&o.video.avc.hardware, &o.video.hevc.hardware, &o.video.avc.tuneOn, &o.video.hevc.tuneOn,
                     &o.video.avc.presetOn, &o.video.hevc.presetOn, &o.video.hevc.fastFirstPass,
                     &o.filters.deinterlace, &o.filters.scalerOn, &o.filters.flipOn, &o.filters.noAutoRotate,
                     &o.tracks.audioOn, &o.tracks.subtitlesOn, &o.tracks.keepChapters, &o.paths.batch,
                     &o.ai.antiAliasing})
        *on = false;
    for (bool *on : {&o.video.avc.profileOn, &o.video.hevc.profileOn, &o.video.avc.refsOn, &o.video.avc.bframesOn,
                     &o.video.hevc.refsOn, &o.video.hevc.bframesOn, &o.video.hdr.metadataOn, &o.video.hdr.coloursOn,
                     &o.video.hdr.dolbyVisionOn, &o.video.proRes.coloursOn, &o.ai.upscaling.on, &o.filters.resizeOn,
                     &o.filters.cropOn, &o.filters.rotateOn, &o.filters.sharpenOn, &o.ai.interpolation.on,
                     &o.ai.colours.on})
        *on = false;
    // Mode 0 is the constant rate factor for both encoders; the rows use 1 for a bitrate, 2 for
    // two passes and 3 for a constant quantizer.
    o.video.avc.mode = 0;
    o.video.hevc.mode = 0;
    // A file name, not a switch, so the loops above do not reach it. One left over would add a
    // dhdr10-info parameter to the HDR10 rows.
    o.video.hdr.dynamicMetadataFile.clear();
    o.paths.output = outBase();
    // This flag lives outside JobOptions and outlasts a test, so it is reset with the options. A
    // test that needs chapters must set it after calling neutral(), which the rows do because
    // their setup runs later.
    setInputHasChapters(false);
    return o;
}

// The options with the output container `container`.
JobOptions in(JobOptions o, const QString &container)
{
    // The options come in by value, so the caller's own copy keeps its container. The container is
    // written with its dot, as in ".mkv".
    o.paths.container = container;
    return o;
}

// "-i -" makes ffmpeg read the frames from standard input, where the frame server's pipe ends, and
// "-y" lets it overwrite an output without asking. Rows with -noautorotate spell these words out,
// because that option has to stand before the input it applies to.
QStringList head(const QStringList &codec)
{
    return QStringList{"-y", "-i", "-"} + codec;
}

// The end of a list that writes the finished file. Lists that write a first pass or the temporary
// video end differently and do without the tag.
QStringList tail(const QString &ext = QStringLiteral(".mp4"))
{
    return {"-metadata:g", "encoding_tool=Morvantix v1.2.3", outBase() + ext};
}

// Pass false where no -passlogfile is expected: software HEVC names its statistics in -x265-params
// instead, and the hardware HEVC list carries no log name at all.
QStringList firstPassTail(bool passLog = true)
{
    QStringList t;
    if (passLog)
        t << "-passlogfile" << jobFilePath(JobFile::PassLog, kJob);
    // The first pass is run for its statistics only. ffmpeg matches format names without regard to
    // case, and its null muxer opens no file, so "nul" is merely the word that fills the output's
    // place. The stored list test also recognises a first pass by this last word.
    return t << "-f"
             << "NULL"
             << "nul";
}

// In x265's notation the colour points count in steps of 0.00002 and the luminances in steps of
// 0.0001 cd/m2, maximum first: G(13250,34500) is x 0.265, y 0.69, and L(10000000,1) is 1000 down
// to 0.0001 cd/m2.
const char *const kMasterDisplay = "G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1)";

// Has the signature of a Setup, so one row uses it directly and others call it first and then
// change single fields. The colour names are given in capitals as the form might hold them, while
// the parameters are expected in lower case: "SMPTE2084" becomes "transfer=smpte2084".
void hdr10(JobOptions &o)
{
    o.video.encoder = EncoderIndex::Hevc;
    HdrOptions &h = o.video.hdr;
    h.metadataOn = true;
    h.masterDisplay = QString::fromLatin1(kMasterDisplay);
    h.maxCll = 1000;
    h.maxFall = 1;
    h.coloursOn = true;
    h.matrix = "BT2020nc";
    h.transfer = "SMPTE2084";
    h.primaries = "BT2020";
    h.range = "Limited";
}

// A profile of the HEVC profile list, by its position.
void hevcProfile(JobOptions &o, int index)
{
    // Position and name are set together so that the options never hold a pair that disagrees. The
    // index must lie between 0 and 3, as nothing checks it here.
    static const char *const names[] = {"Main", "Main 10", "Main 12", "Main 4:4:4"};
    o.video.hevc.profileIndex = index;
    o.video.hevc.profile = QString::fromLatin1(names[index]);
}

// The source clip together with the size it was made with. The size is handed to the script
// builder, so it must be the true one.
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
    // The names are the ones the probe reports, not the encoder's: libx264 gives "h264" and
    // prores_ks gives "prores". The default size is that of the clip, for rows whose filters leave
    // it alone.
    QString codec;
    QString pixFmt;
    int width = 160;
    int height = 120;
};

// One form setting: the exact list it gives, and, for a software encoder
// this machine's ffmpeg has, what encoding with that list must give.
struct Case
{
    // The rows fill this struct by position, leaving off trailing fields they do not need. A new
    // field therefore goes at the end with a default; anywhere else it would shift the values of
    // the rows. The name becomes the test's row name, for which QtTest wants a plain C string.
    const char *name;
    // Applied on top of neutral(), so it has to name just what differs from it.
    Setup setup;
    QStringList expected;
    QString ext = QStringLiteral(".mp4");
    // True for a list that is the first of two passes. The tests turn it into the builder's last
    // two arguments, and encodes() also runs the second pass made from the list.
    bool firstOfTwo = false;
    // Left empty when the list is only compared as text; encodes_data() then makes no row for it.
    std::optional<Output> run;
};

// Rows that scale, crop or turn the picture give their own size, others take the clip's.
Output out(const char *codec, const char *pixFmt, int width = 160, int height = 120)
{
    return {QString::fromLatin1(codec), QString::fromLatin1(pixFmt), width, height};
}

// The 8-bit and 4:2:0 items that the lower VP9 profiles add to their lists.
void vp9EightBit420(JobOptions &o)
{
    // In the VP9 lists position 2 is the added item, while 0 and 1 are 10-bit and 12-bit for the
    // depth, and 1 is 4:4:4 for the sampling. The AVC, HEVC and AV1 rows count differently: their
    // depth 0 is 8-bit.
    o.video.vp9.depth = 2;
    o.video.vp9.sampling = 2;
}

// Builds the whole table anew at each call. The data functions store only a row's position and the
// tests look it up again, so the order must not depend on anything that changes between calls. The
// paths are also worked out at each call, which keeps them in step with the ones the builder works
// out in the same test.
QList<Case> cases()
{
    const QString md = QString::fromLatin1(kMasterDisplay);
    // Kept apart from the colours so that a row can put the HDR10+ file between the two or leave
    // the colours out.
    const QString hdrParams = "hdr-opt=1:repeat-headers=1:master-display=" + md + ":max-cll=1000,1";
    const QString hdrColours = ":colormatrix=bt2020nc:transfer=smpte2084:colorprim=bt2020:range=limited";
    const QStringList x264 = {"-c:v", "libx264"};
    const QStringList crf22 = x264 + QStringList{"-crf", "22"};
    // The cases are laid out by hand, one to a row or a short block.
    // clang-format off
    return {
        // ---- AVC ----
        {"avc crf", [](JobOptions &o) { o.video.avc.crf = 18; },
         head(x264 + QStringList{"-crf", "18"}) + tail(), ".mp4", false, out("h264", "yuv420p")},
        {"avc bitrate drops the fraction", [](JobOptions &o) {
             o.video.avc.mode = 1;
             // The fraction is cut, not rounded: 250.7 gives "250k", where rounding would give
             // "251k".
             o.video.avc.bitrate = 250.7;
         }, head(x264 + QStringList{"-b:v", "250k"}) + tail(".mkv"), ".mkv", false, out("h264", "yuv420p")},
        {"avc two passes", [](JobOptions &o) { o.video.avc.mode = 2; },
         head(x264 + QStringList{"-b:v", "2000k", "-pass", "1"}) + firstPassTail(), ".mp4", true,
         out("h264", "yuv420p")},
        {"avc constant quantizer is -qp", [](JobOptions &o) {
             o.video.avc.mode = 3;
             o.video.avc.quantizer = 30;
         }, head(x264 + QStringList{"-qp", "30"}) + tail(), ".mp4", false, out("h264", "yuv420p")},
        {"avc tune, preset, high 4:2:2, frames", [](JobOptions &o) {
             o.video.avc.tuneOn = true;
             // The form's wording becomes the encoder's by lower case and without the spaces:
             // "Still Image" gives "stillimage", and "Very slow" below gives "veryslow".
             o.video.avc.tune = "Still Image";
             o.video.avc.presetOn = true;
             o.video.avc.preset = "Very slow";
             o.video.avc.profileOn = true;
             // The colons go as well as the spaces: "High 4:2:2" gives "high422".
             o.video.avc.profile = "High 4:2:2";
             // The form's position is the reverse of ffmpeg's number: entropy 1 gives "-coder 0",
             // which is CAVLC, and entropy 0 gives "-coder 1", which is CABAC.
             o.video.avc.entropy = 1;
             o.video.avc.level = "4.1";
             // Depth 1 and sampling 1 together make the pixel format yuv422p10le. The profile has
             // to be High 4:2:2 for this, since High 10 stops at 4:2:0.
             o.video.avc.depth = 1;
             o.video.avc.sampling = 1;
             o.video.avc.refsOn = true;
             o.video.avc.refs = 3;
             o.video.avc.bframesOn = true;
             o.video.avc.bframes = 5;
         }, head(crf22 + QStringList{"-tune", "stillimage", "-preset", "veryslow", "-profile:v", "high422", "-coder",
                                    "0", "-level:v", "4.1", "-pix_fmt", "yuv422p10le", "-refs", "3", "-bf", "5"})
                + tail(".mkv"), ".mkv", false, out("h264", "yuv422p10le")},
        {"avc high 10, unlimited level, cabac", [](JobOptions &o) {
             o.video.avc.profileOn = true;
             o.video.avc.profile = "High 10";
             // "Unlimited" is an entry of the list but no level of the encoder, so no -level:v is
             // expected at all.
             o.video.avc.level = "Unlimited";
             o.video.avc.entropy = 0;
             o.video.avc.depth = 1;
             o.video.avc.sampling = 0;
         }, head(crf22 + QStringList{"-profile:v", "high10", "-coder", "1", "-pix_fmt", "yuv420p10le"}) + tail(),
         ".mp4", false, out("h264", "yuv420p10le")},
        {"avc level 1b passed as written", [](JobOptions &o) {
             o.video.avc.profileOn = true;
             o.video.avc.profile = "Baseline";
             o.video.avc.level = "1b";
         }, head(crf22 + QStringList{"-profile:v", "baseline", "-coder", "1", "-level:v", "1b", "-pix_fmt", "yuv420p"})
                + tail()},

        // ---- hardware AVC and HEVC (no GPU here: text only) ----
        {"nvenc cq", [](JobOptions &o) {
             o.video.avc.hardware = true;
             o.video.avc.hardwareEntry = "NVENC";
             o.video.avc.hardwareMode = 0;
             // The NVENC quality mode reads the quantizer, not the rate factor: 19 becomes "-cq
             // 19". The rows for the other hardware entries expect "-q" in its place.
             o.video.avc.quantizer = 19;
             // The tune is switched on to show that it is ignored: no -tune may appear in a
             // hardware list.
             o.video.avc.tuneOn = true;
         }, head({"-c:v", "h264_nvenc", "-cq", "19"}) + tail()},
        {"quicksync q", [](JobOptions &o) {
             o.video.avc.hardware = true;
             o.video.avc.hardwareEntry = "QuickSync";
             o.video.avc.hardwareMode = 0;
         }, head({"-c:v", "h264_qsv", "-q", "22"}) + tail()},
        {"amf bitrate", [](JobOptions &o) {
             o.video.avc.hardware = true;
             o.video.avc.hardwareEntry = "AMF";
             o.video.avc.hardwareMode = 1;
         }, head({"-c:v", "h264_amf", "-b:v", "2000k"}) + tail()},
        {"unknown hardware entry has no codec", [](JobOptions &o) {
             o.video.avc.hardware = true;
             // An entry that matches none of the known names loses only the "-c:v" words; the
             // quality words still follow.
             o.video.avc.hardwareEntry = "Other";
             o.video.avc.hardwareMode = 0;
         }, head({"-q", "22"}) + tail()},
        {"nvenc avc two-pass", [](JobOptions &o) {
             o.video.avc.hardware = true;
             o.video.avc.hardwareEntry = "NVENC";
             o.video.avc.hardwareMode = 2;
         }, head({"-c:v", "h264_nvenc", "-b:v", "2000k", "-pass", "1"}) + firstPassTail(), ".mp4", true},
        {"nvenc hevc two-pass: no pass log, no x265 options", [](JobOptions &o) {
             // The encoder is a position in a list. The rows use 1 for HEVC, 2 for ProRes, 3 for
             // Theora, 4 for VP9, 5 for AV1 and 6 for the muxing entry, while neutral() starts
             // from AVC.
             o.video.encoder = 1;
             o.video.hevc.hardware = true;
             o.video.hevc.hardwareEntry = "NVENC";
             o.video.hevc.hardwareMode = 2;
             // HDR metadata travels in -x265-params, which only libx265 understands, so switching
             // it on must leave the hardware list unchanged.
             o.video.hdr.metadataOn = true;
         }, head({"-c:v", "hevc_nvenc", "-b:v", "2000k", "-pass", "1"}) + firstPassTail(false), ".mp4", true},
        {"amf hevc q", [](JobOptions &o) {
             o.video.encoder = 1;
             o.video.hevc.hardware = true;
             o.video.hevc.hardwareEntry = "AMF";
             o.video.hevc.hardwareMode = 0;
         }, head({"-c:v", "hevc_amf", "-q", "22"}) + tail()},
        {"quicksync hevc bitrate", [](JobOptions &o) {
             o.video.encoder = 1;
             o.video.hevc.hardware = true;
             o.video.hevc.hardwareEntry = "QuickSync";
             o.video.hevc.hardwareMode = 1;
         }, head({"-c:v", "hevc_qsv", "-b:v", "2000k"}) + tail()},

        // ---- software HEVC ----
        {"hevc crf", [](JobOptions &o) { o.video.encoder = 1; },
         head({"-c:v", "libx265", "-crf", "22", "-tag:v", "hvc1"}) + tail(), ".mp4", false, out("hevc", "yuv420p")},
        {"hevc constant quantizer is -qp", [](JobOptions &o) {
             o.video.encoder = 1;
             o.video.hevc.mode = 3;
             o.video.hevc.quantizer = 35;
         }, head({"-c:v", "libx265", "-qp", "35", "-tag:v", "hvc1"}) + tail(), ".mp4", false, out("hevc", "yuv420p")},
        {"hevc average bitrate", [](JobOptions &o) {
             o.video.encoder = 1;
             o.video.hevc.mode = 1;
         }, head({"-c:v", "libx265", "-b:v", "2000k", "-tag:v", "hvc1"}) + tail(".mkv"), ".mkv", false,
         out("hevc", "yuv420p")},
        {"hevc two passes", [](JobOptions &o) {
             o.video.encoder = 1;
             // There is no "-pass" word here: the pass number stands inside the x265 parameters,
             // in front of the statistics path.
             o.video.hevc.mode = 2;
         }, head({"-c:v", "libx265", "-b:v", "2000k", "-x265-params", statsParam(), "-tag:v", "hvc1"})
                + firstPassTail(false), ".mp4", true, out("hevc", "yuv420p")},
        {"hevc two passes, fast first pass", [](JobOptions &o) {
             o.video.encoder = 1;
             o.video.hevc.mode = 2;
             // The setting goes in front of the statistics, joined by a colon. With any mode but
             // two passes it must not appear, which the row after this one checks.
             o.video.hevc.fastFirstPass = true;
         }, head({"-c:v", "libx265", "-b:v", "2000k", "-x265-params", "no-slow-firstpass=1:" + statsParam(), "-tag:v",
                  "hvc1"}) + firstPassTail(false), ".mp4", true, out("hevc", "yuv420p")},
        {"hevc fast pass without two passes adds nothing", [](JobOptions &o) {
             o.video.encoder = 1;
             o.video.hevc.fastFirstPass = true;
         }, head({"-c:v", "libx265", "-crf", "22", "-tag:v", "hvc1"}) + tail()},
        {"hevc main10, high tier, level", [](JobOptions &o) {
             o.video.encoder = 1;
             o.video.hevc.profileOn = true;
             hevcProfile(o, 1);
             o.video.hevc.depth = 1;
             o.video.hevc.sampling = 0;
             o.video.hevc.level = "5.1";
             // Tier 0 is the high tier and is written as a double negative, "no-high-tier=0". Tier
             // 1, the main tier, adds no parameter.
             o.video.hevc.tier = 0;
         }, head({"-c:v", "libx265", "-crf", "22", "-pix_fmt", "yuv420p10le", "-profile:v", "main10", "-level:v", "5.1",
                  "-x265-params", "no-high-tier=0", "-tag:v", "hvc1"}) + tail(".mkv"), ".mkv", false,
         out("hevc", "yuv420p10le")},
        {"hevc profile with main tier: empty parameters", [](JobOptions &o) {
             o.video.encoder = 1;
             o.video.hevc.profileOn = true;
             hevcProfile(o, 0);
             // With the main tier nothing is left to put into -x265-params, but the empty word
             // must stay in the list: without it ffmpeg would take the next word, "-tag:v", as the
             // parameters.
             o.video.hevc.tier = 1;
         }, head({"-c:v", "libx265", "-crf", "22", "-pix_fmt", "yuv420p", "-profile:v", "main", "-x265-params", "",
                  "-tag:v", "hvc1"}) + tail(), ".mp4", false, out("hevc", "yuv420p")},
        {"hevc main 4:4:4 at 4:2:0 names its depth", [](JobOptions &o) {
             o.video.encoder = 1;
             o.video.hevc.profileOn = true;
             // The profile name takes its suffix from the depth alone, while the pixel format
             // follows depth and sampling. Depth 0 with sampling 0 thus gives "main444-8" beside
             // yuv420p.
             hevcProfile(o, 3);
             o.video.hevc.depth = 0;
             o.video.hevc.sampling = 0;
             o.video.hevc.tier = 1;
         }, head({"-c:v", "libx265", "-crf", "22", "-pix_fmt", "yuv420p", "-profile:v", "main444-8", "-x265-params", "",
                  "-tag:v", "hvc1"}) + tail(), ".mp4", false, out("hevc", "yuv420p")},
        {"hevc main 4:4:4 at 4:2:2 12-bit", [](JobOptions &o) {
             o.video.encoder = 1;
             o.video.hevc.profileOn = true;
             hevcProfile(o, 3);
             o.video.hevc.depth = 2;
             o.video.hevc.sampling = 1;
             o.video.hevc.tier = 1;
         }, head({"-c:v", "libx265", "-crf", "22", "-pix_fmt", "yuv422p12le", "-profile:v", "main444-12",
                  "-x265-params", "", "-tag:v", "hvc1"}) + tail(".mkv"), ".mkv", false, out("hevc", "yuv422p12le")},
        {"hevc tune, preset, frames", [](JobOptions &o) {
             o.video.encoder = 1;
             o.video.hevc.tuneOn = true;
             o.video.hevc.tune = "Zero Latency";
             o.video.hevc.presetOn = true;
             o.video.hevc.preset = "Ultra Fast";
             o.video.hevc.refsOn = true;
             o.video.hevc.refs = 4;
             o.video.hevc.bframesOn = true;
             // Zero is a real value here: bframesOn decides whether "-bf" is written, not the
             // number, so "-bf 0" must reach the encoder and turn B-frames off.
             o.video.hevc.bframes = 0;
         }, head({"-c:v", "libx265", "-crf", "22", "-tune", "zerolatency", "-preset", "ultrafast", "-refs", "4", "-bf",
                  "0", "-tag:v", "hvc1"}) + tail(), ".mp4", false, out("hevc", "yuv420p")},
        {"hdr10", hdr10,
         head({"-c:v", "libx265", "-crf", "22", "-x265-params", hdrParams + hdrColours, "-tag:v", "hvc1"}) + tail(),
         ".mp4", false, out("hevc", "yuv420p")},
        // This platform's libx265 has no HDR10+ and no Dolby Vision support:
        // text only.
        {"hdr10+ file between max-cll and colours", [](JobOptions &o) {
             hdr10(o);
             // The name holds both characters that are awkward in x265's parameters. The colon is
             // covered by the quotes around the value. The apostrophe closes the quotes, follows
             // as a backslash and an apostrophe, and opens them again, so o'neil comes out as
             // o'\''neil.
             o.video.hdr.dynamicMetadataFile = QDir::toNativeSeparators("/meta/o'neil:cut.json");
         }, head({"-c:v", "libx265", "-crf", "22", "-x265-params",
                  hdrParams + ":dhdr10-info='" + QDir::toNativeSeparators("/meta/o") + "'\\''neil:cut.json'" + hdrColours,
                  "-tag:v", "hvc1"}) + tail()},
        {"dolby vision alone", [](JobOptions &o) {
             o.video.encoder = 1;
             o.video.hevc.mode = 1;
             // The buffer is expected at twice the bitrate and the peak rate at the bitrate plus
             // 2000: 8000 gives 16000 and 10000. The next row agrees with its bitrate of 2000,
             // which gives 4000 for both.
             o.video.hevc.bitrate = 8000;
             o.video.hdr.dolbyVisionOn = true;
             o.video.hdr.rpuFile = QDir::toNativeSeparators("/rpu/RPU.bin");
             o.video.hdr.dolbyVisionProfile = "8.1";
         }, head({"-c:v", "libx265", "-b:v", "8000k", "-x265-params",
                  "dolby-vision-rpu='" + QDir::toNativeSeparators("/rpu/RPU.bin")
                      + "':dolby-vision-profile=8.1:vbv-bufsize=16000:vbv-maxrate=10000",
                  "-tag:v", "hvc1"}) + tail()},
        {"dolby vision after hdr10 and a two-pass", [](JobOptions &o) {
             hdr10(o);
             // Has to come after hdr10(), which switches the colours on. The row then fixes the
             // order of the parameters: statistics, HDR10, Dolby Vision, buffer limits.
             o.video.hdr.coloursOn = false;
             o.video.hevc.mode = 2;
             o.video.hdr.dolbyVisionOn = true;
             o.video.hdr.rpuFile = "r.bin";
             o.video.hdr.dolbyVisionProfile = "5";
         }, head({"-c:v", "libx265", "-b:v", "2000k", "-x265-params",
                  statsParam() + ":" + hdrParams + ":dolby-vision-rpu='r.bin':dolby-vision-profile=5"
                                                    ":vbv-bufsize=4000:vbv-maxrate=4000",
                  "-tag:v", "hvc1"}) + firstPassTail(false), ".mp4", true},

        // ---- ProRes, Theora, VP9, AV1 ----
        {"prores hq", [](JobOptions &o) {
             o.video.encoder = 2;
             // The position is passed on as the profile number. It also picks the pixel format: 3
             // expects 10-bit 4:2:2, and 5, in the next row, expects 12-bit 4:4:4.
             o.video.proRes.profile = 3;
         }, head({"-c:v", "prores_ks", "-profile:v", "3", "-pix_fmt", "yuv422p10le"}) + tail(".mov"), ".mov", false,
         out("prores", "yuv422p10le")},
        {"prores 4444 xq with colours", [](JobOptions &o) {
             o.video.encoder = 2;
             o.video.proRes.profile = 5;
             // The colours of ProRes are set by a bitstream filter on the encoded stream and not
             // by options of the encoder, so they stand in "-bsf:v".
             o.video.proRes.coloursOn = true;
             o.video.proRes.matrix = "BT709";
             o.video.proRes.transfer = "SMPTE2084";
             o.video.proRes.primaries = "BT2020";
         }, head({"-c:v", "prores_ks", "-profile:v", "5", "-bsf:v",
                  "prores_metadata=colorspace=bt709:color_trc=smpte2084:color_primaries=bt2020", "-pix_fmt",
                  "yuv444p12le"}) + tail(".mov"), ".mov", false, out("prores", "yuv444p12le")},
        {"theora bitrate", [](JobOptions &o) {
             o.video.encoder = 3;
             // The modes of Theora are the other way round from the other encoders: 0 is the
             // bitrate and 1 the quality.
             o.video.theora.mode = 0;
             o.video.theora.bitrate = 1500;
         }, head({"-c:v", "libtheora", "-b:v", "1500k"}) + tail(".ogv"), ".ogv", false, out("theora", "yuv420p")},
        {"theora quality", [](JobOptions &o) {
             o.video.encoder = 3;
             o.video.theora.mode = 1;
             o.video.theora.quality = 7;
         }, head({"-c:v", "libtheora", "-q:v", "7"}) + tail(".mkv"), ".mkv", false, out("theora", "yuv420p")},
        {"vp9 crf 8-bit 4:2:0", [](JobOptions &o) {
             o.video.encoder = 4;
             o.video.vp9.mode = 0;
             o.video.vp9.crf = 31;
             o.video.vp9.profile = 0;
             o.video.vp9.speed = "Good";
             vp9EightBit420(o);
         }, head({"-c:v", "libvpx-vp9", "-row-mt", "1", "-quality", "good", "-crf", "31", "-profile:v", "0", "-pix_fmt",
                  "yuv420p"}) + tail(".webm"), ".webm", false, out("vp9", "yuv420p")},
        {"vp9 bitrate 12-bit 4:2:0", [](JobOptions &o) {
             o.video.encoder = 4;
             o.video.vp9.mode = 1;
             // VP9 has depths above 8 bits at 4:2:0 in profile 2; the other samplings at those
             // depths need profile 3, as in the next row.
             o.video.vp9.profile = 2;
             vp9EightBit420(o);
             // Overrides the depth that the helper has just set and keeps its 4:2:0, so the two
             // lines must stay in this order.
             o.video.vp9.depth = 1;
         }, head({"-c:v", "libvpx-vp9", "-row-mt", "1", "-quality", "good", "-b:v", "2000k", "-profile:v", "2",
                  "-pix_fmt", "yuv420p12le"}) + tail(".mkv"), ".mkv", false, out("vp9", "yuv420p12le")},
        {"vp9 two passes 10-bit 4:4:4", [](JobOptions &o) {
             o.video.encoder = 4;
             o.video.vp9.mode = 2;
             o.video.vp9.profile = 3;
             o.video.vp9.speed = "Best";
             o.video.vp9.depth = 0;
             o.video.vp9.sampling = 1;
         }, head({"-c:v", "libvpx-vp9", "-row-mt", "1", "-quality", "best", "-b:v", "2000k", "-pass", "1",
                  "-profile:v", "3", "-pix_fmt", "yuv444p10le"}) + firstPassTail(), ".webm", true,
         out("vp9", "yuv444p10le")},
        {"av1 crf", [](JobOptions &o) {
             o.video.encoder = 5;
             o.video.av1.mode = 0;
             o.video.av1.crf = 40;
             o.video.av1.depth = 0;
         }, head({"-c:v", "libsvtav1", "-crf", "40", "-pix_fmt", "yuv420p"}) + tail(".mkv"), ".mkv", false,
         out("av1", "yuv420p")},
        {"av1 bitrate 10-bit", [](JobOptions &o) {
             o.video.encoder = 5;
             o.video.av1.mode = 1;
             o.video.av1.depth = 1;
         }, head({"-c:v", "libsvtav1", "-b:v", "2000k", "-pix_fmt", "yuv420p10le"}) + tail(".webm"), ".webm", false,
         out("av1", "yuv420p10le")},
        {"muxing index has no codec or filter block", [](JobOptions &o) {
             o.video.encoder = 6;
             // A filter needs decoded frames that are encoded again. This entry encodes nothing,
             // so the filter switch must have no effect and the list goes straight from the input
             // to the tail.
             o.filters.deinterlace = true;
         }, head({}) + tail(".mkv"), ".mkv"},

        // ---- filters ----
        {"deinterlace, resize, 180 degrees", [](JobOptions &o) {
             // Deinterlacing comes first in the chain, because scaling would mix the lines of the
             // two fields beyond repair.
             o.filters.deinterlace = true;
             o.filters.resizeOn = true;
             o.filters.width = 1920;
             o.filters.height = 1080;
             o.filters.rotateOn = true;
             // Each transpose=1 turns the picture by 90 degrees clockwise, so 180 degrees takes
             // two of them. Angle 1 gives one, and angle 3 gives transpose=2, a quarter turn the
             // other way.
             o.filters.angle = 2;
         }, head(crf22 + QStringList{"-filter:v", "yadif,scale=1920x1080,transpose=1,transpose=1"}) + tail()},
        {"upscaling size wins over resize", [](JobOptions &o) {
             o.ai.upscaling.on = true;
             o.ai.upscaling.width = 320;
             o.ai.upscaling.height = 240;
             o.filters.resizeOn = true;
             // Switched on to show that the scaler belongs to the plain resize: with upscaling on,
             // no "flags=" is expected after the size.
             o.filters.scalerOn = true;
         }, head(crf22 + QStringList{"-filter:v", "scale=320x240"}) + tail(), ".mp4", false,
         out("h264", "yuv420p", 320, 240)},
        {"crop with the form's defaults", [](JobOptions &o) {
             o.filters.cropOn = true;
             // Only compared as text, since a crop of 1920 by 1080 does not fit into the clip of
             // 160 by 120.
             o.filters.cropWidth = 1920;
             o.filters.cropHeight = 1080;
             o.filters.cropLeft = 0;
             o.filters.cropTop = 0;
         }, head(crf22 + QStringList{"-filter:v", "crop=1920:1080:0:0"}) + tail()},
        {"crop and medium sharpening", [](JobOptions &o) {
             o.filters.cropOn = true;
             o.filters.cropWidth = 120;
             o.filters.cropHeight = 80;
             o.filters.cropLeft = 0;
             o.filters.cropTop = 20;
             o.filters.sharpenOn = true;
             // Size positions 0, 1 and 2 stand for a matrix of 3, 5 and 7, given for both
             // directions. The amount is a position too: 0 gives 0.5, 2 gives 2.0 and 4 gives 5.0.
             o.filters.sharpenSize = 1;
             o.filters.sharpenAmount = 2;
         }, head(crf22 + QStringList{"-filter:v", "crop=120:80:0:20,unsharp=5:5:2.0"}) + tail(), ".mp4", false,
         out("h264", "yuv420p", 120, 80)},
        // The crop is given on the source: frames enlarged twice by Waifu2x
        // are cut at twice the place and size, before the final scale.
        {"crop of upscaled frames", [](JobOptions &o) {
             o.ai.upscaling.on = true;
             o.ai.upscaling.tool = 0;
             o.ai.upscaling.model = 0;
             o.ai.upscaling.width = 640;
             o.ai.upscaling.height = 480;
             o.filters.cropOn = true;
             // Width 120, height 80 and top 20 become 240, 160 and 40. The list is not run:
             // encodes() switches the script's upscaling off, so a crop 240 wide would meet frames
             // of only 160.
             o.filters.cropWidth = 120;
             o.filters.cropHeight = 80;
             o.filters.cropLeft = 0;
             o.filters.cropTop = 20;
         }, head(crf22 + QStringList{"-filter:v", "crop=240:160:0:40,scale=640x480"}) + tail()},
        {"270 degrees and horizontal flip", [](JobOptions &o) {
             o.filters.rotateOn = true;
             // The quarter turn swaps the sides, which is why the run expects 120 by 160.
             o.filters.angle = 3;
             o.filters.flipOn = true;
             o.filters.flip = 0;
         }, head(crf22 + QStringList{"-filter:v", "transpose=2,hflip"}) + tail(), ".mp4", false,
         out("h264", "yuv420p", 120, 160)},
        {"rotate group at 0 degrees: only noautorotate", [](JobOptions &o) {
             o.filters.rotateOn = true;
             // Zero degrees adds no filter, yet the group being on is what lets noAutoRotate
             // through. The row after this one has the group off and expects no -noautorotate.
             o.filters.angle = 0;
             o.filters.noAutoRotate = true;
         }, QStringList{"-y", "-noautorotate", "-i", "-"} + crf22 + tail(), ".mp4", false, out("h264", "yuv420p")},
        {"noautorotate needs the rotate group", [](JobOptions &o) { o.filters.noAutoRotate = true; },
         head(crf22) + tail()},
        {"every filter", [](JobOptions &o) {
             // Fixes the order of the whole chain. The crop stands before the scale, so its
             // numbers count in source pixels. The run follows the sizes: 160x120 is cut to
             // 120x80, scaled to 320x240 and turned to 240x320.
             o.filters.deinterlace = true;
             o.filters.resizeOn = true;
             o.filters.width = 320;
             o.filters.height = 240;
             o.filters.scalerOn = true;
             o.filters.scaler = "Bicublin";
             o.filters.cropOn = true;
             o.filters.cropWidth = 120;
             o.filters.cropHeight = 80;
             o.filters.cropLeft = 10;
             o.filters.cropTop = 20;
             o.filters.rotateOn = true;
             o.filters.noAutoRotate = true;
             o.filters.angle = 1;
             o.filters.flipOn = true;
             // Flip 1 is vertical and gives vflip; flip 0, used further up, gives hflip.
             o.filters.flip = 1;
             o.filters.sharpenOn = true;
             o.filters.sharpenSize = 2;
             o.filters.sharpenAmount = 0;
         }, QStringList{"-y", "-noautorotate", "-i", "-"} + crf22
                + QStringList{"-filter:v",
                              "yadif,crop=120:80:10:20,scale=320x240:flags=bicublin,transpose=1,vflip,unsharp=7:7:0.5"}
                + tail(), ".mp4", false, out("h264", "yuv420p", 240, 320)},
        {"strongest sharpening", [](JobOptions &o) {
             o.filters.sharpenOn = true;
             o.filters.sharpenSize = 0;
             o.filters.sharpenAmount = 4;
         }, head(crf22 + QStringList{"-filter:v", "unsharp=3:3:5.0"}) + tail(), ".mp4", false, out("h264", "yuv420p")},

        // ---- output ----
        {"audio or subtitles: the temporary video", [](JobOptions &o) {
             o.tracks.subtitlesOn = true;
             // The input has chapters and they are not kept, but the temporary video expects
             // neither "-map_chapters" nor the tag: its list ends with the path right after the
             // codec words.
             setInputHasChapters(true);
         }, head(crf22 + QStringList{platform::joinPath(tempFolder(), "\\" + kJob + ".mkv")}), ".mp4", false,
         out("h264", "yuv420p")},
        {"chapters dropped", [](JobOptions &) { setInputHasChapters(true); },
         head(crf22 + QStringList{"-map_chapters", "-1"}) + tail(), ".mp4", false, out("h264", "yuv420p")},
        {"chapters kept", [](JobOptions &o) {
             setInputHasChapters(true);
             // ffmpeg takes chapters over from the input by itself, so keeping them needs no
             // words; only dropping them does.
             o.tracks.keepChapters = true;
         }, head(crf22) + tail()},
    };
    // clang-format on
}

} // namespace

// Checks the builder at two levels. lists() compares words, which works for encoders this machine
// cannot run, and encodes() feeds the same rows to ffmpeg and probes what comes out. The remaining
// tests cover batch names, x265 profile names, the quantizer found in the stream, stored lists and
// awkward statistics paths.
class TestVideoArgs : public QObject
{
    Q_OBJECT

    std::unique_ptr<testenv::IsolatedHome> m_home;
    // Holds the source clip and the encoded files, and is deleted with the test object.
    QTemporaryDir m_media;
    Clip m_clip;

private slots:
    void initTestCase()
    {
        // Comes first, so that the temporary folder created next is already the one of the
        // isolated home.
        m_home = std::make_unique<testenv::IsolatedHome>();
        QVERIFY(m_home->isValid());
        // ffmpeg does not create missing folders, and the pass log and the temporary video are
        // written below this one.
        QVERIFY(QDir().mkpath(tempFolder()));
        // One second at ten frames keeps each encoding short. The size in the filter, the two
        // numbers after the path and the defaults of Output must agree. The clip is 8-bit 4:2:0,
        // which is why rows without a pixel format expect yuv420p.
        m_clip = {testenv::makeClip(m_media.filePath("src.mkv"), {"testsrc2=size=160x120:rate=10:duration=1"},
                                    {"-c:v", "libx264", "-pix_fmt", "yuv420p"}),
                  160, 120};
        QVERIFY(!m_clip.path.isEmpty());
    }

    void lists_data()
    {
        // The position is enough for the test, which builds the table again, and it saves
        // registering Case as a column type.
        QTest::addColumn<int>("index");
        const QList<Case> all = cases();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all.at(i).name) << i;
    }
    void lists()
    {
        QFETCH(int, index);
        const Case c = cases().at(index);
        JobOptions o = neutral();
        c.setup(o);
        // The 0 after the options is the position in the batch list, which plays no part here. The
        // pass number goes with the flag before it: 1 for a first pass and 0 for a single one.
        QCOMPARE(buildVideoArgs(in(o, c.ext), 0, kJob, c.firstOfTwo, c.firstOfTwo ? 1 : 0), c.expected);
        // A failed comparison returns before this line; neutral() clears the flag again for
        // whichever test comes next.
        setInputHasChapters(false);
    }

    void batchOutput()
    {
        JobOptions o = neutral();
        o.paths.batch = true;
        // Chapters are present and not kept, yet a batch job expects no "-map_chapters".
        setInputHasChapters(true);
        o.paths.output = QDir::toNativeSeparators("/out");
        o.paths.batchFiles = QStringList{QDir::toNativeSeparators("/in/a.mkv"), QDir::toNativeSeparators("/in/clip.mov")};
        // Position 1 picks the second file. Its name keeps the old extension between "batch_" and
        // the container, so clip.mov becomes batch_clip.mov.mp4, which keeps apart inputs that
        // differ only in their extension.
        QCOMPARE(buildVideoArgs(in(o, ".mp4"), 1, kJob, false, 0),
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
        // For the 4:4:4 profile the sampling must not matter: each depth gives the same name for
        // all three values of s, for instance "main444-10" whenever d is 1.
        for (int s = 0; s < 3; ++s) {
            for (int d = 0; d < 3; ++d) {
                const QString name = "Main 4:4:4 " + QString::number(d) + "/" + QString::number(s);
                QTest::newRow(qPrintable(name)) << "Main 4:4:4" << d << s << "main444" + depths.at(d);
            }
        }
        // Sampling 0 is 4:2:0, 1 is 4:2:2 and 2 is 4:4:4. At 4:2:0 the plain profile names stay
        // without a suffix.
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
        QVERIFY2(QFile::exists(builderoptions::vspipePath()), "the vspipe stand-in is not built");

        JobOptions o = neutral();
        c.setup(o);
        o.paths.output = m_media.filePath("out");
        // Copied after the setup, so the script sees the row's options. Only the copy loses its
        // upscaling: the list is still built from o, and ffmpeg's own scale filter brings the
        // picture to the expected size.
        JobOptions scriptOptions = o;
        scriptOptions.ai.upscaling.on = false; // the script's AI upscaling needs a GPU
        const QString job = QStringLiteral("1000001");
        const QString script = buildVpyScript(scriptOptions, m_clip.path, "bt709", "bt709", "bt709", "10",
                                              m_clip.width, m_clip.height, job)
                                   .text;
        // Must come before the runs, because the frame server's arguments are built from the job
        // id alone and the script has to lie in its place by then.
        QVERIFY(builderoptions::writeJobScript(job, script, m_media.filePath("plugins")));

        const QStringList vs = buildVspipeArgs(job);
        QStringList list = buildVideoArgs(in(o, c.ext), 0, job, c.firstOfTwo, c.firstOfTwo ? 1 : 0);
        // The flag matters only while the list is built, so it can be cleared before the runs,
        // whose checks may leave the function.
        setInputHasChapters(false);
        if (c.firstOfTwo) {
            // The first pass leaves the statistics that the second one reads, so both use the same
            // job and the same script. Each run starts the frame server afresh, since a pipe can
            // be read only once.
            const builderoptions::Run r = builderoptions::runPiped(vs, list);
            QVERIFY2(r.ok, qPrintable(list.join(' ') + "\n" + r.log));
            list = secondPassArgs(list, tempVideoPath(job));
        }
        // The output is the last word of a list, whether it is the named file, the temporary video
        // or the result of a second pass.
        const QString output = list.last();
        // Rows share output names, so a file left by an earlier row could otherwise be probed as
        // the result of this one.
        QFile::remove(output);
        const builderoptions::Run r = builderoptions::runPiped(vs, list);
        QVERIFY2(r.ok, qPrintable(list.join(' ') + "\n" + r.log));
        const QJsonArray streams = builderoptions::probeStreams(output);
        QCOMPARE(streams.size(), 1);
        const QJsonObject s = streams.at(0).toObject();
        // Reading c.run without a test is allowed here, because encodes_data() makes rows only for
        // cases that have it.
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
        JobOptions o = neutral();
        o.video.encoder = encoder;
        // The cast turns one branch into the common base, which lets the other convert to it as
        // well. The result is a reference, so the two assignments below land in o itself.
        X26xOptions &x26x = encoder == 0 ? static_cast<X26xOptions &>(o.video.avc) : o.video.hevc;
        x26x.mode = 3;
        // Differs from the default of 22, so finding it in the stream shows that the setting was
        // passed on.
        x26x.quantizer = 41;
        o.paths.output = m_media.filePath("cq");
        QStringList list = buildVideoArgs(in(o, ".mkv"), 0, "1000002", false, 0);
        // indexOf() compares whole words, so it finds the input "-" and not "-y" or "-i".
        const int pipe = list.indexOf("-");
        list[pipe] = m_clip.path; // read the clip directly
        const builderoptions::Run r = builderoptions::runFfmpegList(list);
        QVERIFY2(r.ok, qPrintable(r.log));
        QFile f(m_media.filePath("cq.mkv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Both encoders write their settings as readable text into the stream, and Matroska stores
        // it unchanged, so a search through the raw bytes is enough.
        const QByteArray data = f.readAll();
        QVERIFY(data.contains("rc=cqp"));
        QVERIFY(data.contains("qp=41"));
    }

    // A stored list as the run takes it: always the job's own first pass,
    // with the job's own statistics, whatever an earlier version stored (the
    // second pass, statistics in the temporary folder that all jobs shared);
    // and its second pass made from it and turned back again. "<shared1>" and
    // "<shared2>": the x265 statistics settings of the earlier versions;
    // "<own1>": the job's own; "<prefix>": the job's own ffmpeg prefix.
    void storedListsRunAsTheirOwnFirstPass_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("firstPass");
        // The three words that replace the output in a first pass.
        const QStringList nul{"-f", "NULL", "nul"};
        // Ends with "-pass", so that each row adds the pass number as its first own word.
        const QStringList x264{"-y", "-i", "-", "-c:v", "libx264", "-b:v", "300k", "-pass"};
        // A string in this function, where it hides the out() helper from above.
        const QString out = "<temp>/0905073.mkv";
        // clang-format off
        QTest::newRow("AVC first pass, shared prefix") << (x264 + QStringList{"1", "-passlogfile", "<temp>"} + nul) << (x264 + QStringList{"1", "-passlogfile", "<prefix>"} + nul);
        // Two things must change besides the prefix: the 2 turns into a 1, and the output file
        // gives way to the three words of the null output.
        QTest::newRow("AVC second pass, shared prefix") << (x264 + QStringList{"2", "-passlogfile", "<temp>", out}) << (x264 + QStringList{"1", "-passlogfile", "<prefix>"} + nul);
        QTest::newRow("AVC first pass, own prefix") << (x264 + QStringList{"1", "-passlogfile", "<prefix>"} + nul) << (x264 + QStringList{"1", "-passlogfile", "<prefix>"} + nul);
        const QStringList x265{"-c:v", "libx265", "-x265-params"};
        // Only the statistics part inside the parameters may be exchanged; the settings before and
        // after it stay where they are.
        QTest::newRow("HEVC second pass, shared statistics, further settings") << (x265 + QStringList{"no-slow-firstpass=1:<shared2>:hdr-opt=1", out}) << (x265 + QStringList{"no-slow-firstpass=1:<own1>:hdr-opt=1"} + nul);
        QTest::newRow("HEVC first pass, shared statistics") << (x265 + QStringList{"<shared1>"} + nul) << (x265 + QStringList{"<own1>"} + nul);
        const QStringList onePass{"-y", "-i", "-", "-c:v", "libx264", "-crf", "20", out};
        // Without a pass option the list must come back untouched, its output included.
        QTest::newRow("one pass") << onePass << onePass;
        // Words of a path are not pass options.
        const QStringList named{"-y", "-i", "-", "-c:v", "libx264", "/videos/pass 2.mkv"};
        QTest::newRow("\"pass 2\" in a file name") << named << named;
        // clang-format on
    }
    void storedListsRunAsTheirOwnFirstPass()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, firstPass);
        const QString temp = tempFolder();
        // The placeholders stand inside longer words as well, so they are replaced within each
        // word. Both lists get the same treatment, which keeps them comparable.
        for (QStringList *list : {&stored, &firstPass}) {
            list->replaceInStrings("<shared1>", x265StatsParam(1, temp));
            list->replaceInStrings("<shared2>", x265StatsParam(2, temp));
            // Taken from this file's own helper, not from the engine's x265StatsParam(), so the
            // expected text is written out independently of it.
            list->replaceInStrings("<own1>", statsParam());
            list->replaceInStrings("<prefix>", jobFilePath(JobFile::PassLog, kJob));
            list->replaceInStrings("<temp>", temp);
        }
        QCOMPARE(ownFirstPassArgs(stored, kJob), firstPass);
        // Single-pass rows end here, as there is no second pass to make from them.
        if (firstPass.last() != "nul")
            return;
        const QStringList second = secondPassArgs(firstPass, "/out/film.mkv");
        QVERIFY(holdsSecondPass(second));
        QVERIFY(!holdsSecondPass(firstPass));
        QCOMPARE(second.last(), QStringLiteral("/out/film.mkv"));
        // Three words, "-f NULL nul", give way to one output path. The AVC list goes from 14 words
        // to 12.
        QCOMPARE(second.size(), firstPass.size() - 2);
        // Closes the circle: a second pass made from the first must lead back to exactly that
        // first pass.
        QCOMPARE(ownFirstPassArgs(second, kJob), firstPass);
        // Two jobs never share a statistics file.
        const QStringList other = ownFirstPassArgs(stored, "0905074");
        // Both lists come from the same stored one, so equal positions hold the same option. The
        // words to compare are the one with "stats=" for x265 and the one after "-passlogfile" for
        // ffmpeg.
        for (int i = 0; i < other.size(); ++i) {
            if (other.at(i).contains("stats=") || (i > 0 && other.at(i - 1) == "-passlogfile"))
                QVERIFY(other.at(i) != firstPass.at(i));
        }
    }

    // The x265 statistics file lies in the job folder whatever that folder
    // is called; quotes and colons in it reach x265 unchanged.
    void statisticsPathWithQuoteAndColon()
    {
        const QByteArray savedHome = qgetenv("HOME");
        QTemporaryDir base;
        // Brings together characters with a meaning in x265's parameters or in quoting: the
        // apostrophe, the colon, the equals sign, and also a space and a comma.
        const QString home = base.filePath("o'brien: it's=mine,x");
        QVERIFY(QDir().mkpath(home));
        qputenv("HOME", home.toLocal8Bit());
        QVERIFY(QDir().mkpath(platform::tempFolder()));
        // x265 does not create the folder of its statistics file, so it must exist before the
        // first pass.
        QVERIFY(QDir().mkpath(jobFilePath(JobFile::Folder, "1000003")));

        JobOptions o = neutral();
        o.video.encoder = EncoderIndex::Hevc;
        o.video.hevc.mode = 2;
        QStringList first = buildVideoArgs(in(o, ".mp4"), 0, "1000003", true, 1);
        // Reads the clip directly in place of the pipe, so no script and no frame server are
        // needed. The second pass is made from this list and inherits the clip.
        first[first.indexOf("-")] = m_clip.path;
        builderoptions::Run r = builderoptions::runFfmpegList(first);
        // All paths of this job have to be worked out while HOME still points at the odd folder.
        const QString stats = platform::joinPath(jobFilePath(JobFile::Folder, "1000003"), "\\x265.log");
        const bool written = QFile::exists(stats);
        const QStringList stored = ownFirstPassArgs(first, "1000003");
        QStringList second = secondPassArgs(first, tempVideoPath("1000003"));
        const builderoptions::Run r2 = builderoptions::runFfmpegList(second);
        const bool encoded = QFile::exists(tempVideoPath("1000003"));
        // The results of the runs are gathered first and checked only after HOME is back: a
        // failing check leaves the function at once, and later tests would then run with a home
        // that is deleted with base.
        qputenv("HOME", savedHome);
        QVERIFY2(r.ok, qPrintable(r.log));
        QVERIFY2(written, qPrintable(stats));
        QCOMPARE(stored, first); // the quoted path is found as the job's own
        QVERIFY2(r2.ok, qPrintable(r2.log));
        QVERIFY(encoded);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it.
QTEST_MAIN(TestVideoArgs)
#include "tst_videoargs.moc"
