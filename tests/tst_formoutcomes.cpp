// What the form asks for is what comes out: each case sets the form as a
// user would on a probed clip, presses "Add job" and "Start", lets the real
// ffmpeg run (fed by the vspipe stand-in) and reads the output with ffprobe;
// or, where the encoder cannot give what the form asks for, "Add job"
// refuses with a box that says what to change and queues nothing. Also the
// encoder limits behind those cases, measured against ffmpeg itself.
#include "jobcreationfixture.h"
#include "queuerunfixture.h"

#include "engine/encoderlimits.h"

#include <QDoubleSpinBox>
#include <QHash>
#include <QRegularExpression>

#include <functional>

using namespace jobcreation;

namespace {

// A source clip made with ffmpeg's generators: 1 s at `rate`, testsrc
// (which, unlike testsrc2, keeps odd sizes), with a tone in `layout`.
struct Source
{
    // The defaults here and in Expected describe the same clip, so a case states only what it
    // changes: 320x240 at 25 frames per second for 1 s gives 25 frames.
    QString size = QStringLiteral("320x240");
    QString rate = QStringLiteral("25");
    // The ffmpeg options that encode the clip's picture, passed on as separate arguments.
    QStringList video = probefixture::x264();
    QString layout = QStringLiteral("stereo"); // empty: no audio
    // May carry options after the codec name: makeSource splits it at spaces, so "truehd -strict
    // -2" becomes three arguments.
    QString audioCodec = QStringLiteral("aac");
};

// What ffprobe must find in the output. `extra` are further "key=value"
// entries of the video stream; `reference` a filter chain that turns the
// source into the picture the output must show.
struct Expected
{
    QString video;
    int width = 320;
    int height = 240;
    // Written as the fraction ffprobe prints, since it is compared as text: "25/1", or
    // "24000/1001" for 23.976.
    QString rate = QStringLiteral("25/1");
    int frames = 25;
    QString audio; // empty: no audio stream
    // Stays 0 when there is no audio stream, because a missing stream also reads as 0 channels.
    int channels = 0;
    // The key must be among the entries probeOutput asks ffprobe for; any other key would read as
    // empty and fail.
    QStringList extra;
    QString reference;
};

using Form = std::function<void(Fixture &)>;

// One row of the table. A non-empty refusal ends the test at "Add job", a non-empty failure ends
// it after the run, and with both empty the output is checked against out. The cases fill the
// members by position, so a new member belongs at the end.
struct Case
{
    // Just a pointer, so the text must outlive the case. String literals do; names put together at
    // run time need a lasting owner, as in the downmix loop.
    const char *name;
    Source source;
    Form form;
    Expected out;    // the output of a job that finished
    QString refusal; // else: the text of the box that refuses the job
    QString failure; // else: the text of the box of a job whose run fails
    QString logLine; // a user-log line the job must have written
};

// The closing words shared by the refusals about odd frame sizes and odd crops. They are compared
// with the box letter by letter.
const QString ResizeTab = QStringLiteral("in the \"Resize\" tab of the FFmpeg filters");

// The encoder is chosen first and the container after it, in the list that belongs to that
// encoder. The indexes used in this file are 0 AVC, 1 HEVC, 2 ProRes, 3 Theora, 4 VP9, 5 AV1 and 6
// muxing.
void setEncoder(Fixture &f, int index, QComboBox *containers, const QString &container)
{
    f.w->ui->VideoEncDD->setCurrentIndex(index);
    containers->setCurrentText(container);
}

// Mode 0 copies the source's audio without a queue. Mode 1, used by audioEncoded, takes the tracks
// from the audio queue instead.
void audioPassthrough(Fixture &f)
{
    f.w->ui->AudioCB->setChecked(true);
    f.w->ui->AudioDD->setCurrentIndex(0);
}

// The encoder and container chosen, the source's audio copied.
Form withAudio(int encoder, QComboBox *MainWindowUi::*containers, const char *container)
{
    // The table of cases is built before any window exists, so the list is passed as a pointer to
    // a member and looked up only when the form is set. Everything is captured by value; the
    // container pointer stays valid because the callers pass string literals.
    return [=](Fixture &f) {
        setEncoder(f, encoder, f.w->ui->*containers, QString::fromLatin1(container));
        audioPassthrough(f);
    };
}

// The source's first audio stream queued, encoded with `encoder` at the
// form's default bitrate, no downmix.
void audioEncoded(Fixture &f, const QString &encoder)
{
    MainWindowUi *ui = f.w->ui;
    ui->AudioCB->setChecked(true);
    ui->AudioDD->setCurrentIndex(1);
    ui->EncodingAudioGB->setChecked(true);
    ui->AudioEncoderDD->setCurrentText(encoder);
    ui->DownmixCB->setChecked(false);
    // Queued last, after the encoder and the downmix have been set, so that the track is added
    // with these settings. The path comes from the input box, so a source must already be open.
    f.queueAudio(f.w->ui->SelectInTxtBox->text(), 0);
}

// x and y are the top left corner of the part that is kept: crop(f, 700, 400, 50, 40) is ffmpeg's
// crop=700:400:50:40.
void crop(Fixture &f, int width, int height, int x, int y)
{
    MainWindowUi *ui = f.w->ui;
    ui->CropGB->setChecked(true);
    ui->OutWidthNUD->setValue(width);
    ui->OutHeightNUD->setValue(height);
    ui->EksNUD->setValue(x);
    ui->WhyNUD->setValue(y);
}

void resize(Fixture &f, int width, int height)
{
    MainWindowUi *ui = f.w->ui;
    ui->ResizeGB->setChecked(true);
    // The size asked for need not have the source's exact shape, as with 321x241 to 640x480, so
    // the automatic adjustment is turned off before the two numbers are set.
    ui->AutoAdjResCB->setChecked(false);
    ui->WidthNUD->setValue(width);
    ui->HeightNUD->setValue(height);
}

// Software HEVC with the profile group on; depth and sampling are set after
// the profile, whose slot resets them.
void hevcProfile(Fixture &f, int profile, int depth, int sampling)
{
    // The arguments are list indexes. Profiles: 0 Main, 1 Main 10, 2 Main 12, 3 Main 4:4:4.
    // Depths: 0, 1, 2 for 8, 10 and 12 bits. Samplings: 0, 1, 2 for 4:2:0, 4:2:2 and 4:4:4. So (2,
    // 2, 0) is Main 12 at 12 bits in 4:2:0.
    MainWindowUi *ui = f.w->ui;
    setEncoder(f, 1, ui->OutContainerx265DD, QStringLiteral(".mkv"));
    ui->Hardware265CB->setChecked(false);
    ui->Profile265GB->setChecked(true);
    ui->Profile265DD->setCurrentIndex(profile);
    // The chosen profile may leave a depth list without the wanted item, and choosing a missing
    // index would clear the box. With two items and depth 2, one "12-bit" is added and becomes
    // item 2; with three items nothing is added.
    while (ui->BitDepth265DD->count() <= depth)
        ui->BitDepth265DD->addItem(QStringLiteral("12-bit"));
    ui->BitDepth265DD->setCurrentIndex(depth);
    ui->ColorSpace265DD->setCurrentIndex(sampling);
}

// Builds the exact text of the refusal box. The size is the one that would reach the encoder,
// after crop, rotation and resize, not necessarily the source's. The example is the nearest
// smaller size that fits: 320x240 for 321x241.
QString oddSizeText(const QString &size, const QString &encoder, const QString &sampling,
                    const QString &need, const QString &example)
{
    return QStringLiteral("The output frame size would be %1, but %2 with %3 chroma sampling needs "
                          "%4. Resize or crop the video to such a size (for example %5) %6.")
        .arg(size, encoder, sampling, need, example, ResizeTab);
}

// clang-format off
const Source OddYuv420{QStringLiteral("321x241"), QStringLiteral("25"),
                       {"-c:v", "ffv1", "-pix_fmt", "yuv420p"}, QString(), QString()};
// clang-format on
const Source OddYuv444{QStringLiteral("321x241"), QStringLiteral("25"), probefixture::x264("yuv444p"),
                       QString(), QString()};
// An empty layout makes makeSource leave out the tone and its codec, so the clip has a video
// stream alone.
const Source Silent{QStringLiteral("320x240"), QStringLiteral("25"), probefixture::x264(), QString(),
                    QString()};
// The form crops to no less than 640x360: larger sources for the crops.
const Source Wide{QStringLiteral("800x480"), QStringLiteral("25"), probefixture::x264(), QString(),
                  QString()};
// clang-format off
const Source OddWide420{QStringLiteral("801x481"), QStringLiteral("25"),
                        {"-c:v", "ffv1", "-pix_fmt", "yuv420p"}, QString(), QString()};
// clang-format on
const Source OddWide444{QStringLiteral("801x481"), QStringLiteral("25"), probefixture::x264("yuv444p"),
                        QString(), QString()};
// 4:2:0 halves the colour planes in both directions, so both sides must be even. 4:2:2 halves them
// across only, and the cases for it ask for "an even width" instead.
const QString EvenBoth = QStringLiteral("an even width and height");

// The list is built afresh on each call. outcome_data takes the names from one call and outcome
// picks its case by index from another, so the order must be the same every time and must not
// depend on a window or on earlier rows.
QList<Case> cases()
{
    QList<Case> c;
    // The usual result of the copied-audio cases: the default picture with stereo AAC. The helper
    // below fills in the video codec, which is left empty here.
    const Expected aac{QString(), 320, 240, "25/1", 25, "aac", 2, {}, {}};
    auto video = [](Expected e, const QString &codec) {
        e.video = codec;
        return e;
    };

    // A copied H.264 stream enters ".avi" as Annex B; every copied stream
    // keeps its frame rate there.
    c << Case{"AVC into .avi with audio", Source(),
              withAudio(0, &MainWindowUi::OutContainerx264DD, ".avi"),
              video(aac, "h264")}
      << Case{"AVC source muxed into .avi with audio", Source(),
              withAudio(6, &MainWindowUi::OutContainerMuxDD, ".avi"),
              video(aac, "h264")}
      << Case{"ProRes into .avi with audio", Source(),
              withAudio(2, &MainWindowUi::OutContainerProResDD, ".avi"),
              video(aac, "prores")}
      << Case{"ProRes into .avi with audio, 23.976 fps",
              Source{"320x240", "24000/1001", probefixture::x264(), "stereo", "aac"},
              withAudio(2, &MainWindowUi::OutContainerProResDD, ".avi"),
              Expected{"prores", 320, 240, "24000/1001", 24, "aac", 2, {}, {}}}
      << Case{"VP9 into .avi with audio", Source(),
              withAudio(4, &MainWindowUi::OutContainerVPXDD, ".avi"),
              video(aac, "vp9")}
      << Case{"AV1 into .avi with audio", Source(),
              withAudio(5, &MainWindowUi::OutContainerAV1DD, ".avi"),
              video(aac, "av1")}
      << Case{"Theora into .avi with audio", Source(),
              withAudio(3, &MainWindowUi::OutContainerTheoraDD, ".avi"),
              video(aac, "theora")};

    // Audio encoders given what they take.
    // clang-format off
    c << Case{"DTS at the default bitrate, stereo", Source(),
              [](Fixture &f) { audioEncoded(f, "DTS"); },
              Expected{"h264", 320, 240, "25/1", 25, "dts", 2, {}, {}}, {}, {},
              "Warning: audio track 1 is encoded to DTS at 271 kbit/s instead of 160 kbit/s: the DTS "
              "encoder takes 271 to 3840 kbit/s for stereo audio at 48000 Hz."}
      << Case{"DTS at the default bitrate, 5.1",
              Source{"320x240", "25", probefixture::x264(), "5.1(side)", "ac3"},
              [](Fixture &f) { audioEncoded(f, "DTS"); },
              Expected{"h264", 320, 240, "25/1", 25, "dts", 6, {}, {}}, {}, {},
              "Warning: audio track 1 is encoded to DTS at 670 kbit/s instead of 160 kbit/s: the DTS "
              "encoder takes 670 to 3840 kbit/s for 5.1 audio at 48000 Hz."}
      << Case{"Opus from 5.1(side) without downmix",
              Source{"320x240", "25", probefixture::x264(), "5.1(side)", "ac3"},
              [](Fixture &f) { audioEncoded(f, "Opus"); },
              Expected{"h264", 320, 240, "25/1", 25, "opus", 6, {}, {}}};
    // clang-format on

    // ProRes colour metadata with the SMPTE 170M transfer, written as BT.709.
    // clang-format off
    c << Case{"ProRes with transfer SMPTE170m", Silent,
              [](Fixture &f) {
                  MainWindowUi *ui = f.w->ui;
                  // All three colours are set to SMPTE 170M, but only the matrix and the primaries
                  // are expected back under that name.
                  setEncoder(f, 2, ui->OutContainerProResDD, ".mov");
                  ui->ColorsGB->setChecked(true);
                  ui->MatrixProResDD->setCurrentText("SMPTE170m");
                  ui->TransferProResDD->setCurrentText("SMPTE170m");
                  ui->PrimairesProResDD->setCurrentText("SMPTE170m");
              },
              Expected{"prores", 320, 240, "25/1", 25, {}, 0,
                       {"color_space=smpte170m", "color_transfer=bt709",
                        "color_primaries=smpte170m"}, {}}};
    // clang-format on

    // Frame sizes that the encoder's chroma sampling cannot hold.
    // clang-format off
    c << Case{"AVC 4:2:0 of a 321x241 source", OddYuv420, [](Fixture &) {}, {},
              oddSizeText("321x241", "AVC", "4:2:0", EvenBoth, "320x240")}
      << Case{"AVC 4:2:2 of a 321x241 4:4:4 source", OddYuv444,
              [](Fixture &f) {
                  // The 4:4:4 source can hold odd sizes, so it is the chosen 4:2:2 that asks for
                  // an even width. The height may stay odd, hence the example 320x241 and not
                  // 320x240.
                  f.w->ui->Profile264GB->setChecked(true);
                  f.w->ui->Profile264DD->setCurrentText("High 4:2:2");
                  f.w->ui->ColorSpace264DD->setCurrentIndex(1);
              },
              {}, oddSizeText("321x241", "AVC", "4:2:2", "an even width", "320x241")}
      << Case{"HEVC 4:2:0 of a 321x241 source", OddYuv420,
              [](Fixture &f) { setEncoder(f, 1, f.w->ui->OutContainerx265DD, ".mkv"); }, {},
              oddSizeText("321x241", "HEVC", "4:2:0", EvenBoth, "320x240")}
      << Case{"AV1 of a 321x241 source", OddYuv420,
              [](Fixture &f) { setEncoder(f, 5, f.w->ui->OutContainerAV1DD, ".mkv"); }, {},
              oddSizeText("321x241", "AV1", "4:2:0", EvenBoth, "320x240")}
      << Case{"AV1 of a 321x241 4:4:4 source", OddYuv444,
              [](Fixture &f) { setEncoder(f, 5, f.w->ui->OutContainerAV1DD, ".mkv"); }, {},
              oddSizeText("321x241", "AV1", "4:2:0", EvenBoth, "320x240")}
      << Case{"AVC 4:2:2 of an 800x481 crop turned by 90 degrees", OddWide444,
              [](Fixture &f) {
                  // The crop has an even width and an odd height. Turning it by 90 degrees swaps
                  // them to 481x800, so the width is now odd and 4:2:2 refuses it. A check made
                  // before the rotation would let this case through.
                  crop(f, 800, 481, 0, 0);
                  f.w->ui->RotateGB->setChecked(true);
                  f.w->ui->AngleDD->setCurrentIndex(1);
                  f.w->ui->Profile264GB->setChecked(true);
                  f.w->ui->Profile264DD->setCurrentText("High 4:2:2");
                  f.w->ui->ColorSpace264DD->setCurrentIndex(1);
              },
              {}, oddSizeText("481x800", "AVC", "4:2:2", "an even width", "480x800")}
      << Case{"AVC of a 321x241 4:4:4 source stays 4:4:4", OddYuv444, [](Fixture &) {},
              Expected{"h264", 321, 241, "25/1", 25, {}, 0, {"pix_fmt=yuv444p"}, {}}}
      << Case{"VP9 of a 321x241 source", OddYuv420,
              [](Fixture &f) { setEncoder(f, 4, f.w->ui->OutContainerVPXDD, ".mkv"); },
              Expected{"vp9", 321, 241, "25/1", 25, {}, 0, {}, {}}}
      << Case{"a 321x241 source resized to 640x480", OddYuv420, [](Fixture &f) { resize(f, 640, 480); },
              Expected{"h264", 640, 480, "25/1", 25, {}, 0, {}, {}}}
      << Case{"an 801x481 source cropped to 800x480", OddWide420,
              [](Fixture &f) { crop(f, 800, 480, 0, 0); },
              Expected{"h264", 800, 480, "25/1", 25, {}, 0, {}, "crop=800:480:0:0"}};
    // clang-format on

    // The colour page converts in the script, at the source's size and
    // before ffmpeg's filters: ProRes's 4:2:2 needs an even width there,
    // whatever its profile, and its page offers no other sampling.
    const Source Odd444Width322{QStringLiteral("322x241"), QStringLiteral("25"), {"-c:v", "ffv1", "-pix_fmt", "yuv444p"}, QString(), QString()};
    // clang-format off
    c << Case{"ProRes with the colour page on, a 321x241 source", OddYuv444,
              [](Fixture &f) {
                  // The width of 321 is odd, so the conversion to 4:2:2 in the script is
                  // impossible and the job must be refused.
                  setEncoder(f, 2, f.w->ui->OutContainerProResDD, ".mov");
                  f.w->ui->ColorPropsGB->setChecked(true);
              },
              {},
              "The VapourSynth script would convert the 321x241 frames to 4:2:2 chroma sampling "
              "(YUV422P10), which needs an even width; the conversion comes before the crop and the "
              "resize of the FFmpeg filters. Switch off the \"Color Space Converter\" in the "
              "\"Colors\" tab of the VapourSynth filters, or use a source of such a size (for "
              "example 320x241)."}
      << Case{"ProRes with the colour page on, a 322x241 source", Odd444Width322,
              [](Fixture &f) {
                  // The counterpart that must pass: 322 is even, and the odd height of 241 does no
                  // harm in 4:2:2.
                  setEncoder(f, 2, f.w->ui->OutContainerProResDD, ".mov");
                  f.w->ui->ColorPropsGB->setChecked(true);
              },
              Expected{"prores", 322, 241, "25/1", 25, {}, 0, {"pix_fmt=yuv422p10le"}, {}}};
    // clang-format on

    // The crop is cut from the source, then the picture is resized.
    c << Case{"resize to 960x540 of a crop of the top left", Wide,
              [](Fixture &f) {
                  // Crop and resize are both on, and the reference chain applies them in this
                  // order. A job that resized first would show another part of the picture,
                  // although its size would still be 960x540.
                  crop(f, 640, 360, 0, 0);
                  resize(f, 960, 540);
              },
              Expected{"h264", 960, 540, "25/1", 25, {}, 0, {}, "crop=640:360:0:0,scale=960:540"}}
      << Case{"resize to 640x360 of a crop in the middle", Wide,
              [](Fixture &f) {
                  // The crop sits exactly in the middle of 800x480: (800 - 700) / 2 is 50 and (480
                  // - 400) / 2 is 40. An offset that was lost or swapped changes the picture but
                  // not its size, so only the comparison with the reference can tell.
                  crop(f, 700, 400, 50, 40);
                  resize(f, 640, 360);
              },
              Expected{"h264", 640, 360, "25/1", 25, {}, 0, {}, "crop=700:400:50:40,scale=640:360"}};

    // A video-only job writes its output in the video run; its failure is
    // the video encode's.
    // clang-format off
    c << Case{"a video-only job whose encode fails", Silent,
              [](Fixture &) { qputenv("MORVANTIX_VSPIPE_FAIL", "1"); }, {}, {},
              "Video encoding failed. Click \"Open\" below to see the associated process logs."};
    // clang-format on

    // An odd crop, which ffmpeg would cut a pixel smaller.
    // clang-format off
    c << Case{"a 641x361 crop", Wide, [](Fixture &f) { crop(f, 641, 361, 0, 0); }, {},
              "The crop size 641x361 cannot be cut exactly from pictures with 4:2:0 chroma "
              "sampling, which needs an even width and height; ffmpeg would cut 640x360 instead. "
              "Set an even crop size (for example 640x360) " + ResizeTab + "."};
    // clang-format on

    // HEVC profiles: Main 12 needs 12 bits; the other samplings of the
    // 4:2:0 profiles are encoded in x265's range extension profiles.
    // clang-format off
    c << Case{"HEVC Main 12 at 8 bits", Silent, [](Fixture &f) { hevcProfile(f, 2, 0, 0); }, {},
              "The Main 12 HEVC profile needs a 12-bit color depth, but the bit depth is 8-bit, "
              "which x265 encodes in a lower profile. Select \"12-bit\" as the bit depth, or choose "
              "the Main 10 profile for 10-bit video and Main for 8-bit video."}
      << Case{"HEVC Main 12 at 12 bits", Silent, [](Fixture &f) { hevcProfile(f, 2, 2, 0); },
              Expected{"hevc", 320, 240, "25/1", 25, {}, 0, {"pix_fmt=yuv420p12le", "profile=Rext"}, {}}}
      << Case{"HEVC Main 10 with 4:2:2 at 10 bits", Silent, [](Fixture &f) { hevcProfile(f, 1, 1, 1); },
              Expected{"hevc", 320, 240, "25/1", 25, {}, 0, {"pix_fmt=yuv422p10le", "profile=Rext"}, {}}}
      << Case{"HEVC Main with 4:4:4", Silent, [](Fixture &f) { hevcProfile(f, 0, 0, 2); },
              Expected{"hevc", 320, 240, "25/1", 25, {}, 0, {"pix_fmt=yuv444p", "profile=Rext"}, {}}};
    // clang-format on

    // Audio against the container, copied or encoded, on tiny clips: cells
    // that ffmpeg's muxers refuse (or write silent) are refused at "Add job"
    // with what to choose instead; TrueHD enters .mp4 with "-strict -2".
    auto tiny = [](const char *audioCodec) {
        // 64x36 keeps the many audio cases quick; the picture plays no part in them beyond its
        // size and codec.
        return Source{"64x36", "25", probefixture::x264(), "stereo", QString::fromLatin1(audioCodec)};
    };
    const Expected tinyOut{"h264", 64, 36, "25/1", 25, {}, 0, {}, {}};
    // Completes the small expected output with the audio codec as ffprobe names it and the number
    // of channels.
    auto withTrack = [tinyOut](const char *codec, int channels) {
        Expected e = tinyOut;
        e.audio = QString::fromLatin1(codec);
        e.channels = channels;
        return e;
    };
    // The container appears twice in the text, and both places are filled from the one argument.
    // The codec is given as the box shows it, such as "PCM" for a pcm_s16le track or "WMAV2" for
    // wmav2.
    auto notIn = [](const char *codec, const char *container, const char *choices) {
        return QStringLiteral("%1 audio codec isn't supported with the %2 output container. Choose "
                              "the %3 output container for this track, or encode the track to a "
                              "codec that %2 holds.")
            .arg(QString::fromLatin1(codec), QString::fromLatin1(container), QString::fromLatin1(choices));
    };
    // ffmpeg's TrueHD encoder is experimental and runs only when "-strict -2" allows it, so the
    // source clip needs the option too.
    const char *trueHd = "truehd -strict -2";
    // First of three ways for a track to reach the container: copied straight from the source.
    // encodedIn queues it to be encoded and copiedIn queues it to be copied; the container rules
    // must hold on each way.
    auto x264In = [](const char *container) {
        return withAudio(0, &MainWindowUi::OutContainerx264DD, container);
    };
    auto encodedIn = [](const char *encoder, const char *container) {
        // The pointers are captured by value and read when the case runs, long after cases() has
        // returned, so the callers must pass string literals.
        return Form([=](Fixture &f) {
            setEncoder(f, 0, f.w->ui->OutContainerx264DD, QString::fromLatin1(container));
            audioEncoded(f, QString::fromLatin1(encoder));
        });
    };
    auto copiedIn = [](const char *container) {
        return Form([=](Fixture &f) {
            setEncoder(f, 0, f.w->ui->OutContainerx264DD, QString::fromLatin1(container));
            f.w->ui->AudioCB->setChecked(true);
            f.w->ui->AudioDD->setCurrentIndex(1);
            // With the encoding group off, the queued track is copied. This has to be set before
            // queueAudio adds the row.
            f.w->ui->EncodingAudioGB->setChecked(false);
            f.queueAudio(f.w->ui->SelectInTxtBox->text(), 0);
        });
    };
    // clang-format off
    c << Case{"TrueHD copied into .mp4", tiny(trueHd), x264In(".mp4"), withTrack("truehd", 2)}
      << Case{"TrueHD queued and copied into .mp4", tiny(trueHd), copiedIn(".mp4"),
              withTrack("truehd", 2)}
      << Case{"TrueHD encoded into .mp4", tiny("aac"), encodedIn("TrueHD", ".mp4"),
              withTrack("truehd", 2)}
      << Case{"TrueHD copied into .mov", tiny(trueHd), x264In(".mov"), {},
              notIn("TrueHD", ".mov", ".mp4, .mkv or .ts")}
      << Case{"TrueHD copied into .avi", tiny(trueHd), x264In(".avi"), {},
              notIn("TrueHD", ".avi", ".mp4, .mkv or .ts")}
      << Case{"TrueHD copied into .asf", tiny(trueHd), x264In(".asf"), {},
              notIn("TrueHD", ".asf", ".mp4, .mkv or .ts")}
      << Case{"TrueHD queued and copied into .mov", tiny(trueHd), copiedIn(".mov"), {},
              notIn("TrueHD", ".mov", ".mp4, .mkv or .ts")}
      << Case{"TrueHD encoded into .mov", tiny("aac"), encodedIn("TrueHD", ".mov"), {},
              notIn("TrueHD", ".mov", ".mp4, .mkv or .ts")}
      << Case{"TrueHD encoded into .avi", tiny("aac"), encodedIn("TrueHD", ".avi"), {},
              notIn("TrueHD", ".avi", ".mp4, .mkv or .ts")}
      << Case{"TrueHD encoded into .asf", tiny("aac"), encodedIn("TrueHD", ".asf"), {},
              notIn("TrueHD", ".asf", ".mp4, .mkv or .ts")}
      << Case{"WMA copied into .mp4", tiny("wmav2"), x264In(".mp4"), {},
              notIn("WMAV2", ".mp4", ".mkv")}
      << Case{"WMA copied into .mov", tiny("wmav2"), x264In(".mov"), {},
              notIn("WMAV2", ".mov", ".mkv")}
      << Case{"WMA copied into .mkv", tiny("wmav2"), x264In(".mkv"), withTrack("wmav2", 2)}
      << Case{"PCM copied into .mp4", tiny("pcm_s16le"), x264In(".mp4"), {},
              notIn("PCM", ".mp4", ".mkv or .mov")}
      << Case{"PCM copied into .mov", tiny("pcm_s16le"), x264In(".mov"), withTrack("pcm_s16le", 2)}
      << Case{"ALAC copied into .ts", tiny("alac"), x264In(".ts"), {},
              notIn("ALAC", ".ts", ".mp4 or .mkv")}
      << Case{"ALAC copied into .mp4", tiny("alac"), x264In(".mp4"), withTrack("alac", 2)};
    // clang-format on

    // A downmix that the encoder takes, encoded for real.
    struct Downmix
    {
        // The item to choose in AudioEncoderDD, while codec below is the name ffprobe gives the
        // result: "AC3" here, "ac3" there.
        const char *encoder;
        const char *item; // DownmixDD
        const char *codec;
        // What ffprobe must count: 1 for Mono, 2 for Stereo, 6 for 5.1. The source is stereo, so
        // Mono and 5.1 really change the number of channels.
        int channels;
    };
    // clang-format off
    static const Downmix downmixes[] = {
        {"AAC", "Mono", "aac", 1},        {"AAC", "5.1", "aac", 6},
        {"MP3", "Mono", "mp3", 1},        {"MP3", "Stereo", "mp3", 2},
        {"AC3", "Mono", "ac3", 1},        {"AC3", "5.1", "ac3", 6},
        {"FLAC", "Mono", "flac", 1},      {"FLAC", "5.1", "flac", 6},
        {"Vorbis", "Mono", "vorbis", 1},  {"Vorbis", "5.1", "vorbis", 6},
        {"Opus", "Mono", "opus", 1},      {"Opus", "5.1", "opus", 6},
        {"DTS", "Mono", "dts", 1},        {"DTS", "5.1", "dts", 6},
        {"TrueHD", "Stereo", "truehd", 2}, {"TrueHD", "5.1", "truehd", 6},
    };
    // clang-format on
    for (const Downmix &d : downmixes) {
        // Case keeps only a pointer to its name, so the texts need an owner that outlives this
        // function. Each call of cases() adds names and removes none; growing the list moves the
        // array handles but not the characters they point to, so earlier names stay valid.
        static QList<QByteArray> names;
        names << QByteArray("downmix of ") + d.encoder + " to " + d.item;
        // The row is captured by copy because the loop variable is gone by the time the case runs.
        c << Case{names.last().constData(), tiny("aac"),
                  [d](Fixture &f) {
                      MainWindowUi *ui = f.w->ui;
                      setEncoder(f, 0, ui->OutContainerx264DD, ".mkv");
                      ui->AudioCB->setChecked(true);
                      ui->AudioDD->setCurrentIndex(1);
                      ui->EncodingAudioGB->setChecked(true);
                      ui->AudioEncoderDD->setCurrentText(QString::fromLatin1(d.encoder));
                      // Unlike audioEncoded, which turns the downmix off, this ticks it and picks
                      // the item before the track is queued.
                      ui->DownmixCB->setChecked(true);
                      ui->DownmixDD->setCurrentText(QString::fromLatin1(d.item));
                      f.queueAudio(f.w->ui->SelectInTxtBox->text(), 0);
                  },
                  withTrack(d.codec, d.channels)};
    }

    // HEVC profiles above the picture format are refused as Main 12 is.
    // clang-format off
    c << Case{"HEVC Main 10 at 8 bits", Silent, [](Fixture &f) { hevcProfile(f, 1, 0, 0); }, {},
              "The Main 10 HEVC profile needs a 10-bit color depth, but the bit depth is 8-bit, "
              "which x265 encodes in the Main profile. Select \"10-bit\" as the bit depth, or "
              "choose the Main profile for 8-bit video."}
      << Case{"HEVC Main 4:4:4 with 4:2:0 at 8 bits", Silent,
              [](Fixture &f) { hevcProfile(f, 3, 0, 0); }, {},
              "The Main 4:4:4 HEVC profile needs 4:4:4 (or 4:2:2) chroma sampling, but the sampling "
              "is 4:2:0, which x265 encodes in the Main profile. Select \"4:4:4\" as the chroma "
              "sampling, or choose the Main profile for 8-bit 4:2:0 video."}
      << Case{"HEVC Main 4:4:4 with 4:2:0 at 10 bits", Silent,
              [](Fixture &f) { hevcProfile(f, 3, 1, 0); }, {},
              "The Main 4:4:4 HEVC profile needs 4:4:4 (or 4:2:2) chroma sampling, but the sampling "
              "is 4:2:0, which x265 encodes in the Main 10 profile. Select \"4:4:4\" as the chroma "
              "sampling, or choose the Main 10 profile for 10-bit 4:2:0 video."}
      << Case{"HEVC Main 10 at 10 bits", Silent, [](Fixture &f) { hevcProfile(f, 1, 1, 0); },
              Expected{"hevc", 320, 240, "25/1", 25, {}, 0, {"pix_fmt=yuv420p10le", "profile=Main 10"}, {}}}
      << Case{"HEVC Main 4:4:4 with 4:4:4 at 8 bits", Silent, [](Fixture &f) { hevcProfile(f, 3, 0, 2); },
              Expected{"hevc", 320, 240, "25/1", 25, {}, 0, {"pix_fmt=yuv444p", "profile=Rext"}, {}}};
    // clang-format on

    // A switched-off profile group decides nothing, in the script either.
    c << Case{"HEVC profile group switched off again, colour page on",
              Source{"64x36", "25", probefixture::x264(), QString(), QString()},
              [](Fixture &f) {
                  // Asks for Main 4:4:4 at 12 bits in 4:4:4 and then switches the group off. The
                  // output must be plain 8-bit 4:2:0 in the Main profile, although the lists were
                  // set to something else. The colour page puts a conversion into the script as
                  // well, which must not follow the abandoned choice.
                  hevcProfile(f, 3, 2, 2);
                  f.w->ui->Profile265GB->setChecked(false);
                  f.w->ui->ColorPropsGB->setChecked(true);
              },
              Expected{"hevc", 64, 36, "25/1", 25, {}, 0, {"pix_fmt=yuv420p", "profile=Main"}, {}}};
    return c;
}

// ---- sources and outputs ----

QString makeSource(const QString &folder, const Source &s)
{
    // Many cases share a source, so each distinct clip is made once and its path handed out again.
    // The key holds every property of the clip but not the folder, so all callers must pass the
    // same one.
    static QHash<QString, QString> made;
    const QString key = QStringList{s.size, s.rate, s.video.join(' '), s.layout, s.audioCodec}.join('|');
    if (made.contains(key))
        return made.value(key);
    // The number of clips made so far gives the file its name: src0.mkv, src1.mkv and so on. It
    // grows only when a clip has been made.
    const QString path = QStringLiteral("%1/src%2.mkv").arg(folder).arg(made.size());
    QStringList args{"-f", "lavfi", "-i",
                     QStringLiteral("testsrc=size=%1:rate=%2:duration=1").arg(s.size, s.rate)};
    // clang-format off
    if (!s.layout.isEmpty())
        args << "-f" << "lavfi" << "-i" << probefixture::lavfiTone(440, 48000, s.layout);
    // The codec options come after both inputs because ffmpeg applies options to the file that
    // follows them; before an input they would describe that input.
    args << s.video;
    if (!s.layout.isEmpty())
        args << "-c:a" << s.audioCodec.split(' ');
    // The picture is already limited to 1 s by the generator; this limit on the output ends the
    // tone with it.
    args << "-t" << "1" << path;
    // clang-format on
    if (!testenv::runFfmpeg(args))
        return QString();
    // Only a finished clip is remembered. After a failure the path is empty, which the callers
    // check, and the next request tries again.
    made.insert(key, path);
    return path;
}

// The video and audio streams as ffprobe reports them, frames counted.
QJsonObject streamOf(const QJsonArray &streams, const QString &type)
{
    // The first stream of the type is taken. If there is none, the empty object yields "" and 0
    // for every value, which is just what Expected holds for an output without audio.
    for (const QJsonValue &v : streams) {
        if (v.toObject().value("codec_type").toString() == type)
            return v.toObject();
    }
    return {};
}

// Counting frames makes ffprobe decode the whole file, so nb_read_frames tells what can really be
// decoded. It arrives as text, and the callers convert or compare it as such. If ffprobe gives
// nothing usable, the array is empty and the codec check fails.
QJsonArray probeOutput(const QString &path)
{
    const QString out = testenv::runFfprobe(
        {"-v", "error", "-count_frames", "-show_entries",
         "stream=codec_type,codec_name,width,height,r_frame_rate,nb_read_frames,channels,pix_fmt,"
         "profile,color_space,color_transfer,color_primaries",
         "-of", "json", path});
    return QJsonDocument::fromJson(out.toUtf8()).object().value("streams").toArray();
}

// How closely the output shows the source passed through `chain` (dB).
double psnrAgainst(const QString &output, const QString &source, const QString &chain)
{
    QString log;
    // Input 0 is the output under test and input 1 the source, which goes through the chain first.
    // psnr needs two pictures of the same size, so the chain must end at the output's size. The
    // log level has to be info, because the average is printed there.
    testenv::runFfmpeg({"-loglevel", "info", "-i", output, "-i", source, "-lavfi",
                        "[1:v]" + chain + "[ref];[0:v][ref]psnr", "-f", "null", "-"},
                       &log);
    const QRegularExpressionMatch m = QRegularExpression("average:([0-9.]+|inf)").match(log);
    // No average means that the comparison did not run; 0 dB then fails the caller's limit instead
    // of passing by accident.
    if (!m.hasMatch())
        return 0;
    // "inf" stands for identical pictures and has no useful number, so it becomes 100, well above
    // the limit.
    return m.captured(1) == "inf" ? 100 : m.captured(1).toDouble();
}

// Used in failure messages, so that a job that was not added, or a wrong box, explains itself in
// the test log.
QString describe(const QList<MessageBoxRequest> &boxes)
{
    QStringList texts;
    for (const MessageBoxRequest &b : boxes)
        texts << QStringLiteral("\"%1\": %2").arg(b.title, b.text);
    return texts.join('\n');
}

} // namespace

// The class is itself the Fixture, so a case's form gets *this and works on the window the test
// has opened. QObject has to stay the first base for moc. The folder of source clips belongs to
// the class and outlives the single rows, which is what lets makeSource reuse clips.
class TestFormOutcomes : public QObject, private Fixture
{
    Q_OBJECT

    QTemporaryDir sources;

    // The checks return from this function alone, so code added after a call to it would still run
    // when one of them has failed.
    void checkOutput(const Expected &e, const QString &output, const QString &source)
    {
        const QJsonArray streams = probeOutput(output);
        const QJsonObject v = streamOf(streams, "video");
        QCOMPARE(v.value("codec_name").toString(), e.video);
        QCOMPARE(v.value("width").toInt(), e.width);
        QCOMPARE(v.value("height").toInt(), e.height);
        QCOMPARE(v.value("r_frame_rate").toString(), e.rate);
        QCOMPARE(v.value("nb_read_frames").toString().toInt(), e.frames);
        for (const QString &entry : e.extra) {
            // "pix_fmt=yuv420p" gives the key "pix_fmt". The key is put back in front of the value
            // found, so a failed comparison shows both entries in full.
            const QString key = entry.section('=', 0, 0);
            QCOMPARE(key + '=' + v.value(key).toString(), entry);
        }
        const QJsonObject a = streamOf(streams, "audio");
        QCOMPARE(a.value("codec_name").toString(), e.audio);
        QCOMPARE(a.value("channels").toInt(), e.channels);
        if (!e.audio.isEmpty()) // the audio decodes back
            QVERIFY2(a.value("nb_read_frames").toString().toInt() > 0, qPrintable(output));
        if (!e.reference.isEmpty()) {
            const double psnr = psnrAgainst(output, source, e.reference);
            // The encode is lossy, so the pictures are not expected to be equal; 30 dB leaves room
            // for that loss.
            QVERIFY2(psnr > 30, qPrintable(QStringLiteral("PSNR %1 dB").arg(psnr)));
        }
    }

    // The encodes are kept short.
    void fastestPresets()
    {
        MainWindowUi *ui = w->ui;
        for (QComboBox *presets : {ui->Preset264DD, ui->Preset265DD}) {
            // Looked up by its text and not by a fixed position. A missing item gives -1, which
            // would clear the box, so it is checked first.
            const int fastest = presets->findText("Ultra Fast");
            QVERIFY(fastest >= 0);
            presets->setCurrentIndex(fastest);
        }
        // The presets chosen above count only while their check boxes are ticked.
        ui->Preset264CB->setChecked(true);
        ui->Preset265CB->setChecked(true);
    }

private slots:
    void initTestCase() { QVERIFY(sources.isValid()); }
    void cleanup()
    {
        // One case sets this variable to make its encode fail. cleanup runs after every row,
        // failed ones included, so the rows that follow encode normally again.
        qunsetenv("MORVANTIX_VSPIPE_FAIL");
        close();
    }

    void outcome_data()
    {
        QTest::addColumn<int>("row");
        // Only the index goes into the table, which spares Case a metatype. It refers to the order
        // in which cases() returns its entries.
        const QList<Case> all = cases();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << i;
    }
    void outcome()
    {
        QFETCH(int, row);
        const Case c = cases().at(row);
        const QString source = makeSource(sources.path(), c.source);
        QVERIFY(!source.isEmpty());
        QVERIFY(openWithSource(source));
        w->ui->EnablePreviewCB->setChecked(false);
        // The output folder is created before the job is added, since ffmpeg does not make missing
        // folders.
        QDir().mkpath(QFileInfo(outputBase()).path());
        // Called before the case's form, so a case can still choose another preset.
        fastestPresets();
        c.form(*this);
        if (QTest::currentTestFailed())
            return;
        // Worked out after the form is set, because the case decides the container.
        const QString output = outputBase() + outputContainer(w->ui);
        // Taken right before "Add job": a refused job must leave the window exactly as it was, so
        // that the user can correct the one setting and try again.
        const Snapshot before = snapshot(*w);

        addJob();
        const QList<MessageBoxRequest> added = recordedMessageBoxes();
        if (!c.refusal.isEmpty()) {
            // Exactly one box: a second one would mean that the form went on checking, or reported
            // success, after the refusal.
            QVERIFY2(added.size() == 1, qPrintable(describe(added)));
            QCOMPARE(added.first().kind, int(CriticalBox));
            QCOMPARE(added.first().title, QStringLiteral("Morvantix error"));
            QCOMPARE(added.first().text, c.refusal);
            QCOMPARE(w->jobCount(), 0);
            QVERIFY(snapshot(*w) == before);
            return;
        }
        // Other boxes may come before the confirmation, so only the last one has to be "Added
        // job".
        QVERIFY2(w->jobCount() == 1 && added.last().title == "Added job", qPrintable(describe(added)));
        if (!c.logLine.isEmpty())
            QVERIFY2(startupwindow::logLines(*w).contains(c.logLine),
                     qPrintable(startupwindow::logLines(*w).join('\n')));

        // From here on the recorded boxes are those of the run, not the ones from adding the job.
        clearRecordedMessageBoxes();
        QVERIFY(queuerunfixture::runQueue(*w));
        const QString log = queuerunfixture::processLogText(w->jobIds->first());
        if (!c.failure.isEmpty()) {
            QCOMPARE(w->jobStatus(0), JobFailed);
            // The text may be any of the boxes shown during the run, while the job's status must
            // say that it failed.
            QVERIFY2(hooks->boxTexts().contains(c.failure), qPrintable(describe(recordedMessageBoxes())));
            return;
        }
        // On failure the end of the process log is printed, as that is where ffmpeg states its
        // error; the whole log would drown it.
        QVERIFY2(w->jobStatus(0) == JobFinished, qPrintable(log.right(3000)));
        checkOutput(c.out, output, source);
    }

    // A batch folder in a fresh window, as a user sets it: "Batch (folder)"
    // ticked, the folder chosen, AVC, "Add job", "Start". Every file's
    // sound reaches its output; a silent file beside them, with audio
    // turned on by a single source before, gives an output without sound.
    void batchFoldersKeepTheirSound_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<QStringList>("layouts"); // per file; "" is a silent file
        QTest::addColumn<bool>("audioBefore");
        QTest::newRow("two files with sound into .mp4") << ".mp4" << QStringList{"stereo", "mono"} << false;
        QTest::newRow("two files with sound into .mkv") << ".mkv" << QStringList{"stereo", "stereo"} << false;
        // An empty layout gives a file without audio. audioBefore opens "episode 1" on its own
        // first, which ticks the audio box before the batch is chosen.
        QTest::newRow("a silent file beside one with sound") << ".mkv" << QStringList{"stereo", ""} << true;
    }
    void batchFoldersKeepTheirSound()
    {
        QFETCH(QString, container);
        QFETCH(QStringList, layouts);
        QFETCH(bool, audioBefore);
        open();
        const QString folder = home->path() + QStringLiteral("/episodes");
        QVERIFY(QDir().mkpath(folder));
        for (int i = 0; i < layouts.size(); ++i) {
            Source s{"64x36", "25", probefixture::x264(), layouts[i], "aac"};
            const QString made = makeSource(sources.path(), s);
            QVERIFY(!made.isEmpty());
            // The clip is copied under a new name, as equal layouts share one cached file:
            // "stereo", "stereo" becomes two files made from the same clip.
            QVERIFY(QFile::copy(made, QStringLiteral("%1/episode %2.mkv").arg(folder).arg(i + 1)));
        }
        if (audioBefore) {
            QVERIFY(probe(QStringLiteral("%1/episode 1.mkv").arg(folder)));
            // Confirms that the single source has turned audio on; otherwise the row would not
            // reach the situation it is meant for.
            QVERIFY(w->ui->AudioCB->isChecked());
        }
        QVERIFY(probeBatch(folder));
        // All files must have been found before the settings are made; a file missed here would
        // otherwise show up later as a missing job.
        QCOMPARE(batchCount(), int(layouts.size()));
        w->ui->EnablePreviewCB->setChecked(false);
        fastestPresets();
        setEncoder(*this, 0, w->ui->OutContainerx264DD, container);
        const QString out = home->path() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(out));
        w->ui->SaveOutTxtBox->setText(QDir::toNativeSeparators(out));

        addJob();
        // A batch gives one job per file, the silent one included.
        QVERIFY2(w->jobCount() == int(layouts.size()), qPrintable(describe(recordedMessageBoxes())));
        clearRecordedMessageBoxes();
        QVERIFY(queuerunfixture::runQueue(*w));
        for (int i = 0; i < layouts.size(); ++i) {
            QCOMPARE(w->jobStatus(i), JobFinished);
            // Job i must belong to file i + 1, since its output is held against layouts[i].
            const QJsonArray streams = probeOutput(w->jobOutputs->at(i));
            QCOMPARE(streamOf(streams, "video").value("codec_name").toString(), QStringLiteral("h264"));
            const QJsonObject a = streamOf(streams, "audio");
            QCOMPARE(a.value("codec_name").toString(), layouts[i].isEmpty() ? QString() : QStringLiteral("aac"));
            // "" gives 0 channels, "mono" 1 and the remaining layout, stereo, 2.
            QCOMPARE(a.value("channels").toInt(), layouts[i].isEmpty() ? 0 : layouts[i] == "mono" ? 1
                                                                                                  : 2);
        }
    }

    // A copied track titled in the Audio tab, as a user adds it: the title
    // reaches the output in the tag its container keeps it in (the
    // handler's name in MP4, MOV and 3GP). The containers that keep no
    // track title refuse the job (tst_jobcreation).
    void trackTitlesReachTheOutput_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("tagName");
        // clang-format off
        QTest::newRow(".mp4") << ".mp4" << "handler_name";
        QTest::newRow(".mov") << ".mov" << "handler_name";
        QTest::newRow(".3gp") << ".3gp" << "handler_name";
        QTest::newRow(".mkv") << ".mkv" << "title";
        QTest::newRow(".avi") << ".avi" << "title";
        // clang-format on
    }
    void trackTitlesReachTheOutput()
    {
        QFETCH(QString, container);
        QFETCH(QString, tagName);
        const QString source = makeSource(sources.path(), Source{"64x36", "25", probefixture::x264(), "stereo", "aac"});
        QVERIFY(!source.isEmpty());
        QVERIFY(openWithSource(source));
        w->ui->EnablePreviewCB->setChecked(false);
        fastestPresets();
        MainWindowUi *ui = w->ui;
        setEncoder(*this, 0, ui->OutContainerx264DD, container);
        ui->AudioCB->setChecked(true);
        ui->AudioDD->setCurrentIndex(1);
        // The track is copied, so the aac expected below is the source's own stream and the title
        // is the only thing added.
        ui->EncodingAudioGB->setChecked(false);
        ui->AudioTitleCB->setChecked(true);
        // Typed before queueAudio, so that the title goes into the queue with the track.
        ui->AudioTitleTxtBox->setText(QStringLiteral("Commentary"));
        queueAudio(ui->SelectInTxtBox->text(), 0);

        addJob();
        QVERIFY2(w->jobCount() == 1, qPrintable(describe(recordedMessageBoxes())));
        QVERIFY(queuerunfixture::runQueue(*w));
        QCOMPARE(w->jobStatus(0), JobFinished);
        // ffprobe prints the codec and the one requested tag on a line, separated by a comma. If
        // the title were kept under another tag, the line would lack "Commentary".
        const QString tags = testenv::runFfprobe({"-v", "error", "-select_streams", "a", "-show_entries",
                                                  "stream=codec_name:stream_tags=" + tagName, "-of", "csv=p=0",
                                                  outputBase() + container});
        QCOMPARE(tags.trimmed(), QStringLiteral("aac,Commentary"));
    }

    // The bit rates the DTS encoder opens with, for the layouts a probe
    // names (without "(side)") and the rates it runs at: ffmpeg opens at the
    // least rate of the range and refuses one below it.
    void dtsBitrates_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("sampleRate");
        // 17 layouts at two rates, plus stereo at 32000 Hz, make 35 rows.
        for (const char *layout : {"mono", "stereo", "2.1", "3.0", "3.0(back)", "quad", "quad(side)",
                                   "4.0", "5.0", "5.0(side)", "4.1", "5.1", "5.1(side)", "6.0",
                                   "6.1", "7.1", "7.1(wide)"}) {
            // clang-format off
            for (int rate : {44100, 48000})
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(layout).arg(rate))) << QString::fromLatin1(layout) << rate;
            // clang-format on
        }
        QTest::newRow("stereo at 32000") << "stereo" << 32000;
    }
    void dtsBitrates()
    {
        QFETCH(QString, layout);
        QFETCH(int, sampleRate);
        // The range is looked up by the name a probe gives, so "5.1(side)" becomes "5.1" and
        // "3.0(back)" stays as it is. ffmpeg itself still gets the full layout name, so the range
        // must fit both variants.
        const QString probed = QString(layout).remove("(side)");
        const DtsLayout dts = dtsEncoderLayout(probed, "0");
        const BitrateRange range = dtsBitrateRange(dts, dtsEncoderSampleRate(QString::number(sampleRate) + "Hz"));
        // An empty range would mean that the encoder does not take the layout; each layout listed
        // here is one it does.
        QVERIFY(!range.isEmpty());
        // Runs the real encoder on 0.05 s of sound and throws the result away. It is true when
        // ffmpeg succeeds, that is, when the encoder opened at this bit rate.
        auto opens = [&](int kbps) {
            return testenv::runFfmpeg(
                {"-f", "lavfi", "-i",
                 QStringLiteral("sine=sample_rate=%1:duration=0.05,aformat=channel_layouts=%2")
                     .arg(sampleRate)
                     .arg(layout),
                 "-c:a", "dca", "-strict", "-2", "-b:a", QString::number(kbps) + "k", "-f", "null", "-"});
        };
        QVERIFY2(opens(range.minKbps), qPrintable(QString::number(range.minKbps)));
        QVERIFY2(opens(range.maxKbps), qPrintable(QString::number(range.maxKbps)));
        // The lower end must be exact: for stereo at 48000 Hz the range starts at 271, so 271 has
        // to open and 270 must not. A range that starts at 32 has no such neighbour to test.
        if (range.minKbps > 32)
            QVERIFY2(!opens(range.minKbps - 1), qPrintable(QString::number(range.minKbps - 1)));
    }

    // libopus takes every layout once the layout filter has run.
    void opusLayouts_data()
    {
        QTest::addColumn<QString>("layout");
        for (const char *layout : {"mono", "stereo", "2.1", "3.0", "quad(side)", "4.0", "5.0(side)",
                                   "5.1(side)", "6.0", "6.1(back)", "7.1(wide)", "hexagonal"})
            QTest::newRow(layout) << QString::fromLatin1(layout);
    }
    void opusLayouts()
    {
        QFETCH(QString, layout);
        QString log;
        // The tone is brought into the layout first, then passes through the filter that jobs use
        // for Opus, and is encoded for real. "(side)" and other variants keep their full names,
        // because they are what the filter has to deal with.
        QVERIFY2(testenv::runFfmpeg({"-f", "lavfi", "-i",
                                     "sine=duration=0.05,aformat=channel_layouts=" + layout,
                                     "-filter:a:0", opusLayoutFilter(), "-c:a:0", "libopus", "-f",
                                     "null", "-"},
                                    &log),
                 qPrintable(log));
    }

    // A copied H.264 stream from Matroska enters ".avi" with its bitstream
    // filter and frame rate, and keeps every frame. (HEVC goes into no
    // container that needs the filter: ".ts" converts by itself and ".avi"
    // is not offered for it.)
    void copiedVideoIntoAvi()
    {
        const QString encoder = QStringLiteral("libx264");
        const QString codec = QStringLiteral("h264");
        // The clip is first written to Matroska, which stores H.264 with length prefixes and not
        // as Annex B. Only then does the filter have something to convert.
        const QString mkv = sources.filePath(codec + ".mkv");
        const QString avi = sources.filePath(codec + ".avi");
        QVERIFY(testenv::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1",
                                    "-c:v", encoder, "-pix_fmt", "yuv420p", mkv}));
        // The filter's name comes from the program's own function and is used as it is below, so
        // both the choice and its effect are tested.
        const QString filter = annexBFilter(codec, ".avi");
        QVERIFY(!filter.isEmpty());
        QVERIFY(copiedVideoNeedsFrameRate(".avi"));
        QString log;
        // Nothing is encoded again here: the filter rewrites the packets, and the rate is given
        // explicitly for the copied stream.
        QVERIFY2(testenv::runFfmpeg({"-i", mkv, "-c:v", "copy", "-bsf:v", filter, "-r",
                                     exactFrameRate("25"), avi},
                                    &log),
                 qPrintable(log));
        const QJsonObject v = streamOf(probeOutput(avi), "video");
        QCOMPARE(v.value("codec_name").toString(), codec);
        QCOMPARE(v.value("r_frame_rate").toString(), QStringLiteral("25/1"));
        // 1 s at 25 frames per second: all 25 frames must still decode after the copy.
        QCOMPARE(v.value("nb_read_frames").toString(), QStringLiteral("25"));
    }

    // Every transfer item of the ProRes colour list is one the metadata
    // filter knows.
    void proResTransfers()
    {
        // A short real ProRes clip, because the metadata filter works on ProRes streams and would
        // refuse others.
        const QString clip = sources.filePath("prores.mov");
        QVERIFY(testenv::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:duration=0.1", "-c:v",
                                    "prores_ks", clip}));
        // A window of its own, used just for its list; no job is added here and the fixture's
        // window is not needed.
        auto w = startupwindow::makeWindow();
        const QComboBox *transfers = w->ui->TransferProResDD;
        for (int i = 0; i < transfers->count(); ++i) {
            // The item's text is not always the filter's name for it: SMPTE170m, for one, is
            // written as bt709.
            const QString name = proResTransferName(transfers->itemText(i));
            QString log;
            // The stream is copied through the filter and thrown away. ffmpeg fails on a transfer
            // name the filter does not know, so a new list item without a valid name is caught
            // here, and the message says which one.
            QVERIFY2(testenv::runFfmpeg({"-i", clip, "-c:v", "copy", "-bsf:v",
                                         "prores_metadata=color_trc=" + name, "-f", "null", "-"},
                                        &log),
                     qPrintable(name + ": " + log));
        }
    }
};

QTEST_MAIN(TestFormOutcomes)
#include "tst_formoutcomes.moc"
