// The check of a finished output with the real ffprobe, on clips made with
// lavfi: whole outputs pass, outputs whose video is cut short (also when
// their audio is whole), too long, without video or unreadable do not; a
// source of unknown duration is held to the frames the encoder reported,
// and a source whose audio outlasts its video to the length of that video.
// Long outputs in every container the program writes are whole; sources
// without a known length are counted; the audio and subtitle tracks that a
// pass maps must be in the output; an output of a cut clip that does not play
// as the cut is told apart, in every container.
#include "testenv.h"

#include "engine/outputcheck.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

QString lavfiVideo(const QString &seconds)
{
    return QStringLiteral("testsrc2=size=160x120:rate=25:duration=") + seconds;
}

QString lavfiTone(const QString &seconds)
{
    return QStringLiteral("sine=frequency=440:duration=") + seconds;
}

const QStringList x264{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
// x264 with B-frames, which AVI and ASF store without presentation times.
const QStringList x264B{"-c:v", "libx264", "-preset", "medium", "-bf", "3", "-pix_fmt", "yuv420p"};

QString tinyVideo(const QString &seconds)
{
    return QStringLiteral("testsrc2=size=64x36:rate=25:duration=") + seconds;
}

// Makes the stated duration of a Matroska file 100 hours (its Duration
// element, in milliseconds, an 8-byte float).
bool claimHundredHours(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray data = file.readAll();
    const int at = int(data.indexOf(QByteArray("\x44\x89\x88", 3)));
    if (at < 0)
        return false;
    const double ms = 100.0 * 3600 * 1000;
    quint64 bits = 0;
    memcpy(&bits, &ms, sizeof bits);
    qToBigEndian(bits, data.data() + at + 3);
    file.seek(0);
    return file.write(data) == data.size();
}

} // namespace

class TestOutputCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir clips;

    QString clip(const QString &name) const { return clips.filePath(name); }

    bool make(const QString &name, const QStringList &inputs, const QStringList &extra)
    {
        return !testenv::makeClip(clip(name), inputs, extra).isEmpty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(clips.isValid());
        const QStringList flac{"-c:a", "flac"};
        QVERIFY(make("av4.mkv", {lavfiVideo("4"), lavfiTone("4")}, x264 + flac));
        QVERIFY(make("cut.mkv", {lavfiVideo("1.2"), lavfiTone("4")}, x264 + flac));
        QVERIFY(make("cut.mp4", {lavfiVideo("1.2"), lavfiTone("4")}, x264 + QStringList{"-c:a", "aac"}));
        // B-frames in a stream whose timestamps do not start at 0.
        QVERIFY(make("av4.ts", {lavfiVideo("4"), lavfiTone("4")},
                     {"-c:v", "libx264", "-preset", "medium", "-bf", "3", "-c:a", "aac"}));
        QVERIFY(make("short1.mkv", {lavfiVideo("4")}, x264 + QStringList{"-frames:v", "99"}));
        QVERIFY(make("short3.mkv", {lavfiVideo("4")}, x264 + QStringList{"-frames:v", "97"}));
        QVERIFY(make("tone.mka", {lavfiTone("4")}, flac));
        QVERIFY(make("v2a3.mkv", {lavfiVideo("2"), lavfiTone("3")}, x264 + flac));
        QVERIFY(make("v2.mkv", {lavfiVideo("2")}, x264));
        QVERIFY(make("v1.mkv", {lavfiVideo("1")}, x264));
        // The encode of a 4 s source cut short.
        QVERIFY(make("f30.mkv", {tinyVideo("1.2")}, x264));
        QFile junk(clip("junk.mkv"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a video\n");
    }

    void judgesTheOutput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("durationMs"); // -1: the source's duration is unknown
        QTest::addColumn<int>("reportedFrames");
        QTest::addColumn<QString>("problem"); // what the problem starts with; empty: whole
        // The video shown shorter than the source: only then may the output go.
        QTest::addColumn<bool>("videoShort");
        // clang-format off
        QTest::newRow("whole")                                  << "av4.mkv"    << ""         << 4000 << 0   << ""                                                     << false;
        QTest::newRow("whole, MPEG-TS with B-frames")           << "av4.ts"     << ""         << 4000 << 0   << ""                                                     << false;
        QTest::newRow("one frame short")                        << "short1.mkv" << ""         << 4000 << 0   << ""                                                     << false;
        QTest::newRow("three frames short")                     << "short3.mkv" << ""         << 4000 << 0   << "output is 3.9 s long, the source 4.0 s"               << true;
        QTest::newRow("video cut short, audio whole")           << "cut.mkv"    << ""         << 4000 << 0   << "output is 1.2 s long, the source 4.0 s"               << true;
        QTest::newRow("video cut short, audio whole, MP4")      << "cut.mp4"    << ""         << 4000 << 0   << "output is 1.2 s long, the source 4.0 s"               << true;
        QTest::newRow("longer than the source")                 << "av4.mkv"    << ""         << 2000 << 0   << "output is 4.0 s long, the source 2.0 s"               << false;
        QTest::newRow("no video")                               << "tone.mka"   << ""         << 4000 << 0   << "output has no readable video stream"                  << false;
        QTest::newRow("not a media file")                       << "junk.mkv"   << ""         << 4000 << 0   << "output cannot be read ("                              << false;
        QTest::newRow("missing")                                << "gone.mkv"   << ""         << 4000 << 0   << "output cannot be read (the file does not exist)"      << false;
        QTest::newRow("unknown duration, the frames reported")  << "av4.mkv"    << ""         << -1   << 100 << ""                                                     << false;
        QTest::newRow("unknown duration, frames missing")       << "cut.mkv"    << ""         << -1   << 100 << "output has 30 video frames, the encoder reported 100" << true;
        QTest::newRow("unknown duration, nothing reported")     << "v1.mkv"     << ""         << -1   << 0   << ""                                                     << false;
        QTest::newRow("source's audio outlasts its video")      << "v2.mkv"     << "v2a3.mkv" << 3000 << 0   << ""                                                     << false;
        QTest::newRow("source's audio outlasts its video, output short")
                                                                << "v1.mkv"     << "v2a3.mkv" << 3000 << 0   << "output is 1.0 s long, the source 3.0 s"               << true;
        // clang-format on
    }
    void judgesTheOutput()
    {
        QFETCH(QString, output);
        QFETCH(QString, source);
        QFETCH(int, durationMs);
        QFETCH(int, reportedFrames);
        QFETCH(QString, problem);
        QFETCH(bool, videoShort);
        OutputExpectation expected;
        if (durationMs >= 0)
            expected.duration = QTime(0, 0).addMSecs(durationMs);
        expected.frameRate = 25;
        expected.reportedFrames = reportedFrames;
        const OutputVerdict verdict = runOutputCheck(
            QStringLiteral("ffprobe"), {clip(output), source.isEmpty() ? QString() : clip(source), expected, {}});
        QVERIFY(verdict.checked);
        if (problem.isEmpty())
            QCOMPARE(verdict.problem, QString());
        else
            QVERIFY2(verdict.problem.startsWith(problem), qPrintable(verdict.problem));
        QCOMPARE(verdict.videoShort, videoShort);
        QCOMPARE(verdict.longerThanSource, QString());
    }
    // Outputs longer than the part of the file that is read, in every
    // container the program writes: whole ones pass, cut ones do not.
    void longOutputsInEveryContainer_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("codec");
        const QStringList vp8{"-c:v", "libvpx", "-deadline", "realtime", "-b:v", "100k"};
        const QStringList theora{"-c:v", "libtheora"};
        for (const char *extension : {".mp4", ".mkv", ".mov", ".ts", ".avi", ".asf", ".flv", ".3gp"})
            QTest::newRow(extension) << QString::fromLatin1(extension) << x264B;
        QTest::newRow(".webm") << ".webm" << vp8;
        QTest::newRow(".ogv") << ".ogv" << theora;
    }
    void longOutputsInEveryContainer()
    {
        QFETCH(QString, extension);
        QFETCH(QStringList, codec);
        const QString whole = "long30" + extension;
        const QString cut = "long12" + extension;
        QVERIFY(make(whole, {tinyVideo("30")}, codec));
        QVERIFY(make(cut, {tinyVideo("12")}, codec));
        OutputExpectation expected;
        expected.duration = QTime(0, 0, 30);
        expected.frameRate = 25;
        QCOMPARE(checkFinishedOutput("ffprobe", clip(whole), QString(), expected), QString());
        QCOMPARE(checkFinishedOutput("ffprobe", clip(cut), QString(), expected),
                 QStringLiteral("output is 12.0 s long, the source 30.0 s"));
    }

    // A source whose duration is not known (a raw stream, a Matroska file
    // written through a pipe, one whose stated duration is 100 hours, which
    // the stored duration cannot hold) is counted: an output cut short
    // fails although the encoder reported only the frames it was given.
    void sourceOfUnknownLength_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("lengthKnown");
        const QString cut = "output is 1.2 s long, the source 4.0 s";
        // clang-format off
        for (const char *kind : {"raw.h264", "piped.mkv", "hundred-hours.mkv"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, cut short").arg(kind))) << kind << "f30.mkv"  << cut << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, whole").arg(kind)))     << kind << "f100.mkv" << ""  << true;
        }
        QTest::newRow("source gone: the encoder's report")               << "gone.h264" << "f30.mkv" << ""  << false;
        // clang-format on
    }
    void sourceOfUnknownLength()
    {
        QFETCH(QString, source);
        QFETCH(QString, output);
        QFETCH(QString, problem);
        QFETCH(bool, lengthKnown);
        if (!QFile::exists(clip("f100.mkv"))) {
            QVERIFY(make("raw.h264", {tinyVideo("4")}, x264 + QStringList{"-f", "h264"}));
            QVERIFY(make("f100.mkv", {tinyVideo("4")}, x264));
            QVERIFY(make("hundred-hours.mkv", {tinyVideo("4")}, x264));
            QVERIFY(claimHundredHours(clip("hundred-hours.mkv")));
            QVERIFY(testenv::runFfprobe({"-v", "error", "-show_entries", "format=duration", "-of",
                                         "csv=p=0", clip("hundred-hours.mkv")})
                        .startsWith("360000"));
            QProcess piped;
            piped.setStandardOutputFile(clip("piped.mkv"));
            piped.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", tinyVideo("4"), "-c:v",
                                   "libx264", "-preset", "ultrafast", "-f", "matroska", "pipe:1"});
            QVERIFY(piped.waitForFinished(60000));
            QVERIFY(testenv::runFfprobe({"-v", "error", "-show_entries", "format=duration", "-of",
                                         "csv=p=0", clip("piped.mkv")})
                        .trimmed()
                    == "N/A");
        }
        OutputExpectation expected; // no duration
        expected.frameRate = 25;
        expected.reportedFrames = 30; // what the encoder was fed
        const OutputVerdict verdict = runOutputCheck("ffprobe", {clip(output), clip(source), expected, {}});
        QVERIFY(verdict.checked);
        QCOMPARE(verdict.problem, problem);
        QCOMPARE(verdict.sourceLengthKnown, lengthKnown);
    }

    // A clip trimmed with an edit list holds more frames than it shows; its
    // copy keeps them all.
    void copyOfATrimmedClip()
    {
        QVERIFY(make("full.mp4", {tinyVideo("6")}, x264 + QStringList{"-g", "100"}));
        QVERIFY(testenv::runFfmpeg({"-ss", "1.3", "-i", clip("full.mp4"), "-t", "2.7", "-c", "copy",
                                    clip("trim.mp4")}));
        QVERIFY(testenv::runFfmpeg({"-i", clip("trim.mp4"), "-map", "0", "-c", "copy", clip("trim.mkv")}));
        OutputExpectation expected;
        expected.duration = QTime(0, 0, 2, 700);
        expected.frameRate = 25;
        const OutputVerdict copy = runOutputCheck("ffprobe", {clip("trim.mkv"), clip("trim.mp4"), expected, {}});
        QCOMPARE(copy.problem, QString());
        // Whole, but it shows the frames that the source's edit list hides.
        QCOMPARE(copy.longerThanSource, QStringLiteral("the output is 4.0 s long, the source plays 2.7 s"));
        const OutputVerdict cut = runOutputCheck("ffprobe", {clip("f30.mkv"), clip("trim.mp4"), expected, {}});
        QCOMPARE(cut.problem, QStringLiteral("output is 1.2 s long, the source 2.7 s"));
        QVERIFY(cut.videoShort);
    }

    // A clip cut away from a key frame with its sound, as cutting tools cut
    // (6 s of H.264 and AAC, a key frame every 4 s, cut at 1.3 s to 2.7 s
    // without encoding): the file holds the frames and the sound before the
    // cut, and its edit lists hide them. The pass that writes a job's output
    // from it, in every container the form offers: an encode's (the video
    // pass's picture, the source's audio copied or encoded) or a "Muxing"
    // job's (picture and audio from the source). Into a container without
    // edit lists the copied audio brings the sound the cut hides, before the
    // picture, and a copied picture the frames it hides: such an output is
    // whole, but only the source plays as the cut says, and the verdict
    // tells it apart, judging every track. An output that plays as the
    // source has no such word.
    void trimmedClipInEveryContainer_data()
    {
        QTest::addColumn<int>("seconds"); // of the cut clip
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("muxing"); // the picture is copied from the source
        QTest::addColumn<QStringList>("audio");
        QTest::addColumn<QString>("longer"); // the verdict's longerThanSource
        const QStringList copy{"-c:a", "copy"};
        const QStringList aac{"-c:a", "aac"};
        const QString early = "the output is 3.8 s long, the source plays 2.8 s; its audio track 1 starts "
                              "1.0 s before the picture";
        const QString longer = "the output is %1 s long, the source plays 2.8 s";
        struct Container
        {
            const char *extension;
            QString encodeCopied; // an encode's verdict with the audio copied
            QString muxed;        // a "Muxing" job's with the audio copied
            QString muxedEncoded; // and with the audio encoded
        };
        // clang-format off
        const QList<Container> containers{
            {".mp4", "", "", ""},
            {".mkv", early, longer.arg("4.1"), longer.arg("4.1")},
            {".mov", "", "", ""},
            {".ts", early, longer.arg("4.1"), longer.arg("4.1")},
            {".avi", longer.arg("3.8"), longer.arg("4.1"), longer.arg("4.2")},
            {".asf", early, longer.arg("4.1"), longer.arg("4.1")},
            {".flv", early, longer.arg("4.1"), longer.arg("4.1")},
            {".3gp", "", "", ""}};
        // clang-format on
        for (const Container &c : containers) {
            const QString into = QStringLiteral(" into %1, audio ").arg(c.extension);
            QTest::newRow(qPrintable("AVC" + into + "copied")) << 3 << c.extension << false << copy << c.encodeCopied;
            QTest::newRow(qPrintable("AVC" + into + "encoded")) << 3 << c.extension << false << aac << QString();
            QTest::newRow(qPrintable("Muxing" + into + "copied")) << 3 << c.extension << true << copy << c.muxed;
            QTest::newRow(qPrintable("Muxing" + into + "encoded")) << 3 << c.extension << true << aac << c.muxedEncoded;
        }
        QTest::newRow("VP9 into .webm, audio encoded")
            << 3 << ".webm" << false << QStringList{"-c:a", "libopus"} << QString();
        QTest::newRow("Theora into .ogv, audio encoded")
            << 3 << ".ogv" << false << QStringList{"-c:a", "libvorbis"} << QString();
        // A cut of 30 s: of an output longer than the part of the file that is
        // read, where each track starts is read otherwise.
        const QString earlyLong = "the output is 31.1 s long, the source plays 30.1 s; its audio track 1 starts "
                                  "1.0 s before the picture";
        // clang-format off
        const QList<std::pair<const char *, QString>> longOnes{
            {".mp4", ""}, {".mkv", earlyLong}, {".mov", ""}, {".ts", earlyLong},
            {".avi", "the output is 31.1 s long, the source plays 30.1 s"}, {".asf", earlyLong}, {".flv", earlyLong},
            {".3gp", ""}};
        // clang-format on
        for (const auto &[extension, copied] : longOnes) {
            const QString into = QStringLiteral(" into %1, audio ").arg(extension);
            QTest::newRow(qPrintable("30 s, AVC" + into + "copied")) << 30 << extension << false << copy << copied;
            QTest::newRow(qPrintable("30 s, AVC" + into + "encoded")) << 30 << extension << false << aac << QString();
        }
    }
    void trimmedClipInEveryContainer()
    {
        QFETCH(int, seconds);
        QFETCH(QString, extension);
        QFETCH(bool, muxing);
        QFETCH(QStringList, audio);
        QFETCH(QString, longer);
        const bool short3 = seconds == 3;
        const QString source = clip(QStringLiteral("cut-av-%1.mp4").arg(seconds));
        if (!QFile::exists(source)) {
            const QString whole = clip(QStringLiteral("whole-av-%1.mp4").arg(seconds));
            QVERIFY(testenv::runFfmpeg({"-f", "lavfi", "-i",
                                        short3 ? "testsrc=size=320x240:rate=25" : "testsrc=size=64x36:rate=25",
                                        "-f", "lavfi", "-i", "sine", "-t", short3 ? "6" : "40", "-c:v", "libx264",
                                        "-g", "100", "-keyint_min", "100", "-c:a", "aac", whole}));
            QVERIFY(testenv::runFfmpeg(
                {"-ss", "1.3", "-i", whole, "-t", short3 ? "2.7" : "30", "-c", "copy", source}));
        }
        // The video pass's picture: the frames the source shows, encoded.
        QStringList picture = x264;
        if (extension == ".webm")
            picture = {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-b:v", "100k"};
        else if (extension == ".ogv")
            picture = {"-c:v", "libtheora"};
        const QString temp = clip(QStringLiteral("cut-picture-%1-%2.mkv").arg(picture.at(1)).arg(seconds));
        if (!QFile::exists(temp))
            QVERIFY(testenv::runFfmpeg(QStringList{"-i", source, "-map", "0:v"} + picture + QStringList{temp}));
        const QString output = clip("cut-" + QString(QTest::currentDataTag()).replace(' ', '-') + extension);
        // As the job's lists give them (H.264 enters AVI as Annex B).
        const QStringList avi = extension == ".avi" ? QStringList{"-bsf:v", "h264_mp4toannexb", "-r", "25"}
                                                    : QStringList();
        const QStringList pass = (muxing ? QStringList{"-i", source, "-map", "v:0", "-c:v", "copy"} + avi
                                               + QStringList{"-map", "a:0"}
                                         : QStringList{"-i", temp, "-i", source, "-map", "0:v?", "-c:v", "copy"}
                                               + avi + QStringList{"-map", "1:a?"})
                                 + audio + QStringList{output};
        QVERIFY(testenv::runFfmpeg(pass));
        // The job's duration: the one the source states, as its probe stores it.
        const double stated = testenv::runFfprobe({"-v", "error", "-show_entries", "format=duration", "-of",
                                                   "csv=p=0", source})
                                  .toDouble();
        QVERIFY(qAbs(stated - (short3 ? 2.7 : 30)) < 0.2);
        OutputExpectation expected;
        expected.duration = QTime(0, 0).addMSecs(qRound(stated * 1000));
        expected.frameRate = 25;
        const OutputVerdict verdict = runOutputCheck("ffprobe", {output, source, expected, pass});
        QVERIFY(verdict.checked);
        QCOMPARE(verdict.problem, QString());
        QCOMPARE(verdict.longerThanSource, longer);
    }

    // The audio and subtitle tracks that the pass maps: each must be in the
    // output, readable, and the audio must reach the video's end unless its
    // source track is shorter.
    void tracksThePassAskedFor_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("maps");
        QTest::addColumn<QString>("problem");
        const QStringList audio{"-map", "0:v?", "-map", "1:a?"};
        const QStringList firstAudio{"-map", "0:v?", "-map", "1:a:0"};
        const QStringList subtitles{"-map", "0:v?", "-map", "1:s?"};
        // clang-format off
        QTest::newRow("audio there")                         << "t-av.mkv"   << "t-av.mkv"   << audio      << "";
        QTest::newRow("audio missing")                       << "t-v.mkv"    << "t-av.mkv"   << audio      << "output has no audio track 1";
        QTest::newRow("audio missing, named track")          << "t-v.mkv"    << "t-av.mkv"   << firstAudio << "output has no audio track 1";
        QTest::newRow("second audio missing")                << "t-av.mkv"   << "t-aav.mkv"  << audio      << "output has no audio track 2";
        QTest::newRow("audio cut short")                     << "t-acut.mkv" << "t-av.mkv"   << audio      << "output's audio track 1 ends before 20.0 s, the video at 30.0 s";
        QTest::newRow("audio as short as its source")        << "t-acut.mkv" << "t-acut.mkv" << audio      << "";
        QTest::newRow("source without audio: nothing asked") << "t-v.mkv"    << "t-v.mkv"    << audio      << "";
        QTest::newRow("subtitles there")                     << "t-vs.mkv"   << "t-vs.mkv"   << subtitles  << "";
        QTest::newRow("subtitles missing")                   << "t-v.mkv"    << "t-vs.mkv"   << subtitles  << "output has no subtitle track 1";
        // clang-format on
    }
    void tracksThePassAskedFor()
    {
        QFETCH(QString, output);
        QFETCH(QString, source);
        QFETCH(QStringList, maps);
        QFETCH(QString, problem);
        if (!QFile::exists(clip("t-vs.mkv"))) {
            const QStringList flac{"-c:a", "flac"};
            QVERIFY(make("t-v.mkv", {tinyVideo("30")}, x264));
            QVERIFY(make("t-av.mkv", {tinyVideo("30"), lavfiTone("30")}, x264 + flac));
            QVERIFY(make("t-acut.mkv", {tinyVideo("30"), lavfiTone("12")}, x264 + flac));
            QVERIFY(make("t-aav.mkv", {tinyVideo("30"), lavfiTone("30"), lavfiTone("30")},
                         x264 + flac + QStringList{"-map", "0", "-map", "1", "-map", "2"}));
            QFile srt(clip("t.srt"));
            QVERIFY(srt.open(QIODevice::WriteOnly));
            srt.write("1\n00:00:01,000 --> 00:00:02,000\nHello\n\n");
            srt.close();
            QVERIFY(testenv::runFfmpeg({"-i", clip("t-v.mkv"), "-i", clip("t.srt"), "-map", "0",
                                        "-map", "1", "-c", "copy", "-c:s", "srt", clip("t-vs.mkv")}));
        }
        OutputExpectation expected;
        expected.duration = QTime(0, 0, 30);
        expected.frameRate = 25;
        const QStringList pass = QStringList{"-i", clip("temp.mkv"), "-i", clip(source)} + maps
                                 + QStringList{"-c", "copy", clip(output)};
        const OutputVerdict verdict = runOutputCheck("ffprobe", {clip(output), clip(source), expected, pass});
        QCOMPARE(verdict.problem, problem);
        QVERIFY(!verdict.videoShort); // a track's problem never is the video's
    }

    // An extra audio file plays its own length: one longer than the video
    // makes the output longer than the source, which hides nothing of the
    // source and keeps no source for it, whether its container states its
    // length or not (then it is measured from its packets).
    void anExtraAudioFileLongerThanTheVideo_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QStringList>("codecs");
        QTest::newRow("its length stated (.mka)") << "extra4.mka" << QStringList{"-c:a", "flac"};
        QTest::newRow("its length not stated (.flv)") << "extra4.flv" << QStringList{"-c:a", "libmp3lame", "-ar", "44100"};
    }
    void anExtraAudioFileLongerThanTheVideo()
    {
        QFETCH(QString, extra);
        QFETCH(QStringList, codecs);
        if (!QFile::exists(clip(extra)))
            QVERIFY(make(extra, {lavfiTone("4")}, codecs));
        const QString output = clip("with-" + extra + ".mkv");
        QVERIFY(testenv::runFfmpeg({"-i", clip("v2.mkv"), "-i", clip(extra), "-map", "0:v", "-map", "1:a",
                                    "-c:v", "copy", "-c:a", "flac", output}));
        OutputExpectation expected;
        expected.duration = QTime(0, 0, 2);
        expected.frameRate = 25;
        const QStringList pass{"-i", clip("temp.mkv"), "-i", clip("v2.mkv"), "-i", clip(extra), "-map", "0:v?",
                               "-map", "2:a:0", "-c", "copy", output};
        const OutputVerdict verdict = runOutputCheck("ffprobe", {output, clip("v2.mkv"), expected, pass});
        QVERIFY(verdict.checked);
        QCOMPARE(verdict.problem, QString());
        QCOMPARE(verdict.longerThanSource, QString());
    }

    // Where an audio track ends, by what can be trusted of its container:
    // AVI gives DTS packets times that are not times (its header holds the
    // length); FLV, large Ogg and MPEG-PS files, and Matroska written
    // through a pipe state no length per stream, ASF states the file's for
    // each. 12 s of video with 7 s of audio, copied into Matroska (or into
    // AVI), is whole; the same with its audio cut to 3 s is not.
    void audioEnds_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("codecs"); // of the source
        QTest::addColumn<QString>("extension");  // of the output
        QTest::addColumn<QStringList>("audio");  // the output's audio: copied or cut
        QTest::addColumn<QString>("problem");
        const QStringList copy{"-c:a", "copy"};
        const QStringList cut{"-af", "atrim=0:3", "-c:a", "flac"};
        const QString cutProblem = "output's audio track 1 ends at 3.0 s, the video at 12.0 s";
        struct Source
        {
            const char *name;
            QStringList codecs;
        };
        const QList<Source> sources{
            {"short-audio.flv", {"-c:v", "flv1", "-c:a", "libmp3lame", "-ar", "44100"}},
            {"short-audio.ogv", {"-c:v", "libtheora", "-q:v", "6", "-s", "160x120", "-c:a", "libvorbis"}},
            {"short-audio.wmv", {"-c:v", "wmv2", "-c:a", "wmav2"}},
            {"short-audio.mpg", {"-c:v", "mpeg2video", "-b:v", "4M", "-s", "320x240", "-c:a", "mp2"}},
            {"short-audio-piped.mkv", x264 + QStringList{"-c:a", "flac"}},
        };
        for (const Source &src : sources) {
            QTest::newRow(src.name) << src.name << src.codecs << ".mkv" << copy << "";
            QTest::newRow(qPrintable(QStringLiteral("%1, audio cut").arg(src.name)))
                << src.name << src.codecs << ".mkv" << cut << cutProblem;
        }
        const QStringList dts{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "dca", "-strict", "-2"};
        // clang-format off
        QTest::newRow("DTS copied into .avi") << "short-audio-dts.mkv" << dts << ".avi" << copy << "";
        QTest::newRow("DTS copied into .avi, audio cut") << "short-audio-dts.mkv" << dts << ".avi" << QStringList{"-af", "atrim=0:3", "-c:a", "dca", "-strict", "-2"} << cutProblem;
        QTest::newRow("DTS encoded into .avi") << "short-audio.mkv" << x264 + QStringList{"-c:a", "flac"} << ".avi" << QStringList{"-c:a", "dca", "-strict", "-2"} << "";
        // clang-format on
    }
    void audioEnds()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, codecs);
        QFETCH(QString, extension);
        QFETCH(QStringList, audio);
        QFETCH(QString, problem);
        const QStringList inputs{lavfiVideo("12"), lavfiTone("7")};
        if (!QFile::exists(clip(source))) {
            if (source.contains("piped")) {
                QStringList args{"-v", "error"};
                for (const QString &input : inputs)
                    args << "-f"
                         << "lavfi"
                         << "-i" << input;
                QProcess piped;
                piped.setStandardOutputFile(clip(source));
                piped.start("ffmpeg", args + codecs + QStringList{"-f", "matroska", "pipe:1"});
                QVERIFY(piped.waitForFinished(60000));
            } else {
                QVERIFY(make(source, inputs, codecs));
            }
        }
        // What the source states: no length of its audio stream (or, for
        // ASF, the file's), and the length the probe stores for the job.
        const QString stated = testenv::runFfprobe({"-v", "error", "-show_entries",
                                                    "stream=codec_type,duration:stream_tags=DURATION:"
                                                    "format=duration",
                                                    "-of", "compact=p=0", clip(source)});
        if (!source.contains("dts") && !source.endsWith("short-audio.mkv"))
            QVERIFY2(!stated.contains(QRegularExpression("codec_type=audio\\|duration=7\\.0")),
                     qPrintable(stated));
        const double whole = stated.section("format|duration=", 1).section('\n', 0, 0).toDouble();
        const QString output = clip("ends-" + QString(QTest::currentDataTag()).replace(' ', '-')
                                    + extension);
        const QStringList videoCopy = extension == ".avi"
                                          ? QStringList{"-c:v", "libx264", "-preset", "ultrafast"}
                                          : QStringList{"-c:v", "copy"};
        QVERIFY(testenv::runFfmpeg(QStringList{"-i", clip(source), "-map", "0:v", "-map", "0:a"}
                                   + videoCopy + audio + QStringList{output}));
        OutputExpectation expected;
        if (whole > 0)
            expected.duration = QTime(0, 0).addMSecs(int(whole * 1000));
        expected.frameRate = 25;
        const QStringList pass{"-i", clip("temp.mkv"), "-i", clip(source), "-map", "0:v?", "-map",
                               "1:a?", "-c", "copy", output};
        const OutputVerdict verdict = runOutputCheck("ffprobe", {output, clip(source), expected, pass});
        QVERIFY(verdict.checked);
        QCOMPARE(verdict.problem, problem);
        QVERIFY(!verdict.videoShort);
    }
};

QTEST_MAIN(TestOutputCheck)
#include "tst_outputcheck.moc"
