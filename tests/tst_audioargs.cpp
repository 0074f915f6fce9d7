// The audio, subtitle, muxing and frame-server builders: the exact lists for
// the track queues and modes, the inputs each pass needs for the tracks it
// maps, and the passes run by the real ffmpeg on small clips.
#include "builderoptions.h"

#include "engine/audioargs.h"
#include "engine/stores.h"
#include "engine/videoargs.h"

using builderoptions::TrackQueues;

namespace {

// The temporary video's path, the builders' job arguments and the script path in vspipeArgs all
// carry this number. vspipeArgs spells it out as text, so the two must change together.
const QString kJob = QStringLiteral("0905073");
// The audio builders take this name with its extension, while the subtitle builder and
// tempVideoPath take the bare job number.
const QString kTempName = kJob + QStringLiteral(".mkv");
// Must equal the text the builders write, or each comparison that ends in passTail fails.
const QString kTool = QStringLiteral("encoding_tool=Morvantix v1.2.3");

// Expected paths are put in the platform's separators, so that the exact comparisons hold on
// Windows as well as elsewhere.
QString native(const char *path)
{
    return QDir::toNativeSeparators(QString::fromUtf8(path));
}

// Asks the engine for the path, so the lists compared and the clip written by runPass name the
// same file.
QString tempVideo()
{
    return tempVideoPath(kJob);
}

// Audio and subtitles off, AVC, a main input and an output line.
JobOptions neutral(const QString &main = native("/media/main.mkv"), const QString &out = native("/out/film"))
{
    JobOptions o = builderoptions::formDefaults();
    o.video.encoder = EncoderIndex::Avc;
    // Loops over pointers, so the switches are cleared in `o` itself and not in copies of their
    // values.
    for (bool *on : {&o.tracks.audioOn, &o.tracks.subtitlesOn, &o.tracks.keepChapters, &o.paths.batch})
        *on = false;
    // Mode 0 copies the source's own tracks, for audio and subtitles alike; the helpers below
    // choose the other modes.
    o.tracks.audioMode = 0;
    o.tracks.subtitleMode = 0;
    o.paths.input = main;
    o.paths.output = out;
    // The chapters flag lives outside the options, so a test that set it would affect the next
    // one. A test that needs it on must therefore set it after calling neutral().
    setInputHasChapters(false);
    return o;
}

// Mode 1 builds the audio from the queued tracks, so a test also has to queue some for a list to
// come out.
void audioEncode(JobOptions &o)
{
    o.tracks.audioOn = true;
    o.tracks.audioMode = 1;
}

// Mode 0 copies the source's subtitles, mode 1 converts them to the codec the container calls for,
// and mode 2 maps the queued subtitle tracks.
void subtitles(JobOptions &o, int mode)
{
    o.tracks.subtitlesOn = true;
    o.tracks.subtitleMode = mode;
}

// The options with the output container `container`.
JobOptions in(JobOptions o, const QString &container)
{
    // The options come in by value, so the caller's own container setting is left as it was.
    o.paths.container = container;
    return o;
}

// What job assembly does in the audio "Encode" mode: one call per source,
// the cursors of one build; `end` receives them as the last call left them.
QStringList encodeAllSources(const JobOptions &o, const QString &ext, QList<QStringList> *each = nullptr,
                             TrackCursors *end = nullptr)
{
    // One set of cursors serves all the calls, because each call goes on from the queue row where
    // the previous one stopped.
    TrackCursors cursors;
    QStringList list;
    for (int i = 0; i < o.tracks.audioSources.size(); ++i) {
        // Source numbers start at 1. Each result replaces the one before, so the caller gets what
        // the last source's call returned, or an empty list when nothing is queued.
        list = buildAudioEncodeArgs(in(o, ext), cursors, i + 1, 0, o.tracks.audioSources.at(i), kTempName);
        if (each)
            each->append(list);
    }
    if (end)
        *end = cursors;
    return list;
}

// The audio passthrough builder of a job, with the cursors of one build.
QStringList passthrough(const JobOptions &o, int batchFileIndex, const QString &ext)
{
    // A single call gives the whole list here, so the cursors start fresh and the source number
    // stays 1.
    TrackCursors cursors;
    return buildAudioPassthroughArgs(in(o, ext), cursors, 1, batchFileIndex, kTempName);
}

// The subtitle builder of a job (audio off), with the cursors of one build.
QStringList subtitlePass(const JobOptions &o, int sourceNumber, const QString &ext)
{
    // The batch index is fixed at 0, so a batch job built through this helper uses its first file.
    TrackCursors cursors;
    return buildSubtitleArgs(in(o, ext), cursors, sourceNumber, 0, kJob);
}

// The temporary video is input 0, so the files count from 1 in the order given: with {a, b}, a
// stream of b is mapped as "2:...". The question mark lets ffmpeg go on when the map matches
// nothing.
QStringList passHead(const QStringList &files)
{
    QStringList head{"-y", "-i", tempVideo()};
    for (const QString &f : files)
        head << "-i" << f;
    return head << "-map"
                << "0:v?"
                << "-c:v"
                << "copy";
}

// The output path has to come last, since ffmpeg applies the options before it to that output.
QStringList passTail(const QString &ext = QStringLiteral(".mkv"), const QString &out = native("/out/film"))
{
    return {"-metadata:g", kTool, out + ext};
}

// An index past the end gives an empty object, so a missing stream shows up as a failed comparison
// and not as a crash.
QJsonObject streamAt(const QJsonArray &streams, int i)
{
    return streams.at(i).toObject();
}

// A missing tag reads as an empty string.
QString tag(const QJsonObject &stream, const char *name)
{
    return stream.value("tags").toObject().value(QLatin1String(name)).toString();
}

} // namespace

// The tests fall into two groups. The first compares argument lists with exact expected ones; the
// second has ffmpeg run the lists through runPass and probes the result. Both take their options
// from neutral(), and the clips made once in initTestCase serve as sources. Running tests write to
// output names of their own in the media folder, while the temporary video has one path for all
// and is made again for each run.
class TestAudioArgs : public QObject
{
    Q_OBJECT

    std::unique_ptr<testenv::IsolatedHome> m_home;
    // The folder and everything the tests put in it are deleted along with the test object.
    QTemporaryDir m_media;
    QString m_main; // video, one stereo audio stream, one subtitle stream
    QString m_dub;  // one 5.1 audio stream
    QString m_subs; // a subtitle file

    // Runs an audio and subtitle pass (or a muxing job) on the job's
    // temporary video and reads the streams of its output.
    bool runPass(const QStringList &list, const QString &output, QJsonArray *streams)
    {
        // makeClip returns the path it wrote, so any other result is a failure. The clip has video
        // only, so audio or subtitles in an output must have come from the other inputs.
        if (testenv::makeClip(tempVideo(), {"testsrc2=size=320x240:rate=25:duration=1"}, {"-c:v", "libx264"})
            != tempVideo())
            return false;
        // The streams are handed back only after a successful run; on failure the caller's array
        // stays untouched.
        const builderoptions::Run r = builderoptions::runFfmpegList(list);
        if (!r.ok) {
            // The caller's QVERIFY would report just "false", so the command and ffmpeg's log are
            // printed here.
            qWarning("%s\n%s", qPrintable(list.join(' ')), qPrintable(r.log));
            return false;
        }
        *streams = builderoptions::probeStreams(output);
        return true;
    }

private slots:
    void initTestCase()
    {
        // The isolated home has to exist before the temporary folder is asked for in the lines
        // below.
        m_home = std::make_unique<testenv::IsolatedHome>();
        QVERIFY(m_home->isValid());
        // ffmpeg does not create missing folders, so the one for the temporary video must be there
        // before the first run.
        QVERIFY(QDir().mkpath(platform::tempFolder()));

        m_subs = m_media.filePath("signs.srt");
        QFile srt(m_subs);
        QVERIFY(srt.open(QIODevice::WriteOnly));
        // One cue that ends at 0.8 s, inside the one-second clips.
        srt.write("1\n00:00:00,000 --> 00:00:00,800\nHello\n");
        // Closing flushes the text to disk before ffmpeg opens the file as an input.
        srt.close();
        m_main = m_media.filePath("main.mkv");
        QString log;
        // The three maps fix the stream order as video, audio, subtitles. The sine source is mono,
        // so "-ac 2" makes it stereo, and a later downmix to one channel can be told from a plain
        // copy.
        QVERIFY2(testenv::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=1", "-f", "lavfi",
                                     "-i", "sine=frequency=440:duration=1:sample_rate=48000", "-i", m_subs, "-map", "0",
                                     "-map", "1", "-map", "2", "-c:v", "libx264", "-c:a", "aac", "-ac", "2", "-c:s",
                                     "srt", m_main},
                                    &log),
                 qPrintable(log));
        // Six channels, so that a downmix to two can be seen in the output.
        m_dub = testenv::makeClip(m_media.filePath("dub.mka"), {"sine=frequency=220:duration=1:sample_rate=48000"},
                                  {"-ac", "6", "-c:a", "flac"});
        QVERIFY(!m_dub.isEmpty());
    }

    // ---- lists ----

    void encodeOneSource()
    {
        JobOptions o = neutral();
        // The helper fills the queues inside `o`, so tracks added after later changes to the
        // options still reach the builder.
        TrackQueues tracks(o);
        audioEncode(o);
        const QString src = native("/media/commentary.mka");
        // The row's values are title, language, codec, bit rate, quality and channels. The empty
        // language gives no tag, 192 becomes "192k" and "2" becomes "-ac:a:0 2".
        tracks.addAudio(src, 0, {"Commentary", {}, "aac", 192, 0, "2"});
        // A default row is copied: it yields just its map and "-c:a:1 copy".
        tracks.addAudio(src, 1, {});
        TrackCursors end;
        // clang-format off
        QCOMPARE(encodeAllSources(o, ".mkv", nullptr, &end),
                 (passHead({src}) + QStringList{"-map", "1:a:0", "-metadata:s:a:0", "title=Commentary", "-c:a:0", "aac",
                                               "-b:a:0", "192k", "-ac:a:0", "2", "-map", "1:a:1", "-c:a:1", "copy"}
                     + passTail()));
        // clang-format on
        QCOMPARE(end.audioRow, 2);
    }

    void encodeTwoSources()
    {
        JobOptions o = neutral();
        TrackQueues tracks(o);
        audioEncode(o);
        setInputHasChapters(true);
        const QString a = native("/media/a.ogg");
        const QString b = native("/media/b.thd");
        // libvorbis is driven by quality: the 5 becomes "-q:a:0 5" and the 160 appears nowhere in
        // the list.
        tracks.addAudio(a, 0, {{}, "ENG", "libvorbis", 160, 5, "6"});
        // The codec text is split at its spaces into separate arguments, and a channel value of
        // "0" leaves the channels alone, so no "-ac" is expected.
        tracks.addAudio(b, 0, {"Lossless", "GER", "truehd -strict -2", 640, 0, "0"});
        // Stream 2 of the second input, but the third audio track of the output: hence "2:a:2"
        // next to "-c:a:2", two numbers that agree only by coincidence.
        tracks.addAudio(b, 2, {});
        QList<QStringList> each;
        const QStringList list = encodeAllSources(o, ".mkv", &each);
        QCOMPARE(each.size(), 2);
        // Only the call for the last source returns a list; the earlier one just moves the cursors
        // on.
        QVERIFY(each.at(0).isEmpty());
        QCOMPARE(list, (passHead({a, b})
                        + QStringList{"-map_chapters", "-1", "-map", "1:a:0", "-metadata:s:a:0", "language=ENG",
                                      "-c:a:0", "libvorbis", "-q:a:0", "5", "-ac:a:0", "6", "-map", "2:a:0",
                                      "-metadata:s:a:1", "title=Lossless", "-metadata:s:a:1", "language=GER",
                                      "-c:a:1", "truehd", "-strict", "-2", "-b:a:1", "640k", "-map", "2:a:2",
                                      "-c:a:2", "copy"}
                        + passTail()));
    }

    void encodeWalkThatMissesTheQueueGivesNothing()
    {
        JobOptions o = neutral();
        TrackQueues tracks(o);
        audioEncode(o);
        tracks.addAudio(native("/media/a.ac3"), 0, {});
        // One queued stream against two rows: the walk ends with a row left over, and the builder
        // gives no list at all instead of one that lacks a track.
        o.tracks.audioRows.append(AudioTrackRow()); // a row that no source stream pairs with
        QVERIFY(encodeAllSources(o, ".mkv").isEmpty());
    }

    void subtitleAutoEncode_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("codec");
        // clang-format off
        QTest::newRow("mkv") << ".mkv" << "webvtt";
        QTest::newRow("webm") << ".webm" << "webvtt";
        QTest::newRow("mp4") << ".mp4" << "mov_text";
        QTest::newRow("mov") << ".mov" << "mov_text";
        QTest::newRow("3gp") << ".3gp" << "mov_text";
        // An empty codec stands for a container where no "-c:s" is expected, which leaves the
        // choice to ffmpeg.
        QTest::newRow("ts") << ".ts" << "";
        // clang-format on
    }
    void subtitleAutoEncode()
    {
        QFETCH(QString, ext);
        QFETCH(QString, codec);
        JobOptions o = neutral();
        subtitles(o, 1);
        // Chapters are present while keepChapters is off, which is the case that calls for
        // "-map_chapters -1".
        setInputHasChapters(true);
        QStringList expected = passHead({native("/media/main.mkv")}) + QStringList{"-map", "1:s?"};
        if (!codec.isEmpty())
            expected << "-c:s" << codec;
        expected << "-map_chapters"
                 << "-1";
        QCOMPARE(subtitlePass(o, 1, ext), expected + passTail(ext));
    }

    void subtitlesEncodedWithoutAudio()
    {
        JobOptions o = neutral();
        TrackQueues tracks(o);
        subtitles(o, 2);
        const QString s1 = native("/media/signs.srt");
        const QString s2 = native("/media/full.mkv");
        tracks.addSubtitle(s1, 0, {"Signs", {}, "webvtt"});
        // The number after "s:" in the map is the stream's place in its file, the one in the
        // options its place in the output: stream 2 of input 2 becomes output subtitle 1.
        tracks.addSubtitle(s2, 2, {{}, "GER", {}});
        const QStringList expected = passHead({s1, s2})
                                     + QStringList{"-map", "1:s:0", "-metadata:s:s:0", "title=Signs", "-c:s:0", "webvtt",
                                                   "-map", "2:s:2", "-metadata:s:s:1", "language=GER", "-c:s:1", "copy"}
                                     + passTail();
        // Either source number must give the same complete list, as the subtitle builder goes
        // through the whole queue in one call.
        for (int source = 1; source <= 2; ++source) {
            TrackCursors cursors;
            cursors.subtitleRow = 5; // the builder starts a list of its own
            QCOMPARE(buildSubtitleArgs(in(o, ".mkv"), cursors, source, 0, kJob), expected);
            // Two is the number of queued tracks; a cursor carried on from 5 would have ended
            // elsewhere.
            QCOMPARE(cursors.subtitleRow, 2);
        }
    }

    // Audio encoded from an extra file, the source's own subtitles copied:
    // the main source becomes an input of the pass and is mapped as such.
    void passthroughSubtitlesWithEncodedAudio()
    {
        JobOptions o = neutral();
        TrackQueues tracks(o);
        audioEncode(o);
        subtitles(o, 0);
        const QString dub = native("/media/dub.mka");
        tracks.addAudio(dub, 0, {});
        // The dub is input 1 and the main source is added after it as input 2, so the copied
        // subtitles are mapped from 2.
        QCOMPARE(encodeAllSources(o, ".mkv"),
                 (passHead({dub, native("/media/main.mkv")})
                  + QStringList{"-map", "1:a:0", "-c:a:0", "copy", "-map", "2:s?", "-c:s", "copy"} + passTail()));

        // Tracks from the main source itself: it is already input 1.
        JobOptions o2 = neutral();
        TrackQueues tracks2(o2);
        audioEncode(o2);
        subtitles(o2, 1);
        tracks2.addAudio(native("/media/main.mkv"), 1, {});
        tracks2.addAudio(dub, 0, {});
        // Output audio numbers run on across the sources: stream 1 of input 1 becomes track 0, and
        // stream 0 of input 2 becomes track 1.
        QCOMPARE(encodeAllSources(o2, ".mp4"),
                 (passHead({native("/media/main.mkv"), dub})
                  + QStringList{"-map", "1:a:1", "-c:a:0", "copy", "-map", "2:a:0", "-c:a:1", "copy", "-map", "1:s?",
                                "-c:s", "mov_text"}
                  + passTail(".mp4")));
    }

    // The source's audio copied, subtitles encoded from another file: that
    // file is an input and the track's number names it.
    void encodedSubtitlesWithPassthroughAudio()
    {
        JobOptions o = neutral();
        TrackQueues tracks(o);
        o.tracks.audioOn = true;
        subtitles(o, 2);
        const QString subs = native("/media/signs.srt");
        tracks.addSubtitle(subs, 0, {{}, {}, "srt"});
        // The subtitle file holds input 1 because it was queued, and the main source follows as 2.
        // The audio is still mapped first, so it comes before the subtitles in the output.
        QCOMPARE(passthrough(o, 0, ".mkv"),
                 (passHead({subs, native("/media/main.mkv")})
                  + QStringList{"-map", "2:a?", "-c:a", "copy", "-map", "1:s:0", "-c:s:0", "srt"} + passTail()));

        JobOptions o2 = neutral();
        TrackQueues tracks2(o2);
        o2.tracks.audioOn = true;
        subtitles(o2, 2);
        tracks2.addSubtitle(native("/media/main.mkv"), 1, {});
        // The queued track already brings in the main source, so one input serves both the copied
        // audio and the subtitle track.
        QCOMPARE(passthrough(o2, 0, ".mkv"),
                 (passHead({native("/media/main.mkv")})
                  + QStringList{"-map", "1:a?", "-c:a", "copy", "-map", "1:s:1", "-c:s:0", "copy"} + passTail()));
    }

    // A track queued from a link to the main source is taken from the
    // source's own input: the source is not added a second time.
    void trackFromALinkToTheSource()
    {
        const QString link = m_media.filePath("link.mkv");
        // QFile::link fails when the name is taken, so a link that already exists is accepted.
        QVERIFY(QFile::exists(link) || QFile::link(m_main, link));
        JobOptions o = neutral(m_main);
        TrackQueues tracks(o);
        audioEncode(o);
        subtitles(o, 0);
        tracks.addAudio(link, 0, {});
        // The link's own path stays in the list as it was queued; the source is recognised behind
        // it, so the subtitles map from input 1 and no second input appears.
        QCOMPARE(encodeAllSources(o, ".mkv"),
                 (passHead({link})
                  + QStringList{"-map", "1:a:0", "-c:a:0", "copy", "-map", "1:s?", "-c:s", "copy"} + passTail()));
    }

    void passthroughInBatch()
    {
        // The main input is left empty because a batch job reads from batchFiles, and the output
        // is a folder instead of a file name.
        JobOptions o = neutral(QString(), native("/out"));
        o.paths.batch = true;
        o.tracks.audioOn = true;
        o.tracks.audioMode = 1; // batch jobs copy the source's audio whatever the mode
        subtitles(o, 0);
        setInputHasChapters(true);
        o.paths.batchFiles = QStringList{native("/in/a.mkv"), native("/in/b.mov")};
        // Index 1 picks b.mov. The output name keeps the source's full name, extension included,
        // between "batch_" and the container: batch_b.mov.mkv.
        QCOMPARE(passthrough(o, 1, ".mkv"),
                 (passHead({native("/in/b.mov")})
                  + QStringList{"-map", "1:a?", "-c:a", "copy", "-map", "1:s?", "-c:s", "copy", "-map_chapters", "-1"}
                  + QStringList{"-metadata:g", kTool, native("/out/batch_b.mov.mkv")}));

        o.tracks.audioOn = false;
        QCOMPARE(subtitlePass(o, 1, ".mp4"),
                 (passHead({native("/in/a.mkv")})
                  + QStringList{"-map", "1:s?", "-c:s", "copy", "-metadata:g", kTool, native("/out/batch_a.mkv.mp4")}));
    }

    void muxingPassthrough()
    {
        JobOptions o = neutral(native("/media/S.mkv"), native("/out/O"));
        o.video.encoder = EncoderIndex::Muxing;
        o.tracks.audioOn = true;
        // For a muxing job the builder returns only the track options, with no inputs, tool tag or
        // output; buildMuxingArgs puts those around them.
        const QStringList audio = passthrough(o, 0, ".mkv");
        QCOMPARE(audio, (QStringList{"-map", "a", "-c:a", "copy"}));
        QCOMPARE(buildMuxingArgs(in(o, ".mkv"), audio, {}),
                 (QStringList{"-y", "-i", native("/media/S.mkv"), "-map", "v:0", "-c:v", "copy", "-map", "a", "-c:a",
                              "copy", "-metadata:g", kTool, native("/out/O.mkv")}));

        // Tracks queued earlier do not take the source's place as the input.
        o.tracks.extraInputs.append(native("/media/old.mka"));
        // Only the first five arguments matter here: one input, the main source, followed directly
        // by the video map.
        QCOMPARE(buildMuxingArgs(in(o, ".mkv"), audio, {}).mid(0, 5),
                 (QStringList{"-y", "-i", native("/media/S.mkv"), "-map", "v:0"}));
    }

    void muxingWithSubtitlesOnly()
    {
        JobOptions o = neutral();
        o.video.encoder = EncoderIndex::Muxing;
        subtitles(o, 1);
        setInputHasChapters(true);
        // As with audio, a muxing job gets a bare fragment, here with the codec for MP4 and the
        // chapter option at its end.
        const QStringList subs = subtitlePass(o, 1, ".mp4");
        QCOMPARE(subs, (QStringList{"-map", "s", "-c:s", "mov_text", "-map_chapters", "-1"}));
    }

    void muxingEncodedTracks()
    {
        JobOptions o = neutral();
        TrackQueues tracks(o);
        o.video.encoder = EncoderIndex::Muxing;
        audioEncode(o);
        subtitles(o, 2);
        const QString main = native("/media/main.mkv");
        const QString dub = native("/media/dub.mka");
        tracks.addAudio(main, 1, {});
        tracks.addAudio(dub, 0, {"Dub", {}, "aac", 128, 0, "2"});
        tracks.addSubtitle(main, 0, {});
        // A muxing job has no temporary video as input 0, so the queued files count from 0. The
        // shift has to come after the tracks are added and before the lists are built.
        tracks.shiftInputsForMuxing();
        const QStringList audio = encodeAllSources(o, ".mkv");
        QCOMPARE(audio, (QStringList{"-map", "0:a:1", "-c:a:0", "copy", "-map", "1:a:0", "-metadata:s:a:1", "title=Dub",
                                     "-c:a:1", "aac", "-b:a:1", "128k", "-ac:a:1", "2", "-map", "0:s:0", "-c:s:0",
                                     "copy"}));
        // The main source appears as inputs 0 and 2, yet its audio and subtitle tracks both map
        // from input 0, where the unnumbered "v:0" also points.
        QCOMPARE(buildMuxingArgs(in(o, ".mkv"), audio, {}),
                 (QStringList({"-y", "-i", main, "-i", dub, "-i", main, "-map", "v:0", "-c:v", "copy"}) + audio
                  + passTail()));
    }

    // A "Muxing" job whose tracks all come from another file still takes its
    // video from the main source.
    void muxingVideoComesFromTheSource()
    {
        JobOptions o = neutral();
        TrackQueues tracks(o);
        o.video.encoder = EncoderIndex::Muxing;
        audioEncode(o);
        const QString dub = native("/media/dub.mka");
        tracks.addAudio(dub, 0, {});
        tracks.shiftInputsForMuxing();
        const QStringList audio = encodeAllSources(o, ".mkv");
        // With a single queued file the map carries no input number, unlike "0:a:1" in
        // muxingEncodedTracks.
        QCOMPARE(audio, (QStringList{"-map", "a:0", "-c:a:0", "copy"}));
        // The dub takes input 0, so the main source follows as input 1 and the video map has to
        // name it: "1:v:0".
        QCOMPARE(buildMuxingArgs(in(o, ".mkv"), audio, {}),
                 (QStringList({"-y", "-i", dub, "-i", native("/media/main.mkv"), "-map", "1:v:0", "-c:v", "copy"})
                  + audio + passTail()));
    }

    void vspipeArgs()
    {
        // The y4m container puts a header with size and frame rate before the frames, and "-"
        // sends them to standard output for another program to read.
        QCOMPARE(buildVspipeArgs(kJob),
                 (QStringList{"-c", "y4m",
                              platform::joinPath(platform::dataFolder(), "\\job-0905073\\0905073.vpy"), "-"}));
    }

    // ---- passes run by ffmpeg ----

    void encodedAudioPassRuns()
    {
        const QString out = m_media.filePath("encoded");
        JobOptions o = neutral(m_main, out);
        TrackQueues tracks(o);
        audioEncode(o);
        subtitles(o, 0);
        // The extra file is the last audio source: the subtitles still come
        // from the main source.
        tracks.addAudio(m_main, 0, {});
        // Neighbouring tracks are given different channel counts or codecs, so an option that
        // landed on the wrong track would show in the probe.
        tracks.addAudio(m_main, 0, {{}, {}, "libopus", 96, 0, "1"});
        tracks.addAudio(m_dub, 0, {"Commentary", "ENG", "aac", 128, 0, "2"});
        const QStringList list = encodeAllSources(o, ".mkv");
        QJsonArray s;
        QVERIFY(runPass(list, out + ".mkv", &s));
        // One video stream, three queued audio tracks and the copied subtitle.
        QCOMPARE(s.size(), 5);
        QCOMPARE(streamAt(s, 0).value("codec_type").toString(), QStringLiteral("video"));
        QCOMPARE(streamAt(s, 1).value("codec_name").toString(), QStringLiteral("aac"));
        QCOMPARE(streamAt(s, 1).value("channels").toInt(), 2);
        QCOMPARE(streamAt(s, 2).value("codec_name").toString(), QStringLiteral("opus"));
        QCOMPARE(streamAt(s, 2).value("channels").toInt(), 1); // its own row downmixed, not another
        QCOMPARE(streamAt(s, 3).value("codec_name").toString(), QStringLiteral("aac"));
        QCOMPARE(streamAt(s, 3).value("channels").toInt(), 2); // 5.1 downmixed
        QCOMPARE(tag(streamAt(s, 3), "title"), QStringLiteral("Commentary"));
        // Compared in lower case, so the test does not depend on whether the queued "ENG" keeps
        // its case.
        QCOMPARE(tag(streamAt(s, 3), "language").toLower(), QStringLiteral("eng"));
        QCOMPARE(streamAt(s, 4).value("codec_type").toString(), QStringLiteral("subtitle"));
    }

    // A queued track's title reaches the output in the tag its container
    // keeps it in: the handler's name in MP4, MOV and 3GP (whose muxers
    // write no "title"), the "title" tag in the others. The list is the
    // same but for that tag; the pass, run, gives the titles back.
    void trackTitlesReachTheOutput_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("tagName");
        QTest::addColumn<QString>("subtitleCodec");    // empty: no subtitle track
        QTest::addColumn<QStringList>("videoOptions"); // what the copied video needs there
        // clang-format off
        QTest::newRow(".mkv") << ".mkv" << "title" << "srt" << QStringList{};
        QTest::newRow(".mp4") << ".mp4" << "handler_name" << "mov_text" << QStringList{};
        QTest::newRow(".mov") << ".mov" << "handler_name" << "mov_text" << QStringList{};
        QTest::newRow(".3gp") << ".3gp" << "handler_name" << "mov_text" << QStringList{};
        // Matroska stores H.264 with length prefixes while AVI needs start codes, hence the
        // bitstream filter for the copied video.
        QTest::newRow(".avi") << ".avi" << "title" << "" << QStringList{"-bsf:v", "h264_mp4toannexb"};
        // clang-format on
    }
    void trackTitlesReachTheOutput()
    {
        QFETCH(QString, ext);
        QFETCH(QString, tagName);
        QFETCH(QString, subtitleCodec);
        QFETCH(QStringList, videoOptions);
        const QString out = m_media.filePath("titled");
        JobOptions o = neutral(m_main, out);
        TrackQueues tracks(o);
        audioEncode(o);
        // With no codec the track is copied, which shows that a title is written even when nothing
        // is encoded.
        tracks.addAudio(m_main, 0, {"Commentary", {}, {}, 0, 0, "0"});
        QStringList files{m_main};
        QStringList expected{"-map", "1:a:0", "-metadata:s:a:0", tagName + "=Commentary", "-c:a:0", "copy"};
        if (!subtitleCodec.isEmpty()) {
            subtitles(o, 2);
            tracks.addSubtitle(m_subs, 0, {"Signs", {}, subtitleCodec});
            files << m_subs;
            expected << QStringList{"-map", "2:s:0", "-metadata:s:s:0", tagName + "=Signs", "-c:s:0", subtitleCodec};
        }
        const QStringList list = encodeAllSources(o, ext);
        // The container's video options stand right after "-c:v copy", ahead of the track maps.
        QCOMPARE(list, passHead(files) + videoOptions + expected + passTail(ext, out));

        QJsonArray s;
        QVERIFY(runPass(list, out + ext, &s));
        // Each stream's type and, after the video's (which has a handler of
        // its own in some containers), its title where the container keeps it.
        QStringList found;
        // "p=0" drops the section name, so a line reads "audio,Commentary". Splitting at commas
        // means the titles used here must not contain one.
        const QString probed = testenv::runFfprobe(
            {"-v", "error", "-show_entries", "stream=codec_type:stream_tags=" + tagName, "-of", "csv=p=0", out + ext});
        for (const QString &line : probed.split('\n', Qt::SkipEmptyParts))
            found << line.trimmed().section(',', 0, found.isEmpty() ? 0 : 1);
        QStringList titles{"video", "audio,Commentary"};
        if (!subtitleCodec.isEmpty())
            titles << "subtitle,Signs";
        QCOMPARE(found, titles);
    }

    void everyAudioEncoderRuns()
    {
        const QString out = m_media.filePath("codecs");
        JobOptions o = neutral(m_main, out);
        TrackQueues tracks(o);
        audioEncode(o);
        const QStringList codecs = {"aac", "libmp3lame", "ac3", "flac", "libvorbis", "libopus", "dts -strict -2",
                                    "truehd -strict -2"};
        // All eight tracks read the same stream. Each row carries a bit rate and a quality of 4,
        // and the codec decides which of them is used.
        for (const QString &codec : codecs) // DTS takes no less than 320 kbit/s here
            tracks.addAudio(m_main, 0, {{}, {}, codec, codec.startsWith("dts") ? 384 : 192, 4, "0"});
        const QStringList list = encodeAllSources(o, ".mkv");
        QJsonArray s;
        QVERIFY(runPass(list, out + ".mkv", &s));
        // These are the probe's codec names, not the encoders': libmp3lame reads back as mp3. The
        // copied video comes first, so encoder i matches entry i + 1.
        const QStringList expected = {"h264", "aac", "mp3", "ac3", "flac", "vorbis", "opus", "dts", "truehd"};
        QCOMPARE(s.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(streamAt(s, i).value("codec_name").toString(), expected.at(i));
    }

    void passthroughAudioWithEncodedSubtitlesRuns()
    {
        const QString out = m_media.filePath("subs");
        JobOptions o = neutral(m_main, out);
        TrackQueues tracks(o);
        o.tracks.audioOn = true;
        subtitles(o, 2);
        tracks.addSubtitle(m_subs, 0, {"Signs", "ENG", "webvtt"});
        const QStringList list = passthrough(o, 0, ".mkv");
        QJsonArray s;
        QVERIFY(runPass(list, out + ".mkv", &s));
        // Video, copied audio and the queued subtitle; the main source's own subtitle stays out,
        // because mode 2 maps only queued tracks.
        QCOMPARE(s.size(), 3);
        QCOMPARE(streamAt(s, 1).value("codec_name").toString(), QStringLiteral("aac"));
        QCOMPARE(streamAt(s, 2).value("codec_name").toString(), QStringLiteral("webvtt"));
        QCOMPARE(tag(streamAt(s, 2), "title"), QStringLiteral("Signs"));
    }

    void autoEncodedSubtitlesIntoMp4Run()
    {
        const QString out = m_media.filePath("auto");
        JobOptions o = neutral(m_main, out);
        o.tracks.audioOn = true;
        subtitles(o, 1);
        // The source's subtitle is SubRip, which MP4 cannot hold, so this pass works only because
        // mode 1 converts it to mov_text.
        const QStringList list = passthrough(o, 0, ".mp4");
        QJsonArray s;
        QVERIFY(runPass(list, out + ".mp4", &s));
        QCOMPARE(s.size(), 3);
        QCOMPARE(streamAt(s, 2).value("codec_name").toString(), QStringLiteral("mov_text"));
    }

    void muxingJobsRun_data()
    {
        QTest::addColumn<bool>("encodeDub");
        QTest::addColumn<QStringList>("codecs");
        QTest::newRow("passthrough") << false << QStringList{"h264", "aac", "subrip"};
        // Subtitles stay off in this case, so the source's own subtitle stream must not turn up in
        // the output.
        QTest::newRow("dub from another file") << true << QStringList{"h264", "aac"};
    }
    void muxingJobsRun()
    {
        QFETCH(bool, encodeDub);
        QFETCH(QStringList, codecs);
        // Each data row writes to its own file, so one cannot be judged by the other's output.
        const QString out = m_media.filePath(encodeDub ? "mux-dub" : "mux");
        JobOptions o = neutral(m_main, out);
        TrackQueues tracks(o);
        o.video.encoder = EncoderIndex::Muxing;
        QStringList audio;
        if (encodeDub) {
            audioEncode(o);
            tracks.addAudio(m_dub, 0, {{}, {}, "aac", 128, 0, "2"});
            // Without the shift the dub would be numbered as if a temporary video stood before it.
            tracks.shiftInputsForMuxing();
            audio = encodeAllSources(o, ".mkv");
        } else {
            o.tracks.audioOn = true;
            subtitles(o, 0);
            audio = passthrough(o, 0, ".mkv");
        }
        const QStringList list = buildMuxingArgs(in(o, ".mkv"), audio, {});
        QJsonArray s;
        QVERIFY(runPass(list, out + ".mkv", &s));
        QCOMPARE(s.size(), codecs.size());
        for (int i = 0; i < codecs.size(); ++i)
            QCOMPARE(streamAt(s, i).value("codec_name").toString(), codecs.at(i));
        // The source clip is 320 pixels wide, and a copied video must still be.
        QCOMPARE(streamAt(s, 0).value("width").toInt(), 320);
    }
};

// Supplies main() and runs each private slot as a test. The moc file is included after it because
// a class with Q_OBJECT declared in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestAudioArgs)
#include "tst_audioargs.moc"
