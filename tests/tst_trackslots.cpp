// The Audio and Subtitles tabs: the bitrate or quality field of the chosen
// audio codec, and the fields that follow their check boxes.
#include "statewindow.h"
#include "testenv.h"

#include "engine/joboptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

using namespace statewindow;

// Two separate states are tested: the codec decides which of two fields is shown, a check box
// decides whether its field is enabled.
class TestTrackSlots : public QObject
{
    Q_OBJECT

    testenv::IsolatedHome home;
    // Owns the window, while ui is a plain pointer into it that init() sets again for each row and
    // that must not be used after cleanup(). The home is declared first, so it also outlives a
    // window still open at the end.
    std::unique_ptr<Morvantix> w;
    MainWindowUi *ui = nullptr;

    // Label and field are checked as pairs, so exactly one pair is shown and a label cannot stay
    // behind without its field.
    void verifyCodecField(bool quality)
    {
        QCOMPARE(shown(ui->RealAudioBitrateLabel), !quality);
        QCOMPARE(shown(ui->AudioBitrateNUD), !quality);
        QCOMPARE(shown(ui->AudioQualityLabel), quality);
        QCOMPARE(shown(ui->AudioQualityNUD), quality);
    }

private slots:
    void initTestCase() { QVERIFY(home.isValid()); }

    void init()
    {
        w = makeWindow();
        ui = w->ui;
    }

    void cleanup() { w.reset(); }

    void afterStartup()
    {
        QCOMPARE(ui->AudioEncoderDD->currentText(), QStringLiteral("AAC"));
        verifyCodecField(false);
        // The casts give the braced list a single element type, which the loop needs because the
        // five fields are of different classes.
        for (QWidget *field : {static_cast<QWidget *>(ui->DownmixDD), static_cast<QWidget *>(ui->AudioTitleTxtBox),
                               static_cast<QWidget *>(ui->LangAudioDD), static_cast<QWidget *>(ui->SubtitleTitleTxtBox),
                               static_cast<QWidget *>(ui->SubtitleLangDD)})
            QVERIFY2(!enabledFlag(field), qPrintable(field->objectName()));
        QCOMPARE(ui->SubtitleEncoderDD->currentText(), QStringLiteral("SRT"));
        QCOMPARE(ui->SubtitleLangDD->currentText(), QStringLiteral("Arabic (ARA)"));
    }

    void codecField_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<bool>("quality");
        for (int i = 0; i < 8; ++i)
            QTest::addRow("%d", i) << i << (i == AudioEncoderIndex::Vorbis); // only Vorbis takes a quality
    }

    void codecField()
    {
        QFETCH(int, codec);
        QFETCH(bool, quality);
        ui->AudioBitrateNUD->setValue(320);
        // Vorbis comes first so that the seven other rows really switch away from the quality
        // field. In the Vorbis row the next line sets the index it already has.
        ui->AudioEncoderDD->setCurrentIndex(AudioEncoderIndex::Vorbis);
        ui->AudioEncoderDD->setCurrentIndex(codec);
        verifyCodecField(quality);
        // Running the slot once more without a change must leave the same fields shown, so it
        // cannot work by toggling them.
        QVERIFY(call(*w, "audioDD"));
        verifyCodecField(quality);
        // Neither value is touched by the switch.
        QCOMPARE(ui->AudioBitrateNUD->value(), 320);
        // The 6 is what the quality field starts with; the test does not set it.
        QCOMPARE(ui->AudioQualityNUD->value(), 6);
    }

    void codecFieldSurvivesTheTab()
    {
        ui->AudioEncoderDD->setCurrentIndex(AudioEncoderIndex::Vorbis);
        ui->AudioCB->setEnabled(true);
        ui->AudioCB->setChecked(true);
        // The second round brings back a tab that has been taken out once, which is where a
        // field's hidden state could be lost.
        for (int round = 0; round < 2; ++round) {
            ui->AudioDD->setCurrentIndex(1); // "Encode" brings the tab
            QVERIFY(ui->Tabs->indexOf(ui->AudioTab) >= 0);
            verifyCodecField(true);
            ui->AudioDD->setCurrentIndex(0);
            // An index of -1 means that the page is not in the tab widget at all, not merely
            // hidden behind another.
            QCOMPARE(ui->Tabs->indexOf(ui->AudioTab), -1);
        }
        ui->AudioDD->setCurrentIndex(1);
        ui->AudioEncoderDD->setCurrentIndex(AudioEncoderIndex::Opus);
        verifyCodecField(false);
    }

    void fieldFollowsCheckBox_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("field");
        // clang-format off
        QTest::newRow("downmix") << "DownmixCB" << "DownmixDD";
        QTest::newRow("audio title") << "AudioTitleCB" << "AudioTitleTxtBox";
        QTest::newRow("audio language") << "LangAudioCB" << "LangAudioDD";
        QTest::newRow("subtitle title") << "SubtitleTitleCB" << "SubtitleTitleTxtBox";
        QTest::newRow("subtitle language") << "SubtitleLangCB" << "SubtitleLangDD";
        // clang-format on
    }

    void fieldFollowsCheckBox()
    {
        QFETCH(QString, box);
        QFETCH(QString, field);
        auto *check = w->findChild<QCheckBox *>(box);
        auto *target = w->findChild<QWidget *>(field);
        // findChild gives null for a name that no child has, so a misspelt table entry stops here
        // and not in a crash.
        QVERIFY(check && target);
        // A cast to the wrong class gives null. For each row one of these two is set, and the
        // steps for the other are skipped.
        auto *edit = qobject_cast<QLineEdit *>(target);
        auto *combo = qobject_cast<QComboBox *>(target);

        check->setChecked(true);
        QVERIFY(enabledFlag(target));
        if (edit)
            edit->setText(QStringLiteral("Director's commentary"));
        // The list must have at least three entries, and 2 differs from the first one, so a reset
        // to the start would be noticed.
        if (combo)
            combo->setCurrentIndex(2);

        // Greyed out, the entry kept.
        check->setChecked(false);
        QVERIFY(!enabledFlag(target));
        check->setChecked(true);
        QVERIFY(enabledFlag(target));
        if (edit)
            QCOMPARE(edit->text(), QStringLiteral("Director's commentary"));
        if (combo)
            QCOMPARE(combo->currentIndex(), 2);
    }
};

QTEST_MAIN(TestTrackSlots)
#include "tst_trackslots.moc"
