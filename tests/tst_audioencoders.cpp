// The audio encoder table against the form and against the real ffmpeg:
// every item of the form's encoder list is a row and every row an item, in
// the same order; a row's codec number is the one a copied stream of its
// codec has; and ffmpeg has each row's encoder, opens it with the options,
// rate and downmix layouts the row claims, refuses the downmixes of the form
// that the row does not claim, and takes the sources the row's layout
// filter (or the lack of one) says it takes.
#include "testenv.h"

#include "engine/argtemplates.h"
#include "engine/audioencoders.h"
#include "engine/encoderlimits.h"
#include "engine/joboptions.h"
#include "forms/mainwindowui.h"
#include "queue/compat.h"

#include <QComboBox>
#include <QMainWindow>
#include <QProcess>
#include <QtTest>

#include <memory>

namespace {

QStringList words(const QString &option)
{
    return option.split(QLatin1Char(' '));
}

// ffmpeg's own description of an encoder (`ffmpeg -h encoder=NAME`).
QString encoderHelp(const QString &encoder)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-h", "encoder=" + encoder});
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

// The bit rate a track of the row is queued with, from the form's 192 kbit/s:
// the DTS encoder's rows are moved into its range for the channels it codes.
int trackBitrate(const AudioEncoder &e, const QString &sourceLayout, int downmixChannels)
{
    const int kbps = 192;
    if (!e.dtsBitrates)
        return kbps;
    const QString downmix = QString::number(downmixChannels);
    return dtsBitrateRange(dtsEncoderLayout(sourceLayout, downmix), 48000).nearest(kbps);
}

// A fifth of a second of a 48 kHz tone in `layout`, encoded by the row as a
// queued track is (its codec text, rate, downmix and filter), to nowhere.
bool encodes(const AudioEncoder &e, const QString &layout, int downmixChannels, bool withFilter,
             QString *log)
{
    QStringList args{"-f", "lavfi", "-i",
                     "sine=frequency=440:sample_rate=48000:duration=0.2,aformat=channel_layouts=" + layout};
    if (withFilter)
        args << audioTrackFilterOpt(0) << e.layoutFilter();
    args << words(audioTrackCodecOpt(0, e.codecText()));
    if (e.rate == AudioRate::Quality)
        args << words(audioQualityOpt(0, 6));
    else
        args << words(audioBitrateOpt(0, trackBitrate(e, layout, downmixChannels)));
    if (downmixChannels > 0)
        args << words(audioChannelsOpt(0, QString::number(downmixChannels)));
    args << "-f"
         << "null"
         << "-";
    return testenv::runFfmpeg(args, log);
}

QByteArray rowName(const AudioEncoder &e, const QString &what)
{
    return (QLatin1String(e.item) + QLatin1Char(' ') + what).toUtf8();
}

// The layouts of the form's downmix list ("Mono", "Stereo", "5.1").
const QStringList downmixLayouts{"mono", "stereo", "5.1"};

QStringList claimedLayouts(const AudioEncoder &e)
{
    return QString::fromLatin1(e.layouts).split(QLatin1Char(' '));
}

} // namespace

Q_DECLARE_METATYPE(const AudioEncoder *)

namespace {

void addRows()
{
    QTest::addColumn<const AudioEncoder *>("row");
    for (int i = 0; i < audioEncoderCount(); ++i)
        QTest::newRow(audioEncoderAt(i)->item) << audioEncoderAt(i);
}

} // namespace

class TestAudioEncoders : public QObject
{
    Q_OBJECT

    testenv::IsolatedHome home;

private slots:
    void initTestCase() { QVERIFY(home.isValid()); }

    void everyItemIsARow()
    {
        QMainWindow window;
        auto ui = std::make_unique<MainWindowUi>();
        setupUi(ui.get(), &window);
        const QComboBox *list = ui->AudioEncoderDD;
        QCOMPARE(audioEncoderCount(), list->count());
        for (int i = 0; i < list->count(); ++i) {
            const AudioEncoder *row = audioEncoderAt(i);
            QVERIFY(row);
            QCOMPARE(QString::fromLatin1(row->item), list->itemText(i));
            QCOMPARE(audioEncoderOfItem(list->itemText(i)), row);
            QCOMPARE(audioEncoderOfCodec(row->codecText()), row);
        }
        QCOMPARE(audioEncoderAt(-1), nullptr);
        QCOMPARE(audioEncoderAt(list->count()), nullptr);
        QCOMPARE(audioEncoderOfItem(QStringLiteral("aac")), nullptr); // an encoder's name is no item
        QCOMPARE(audioEncoderOfItem(QString()), nullptr);
        QCOMPARE(audioEncoderOfCodec(QStringLiteral("copy")), nullptr);
    }

    // An encoded track meets the container rules of a copied stream of the
    // same codec.
    void codecNumberIsTheCopiedCodecs()
    {
        for (int i = 0; i < audioEncoderCount(); ++i) {
            const AudioEncoder *row = audioEncoderAt(i);
            QCOMPARE(row->codecNumber, audioCodecNumber(QString::fromLatin1(row->item)));
            QCOMPARE(audioEncoderNumber(QString::fromLatin1(row->item)), row->codecNumber);
        }
    }

    // ffmpeg has the encoder; one it calls experimental opens only with
    // "-strict -2", which the row then passes.
    void encoderIsFfmpegs_data() { addRows(); }
    void encoderIsFfmpegs()
    {
        QFETCH(const AudioEncoder *, row);
        const QString help = encoderHelp(QString::fromLatin1(row->encoder));
        QVERIFY2(help.startsWith(QLatin1String("Encoder ")), qPrintable(help));
        static const QRegularExpression capabilities(QStringLiteral("General capabilities:([^\\n]*)"));
        const QStringList caps = capabilities.match(help).captured(1).split(' ', Qt::SkipEmptyParts);
        const bool experimental = caps.contains(QLatin1String("exp"));
        QCOMPARE(words(QString::fromLatin1(row->options)).contains(QLatin1String("-strict")), experimental);
    }

    // Each downmix of the form opens the encoder exactly when the row claims
    // its layout; every layout the row claims opens it.
    void downmixOpensTheEncoder_data()
    {
        QTest::addColumn<const AudioEncoder *>("row");
        QTest::addColumn<int>("channels");
        for (int i = 0; i < audioEncoderCount(); ++i) {
            const AudioEncoder *row = audioEncoderAt(i);
            QStringList layouts = downmixLayouts;
            for (const QString &layout : claimedLayouts(*row)) {
                if (!layouts.contains(layout))
                    layouts << layout;
            }
            for (const QString &layout : layouts)
                QTest::newRow(rowName(*row, "to " + layout)) << row << layoutChannels(layout);
        }
    }
    void downmixOpensTheEncoder()
    {
        QFETCH(const AudioEncoder *, row);
        QFETCH(int, channels);
        QVERIFY(channels > 0);
        QString log;
        const bool opened = encodes(*row, QStringLiteral("5.1"), channels, false, &log);
        QVERIFY2(opened == row->takesChannels(channels), qPrintable(log));
    }

    // Without a downmix the source's own layout reaches the encoder: a row
    // without a layout filter takes each of them as it is, a row with one
    // takes each through the filter, and needs it for one at least.
    void sourceLayoutOpensTheEncoder_data()
    {
        QTest::addColumn<const AudioEncoder *>("row");
        QTest::addColumn<QString>("layout");
        for (int i = 0; i < audioEncoderCount(); ++i) {
            for (const char *layout : {"mono", "quad", "5.1(side)", "7.1"})
                // clang-format off
                QTest::newRow(rowName(*audioEncoderAt(i), QLatin1String(layout))) << audioEncoderAt(i) << QString::fromLatin1(layout);
            // clang-format on
        }
    }
    void sourceLayoutOpensTheEncoder()
    {
        QFETCH(const AudioEncoder *, row);
        QFETCH(QString, layout);
        QString log;
        QVERIFY2(encodes(*row, layout, 0, row->layoutFilter != nullptr, &log), qPrintable(log));
    }

    void layoutFilterIsNeeded()
    {
        for (int i = 0; i < audioEncoderCount(); ++i) {
            const AudioEncoder *row = audioEncoderAt(i);
            if (!row->layoutFilter)
                continue;
            QString log;
            QVERIFY2(!encodes(*row, QStringLiteral("5.1(side)"), 0, false, &log), row->item);
        }
    }

    void layoutTexts_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("AAC") << "AAC" << "mono, stereo or 5.1";
        QTest::newRow("MP3") << "MP3" << "mono or stereo";
        QTest::newRow("TrueHD") << "TrueHD" << "stereo, 5.0 or 5.1";
        // clang-format on
    }
    void layoutTexts()
    {
        QFETCH(QString, item);
        QFETCH(QString, text);
        QCOMPARE(audioEncoderOfItem(item)->layoutsText(), text);
    }
};

QTEST_MAIN(TestAudioEncoders)
#include "tst_audioencoders.moc"
