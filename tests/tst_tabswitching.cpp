// Which pages the main tab widgets hold as the codec, audio, subtitle,
// batch and hardware switches change, in any order; and the colour of the
// value labels that the program fills.
#include "slotfixture.h"
#include "statewindow.h"
#include "testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

using namespace statewindow;
using slotfixture::pages;
using slotfixture::titles;

namespace {

// The values double as item indexes of VideoEncDD, as the number in a "c<n>" step and as row
// numbers in codecRows, so all of them have to keep the same order: Hevc is 1, Muxing is 6.
enum { Avc,
       Hevc,
       ProRes,
       Theora,
       Vp9,
       Av1,
       Muxing };

// What the window has to show for one codec: its page in VideoTabs, its container list, and the
// maxima of the width and height boxes.
struct CodecRow
{
    QString title;
    // Null for muxing, which has no page of its own; verifyTree reads it only when the codec is
    // not Muxing.
    QWidget *page;
    QComboBox *container;
    int maxWidth;
    int maxHeight;
};

// Built anew from the given ui on each call, because init makes a new window for every test and
// stored widget pointers would outlive it.
QList<CodecRow> codecRows(MainWindowUi *ui)
{
    // Rows stand in enum order, since callers index them with the codec number:
    // codecRows(ui)[Theora] is the 1920 x 1080 row.
    return {
        {"AVC", ui->x264Tab, ui->OutContainerx264DD, 3840, 2160},
        {"HEVC", ui->x265Tab, ui->OutContainerx265DD, 8192, 4352},
        {"ProRes", ui->ProResTab, ui->OutContainerProResDD, 8192, 4320},
        {"Theora", ui->TheoraTab, ui->OutContainerTheoraDD, 1920, 1080},
        {"VP9", ui->VPXTab, ui->OutContainerVPXDD, 8192, 4352},
        {"AV1", ui->av1Tab, ui->OutContainerAV1DD, 8192, 4352},
        {"Muxing", nullptr, ui->OutContainerMuxDD, 8192, 4352},
    };
}

// Formats titles for failure messages, such as [Main, Video]; an empty list gives [].
QString describe(const QStringList &l)
{
    return QLatin1Char('[') + l.join(QLatin1String(", ")) + QLatin1Char(']');
}

} // namespace

// Drives the window's controls by short text steps and, after each one, works out the expected
// tabs from the state of the controls. Qt Test calls init and cleanup around each test function
// and each data row, so no row inherits the switches of the one before. A failed QVERIFY returns
// only from the helper it stands in, which is why calls to helpers that verify are wrapped in
// CHECK.
class TestTabSwitching : public QObject
{
    Q_OBJECT

    testenv::IsolatedHome home;
    std::unique_ptr<Morvantix> w;
    // Taken from the window in init and usable only until cleanup destroys that window.
    MainWindowUi *ui = nullptr;
    // Every page that the slots take out and put back; none may be lost.
    QList<QPointer<QWidget>> movingPages;

    void compareTabs(const QTabWidget *tabs, const QList<QWidget *> &expected, const QString &step)
    {
        // A QTabWidget drops the title of a page it removes, so the expected titles come from the
        // property that init put on the pages. A slot that puts a page back with another title
        // fails here.
        QStringList expectedTitles;
        for (QWidget *p : expected)
            expectedTitles << p->property("builtTitle").toString();
        const QString what = QStringLiteral("%1 after \"%2\": %3, expected %4")
                                 .arg(tabs->objectName(), step, describe(titles(tabs)),
                                      describe(expectedTitles));
        // Titles go first because they make a readable message. The pointers are still needed, as
        // different pages share a title: Main264Tab and Main265Tab are both "Main".
        QVERIFY2(titles(tabs) == expectedTitles, qPrintable(what));
        QVERIFY2(pages(tabs) == expected, qPrintable(what));
    }

    // The whole tab tree as the current options ask for it, with the
    // container list and size limits of the codec.
    void verifyTree(const QString &step)
    {
        // A QPointer turns null when its page is deleted. This has to come first, because the
        // comparisons below dereference the pages.
        for (const QPointer<QWidget> &p : movingPages)
            QVERIFY2(!p.isNull(), qPrintable(QStringLiteral("a page was deleted at ") + step));

        // Needs a current item: -1 would index rows out of range below, so noCodecChangesNothing
        // does its own comparisons instead of calling this.
        const int codec = ui->VideoEncDD->currentIndex();
        // The expectation follows the controls, not the step, so it also takes in what slots
        // change by themselves, such as batch mode putting the track modes back to 0.
        const bool batch = ui->BatchCB->isChecked();
        const bool audioPage = ui->AudioCB->isChecked() && ui->AudioDD->currentIndex() == 1;
        // Only mode 2 opens the subtitles page, while audio uses mode 1. After "s+ sm1" there is
        // no Subtitles tab; after "s+ sm2" there is.
        const bool subtitlesPage = ui->SubtitlesCB->isChecked() && ui->SubtitlesDD->currentIndex() == 2;

        // The order counts as well as the content. With "c6 a+ am1" the list is Main, Audio,
        // Preferences, Jobs, Logs, About / Donate.
        QList<QWidget *> top{ui->HomeTab};
        if (codec != Muxing)
            top << ui->VideoTab;
        if (audioPage)
            top << ui->AudioTab;
        if (subtitlesPage)
            top << ui->SubtitlesTab;
        top << ui->PrefTab << ui->JobTab << ui->LogsTab << ui->AboutTab;
        compareTabs(ui->Tabs, top, step);

        const QList<CodecRow> rows = codecRows(ui);
        QList<QWidget *> video;
        // VideoTabs is checked under muxing too, although its parent page is then out of the main
        // tabs; only VapourSynth and FFmpeg may remain in it.
        if (codec != Muxing)
            video << rows[codec].page;
        // Two switches decide on this page. "c1" gives HEVC, Signals, VapourSynth, FFmpeg; "c1 h+"
        // takes Signals out, and so does any change to another codec.
        if (codec == Hevc && !ui->Hardware265CB->isChecked())
            video << ui->HDRTab;
        video << ui->VSTab << ui->FiltersTab;
        compareTabs(ui->VideoTabs, video, step);

        // The inner AVC and HEVC tabs depend only on their hardware switches, whichever codec is
        // current: "x+" while HEVC is chosen still has to remove the AVC Frames page.
        QList<QWidget *> avc{ui->Main264Tab};
        if (!ui->Hardware264CB->isChecked())
            avc << ui->Fames264Tab;
        compareTabs(ui->x264Tabs, avc, step);
        QList<QWidget *> hevc{ui->Main265Tab};
        if (!ui->Hardware265CB->isChecked())
            hevc << ui->Fames265Tab;
        compareTabs(ui->x265Tabs, hevc, step);

        // Exactly one container list may show, that of the current codec; the other six have to be
        // hidden.
        for (int i = 0; i < rows.size(); ++i)
            QVERIFY2(shown(rows[i].container) == (i == codec),
                     qPrintable(rows[i].container->objectName() + QStringLiteral(" after ") + step));
        QCOMPARE(ui->WidthNUD->maximum(), rows[codec].maxWidth);
        QCOMPARE(ui->HeightNUD->maximum(), rows[codec].maxHeight);

        QVERIFY2(enabledFlag(ui->AudioDD) == (ui->AudioCB->isChecked() && !batch), qPrintable(step));
        QVERIFY2(enabledFlag(ui->SubtitlesDD) == (ui->SubtitlesCB->isChecked() && !batch), qPrintable(step));
        // Checked separately because the page expectations above are computed from these same
        // indexes and would simply follow a mode that batch mode failed to reset.
        if (batch) {
            QCOMPARE(ui->AudioDD->currentIndex(), 0);
            QCOMPARE(ui->SubtitlesDD->currentIndex(), 0);
        }
    }

    // One user action: "c<n>" codec, "a+"/"a-" audio, "am<n>" audio mode,
    // "s+"/"s-" subtitles, "sm<n>" subtitle mode, "b+"/"b-" batch,
    // "h+"/"h-" hardware HEVC, "x+"/"x-" hardware AVC.
    void act(const QString &step)
    {
        const bool on = step.endsWith(QLatin1Char('+'));
        // Two-letter steps are tested first. Otherwise "am1" would reach the switch below as 'a'
        // without a plus sign and untick the audio box.
        if (step.startsWith(QLatin1String("am")) || step.startsWith(QLatin1String("sm"))) {
            QComboBox *mode = step.startsWith(QLatin1Char('a')) ? ui->AudioDD : ui->SubtitlesDD;
            // setCurrentIndex also works on a disabled list, so without this check a sequence
            // could reach a state that no user can. After "b+" a sequence needs "b-" before the
            // next "am1".
            QVERIFY2(mode->isEnabled(), qPrintable(step + QStringLiteral(": the list is locked")));
            mode->setCurrentIndex(step.mid(2).toInt());
        } else if (step.startsWith(QLatin1Char('c'))) {
            // "c4" gives 4, which is Vp9. Choosing the index that is already current emits no
            // change signal, so no slot runs.
            ui->VideoEncDD->setCurrentIndex(step.mid(1).toInt());
        } else {
            QCheckBox *box = nullptr;
            switch (step.at(0).toLatin1()) {
            case 'a': box = ui->AudioCB; break;
            case 's': box = ui->SubtitlesCB; break;
            case 'b': box = ui->BatchCB; break;
            case 'h': box = ui->Hardware265CB; break;
            case 'x': box = ui->Hardware264CB; break;
            // QFAIL returns from act, so the null box is never dereferenced after the switch.
            default: QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
            box->setChecked(on);
        }
    }

    // Checking after each step, not just at the end, makes the message name the step that broke
    // the tree, even if a later step would have repaired it.
    void runSteps(const QStringList &steps)
    {
        for (const QString &step : steps) {
            CHECK(act(step));
            CHECK(verifyTree(step));
        }
    }

private slots:
    void initTestCase()
    {
        // When initTestCase fails, Qt Test skips all the test functions, so none of them runs
        // without a valid home.
        QVERIFY(home.isValid());
        slotfixture::quietStart();
    }

    void init()
    {
        w = makeWindow();
        ui = w->ui;
        // The title each moving page has in the built form.
        // clang-format off
        const struct { QWidget *page; const char *title; } built[] = {
            {ui->HomeTab, "Main"}, {ui->VideoTab, "Video"}, {ui->AudioTab, "Audio"},
            {ui->SubtitlesTab, "Subtitles"}, {ui->PrefTab, "Preferences"}, {ui->JobTab, "Jobs"},
            {ui->LogsTab, "Logs"}, {ui->AboutTab, "About / Donate"}, {ui->x264Tab, "AVC"},
            {ui->x265Tab, "HEVC"}, {ui->ProResTab, "ProRes"}, {ui->TheoraTab, "Theora"},
            {ui->VPXTab, "VP9"}, {ui->av1Tab, "AV1"}, {ui->HDRTab, "Signals"},
            {ui->VSTab, "VapourSynth"}, {ui->FiltersTab, "FFmpeg"}, {ui->Main264Tab, "Main"},
            {ui->Fames264Tab, "Frames"}, {ui->Main265Tab, "Main"}, {ui->Fames265Tab, "Frames"},
        };
        // clang-format on
        movingPages.clear();
        // The titles are written out by hand because a new window may already have pages removed,
        // Audio for one, and those have no tab text to read. The list is emptied first: entries of
        // the previous window are null by now and would fail verifyTree.
        for (const auto &b : built) {
            b.page->setProperty("builtTitle", QString::fromUtf8(b.title));
            movingPages << b.page;
        }
    }

    // Destroys the old window before init makes the next; assigning to w alone would build the new
    // one while the old still exists.
    void cleanup() { w.reset(); }

    void startupState()
    {
        CHECK(verifyTree(QStringLiteral("start-up")));
        // verifyTree accepts any tree that agrees with the controls, so the literal lists pin down
        // the start itself: AVC chosen and no track pages.
        QCOMPARE(titles(ui->Tabs), QStringList({"Main", "Video", "Preferences", "Jobs", "Logs", "About / Donate"}));
        QCOMPARE(titles(ui->VideoTabs), QStringList({"AVC", "VapourSynth", "FFmpeg"}));
        QVERIFY(!enabledFlag(ui->AudioDD));
        QVERIFY(!enabledFlag(ui->SubtitlesDD));
        QCOMPARE(ui->SelectInBttn->text(), QStringLiteral("Select input"));
        QVERIFY(enabledFlag(ui->SampleVidCB));
        QVERIFY(enabledFlag(ui->GenerateOutCB));
        QVERIFY(ui->SelectInTxtBox->text().isEmpty());
        QVERIFY(ui->SaveOutTxtBox->text().isEmpty());
    }

    // Switches every codec in turn and back, and through the other options,
    // checking the whole tab tree after every step.
    void sequences_data()
    {
        QTest::addColumn<QString>("steps");
        // clang-format off
        QTest::newRow("every codec in turn and back") << "c1 c2 c3 c4 c5 c6 c5 c4 c3 c2 c1 c0";
        QTest::newRow("every codec from muxing") << "c6 c0 c6 c1 c6 c2 c6 c3 c6 c4 c6 c5 c6 c0";
        QTest::newRow("codecs with audio and subtitle pages") << "a+ am1 s+ sm2 c1 c2 c3 c4 c5 c6 c5 c4 c3 c2 c1 c0 c6 c0";
        // Here the track pages have to find their places without the Video page, and keep them
        // when "c3" brings it back and "c6" removes it again.
        QTest::newRow("track pages come and go under muxing") << "c6 a+ am1 s+ sm2 a- a+ s- s+ sm1 sm2 am0 am1 c3 a- c6 s- a+ c1";
        QTest::newRow("subtitle modes") << "s+ sm1 sm2 sm0 sm2 c6 sm1 sm2 c3 s- s+";
        QTest::newRow("hardware HEVC around codec changes") << "c1 h+ c0 c1 h- c6 c1 h+ h- c4 h+ c1 h- c5 h+ h- c1";
        // The hardware switch is set while AVC is current, so the HEVC page has to arrive without
        // Signals.
        QTest::newRow("hardware switches off the HEVC page") << "h+ c1 c6 h- c1 x+ c0 x- c1 x+ h+ c0";
        // Modes are chosen again after each "b-", since batch mode has put them back to 0.
        QTest::newRow("batch amid track pages") << "a+ am1 s+ sm2 b+ c6 b- am1 sm2 c0 b+ a- s- a+ s+ b- am1 sm2 c1";
        QTest::newRow("everything at once") << "c1 a+ am1 h+ s+ sm2 b+ c6 h- b- am1 c1 sm2 x+ c0 h+ c1 a- s- c2 a+ s+ am1 sm2 c6 c1";
        // clang-format on
    }

    void sequences()
    {
        QFETCH(QString, steps);
        // Steps are split at single spaces; a doubled space would give an empty step, and act
        // reads the first character without a length check.
        runSteps(steps.split(QLatin1Char(' ')));
    }

    // Every change from one codec to another, from each codec.
    void allCodecPairs()
    {
        const int count = ui->VideoEncDD->count();
        // The count has to match the enum and codecRows; an eighth item would make verifyTree
        // index past the last row.
        QCOMPARE(count, 7);
        for (int from = 0; from < count; ++from) {
            for (int to = 0; to < count; ++to) {
                // Going back to the first codec is a change too: after the pair 0 to 3, this line
                // takes the window from 3 to 0.
                ui->VideoEncDD->setCurrentIndex(from);
                CHECK(verifyTree(QStringLiteral("c%1").arg(from)));
                ui->VideoEncDD->setCurrentIndex(to);
                CHECK(verifyTree(QStringLiteral("c%1 then c%2").arg(from).arg(to)));
            }
        }
    }

    // Running a slot again directly (as the start-up pass or another routine
    // may) never adds a page a second time.
    void repeatedCallsKeepOnePage_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("slotNames");
        // Slots are named by string and called through call(), so the compiler does not notice
        // when one is renamed.
        const QStringList trackSlots{"hideAud", "hideAudTab", "hideSubtitle", "hideSubtitleTab"};
        // clang-format off
        QTest::newRow("track pages present") << "a+ am1 s+ sm2" << trackSlots;
        QTest::newRow("track pages under muxing") << "c6 a+ am1 s+ sm2" << trackSlots;
        QTest::newRow("HEVC with Signals") << "c1" << QStringList{"hideEnc", "hdwr265", "hdwr264", "hdwr265d", "hdwr264d", "batch"};
        QTest::newRow("hardware HEVC") << "c1 h+" << QStringList{"hdwr265", "hideEnc"};
        QTest::newRow("muxing") << "c6" << QStringList{"hideEnc", "hdwr265"};
        // clang-format on
    }

    void repeatedCallsKeepOnePage()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, slotNames);
        CHECK(runSteps(steps.split(QLatin1Char(' '))));
        // The second round also runs each slot after those that follow it in the list, such as
        // hideEnc after hdwr265.
        for (int round = 0; round < 2; ++round) {
            for (const QString &slot : slotNames) {
                QVERIFY(call(*w, slot.toLatin1().constData()));
                CHECK(verifyTree(slot));
            }
        }
    }

    void codecLimitsClampSizes_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // Both values are cut from 7680 x 4320. AVC and Theora lower them to their maxima; the
        // 8192-wide codecs leave them alone, ProRes with its height exactly at the limit.
        QTest::newRow("AVC") << int(Avc) << 3840 << 2160;
        QTest::newRow("HEVC") << int(Hevc) << 7680 << 4320;
        QTest::newRow("ProRes") << int(ProRes) << 7680 << 4320;
        QTest::newRow("Theora") << int(Theora) << 1920 << 1080;
        QTest::newRow("VP9") << int(Vp9) << 7680 << 4320;
        QTest::newRow("AV1") << int(Av1) << 7680 << 4320;
        QTest::newRow("Muxing") << int(Muxing) << 7680 << 4320;
    }

    void codecLimitsClampSizes()
    {
        QFETCH(int, codec);
        QFETCH(int, width);
        QFETCH(int, height);
        // HEVC comes first because its limits admit 7680 x 4320. Under AVC, the codec at start-up,
        // the width would be clamped to 3840 before the change under test.
        ui->VideoEncDD->setCurrentIndex(Hevc);
        ui->WidthNUD->setValue(7680);
        ui->HeightNUD->setValue(4320);
        QCOMPARE(ui->WidthNUD->value(), 7680);
        ui->VideoEncDD->setCurrentIndex(codec);
        QCOMPARE(ui->WidthNUD->value(), width);
        QCOMPARE(ui->HeightNUD->value(), height);
        QCOMPARE(ui->WidthNUD->maximum(), codecRows(ui)[codec].maxWidth);
        QCOMPARE(ui->HeightNUD->maximum(), codecRows(ui)[codec].maxHeight);
    }

    void noCodecChangesNothing()
    {
        // No other codec has Theora's 1920 x 1080 limits, so a fall back to another row would show
        // in the maxima below.
        ui->VideoEncDD->setCurrentIndex(Theora);
        const QStringList before = titles(ui->VideoTabs);
        ui->VideoEncDD->setCurrentIndex(-1); // runs hideEnc with no current item
        QCOMPARE(titles(ui->VideoTabs), before);
        QCOMPARE(ui->WidthNUD->maximum(), 1920);
        QCOMPARE(ui->HeightNUD->maximum(), 1080);
        QVERIFY(shown(ui->OutContainerTheoraDD));
    }

    void muxingPlacesTrackPagesAfterMain()
    {
        CHECK(runSteps({"c6", "a+", "am1"}));
        QCOMPARE(ui->Tabs->indexOf(ui->AudioTab), 1);
        CHECK(runSteps({"s+", "sm2"}));
        QCOMPARE(ui->Tabs->indexOf(ui->SubtitlesTab), 2);
        CHECK(runSteps({"am0"}));
        // With the Audio page gone, Subtitles moves up from 2 to 1, directly after Main.
        QCOMPARE(ui->Tabs->indexOf(ui->SubtitlesTab), 1);
        // A codec brings the Video page back at index 1, before the others.
        CHECK(runSteps({"am1", "c4"}));
        QCOMPARE(titles(ui->Tabs).mid(0, 4), QStringList({"Main", "Video", "Audio", "Subtitles"}));
        QCOMPARE(titles(ui->VideoTabs), QStringList({"VP9", "VapourSynth", "FFmpeg"}));
    }

    // Batch mode sets both track modes to "Passthrough" and locks them;
    // leaving it frees them but restores nothing.
    void batchLocksTrackModes_data()
    {
        QTest::addColumn<bool>("audio");
        QTest::newRow("audio") << true;
        QTest::newRow("subtitles") << false;
    }

    void batchLocksTrackModes()
    {
        QFETCH(bool, audio);
        QCheckBox *box = audio ? ui->AudioCB : ui->SubtitlesCB;
        QComboBox *mode = audio ? ui->AudioDD : ui->SubtitlesDD;
        QWidget *page = audio ? ui->AudioTab : ui->SubtitlesTab;
        const int encode = audio ? 1 : 2;

        box->setChecked(true);
        mode->setCurrentIndex(encode);
        // Shows that the page was there, without which the -1 after switching batch mode on would
        // prove nothing.
        QVERIFY(ui->Tabs->indexOf(page) != -1);
        ui->BatchCB->setChecked(true);
        QCOMPARE(mode->currentIndex(), 0);
        QVERIFY(!enabledFlag(mode));
        QCOMPARE(ui->Tabs->indexOf(page), -1);
        ui->BatchCB->setChecked(false);
        QCOMPARE(mode->currentIndex(), 0);
        QVERIFY(enabledFlag(mode));
        // The page stays out because the mode is still 0; the user has to choose the mode again.
        QCOMPARE(ui->Tabs->indexOf(page), -1);

        // Switching the track on while batch mode is on changes nothing.
        box->setChecked(false);
        ui->BatchCB->setChecked(true);
        box->setChecked(true);
        QVERIFY(!enabledFlag(mode));
        QCOMPARE(mode->currentIndex(), 0);
        QCOMPARE(ui->Tabs->indexOf(page), -1);
    }

    void batchClearsPathsAndNamesTheButton()
    {
        // On has to come before off: batch mode is off in a new window, so unticking first would
        // emit nothing and leave the paths. They are filled in each pass because both changes have
        // to clear them.
        for (bool on : {true, false}) {
            ui->SelectInTxtBox->setText(QStringLiteral("/videos/in.mkv"));
            ui->SaveOutTxtBox->setText(QStringLiteral("/videos/out"));
            ui->BatchCB->setChecked(on);
            QVERIFY(ui->SelectInTxtBox->text().isEmpty());
            QVERIFY(ui->SaveOutTxtBox->text().isEmpty());
            QCOMPARE(ui->SelectInBttn->text(), on ? QStringLiteral("Select folder") : QStringLiteral("Select input"));
            QCOMPARE(enabledFlag(ui->SampleVidCB), !on);
            QCOMPARE(enabledFlag(ui->GenerateOutCB), !on);
        }
    }

    void batchSwitchesOffSampleAndGeneratedNames_data()
    {
        QTest::addColumn<bool>("sample");
        QTest::newRow("sample video on") << true;
        QTest::newRow("generated output names on") << false;
    }

    void batchSwitchesOffSampleAndGeneratedNames()
    {
        QFETCH(bool, sample);
        QCheckBox *box = sample ? ui->SampleVidCB : ui->GenerateOutCB;
        if (sample) {
            // The sample clip as the sample-video switch leaves it when it
            // has loaded the clip (its probe is not under test here).
            const QSignalBlocker block(box);
            // The blocker ends with this branch, so the box emits its signals again when batch
            // mode unticks it below.
            box->setChecked(true);
            ui->SelectInTxtBox->setText(QStringLiteral("/app/demo/sample.mp4"));
            ui->SelectInBttn->setEnabled(false);
        } else {
            box->setChecked(true);
        }
        QVERIFY(box->isChecked());
        ui->BatchCB->setChecked(true);
        QVERIFY(!ui->SampleVidCB->isChecked());
        QVERIFY(!ui->GenerateOutCB->isChecked());
        QVERIFY(!enabledFlag(ui->SampleVidCB));
        QVERIFY(!enabledFlag(ui->GenerateOutCB));
        QVERIFY(ui->SelectInTxtBox->text().isEmpty());
        QVERIFY(enabledFlag(ui->SelectInBttn));
        QVERIFY(enabledFlag(ui->SaveOutBttn));
        if (!sample) {
            // QSettings objects with the same names share their values within a process, so this
            // one sees a change that is not yet on disk.
            QSettings settings(QStringLiteral("Pellwyn"), QStringLiteral("Morvantix"));
            QCOMPARE(settings.value(QStringLiteral("genout")).toBool(), false);
        }
        ui->BatchCB->setChecked(false);
        QVERIFY(enabledFlag(box));
        QVERIFY(!box->isChecked());
    }

    // ---- value labels of the Main tab and the info panels ----

    void valueLabelStaysDarkGreen()
    {
        // Font, alignment and text are kept for comparison, since colouring may change nothing but
        // the palette.
        QLabel *label = ui->JobStatusValueLabel;
        const QFont font = label->font();
        const Qt::Alignment alignment = label->alignment();
        const QString text = label->text();
        w->colorValueLabel(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->font(), font);
        QCOMPARE(label->alignment(), alignment);
        // New text and disabling come after the colouring, so the colour has to survive both
        // without a second call.
        label->setText(QStringLiteral("Active"));
        label->setEnabled(false);
        // The groups are checked one by one because a style normally greys the Disabled text,
        // which would hide the green. The brush style counts too: a brush with a colour but no
        // pattern paints nothing.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QBrush brush = label->palette().brush(group, label->foregroundRole());
            QCOMPARE(brush.color(), QColor(0x00, 0x80, 0x00));
            QCOMPARE(brush.style(), Qt::SolidPattern);
        }
        // Another label's palette is not touched.
        QVERIFY(ui->JobIDValueLabel->palette().color(QPalette::Disabled, QPalette::WindowText)
                != QColor(0x00, 0x80, 0x00));
    }
};

// Creates the QApplication before the test object, as widgets need it. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestTabSwitching)
#include "tst_tabswitching.moc"
