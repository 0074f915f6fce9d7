// Codec and container compatibility: the three tables, the codec numbering
// and the non-empty test, checked cell by cell.
#include "queue/compat.h"

#include <QtTest>

namespace {

// The order is part of the tables: the letter at position n of a row belongs to entry n here.
// Adding or moving a container means changing every row of both tables.
const QStringList containers = {".mp4", ".mkv", ".mov", ".ts", ".avi",
                                ".asf", ".flv", ".3gp", ".ogv", ".webm"};

// One row per codec number; one letter per container above (y fits, - not).
const QStringList videoTable = {
    "yyyyyyyy--", // AVC
    "yyyy------", // HEVC
    "-yy-y-----", // ProRes
    "-y------y-", // Theora
    "yy--yy---y", // VP9, AV1, VP8
    "yyy-y-----", // VC1
    "yy-yyy----", // MPEG2
    "y-y-yy----", // MPEG4
    "-y--------", // HuffYUV
};

// The row position is the codec number, 0 for AAC up to 12 for TrueHD. audioNumbers_data() lists
// the names in the same order, so the two must be changed together.
const QStringList audioTable = {
    "yyyyyyyy--", // AAC
    "yyyyyyy---", // MP3
    "yyyyyy----", // AC3
    "-y--yy--y-", // FLAC
    "yy--yy--yy", // Vorbis
    "yy-y----yy", // Opus
    "yyy--y----", // EAC3
    "yy--------", // ALAC
    "-y--------", // WMA
    "-yy-------", // PCM
    "-y--yy----", // MP2
    "-yy-yy----", // DTS
    "yy-y------", // TrueHD
};

// Expects the columns codec, container and fits to exist already, in this order. It makes one row
// per cell: 90 for the video table and 130 for the audio table.
void addTableRows(const QStringList &table)
{
    for (int codec = 0; codec < table.size(); ++codec) {
        for (int c = 0; c < containers.size(); ++c) {
            // Number and container together make each row name unique, so a failure points to one
            // cell: "12 in .mov" is row 12, position 2.
            const QByteArray name = QByteArray::number(codec) + " in " + containers.at(c).toLatin1();
            QTest::newRow(name.constData())
                << codec << containers.at(c) << (table.at(codec).at(c) == QLatin1Char('y'));
        }
    }
}

} // namespace

// Holds the expected answers as literal tables and compares the functions of compat.h with them.
// No function under test is used to build an expected value, so a wrong cell cannot confirm
// itself.
class TestCompat : public QObject
{
    Q_OBJECT
private slots:
    void isNonEmptyText()
    {
        QVERIFY(!isNonEmpty(QString()));
        QVERIFY(!isNonEmpty(QStringLiteral("")));
        // A single space counts as text: the function does not trim.
        QVERIFY(isNonEmpty(QStringLiteral(" ")));
        QVERIFY(isNonEmpty(QStringLiteral("C:\\in.mkv")));
    }

    void videoTableCells_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<QString>("container");
        QTest::addColumn<bool>("fits");
        addTableRows(videoTable);
    }
    void videoTableCells()
    {
        QFETCH(int, codec);
        QFETCH(QString, container);
        QFETCH(bool, fits);
        QCOMPARE(videoCodecFitsContainer(codec, container), fits);
    }

    void audioTableCells_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<QString>("container");
        QTest::addColumn<bool>("fits");
        addTableRows(audioTable);
    }
    void audioTableCells()
    {
        QFETCH(int, codec);
        QFETCH(QString, container);
        QFETCH(bool, fits);
        QCOMPARE(audioCodecFitsContainer(codec, container), fits);
    }

    // Rows run from 0 to 8 for video and 0 to 12 for audio, so 9 and 13 are the first numbers past
    // the end. -1 is what the numbering functions return for a name they do not know, and it must
    // fit nowhere.
    void numbersOutsideTheTables()
    {
        for (const QString &c : containers) {
            QVERIFY(!videoCodecFitsContainer(-1, c));
            QVERIFY(!videoCodecFitsContainer(9, c));
            QVERIFY(!audioCodecFitsContainer(-1, c));
            QVERIFY(!audioCodecFitsContainer(13, c));
        }
    }

    void videoNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("AVC") << "AVC" << 0;
        QTest::newRow("HEVC") << "HEVC" << 1;
        QTest::newRow("ProRes") << "ProRes" << 2;
        QTest::newRow("Theora") << "Theora" << 3;
        // VP9, AV1 and VP8 share number 4 and with it one row of the table, so the number cannot
        // be turned back into a name.
        QTest::newRow("VP9") << "VP9" << 4;
        QTest::newRow("AV1") << "AV1" << 4;
        QTest::newRow("VP8") << "VP8" << 4;
        QTest::newRow("VC1") << "VC1" << 5;
        QTest::newRow("MPEG2VIDEO") << "MPEG2VIDEO" << 6;
        QTest::newRow("MPEG4") << "MPEG4" << 7;
        QTest::newRow("HuffYUV") << "HuffYUV" << 8;
        QTest::newRow("no codec") << "?" << -1;
        // Names are matched with their case; "hevc" is as unknown as a foreign codec.
        QTest::newRow("lower case") << "hevc" << -1;
        QTest::newRow("unknown") << "RAWVIDEO" << -1;
    }
    void videoNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(videoCodecNumber(text), number);
    }

    void audioNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        const QStringList names = {"AAC", "MP3", "AC3", "FLAC", "Vorbis", "Opus", "EAC3",
                                   "ALAC", "WMA", "PCM", "MP2", "DTS", "TrueHD"};
        // The position in the list is the expected number, so Opus at position 5 must give 5.
        for (int i = 0; i < names.size(); ++i)
            QTest::newRow(names.at(i).toLatin1().constData()) << names.at(i) << i;
        // Longer names lead to the row of their family: WMAV2 to 8 like WMA, and DTS-HD MA to 11
        // like DTS.
        QTest::newRow("WMAV2") << "WMAV2" << 8;
        QTest::newRow("DTS-HD") << "DTS-HD MA" << 11;
        QTest::newRow("no codec") << "?" << -1;
        QTest::newRow("unknown") << "AMR_NB" << -1;
    }
    void audioNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(audioCodecNumber(text), number);
    }

    // Ties an encoder entry to its table row. Besides the number, each row names one container
    // that row accepts and one it refuses, so a number that is off by one is likely to fail twice.
    void encoderItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("fitsIn");
        QTest::addColumn<QString>("notIn");
        // clang-format off
        QTest::newRow("AAC") << "AAC" << 0 << ".3gp" << ".webm";
        QTest::newRow("MP3") << "MP3" << 1 << ".flv" << ".3gp";
        QTest::newRow("AC3") << "AC3" << 2 << ".ts" << ".flv";
        QTest::newRow("FLAC") << "FLAC" << 3 << ".ogv" << ".mp4";
        QTest::newRow("Vorbis") << "Vorbis" << 4 << ".webm" << ".mov";
        QTest::newRow("Opus") << "Opus" << 5 << ".ts" << ".mov";
        QTest::newRow("DTS") << "DTS" << 11 << ".avi" << ".mp4";
        QTest::newRow("TrueHD") << "TrueHD" << 12 << ".ts" << ".mov";
        // clang-format on
    }
    void encoderItems()
    {
        QFETCH(QString, item);
        QFETCH(int, number);
        QFETCH(QString, fitsIn);
        QFETCH(QString, notIn);
        QCOMPARE(audioEncoderNumber(item), number);
        QVERIFY(audioCodecFitsContainer(number, fitsIn));
        QVERIFY(!audioCodecFitsContainer(number, notIn));
        // EAC3 has codec number 6 but no encoder number, so the two numberings must not be swapped
        // for each other.
        QCOMPARE(audioEncoderNumber(QStringLiteral("EAC3")), -1);
    }

    // Every cell the table refuses says what to choose instead: the
    // containers of the codec's row, or another codec.
    void adviceOfRefusedCells_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<QString>("container");
        QTest::addColumn<bool>("fits");
        addTableRows(audioTable);
    }
    void adviceOfRefusedCells()
    {
        QFETCH(int, codec);
        QFETCH(QString, container);
        QFETCH(bool, fits);
        // All ten containers are passed both as the offered and as the holding ones, so nothing is
        // filtered and the advice depends on the table row alone.
        const QString advice = audioContainerAdvice(codec, container, containers, containers);
        if (fits) {
            QCOMPARE(advice, QString());
            return;
        }
        // The containers of the codec's row are named, no other.
        QVERIFY2(advice.startsWith("Choose the "), qPrintable(advice));
        const QString end = " output container for this track, or encode the track to a codec that "
                            + container + " holds.";
        QVERIFY2(advice.endsWith(end), qPrintable(advice));
        // Keeps just the part before the first " output container". The end of the sentence names
        // the refused container as well and would spoil the search below.
        const QString named = advice.section(" output container", 0, 0);
        // Works in both directions: a missing container fails like one too many. A plain substring
        // search is enough because no container name occurs inside another.
        for (int c = 0; c < containers.size(); ++c)
            QCOMPARE(named.contains(containers.at(c)), audioTable.at(codec).at(c) == QLatin1Char('y'));
    }

    // The containers named are those of the codec's row that the chosen
    // video encoder's list offers (all ten: a Muxing job's list) and that
    // hold the rest of the job too (the video it copies, its other tracks),
    // in the row's order; none of them, and only the other codec is left.
    void adviceOfNamedCells_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("holding");
        QTest::addColumn<QString>("advice");
        // The first place takes the containers to choose, the second the refused one. Commas
        // separate the names and "or" stands before the last, so the rows also fix the wording for
        // one, two and more names.
        const QString choose = "Choose the %1 output container for this track, or encode the track to a codec "
                               "that %2 holds.";
        const QString noneHolds = "No output container holds this track together with the video and the other "
                                  "tracks of this job: encode the track to a codec that %1 holds.";
        const QStringList avc{".mp4", ".mkv", ".mov", ".ts", ".avi", ".asf", ".flv", ".3gp"};
        const QStringList proRes{".mkv", ".mov", ".avi"};
        // Starts with .webm, unlike the table. The VP9 rows still expect .mp4 first, which shows
        // that the order comes from the table and not from the list passed in.
        const QStringList vp9{".webm", ".mp4", ".mkv", ".avi", ".asf"};
        // clang-format off
        QTest::newRow("TrueHD in .mov") << 12 << ".mov" << containers << containers << choose.arg(".mp4, .mkv or .ts", ".mov");
        QTest::newRow("WMA in .mp4") << 8 << ".mp4" << containers << containers << choose.arg(".mkv", ".mp4");
        QTest::newRow("ALAC in .ts") << 7 << ".ts" << containers << containers << choose.arg(".mp4 or .mkv", ".ts");
        QTest::newRow("FLAC in .mp4") << 3 << ".mp4" << containers << containers << choose.arg(".mkv, .avi, .asf or .ogv", ".mp4");
        QTest::newRow("EAC3 in .ts") << 6 << ".ts" << containers << containers << choose.arg(".mp4, .mkv, .mov or .asf", ".ts");
        // Row 5 accepts .mp4, .mkv, .ts, .ogv and .webm; of these the ProRes list offers .mkv
        // alone.
        QTest::newRow("Opus in .mov, ProRes") << 5 << ".mov" << proRes << proRes << choose.arg(".mkv", ".mov");
        QTest::newRow("TrueHD in .mov, ProRes") << 12 << ".mov" << proRes << proRes << choose.arg(".mkv", ".mov");
        QTest::newRow("AAC in .webm, VP9") << 0 << ".webm" << vp9 << vp9 << choose.arg(".mp4, .mkv, .avi or .asf", ".webm");
        // Muxing offers every container; those that do not take the copied
        // VP9 video are not named.
        QTest::newRow("AAC in .webm, VP9 copied") << 0 << ".webm" << containers << vp9 << choose.arg(".mp4, .mkv, .avi or .asf", ".webm");
        // A copied PCM track beside the FLAC one: .avi and .asf do not take it.
        QTest::newRow("FLAC in .mp4 beside PCM") << 3 << ".mp4" << avc << QStringList{".mkv", ".mov"} << choose.arg(".mkv", ".mp4");
        // The row and the offered list share .mkv, .avi and .asf, but none of the three is among
        // the holding containers. The advice then blames the rest of the job instead of naming a
        // container.
        QTest::newRow("FLAC in .mp4, none holds the rest") << 3 << ".mp4" << avc << QStringList{".mp4", ".mov", ".3gp"} << noneHolds.arg(".mp4");
        // WMA fits .mkv only, which is not offered at all. This case has a shorter sentence of its
        // own, different from the one for a job whose other tracks stand in the way.
        QTest::newRow("WMA in .mov, none offered") << 8 << ".mov" << QStringList{".mp4", ".mov"} << QStringList{".mp4", ".mov"} << "Encode the track to a codec that .mov holds.";
        QTest::newRow("TrueHD in .mkv fits") << 12 << ".mkv" << proRes << proRes << "";
        // A number without a table row gives an empty text, the same answer as for a cell that
        // fits. An empty advice alone therefore does not prove that the container takes the track.
        QTest::newRow("outside the table") << 13 << ".mov" << containers << containers << "";
        QTest::newRow("no codec") << -1 << ".mov" << containers << containers << "";
        // clang-format on
    }
    void adviceOfNamedCells()
    {
        QFETCH(int, codec);
        QFETCH(QString, container);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, holding);
        QFETCH(QString, advice);
        QCOMPARE(audioContainerAdvice(codec, container, offered, holding), advice);
    }

    void subtitleFormats_data()
    {
        QTest::addColumn<QString>("format");
        // clang-format off
        QTest::addColumn<QString>("fitting"); // containers it fits, all others not
        QTest::newRow("SRT") << "SRT" << ".mkv";
        // SRT is accepted in both cases, but WebVTT is not, as the last row shows; the matching is
        // not the same for all formats.
        QTest::newRow("srt") << "srt" << ".mkv";
        QTest::newRow("WebVTT") << "WebVTT" << ".mkv .webm";
        QTest::newRow("ASS") << "ASS" << ".mkv";
        QTest::newRow("ssa") << "ssa" << ".mkv";
        QTest::newRow("TXTT") << "TXTT" << ".mp4 .mov .3gp";
        // Two formats joined by a slash fit wherever at least one of them does: .mp4, .mov and
        // .3gp from TXTT, and .mkv from SRT.
        QTest::newRow("TXTT and SRT") << "TXTT/SRT" << ".mp4 .mov .3gp .mkv";
        QTest::newRow("unknown") << "HDMV_PGS_SUBTITLE" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("case matters") << "webvtt" << "";
        // clang-format on
    }
    void subtitleFormats()
    {
        QFETCH(QString, format);
        QFETCH(QString, fitting);
        // An empty text gives an empty list, so the unknown and empty formats are expected to fit
        // none of the ten containers.
        const QStringList fits = fitting.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &c : containers)
            QCOMPARE(subtitleCodecFitsContainer(format, c), fits.contains(c));
    }
};

// The functions under test work on strings alone, so an application object without a GUI is enough
// and the test needs no display.
QTEST_GUILESS_MAIN(TestCompat)
#include "tst_compat.moc"
