// The option states of the codec pages: software or hardware AVC and HEVC,
// their rate-control values, tune, preset, profile rules and read-outs; the
// rate-control fields of Theora, VP9 and AV1 and the VP9 profile rules.
#include "slotfixture.h"
#include "statewindow.h"
#include "testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

using namespace statewindow;
using slotfixture::titles;

namespace {

// The AVC or HEVC page, so that the twins run through the same tables.
struct EncoderControls
{
    // Decides which of the two mode lists is shown and whether tune, preset and profiling can be
    // used; hardwareSwitch() follows it in both directions.
    QCheckBox *hardware;
    // Its entries come from the start-up detection and so vary between machines. Tests that need a
    // known list put one in with setHardwareEntries().
    QComboBox *hardwareList;
    QComboBox *softwareModes;
    QComboBox *hardwareModes;
    QCheckBox *tune;
    QComboBox *tuneList;
    QCheckBox *preset;
    QComboBox *presetList;
    QGroupBox *profiling;
    QComboBox *profile;
    QComboBox *depth;
    QComboBox *sampling;
    QTabWidget *subTabs;
    // Kept as a pointer so that hardwareSwitch() can tell that the very same page comes back as
    // the second sub-tab, not just one with the same title.
    QWidget *framesPage;
    QGroupBox *refGroup;
    QSlider *refSlider;
    QLCDNumber *refReadout;
    QGroupBox *bGroup;
    QSlider *bSlider;
    QLCDNumber *bReadout;
    // Plain QWidget pointers are enough because the helpers compare visibility only. The start-up
    // test casts crfBox to QSpinBox when it needs the number.
    QWidget *crfLabel, *crfBox, *bitrateLabel, *bitrateBox, *quantizerLabel, *quantizerBox;
    // Both are null for AVC, so code that uses them must test the pointer first, as
    // verifyFastPass() does.
    QWidget *fastPassLabel, *fastPassBox; // HEVC only
};

// The braces fill EncoderControls by position. Many neighbouring members share a type, so two
// swapped entries would still compile and make the tests look at the wrong control; a member added
// to the struct needs its entry at the same place here and in hevc().
EncoderControls avc(MainWindowUi *ui)
{
    return {ui->Hardware264CB, ui->Hardware264DD, ui->EncodeMode264DD, ui->EncodeMode264HWDD,
            ui->Tune264CB, ui->Tune264DD, ui->Preset264CB, ui->Preset264DD, ui->Profile264GB,
            ui->Profile264DD, ui->BitDepth264DD, ui->ColorSpace264DD, ui->x264Tabs, ui->Fames264Tab,
            ui->RefFrames264GB, ui->Reference264Sldr, ui->Reference264LED, ui->BFrames264GB,
            ui->BFrame264Sldr, ui->Bframe264LED, ui->CRFValueLabel, ui->CRFValue264NUD,
            ui->Bitrate264Label, ui->Bitrate264NUD, ui->Quantizer264Label, ui->Quantizer264NUD,
            nullptr, nullptr};
}

// Same order as avc(), with real widgets in the last two places, where avc() has null pointers.
EncoderControls hevc(MainWindowUi *ui)
{
    return {ui->Hardware265CB, ui->Hardware265DD, ui->EncodeMode265DD, ui->EncodeMode265HWDD,
            ui->Tune265CB, ui->Tune265DD, ui->Preset265CB, ui->Preset265DD, ui->Profile265GB,
            ui->Profile265DD, ui->BitDepth265DD, ui->ColorSpace265DD, ui->x265Tabs, ui->Fames265Tab,
            ui->RefFrames265GB, ui->Reference265Sldr, ui->Reference265LED, ui->BFrames265GB,
            ui->BFrame265Sldr, ui->Bframe265LED, ui->CRFValue265Label, ui->CRFValue265NUD,
            ui->Bitrate265Label, ui->Bitrate265NUD, ui->Quantizer265Label, ui->Quantizer265NUD,
            ui->FastPass265Label, ui->FastPass265CB};
}

// Names the label and box couple that must be the visible one. It travels through the test data as
// an int and is cast back in rateControl(), so the column there is declared as int.
enum Pair {
    Crf,
    Bitrate,
    Quantizer,
};

} // namespace

// Drives the real window through its widgets and compares visibility, enabled state, items and
// indices afterwards. Qt Test calls init() and cleanup() around each test function and each data
// row, so every row starts from a newly made window and no row can lean on the state another one
// left. The AVC and HEVC tests take their widgets from page() and run the same body for both,
// while the Theora, VP9 and AV1 tests use ui or look widgets up by object name.
class TestCodecSlots : public QObject
{
    Q_OBJECT

    testenv::IsolatedHome home;
    // Owns the window of the current row. It is empty before init() and after cleanup().
    std::unique_ptr<Morvantix> w;
    // Borrowed from the window and set again by init(); it must not be used once cleanup() has
    // run.
    MainWindowUi *ui = nullptr;

    // Returns a set of raw pointers into the current window, so the result is good for one row and
    // must not be kept across cleanup().
    EncoderControls page(bool isHevc) { return isHevc ? hevc(ui) : avc(ui); }

    // Called before any other addColumn(), because the rows stream isHevc as their first value and
    // Qt Test matches values to columns by order.
    void addPageColumn() { QTest::addColumn<bool>("isHevc"); }

    // One row for each twin page.
    void addPageRows()
    {
        addPageColumn();
        QTest::newRow("AVC") << false;
        QTest::newRow("HEVC") << true;
    }

    // Checks all three couples, not just the expected one, so a couple left visible by the
    // previous mode fails as well. A failed QCOMPARE returns from this helper, not from the test
    // that called it.
    void verifyPair(const EncoderControls &c, Pair pair)
    {
        QCOMPARE(shown(c.crfLabel), pair == Crf);
        QCOMPARE(shown(c.crfBox), pair == Crf);
        QCOMPARE(shown(c.bitrateLabel), pair == Bitrate);
        QCOMPARE(shown(c.bitrateBox), pair == Bitrate);
        QCOMPARE(shown(c.quantizerLabel), pair == Quantizer);
        QCOMPARE(shown(c.quantizerBox), pair == Quantizer);
    }

    void verifyFastPass(const EncoderControls &c, bool expected)
    {
        // AVC has no such controls, so the check passes there without looking at anything. This
        // lets the shared tests call it for both pages.
        if (!c.fastPassBox)
            return;
        QCOMPARE(shown(c.fastPassLabel), expected);
        QCOMPARE(shown(c.fastPassBox), expected);
    }

    void verifyModeLists(const EncoderControls &c, bool hardware)
    {
        QCOMPARE(shown(c.softwareModes), !hardware);
        QCOMPARE(enabledFlag(c.softwareModes), !hardware);
        QCOMPARE(shown(c.hardwareModes), hardware);
        // Not compared with the hardware flag on purpose: this list stays enabled in software mode
        // too and is merely hidden, whereas the software list is both hidden and disabled in
        // hardware mode.
        QVERIFY(enabledFlag(c.hardwareModes));
        QCOMPARE(enabledFlag(c.hardwareList), hardware);
    }

    // Replaces the hardware encoder entries as the start-up detection does:
    // filled without running the list's slot.
    static void setHardwareEntries(const EncoderControls &c, const QStringList &entries)
    {
        // clear() and addItems() both change the current index and would otherwise emit the change
        // signal. The blocker ends with this function, so a later setCurrentIndex() on the list
        // signals normally.
        const QSignalBlocker block(c.hardwareList);
        c.hardwareList->clear();
        c.hardwareList->addItems(entries);
    }

    // Profile steps as a user makes them: "p<n>" profile, "d<n>" bit depth,
    // "s<n>" sampling (both must be free to choose), "g+"/"g-" profiling.
    void applyProfileSteps(const EncoderControls &c, const QString &steps)
    {
        // Steps run strictly from left to right, and the order matters because a profile step may
        // lock, free or reset the lists the next step uses. "g+ p4 d1 s1 p3" switches profiling
        // on, picks profile 4, index 1 in both lists, and then profile 3.
        for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // For "g+" and "g-" no number can be read and n is 0; that branch looks at the sign
            // instead.
            const int n = step.mid(1).toInt();
            switch (step.at(0).toLatin1()) {
            case 'p': c.profile->setCurrentIndex(n); break;
            case 'd':
                // setCurrentIndex() works on a disabled list as well. Without this check a row
                // could make a choice that is closed to a user and still go on.
                QVERIFY2(c.depth->isEnabled(), qPrintable(step));
                c.depth->setCurrentIndex(n);
                break;
            case 's':
                QVERIFY2(c.sampling->isEnabled(), qPrintable(step));
                c.sampling->setCurrentIndex(n);
                break;
            case 'g': c.profiling->setChecked(step.endsWith(QLatin1Char('+'))); break;
            // A mistyped letter in a row fails the test instead of being passed over.
            default: QFAIL(qPrintable(step));
            }
        }
    }

    // Derives the expected lists from the profile index alone, which is what makes the check
    // independent of the profile chosen before. Index 2, for example, gives eightBit false and
    // yuv420 true: depths 10-bit and 12-bit, free, at index 0; samplings 4:2:2, 4:4:4 and 4:2:0,
    // locked, at index 2.
    void verifyVp9Profile(int profile, const QString &change)
    {
        const bool eightBit = profile <= 1;   // Low, Simple
        const bool yuv420 = profile % 2 == 0; // Low, Complex
        QStringList depths{"10-bit", "12-bit"};
        // Appended last, since the comparison is by order as well as by content. A locked list
        // therefore has its only allowed value at index 2.
        if (eightBit)
            depths << "8-bit";
        QStringList samplings{"4:2:2", "4:4:4"};
        if (yuv420)
            samplings << "4:2:0";
        // QVERIFY2 takes a C string, so the bytes are held in a local that lives through all the
        // checks.
        const QByteArray where = change.toUtf8();
        QVERIFY2(items(ui->BitDepthVPXDD) == depths, where);
        QVERIFY2(items(ui->SampleVPXDD) == samplings, where);
        QVERIFY2(enabledFlag(ui->BitDepthVPXDD) == !eightBit, where);
        QVERIFY2(enabledFlag(ui->SampleVPXDD) == !yuv420, where);
        // A pinned list shows its third item, a free one its first.
        QVERIFY2(ui->BitDepthVPXDD->currentIndex() == (eightBit ? 2 : 0), where);
        QVERIFY2(ui->SampleVPXDD->currentIndex() == (yuv420 ? 2 : 0), where);
    }

private slots:
    void initTestCase()
    {
        // Must come first: when initTestCase() fails, Qt Test runs none of the test functions, so
        // no window is made without the isolated home.
        QVERIFY(home.isValid());
        slotfixture::quietStart();
    }

    void init()
    {
        w = makeWindow();
        ui = w->ui;
    }

    // Runs after a failed row too, so a failure does not leave its window behind for the next one.
    void cleanup() { w.reset(); }

    // ---- AVC and HEVC ----

    void encoderPagesAfterStartup_data()
    {
        addPageRows();
    }

    void encoderPagesAfterStartup()
    {
        QFETCH(bool, isHevc);
        const EncoderControls c = page(isHevc);
        CHECK(verifyModeLists(c, false));
        QCOMPARE(c.softwareModes->currentIndex(), 0);
        CHECK(verifyPair(c, Crf));
        CHECK(verifyFastPass(c, false));
        // The struct holds a plain QWidget, hence the cast to reach value().
        QCOMPARE(qobject_cast<QSpinBox *>(c.crfBox)->value(), 22);
        QVERIFY(!c.tune->isChecked());
        QVERIFY(!enabledFlag(c.tuneList));
        QCOMPARE(c.tuneList->currentText(), isHevc ? QStringLiteral("Animation") : QStringLiteral("Film"));
        QVERIFY(c.preset->isChecked());
        QVERIFY(enabledFlag(c.presetList));
        QCOMPARE(c.presetList->currentText(), QStringLiteral("Slow"));
        QVERIFY(!c.hardware->isChecked());
        QCOMPARE(c.hardwareList->currentIndex(), 0);
        // The number of entries depends on the detection on the machine running the test, so a
        // range is accepted here rather than fixed names.
        QVERIFY(c.hardwareList->count() >= 1 && c.hardwareList->count() <= 2);
        QVERIFY(!c.profiling->isChecked());
        QCOMPARE(c.profile->currentIndex(), 0);
        QVERIFY(!enabledFlag(c.depth));
        QVERIFY(!enabledFlag(c.sampling));
        QCOMPARE(c.depth->currentText(), QStringLiteral("8-bit"));
        // HEVC starts with 12-bit as a third item; AVC knows 8-bit and 10-bit only.
        QCOMPARE(c.depth->count(), isHevc ? 3 : 2);
        QCOMPARE(c.sampling->currentText(), QStringLiteral("4:2:0"));
        QCOMPARE(titles(c.subTabs), QStringList({"Main", "Frames"}));
        QVERIFY(!c.refGroup->isChecked());
        QVERIFY(!c.bGroup->isChecked());
        QCOMPARE(c.refReadout->intValue(), 2);
        QCOMPARE(c.bReadout->intValue(), 4);
    }

    // Hardware mode turns tune, preset and profiling off and locks them,
    // takes "Frames" away (HEVC: and Signals); software mode frees the
    // switches without turning them on again.
    void hardwareSwitch_data()
    {
        addPageRows();
    }

    void hardwareSwitch()
    {
        QFETCH(bool, isHevc);
        const EncoderControls c = page(isHevc);
        // Selects the codec under test, because the HEVC rows also compare the titles of the outer
        // tabs, where the HEVC page has to come first.
        ui->VideoEncDD->setCurrentIndex(isHevc ? 1 : 0);
        // Everything that hardware mode must undo is switched on beforehand; otherwise the checks
        // after the switch would also pass if nothing happened. Preset is already on after
        // start-up.
        c.tune->setChecked(true);
        c.profiling->setChecked(true);
        c.profile->setCurrentIndex(isHevc ? 3 : 4); // frees both colour lists
        // The reference group and its value 5 are set to show that removing the "Frames" page and
        // bringing it back does not lose what was chosen on it.
        c.refGroup->setChecked(true);
        c.refSlider->setValue(5);
        QVERIFY(enabledFlag(c.tuneList));
        QVERIFY(enabledFlag(c.depth));

        c.hardware->setChecked(true);
        for (QCheckBox *box : {c.tune, c.preset}) {
            QVERIFY(!box->isChecked());
            QVERIFY(!enabledFlag(box));
        }
        QVERIFY(!enabledFlag(c.tuneList));
        QVERIFY(!enabledFlag(c.presetList));
        QVERIFY(!c.profiling->isChecked());
        QVERIFY(!enabledFlag(c.profiling));
        QVERIFY(!enabledFlag(c.depth));
        QVERIFY(!enabledFlag(c.sampling));
        QCOMPARE(titles(c.subTabs), QStringList({"Main"}));
        CHECK(verifyModeLists(c, true));
        // The mode is untouched here, yet the visible couple changes: the software list at index 0
        // means constant rate factor, the hardware list at index 0 constant quantizer.
        CHECK(verifyPair(c, Quantizer));
        CHECK(verifyFastPass(c, false));
        if (isHevc)
            QCOMPARE(titles(ui->VideoTabs), QStringList({"HEVC", "VapourSynth", "FFmpeg"}));

        c.hardware->setChecked(false);
        for (QCheckBox *box : {c.tune, c.preset}) {
            QVERIFY(!box->isChecked());
            QVERIFY(enabledFlag(box));
        }
        // Follows from the switches staying off: the boxes can be used again, but their lists
        // remain locked until a box is checked.
        QVERIFY(!enabledFlag(c.tuneList));
        QVERIFY(!enabledFlag(c.presetList));
        QVERIFY(!c.profiling->isChecked());
        QVERIFY(enabledFlag(c.profiling));
        QVERIFY(!enabledFlag(c.depth));
        QCOMPARE(titles(c.subTabs), QStringList({"Main", "Frames"}));
        // The title alone would also match a new page, so the widget itself is compared.
        QCOMPARE(c.subTabs->widget(1), c.framesPage);
        QVERIFY(c.refGroup->isChecked());
        QCOMPARE(c.refSlider->value(), 5);
        QCOMPARE(c.refReadout->intValue(), 5);
        CHECK(verifyModeLists(c, false));
        CHECK(verifyPair(c, Crf));
        if (isHevc)
            QCOMPARE(titles(ui->VideoTabs), QStringList({"HEVC", "Signals", "VapourSynth", "FFmpeg"}));
    }

    // Builds 14 rows: four software and three hardware modes for each codec. The same index can
    // mean different things in the two lists, so mode is to be read together with hardware: 0 is
    // rate factor in software and quantizer in hardware.
    void rateControl_data()
    {
        addPageColumn();
        QTest::addColumn<bool>("hardware");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("pair");
        QTest::addColumn<bool>("fastPass");
        for (bool isHevc : {false, true}) {
            const char *codec = isHevc ? "HEVC" : "AVC";
            // clang-format off
            const struct { int mode; Pair pair; const char *name; } software[] = {
                {0, Crf, "constant rate factor"}, {1, Bitrate, "average bitrate"},
                {2, Bitrate, "two-pass bitrate"}, {3, Quantizer, "constant quantizer"}};
            // The fast-pass value is true for a single one of the software rows, HEVC with mode 2.
            // The pair is converted to int because a streamed value must have exactly the type of
            // its column.
            for (const auto &m : software)
                QTest::addRow("%s software %s", codec, m.name) << isHevc << false << m.mode << int(m.pair) << (isHevc && m.mode == 2);
            const struct { int mode; Pair pair; const char *name; } hardware[] = {
                {0, Quantizer, "constant quantizer"}, {1, Bitrate, "average bitrate"},
                {2, Bitrate, "two-pass bitrate"}};
            for (const auto &m : hardware)
                QTest::addRow("%s hardware %s", codec, m.name) << isHevc << true << m.mode << int(m.pair) << false;
            // clang-format on
        }
    }

    // Each mode with each hardware list the start-up detection can leave:
    // one entry, or two with either chosen.
    void rateControl()
    {
        QFETCH(bool, isHevc);
        QFETCH(bool, hardware);
        QFETCH(int, mode);
        QFETCH(int, pair);
        QFETCH(bool, fastPass);
        const EncoderControls c = page(isHevc);
        const struct
        {
            QStringList entries;
            int entry;
        } lists[] = {
            {{"QuickSync"}, 0}, {{"NVENC", "AMF"}, 0}, {{"NVENC", "AMF"}, 1}};
        for (const auto &list : lists) {
            // Back to software before the entries are replaced. In the second and third round of a
            // hardware row the box would otherwise still be checked, setChecked(true) would signal
            // nothing, and the new list would never go through the switch.
            c.hardware->setChecked(false);
            setHardwareEntries(c, list.entries);
            c.hardware->setChecked(hardware);
            // Only the third list really moves here. Filling an empty list makes entry 0 current,
            // so asking for 0 changes nothing and emits no signal.
            c.hardwareList->setCurrentIndex(list.entry);
            (hardware ? c.hardwareModes : c.softwareModes)->setCurrentIndex(mode);
            CHECK(verifyModeLists(c, hardware));
            CHECK(verifyPair(c, Pair(pair)));
            CHECK(verifyFastPass(c, fastPass));
        }
    }

    // Choosing another hardware encoder keeps the mode list and value box.
    void hardwareEntryKeepsModeAndValue_data()
    {
        addPageRows();
    }

    void hardwareEntryKeepsModeAndValue()
    {
        QFETCH(bool, isHevc);
        const EncoderControls c = page(isHevc);
        setHardwareEntries(c, {"NVENC", "QuickSync"});
        c.hardware->setChecked(true);
        c.hardwareModes->setCurrentIndex(1);
        // The list starts at entry 0 after being filled, so going to 1, 0 and 1 makes each round a
        // real change that runs the slot.
        for (int entry : {1, 0, 1}) {
            c.hardwareList->setCurrentIndex(entry);
            CHECK(verifyModeLists(c, true));
            QCOMPARE(c.hardwareModes->currentIndex(), 1);
            CHECK(verifyPair(c, Bitrate));
        }
        // In software mode the entry list is not looked at.
        c.hardware->setChecked(false);
        // Runs the slot directly, as nothing on the page would trigger it here. The software list
        // must stay in view although a hardware entry is selected.
        QVERIFY(call(*w, isHevc ? "hdwr265d" : "hdwr264d"));
        CHECK(verifyModeLists(c, false));
    }

    // Hiding the box must not clear it. Each round leaves two-pass for another mode and returns,
    // and the check mark has to be there again without anybody setting it.
    void fastPassKeepsItsState()
    {
        const EncoderControls c = hevc(ui);
        c.softwareModes->setCurrentIndex(2);
        CHECK(verifyFastPass(c, true));
        ui->FastPass265CB->setChecked(true);
        // Mode 2 is left out because it is the one that shows the box.
        for (int mode : {0, 1, 3}) {
            c.softwareModes->setCurrentIndex(mode);
            CHECK(verifyFastPass(c, false));
            c.softwareModes->setCurrentIndex(2);
            CHECK(verifyFastPass(c, true));
            QVERIFY(ui->FastPass265CB->isChecked());
        }
        // Hardware two-pass offers no fast first pass.
        c.hardware->setChecked(true);
        c.hardwareModes->setCurrentIndex(2);
        CHECK(verifyFastPass(c, false));
        QVERIFY(ui->FastPass265CB->isChecked());
    }

    void tuneAndPresetSwitches_data()
    {
        addPageRows();
    }

    void tuneAndPresetSwitches()
    {
        QFETCH(bool, isHevc);
        const EncoderControls c = page(isHevc);
        // After start-up tune is off and preset on, so already the first round flips both. Giving
        // the two switches opposite values shows that each one drives its own list and not the
        // other's.
        for (bool on : {true, false, true}) {
            c.tune->setChecked(on);
            QCOMPARE(enabledFlag(c.tuneList), on);
            c.preset->setChecked(!on);
            QCOMPARE(enabledFlag(c.presetList), !on);
        }
        // Possible for a user at this point, since the last round ended with tune on. Switching it
        // off then locks the list but must keep index 3.
        c.tuneList->setCurrentIndex(3);
        c.tune->setChecked(false);
        QCOMPARE(c.tuneList->currentIndex(), 3);
    }

    // Each row gives the steps, then the items of the depth list, then index and freedom of depth
    // and sampling. Rows that expect index 0 first move to another index where they can, so a rule
    // that resets is told apart from one that does nothing.
    void profileRules_data()
    {
        addPageColumn();
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("depths");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("depthFree");
        QTest::addColumn<int>("sampling");
        QTest::addColumn<bool>("samplingFree");

        const QStringList avcDepths{"8-bit", "10-bit"};
        // clang-format off
        QTest::newRow("AVC Baseline") << false << "g+ p4 d1 s1 p0" << avcDepths << 0 << false << 0 << false;
        QTest::newRow("AVC Main") << false << "g+ p4 d1 s1 p1" << avcDepths << 0 << false << 0 << false;
        QTest::newRow("AVC High") << false << "g+ p4 d1 s1 p2" << avcDepths << 0 << false << 0 << false;
        // Profile 3 differs from the lower ones in leaving the depth alone: index 1 survives and
        // stays free, while the sampling goes from 1 back to 0 and is locked.
        QTest::newRow("AVC High 10 keeps 10-bit, forces 4:2:0") << false << "g+ p4 d1 s1 p3" << avcDepths << 1 << true << 0 << false;
        QTest::newRow("AVC back to High resets the depth") << false << "g+ p3 d1 p2" << avcDepths << 0 << false << 0 << false;
        QTest::newRow("AVC High 4:2:2 frees both") << false << "g+ p4 d1 s1" << avcDepths << 1 << true << 1 << true;
        // Switching profiling off locks both lists without resetting them; the next row shows that
        // switching it on leaves a permitted depth as it was.
        QTest::newRow("AVC profiling off keeps the choice") << false << "g+ p4 d1 s1 g-" << avcDepths << 1 << false << 1 << false;
        QTest::newRow("AVC profiling on again applies the rule") << false << "g+ p3 d1 g- g+" << avcDepths << 1 << true << 0 << false;

        // The HEVC depth list loses and regains its third item, so the rows have to state the
        // items as well as the index.
        const QStringList two{"8-bit", "10-bit"};
        const QStringList three{"8-bit", "10-bit", "12-bit"};
        QTest::newRow("HEVC Main fixes 8-bit 4:2:0") << true << "g+ p3 d2 s2 p0" << three << 0 << false << 0 << false;
        // Index 2 has no item left once 12-bit is gone, so the depth falls back to index 0.
        QTest::newRow("HEVC Main 10 drops 12-bit") << true << "g+ p3 d2 p1" << two << 0 << true << 0 << false;
        // The 10-bit choice made under profile 1 is carried into profile 3, but entering profile 1
        // again sets the depth to 0 even though 10-bit is still in the list.
        QTest::newRow("HEVC Main 10 resets 10-bit") << true << "g+ p1 d1 p3 p1" << two << 0 << true << 0 << false;
        QTest::newRow("HEVC Main 12 brings 12-bit back") << true << "g+ p3 d2 p1 d1 p2" << three << 0 << true << 0 << false;
        // Goes back and forth between two profiles that both include 12-bit. The item must be
        // there once, not added again at each change.
        QTest::newRow("HEVC Main 12 and 4:4:4 back and forth") << true << "g+ p2 p3 p2 p3 p2 p3" << three << 0 << true << 0 << true;
        QTest::newRow("HEVC Main 4:4:4 keeps choices") << true << "g+ p3 d2 s2" << three << 2 << true << 2 << true;
        // Profile 0 does not bring 12-bit back. It locks the list at 8-bit, so the list keeps the
        // two items that profile 1 left.
        QTest::newRow("HEVC Main after Main 10") << true << "g+ p1 p0" << two << 0 << false << 0 << false;
        QTest::newRow("HEVC Main 4:4:4 after Main 10") << true << "g+ p1 d1 p3" << three << 1 << true << 0 << true;
        QTest::newRow("HEVC profiling off keeps items and choice") << true << "g+ p3 d2 s1 g-" << three << 2 << false << 1 << false;
        QTest::newRow("HEVC profiling on again applies the rule") << true << "g+ p3 d2 g- g+" << three << 2 << true << 0 << true;
        // Applying the rule of profile 1 a second time must not take another item away.
        QTest::newRow("HEVC Main 10 again after off and on") << true << "g+ p1 g- g+" << two << 0 << true << 0 << false;
        // clang-format on
    }

    void profileRules()
    {
        QFETCH(bool, isHevc);
        QFETCH(QString, steps);
        QFETCH(QStringList, depths);
        QFETCH(int, depth);
        QFETCH(bool, depthFree);
        QFETCH(int, sampling);
        QFETCH(bool, samplingFree);
        const EncoderControls c = page(isHevc);
        CHECK(applyProfileSteps(c, steps));
        QCOMPARE(items(c.depth), depths);
        QCOMPARE(c.depth->currentIndex(), depth);
        QCOMPARE(enabledFlag(c.depth), depthFree);
        QCOMPARE(c.sampling->currentIndex(), sampling);
        QCOMPARE(enabledFlag(c.sampling), samplingFree);
        // Unlike the depth list, the sampling list keeps its length under every sequence of steps.
        QCOMPARE(c.sampling->count(), isHevc ? 3 : 2);
    }

    // The read-outs follow their sliders and never pass the sliders' ends.
    void sliderReadouts_data()
    {
        addPageColumn();
        QTest::addColumn<bool>("reference");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("shownValue");
        QTest::newRow("AVC reference frames") << false << true << 11 << 11;
        // QSlider limits a value to its range, so 40 arrives as 16 and the read-out must show 16,
        // not the number asked for.
        QTest::newRow("AVC reference frames above the end") << false << true << 40 << 16;
        QTest::newRow("AVC B frames") << false << false << 0 << 0;
        QTest::newRow("AVC B frames above the end") << false << false << 17 << 16;
        QTest::newRow("HEVC reference frames") << true << true << 7 << 7;
        // The HEVC reference slider ends at 8 where the AVC one ends at 16, so 12 is already too
        // much here.
        QTest::newRow("HEVC reference frames above the end") << true << true << 12 << 8;
        QTest::newRow("HEVC B frames") << true << false << 16 << 16;
    }

    void sliderReadouts()
    {
        QFETCH(bool, isHevc);
        QFETCH(bool, reference);
        QFETCH(int, value);
        QFETCH(int, shownValue);
        const EncoderControls c = page(isHevc);
        QSlider *slider = reference ? c.refSlider : c.bSlider;
        QLCDNumber *readout = reference ? c.refReadout : c.bReadout;
        slider->setValue(value);
        QCOMPARE(readout->intValue(), shownValue);
        // intValue() returns the stored number even if the display has too few digits to draw it,
        // so the room for the digits is checked separately.
        QVERIFY(!readout->checkOverflow(shownValue));
    }

    // ---- Theora, VP9, AV1 ----

    void ratePairs_data()
    {
        // The list and the widgets are given by object name and looked up in the window by
        // ratePairs(). Renaming one of them in the form means changing it here too.
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("shownNames");
        QTest::addColumn<QStringList>("hiddenNames");
        const QStringList thBitrate{"BitrateThLabel", "BitrateThNUD"};
        const QStringList thQuality{"QualityLabel", "QualityNUD"};
        const QStringList vpxCrf{"crfVPXLabel", "crfVPXNUD"};
        const QStringList vpxBitrate{"BitrateVPXLabel", "BitrateVPXNUD"};
        const QStringList av1Crf{"crfAV1Label", "crfAV1NUD"};
        const QStringList av1Bitrate{"BitrateAV1Label", "BitrateAV1NUD"};
        QTest::newRow("Theora average bitrate") << "EncodeModeTDD" << 0 << thBitrate << thQuality;
        QTest::newRow("Theora constant quality") << "EncodeModeTDD" << 1 << thQuality << thBitrate;
        QTest::newRow("VP9 constant rate factor") << "EncodeModeVPXDD" << 0 << vpxCrf << vpxBitrate;
        QTest::newRow("VP9 average bitrate") << "EncodeModeVPXDD" << 1 << vpxBitrate << vpxCrf;
        QTest::newRow("VP9 two-pass bitrate") << "EncodeModeVPXDD" << 2 << vpxBitrate << vpxCrf;
        QTest::newRow("AV1 constant rate factor") << "EncodeModeAV1DD" << 0 << av1Crf << av1Bitrate;
        QTest::newRow("AV1 average bitrate") << "EncodeModeAV1DD" << 1 << av1Bitrate << av1Crf;
    }

    void ratePairs()
    {
        QFETCH(QString, list);
        QFETCH(int, mode);
        QFETCH(QStringList, shownNames);
        QFETCH(QStringList, hiddenNames);
        auto *modes = w->findChild<QComboBox *>(list);
        QVERIFY(modes);
        // Through every other mode first, so that the result does not
        // depend on where the list came from.
        for (int other = 0; other < modes->count(); ++other) {
            modes->setCurrentIndex(other);
            modes->setCurrentIndex(mode);
            for (const QString &n : shownNames)
                QVERIFY2(shown(w->findChild<QWidget *>(n)), qPrintable(n));
            for (const QString &n : hiddenNames)
                QVERIFY2(!shown(w->findChild<QWidget *>(n)), qPrintable(n));
        }
    }

    void codecPagesAfterStartup()
    {
        for (const char *n : {"BitrateThLabel", "BitrateThNUD", "crfVPXLabel", "crfVPXNUD", "crfAV1Label", "crfAV1NUD"})
            QVERIFY2(shown(w->findChild<QWidget *>(n)), n);
        for (const char *n : {"QualityLabel", "QualityNUD", "BitrateVPXLabel", "BitrateVPXNUD",
                              "BitrateAV1Label", "BitrateAV1NUD"})
            QVERIFY2(!shown(w->findChild<QWidget *>(n)), n);
        // Profile 0 allows one depth and one sampling, which is why both lists are locked at their
        // third item right from the start.
        QCOMPARE(ui->ProfileVPXDD->currentIndex(), 0);
        QCOMPARE(items(ui->BitDepthVPXDD), QStringList({"10-bit", "12-bit", "8-bit"}));
        QCOMPARE(items(ui->SampleVPXDD), QStringList({"4:2:2", "4:4:4", "4:2:0"}));
        QCOMPARE(ui->BitDepthVPXDD->currentIndex(), 2);
        QCOMPARE(ui->SampleVPXDD->currentIndex(), 2);
        QVERIFY(!enabledFlag(ui->BitDepthVPXDD));
        QVERIFY(!enabledFlag(ui->SampleVPXDD));
    }

    // The VP9 profile decides the colour lists, whatever the profile before:
    // every change from one profile to another, in one window.
    void vp9Profiles()
    {
        const char *names[] = {"Low", "Simple", "Complex", "Full"};
        // Gives 16 changes. The window is not renewed between them, so items that a rule added or
        // dropped wrongly would build up and show in a later round.
        for (int from = 0; from < 4; ++from) {
            for (int to = 0; to < 4; ++to) {
                const QString change = QStringLiteral("%1 to %2").arg(names[from], names[to]);
                ui->ProfileVPXDD->setCurrentIndex(from);
                // A choice the user may make in the lists that are free.
                if (ui->BitDepthVPXDD->isEnabled())
                    ui->BitDepthVPXDD->setCurrentIndex(1);
                // Index 1 is neither the first item nor the locked one. A free list that keeps it,
                // instead of returning to index 0, therefore fails the check below.
                if (ui->SampleVPXDD->isEnabled())
                    ui->SampleVPXDD->setCurrentIndex(1);
                ui->ProfileVPXDD->setCurrentIndex(to);
                // Setting the current index again emits no signal, so the rule is run by hand. For
                // "Full to Full" both lists stand at index 1 by then and must return to 0.
                if (from == to)
                    QVERIFY(call(*w, "profileVpx"));
                CHECK(verifyVp9Profile(to, change));
            }
        }
    }
};

// Widgets need a QApplication, which this macro creates before running the class. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestCodecSlots)
#include "tst_codecslots.moc"
