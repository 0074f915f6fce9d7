// Argument templates and the argument buffer: how templates are filled, the
// four ways a piece appends, and what every piece appends.
#include "engine/argbuffer.h"
#include "engine/argtemplates.h"

#include <QDir>
#include <QtTest>

#include <functional>

using Piece = std::function<void()>;
// Lets a Piece travel in a QVariant, which addColumn and QFETCH need. It has to stand at global
// scope, ahead of their first use.
Q_DECLARE_METATYPE(Piece)

namespace {

// A copy of the three places a piece can append to: the argument list, the filter chain and the
// x265 parameter string.
struct Buffer
{
    QStringList args;
    QString chain;
    QString params;
};

// Runs one piece on a cleared buffer. The buffer is shared by the whole process, so without the
// clearing a row would also see what earlier rows appended.
Buffer run(const Piece &piece)
{
    clearArgs();
    piece();
    return {args(), ArgBuffer::filterChain, ArgBuffer::x265Params};
}

} // namespace

// QtTest calls filling() and pieces() once for each row made by the slot of the same name ending
// in _data. The other slots run once and build their own state.
class TestArgTemplates : public QObject
{
    Q_OBJECT
private slots:
    void filling_data()
    {
        QTest::addColumn<QString>("tpl");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("one") << "-b:v %1k" << QStringList{"2000"} << "-b:v 2000k";
        // Values go to the placeholders present, in ascending order of number, so the number is
        // not an index into the list. Here %2 is the lowest one present and takes the first value.
        QTest::newRow("only %2 takes the first value") << "title=%2" << QStringList{"My Movie"} << "title=My Movie";
        QTest::newRow("every occurrence") << "%1 and %1 then %2" << QStringList{"a", "b"} << "a and a then b";
        // The lowest number, %1, takes x, then %2 takes y and %3 takes z, which gives z-x-y
        // although %3 stands first in the text.
        QTest::newRow("lowest first, not by position") << "%3-%1-%2" << QStringList{"x", "y", "z"} << "z-x-y";
        // The first value is itself the text %2. Filling the result again in a second step would
        // replace that too and give "-c:a:aac aac".
        QTest::newRow("inserted text is not filled again") << "-c:a:%1 %2" << QStringList{"%2", "aac"} << "-c:a:%2 aac";
        // With one value for two placeholders, %1 takes it and %2 stays in the text instead of
        // becoming empty.
        QTest::newRow("missing value keeps the placeholder") << "%1:%2" << QStringList{"a"} << "a:%2";
        // %10 is read as one number, so %2 is lower and takes "two". Reading %1 followed by a 0
        // would give "two0/ten" instead.
        QTest::newRow("two digits") << "%10/%2" << QStringList{"two", "ten"} << "ten/two";
        // A percent sign without a digit after it is plain text and uses up no value.
        QTest::newRow("percent sign alone") << "100% %1" << QStringList{"x"} << "100% x";
        // clang-format on
    }
    void filling()
    {
        QFETCH(QString, tpl);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        QCOMPARE(fillTemplate(tpl, values), expected);
    }

    void numbers()
    {
        QCOMPARE(templateInt(-3), QStringLiteral("-3"));
        QCOMPARE(templateInt(1000000), QStringLiteral("1000000"));
        // Whole numbers lose their decimals and fractions keep their short form, without trailing
        // zeros or the binary rounding error of values such as 59.94.
        QCOMPARE(templateDouble(1.0), QStringLiteral("1"));
        QCOMPARE(templateDouble(0.12), QStringLiteral("0.12"));
        QCOMPARE(templateDouble(4.6), QStringLiteral("4.6"));
        QCOMPARE(templateDouble(59.94), QStringLiteral("59.94"));
        QCOMPARE(templateDouble(23.976), QStringLiteral("23.976"));
        QCOMPARE(templateDouble(0.5), QStringLiteral("0.5"));
    }

    void pieces_data()
    {
        QTest::addColumn<Piece>("piece");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("chain");
        QTest::addColumn<QString>("params");
        // Chain and params default to empty, so a row that lists only arguments also checks that
        // its piece left both strings alone.
        auto row = [](const char *name, Piece p, QStringList a, QString chain = {}, QString params = {}) {
            QTest::newRow(name) << p << a << chain << params;
        };
        // clang-format off
        row("overwrite", [] { addOverwrite(); }, {"-y"});
        row("input with blanks", [] { addInput("C:\\My Videos\\in.mkv"); }, {"-i", "C:\\My Videos\\in.mkv"});
        row("input pipe", [] { addInput("-"); }, {"-i", "-"});
        row("no autorotate", [] { addNoAutoRotate(); }, {"-noautorotate"});
        row("video codec", [] { addVideoCodec("libx264"); }, {"-c:v", "libx264"});
        // The empty value must remain an argument of its own; if it were dropped, ffmpeg would
        // take the next option as the codec name.
        row("empty codec keeps the empty part", [] { addVideoCodec(""); }, {"-c:v", ""});
        row("video bitrate", [] { addVideoBitrate(2000); }, {"-b:v", "2000k"});
        row("crf", [] { addCrf(22); }, {"-crf", "22"});
        row("cq", [] { addCq(17); }, {"-cq", "17"});
        row("qp", [] { addQp(17); }, {"-qp", "17"});
        row("q", [] { addQ(17); }, {"-q", "17"});
        row("video quality", [] { addVideoQuality(6); }, {"-q:v", "6"});
        row("pass", [] { addPass(1); }, {"-pass", "1"});
        row("pass log file", [] { addPassLogFile("C:\\a b\\Temp"); }, {"-passlogfile", "C:\\a b\\Temp"});
        row("null output", [] { addNullOutput(); }, {"-f", "NULL", "nul"});
        row("tune", [] { addTune("film"); }, {"-tune", "film"});
        row("preset", [] { addPreset("veryslow"); }, {"-preset", "veryslow"});
        row("profile", [] { addProfile("main444-10"); }, {"-profile:v", "main444-10"});
        row("level", [] { addLevel("5.2"); }, {"-level:v", "5.2"});
        row("coder", [] { addCoder(0); }, {"-coder", "0"});
        row("refs", [] { addRefFrames(2); }, {"-refs", "2"});
        row("bframes", [] { addBFrames(4); }, {"-bf", "4"});
        row("pix_fmt", [] { addPixelFormat("yuv420p10le"); }, {"-pix_fmt", "yuv420p10le"});
        row("row-mt", [] { addRowMt(); }, {"-row-mt", "1"});
        row("quality", [] { addQuality("good"); }, {"-quality", "good"});
        row("hvc1", [] { addHvc1Tag(); }, {"-tag:v", "hvc1"});
        row("prores colours", [] { addProResColorMeta("bt709", "smpte2084", "bt2020"); }, {"-bsf:v", "prores_metadata=colorspace=bt709:color_trc=smpte2084:color_primaries=bt2020"});
        // Only the option name is appended here; its value follows as a separate argument from
        // addX265ParamString().
        row("x265-params", [] { addX265ParamsOpt(); }, {"-x265-params"});
        row("filter option", [] { addVideoFilterOpt(); }, {"-filter:v"});
        row("no chapters", [] { addNoChapters(); }, {"-map_chapters", "-1"});
        row("global metadata", [] { addGlobalMetaOpt(); }, {"-metadata:g"});
        row("encoding tool", [] { addEncodingToolMeta(encodingToolName()); }, {"encoding_tool=Morvantix v1.2.3"});
        row("y4m", [] { addY4mOutput(); }, {"-c", "y4m"});
        row("audio codec", [] { addAudioCodec("copy"); }, {"-c:a", "copy"});
        // The codec text is split at its blanks, so "truehd -strict -2" becomes three arguments
        // after the option. A title or a path with blanks stays whole.
        row("track codec with options", [] { addAudioTrackCodec("truehd -strict -2", 0); }, {"-c:a:0", "truehd", "-strict", "-2"});
        row("audio bitrate", [] { addAudioBitrate(192, 0); }, {"-b:a:0", "192k"});
        row("audio quality", [] { addAudioQuality(5, 1); }, {"-q:a:1", "5"});
        row("downmix addresses the audio stream", [] { addAudioChannels("6", 0); }, {"-ac:a:0", "6"});
        row("audio track metadata", [] { addAudioTrackMetaOpt(2); }, {"-metadata:s:a:2"});
        row("subtitle codec", [] { addSubtitleCodec("mov_text"); }, {"-c:s", "mov_text"});
        row("subtitle track codec", [] { addSubtitleTrackCodec("webvtt", 1); }, {"-c:s:1", "webvtt"});
        row("subtitle track metadata", [] { addSubtitleTrackMetaOpt(0); }, {"-metadata:s:s:0"});
        row("title stays one argument", [] { addTitleMeta("My Movie"); }, {"title=My Movie"});
        row("language", [] { addLanguageMeta("ENG"); }, {"language=ENG"});
        // The numbers are the input file and then the stream within its type: 2 and 1 with type
        // "a" give 2:a:1.
        row("map input stream", [] { addMapInputStream("a", 2, 1); }, {"-map", "2:a:1"});
        row("map optional", [] { addMapOptional("v", 0); }, {"-map", "0:v?"});
        row("map type index", [] { addMapTypeIndex("v", 0); }, {"-map", "v:0"});
        row("map all of type", [] { addMapAllOfType("s"); }, {"-map", "s"});
        // Filters add no comma themselves, so each boundary needs addFilterSeparator().
        // addScaleFlags() extends the scale filter with a colon and therefore comes right after
        // addScale(). The argument list stays empty, as nothing here flushes the chain.
        row("filters", [] {
                addDeinterlace(); addFilterSeparator(); addScale(1280, 720); addScaleFlags("lanczos");
                addFilterSeparator(); addCrop(1920, 800, 0, 140); addFilterSeparator(); addTranspose(1);
                addFilterSeparator(); addFlip("h"); addFilterSeparator(); addUnsharp("5:5", "1.0");
            }, {}, "yadif,scale=1280x720:flags=lanczos,crop=1920:800:0:140,transpose=1,hflip,unsharp=5:5:1.0");
        // The same pattern with colons: each piece leaves the joining to addParamSeparator(),
        // while pieces that write several parameters, such as addHdrOpt(), put the colons between
        // their own.
        row("x265 parameters", [] {
                addNoSlowFirstPass(); addParamSeparator(); addNoHighTier(0); addParamSeparator(); addHdrOpt();
                addParamSeparator(); addMasterDisplay("G(1,2)L(3,4)"); addParamSeparator(); addMaxCll(1000, 1);
                addParamSeparator(); addColorParams("bt2020nc", "smpte2084", "bt2020", "limited");
                addParamSeparator(); addDolbyVisionProfile("8.1"); addParamSeparator(); addVbvParams(8000);
            }, {}, {}, "no-slow-firstpass=1:no-high-tier=0:hdr-opt=1:repeat-headers=1:master-display=G(1,2)L(3,4)"
                       ":max-cll=1000,1:colormatrix=bt2020nc:transfer=smpte2084:colorprim=bt2020:range=limited"
                       ":dolby-vision-profile=8.1:vbv-bufsize=16000:vbv-maxrate=10000");
        // Together with the 8000 above this pins both formulas: the buffer is twice the bitrate
        // (16000 and 0), and the maximum rate is the bitrate plus 2000 (10000 and 2000).
        row("vbv of 0", [] { addVbvParams(0); }, {}, {}, "vbv-bufsize=0:vbv-maxrate=2000");
        // The single quotes keep the colon after the drive letter from being read as the end of
        // the value.
        row("quoted paths", [] { addDhdr10Info("C:\\hdr\\meta.json"); addParamSeparator(); addDolbyVisionRpu("C:\\rpu.bin"); }, {}, {}, "dhdr10-info='C:\\hdr\\meta.json':dolby-vision-rpu='C:\\rpu.bin'");
        // Flushing appends an argument even when the string is empty, so an option placed before
        // it still has a value.
        row("empty chain and parameters are still one argument each", [] { addFilterChain(); addX265ParamString(); }, {"", ""});
        // clang-format on
    }
    void pieces()
    {
        // QFETCH looks a column up by name and checks its type, so these must agree with the
        // addColumn calls in pieces_data().
        QFETCH(Piece, piece);
        QFETCH(QStringList, args);
        QFETCH(QString, chain);
        QFETCH(QString, params);
        const Buffer b = run(piece);
        QCOMPARE(b.args, args);
        QCOMPARE(b.chain, chain);
        QCOMPARE(b.params, params);
    }

    // Follows the order a real command needs: the option name, the pieces of its value, then the
    // call that flushes them as one argument. Commas and colons inside the value do not split it.
    void chainsBecomeOneArgument()
    {
        clearArgs();
        addVideoFilterOpt();
        addScale(1920, 1080);
        addFilterSeparator();
        addTranspose(2);
        // Flushes the chain as it stands at this moment, so it comes after the last filter and
        // before the next option name.
        addFilterChain();
        addX265ParamsOpt();
        addHdrOpt();
        addX265ParamString();
        QCOMPARE(args(), (QStringList{"-filter:v", "scale=1920x1080,transpose=2", "-x265-params",
                                      "hdr-opt=1:repeat-headers=1"}));
    }

    // A list handed out earlier must not change when the buffer is cleared and filled again for
    // another command.
    void copiesAreIndependent()
    {
        clearArgs();
        addOverwrite();
        addInput("-");
        const QStringList handedOut = args();
        clearArgs();
        QVERIFY(args().isEmpty());
        QVERIFY(ArgBuffer::filterChain.isEmpty());
        QVERIFY(ArgBuffer::x265Params.isEmpty());
        // Appends after the clearing as well, so a list still tied to the buffer would show up as
        // "-crf", "1" in the comparison below.
        addCrf(1);
        QCOMPARE(handedOut, (QStringList{"-y", "-i", "-"}));
    }

    // Both passes must name the same x265.log in the given folder, since the second pass reads
    // what the first one wrote.
    void statsPathOnThisPlatform()
    {
        // toNativeSeparators() changes slashes only on Windows, so the expected text follows the
        // platform the test runs on.
        const QString folder = QDir::toNativeSeparators(QStringLiteral("/home/u/AppData/Local/Temp"));
        const QString file = QDir::toNativeSeparators(QStringLiteral("/home/u/AppData/Local/Temp/x265.log"));
        QCOMPARE(firstPassStatsParams(folder), "pass=1:stats='" + file + "'");
        QCOMPARE(x265StatsParam(2, folder), "pass=2:stats='" + file + "'");
    }
};

// Creates only a QCoreApplication, so the test needs no display. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestArgTemplates)
#include "tst_argtemplates.moc"
