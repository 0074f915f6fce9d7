// The main window form as setupUi leaves it: frame, record, tab tree, lists,
// initial states, focus chain and the guard that makes uic warnings fatal.
#include "testenv.h"

#include "engine/joboptions.h"
#include "forms/mainwindowui.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// Number of pointers in the form record, so valid positions run from 0 to 442, where the last is
// OutContainerMuxDD. The static_assert in initTestCase, the raw copy there and the size checks in
// recordHoldsEveryWidget depend on it. Adding a widget to the form means raising it and shifting
// the later positions in creationOrder_data.
constexpr int kWidgetCount = 443;

// The keyboard focus chain, in the order the form sets it.
const char *const kFocusChain[] = {
    "SelectInBttn", "VideoEncDD", "AudioCB", "AudioDD", "SubtitlesCB", "SubtitlesDD",
    "ChaptersCB", "PauseBttn", "CancelBttn", "WhenEncCompleteDD", "AudioTrackDD",
    "SampleVidCB", "GetVidInfoCB", "BatchCB", "OutContainerx264DD", "SaveOutBttn",
    "PreviewBttn", "AddJobBttn", "StartBttn", "Bitrate264NUD", "Tune264CB", "Tune264DD",
    "Preset264CB", "Preset264DD", "Quantizer264NUD", "CRFValue264NUD", "Tabs",
    "OutContainerx265DD", "OutContainerProResDD", "OutContainerTheoraDD", "OutContainerVPXDD",
    "EncodeMode264DD", "ColorSpace264DD", "RefFrames264GB", "Reference264Sldr", "x264Tabs",
    "BFrames264GB", "BFrame264Sldr", "x265Tabs", "BitDepth265DD", "ColorSpace265DD",
    "Profile265GB", "Profile265DD", "Level265DD", "Tier265DD", "EncodeMode265DD",
    "Hardware265CB", "Hardware265DD", "Bitrate265NUD", "Tune265CB", "Tune265DD", "Preset265CB",
    "Preset265DD", "Quantizer265NUD", "CRFValue265NUD", "EncodeMode265HWDD", "FastPass265CB",
    "RefFrames265GB", "Reference265Sldr", "BFrames265GB", "BFrame265Sldr", "ProfileDD",
    "ColorsGB", "MatrixProResDD", "TransferProResDD", "PrimairesProResDD", "QualityNUD",
    "EncodeModeTDD", "BitrateThNUD", "EncodeModeVPXDD", "BitrateVPXNUD", "crfVPXNUD",
    "ProfileVPXDD", "SpeedDD", "BitDepthVPXDD", "SampleVPXDD", "VSTabs", "InterpolationCB",
    "ToolInterpDD", "UseGPUCB", "GPUInterpDD", "GPUThreadDD", "ModelInterpDD", "SceneChangeCB",
    "OutputFPSNUD", "BackendDD", "RIFEModelVKDD", "RIFEModelCADD", "ShaderDD", "ParamsCB",
    "InterpModeDD", "ArtefactMaskDD", "SuperTxtBox", "AnalyseTxtBox", "SmoothTxtBox",
    "UpscalingGB", "ToolUpscaleDD", "GPUThreadUpscaleDD", "GPUUpscaleDD", "ModelUpscaleDD",
    "NoiseReduc2xDD", "Precision2xDD", "Width2xNUD", "Height2xNUD", "AutoAdjDD", "AutoAdjCB",
    "TTA2xCB", "ColorPropsGB", "InputMatrixDD", "InputTransferDD", "InputPrimsDD",
    "OutputMatrixDD", "OutputTransferDD", "OutputPrimsDD", "FiltersTabs", "ResizeGB",
    "WidthNUD", "HeightNUD", "AutoAdjResDD", "AutoAdjResCB", "ResizeAlgoCB", "ResizeAlgoDD",
    "RotateGB", "AngleDD", "FlipCB", "FlipDD", "NoAutoRotateCB", "CropGB", "OutWidthNUD",
    "OutHeightNUD", "EksNUD", "WhyNUD", "SharpenGB", "RadiusDD", "StrengthDD",
    "SelectedAudioDD", "EncodingAudioGB", "AudioEncoderDD", "AudioBitrateNUD", "DownmixCB",
    "DownmixDD", "AudioQualityNUD", "AddAudioJobBttn", "AudioTitleCB", "AudioTitleTxtBox",
    "SettingsTabs", "EnablePreviewCB", "AutoDelSourceCB", "ErrorMessageCB", "JobsCB", "FPSCB",
    "BitrateCB", "TimeLeftCB", "TimeElapsedCB", "PercentageCB", "LimitThreadsNUD",
    "LimitThreadsCB", "ClearJobsBttn", "CancelQueueBttn", "LogsOutRTxtBox", "LogsDirBttn",
    "DonateToPellwynBttn", "DonateToTarquoBttn", "YoutubeBttn", "DiscordBttn", "InstaBttn",
    "SaveOutTxtBox", "SelectInTxtBox", "EntropyCode264DD", "BitDepth264DD", "Hardware264CB",
    "Hardware264DD", "VideoTabs", "EncodeMode264HWDD", "Profile264GB", "Profile264DD",
    "Level264DD"};

// Returns the whole file decoded as UTF-8. A file that cannot be opened gives an empty string, not
// an error, so callers have to check the text or the positions they find in it before trusting any
// comparison.
QString readFile(const QString &path)
{
    // Closed by the destructor on both ways out, so no explicit close is needed.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Decodes as UTF-8 because the generated header and the .ui form may hold characters outside
    // ASCII.
    return QString::fromUtf8(f.readAll());
}

} // namespace

// Builds the form once in initTestCase and lets the tests inspect that single instance. Qt Test
// runs the private slots in declaration order and feeds each xxx() from its xxx_data() table, one
// call per row. Because the window is shared, a test that changes it must put it back, as
// windowFrame does by hiding it again; keepsExistingObjectName builds a window of its own.
// Controls are looked up by object name through m_byName, or by creation position through
// m_members.
class TestForm : public QObject
{
    Q_OBJECT

    QMainWindow *m_window = nullptr;
    // The record of widget pointers that setupUi fills. The widgets themselves belong to m_window,
    // so the pointers are good only while that window lives.
    MainWindowUi *m_ui = nullptr;
    // Null entries are kept, so an index here is always the position of the member in the record.
    QVector<QWidget *> m_members; // the record, in creation order
    // Filled from m_members. Two widgets with the same name would share one key and leave this
    // hash smaller than the list, which is how recordHoldsEveryWidget detects duplicates.
    QHash<QString, QWidget *> m_byName;

    // Gives null for an unknown name, because QHash::value falls back to a default-constructed
    // pointer. Tests check the result with QVERIFY so that a misspelt row fails instead of
    // crashing.
    QWidget *widget(const QString &name) const { return m_byName.value(name); }
    template<typename T>
    T *as(const QString &name) const
    {
        // Null both when the name is unknown and when the widget has another class, since
        // qobject_cast accepts null. One QVERIFY in the caller therefore covers both cases.
        return qobject_cast<T *>(m_byName.value(name));
    }

private slots:
    // Called by Qt Test once before the first test, not before each one. If a check in it failed,
    // the remaining tests would not run.
    void initTestCase();
    void cleanupTestCase();

    void windowFrame();
    void keepsExistingObjectName();
    void recordHoldsEveryWidget();
    // Slots ending in _data are not run as tests; Qt Test calls them to fill the table for the
    // slot with the same name less the suffix. Renaming one of a pair without the other breaks the
    // link, and QFETCH then finds no data.
    void creationOrder_data();
    void creationOrder();
    void controlClasses_data();
    void controlClasses();
    void tabWidgetsShowPageZero();
    void tabTree_data();
    void tabTree();
    void comboItems_data();
    void comboItems();
    void namedPositions_data();
    void namedPositions();
    void sameLists_data();
    void sameLists();
    void initialSelections_data();
    void initialSelections();
    void runTimeListsStartEmpty();
    void builtStates_data();
    void builtStates();
    void texts();
    void resourcesLoaded();
    void jobTable();
    void focusChainAsGenerated();
    void focusChainLive();
    void finalStepsAsGenerated();
    void uicWarningsFailTheBuild();
};

void TestForm::initTestCase()
{
    // Guards the memcpy below. With 8-byte pointers the record must be exactly 443 * 8 = 3544
    // bytes; any extra field, or a widget added without raising kWidgetCount, stops compilation
    // instead of shifting or truncating the copy.
    static_assert(sizeof(Ui_MorvantixMV) == kWidgetCount * sizeof(void *),
                  "the form record holds one pointer per widget and nothing else");
    // Created without a parent, so cleanupTestCase has to delete it.
    m_window = new QMainWindow;
    // The parentheses request value-initialisation. For a record without a constructor of its own,
    // a member that setupUi never assigns then stays null and is reported by
    // recordHoldsEveryWidget, where an uninitialised one would be a wild pointer.
    m_ui = new MainWindowUi();
    // Fills the record and builds the widgets under m_window. It must come before the copy below,
    // which reads the pointers it stored.
    setupUi(m_ui, m_window);

    // Every member is a pointer to a QWidget subclass; QObject is the first base
    // of each, so the stored address is also the QObject's address.
    void *raw[kWidgetCount];
    // Cast to the generated base first, because the size proved above is that of Ui_MorvantixMV
    // and not of the derived MainWindowUi. Copying the bytes into an array lets the members be
    // walked by index without naming all 443.
    memcpy(raw, static_cast<Ui_MorvantixMV *>(m_ui), sizeof raw);
    // Walks the members in declaration order, which creationOrder compares with the expected
    // positions.
    for (void *p : raw) {
        // A void pointer carries no type, so it is first taken as a QObject, which the shared base
        // address permits, and then checked at run time. A null member passes through both casts
        // as null.
        QWidget *w = qobject_cast<QWidget *>(static_cast<QObject *>(p));
        // Appended even when null. Skipping it would move all later widgets one position down and
        // hide which member was missing.
        m_members.append(w);
        if (w)
            m_byName.insert(w->objectName(), w);
    }
}

// Runs once after the last test. Deleting the window also deletes its child widgets, after which
// the pointers in m_ui, m_members and m_byName dangle and must not be used.
void TestForm::cleanupTestCase()
{
    // The record is not the owner of the widgets, so it is freed separately after the window.
    delete m_window;
    delete m_ui;
}

// Checks the window's own properties, then that its size really cannot change. The window has to
// be shown for the second part and is hidden again for the tests that follow.
void TestForm::windowFrame()
{
    QCOMPARE(m_window->objectName(), QString("MorvantixMV"));
    // Size, minimum and maximum are all 743 x 387. Equal limits are what make the window fixed;
    // the resize calls further down rely on them.
    QCOMPARE(m_window->size(), QSize(743, 387));
    QCOMPARE(m_window->minimumSize(), QSize(743, 387));
    QCOMPARE(m_window->maximumSize(), QSize(743, 387));
    QVERIFY(m_window->acceptDrops());
    QCOMPARE(m_window->iconSize(), QSize(48, 48));
    QCOMPARE(m_window->tabShape(), QTabWidget::Rounded);
    QVERIFY(!m_window->windowIcon().isNull());
    QCOMPARE(m_window->windowTitle(), QString("Morvantix v1.2.3"));
    // Ties the window to the record: the installed central widget has to be the very object the
    // record holds, which is also position 0 in creationOrder_data.
    QCOMPARE(m_window->centralWidget(), m_ui->centralWidget);
    // Uses menuWidget() because menuBar() would create an empty menu bar when there is none, and
    // the check would alter what it tests. The status bar is searched with findChildren for the
    // same reason, as statusBar() also creates one on demand.
    QVERIFY(!m_window->menuWidget());
    QVERIFY(m_window->findChildren<QStatusBar *>().isEmpty());
    QVERIFY(m_window->findChildren<QToolBar *>().isEmpty());
    QVERIFY(m_window->findChildren<QDockWidget *>().isEmpty());
    // The search is recursive, so an action attached to a nested child would be found as well as
    // one on the window.
    QVERIFY(m_window->findChildren<QAction *>().isEmpty());
    // as_const keeps the range-for from detaching the implicitly shared list. The message names
    // the offending widget, since the loop would otherwise not tell which of the 443 failed.
    for (QWidget *w : std::as_const(m_members)) // fixed geometry only, no layout
        QVERIFY2(!w->layout(), qPrintable(w->objectName()));

    // Waits until the window system has actually exposed the window, so the resize requests are
    // made on a real window and not on one that was never mapped.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // One request lies above the maximum and one below the minimum. 900 x 500 is cut down to 743 x
    // 387 and 300 x 200 is raised to it, so both limits are exercised.
    m_window->resize(900, 500);
    QCOMPARE(m_window->size(), QSize(743, 387));
    m_window->resize(300, 200);
    QCOMPARE(m_window->size(), QSize(743, 387));
    // Later tests see a hidden window again, which is why they test isHidden() on parts instead of
    // isVisible().
    m_window->hide();
}

// The generated setupUi sets the window's object name only when it is empty, so a name given
// beforehand survives. The title and the item texts must be set regardless, which shows that the
// rest of the setup was not skipped along with the name.
void TestForm::keepsExistingObjectName()
{
    // A window and record on the stack keep the shared instance untouched. The record is declared
    // last and so goes first; the window then deletes the widgets built under it.
    QMainWindow window;
    window.setObjectName("Elsewhere");
    MainWindowUi ui{};
    setupUi(&ui, &window);
    QCOMPARE(window.objectName(), QString("Elsewhere"));
    QCOMPARE(window.windowTitle(), QString("Morvantix v1.2.3"));
    QCOMPARE(ui.VideoEncDD->itemText(0), QString("AVC"));
}

// Proves the ground the name-based tests stand on: each member is set, lies inside this window,
// and has a name that no other member shares.
void TestForm::recordHoldsEveryWidget()
{
    QCOMPARE(m_members.size(), kWidgetCount);
    for (int i = 0; i < m_members.size(); ++i) {
        QWidget *w = m_members.at(i);
        // Checked before the pointer is used below. The position in the message is the only clue
        // for a null member, as it has no name to report.
        QVERIFY2(w, qPrintable(QString("member %1 is not set").arg(i)));
        // A widget created without a parent, or as a window of its own, would still be in the
        // record but would not pass this test.
        QVERIFY2(w == m_window->centralWidget() || m_window->isAncestorOf(w),
                 qPrintable(w->objectName()));
    }
    QCOMPARE(m_byName.size(), kWidgetCount); // names are unique
    // A single unnamed widget would still leave 443 distinct keys, one of them empty, so the size
    // check alone would not notice it.
    QVERIFY(!m_byName.contains(QString()));
    // the members carry the object names of their widgets
    QCOMPARE(m_ui->VideoEncDD->objectName(), QString("VideoEncDD"));
    // Spot checks that a member and its widget agree, here on the last position of the record. The
    // hash checks cannot show this, because they look only at object names.
    QCOMPARE(m_ui->OutContainerMuxDD->objectName(), QString("OutContainerMuxDD"));
    QCOMPARE(m_ui->GPU1IDLabel2->objectName(), QString("GPU1IDLabel2"));
}

// Expected zero-based positions, chosen mostly at the first widget of a page and at the one just
// before the next page. A widget inserted at 40, say, moves Fames264Tab from 63 to 64, so its row
// fails while the rows before 40 still pass. The first failing row thus narrows down where the
// order changed.
void TestForm::creationOrder_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    // clang-format off
    const QList<QPair<int, const char *>> rows = {
        {0, "centralWidget"}, {1, "Tabs"}, {2, "HomeTab"}, {29, "SelectInBttn"},
        {30, "VideoTab"}, {31, "VideoTabs"}, {32, "x264Tab"}, {33, "x264Tabs"},
        {34, "Main264Tab"}, {63, "Fames264Tab"}, {69, "Bframe264LED"},
        {70, "x265Tab"}, {71, "x265Tabs"}, {72, "Main265Tab"}, {103, "Fames265Tab"},
        {109, "Bframe265LED"}, {110, "ProResTab"}, {121, "TheoraTab"}, {129, "VPXTab"},
        {147, "av1Tab"}, {157, "BitDepthAV1DD"}, {158, "HDRTab"}, {159, "SignalsTabs"},
        {160, "HDRTab1"}, {177, "Colors3Tab"}, {186, "ColorPrimariesDD"}, {187, "VSTab"},
        {188, "VSTabs"}, {189, "InterpolationTab"}, {223, "SCThresholdLabel"},
        {224, "UpscalingTab"}, {245, "TTA2xCB"}, {246, "VSColorsTab"}, {260, "LineTab"},
        {263, "UseAACB"}, {264, "FiltersTab"}, {265, "FiltersTabs"}, {266, "ResizeTab"},
        {292, "ColorsTab"}, {298, "MiscFFTab"}, {301, "UseDeintCB"}, {302, "AudioTab"},
        {324, "LangAudioDD"}, {325, "SubtitlesTab"}, {342, "AddSubtitleJobBttn"},
        {343, "PrefTab"}, {344, "SettingsTabs"}, {345, "MVTXTab"}, {366, "EncodingTab"},
        {375, "GPU1IDLabel2"}, {376, "JobTab"}, {381, "LogsTab"}, {385, "AboutTab"},
        {398, "LicensesBttn"}, {399, "progressBar"}, {435, "AudioTrackDD"},
        {436, "ProgressBarLabel"}, {442, "OutContainerMuxDD"},
    };
    // clang-format on
    for (const auto &r : rows)
        QTest::newRow(r.second) << r.first << QString(r.second);
}

// Looks up one position in the record and compares the name found there with the expected one.
void TestForm::creationOrder()
{
    QFETCH(int, position);
    QFETCH(QString, name);
    // Null is possible here because m_members keeps unset members; without this check the next
    // line would dereference it.
    QVERIFY(m_members.at(position));
    QCOMPARE(m_members.at(position)->objectName(), name);
}

// Covers class and direct parent for a sample of controls. The suffix of a name does not settle
// its class: ChaptersCB is a QCheckBox but InterpolationCB a QGroupBox, and Quantizer264NUD is a
// QSpinBox while Bitrate264NUD is a QDoubleSpinBox. Code that casts these controls depends on the
// difference.
void TestForm::controlClasses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parent");
    const char *const rows[][3] = {
        {"Tabs", "QTabWidget", "centralWidget"},
        {"MVTXLogo", "QLabel", "HomeTab"},
        {"ChaptersCB", "QCheckBox", "MVTXGB"},
        {"SelectInTxtBox", "QLineEdit", "HomeTab"},
        {"Bitrate264NUD", "QDoubleSpinBox", "EncodingSetting264GB"},
        {"Quantizer264NUD", "QSpinBox", "EncodingSetting264GB"},
        {"Reference264Sldr", "QSlider", "RefFrames264GB"},
        {"Reference264LED", "QLCDNumber", "RefFrames264GB"},
        {"Profile265GB", "QGroupBox", "Main265Tab"},
        {"QualityNUD", "QSpinBox", "EncodeTheoraGB"},
        {"BitrateVPXNUD", "QDoubleSpinBox", "EncodingSettingVPXGB"},
        {"MasterDisplayTxtBox", "QLineEdit", "HDRMetadataGB"},
        {"InterpolationCB", "QGroupBox", "InterpolationTab"},
        {"OutputFPSNUD", "QDoubleSpinBox", "InterpolationCB"},
        {"SCThresholdNUD", "QDoubleSpinBox", "InterpolationCB"},
        {"Width2xNUD", "QSpinBox", "UpscalingGB"},
        {"ColorPropsGB", "QGroupBox", "VSColorsTab"},
        {"ResizeGB", "QGroupBox", "ResizeTab"},
        {"AutoAdjResDD", "QComboBox", "ResizeGB"},
        {"AudioQueue", "QTableWidget", "AudioTab"},
        {"AudioBitrateNUD", "QSpinBox", "EncodingAudioGB"},
        {"SubtitleQueue", "QTableWidget", "SubtitlesTab"},
        {"MultiGPUGB", "QGroupBox", "EncodingTab"},
        {"GPU2IDNUD", "QSpinBox", "MultiGPUGB"},
        {"JobQueue", "QTableWidget", "JobTab"},
        {"LogsOutRTxtBox", "QTextEdit", "LogsOutGB"},
        {"AboutGuiLabel", "QLabel", "AboutGUIGB"},
        {"InstaBttn", "QPushButton", "LinksGB"},
        {"progressBar", "QProgressBar", "centralWidget"},
        {"AudioTrackDD", "QComboBox", "AudioInfoGB"},
        {"ProgressBarLabel", "QLabel", "centralWidget"},
        {"OutContainerAV1DD", "QComboBox", "centralWidget"},
    };
    // The control's name doubles as the row tag, so tags must stay unique for a failure to be
    // traced to its row.
    for (const auto &r : rows)
        QTest::newRow(r[0]) << QString(r[0]) << QString(r[1]) << QString(r[2]);
}

void TestForm::controlClasses()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parent);
    QWidget *w = widget(name);
    QVERIFY(w);
    // Compares the exact class name from the meta-object. A qobject_cast would also accept
    // subclasses, so replacing a control by a derived type with its own Q_OBJECT fails here on
    // purpose.
    QCOMPARE(QString(w->metaObject()->className()), className);
    QVERIFY(w->parentWidget());
    // This is the immediate parent only. Tab pages would not fit this table, because QTabWidget
    // places them in an internal stacked widget that then becomes their parent.
    QCOMPARE(w->parentWidget()->objectName(), parent);
}

// Checks both the index and the page object, so a reordering of pages that leaves index 0 selected
// is still noticed.
void TestForm::tabWidgetsShowPageZero()
{
    const QList<QPair<QTabWidget *, QWidget *>> expected = {
        {m_ui->Tabs, m_ui->HomeTab},
        {m_ui->VideoTabs, m_ui->x264Tab},
        {m_ui->x264Tabs, m_ui->Main264Tab},
        {m_ui->x265Tabs, m_ui->Main265Tab},
        {m_ui->SignalsTabs, m_ui->HDRTab1},
        {m_ui->VSTabs, m_ui->InterpolationTab},
        {m_ui->FiltersTabs, m_ui->ResizeTab},
        {m_ui->SettingsTabs, m_ui->MVTXTab},
    };
    // Counts all tab widgets in the window, nested ones included. A new one fails here until it is
    // added to the list above with its first page.
    QCOMPARE(m_window->findChildren<QTabWidget *>().size(), expected.size());
    for (const auto &e : expected) {
        QCOMPARE(e.first->currentIndex(), 0);
        QCOMPARE(e.first->currentWidget(), e.second);
    }
}

// Pages and titles are parallel lists, matched by position. The title shown often differs from the
// object name: x264Tab is titled AVC and HDRTab is titled Signals, so neither can be derived from
// the other.
void TestForm::tabTree_data()
{
    QTest::addColumn<QString>("tabWidget");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QStringList>("titles");
    // clang-format off
    QTest::newRow("Tabs") << "Tabs" << QStringList{"HomeTab", "VideoTab", "AudioTab", "SubtitlesTab", "PrefTab", "JobTab", "LogsTab", "AboutTab"} << QStringList{"Main", "Video", "Audio", "Subtitles", "Preferences", "Jobs", "Logs", "About / Donate"};
    // These positions run parallel to the encoder list in VideoEncDD only up to AV1; index 6 is
    // the Signals page here but Muxing in that list.
    QTest::newRow("VideoTabs") << "VideoTabs" << QStringList{"x264Tab", "x265Tab", "ProResTab", "TheoraTab", "VPXTab", "av1Tab", "HDRTab", "VSTab", "FiltersTab"} << QStringList{"AVC", "HEVC", "ProRes", "Theora", "VP9", "AV1", "Signals", "VapourSynth", "FFmpeg"};
    QTest::newRow("x264Tabs") << "x264Tabs" << QStringList{"Main264Tab", "Fames264Tab"} << QStringList{"Main", "Frames"};
    QTest::newRow("x265Tabs") << "x265Tabs" << QStringList{"Main265Tab", "Fames265Tab"} << QStringList{"Main", "Frames"};
    QTest::newRow("SignalsTabs") << "SignalsTabs" << QStringList{"HDRTab1", "Colors3Tab"} << QStringList{"HDR", "Colors"};
    QTest::newRow("VSTabs") << "VSTabs" << QStringList{"InterpolationTab", "UpscalingTab", "VSColorsTab", "LineTab"} << QStringList{"Interpolation", "Upscaling", "Colors", "Line"};
    QTest::newRow("FiltersTabs") << "FiltersTabs" << QStringList{"ResizeTab", "ColorsTab", "MiscFFTab"} << QStringList{"Resize", "Colors", "Misc"};
    QTest::newRow("SettingsTabs") << "SettingsTabs" << QStringList{"MVTXTab", "EncodingTab"} << QStringList{"Morvantix", "Encoding"};
    // clang-format on
}

// Verifies number, order, title and class of the pages of one tab widget.
void TestForm::tabTree()
{
    QFETCH(QString, tabWidget);
    QFETCH(QStringList, pages);
    QFETCH(QStringList, titles);
    QTabWidget *tabs = as<QTabWidget>(tabWidget);
    QVERIFY(tabs);
    // Comes before the loop so that an extra or missing page fails at once, and so that the index
    // never runs past the expected pages. The titles list must be as long as the pages list, since
    // it is read with the same index.
    QCOMPARE(tabs->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        QVERIFY(tabs->widget(i));
        QCOMPARE(tabs->widget(i)->objectName(), pages.at(i));
        QCOMPARE(tabs->tabText(i), titles.at(i));
        // A page has to be a plain QWidget; the exact name comparison rejects a page that is
        // itself some other control.
        QCOMPARE(QString(tabs->widget(i)->metaObject()->className()), QString("QWidget"));
    }
}

// Full contents of the lists, in order. Order matters as much as text, because namedPositions_data
// ties constants in the code to these positions. Lists that merely copy another are left to
// sameLists_data.
void TestForm::comboItems_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QStringList>("items");
    // clang-format off
        QTest::newRow("VideoEncDD") << "VideoEncDD" << QStringList{
            "AVC", "HEVC", "ProRes", "Theora", "VP9", "AV1", "Muxing"};
        QTest::newRow("AudioDD") << "AudioDD" << QStringList{
            "Passthrough", "Encode"};
        QTest::newRow("SubtitlesDD") << "SubtitlesDD" << QStringList{
            "Passthrough", "Auto encode", "Encode"};
        QTest::newRow("WhenEncCompleteDD") << "WhenEncCompleteDD" << QStringList{
            "Do nothing", "Close app", "Sign out", "Shutdown"};
        QTest::newRow("OutContainerx264DD") << "OutContainerx264DD" << QStringList{
            ".mp4", ".mkv", ".mov", ".ts", ".avi", ".asf", ".flv", ".3gp"};
        // The first four entries match those of the AVC list, so an index up to 3 means the same
        // container in both. Beyond that the HEVC list has no entries.
        QTest::newRow("OutContainerx265DD") << "OutContainerx265DD" << QStringList{
            ".mp4", ".mkv", ".mov", ".ts"};
        QTest::newRow("OutContainerProResDD") << "OutContainerProResDD" << QStringList{
            ".mkv", ".mov", ".avi"};
        QTest::newRow("OutContainerTheoraDD") << "OutContainerTheoraDD" << QStringList{
            ".ogv", ".mkv", ".avi"};
        QTest::newRow("OutContainerVPXDD") << "OutContainerVPXDD" << QStringList{
            ".webm", ".mp4", ".mkv", ".avi", ".asf"};
        // Holds the same five containers as the VP9 list but in another order: .webm is last here
        // and first there, so an index cannot be carried from one to the other.
        QTest::newRow("OutContainerAV1DD") << "OutContainerAV1DD" << QStringList{
            ".mp4", ".mkv", ".avi", ".asf", ".webm"};
        // The AVC list followed by .ogv and .webm. The first eight positions therefore agree with
        // OutContainerx264DD.
        QTest::newRow("OutContainerMuxDD") << "OutContainerMuxDD" << QStringList{
            ".mp4", ".mkv", ".mov", ".ts", ".avi", ".asf", ".flv", ".3gp", ".ogv", ".webm"};
        QTest::newRow("EncodeMode264DD") << "EncodeMode264DD" << QStringList{
            "Constant rate factor (1 pass)", "Average bitrate (1 pass)",
            "Target bitrate (2 pass)", "Constant quantizer (1 pass)"};
        // Not the software order: constant quantizer is at 0 here and at 3 in EncodeMode264DD, and
        // there is no constant rate factor. Only positions 1 and 2 agree, which is why the
        // hardware modes have constants of their own.
        QTest::newRow("EncodeMode264HWDD") << "EncodeMode264HWDD" << QStringList{
            "Constant quantizer (1 pass)", "Average bitrate (1 pass)",
            "Target bitrate (2 pass)"};
        QTest::newRow("Hardware264DD") << "Hardware264DD" << QStringList{
            "NVENC", "QuickSync", "AMF"};
        QTest::newRow("Tune264DD") << "Tune264DD" << QStringList{
            "Film", "Animation", "Grain", "Still Image", "Fast Decode", "Zero Latency", "PSNR",
            "SSIM"};
        QTest::newRow("Preset264DD") << "Preset264DD" << QStringList{
            "Ultra Fast", "Super Fast", "Very Fast", "Faster", "Fast", "Medium", "Slow",
            "Slower", "Very slow", "Placebo"};
        QTest::newRow("Profile264DD") << "Profile264DD" << QStringList{
            "Baseline", "Main", "High", "High 10", "High 4:2:2"};
        QTest::newRow("Level264DD") << "Level264DD" << QStringList{
            "Unlimited", "5.2", "5.1", "5.0", "4.2", "4.1", "4.0", "3.2", "3.1", "3.0", "2.2",
            "2.1", "2.0", "1.3", "1.2", "1.1", "1b", "1.0"};
        QTest::newRow("EncodeMode265DD") << "EncodeMode265DD" << QStringList{
            "Constant rate factor (1 pass)", "Average bitrate (1 pass)",
            "Target bitrate (2 pass)", "Constant quantizer (1 pass)"};
        // Lacks Film and Still Image, so shared entries sit at other positions than in Tune264DD:
        // Animation is 0 here and 1 there, PSNR is 4 here and 6 there.
        QTest::newRow("Tune265DD") << "Tune265DD" << QStringList{
            "Animation", "Grain", "Fast Decode", "Zero Latency", "PSNR", "SSIM"};
        QTest::newRow("Profile265DD") << "Profile265DD" << QStringList{
            "Main", "Main 10", "Main 12", "Main 4:4:4"};
        // Starts with Unlimited like the AVC list, but the numbered levels differ; 5.2 is at 5
        // here and at 1 in Level264DD.
        QTest::newRow("Level265DD") << "Level265DD" << QStringList{
            "Unlimited", "8.5", "6.2", "6.1", "6.0", "5.2", "5.1", "5.0", "4.1", "4.0", "3.1",
            "3.0", "2.1", "2.0", "1.0"};
        QTest::newRow("BitDepth265DD") << "BitDepth265DD" << QStringList{
            "8-bit", "10-bit", "12-bit"};
        QTest::newRow("ProfileDD") << "ProfileDD" << QStringList{
            "422 Proxy", "422 LT", "422", "422 HQ", "4444", "4444 XQ"};
        QTest::newRow("MatrixProResDD") << "MatrixProResDD" << QStringList{
            "Auto", "Unknown", "BT709", "SMPTE170m", "BT2020nc"};
        QTest::newRow("EncodeModeTDD") << "EncodeModeTDD" << QStringList{
            "Average bitrate (1 pass)", "Constant Quality (1 pass)"};
        QTest::newRow("EncodeModeVPXDD") << "EncodeModeVPXDD" << QStringList{
            "Constant rate factor (1 pass)", "Average bitrate (1 pass)",
            "Target bitrate (2 pass)"};
        QTest::newRow("ProfileVPXDD") << "ProfileVPXDD" << QStringList{
            "Low", "Simple", "Complex", "Full"};
        QTest::newRow("EncodeModeAV1DD") << "EncodeModeAV1DD" << QStringList{
            "Constant rate factor (1 pass)", "Average bitrate (1 pass)"};
        QTest::newRow("ColorTransferDD") << "ColorTransferDD" << QStringList{
            "Unknown", "BT709", "BT470m", "BT470bg", "Log100", "Log316", "SMPTE170m",
            "SMPTE240m", "SMPTE2084", "SMPTE428"};
        // Matrix, transfer and primaries each have their own order. BT470bg is at 3 in all three,
        // but SMPTE170m is at 4 here, 6 in the transfer list and 4 in the primaries list.
        QTest::newRow("ColorMatrixDD") << "ColorMatrixDD" << QStringList{
            "Unknown", "BT709", "FCC", "BT470bg", "SMPTE170m", "SMPTE240m", "YCgCo",
            "BT2020nc", "BT2020c", "SMPTE2085"};
        QTest::newRow("ColorPrimariesDD") << "ColorPrimariesDD" << QStringList{
            "Unknown", "BT709", "BT470m", "BT470bg", "SMPTE170m", "SMPTE240m", "BT2020",
            "SMPTE428", "SMPTE431", "SMPTE432"};
        QTest::newRow("DBProfileDD") << "DBProfileDD" << QStringList{
            "5", "8.1", "8.2"};
        QTest::newRow("ToolInterpDD") << "ToolInterpDD" << QStringList{
            "Morvantix AI", "RIFE", "SVPFlow"};
        QTest::newRow("BackendDD") << "BackendDD" << QStringList{
            "CUDA", "Vulkan (NCNN)", "CPU"};
        QTest::newRow("ModelInterpDD") << "ModelInterpDD" << QStringList{
            "Fastest", "Fast", "Slow"};
        QTest::newRow("RIFEModelVKDD") << "RIFEModelVKDD" << QStringList{
            "v1.8", "v2.3", "v2.4", "v3.1", "v4.0", "v4.6"};
        QTest::newRow("ShaderDD") << "ShaderDD" << QStringList{
            "1", "2", "11", "13", "21", "23"};
        QTest::newRow("ToolUpscaleDD") << "ToolUpscaleDD" << QStringList{
            "Waifu2x (NCNN)", "RealSR (NCNN)"};
        QTest::newRow("ModelUpscaleDD") << "ModelUpscaleDD" << QStringList{
            "Upconv 7 Anime", "Upconv 7 Photo", "Cunet (2D)", "DeNoise Only"};
        QTest::newRow("NoiseReduc2xDD") << "NoiseReduc2xDD" << QStringList{
            "None", "Low", "Medium", "High", "Highest"};
        // Uses shorter spellings than the Signals page, for example 170m where ColorMatrixDD has
        // SMPTE170m, and has no Unknown entry at 0. Neither the text nor the index can be passed
        // between the two sets of lists.
        QTest::newRow("InputMatrixDD") << "InputMatrixDD" << QStringList{
            "BT709", "FCC", "BT470bg", "170m", "240m", "YCgCo", "BT2020ncl", "BT2020cl",
            "Chromancl", "Chromacl", "ICtCp"};
        QTest::newRow("InputTransferDD") << "InputTransferDD" << QStringList{
            "BT709", "BT470m", "BT470bg", "BT601", "240m", "Linear", "Log100", "Log316",
            "Xvycc", "SRGB", "2020_10", "2020_12", "ST2084", "STD-B67"};
        QTest::newRow("InputPrimsDD") << "InputPrimsDD" << QStringList{
            "BT709", "BT470m", "BT470bg", "170m", "240m", "Film", "BT2020", "XYZ", "ST431-2",
            "ST432-1", "Jedec-p22"};
        QTest::newRow("ResizeAlgoDD") << "ResizeAlgoDD" << QStringList{
            "Bilinear", "Bicubic", "Experimental", "Neighbor", "Area", "Bicublin", "Gauss",
            "Sinc", "Lanczos", "Spline"};
        // The degree sign lies outside ASCII, so the test source has to be compiled as UTF-8 for
        // these texts to match. The texts test repeats one of them with an escape.
        QTest::newRow("AngleDD") << "AngleDD" << QStringList{
            "0°", "90°", "180°", "270°"};
        QTest::newRow("RadiusDD") << "RadiusDD" << QStringList{
            "3x3 (Small)", "5x5 (Medium)", "7x7 (Large)"};
        QTest::newRow("AudioEncoderDD") << "AudioEncoderDD" << QStringList{
            "AAC", "MP3", "AC3", "FLAC", "Vorbis", "Opus", "DTS", "TrueHD"};
        QTest::newRow("DownmixDD") << "DownmixDD" << QStringList{
            "Stereo", "Mono", "5.1"};
        // Also the reference for SubtitleLangDD, through sameLists_data. Changing a language here
        // requires the same change in both lists of the form.
        QTest::newRow("LangAudioDD") << "LangAudioDD" << QStringList{
            "Arabic (ARA)", "Armenian (ARM)", "Belarusian (BEL)", "Bulgarian (BUL)",
            "Chinese (CHI)", "Czech (CZE)", "Danish (DAN)", "Dutch (DUT)", "English (ENG)",
            "Finnish (FIN)", "French (FRE)", "Georgian (GEO)", "German (GER)", "Greek (GRE)",
            "Hebrew (HEB)", "Hindi (HIN)", "Hungarian (HUN)", "Icelandic (ICE)",
            "Indonesian (IND)", "Irish (GLE)", "Italian (ITA)", "Japanese (JPN)",
            "Korean (KOR)", "Latin (LAT)", "Latvian (LAV)", "Mongolian (MON)",
            "Norwegian (NOR)", "Portuguese (POR)", "Romanian (RUM)", "Russian (RUS)",
            "Serbian (SRP)", "Slovenian (SLV)", "Spanish (SPA)", "Swedish (SWE)",
            "Tamil (TAM)", "Thai (THA)", "Turkish (TUR)", "Ukrainian (UKR)",
            "Vietnamese (VIE)"};
        QTest::newRow("SubtitleEncoderDD") << "SubtitleEncoderDD" << QStringList{
            "SRT", "WebVTT", "ASS", "TXTT"};
    // clang-format on
}

// Collects the texts first and compares whole lists, so a failure reports the first differing
// index and covers missing, extra and reordered items in one check.
void TestForm::comboItems()
{
    QFETCH(QString, combo);
    QFETCH(QStringList, items);
    QComboBox *box = as<QComboBox>(combo);
    QVERIFY(box);
    QStringList actual;
    for (int i = 0; i < box->count(); ++i)
        actual << box->itemText(i);
    QCOMPARE(actual, items);
    // No item carries user data. Code that reads these lists can tell items apart only by position
    // or by text, which is what makes the order checked above important.
    for (int i = 0; i < box->count(); ++i)
        QVERIFY(!box->itemData(i).isValid());
}

// The names that the code gives list positions name the items the form
// shows there. The third items of the VP9 colour lists exist only while a
// profile pins them; the back-end list's third item is "CPU" until start-up
// removes it.
void TestForm::namedPositions_data()
{
    QTest::addColumn<QString>("combo");
    // The column holds plain ints, so the constants in the rows have to convert to int implicitly;
    // turning one of their groups into an enum class would stop this table from compiling.
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QStringList>("items");
    // Adds one row and uses the combo name as its tag. Element i of positions is the constant
    // whose item text must be element i of items, so the two braces in each call have to be kept
    // in step.
    auto row = [](const char *combo, const QList<int> &positions, const QStringList &items) {
        QTest::newRow(combo) << QString::fromLatin1(combo) << positions << items;
    };
    // clang-format off
    row("VideoEncDD", {EncoderIndex::Avc, EncoderIndex::Hevc, EncoderIndex::ProRes, EncoderIndex::Theora, EncoderIndex::Vp9, EncoderIndex::Av1, EncoderIndex::Muxing}, {"AVC", "HEVC", "ProRes", "Theora", "VP9", "AV1", "Muxing"});
    // Shared by the AVC and HEVC rows below, so both software mode lists must keep the same four
    // positions.
    const QList<int> x26xRates{X26xRate::Crf, X26xRate::AverageBitrate, X26xRate::TwoPass, X26xRate::Quantizer};
    const QStringList x26xRateItems{"Constant rate factor (1 pass)", "Average bitrate (1 pass)",
                                    "Target bitrate (2 pass)", "Constant quantizer (1 pass)"};
    row("EncodeMode264DD", x26xRates, x26xRateItems);
    row("EncodeMode265DD", x26xRates, x26xRateItems);
    // Kept apart from the software constants because the order differs: the quantizer mode is
    // expected first here and last in x26xRateItems.
    const QList<int> hardwareRates{HardwareRate::Quantizer, HardwareRate::AverageBitrate, HardwareRate::TwoPass};
    const QStringList hardwareRateItems{"Constant quantizer (1 pass)", "Average bitrate (1 pass)",
                                        "Target bitrate (2 pass)"};
    row("EncodeMode264HWDD", hardwareRates, hardwareRateItems);
    row("EncodeMode265HWDD", hardwareRates, hardwareRateItems);
    row("Profile264DD", {AvcProfile::Baseline, AvcProfile::Main, AvcProfile::High, AvcProfile::High10, AvcProfile::High422}, {"Baseline", "Main", "High", "High 10", "High 4:2:2"});
    row("Profile265DD", {HevcProfile::Main, HevcProfile::Main10, HevcProfile::Main12, HevcProfile::Main444}, {"Main", "Main 10", "Main 12", "Main 4:4:4"});
    row("BitDepth264DD", {X26xDepth::EightBit, X26xDepth::TenBit}, {"8-bit", "10-bit"});
    row("BitDepth265DD", {X26xDepth::EightBit, X26xDepth::TenBit, X26xDepth::TwelveBit}, {"8-bit", "10-bit", "12-bit"});
    row("ColorSpace264DD", {X26xSampling::Yuv420, X26xSampling::Yuv422}, {"4:2:0", "4:2:2"});
    row("ColorSpace265DD", {X26xSampling::Yuv420, X26xSampling::Yuv422, X26xSampling::Yuv444}, {"4:2:0", "4:2:2", "4:4:4"});
    row("EntropyCode264DD", {AvcEntropy::Cabac, AvcEntropy::Cavlc}, {"CABAC", "CAVLC"});
    // High is expected at the first listed constant and Main at the second, the reverse of the
    // Profile265DD row, where Main comes first.
    row("Tier265DD", {HevcTier::High, HevcTier::Main}, {"High", "Main"});
    row("ProfileDD", {ProResProfile::Proxy422, ProResProfile::Lt422, ProResProfile::Plain422, ProResProfile::Hq422, ProResProfile::Plain4444, ProResProfile::Xq4444}, {"422 Proxy", "422 LT", "422", "422 HQ", "4444", "4444 XQ"});
    row("EncodeModeTDD", {TheoraRate::AverageBitrate, TheoraRate::Quality}, {"Average bitrate (1 pass)", "Constant Quality (1 pass)"});
    row("EncodeModeVPXDD", {Vp9Rate::Crf, Vp9Rate::AverageBitrate, Vp9Rate::TwoPass}, {"Constant rate factor (1 pass)", "Average bitrate (1 pass)", "Target bitrate (2 pass)"});
    row("ProfileVPXDD", {Vp9Profile::Low, Vp9Profile::Simple, Vp9Profile::Complex, Vp9Profile::Full}, {"Low", "Simple", "Complex", "Full"});
    row("BitDepthVPXDD", {Vp9Depth::TenBit, Vp9Depth::TwelveBit}, {"10-bit", "12-bit"});
    row("SampleVPXDD", {Vp9Sampling::Yuv422, Vp9Sampling::Yuv444}, {"4:2:2", "4:4:4"});
    row("EncodeModeAV1DD", {Av1Rate::Crf, Av1Rate::AverageBitrate}, {"Constant rate factor (1 pass)", "Average bitrate (1 pass)"});
    row("BitDepthAV1DD", {Av1Depth::EightBit, Av1Depth::TenBit}, {"8-bit", "10-bit"});
    row("AngleDD", {Rotation::By0, Rotation::By90, Rotation::By180, Rotation::By270}, {"0°", "90°", "180°", "270°"});
    row("FlipDD", {FlipDirection::Horizontal, FlipDirection::Vertical}, {"Horizontally", "Vertically"});
    row("ToolInterpDD", {InterpolationTool::BuiltIn, InterpolationTool::Rife, InterpolationTool::SvpFlow}, {"Morvantix AI", "RIFE", "SVPFlow"});
    row("BackendDD", {InterpolationBackend::Cuda, InterpolationBackend::Vulkan, InterpolationBackend::OpenCl}, {"CUDA", "Vulkan (NCNN)", "CPU"});
    row("ModelInterpDD", {AiModel::Fastest, AiModel::Fast, AiModel::Slow}, {"Fastest", "Fast", "Slow"});
    row("RIFEModelVKDD", {RifeVulkanModel::V1_8, RifeVulkanModel::V2_3, RifeVulkanModel::V2_4, RifeVulkanModel::V3_1, RifeVulkanModel::V4_0, RifeVulkanModel::V4_6}, {"v1.8", "v2.3", "v2.4", "v3.1", "v4.0", "v4.6"});
    row("ToolUpscaleDD", {UpscalingTool::Waifu2x, UpscalingTool::RealSr}, {"Waifu2x (NCNN)", "RealSR (NCNN)"});
    row("ModelUpscaleDD", {Waifu2xModel::UpconvAnime, Waifu2xModel::UpconvPhoto, Waifu2xModel::Cunet, Waifu2xModel::DenoiseOnly}, {"Upconv 7 Anime", "Upconv 7 Photo", "Cunet (2D)", "DeNoise Only"});
    row("Precision2xDD", {UpscalingPrecision::Fp32, UpscalingPrecision::Fp16}, {"fp32", "fp16"});
    row("AudioDD", {AudioMode::Passthrough, AudioMode::Encode}, {"Passthrough", "Encode"});
    row("AudioEncoderDD", {AudioEncoderIndex::Aac, AudioEncoderIndex::Mp3, AudioEncoderIndex::Ac3, AudioEncoderIndex::Flac, AudioEncoderIndex::Vorbis, AudioEncoderIndex::Opus, AudioEncoderIndex::Dts, AudioEncoderIndex::TrueHd}, {"AAC", "MP3", "AC3", "FLAC", "Vorbis", "Opus", "DTS", "TrueHD"});
    row("SubtitlesDD", {SubtitleMode::Passthrough, SubtitleMode::AutoEncode, SubtitleMode::Encode}, {"Passthrough", "Auto encode", "Encode"});
    // clang-format on
}

// Looks up the text at the position each constant names. A constant beyond the end of the list
// fails too, since itemText returns an empty string there, and two constants with the same value
// fail because their expected texts differ.
void TestForm::namedPositions()
{
    QFETCH(QString, combo);
    QFETCH(QList<int>, positions);
    QFETCH(QStringList, items);
    QComboBox *box = as<QComboBox>(combo);
    QVERIFY(box);
    // The loop reads items with an index bounded by positions, so unequal lengths have to be ruled
    // out first. The box itself may hold more items than the row names.
    QCOMPARE(positions.size(), items.size());
    for (int i = 0; i < positions.size(); ++i)
        QCOMPARE(box->itemText(positions.at(i)), items.at(i));
}

// Each row compares a list with one that should be identical to it. Most of the references have
// their full contents in comboItems_data, so equality is enough for the copy. GPUThreadDD has none
// there; for the thread lists only equality and the initial selection are checked.
void TestForm::sameLists_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("sameAs");
    // clang-format off
    QTest::newRow("OutputMatrixDD") << "OutputMatrixDD" << "InputMatrixDD";
    QTest::newRow("OutputTransferDD") << "OutputTransferDD" << "InputTransferDD";
    QTest::newRow("OutputPrimsDD") << "OutputPrimsDD" << "InputPrimsDD";
    QTest::newRow("SubtitleLangDD") << "SubtitleLangDD" << "LangAudioDD";
    QTest::newRow("Preset265DD") << "Preset265DD" << "Preset264DD";
    QTest::newRow("EncodeMode265HWDD") << "EncodeMode265HWDD" << "EncodeMode264HWDD";
    QTest::newRow("Hardware265DD") << "Hardware265DD" << "Hardware264DD";
    QTest::newRow("GPUThreadUpscaleDD") << "GPUThreadUpscaleDD" << "GPUThreadDD";
    // clang-format on
}

void TestForm::sameLists()
{
    QFETCH(QString, combo);
    QFETCH(QString, sameAs);
    QComboBox *a = as<QComboBox>(combo), *b = as<QComboBox>(sameAs);
    // Both casts are covered at once; a null from either would crash the count calls that follow.
    QVERIFY(a && b);
    // Two empty lists would be equal without any comparison, so a list that lost its items has to
    // be rejected here.
    QVERIFY(a->count() > 0);
    QCOMPARE(a->count(), b->count());
    for (int i = 0; i < a->count(); ++i)
        QCOMPARE(a->itemText(i), b->itemText(i));
}

// Each row gives index and text together. The index alone would miss a reordered list, and the
// text alone would miss a duplicate entry.
void TestForm::initialSelections_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    // The rows down to AutoAdjResDD are the lists for which setupUi calls setCurrentIndex, as
    // finalStepsAsGenerated spells out. That test checks the calls; this one checks their effect
    // on the live controls.
    QTest::newRow("ToolInterpDD") << "ToolInterpDD" << 0 << "Morvantix AI";
    QTest::newRow("GPUThreadDD") << "GPUThreadDD" << 1 << "2";
    QTest::newRow("ToolUpscaleDD") << "ToolUpscaleDD" << 0 << "Waifu2x (NCNN)";
    QTest::newRow("GPUThreadUpscaleDD") << "GPUThreadUpscaleDD" << 1 << "2";
    QTest::newRow("NoiseReduc2xDD") << "NoiseReduc2xDD" << 2 << "Medium";
    QTest::newRow("AutoAdjDD") << "AutoAdjDD" << 1 << "Width";
    QTest::newRow("AutoAdjResDD") << "AutoAdjResDD" << 1 << "Width";
    // every other list starts at its first item
    QTest::newRow("VideoEncDD") << "VideoEncDD" << 0 << "AVC";
    QTest::newRow("WhenEncCompleteDD") << "WhenEncCompleteDD" << 0 << "Do nothing";
    QTest::newRow("Preset264DD") << "Preset264DD" << 0 << "Ultra Fast";
    QTest::newRow("EncodeMode265DD") << "EncodeMode265DD" << 0 << "Constant rate factor (1 pass)";
    QTest::newRow("OutContainerVPXDD") << "OutContainerVPXDD" << 0 << ".webm";
    QTest::newRow("InputMatrixDD") << "InputMatrixDD" << 0 << "BT709";
    QTest::newRow("LangAudioDD") << "LangAudioDD" << 0 << "Arabic (ARA)";
}

void TestForm::initialSelections()
{
    QFETCH(QString, combo);
    QFETCH(int, index);
    QFETCH(QString, text);
    QComboBox *box = as<QComboBox>(combo);
    QVERIFY(box);
    QCOMPARE(box->currentIndex(), index);
    QCOMPARE(box->currentText(), text);
}

// The five named lists have to be empty after setupUi, with no current item. The totals below then
// account for the lists the form does fill.
void TestForm::runTimeListsStartEmpty()
{
    for (QComboBox *box : {m_ui->GPUInterpDD, m_ui->GPUUpscaleDD, m_ui->SelectedAudioDD,
                           m_ui->SelectedSubtitleDD, m_ui->AudioTrackDD}) {
        QCOMPARE(box->count(), 0);
        QCOMPARE(box->currentIndex(), -1);
    }
    // exactly 80 lists are filled by the form, 485 items in all
    int lists = 0, items = 0;
    // Covers every combo box in the window, including those without a row in comboItems_data.
    // Adding a single item to any of them makes the total 486 and needs the figure below updated.
    for (QComboBox *box : m_window->findChildren<QComboBox *>()) {
        if (box->count() > 0)
            ++lists;
        items += box->count();
    }
    QCOMPARE(lists, 80);
    QCOMPARE(items, 485);
}

// Each row names a widget, one of its Qt properties and the expected value as text. builtStates
// turns the live value into the same notation: true or false for a bool, the shortest decimal form
// for a double, and Qt:: plus the key for an enum. The enabled property is the effective state, so
// it also reads false when a parent is disabled.
void TestForm::builtStates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");
    // All three fields are strings so that bool, int, double and enum properties fit one table.
    // QT_STRINGIFY turns the enum name into exactly that text, for example "Qt::TabFocus", which
    // has to match what builtStates assembles.
    const char *const rows[][3] = {
        // Main tab and the frame around the tabs
        {"GetVidInfoCB", "checked", "true"},
        {"SampleVidCB", "checked", "false"},
        {"ChaptersCB", "enabled", "false"},
        {"ChaptersLabel", "enabled", "true"},
        {"PauseBttn", "enabled", "false"},
        {"CancelBttn", "enabled", "false"},
        {"SelectInTxtBox", "readOnly", "true"},
        {"SaveOutTxtBox", "readOnly", "true"},
        {"AudioTrackDD", "enabled", "false"},
        {"progressBar", "value", "0"},
        {"progressBar", "maximum", "100"},
        {"progressBar", "textVisible", "false"},
        {"StartBttn", "default", "false"},
        {"Tabs", "focusPolicy", QT_STRINGIFY(Qt::TabFocus)},
        // AVC and HEVC
        {"Bitrate264NUD", "decimals", "0"},
        {"Bitrate264NUD", "maximum", "80000"},
        {"Bitrate264NUD", "value", "2000"},
        {"Quantizer264NUD", "maximum", "51"},
        {"CRFValue264NUD", "value", "22"},
        {"Preset264CB", "checked", "true"},
        {"Profile264GB", "checkable", "true"},
        {"Profile264GB", "checked", "false"},
        {"Reference264Sldr", "maximum", "16"},
        {"Reference264Sldr", "value", "2"},
        {"BFrame264Sldr", "value", "4"},
        {"Bframe264LED", "intValue", "4"},
        {"Reference265Sldr", "maximum", "8"},
        {"Colors265GB", "checkable", "false"},
        // ProRes, Theora, VP9, AV1, Signals
        {"QualityNUD", "value", "6"},
        {"BitrateThNUD", "minimum", "500"},
        {"BitrateThNUD", "maximum", "60000"},
        {"BitrateThNUD", "value", "1500"},
        {"crfVPXNUD", "maximum", "63"},
        {"crfAV1NUD", "value", "22"},
        {"MaxCllNUD", "maximum", "65535"},
        {"MaxCllNUD", "value", "1000"},
        {"MaxFallNUD", "value", "1"},
        {"DBVisionGB", "checkable", "true"},
        {"DBVisionGB", "checked", "false"},
        {"RpuTxtBox", "readOnly", "true"},
        // VapourSynth
        {"InterpolationCB", "checked", "false"},
        {"GPUInterpDD", "enabled", "false"},
        {"GPUThreadDD", "enabled", "false"},
        {"SceneChangeCB", "checked", "true"},
        {"OutputFPSNUD", "decimals", "3"},
        {"OutputFPSNUD", "minimum", "10"},
        {"OutputFPSNUD", "maximum", "780"},
        {"OutputFPSNUD", "value", "60"},
        {"SCThresholdNUD", "enabled", "false"},
        {"SCThresholdNUD", "singleStep", "0.01"},
        {"SCThresholdNUD", "value", "0.12"},
        {"Width2xNUD", "minimum", "640"},
        {"Width2xNUD", "value", "1920"},
        {"Height2xNUD", "maximum", "4320"},
        {"AutoAdjCB", "checked", "true"},
        {"ColorPropsGB", "checkable", "true"},
        {"AntiAliasingGB", "checkable", "false"},
        // FFmpeg filters
        {"ResizeGB", "checked", "false"},
        {"WidthNUD", "value", "1920"},
        {"HeightNUD", "minimum", "360"},
        {"NoAutoRotateCB", "checked", "true"},
        {"EksNUD", "maximum", "7680"},
        {"WhyNUD", "value", "0"},
        // Audio and subtitles
        {"AudioBitrateNUD", "minimum", "32"},
        {"AudioBitrateNUD", "maximum", "1562"},
        {"AudioBitrateNUD", "value", "160"},
        {"AudioQualityNUD", "maximum", "99"},
        {"AudioQualityNUD", "value", "6"},
        {"EncodingAudioGB", "checked", "false"},
        {"AudioSourceTxtBox", "readOnly", "true"},
        {"SubtitleEncodingGB", "checkable", "true"},
        // Preferences
        {"ErrorMessageCB", "checked", "true"},
        {"AutoDelSourceCB", "checked", "false"},
        {"UpdateOptCB", "checked", "true"},
        {"NotificationCB", "checked", "true"},
        {"PercentageCB", "checked", "true"},
        {"LimitThreadsNUD", "enabled", "false"},
        {"LimitThreadsNUD", "maximum", "99"},
        {"MultiGPUGB", "checked", "false"},
        {"GPU2IDNUD", "maximum", "7"},
        // Jobs and Logs
        {"JobQueue", "focusPolicy", QT_STRINGIFY(Qt::NoFocus)},
        {"JobQueue", "contextMenuPolicy", QT_STRINGIFY(Qt::CustomContextMenu)},
        {"LogsOutRTxtBox", "readOnly", "true"},
        {"AboutGuiLabel", "openExternalLinks", "true"},
    };
    // clang-format off
    for (const auto &r : rows)
        QTest::newRow(qPrintable(QString("%1 %2").arg(r[0], r[1]))) << QString(r[0]) << QString(r[1]) << QString(r[2]);
    // clang-format on
}

// Reads a property by name through the meta-object, converts it to text by its type and compares
// it with the row.
void TestForm::builtStates()
{
    QFETCH(QString, name);
    QFETCH(QString, property);
    QFETCH(QString, value);
    QWidget *w = widget(name);
    QVERIFY(w);
    // indexOfProperty gives -1 for an unknown name, and property(-1) gives an invalid
    // QMetaProperty. The check after it then fails with the property name instead of comparing an
    // empty value.
    const QMetaProperty mp = w->metaObject()->property(
        w->metaObject()->indexOfProperty(property.toLatin1()));
    QVERIFY2(mp.isValid(), qPrintable(property));
    // Reads the live value from the widget, not the default stored in the form.
    const QVariant v = mp.read(w);
    QString actual;
    // Enums come first because their plain conversion would not give the key. For the focus policy
    // of Tabs the key is TabFocus, and the prefix makes it "Qt::TabFocus". The prefix is fixed, so
    // rows can only use enums of the Qt namespace. Doubles go through QString::number, which drops
    // trailing zeros: 60.0 becomes "60" and 0.12 stays "0.12".
    if (mp.isEnumType())
        actual = "Qt::" + QString(mp.enumerator().valueToKey(v.toInt()));
    else if (v.typeId() == QMetaType::Double)
        actual = QString::number(v.toDouble());
    else
        actual = v.toString();
    QCOMPARE(actual, value);
}

// Checks placeholder markup, tool tips, captions and the controls that must have no text. Long
// texts are compared by a characteristic part only.
void TestForm::texts()
{
    // Both placeholders are a green question mark. In this one the weight is absent from the
    // markup, so the labels using it have to be bold through their font; the other variant carries
    // the weight in the HTML.
    const QString green = "<html><head/><body><p><span style=\" color:#008000;\">?</span></p></body></html>";
    const QString boldGreen = "<html><head/><body><p><span style=\" font-weight:700; color:#008000;\">?</span></p></body></html>";
    for (QLabel *l : {m_ui->JobIDValueLabel, m_ui->JobStatusValueLabel, m_ui->JobStartValueLabel})
        QCOMPARE(l->text(), boldGreen);
    for (QLabel *l : {m_ui->VidformatValueLabel, m_ui->ResolutionValueLabel, m_ui->BitrateValueLabel,
                      m_ui->ColorsValueLabel, m_ui->FPSValueLabel, m_ui->DurationValueLabel,
                      m_ui->MatrixValueLabel, m_ui->TransferValueLabel, m_ui->PrimariesValueLabel,
                      m_ui->SampleRateValueLabel, m_ui->AudioLanguageValueLabel,
                      m_ui->ChannelsValueLabel, m_ui->FormatValueLabel}) {
        // The text is compared as raw markup, so a different but equally rendered HTML would fail.
        // Code that fills or resets these labels should keep the same form.
        QCOMPARE(l->text(), green);
        QVERIFY(l->font().bold());
        // AlignTrailing is another name for AlignRight in Qt, so the expected value amounts to
        // right and vertically centred.
        QCOMPARE(l->alignment(), Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    }
    QCOMPARE(m_ui->AudioDD->toolTip(),
             QString("<html><head/><body><p>Passthrough: passthrough all audio without any changes</p>"
                     "<p>Encode: allows encoding of the audio and enables &quot;Audio&quot; tab</p></body></html>"));
    QCOMPARE(m_ui->BatchCB->toolTip(), QString("Assumes the color spaces for the input if they are unspecified."));
    // Only equality is checked here; the wording is checked once, on the AVC list, in the next
    // comparison.
    QCOMPARE(m_ui->OutContainerMuxDD->toolTip(), m_ui->OutContainerx264DD->toolTip());
    QCOMPARE(m_ui->OutContainerx264DD->toolTip(),
             QString("<html><head/><body><p>The selected output container </p>"
                     "<p>Note: can auto change based on selected video encoder</p></body></html>"));
    QCOMPARE(m_ui->SelectInBttn->text(), QString("Select input"));
    QCOMPARE(m_ui->ChaptersLabel->text(), QString("Use chapters:"));
    QCOMPARE(m_ui->LogsOutGB->title(), QString("User Logs (for user information ONLY)"));
    // Item 1 of AngleDD, written with an escape so that this check does not depend on the encoding
    // of the test source, unlike the rows in comboItems_data.
    QCOMPARE(m_ui->AngleDD->itemText(1), QString::fromUtf8("90\u00b0"));
    QVERIFY(m_ui->MasterDisplayTxtBox->text().startsWith("G("));
    QVERIFY(m_ui->DonateToPellwynLabel->text().contains("Harlo"));
    // The label has to contain a link; builtStates_data separately requires openExternalLinks, and
    // both are needed for a click to open anything.
    QVERIFY(m_ui->AboutGuiLabel->text().contains("<a href="));
    // Tests the plain text because toHtml() of an empty QTextEdit still returns a document
    // skeleton.
    QVERIFY(m_ui->LogsOutRTxtBox->toPlainText().isEmpty());
    // the controls whose label stands beside them show no text of their own
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             m_ui->ChaptersCB, m_ui->FastPass265CB, m_ui->SceneChangeCB, m_ui->TTA2xCB,
             m_ui->UseAACB, m_ui->NoAutoRotateCB, m_ui->UseDeintCB, m_ui->EnablePreviewCB,
             m_ui->AutoDelSourceCB, m_ui->ErrorMessageCB, m_ui->UpdateOptCB,
             m_ui->GenerateOutCB, m_ui->NotificationCB, m_ui->DonateToPellwynBttn,
             m_ui->DonateToTarquoBttn, m_ui->YoutubeBttn, m_ui->DiscordBttn, m_ui->InstaBttn})
        QVERIFY2(b->text().isEmpty(), qPrintable(b->objectName()));
    // A QLabel shows either text or a pixmap, and setting one replaces the other, so text here
    // would mean the logo is gone. resourcesLoaded checks the pixmap itself.
    QVERIFY(m_ui->MVTXLogo->text().isEmpty());
    QVERIFY(m_ui->ProgressBarLabel->text().isEmpty());
}

// Checks that the images are compiled in and can be decoded, and that the widgets use them. The
// shared donation icon is compared by cacheKey, which matches for copies of one QIcon; two icons
// built separately from the same picture would have different keys.
void TestForm::resourcesLoaded()
{
    for (const char *name : {"mvtx.png", "MVTX_logo.png", "Preview.png", "pp_donate.png",
                             "coffee_donate.png", "yt_logo.png", "discord_logo.png",
                             "ig_logo.png"}) {
        // Loads through the resource path, so a missing entry, a renamed prefix or an image format
        // that cannot be read all end in a null image. The file name serves as the failure
        // message.
        const QImage image(QString(":/Morvantix/") + name);
        QVERIFY2(!image.isNull(), name);
    }
    QVERIFY(!m_ui->MVTXLogo->pixmap().isNull());
    // With scaled contents the pixmap is stretched to the label, so the image may have another
    // size than the label.
    QVERIFY(m_ui->MVTXLogo->hasScaledContents());
    for (QPushButton *b : {m_ui->DonateToPellwynBttn, m_ui->DonateToTarquoBttn, m_ui->YoutubeBttn,
                           m_ui->DiscordBttn, m_ui->InstaBttn})
        QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
    // both donation buttons share one icon
    QCOMPARE(m_ui->DonateToPellwynBttn->icon().cacheKey(), m_ui->DonateToTarquoBttn->icon().cacheKey());
    // Icon sizes are fixed in the form and differ: 70 x 35 for the donation button and 90 x 35
    // here for the YouTube one.
    QCOMPARE(m_ui->DonateToPellwynBttn->iconSize(), QSize(70, 35));
    QCOMPARE(m_ui->YoutubeBttn->iconSize(), QSize(90, 35));
}

// Checks the job table as built: six titled columns, no rows, and no editing or selection by the
// user. Code that adds jobs depends on this column order.
void TestForm::jobTable()
{
    QTableWidget *t = m_ui->JobQueue;
    QCOMPARE(t->rowCount(), 0);
    QCOMPARE(t->columnCount(), 6);
    QStringList headers;
    // horizontalHeaderItem returns null for a column without a header item, so this loop relies on
    // the form giving all six columns one.
    for (int c = 0; c < t->columnCount(); ++c)
        headers << t->horizontalHeaderItem(c)->text();
    // The extra parentheses are needed because the preprocessor would split the braced list at its
    // commas and hand QCOMPARE too many arguments.
    QCOMPARE(headers, (QStringList{"ID", "Status", "Progress", "Input", "Output", "Logs"}));
    QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Selection is switched off altogether, so the SelectRows behaviour checked next would take
    // effect only if a selection mode were enabled later.
    QCOMPARE(t->selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(t->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!t->isCornerButtonEnabled());
    QCOMPARE(t->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(t->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QHeaderView *h = t->horizontalHeader(), *v = t->verticalHeader();
    // isHidden() reports whether the widget was hidden explicitly. isVisible() would be false for
    // both headers here, because the window itself is not shown.
    QVERIFY(!h->isHidden());
    // The last column, Logs, takes the remaining width, so its real width can differ from the
    // default of 100 checked below.
    QVERIFY(h->stretchLastSection());
    QCOMPARE(h->minimumSectionSize(), 50);
    QCOMPARE(h->defaultSectionSize(), 100);
    QVERIFY(!h->highlightSections());
    QVERIFY(!h->isSortIndicatorShown());
    QVERIFY(v->isHidden());
    // Minimum and default row height are equal, so a row starts at the smallest height it may
    // have.
    QCOMPARE(v->minimumSectionSize(), 25);
    QCOMPARE(v->defaultSectionSize(), 25);
    QVERIFY(!v->stretchLastSection());
    // Concerns the log box, not the table. The cursor is read from the viewport, since in a scroll
    // area that is the widget under the mouse.
    QCOMPARE(m_ui->LogsOutRTxtBox->viewport()->cursor().shape(), Qt::IBeamCursor);
}

// The generated setupUi must make exactly the listed setTabOrder calls, in order.
void TestForm::focusChainAsGenerated()
{
    // Reads the header that the build generated from the form, so the build directory must exist
    // when the test runs. A missing file gives an empty string and fails on the next line.
    const QString header = readFile(QStringLiteral(MORVANTIX_BUILD_DIR) + "/forms_gen/ui_morvantixmv.h");
    QVERIFY(!header.isEmpty());
    // Captures the two arguments of each call. Only plain identifiers match, so a call written
    // with an expression would be left out and show up as a wrong count.
    const QRegularExpression call(R"(QWidget::setTabOrder\((\w+), (\w+)\);)");
    QStringList calls;
    // Matches arrive in text order, which is the order in which the calls are executed. The loop
    // header has no step because next() inside the body advances the iterator.
    for (auto it = call.globalMatch(header); it.hasNext();) {
        const auto m = it.next();
        calls << m.captured(1) + " " + m.captured(2);
    }
    QStringList expected;
    const int n = int(std::size(kFocusChain));
    // A chain of 177 names yields 176 neighbouring pairs. The first is "SelectInBttn VideoEncDD".
    // Adding a tab stop to the form means changing the list and both numbers.
    QCOMPARE(n, 177);
    for (int i = 0; i + 1 < n; ++i)
        expected << QString(kFocusChain[i]) + " " + kFocusChain[i + 1];
    // Compared before the contents, so a missing or extra call is told apart from a changed order.
    QCOMPARE(calls.size(), 176);
    QCOMPARE(calls, expected);
    // the calls come after the central widget is installed and before the texts
    const int central = header.indexOf("->setCentralWidget(centralWidget);");
    // indexOf gives -1 when nothing is found. Requiring central > 0 and then rising positions
    // therefore also fails when any of the three markers is absent.
    const int first = header.indexOf("QWidget::setTabOrder(");
    const int texts = header.indexOf("retranslateUi(MorvantixMV);");
    QVERIFY(central > 0 && central < first && first < texts);
}

// In the built window each widget of the chain is followed by the next one of
// the list, passing over its own inner widgets (a tab widget's pages, a spin
// box's line edit) and over widgets that take no Tab focus. Out of
// WhenEncCompleteDD Qt departs from the list: the Audio tab's selector button,
// which is in no listed pair, was carried there with the tab widget's pages.
void TestForm::focusChainLive()
{
    // Only the comparison of the next widget is left out for this name; its existence and focus
    // policy are still checked before the skip.
    const QSet<QString> skipped = {"WhenEncCompleteDD"};
    const int n = int(std::size(kFocusChain));
    for (int i = 0; i + 1 < n; ++i) {
        QWidget *from = widget(kFocusChain[i]);
        QWidget *to = widget(kFocusChain[i + 1]);
        QVERIFY2(from && to, kFocusChain[i]);
        // Tested as a bit and not for equality, because StrongFocus and WheelFocus contain
        // TabFocus as well.
        QVERIFY2(from->focusPolicy() & Qt::TabFocus, kFocusChain[i]);
        if (skipped.contains(kFocusChain[i]))
            continue;
        // The focus chain is a ring, so the walk ends either at the expected widget or back at its
        // start. Widgets inside the starting one and widgets without Tab focus are stepped over;
        // any other widget in between stops the walk and counts as a break in the order.
        QWidget *next = from->nextInFocusChain();
        while (next != to && next != from
               && (from->isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus)))
            next = next->nextInFocusChain();
        // Names the pair and the widget actually reached, which tells what was wedged between
        // them.
        QVERIFY2(next == to, qPrintable(QString("%1 -> %2, found %3")
                                            .arg(kFocusChain[i], kFocusChain[i + 1],
                                                 next->objectName())));
    }
}

// After the texts setupUi selects the initial pages and items in a fixed order
// and then makes sure Start is not the default button; nothing else.
void TestForm::finalStepsAsGenerated()
{
    // The text of the generated code is examined because the finished window cannot show in which
    // order the calls were made, or that no others were made.
    const QString header = readFile(QStringLiteral(MORVANTIX_BUILD_DIR) + "/forms_gen/ui_morvantixmv.h");
    // Matches the call, not the definition of retranslateUi, whose parameter list names a type
    // before the argument.
    const int from = header.indexOf("retranslateUi(MorvantixMV);");
    const int to = header.indexOf("QMetaObject::connectSlotsByName(MorvantixMV);");
    // Either marker missing gives -1 and fails here, before the positions are used to cut out the
    // text.
    QVERIFY(from > 0 && to > from);
    QStringList steps;
    // The cut starts at the retranslateUi call, so mid(1) drops that first line. It ends before
    // connectSlotsByName, which leaves only the indentation of that line as a last entry.
    for (const QString &line : header.mid(from, to - from).split('\n').mid(1)) {
        // Removes blank lines and that trailing indentation, so only statements are compared.
        if (!line.trimmed().isEmpty())
            steps << line.trimmed();
    }
    // clang-format off
    const QStringList expected = {
        "Tabs->setCurrentIndex(0);", "VideoTabs->setCurrentIndex(0);",
        "x264Tabs->setCurrentIndex(0);", "x265Tabs->setCurrentIndex(0);",
        "SignalsTabs->setCurrentIndex(0);", "VSTabs->setCurrentIndex(0);",
        "ToolInterpDD->setCurrentIndex(0);", "GPUThreadDD->setCurrentIndex(1);",
        "ToolUpscaleDD->setCurrentIndex(0);", "GPUThreadUpscaleDD->setCurrentIndex(1);",
        "NoiseReduc2xDD->setCurrentIndex(2);", "AutoAdjDD->setCurrentIndex(1);",
        "FiltersTabs->setCurrentIndex(0);", "AutoAdjResDD->setCurrentIndex(1);",
        "SettingsTabs->setCurrentIndex(0);", "StartBttn->setDefault(false);",
    };
    // clang-format on
    QCOMPARE(steps, expected);
    // Confirms on the live button what the last generated step asks for.
    QVERIFY(!m_ui->StartBttn->isDefault());
}

// forms/run_uic.cmake fails the build on any uic warning, e.g. a duplicate name.
void TestForm::uicWarningsFailTheBuild()
{
    // Takes uic from the Qt installation the test runs against, where Qt keeps its helper
    // programs, not from the search path.
    const QString uic = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/uic";
    // A machine without the tools reports a skip and not a failure; the same holds for cmake
    // below.
    if (!QFileInfo::exists(uic))
        QSKIP("uic not found");
    const QString cmake = QStandardPaths::findExecutable("cmake");
    if (cmake.isEmpty())
        QSKIP("cmake not found");
    const QString form = readFile(QStringLiteral(MORVANTIX_SOURCE_DIR) + "/forms/morvantixmv.ui");
    // Makes sure the text replaced for the first damaged copy is really there. It also catches a
    // form that could not be read, since readFile then returns an empty string.
    QVERIFY(form.contains("name=\"VidEncLabel\""));
    // Removed with its contents when the test ends, also when a check returns early.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // Writes the text as base.ui, runs the script on it and returns one number. It is -1 when the
    // run itself could not be completed, the exit code when a header was produced, and 100 plus
    // the exit code when none was. So 0 means success with output, 100 success without output, and
    // 101 exit code 1 without output.
    auto runUic = [&](const QString &text, const QString &base, QString *log) {
        const QString in = dir.filePath(base + ".ui"), out = dir.filePath(base + ".h");
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly))
            return -1;
        f.write(text.toUtf8());
        // Closes the file so that the buffered text is on disk before the other process reads it.
        f.close();
        QProcess p;
        // CMake writes its errors to standard error, so both streams are merged to get them into
        // the log.
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The -D definitions have to stand before -P, because cmake passes a script only the
        // variables defined ahead of it.
        p.start(cmake, {"-DUIC=" + uic, "-DINPUT=" + in, "-DOUTPUT=" + out, "-P",
                        QStringLiteral(MORVANTIX_SOURCE_DIR) + "/forms/run_uic.cmake"});
        // Also covers a program that failed to start. The limit of 60 seconds keeps a hanging tool
        // from blocking the test run.
        if (!p.waitForFinished(60000))
            return -1;
        *log = QString::fromLocal8Bit(p.readAll());
        // After a crash the exit code has no meaning, so it must not reach the calculation below.
        if (p.exitStatus() != QProcess::NormalExit)
            return -1;
        // Whether the header exists matters as much as the exit code: a header left behind by a
        // failed run could be taken for up to date by the next build.
        return QFileInfo::exists(out) ? p.exitCode() : 100 + p.exitCode();
    };
    QString log;
    // The baseline. Without it, the failures below could come from the setup and not from the
    // damage done to the form.
    QCOMPARE(runUic(form, "good", &log), 0);

    QString duplicate = form;
    // Gives two widgets the same name. uic only warns about this and picks another name for one of
    // them, which would quietly detach the member from the widget that code expects; the script
    // has to turn that warning into an error.
    duplicate.replace("name=\"VidEncLabel\"", "name=\"ChaptersLabel\"");
    // Exit code 1 and no header, so 100 + 1. Each run has its own base name, so a header from the
    // good run cannot be mistaken for output of this one.
    QCOMPARE(runUic(duplicate, "duplicate", &log), 101);
    QVERIFY2(log.contains("ChaptersLabel"), qPrintable(log));

    QString badStop = form;
    // Points a tab stop at a widget that does not exist. If the form no longer had this entry, the
    // replacement would change nothing, the run would return 0 and the next check would fail.
    badStop.replace("<tabstop>AudioCB</tabstop>", "<tabstop>NoSuchWidget</tabstop>");
    QCOMPARE(runUic(badStop, "tabstop", &log), 101);
    QVERIFY2(log.contains("NoSuchWidget"), qPrintable(log));
}

// Provides main() with a QApplication, which the widgets need, and runs the slots of TestForm. The
// moc output is included after it because a class with Q_OBJECT that is defined in a .cpp file has
// no header for moc to process.
QTEST_MAIN(TestForm)
#include "tst_form.moc"
