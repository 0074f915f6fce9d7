// The probe parsers on the real output of ffprobe for clips made here with
// ffmpeg's own generators, and on the line forms that real output can take.
#include "testenv.h"

#include "engine/linesplitter.h"
#include "engine/probeparser.h"
#include "engine/stores.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Generates small clips with ffmpeg, probes them with ffprobe and feeds the printed lines to the
// parsers, whose results are read back from stores shared by the tests. The slow part runs once,
// in initTestCase, which leaves the probe lines in m_probes under the clip's name; later tests
// replay those lines and start no process. Since the stores outlive a test, one that parses into
// them has to clear them first. Tests of rarer line forms skip the clips and pass handwritten
// lines instead.
const QString kVideo = QStringLiteral("testsrc2=size=64x48:rate=25:duration=1");
const QString kMono = QStringLiteral("sine=duration=1");
// Two expressions separated by "|" make two channels, which is why clips built from this source
// are expected as Stereo.
const QString kStereo = QStringLiteral("aevalsrc=0|0:d=1");
// The pan filter copies the single sine channel c0 into six outputs, giving real 5.1(side) audio
// from a mono source. The audio rows expect this layout as plain "5.1".
const QString kSurround =
    QStringLiteral("sine=duration=1,pan=5.1(side)|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0");

// One ffmpeg command without its fixed start and its output name. Entries in inputs are lavfi
// graphs and each gets its own "-f lavfi -i"; extra comes after them, so it can hold output
// options as well as further "-i" files, whose input numbers then continue after the graphs.
struct Recipe
{
    QStringList inputs;
    QStringList extra;
};

} // namespace

class TestProbeParser : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QHash<QString, QString> m_clips;
    // Keyed by the output file's name, whose extension also lets ffmpeg choose the container, so
    // renaming a key can change what is tested.
    QHash<QString, Recipe> m_recipes;
    // Holds an entry only when the results of both ffmpeg and ffprobe were non-null. A missing
    // name reads as an empty list, which probeInput reports as false.
    QHash<QString, QStringList> m_probes;

    QString file(const QString &name) const { return m_dir.filePath(name); }

    // Runs the commands, a few at a time; returns each one's standard error,
    // or a null text when it failed.
    static QStringList runAll(const QList<QStringList> &commands)
    {
        // Starts as null texts, one per command, so that results can be stored by index whatever
        // order they are collected in.
        QStringList results(commands.size());
        QList<QPair<QProcess *, int>> running;
        int next = 0;
        while (next < commands.size() || !running.isEmpty()) {
            // Tops the queue up to four processes. With ten commands, 0 to 3 start together, and
            // command 4 starts once command 0 has been collected.
            while (next < commands.size() && running.size() < 4) {
                auto *p = new QProcess();
                p->start(commands.at(next).first(), commands.at(next).mid(1));
                // Closes the child's standard input, so a program that reads from it sees the end
                // of input and does not wait for keys.
                p->closeWriteChannel();
                // The index travels with the process because the result must land at its command's
                // position; callers match results to clip names by that position.
                running << qMakePair(p, next++);
            }
            // Takes the oldest process first. A later one that ends sooner just waits in the list
            // with its output buffered by QProcess.
            const auto [p, index] = running.takeFirst();
            p->waitForFinished(60000);
            // Both checks are needed: the exit code means nothing after a crash, and a normal exit
            // can still carry an error code.
            const bool ok = p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
            // An empty text (not a null one) for a run that printed nothing.
            results[index] = ok ? QStringLiteral("") + QString::fromUtf8(p->readAllStandardError())
                                : QString();
            delete p;
        }
        return results;
    }

    // Makes every clip and probes it.
    void makeAllClips()
    {
        // Taken once and used for both rounds. QHash has no meaningful order, so this list is what
        // ties index i in made and probes to one clip.
        const QStringList names = m_recipes.keys();
        QList<QStringList> commands;
        for (const QString &name : names) {
            const Recipe r = m_recipes.value(name);
            QStringList cmd{"ffmpeg", "-y", "-hide_banner", "-loglevel", "error"};
            for (const QString &in : r.inputs)
                cmd << "-f"
                    << "lavfi"
                    << "-i" << in;
            // ffmpeg applies options to the next file named on the command line. Placing extra
            // between the inputs and the output name makes its codec and colour options apply to
            // the output.
            commands << (cmd + r.extra + QStringList{file(name)});
        }
        const QStringList made = runAll(commands);
        commands.clear();
        // A probe is queued even for a clip that could not be made. Skipping it here would shift
        // the later indexes in probes away from names.
        for (int i = 0; i < names.size(); ++i) {
            m_clips.insert(names.at(i), made.at(i).isNull() ? QString() : file(names.at(i)));
            commands << QStringList{"ffprobe", "-hide_banner", "-i", file(names.at(i))};
        }
        const QStringList probes = runAll(commands);
        for (int i = 0; i < names.size(); ++i) {
            // Null means failure, while an empty text is a run that printed nothing, so isNull()
            // is the right test and isEmpty() would mix the two up.
            if (made.at(i).isNull() || probes.at(i).isNull())
                continue;
            // A new splitter for each clip, so that no unfinished line of one probe runs into the
            // next. feed() gives the lines, and finish() hands over any remaining text, which is
            // added only when there is some.
            LineSplitter splitter;
            QStringList lines = splitter.feed(probes.at(i).toUtf8());
            const QString rest = splitter.finish();
            if (!rest.isEmpty())
                lines << rest;
            m_probes.insert(names.at(i), lines);
        }
    }

    // What ffprobe printed on standard error for the clip, as whole lines.
    QStringList probeLines(const QString &name) const
    {
        return m_probes.value(name);
    }

    // The main input's probe: the parsers in the worker's order.
    bool probeInput(const QString &name)
    {
        // The stores keep the previous clip's values, so they are emptied before parsing.
        // Otherwise a clip without audio, such as prores.mov, would still show the audio rows of
        // the clip before it.
        resetVideoInfo();
        clearAudioStreams();
        clearSubtitleStreams();
        clearDurationLine();
        const QStringList lines = probeLines(name);
        for (const QString &line : lines) {
            // Must run before parseVideoStream: the duration line is only held here, and the video
            // parser then publishes its duration and bitrate. ffprobe prints that line above the
            // stream lines, so a single pass is enough.
            parseDurationLine(line);
            parseVideoStream(line);
            parseAudioStream(line);
            parseSubtitleStream(line);
            parseChapters(line);
        }
        // False tells the caller that there was nothing to parse: an unknown name, or a clip whose
        // making or probing failed. Tests check this first, so a missing encoder is not mistaken
        // for a parser error.
        return !lines.isEmpty();
    }

    // Flattens the store into texts like "AAC|ENG|44100Hz|Mono", so that one comparison covers the
    // number of streams, their order and all four fields.
    static QStringList audioRows()
    {
        QStringList rows;
        for (int i = 0; i < audioStreamCount(); ++i)
            rows << QStringList{audioStreamCodec(i), audioStreamLanguage(i),
                                audioStreamSampleRate(i), audioStreamChannels(i)}
                        .join(QLatin1Char('|'));
        return rows;
    }

    // The last field is the stream's number in the file, not its row here: in tracks.mkv the first
    // subtitle is row 0 but has number 5.
    static QStringList subtitleRows()
    {
        QStringList rows;
        for (int i = 0; i < subtitleStreamCount(); ++i)
            rows << QStringList{subtitleStreamCodec(i), subtitleStreamLanguage(i),
                                subtitleStreamIndex(i)}
                        .join(QLatin1Char('|'));
        return rows;
    }

private slots:
    // Qt Test runs this once before the other slots. It only fills m_probes and calls no parser,
    // which leaves the stores untouched for storesBeforeFirstProbe.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile srt(file(QStringLiteral("s.srt")));
        QVERIFY(srt.open(QIODevice::WriteOnly));
        srt.write("1\n00:00:00,000 --> 00:00:00,500\nHello\n\n");
        // Closing writes out the buffered text; ffmpeg opens the file by name later and could
        // otherwise find it empty. The same holds for the chapter file.
        srt.close();
        QFile meta(file(QStringLiteral("chapters.txt")));
        QVERIFY(meta.open(QIODevice::WriteOnly));
        // With a time base of 1/1000 the numbers are milliseconds, so the two chapters cover 0 to
        // 0.5 s and 0.5 to 1 s of a one-second clip.
        meta.write(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=500\ntitle=One\n"
                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=500\nEND=1000\ntitle=Two\n");
        meta.close();
        const QString srtPath = srt.fileName();
        const QString metaPath = meta.fileName();

        // Takes matrix, primaries, transfer, the order in which ffprobe prints them. The table in
        // videoStream_data lists transfer before primaries, so take care when copying values
        // between the two.
        auto colours = [](const char *matrix, const char *primaries, const char *transfer) {
            return QStringList{QStringLiteral("-colorspace"), QString::fromLatin1(matrix),
                               QStringLiteral("-color_primaries"), QString::fromLatin1(primaries),
                               QStringLiteral("-color_trc"), QString::fromLatin1(transfer)};
        };
        const QStringList x264{QStringLiteral("-c:v"), QStringLiteral("libx264")};

        m_recipes[QStringLiteral("avc10_709.mkv")] = {
            {kVideo, kMono},
            x264 + colours("bt709", "bt709", "bt709")
                + QStringList{"-pix_fmt", "yuv420p10le", "-color_range", "tv", "-c:a", "aac",
                              "-metadata:s:a:0", "language=eng"}};
        // The transfer that ffmpeg accepts as gamma28 is printed as bt470bg. All three names are
        // then equal, and ffprobe shrinks them to a single one.
        m_recipes[QStringLiteral("avc_470bg.mp4")] = {
            {kVideo, kStereo}, x264 + colours("bt470bg", "bt470bg", "gamma28")};
        // Explicit maps are needed because ffmpeg by default picks just one audio stream. Only the
        // second audio stream gets a language, so the first must come out as "?".
        m_recipes[QStringLiteral("mpeg2_mixed.ts")] = {
            {kVideo, kStereo, kSurround},
            QStringList{"-map", "0", "-map", "1", "-map", "2", "-c:v", "mpeg2video", "-c:a:0",
                        "mp2", "-c:a:1", "ac3", "-metadata:s:a:1", "language=fre"}
                + colours("bt709", "bt470bg", "smpte170m")};
        // 24000/1001 is 23.976, but ffprobe prints it rounded as 23.98; the clip checks that the
        // parser turns it back into the usual name.
        m_recipes[QStringLiteral("hevc_hdr.mkv")] = {
            {QStringLiteral("testsrc2=size=64x48:rate=24000/1001:duration=1")},
            QStringList{"-c:v", "libx265", "-x265-params", "log-level=error", "-pix_fmt",
                        "yuv420p10le", "-color_range", "tv"}
                + colours("bt2020nc", "bt2020", "smpte2084")};
        m_recipes[QStringLiteral("ffv1_norange.mkv")] = {
            {QStringLiteral("testsrc2=size=64x48:rate=30000/1001:duration=1")},
            QStringList{"-c:v", "ffv1"} + colours("bt709", "bt709", "bt709")};
        m_recipes[QStringLiteral("mpeg4_plain.mp4")] = {{kVideo}, {"-c:v", "mpeg4"}};
        m_recipes[QStringLiteral("interlaced.mpg")] = {
            {kVideo}, {"-c:v", "mpeg2video", "-flags", "+ildct+ilme", "-top", "1"}};
        m_recipes[QStringLiteral("prores.mov")] = {{kVideo}, {"-c:v", "prores_ks"}};
        m_recipes[QStringLiteral("raw.h264")] = {{kVideo}, x264};
        m_recipes[QStringLiteral("theora.ogv")] = {{kVideo}, {"-c:v", "libtheora"}};
        m_recipes[QStringLiteral("huffyuv.avi")] = {
            {kVideo}, {"-c:v", "huffyuv", "-pix_fmt", "yuv422p"}};
        m_recipes[QStringLiteral("vp9_12bit.webm")] = {
            {kVideo}, {"-c:v", "libvpx-vp9", "-pix_fmt", "yuv444p12le", "-deadline", "realtime"}};
        m_recipes[QStringLiteral("gbr.mkv")] = {{kVideo}, {"-c:v", "ffv1", "-pix_fmt", "gbrp"}};
        // The streams differ in both size and rate, so a test can tell from either value which of
        // them was stored.
        m_recipes[QStringLiteral("two_video.mkv")] = {
            {kVideo, QStringLiteral("testsrc2=size=32x24:rate=50:duration=1")},
            {"-map", "0", "-map", "1", "-c:v", "mpeg4"}};
        m_recipes[QStringLiteral("picture.png")] = {
            {QStringLiteral("testsrc2=size=64x48:rate=1:duration=1")}, {"-frames:v", "1"}};
        m_recipes[QStringLiteral("tone.wav")] = {{kStereo}, {}};
        // ffprobe repeats the file name in its "Input #0 ... from" line.
        m_recipes[QStringLiteral("Stream #0:0: Video: h264, yuv420p, 64x48, 25 fps.wav")] = {
            {kStereo}, {}};
        // The four graphs are inputs 0 to 3, which makes the subtitle file input 4 and the chapter
        // file input 5. The maps then produce video as stream 0, audio as 1 to 4 (input 3 twice)
        // and subtitles as 5 to 7 (input 4 three times). Adding a graph would shift the last two
        // input numbers, and adding a map would shift the expected subtitle numbers.
        m_recipes[QStringLiteral("tracks.mkv")] = {
            {kVideo, kStereo, kMono, kSurround},
            QStringList{"-i", srtPath, "-f", "ffmetadata", "-i", metaPath, "-map", "0", "-map",
                        "1", "-map", "2", "-map", "3", "-map", "3", "-map", "4", "-map", "4",
                        "-map", "4", "-map_chapters", "5", "-c:v", "libx264", "-c:a:0",
                        "libopus", "-c:a:1", "libvorbis", "-c:a:2", "flac", "-c:a:3", "ac3",
                        "-metadata:s:a:0", "language=jpn", "-metadata:s:a:3", "language=ger",
                        "-c:s:0", "srt", "-metadata:s:s:0", "language=eng", "-c:s:1", "ass",
                        "-c:s:2", "webvtt", "-metadata:s:s:2", "language=fre"}};
        m_recipes[QStringLiteral("tracks.mov")] = {
            {kVideo, kStereo},
            QStringList{"-i", srtPath, "-map", "0", "-map", "1", "-map", "2", "-map", "2",
                        "-c:v", "libx264", "-c:a", "pcm_s16le", "-c:s", "mov_text",
                        "-metadata:s:s:0", "language=spa"}};
        // The second subtitle is marked "und" explicitly, to be compared with tracks.mov, where
        // the second one gets no language at all.
        m_recipes[QStringLiteral("subs.mp4")] = {
            {kVideo},
            QStringList{"-i", srtPath, "-map", "0", "-map", "1", "-map", "1", "-c:v", "libx264",
                        "-c:s", "mov_text", "-metadata:s:s:0", "language=spa",
                        "-metadata:s:s:1", "language=und"}};
        // ffmpeg has to be given the "-f" for a file name ending in ".h264".
        m_recipes[QStringLiteral("raw.h264")].extra << QStringLiteral("-f") << QStringLiteral("h264");
        // Comes last because it reads the finished recipes, and because ffmpeg needs the subtitle
        // and chapter files to be on disk.
        makeAllClips();
    }

    // Depends on its place: Qt Test runs slots in the order of declaration, so this one must stay
    // ahead of the first test that parses. Untouched stores hold empty texts and an invalid
    // duration, whereas after a reset unknown texts read "?".
    void storesBeforeFirstProbe()
    {
        QCOMPARE(videoCodec(), QString());
        QCOMPARE(videoFrameRate(), QString());
        QVERIFY(!videoDuration().isValid());
        QCOMPARE(videoWidth(), 0);
    }

    void videoStream_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("chroma");
        QTest::addColumn<QString>("matrix");
        QTest::addColumn<QString>("transfer");
        QTest::addColumn<QString>("primaries");
        QTest::addColumn<QString>("frameRate");

        // "tv, bt709, progressive": one name stands for matrix, transfer and primaries.
        // clang-format off
        QTest::newRow("AVC 10-bit, BT.709 printed once") << "avc10_709.mkv" << "AVC" << 64 << "4:2:0/10-bit" << "bt709" << "bt709" << "bt709" << "25";
        QTest::newRow("AVC, PAL colours printed once") << "avc_470bg.mp4" << "AVC" << 64 << "4:2:0/8-bit" << "bt470bg" << "bt470bg" << "bt470bg" << "25";
        // Three different names show that no field is copied from another. ffprobe prints
        // matrix/primaries/transfer, so bt709/bt470bg/smpte170m must appear here with the last two
        // exchanged.
        QTest::newRow("MPEG-2 in TS, three different names") << "mpeg2_mixed.ts" << "MPEG2" << 64 << "4:2:0/8-bit" << "bt709" << "smpte170m" << "bt470bg" << "25";
        QTest::newRow("HEVC HDR10 colours, 23.976") << "hevc_hdr.mkv" << "HEVC" << 64 << "4:2:0/10-bit" << "bt2020nc" << "smpte2084" << "bt2020" << "23.976";
        // "yuv420p(bt709, progressive)": no range printed.
        QTest::newRow("FFV1 without range, 29.97") << "ffv1_norange.mkv" << "FFV1" << 64 << "4:2:0/8-bit" << "bt709" << "bt709" << "bt709" << "29.97";
        // "yuv420p, ... (default)": the disposition is no colour list.
        QTest::newRow("MPEG-4 without colour list") << "mpeg4_plain.mp4" << "MPEG4" << 64 << "4:2:0/8-bit" << "?" << "?" << "?" << "25";
        QTest::newRow("interlaced, range only") << "interlaced.mpg" << "MPEG2" << 64 << "4:2:0/8-bit" << "?" << "?" << "?" << "25";
        QTest::newRow("ProRes 4:2:2 10-bit") << "prores.mov" << "ProRes" << 64 << "4:2:2/10-bit" << "?" << "?" << "?" << "25";
        QTest::newRow("Theora") << "theora.ogv" << "Theora" << 64 << "4:2:0/8-bit" << "?" << "?" << "?" << "25";
        QTest::newRow("HuffYUV 4:2:2") << "huffyuv.avi" << "HuffYUV" << 64 << "4:2:2/8-bit" << "?" << "?" << "?" << "25";
        QTest::newRow("VP9 4:4:4 12-bit") << "vp9_12bit.webm" << "VP9" << 64 << "4:4:4/12-bit" << "?" << "?" << "?" << "25";
        // "unknown" and "?" are different results: the first is a name that ffprobe printed and
        // the parser kept, the second means that nothing was printed.
        QTest::newRow("RGB: no chroma text, matrix gbr") << "gbr.mkv" << "FFV1" << 64 << "?" << "gbr" << "unknown" << "unknown" << "25";
        // clang-format on
    }

    void videoStream()
    {
        QFETCH(QString, clip);
        QFETCH(QString, codec);
        QFETCH(int, width);
        QFETCH(QString, chroma);
        QFETCH(QString, matrix);
        QFETCH(QString, transfer);
        QFETCH(QString, primaries);
        QFETCH(QString, frameRate);
        QVERIFY2(probeInput(clip), qPrintable(clip));
        QCOMPARE(videoCodec(), codec);
        QCOMPARE(videoWidth(), width);
        // Fixed values, because the clips in this table are all 64x48; a clip of another size
        // would need its own columns.
        QCOMPARE(videoHeight(), 48);
        QCOMPARE(videoResolution(), QStringLiteral("64x48"));
        QCOMPARE(videoChromaBitDepth(), chroma);
        QCOMPARE(videoColorMatrix(), matrix);
        QCOMPARE(videoColorTransfer(), transfer);
        QCOMPARE(videoColorPrimaries(), primaries);
        QCOMPARE(videoFrameRate(), frameRate);
        // A one-second clip: the duration line holds hundredths.
        QVERIFY2(QRegularExpression(QStringLiteral("^00:00:0[01]\\.\\d\\d$"))
                     .match(videoDurationText())
                     .hasMatch(),
                 qPrintable(videoDurationText()));
        QVERIFY(videoDuration().isValid());
        // The text has hundredths but "zzz" wants three digits, so a zero is appended:
        // "00:00:01.04" is read as "00:00:01.040", which is 40 ms.
        QCOMPARE(videoDuration(),
                 QTime::fromString(videoDurationText() + QLatin1Char('0'),
                                   QStringLiteral("hh:mm:ss.zzz")));
        QVERIFY2(!videoBitrate().isEmpty() && videoBitrate() != QLatin1String("?"),
                 qPrintable(videoBitrate()));
        bool digits = false;
        // The bitrate must be a bare number, without its "kb/s", so that it converts to an
        // integer.
        videoBitrate().toInt(&digits);
        QVERIFY(digits);
    }

    void videoWithoutDuration()
    {
        // A raw stream: "Duration: N/A, bitrate: N/A".
        QVERIFY(probeInput(QStringLiteral("raw.h264")));
        QCOMPARE(videoCodec(), QStringLiteral("AVC"));
        QCOMPARE(videoDurationText(), QStringLiteral("?"));
        QCOMPARE(videoBitrate(), QStringLiteral("?"));
        // With a video stream but no known length the duration is invalid. This differs from a
        // file without a video stream, where the zero time set by the reset stays.
        QVERIFY(!videoDuration().isValid());
        QCOMPARE(videoResolution(), QStringLiteral("64x48"));
        QCOMPARE(videoColorMatrix(), QStringLiteral("?"));
    }

    void noVideoStream_data()
    {
        QTest::addColumn<QString>("clip");
        // clang-format off
        QTest::newRow("picture") << "picture.png";
        QTest::newRow("audio only") << "tone.wav";
        // The name holds the text of a full video stream line, which ffprobe repeats within its
        // "Input" line. A parser that searched for this text anywhere in a line would report a
        // 64x48 AVC stream.
        QTest::newRow("audio whose name reads like a video stream") << "Stream #0:0: Video: h264, yuv420p, 64x48, 25 fps.wav";
        // clang-format on
    }

    void noVideoStream()
    {
        QFETCH(QString, clip);
        QVERIFY(probeInput(clip));
        QCOMPARE(videoCodec(), QStringLiteral("?"));
        // Stays "?" even for the WAV clip, which has a length: the duration is published by the
        // video parser, and no line here counts as a video stream.
        QCOMPARE(videoDurationText(), QStringLiteral("?"));
        QCOMPARE(videoFrameRate(), QStringLiteral("?"));
        QCOMPARE(videoColorMatrix(), QStringLiteral("?"));
        QCOMPARE(videoWidth(), 0);
        QCOMPARE(videoHeight(), 0);
        QCOMPARE(videoDuration(), QTime(0, 0, 0, 0));
    }

    // The single-file store has room for one video stream, and a later one overwrites it: 64x48 at
    // 25 gives way to 32x24 at 50. The batch lists behave differently and keep both.
    void lastVideoStreamWins()
    {
        QVERIFY(probeInput(QStringLiteral("two_video.mkv")));
        QCOMPARE(videoResolution(), QStringLiteral("32x24"));
        QCOMPARE(videoFrameRate(), QStringLiteral("50"));
    }

    void audioStreams_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QStringList>("rows"); // codec|language|sample rate|channels
        // clang-format off
        QTest::newRow("AAC mono with language") << "avc10_709.mkv" << QStringList{"AAC|ENG|44100Hz|Mono"};
        // "[0x101]: Audio" carries a stream id but no language.
        QTest::newRow("TS: stream ids, one language") << "mpeg2_mixed.ts" << QStringList{"MP2|?|44100Hz|Stereo", "AC3|FRE|44100Hz|5.1"};
        // For audio a language of "und" is shown as "?", just like a missing one. Subtitles keep
        // it as "UND", so the two parsers must not be unified without changing this.
        QTest::newRow("MP4: stream id and und") << "avc_470bg.mp4" << QStringList{"AAC|?|44100Hz|Stereo"};
        QTest::newRow("MOV: stream id without language") << "tracks.mov" << QStringList{"PCM|?|44100Hz|Stereo"};
        // The Opus row has 48000Hz although its source runs at 44100, because Opus is always
        // decoded at 48 kHz.
        QTest::newRow("Matroska layouts and codecs") << "tracks.mkv" << QStringList{"Opus|JPN|48000Hz|Stereo", "Vorbis|?|44100Hz|Mono", "FLAC|?|44100Hz|5.1", "AC3|GER|44100Hz|5.1"};
        QTest::newRow("WAV") << "tone.wav" << QStringList{"PCM|?|44100Hz|Stereo"};
        QTest::newRow("no audio") << "prores.mov" << QStringList{};
        // clang-format on
    }

    void audioStreams()
    {
        QFETCH(QString, clip);
        QFETCH(QStringList, rows);
        QVERIFY(probeInput(clip));
        QCOMPARE(audioRows(), rows);
        QCOMPARE(audioStreamCount(), rows.size());
    }

    void subtitleStreams_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QStringList>("rows"); // format|language|stream number
        QTest::addColumn<bool>("chapters");
        // clang-format off
        QTest::newRow("Matroska: SRT, ASS, WebVTT, chapters") << "tracks.mkv" << QStringList{"SRT|ENG|5", "ASS|?|6", "WebVTT|FRE|7"} << true;
        // "[0x3]: Subtitle" carries a stream id but no language.
        QTest::newRow("MOV text: stream ids, one language") << "tracks.mov" << QStringList{"TXTT|SPA|2", "TXTT|?|3"} << false;
        QTest::newRow("MP4 text: und stays UND") << "subs.mp4" << QStringList{"TXTT|SPA|1", "TXTT|UND|2"} << false;
        QTest::newRow("none") << "avc10_709.mkv" << QStringList{} << false;
        // clang-format on
    }

    void subtitleStreams()
    {
        QFETCH(QString, clip);
        QFETCH(QStringList, rows);
        QFETCH(bool, chapters);
        QVERIFY(probeInput(clip));
        QCOMPARE(subtitleRows(), rows);
        // The row with chapters comes first, so the later rows also show that probeInput clears
        // the flag left by the clip before.
        QCOMPARE(inputHasChapters(), chapters);
    }

    // Follows what happens when streams are taken from another file: only the matching list is
    // cleared and only the matching parser is run, so everything else known about the main input
    // stays.
    void extraSourcesReplaceStreamsButKeepChapters()
    {
        QVERIFY(probeInput(QStringLiteral("tracks.mkv")));
        QVERIFY(inputHasChapters());
        // An extra audio source, then an extra subtitle source.
        clearAudioStreams();
        for (const QString &line : probeLines(QStringLiteral("tracks.mov")))
            parseAudioStream(line);
        QCOMPARE(audioRows(), QStringList{"PCM|?|44100Hz|Stereo"});
        // Empties the subtitle rows but leaves the chapter flag alone, since chapters belong to
        // the main input. The full clearSubtitleStreams, used below, drops the flag too.
        clearSubtitleStreamLists();
        for (const QString &line : probeLines(QStringLiteral("tracks.mov")))
            parseSubtitleStream(line);
        QCOMPARE(subtitleStreamCount(), 2);
        QVERIFY(inputHasChapters());
        clearSubtitleStreams();
        QVERIFY(!inputHasChapters());
    }

    void batchFiles()
    {
        clearBatchInfo();
        const QStringList names{"hevc_hdr.mkv", "picture.png", "mpeg2_mixed.ts", "two_video.mkv",
                                "raw.h264"};
        for (const QString &name : names) {
            // Needed for each file because a "Duration: N/A" line does not replace one already
            // held. Without it raw.h264 would take over the length of two_video.mkv, and its
            // invalid duration, checked below, would become valid.
            clearDurationLine();
            for (const QString &line : probeLines(name)) {
                parseDurationLine(line);
                parseBatchVideoStream(line);
            }
        }
        // The picture adds nothing; the file with two video streams adds two.
        QCOMPARE(batchCount(), 5);
        // Batch entries keep ffprobe's own names, such as "hevc" and "mpeg2video", where
        // videoCodec() gives "HEVC" and "MPEG2".
        QCOMPARE(batchCodec(0), QStringLiteral("hevc"));
        QCOMPARE(batchColorMatrix(0), QStringLiteral("bt2020nc"));
        QCOMPARE(batchColorPrimaries(0), QStringLiteral("bt2020"));
        QCOMPARE(batchColorTransfer(0), QStringLiteral("smpte2084"));
        QCOMPARE(batchFrameRate(0), QStringLiteral("23.976"));
        QVERIFY(batchDuration(0).isValid());
        QCOMPARE(batchCodec(1), QStringLiteral("mpeg2video"));
        QCOMPARE(batchColorTransfer(1), QStringLiteral("smpte170m"));
        // Entries follow the streams, not the files: 0 is the HEVC clip, 1 the MPEG-2 one, 2 and 3
        // are the two streams of two_video.mkv, and 4 is raw.h264.
        QCOMPARE(batchWidth(2), 64);
        QCOMPARE(batchWidth(3), 32);
        QCOMPARE(batchHeight(3), 24);
        QCOMPARE(batchCodec(4), QStringLiteral("h264"));
        QVERIFY(!batchDuration(4).isValid());

        // Removing one file's entry keeps the lists equally long.
        removeBatchCodec(1);
        // The properties are separate lists linked only by index. An entry has to be taken out of
        // every one of them, or later files would be paired with the wrong values.
        removeBatchColorMatrix(1);
        removeBatchColorTransfer(1);
        removeBatchColorPrimaries(1);
        removeBatchWidth(1);
        removeBatchHeight(1);
        removeBatchDuration(1);
        removeBatchFrameRate(1);
        QCOMPARE(batchCount(), 4);
        QCOMPARE(batchWidth(1), 64);
        // Later entries move down by one: the former 2 is now 1, and the 50 fps stream goes from 3
        // to 2. Width alone would not show this, as the old and new entry 1 are both 64 wide.
        QCOMPARE(batchCodec(1), QStringLiteral("mpeg4"));
        QCOMPARE(batchFrameRate(2), QStringLiteral("50"));
    }

    // The lists are what ffprobe puts in parentheses after the pixel format. Colour names have no
    // fixed position there, so the rows surround them with a range, a field order, a bit count and
    // a chroma location that must not be taken for colours.
    void colorList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("matrix");
        QTest::addColumn<QString>("primaries");
        QTest::addColumn<QString>("transfer");
        // clang-format off
        QTest::newRow("range, triple, field order") << "tv, bt2020nc/bt2020/smpte2084, progressive" << "bt2020nc" << "bt2020" << "smpte2084";
        QTest::newRow("one name for all three") << "tv, bt709, progressive" << "bt709" << "bt709" << "bt709";
        QTest::newRow("no range") << "bt470bg, progressive" << "bt470bg" << "bt470bg" << "bt470bg";
        QTest::newRow("name alone") << "smpte170m" << "smpte170m" << "smpte170m" << "smpte170m";
        QTest::newRow("unknown parts kept") << "tv, bt709/unknown/unknown, progressive" << "bt709" << "unknown" << "unknown";
        QTest::newRow("full range") << "pc, bt709/bt709/iec61966-2-1" << "bt709" << "bt709" << "iec61966-2-1";
        QTest::newRow("range and field order only") << "tv, top first" << "" << "" << "";
        QTest::newRow("swapped field order") << "tv, bt709, bottom coded first (swapped)" << "bt709" << "bt709" << "bt709";
        QTest::newRow("bits per component, chroma location") << "10 bpc, tv, bt709, progressive, left" << "bt709" << "bt709" << "bt709";
        QTest::newRow("progressive only") << "progressive" << "" << "" << "";
        QTest::newRow("empty") << "" << "" << "" << "";
        // clang-format on
    }

    void colorList()
    {
        QFETCH(QString, list);
        QFETCH(QString, matrix);
        QFETCH(QString, primaries);
        QFETCH(QString, transfer);
        // Parses a text and returns the result without using the stores, so nothing has to be
        // cleared. Missing values are empty here, while the video stores show them as "?".
        const ColorProperties c = parseColorList(list);
        QCOMPARE(c.matrix, matrix);
        QCOMPARE(c.primaries, primaries);
        QCOMPARE(c.transfer, transfer);
    }

    void lineForms_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<QString>("matrix");
        QTest::addColumn<QString>("transfer");
        QTest::addColumn<QString>("frameRate");
        // clang-format off
        QTest::newRow("hex codec tag is no size") << "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709/bt709/bt709, progressive), 1920x1080 [SAR 1:1 DAR 16:9], 5000 kb/s, 23.98 fps, 23.98 tbr, 24k tbn (default)" << "1920x1080" << "bt709" << "bt709" << "23.976";
        // The line has no "fps" value, so the rate comes from "tbr"; the "1k tbn" after it must
        // not be used.
        QTest::newRow("rate from tbr when no fps") << "  Stream #0:0: Video: vc1 (Advanced), yuv420p, 720x480, 59.94 tbr, 1k tbn" << "720x480" << "?" << "?" << "59.94";
        // Restores the exact name of a rounded rate: 48000/1001 is 47.952, which ffprobe prints as
        // 47.96.
        QTest::newRow("47.952 and 95.904 names") << "  Stream #0:0: Video: hevc (Main), yuv420p(tv, progressive), 320x240, 47.96 fps" << "320x240" << "?" << "?" << "47.952";
        // The field order has parentheses of its own, so the first ")" does not end the colour
        // list, and the size after it must still be found.
        QTest::newRow("swapped field order in parentheses") << "  Stream #0:0: Video: mpeg2video (Main), yuv420p(tv, bt470bg, top coded first (swapped)), 720x576 [SAR 16:15 DAR 4:3], 25 fps, 25 tbr, 1k tbn" << "720x576" << "bt470bg" << "bt470bg" << "25";
        // clang-format on
    }

    void lineForms()
    {
        QFETCH(QString, line);
        QFETCH(QString, resolution);
        QFETCH(QString, matrix);
        QFETCH(QString, transfer);
        QFETCH(QString, frameRate);
        resetVideoInfo();
        // Drops the line held since an earlier test. No duration is parsed here, so the text must
        // be "?" and the duration invalid.
        clearDurationLine();
        parseVideoStream(line);
        QCOMPARE(videoResolution(), resolution);
        QCOMPARE(videoColorMatrix(), matrix);
        QCOMPARE(videoColorTransfer(), transfer);
        QCOMPARE(videoFrameRate(), frameRate);
        QCOMPARE(videoDurationText(), QStringLiteral("?"));
        QVERIFY(!videoDuration().isValid());
    }

    void durationLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Duration>("duration");
        QTest::addColumn<QString>("bitrate");
        // clang-format off
        QTest::newRow("hundredths") << "  Duration: 01:02:03.45, start: 0.000000, bitrate: 97 kb/s" << "01:02:03.45" << Duration(QTime(1, 2, 3, 450)) << "97";
        // The digits after the point are hundredths of a second, so ".01" means 10 ms and not 1
        // ms. The negative start must not disturb the bitrate behind it.
        QTest::newRow("negative start") << "  Duration: 00:00:01.01, start: -0.007000, bitrate: 1104 kb/s" << "00:00:01.01" << Duration(QTime(0, 0, 1, 10)) << "1104";
        // A day or more is a duration as any other (a time of day ends at 24 h).
        QTest::newRow("25 hours") << "  Duration: 25:00:00.00, start: 0.000000, bitrate: 1 kb/s" << "25:00:00.00" << Duration::fromParts(25, 0, 0) << "1";
        QTest::newRow("30 hours") << "  Duration: 30:00:00.50, start: 0.000000, bitrate: 1 kb/s" << "30:00:00.50" << Duration::fromParts(30, 0, 0, 500) << "1";
        // Sixty minutes is no valid part of a duration. The text is still kept as printed and the
        // bitrate still read; only the parsed duration is invalid.
        QTest::newRow("minutes out of range") << "  Duration: 00:60:00.00, start: 0.000000, bitrate: 1 kb/s" << "00:60:00.00" << Duration() << "1";
        // clang-format on
    }

    void durationLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, text);
        QFETCH(Duration, duration);
        QFETCH(QString, bitrate);
        clearDurationLine();
        parseDurationLine(line);
        parseDurationLine(QStringLiteral("  Duration: N/A, bitrate: N/A")); // kept
        // The duration line alone changes nothing visible; a video stream line has to follow
        // before the text, duration and bitrate can be read back.
        parseVideoStream(QStringLiteral(
            "  Stream #0:0: Video: h264 (High), yuv420p(progressive), 64x48, 25 fps, 25 tbr"));
        QCOMPARE(videoDurationText(), text);
        QCOMPARE(videoDuration().toString(true), duration.toString(true));
        QCOMPARE(videoDuration().isValid(), duration.isValid());
        QCOMPARE(videoBitrate(), bitrate);
    }

    void subtitleFormatNames_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("row");
        // clang-format off
        QTest::newRow("ass inside a longer name") << "  Stream #0:3(eng): Subtitle: xassy" << "xASSy|ENG|3";
        // The bracket after the stream number is a hexadecimal id, so the language stays "?". A
        // format without a short name passes through unchanged, and the codec tag behind it is cut
        // off.
        QTest::newRow("stream id, no language") << "  Stream #0:4[0x1200]: Subtitle: hdmv_pgs_subtitle ([144][0][0][0] / 0x0090)" << "hdmv_pgs_subtitle|?|4";
        QTest::newRow("stream id and language") << "  Stream #0:5[0x1201](ger): Subtitle: dvd_subtitle" << "dvd_subtitle|GER|5";
        // clang-format on
    }

    void subtitleFormatNames()
    {
        QFETCH(QString, line);
        QFETCH(QString, row);
        clearSubtitleStreams();
        parseSubtitleStream(line);
        QCOMPARE(subtitleRows(), QStringList{row});
    }

    void vulkanDevices()
    {
        clearVulkanDevices();
        parseVulkanDevice(QStringLiteral("[0 NVIDIA GeForce RTX 3080]  queueC=2[8]  queueG=0[16]"));
        parseVulkanDevice(QStringLiteral("[1 AMD Radeon(TM) Graphics]  queueC=1[2]"));
        // An index of two digits does not match the expected form, so this line adds no device.
        // The next one is skipped because no queue text follows the bracket. Four lines therefore
        // leave two devices.
        parseVulkanDevice(QStringLiteral("[10 Tenth Device]  queueC=0[1]"));
        parseVulkanDevice(QStringLiteral("[2 No queue line]"));
        QCOMPARE(vulkanDeviceCount(), 2);
        QCOMPARE(vulkanDeviceName(0), QStringLiteral("NVIDIA GeForce RTX 3080"));
        // The name reaches to the closing bracket, so parentheses and spaces inside it are kept,
        // while the index before it is removed.
        QCOMPARE(vulkanDeviceName(1), QStringLiteral("AMD Radeon(TM) Graphics"));
    }
};

// The parsers and QProcess need no windows, so this main creates only a QCoreApplication and the
// tests run without a display.
QTEST_GUILESS_MAIN(TestProbeParser)
#include "tst_probeparser.moc"
