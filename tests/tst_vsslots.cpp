// The interpolation and upscaling pages of the VapourSynth tab: which
// controls the chosen tool, back-end and model show, enable and list, the
// output frame rate tied to the probed source, the upscaling size lock (the
// values it derives are held with the resize size's, by the same lock, in
// tst_filterslots), and the locked size of "DeNoise Only" after real probes
// of one source after another and the scale that a job then gets.
#include "probefixture.h"
#include "slotfixture.h"
#include "statewindow.h"
#include "testenv.h"

#include "engine/joboptions.h"
#include "engine/videoargs.h"
#include "forms/formoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QtTest>

using namespace statewindow;

namespace {

// These lists group controls that the window shows or hides together. The names are object names
// that widget() looks up at run time, so renaming a control in the form breaks the tests at run
// time and not at compile time.
const QStringList kThreads{"GPUThreadInterpLabel", "GPUThreadDD"};
const QStringList kScene{"SceneChangeLabel", "SceneChangeCB", "SCThresholdLabel", "SCThresholdNUD"};
const QStringList kPresets{"ShaderLabel", "ShaderDD", "InterpModeLabel", "InterpModeDD",
                           "ArtefactMaskLabel", "ArtefactMaskDD"};
// Under SVPFlow these rows and kPresets exclude each other: ParamsCB decides which of the two sets
// is shown, and the output rate row goes with the presets.
const QStringList kOwnParams{"SuperLabel", "SuperTxtBox", "AnalyseLabel", "AnalyseTxtBox",
                             "SmoothLabel", "SmoothTxtBox"};
const QStringList kOutRate{"OutFPSLabel", "OutputFPSNUD"};
// Shown while RIFE on Vulkan has a model that can only double the rate. The output rate box is
// then disabled and holds twice the source rate.
const QStringList kTimes2{"Times2Label", "EqualsLabel"};
const QStringList kWaifuRows{"NoiseReduc2xLabel", "NoiseReduc2xDD", "ModelUpscaleLabel",
                             "ModelUpscaleDD", "Precision2xLabel", "Precision2xDD"};
// The counterpart of kWaifuRows: choosing the upscaling tool shows one of the two lists and hides
// the other.
const QStringList kTta{"TTA2xCB", "TTA2xLabel"};

// The values are the indexes of ToolInterpDD and are passed straight to setCurrentIndex, so their
// order must stay that of the list.
enum { BuiltIn = 0,
       Rife = 1,
       SvpFlow = 2 };
// Indexes of BackendDD. The third entry, "OpenCL", has no name here because it is in the list only
// while SVPFlow is chosen; the tests compare with a plain 2 for it.
enum { Cuda = 0,
       Vulkan = 1 };

} // namespace

// Qt Test runs the private slots as tests and pairs each with the slot of the same name ending in
// _data, if there is one. The functions above "private slots" are helpers and are not run on their
// own. The window is built anew for each test and each data row, while the home directory and the
// clips last for the whole run.
class TestVsSlots : public QObject
{
    Q_OBJECT

    testenv::IsolatedHome home;
    // Belongs to the test object and not to one test, so a clip made for one row is still there
    // for later rows, and the directory is removed at the end of the run.
    QTemporaryDir clipDir;
    // Owns the window. The pointer in ui is borrowed from it, so ui may be used only between
    // init() and cleanup().
    std::unique_ptr<Morvantix> w;
    MainWindowUi *ui = nullptr;

    // A tiny clip of that size ("640x360"), made once by ffmpeg.
    QString clipOfSize(const QString &size)
    {
        // The size is the whole file name, for example "640x360.mp4", and so serves as the cache
        // key. A clip that differed in anything else would need another name, or the cached one
        // would be returned.
        const QString path = QDir(clipDir.path()).filePath(size + QStringLiteral(".mp4"));
        if (QFileInfo::exists(path))
            return path;
        return probefixture::makeVideo(path, size, QStringLiteral("5"));
    }

    // A new main input loaded as the input button loads it, its real probe
    // awaited.
    void probeSource(const QString &size)
    {
        // A failed check in a helper returns from the helper alone and does not leave the test
        // that called it. Tests that cannot go on without a probed source therefore wrap the call
        // in CHECK.
        const QString path = clipOfSize(size);
        QVERIFY2(!path.isEmpty(), "ffmpeg could not make a test clip");
        // The last check demands that this load raise no message box, so boxes left from an
        // earlier load in the same test must go first.
        clearRecordedMessageBoxes();
        w->loadInputFile(path, probeToolPath());
        // The probe finishes after loadInputFile has returned. Reading the size boxes before this
        // wait could still give the values of the previous source.
        QVERIFY(probefixture::waitForProbes(w.get()));
        QCOMPARE(probefixture::boxTexts(), QStringList());
    }

    // Never returns null: qFatal ends the whole run with the name that was not found, so callers
    // may use the result without a check.
    QWidget *widget(const QString &name)
    {
        auto *found = w->findChild<QWidget *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }

    // Stops at the first control in the wrong state and names it. The calling test is marked as
    // failed but carries on with its next line.
    void verifyShown(const QStringList &names, bool expected)
    {
        for (const QString &n : names)
            QVERIFY2(shown(widget(n)) == expected,
                     qPrintable(n + (expected ? " should be shown" : " should be hidden")));
    }

    // Compares the control's own enabled state, not isEnabled(). The two differ inside a group
    // that is switched off: most interpolation tests leave InterpolationCB off, where isEnabled()
    // is false for its children whatever the slots decided.
    void verifyEnabledFlag(const QStringList &names, bool expected)
    {
        for (const QString &n : names)
            QVERIFY2(enabledFlag(widget(n)) == expected,
                     qPrintable(n + (expected ? " should be enabled" : " should be disabled")));
    }

    // Chooses tool and back-end as a user does (each change runs its slot).
    void choose(int tool, int backend)
    {
        // The tool has to come first because it changes the entries of BackendDD. With SVPFlow the
        // back-end is fixed and its box disabled, so the backend argument is ignored and the data
        // rows pass -1.
        ui->ToolInterpDD->setCurrentIndex(tool);
        if (tool != SvpFlow)
            ui->BackendDD->setCurrentIndex(backend);
    }

    // What the probe handlers do with a new main input.
    void probe(int width, int height, const QString &rate)
    {
        // The probed values are put in place first because toolInterp derives the output rate from
        // them. The slot is named by a string, so the compiler does not notice if it is renamed;
        // the QVERIFY does.
        setProbe(*w, width, height, rate);
        QVERIFY(call(*w, "toolInterp"));
    }

private slots:
    // Runs once before all tests. If a check fails here, Qt Test runs none of the tests, so
    // nothing is tried with an unusable home or clip directory.
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QVERIFY(clipDir.isValid());
        probefixture::stageProbeTool();
        slotfixture::quietStart();
    }

    // Qt Test calls this before each data row as well as before each plain test, so no row
    // inherits the controls of the row before it.
    void init()
    {
        w = makeWindow();
        ui = w->ui;
    }

    void cleanup()
    {
        // The probed values are not part of the window and would outlive it, so they are cleared
        // separately. Without that, cases that need an unprobed start, such as "nothing probed"
        // and sizesBeforeAnyProbe, would depend on the order of the tests. After this ui points to
        // a deleted object until init() sets it again.
        w.reset();
        clearProbe();
    }

    // ---- interpolation page ----

    void interpolationAfterStartup()
    {
        QCOMPARE(items(ui->BackendDD), QStringList({"CUDA", "Vulkan (NCNN)"}));
        QCOMPARE(ui->BackendDD->currentIndex(), 0);
        QCOMPARE(items(ui->ModelInterpDD), QStringList({"Fastest", "Fast"}));
        QCOMPARE(ui->ModelInterpDD->currentIndex(), 0);
        QVERIFY(ui->UseGPUCB->isChecked());
        QVERIFY(!enabledFlag(ui->UseGPUCB));
        QVERIFY(!enabledFlag(ui->GPUThreadDD));
        // The thread choice is disabled on CUDA but still holds its second entry, so a disabled
        // box is not an empty one.
        QCOMPARE(ui->GPUThreadDD->currentIndex(), 1);
        verifyShown({"RIFEModelVKDD", "RIFEModelCADD", "ParamsCB"}, false);
        verifyShown(kPresets + kOwnParams + kTimes2, false);
        verifyShown(kScene + kThreads + kOutRate + QStringList{"ModelInterpDD"}, true);
        // With no source probed there is no rate to derive a minimum from, so it stays 0 and the
        // value keeps its start of 60.
        QCOMPARE(ui->OutputFPSNUD->minimum(), 0.0);
        QCOMPARE(ui->OutputFPSNUD->value(), 60.0);
        QVERIFY(!ui->SceneChangeCB->isChecked());
        QVERIFY(!enabledFlag(ui->SCThresholdNUD));
        QCOMPARE(ui->SCThresholdNUD->value(), 0.12);

        // The feature switch: off disables everything inside it; on enables
        // all but the controls the slots disabled themselves.
        QVERIFY(!ui->InterpolationCB->isChecked());
        // Here isEnabled() is the right question, because it includes the effect of the group that
        // is off, which enabledFlag leaves out.
        const auto children = ui->InterpolationCB->findChildren<QWidget *>();
        for (QWidget *c : children)
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        ui->InterpolationCB->setChecked(true);
        QVERIFY(childrenEnabledExcept(ui->InterpolationCB, {ui->UseGPUCB, ui->GPUThreadDD, ui->SCThresholdNUD}));
    }

    void toolAndBackend_data()
    {
        // The columns are read back by these names and exact types. That is why the rows cast the
        // enumerators with int(): an uncast enumerator would not match an int column.
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("ownParams");
        QTest::addColumn<QStringList>("backends");
        QTest::addColumn<QStringList>("models");
        QTest::addColumn<QStringList>("shownNames");
        QTest::addColumn<QStringList>("hiddenNames");
        QTest::addColumn<QStringList>("enabledNames");
        QTest::addColumn<QStringList>("disabledNames");

        const QStringList two{"CUDA", "Vulkan (NCNN)"};
        const QStringList svp{"CUDA", "Vulkan (NCNN)", "OpenCL"};
        const QStringList fastModels{"Fastest", "Fast"};
        // "Slow" is offered for the built-in tool on Vulkan only. The column is filled in for
        // every row, but the test compares it just for the built-in tool, since the others hide
        // that list.
        const QStringList allModels{"Fastest", "Fast", "Slow"};
        const QStringList label{"ModelInterpLabel"};

        // clang-format off
        QTest::newRow("built-in on CUDA") << int(BuiltIn) << int(Cuda) << false << two << fastModels << kThreads + kScene + kOutRate + label + QStringList{"ModelInterpDD"} << kPresets + kOwnParams + kTimes2 + QStringList{"ParamsCB", "RIFEModelCADD", "RIFEModelVKDD"} << QStringList{"BackendDD", "OutputFPSNUD"} << QStringList{"UseGPUCB", "GPUThreadDD"};
        // Two things differ from CUDA: the model list gains "Slow", and the thread choice becomes
        // enabled. UseGPUCB stays disabled on both back-ends.
        QTest::newRow("built-in on Vulkan") << int(BuiltIn) << int(Vulkan) << false << two << allModels << kThreads + kScene + kOutRate + label + QStringList{"ModelInterpDD"} << kPresets + kOwnParams + kTimes2 + QStringList{"ParamsCB", "RIFEModelCADD", "RIFEModelVKDD"} << QStringList{"BackendDD", "OutputFPSNUD", "GPUThreadDD"} << QStringList{"UseGPUCB"};
        QTest::newRow("RIFE on CUDA") << int(Rife) << int(Cuda) << false << two << fastModels << kThreads + kScene + kOutRate + label + QStringList{"RIFEModelCADD"} << kPresets + kOwnParams + kTimes2 + QStringList{"ParamsCB", "ModelInterpDD", "RIFEModelVKDD"} << QStringList{"BackendDD", "OutputFPSNUD"} << QStringList{"UseGPUCB", "GPUThreadDD"};
        // The first entry of RIFEModelVKDD is in force here. It is older than v4.0, so the
        // doubling labels are shown and OutputFPSNUD is disabled, unlike the row for CUDA.
        QTest::newRow("RIFE on Vulkan, v1.8") << int(Rife) << int(Vulkan) << false << two << allModels << kThreads + kScene + kOutRate + label + kTimes2 + QStringList{"RIFEModelVKDD"} << kPresets + kOwnParams + QStringList{"ParamsCB", "ModelInterpDD", "RIFEModelCADD"} << QStringList{"BackendDD", "GPUThreadDD"} << QStringList{"UseGPUCB", "OutputFPSNUD"};
        // SVPFlow turns the usual pattern round: UseGPUCB can be changed while BackendDD is locked
        // on "OpenCL". The thread and scene change controls are hidden.
        QTest::newRow("SVPFlow presets") << int(SvpFlow) << -1 << false << svp << fastModels << kPresets + kOutRate + QStringList{"ParamsCB"} << kThreads + kScene + kOwnParams + kTimes2 + label + QStringList{"ModelInterpDD", "RIFEModelCADD", "RIFEModelVKDD"} << QStringList{"UseGPUCB", "OutputFPSNUD"} << QStringList{"BackendDD"};
        // OutputFPSNUD is in the hidden list and in neither of the last two, so this row makes no
        // claim about its enabled state.
        QTest::newRow("SVPFlow own parameters") << int(SvpFlow) << -1 << true << svp << fastModels << kOwnParams + QStringList{"ParamsCB"} << kThreads + kScene + kPresets + kOutRate + kTimes2 + label + QStringList{"ModelInterpDD", "RIFEModelCADD", "RIFEModelVKDD"} << QStringList{} << QStringList{"BackendDD", "UseGPUCB"};
        // clang-format on
    }

    void toolAndBackend()
    {
        QFETCH(int, tool);
        QFETCH(int, backend);
        QFETCH(bool, ownParams);
        QFETCH(QStringList, backends);
        QFETCH(QStringList, models);
        QFETCH(QStringList, shownNames);
        QFETCH(QStringList, hiddenNames);
        QFETCH(QStringList, enabledNames);
        QFETCH(QStringList, disabledNames);

        // Reached through the user's own route, and reached again by the
        // probe handlers' run of toolInterp: the same state both times.
        choose(tool, backend);
        ui->ParamsCB->setChecked(ownParams);
        // The first pass checks the state left by the user's choices, the second the state after
        // toolInterp has run once more. A slot that toggled or appended something instead of
        // setting it would pass the first and fail the second.
        for (int run = 0; run < 2; ++run) {
            QCOMPARE(items(ui->BackendDD), backends);
            if (tool == SvpFlow)
                QCOMPARE(ui->BackendDD->currentIndex(), 2);
            else
                QCOMPARE(ui->BackendDD->currentIndex(), backend);
            if (tool == BuiltIn)
                QCOMPARE(items(ui->ModelInterpDD), models);
            verifyShown(shownNames, true);
            verifyShown(hiddenNames, false);
            verifyEnabledFlag(enabledNames, true);
            verifyEnabledFlag(disabledNames, false);
            // For the other tools UseGPUCB is disabled yet must stay checked. SVPFlow has a fixed
            // minimum rate of 5 instead, which holds here without any probed source.
            if (tool != SvpFlow)
                QVERIFY(ui->UseGPUCB->isChecked());
            else
                QCOMPARE(ui->OutputFPSNUD->minimum(), 5.0);
            QVERIFY(call(*w, "toolInterp"));
        }
    }

    void leavingSvpFlow_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("backendBefore");
        QTest::newRow("to RIFE from CUDA") << int(Rife) << int(Cuda);
        QTest::newRow("to RIFE from Vulkan") << int(Rife) << int(Vulkan);
        QTest::newRow("to built-in from CUDA") << int(BuiltIn) << int(Cuda);
    }

    void leavingSvpFlow()
    {
        QFETCH(int, tool);
        QFETCH(int, backendBefore);
        // The back-end is chosen under RIFE in every row, even for the one that ends at the
        // built-in tool, because SVPFlow locks the box as soon as it is selected.
        choose(Rife, backendBefore);
        ui->ToolInterpDD->setCurrentIndex(SvpFlow);
        QVERIFY(!enabledFlag(ui->BackendDD));
        // Each probe runs toolInterp again: still a single "OpenCL".
        for (int i = 0; i < 3; ++i)
            probe(1920, 1080, QStringLiteral("25"));
        QCOMPARE(items(ui->BackendDD), QStringList({"CUDA", "Vulkan (NCNN)", "OpenCL"}));
        QCOMPARE(ui->BackendDD->currentText(), QStringLiteral("OpenCL"));

        ui->ToolInterpDD->setCurrentIndex(tool);
        QCOMPARE(items(ui->BackendDD), QStringList({"CUDA", "Vulkan (NCNN)"}));
        // Leaving SVPFlow does not bring back the earlier back-end. It lands on "Vulkan (NCNN)"
        // even where CUDA was chosen before, which two of the three rows show.
        QCOMPARE(ui->BackendDD->currentText(), QStringLiteral("Vulkan (NCNN)"));
        QVERIFY(enabledFlag(ui->BackendDD));
        QVERIFY(enabledFlag(ui->GPUThreadDD));
        // The controls that depend on the back-end have to follow this landing on Vulkan: RIFE
        // shows its Vulkan models and not those for CUDA, and the built-in tool offers "Slow".
        if (tool == Rife) {
            QVERIFY(shown(ui->RIFEModelVKDD));
            QVERIFY(!shown(ui->RIFEModelCADD));
        } else {
            QCOMPARE(items(ui->ModelInterpDD), QStringList({"Fastest", "Fast", "Slow"}));
        }
    }

    void slowModelFollowsBackend()
    {
        ui->ModelInterpDD->setCurrentIndex(1);
        // Repeating the switch shows that entries do not pile up. In round 0 the chosen index 1
        // survives the appending of "Slow"; going back to CUDA resets the index to 0, so later
        // rounds start and stay at 0.
        for (int round = 0; round < 3; ++round) {
            ui->BackendDD->setCurrentIndex(Vulkan);
            QCOMPARE(items(ui->ModelInterpDD), QStringList({"Fastest", "Fast", "Slow"}));
            QCOMPARE(ui->ModelInterpDD->currentIndex(), round == 0 ? 1 : 0); // appended, not selected
            // Both slots are run again while Vulkan is already active. The count must stay at 3,
            // so neither may append a second "Slow".
            QVERIFY(call(*w, "toolInterp"));
            QVERIFY(call(*w, "hideInterpGpuCB"));
            QCOMPARE(ui->ModelInterpDD->count(), 3);

            ui->BackendDD->setCurrentIndex(Cuda);
            QCOMPARE(items(ui->ModelInterpDD), QStringList({"Fastest", "Fast"}));
            QCOMPARE(ui->ModelInterpDD->currentIndex(), 0);
        }
        // A probe on CUDA resets the built-in model to "Fastest".
        ui->ModelInterpDD->setCurrentIndex(1);
        probe(1280, 720, QStringLiteral("30"));
        QCOMPARE(ui->ModelInterpDD->currentIndex(), 0);
    }

    void minimumOutputRate_data()
    {
        // The minimum is 1.25 times the source rate: 23.976 gives 29.97 and 50 gives 62.5. The
        // value moves only if it falls below the minimum, so the starting 60 survives the first
        // and is raised to 62.5 by the second.
        QTest::addColumn<QString>("firstRate");
        QTest::addColumn<QString>("secondRate");
        QTest::addColumn<bool>("batchMode");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("value");

        // clang-format off
        QTest::newRow("23.976 fps") << "" << "23.976" << false << 29.97 << 60.0;
        QTest::newRow("a new source") << "23.976" << "50" << false << 62.5 << 62.5;
        // A rate that is not a number leaves the earlier minimum alone instead of resetting it to
        // 0.
        QTest::newRow("no rate found keeps it") << "23.976" << "?" << false << 29.97 << 60.0;
        QTest::newRow("batch keeps it") << "23.976" << "50" << true << 29.97 << 60.0;
        QTest::newRow("nothing probed") << "" << "" << false << 0.0 << 60.0;
        QTest::newRow("not a number") << "" << "abc" << false << 0.0 << 60.0;
        // clang-format on
    }

    void minimumOutputRate()
    {
        QFETCH(QString, firstRate);
        QFETCH(QString, secondRate);
        QFETCH(bool, batchMode);
        QFETCH(double, minimum);
        QFETCH(double, value);

        // The first probe comes before batch mode is set, so it always counts, and batch mode can
        // affect only the second. An empty first rate leaves the window as after startup.
        probe(1920, 1080, firstRate);
        ui->BatchCB->setChecked(batchMode);
        probe(1920, 1080, secondRate);
        QCOMPARE(ui->OutputFPSNUD->minimum(), minimum);
        QCOMPARE(ui->OutputFPSNUD->value(), value);

        // A value below the minimum is raised to it.
        if (minimum > 0.0) {
            // Setting 1.0 shows that the limit really belongs to the spin box, which clamps the
            // value itself, and was not applied once to the value at the time of the probe.
            ui->OutputFPSNUD->setValue(1.0);
            QCOMPARE(ui->OutputFPSNUD->value(), minimum);
        }
    }

    void rifeOnVulkanFixesTheRate()
    {
        probe(1920, 1080, QStringLiteral("23.976"));
        choose(Rife, Vulkan);
        ui->RIFEModelVKDD->setCurrentIndex(3); // v3.1
        verifyShown(kTimes2, true);
        QVERIFY(!enabledFlag(ui->OutputFPSNUD));
        // Twice the source: 2 times 23.976 is 47.952. That is above the minimum of 29.97, so the
        // box does not change it.
        QCOMPARE(ui->OutputFPSNUD->value(), 47.952);

        ui->RIFEModelVKDD->setCurrentIndex(4); // v4.0
        verifyShown(kTimes2, false);
        QVERIFY(enabledFlag(ui->OutputFPSNUD));
        // From v4.0 on the rate is free again, but the box keeps the last fixed value and does not
        // return to the 60 it had before.
        QCOMPARE(ui->OutputFPSNUD->value(), 47.952);

        // A new source fixes the rate again for a model before v4.0.
        ui->RIFEModelVKDD->setCurrentIndex(0);
        // The box held 47.952 until now, so 60 proves that the rate was worked out again as 2
        // times 30 and is not the startup value left over.
        probe(1280, 720, QStringLiteral("30"));
        QCOMPARE(ui->OutputFPSNUD->value(), 60.0);
        QVERIFY(!enabledFlag(ui->OutputFPSNUD));

        // CUDA leaves the rate free.
        ui->BackendDD->setCurrentIndex(Cuda);
        QVERIFY(enabledFlag(ui->OutputFPSNUD));
        verifyShown(kTimes2, false);
        QVERIFY(shown(ui->RIFEModelCADD));
    }

    void rifeKeepsTheMinimum_data()
    {
        // RIFE sets no minimum of its own and takes over what the previous tool left: 5 from
        // SVPFlow, or 1.25 times 23.976 from the built-in tool.
        QTest::addColumn<int>("previousTool");
        QTest::addColumn<double>("minimum");
        QTest::newRow("after SVPFlow") << int(SvpFlow) << 5.0;
        QTest::newRow("after the built-in tool") << int(BuiltIn) << 29.97;
    }

    void rifeKeepsTheMinimum()
    {
        QFETCH(int, previousTool);
        QFETCH(double, minimum);
        ui->ToolInterpDD->setCurrentIndex(previousTool);
        // The probe must run while the previous tool is still selected, since that tool is the one
        // that sets the minimum.
        probe(1920, 1080, QStringLiteral("23.976"));
        ui->ToolInterpDD->setCurrentIndex(Rife);
        QCOMPARE(ui->OutputFPSNUD->minimum(), minimum);
        // The built-in tool would raise the minimum to 62.5 for a rate of 50. Under RIFE it must
        // stay as it was.
        probe(1920, 1080, QStringLiteral("50"));
        QCOMPARE(ui->OutputFPSNUD->minimum(), minimum);
    }

    void svpFlowOwnParametersSwitch()
    {
        ui->ToolInterpDD->setCurrentIndex(SvpFlow);
        ui->ParamsCB->setChecked(true);
        verifyShown(kOwnParams, true);
        verifyShown(kPresets + kOutRate, false);
        // UseGPUCB is free under SVPFlow only with the presets; with own parameters it is
        // disabled, and it must come back when they are switched off.
        QVERIFY(!enabledFlag(ui->UseGPUCB));

        ui->ParamsCB->setChecked(false);
        verifyShown(kOwnParams, false);
        verifyShown(kPresets + kOutRate, true);
        QVERIFY(enabledFlag(ui->UseGPUCB));

        // The own-parameter choice does not leak into the other tools.
        ui->ParamsCB->setChecked(true);
        ui->ToolInterpDD->setCurrentIndex(BuiltIn);
        verifyShown(kOwnParams + kPresets + QStringList{"ParamsCB"}, false);
        verifyShown(kOutRate, true);
    }

    void useGpuSwitch()
    {
        ui->ToolInterpDD->setCurrentIndex(SvpFlow); // the one tool that frees the box
        ui->UseGPUCB->setChecked(false);
        // Clearing the box disables the device choice along with both thread controls, and
        // checking it again has to give back all three.
        verifyEnabledFlag({"GPUInterpDD", "GPUThreadDD", "GPUThreadInterpLabel"}, false);
        ui->UseGPUCB->setChecked(true);
        verifyEnabledFlag({"GPUInterpDD", "GPUThreadDD", "GPUThreadInterpLabel"}, true);
    }

    void sceneChangeThreshold()
    {
        ui->SceneChangeCB->setChecked(true);
        QVERIFY(enabledFlag(ui->SCThresholdNUD));
        ui->SCThresholdNUD->setValue(0.3);
        ui->SceneChangeCB->setChecked(false);
        QVERIFY(!enabledFlag(ui->SCThresholdNUD));
        // Switching scene change off only disables the threshold; the number entered is kept for
        // the next time.
        QCOMPARE(ui->SCThresholdNUD->value(), 0.3);
    }

    // ---- upscaling page ----

    void upscalingAfterStartup()
    {
        QVERIFY(ui->AutoAdjCB->isChecked());
        // Index 1 makes the height the leading side: it can be edited while the width is disabled
        // and follows. Index 0 is the reverse, as sizesBeforeAnyProbe uses it.
        QCOMPARE(ui->AutoAdjDD->currentIndex(), 1);
        verifyEnabledFlag({"AutoAdjCB", "AutoAdjDD", "Height2xNUD"}, true);
        QVERIFY(!enabledFlag(ui->Width2xNUD));
        verifyShown(kTta, false);
        verifyShown(kWaifuRows, true);
        QCOMPARE(ui->Width2xNUD->value(), 1920);
        QCOMPARE(ui->Height2xNUD->value(), 1080);
        QVERIFY(!ui->UpscalingGB->isChecked());
        QVERIFY(ui->UpscalingGB->isEnabled());
        QVERIFY(!ui->ResizeGB->isChecked());
        QVERIFY(ui->ResizeGB->isEnabled());

        ui->UpscalingGB->setChecked(true);
        QVERIFY(childrenEnabledExcept(ui->UpscalingGB, {ui->Width2xNUD}));
    }

    void upscalingTool()
    {
        ui->UpscalingGB->setChecked(true);
        setProbe(*w, 1280, 720, QStringLiteral("25"));
        // The tool is moved away and back in each round because setting a combo box to its current
        // index emits no change, and so no slot would run. The second round shows that the doubled
        // size is taken from the source, 1280x720 to 2560x1440, and not from what the boxes hold.
        for (int round = 0; round < 2; ++round) {
            ui->ToolUpscaleDD->setCurrentIndex(1); // RealSR
            verifyShown(kTta, true);
            verifyShown(kWaifuRows, false);
            ui->ToolUpscaleDD->setCurrentIndex(0); // Waifu2x: twice the source
            verifyShown(kTta, false);
            verifyShown(kWaifuRows, true);
            QCOMPARE(ui->Width2xNUD->value(), 2560);
            QCOMPARE(ui->Height2xNUD->value(), 1440);
        }
    }

    void denoiseOnly_data()
    {
        // The enabledAfter and disabledAfter columns describe the state once the source size is no
        // longer kept. With auto adjust off both sizes are free, and only the choice of the
        // leading side is disabled.
        QTest::addColumn<bool>("autoAdjust");
        QTest::addColumn<QStringList>("enabledAfter");
        QTest::addColumn<QStringList>("disabledAfter");
        // clang-format off
        QTest::newRow("auto adjust on") << true << QStringList{"AutoAdjCB", "AutoAdjDD", "Height2xNUD"} << QStringList{"Width2xNUD"};
        QTest::newRow("auto adjust off") << false << QStringList{"AutoAdjCB", "Width2xNUD", "Height2xNUD"} << QStringList{"AutoAdjDD"};
        // clang-format on
    }

    void denoiseOnly()
    {
        QFETCH(bool, autoAdjust);
        QFETCH(QStringList, enabledAfter);
        QFETCH(QStringList, disabledAfter);

        ui->UpscalingGB->setChecked(true);
        setProbe(*w, 1280, 720, QStringLiteral("25"));
        ui->AutoAdjCB->setChecked(autoAdjust);
        ui->ModelUpscaleDD->setCurrentIndex(3); // DeNoise Only keeps the source size
        verifyEnabledFlag({"Width2xNUD", "Height2xNUD", "AutoAdjCB", "AutoAdjDD"}, false);
        QCOMPARE(ui->Width2xNUD->value(), 1280);
        QCOMPARE(ui->Height2xNUD->value(), 720);

        // An enlarging model lifts the lock, and the controls return to what AutoAdjCB says, not
        // all to enabled. The size also goes from the source's to twice it.
        ui->ModelUpscaleDD->setCurrentIndex(1);
        verifyEnabledFlag(enabledAfter, true);
        verifyEnabledFlag(disabledAfter, false);
        QCOMPARE(ui->Width2xNUD->value(), 2560);
        QCOMPARE(ui->Height2xNUD->value(), 1440);

        // With RealSR the same model index locks nothing.
        ui->ToolUpscaleDD->setCurrentIndex(1);
        ui->ModelUpscaleDD->setCurrentIndex(3);
        verifyEnabledFlag(enabledAfter, true);
        verifyEnabledFlag(disabledAfter, false);
    }

    // "DeNoise Only" keeps the size of whichever source was probed last:
    // its locked boxes, and so the scale that a job gets, hold the new
    // source's size whether it is smaller or larger than the one before
    // (also beyond the limits that one left), and choosing an enlarging
    // model afterwards gives twice the new source, within the filters'
    // limit of 8192 by 4352.
    void denoiseOnlyFollowsANewSource_data()
    {
        QTest::addColumn<QString>("first"); // probed before the model is chosen; "" none
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // The enlarged size is twice the second source, each side capped on its own. In the last
        // row 2 times 3840 is 7680 and fits, while 2 times 2400 is 4800 and is cut to 4352, so
        // that result no longer has the source's ratio.
        QTest::addColumn<int>("enlargedWidth");
        QTest::addColumn<int>("enlargedHeight");
        // clang-format off
        QTest::newRow("640x360, then smaller") << "640x360" << "320x240" << 320 << 240 << 640 << 480;
        QTest::newRow("320x240, then larger") << "320x240" << "640x360" << 640 << 360 << 1280 << 720;
        QTest::newRow("320x240, then over twice as large") << "320x240" << "1280x720" << 1280 << 720 << 2560 << 1440;
        QTest::newRow("1280x720, then under half as large") << "1280x720" << "320x240" << 320 << 240 << 640 << 480;
        QTest::newRow("no source, then 640x360") << "" << "640x360" << 640 << 360 << 1280 << 720;
        QTest::newRow("320x240, then twice over the height limit") << "320x240" << "3840x2400" << 3840 << 2400 << 7680 << 4352;
        // clang-format on
    }

    void denoiseOnlyFollowsANewSource()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, enlargedWidth);
        QFETCH(int, enlargedHeight);

        ui->UpscalingGB->setChecked(true);
        ui->ToolUpscaleDD->setCurrentIndex(UpscalingTool::Waifu2x);
        if (!first.isEmpty())
            CHECK(probeSource(first));
        // The model is chosen between the two probes, so the second source arrives while the boxes
        // are already locked. The row without a first source locks them before any size is known.
        ui->ModelUpscaleDD->setCurrentIndex(Waifu2xModel::DenoiseOnly);
        CHECK(probeSource(second));

        verifyEnabledFlag({"Width2xNUD", "Height2xNUD", "AutoAdjCB", "AutoAdjDD"}, false);
        QCOMPARE(ui->Width2xNUD->value(), width);
        QCOMPARE(ui->Height2xNUD->value(), height);
        // The minimum has to move with the source too. A minimum left from a larger source would
        // clamp the new size upwards, for example 320 to 1280.
        QCOMPARE(ui->Width2xNUD->minimum(), width);
        QCOMPARE(ui->Height2xNUD->minimum(), height);
        // The same size is followed from the boxes into the job options and then into the finished
        // arguments, so a stale size is caught at whichever stage it appears.
        const JobOptions options = readJobOptions(w.get());
        QCOMPARE(options.ai.upscaling.width, width);
        QCOMPARE(options.ai.upscaling.height, height);
        const QStringList args = buildVideoArgs(options, 0, QStringLiteral("1000001"), false, 0);
        const int filters = args.indexOf(QStringLiteral("-filter:v"));
        QVERIFY2(filters >= 0, qPrintable(args.join(' ')));
        // For a source of 320x240 the filter must be "scale=320x240" and nothing else. value()
        // gives an empty string if nothing follows the option, so a missing filter fails the
        // comparison instead of reading past the end.
        QCOMPARE(args.value(filters + 1), QStringLiteral("scale=%1x%2").arg(width).arg(height));

        // No new probe runs here, so the doubled size can come only from the source probed last.
        ui->ModelUpscaleDD->setCurrentIndex(Waifu2xModel::UpconvAnime);
        QCOMPARE(ui->Width2xNUD->value(), enlargedWidth);
        QCOMPARE(ui->Height2xNUD->value(), enlargedHeight);
    }

    // The locked size of "DeNoise Only" is the source's even where the
    // boxes' limits are still those of an earlier source (above it or below
    // it), whichever order a probe sets the limits in.
    void denoiseOnlyWidensOldLimits_data()
    {
        // Both boxes get the same range, chosen to exclude both 640 and 360. Without widening it
        // first, a spin box would clamp the source size to 1280 in the one row and to 200 in the
        // other.
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::newRow("minimum above the source") << 1280 << 2560;
        QTest::newRow("maximum below the source") << 100 << 200;
    }

    void denoiseOnlyWidensOldLimits()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        setProbe(*w, 640, 360, QStringLiteral("25"));
        // The ranges are set after the probed values, so that they are the old limits at the
        // moment the model is chosen.
        for (QSpinBox *box : {ui->Width2xNUD, ui->Height2xNUD})
            box->setRange(minimum, maximum);
        ui->ModelUpscaleDD->setCurrentIndex(Waifu2xModel::DenoiseOnly);
        QCOMPARE(ui->Width2xNUD->value(), 640);
        QCOMPARE(ui->Height2xNUD->value(), 360);
    }

    void sizesBeforeAnyProbe()
    {
        ui->UpscalingGB->setChecked(true);
        connectSizeBoxes(*w); // as after a new input, whose probe has not finished
        ui->AutoAdjDD->setCurrentIndex(0);
        // With no source there is no ratio to derive the height from, so the height must stay at
        // 1080 although the lock is on and the width leads.
        ui->Width2xNUD->setValue(2560);
        QCOMPARE(ui->Height2xNUD->value(), 1080);
        // Neither keeping the source size (3) nor doubling it (0) may act without a source;
        // otherwise the boxes would drop towards zero. Both slots are also called directly, so
        // they run even if the index did not change.
        for (int model : {3, 0}) {
            ui->ModelUpscaleDD->setCurrentIndex(model);
            QVERIFY(call(*w, "hideUpscale"));
            QVERIFY(call(*w, "modelUpScaleGB"));
            QCOMPARE(ui->Width2xNUD->value(), 2560);
            QCOMPARE(ui->Height2xNUD->value(), 1080);
        }
    }

    // In batch mode each file is upscaled by its own size, so the size boxes
    // and their lock are disabled, as "DeNoise Only" disables them, whatever
    // the tool, the model or the group do meanwhile; when batch mode goes
    // they take the state the other controls say (with the group switched
    // off, once it is switched on).
    void batchModeGreysTheUpscaledSize_data()
    {
        QTest::addColumn<bool>("autoAdjust");
        QTest::addColumn<int>("model");        // chosen before batch mode
        QTest::addColumn<int>("modelInBatch"); // chosen in batch mode, -1 none
        QTest::addColumn<QString>("group");    // "on", "off in batch mode", "on in batch mode"
        QTest::addColumn<QStringList>("enabledAfter");
        QTest::addColumn<QStringList>("disabledAfter");
        const int anime = Waifu2xModel::UpconvAnime;
        const int denoise = Waifu2xModel::DenoiseOnly;
        // The lists named locked and free speak of the ratio lock: in the first the width follows
        // the height, in the second both sizes can be edited. A source size kept by the model
        // corresponds to the list named all, with nothing enabled.
        const QStringList locked{"AutoAdjCB", "AutoAdjDD", "Height2xNUD"};
        const QStringList free{"AutoAdjCB", "Width2xNUD", "Height2xNUD"};
        const QStringList all{"Width2xNUD", "Height2xNUD", "AutoAdjCB", "AutoAdjDD"};
        // clang-format off
        QTest::newRow("auto adjust on") << true << anime << -1 << "on" << locked << QStringList{"Width2xNUD"};
        QTest::newRow("auto adjust off") << false << anime << -1 << "on" << free << QStringList{"AutoAdjDD"};
        QTest::newRow("DeNoise Only") << true << denoise << -1 << "on" << QStringList{} << all;
        // This row and the next change the model while everything is disabled. The state after
        // batch mode must come from the model chosen last, not from one remembered when batch mode
        // began.
        QTest::newRow("DeNoise Only left in batch mode") << true << denoise << anime << "on" << locked << QStringList{"Width2xNUD"};
        QTest::newRow("DeNoise Only chosen in batch mode") << false << anime << denoise << "on" << QStringList{} << all;
        QTest::newRow("the group off in batch mode") << false << anime << -1 << "off in batch mode" << free << QStringList{"AutoAdjDD"};
        QTest::newRow("the group on in batch mode") << true << anime << -1 << "on in batch mode" << locked << QStringList{"Width2xNUD"};
        // clang-format on
    }
    void batchModeGreysTheUpscaledSize()
    {
        QFETCH(bool, autoAdjust);
        QFETCH(int, model);
        QFETCH(int, modelInBatch);
        QFETCH(QString, group);
        QFETCH(QStringList, enabledAfter);
        QFETCH(QStringList, disabledAfter);
        const QStringList sizeControls{"Width2xNUD", "Height2xNUD", "AutoAdjCB", "AutoAdjDD"};

        setProbe(*w, 1280, 720, QStringLiteral("25"));
        // Only the "on in batch mode" case starts with the group off. Switching a checkable group
        // on enables its children again, and the size controls have to be left out of that while
        // batch mode lasts.
        ui->UpscalingGB->setChecked(group != QLatin1String("on in batch mode"));
        ui->AutoAdjCB->setChecked(autoAdjust);
        ui->ModelUpscaleDD->setCurrentIndex(model);
        ui->BatchCB->setChecked(true);
        if (group == QLatin1String("on in batch mode"))
            ui->UpscalingGB->setChecked(true);
        verifyEnabledFlag(sizeControls, false);
        // Neither the tool nor the model gives them back.
        ui->ToolUpscaleDD->setCurrentIndex(UpscalingTool::RealSr);
        ui->ToolUpscaleDD->setCurrentIndex(UpscalingTool::Waifu2x);
        if (modelInBatch >= 0)
            ui->ModelUpscaleDD->setCurrentIndex(modelInBatch);
        verifyEnabledFlag(sizeControls, false);
        if (group == QLatin1String("off in batch mode"))
            ui->UpscalingGB->setChecked(false);

        ui->BatchCB->setChecked(false);
        // With the group off, leaving batch mode must not make its controls usable. They take
        // their proper state once the group is switched on, which is done here before the final
        // checks.
        if (!ui->UpscalingGB->isChecked()) {
            for (const QString &n : sizeControls)
                QVERIFY2(!widget(n)->isEnabled(), qPrintable(n + " is enabled in the group switched off"));
            ui->UpscalingGB->setChecked(true);
        }
        verifyEnabledFlag(enabledAfter, true);
        verifyEnabledFlag(disabledAfter, false);
        // The own state checked above can be true while a parent still disables the control, so
        // this also asks whether the user can really reach it.
        for (const QString &n : enabledAfter)
            QVERIFY2(widget(n)->isEnabled(), qPrintable(n + " should be enabled"));
    }

    void bothBoxesLocked_data()
    {
        QTest::addColumn<int>("sourceWidth");
        QTest::addColumn<int>("sourceHeight");
        QTest::addColumn<bool>("setHeight");
        QTest::addColumn<int>("setValue");
        QTest::addColumn<int>("otherValue");
        // Ratios that truncation cannot reproduce exactly: a derived value
        // must not derive its source back, or both boxes shrink step by
        // step down to their minima.
        QTest::newRow("1280x536, width set") << 1280 << 536 << false << 2000 << 837;
        QTest::newRow("1280x536, height set") << 1280 << 536 << true << 1000 << 2388;
        // The exact height is 960, but 959 is expected: a fraction is lost in the calculation
        // before the result is cut to a whole number. Changing the order or precision of that
        // calculation would change this value.
        QTest::newRow("854x480, width set") << 854 << 480 << false << 1708 << 959;
    }

    void bothBoxesLocked()
    {
        QFETCH(int, sourceWidth);
        QFETCH(int, sourceHeight);
        QFETCH(bool, setHeight);
        QFETCH(int, setValue);
        QFETCH(int, otherValue);

        // With the group off (or "DeNoise Only") both boxes follow: a value
        // the program sets on one derives the other once.
        setProbe(*w, sourceWidth, sourceHeight, QStringLiteral("25"));
        QVERIFY(!ui->UpscalingGB->isChecked());
        QSpinBox *set = setHeight ? ui->Height2xNUD : ui->Width2xNUD;
        QSpinBox *other = setHeight ? ui->Width2xNUD : ui->Height2xNUD;
        set->setValue(setValue);
        // The box that was set is checked as well, because a derived value feeding back would show
        // here first, as 1998 in place of 2000.
        QCOMPARE(set->value(), setValue);
        QCOMPARE(other->value(), otherValue);
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestVsSlots)
#include "tst_vsslots.moc"
