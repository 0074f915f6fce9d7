// Start-up of the main window: title, welcome and GPU lines, hardware
// encoder lists, the controls the constructor sets, the fatal start-up
// failures, the window events and the program itself starting.
#include "startupwindow.h"
#include "testenv.h"

#include "app/preview.h"
#include "app/startupchecks.h"
#include "engine/ffloader.h"
#include "engine/stores.h"
#include "platform/paths.h"
#include "platform/system.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>

#include <functional>

namespace {
// Reads the entries in the order the box shows them, so one comparison with a list checks the
// texts, their number and their order. An empty box gives an empty list.
QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Both warnings are looked up in the log as whole lines, so they must match the window's wording
// to the last character.
const QString kNoNvenc = QStringLiteral("Warning: No NVENC drivers found. Removing NVENC support in AVC and HEVC.");
const QString kNoAmf = QStringLiteral("Warning: No AMF drivers found. Removing AMF support in AVC and HEVC.");

// Delivers a drag enter and returns whether the window accepted it.
bool dragAccepted(Morvantix &w, QMimeData *data)
{
    // The event only points to `data`, so the caller keeps it alive and owns it. A local event is
    // enough because sendEvent returns only after the window has handled it.
    QDragEnterEvent e(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // Starts as refused, so only a handler that accepts the drag can make the result true.
    e.setAccepted(false);
    QCoreApplication::sendEvent(&w, &e);
    return e.isAccepted();
}
// A drop as the desktop delivers it: after the drag has entered the window
// (Qt passes a drop only to the widget that took the drag's entry).
void deliverDrop(Morvantix &w, QMimeData *data)
{
    // The answer to this entry is not looked at here. A test judges the drop by its effects: the
    // input text and the boxes shown.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    // Sent whatever became of the entry, with the same data, position and action, so both events
    // look like one drag.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &drop);
}
// One connection the window makes: its sender by object name ("loader" is
// the tool worker), the signal as QObject::receivers takes it, and its
// disconnect, which succeeds only for exactly that slot of the window.
struct ExpectedConnection
{
    // Used in three ways: to find the control with findChild, to recognise the "loader" row, and
    // to name the row in a failure message.
    QString sender;
    // Together with the sender this is the key under which connections are counted.
    QByteArray signal;
    // Can succeed once per connection. Calling it also removes the connection, so any counting has
    // to come first.
    std::function<bool(QObject *sender, Morvantix *window)> disconnect;
};

// A connection made from pointers to the signal and to the window's slot.
template<typename Sender, typename... Args, typename Slot>
ExpectedConnection made(const char *sender, void (Sender::*signal)(Args...), Slot slot)
{
    // The leading "2" is what the SIGNAL() macro puts before a signature, and receivers() expects
    // it. For the index signal of a combo box the result is "2currentIndexChanged(int)".
    return {QString::fromLatin1(sender), "2" + QMetaMethod::fromSignal(signal).methodSignature(),
            [signal, slot](QObject *s, Morvantix *w) {
                // Sender is the class that declares the signal, not always the one named in the
                // row: &QPushButton::clicked gives QAbstractButton. The cast therefore fits every
                // button, and an object of a wrong type gives null, for which disconnect returns
                // false.
                return QObject::disconnect(qobject_cast<Sender *>(s), signal, w, slot);
            }};
}

// QObject::receivers is protected.
struct Receivers : QObject
{
    // Counts connections, not distinct slots: a slot connected twice counts as two, and receivers
    // other than the window count too. An exact comparison therefore finds an extra connection as
    // well as a missing one.
    static int of(const QObject *o, const QByteArray &signal)
    {
        return static_cast<const Receivers *>(o)->receivers(signal.constData());
    }
};

// A widget that runs `onDelete` when it is deleted.
struct DeletionProbe : QWidget
{
    // The parent owns the probe and deletes it with its other children. In the initialiser the
    // inner `onDelete` is the parameter, which is moved into the member of the same name.
    DeletionProbe(QWidget *parent, std::function<void()> onDelete)
        : QWidget(parent)
        , onDelete(std::move(onDelete))
    {
    }
    // Runs before the QWidget part is torn down. The callback must be set, since calling an empty
    // std::function throws, here out of a destructor.
    ~DeletionProbe() override { onDelete(); }
    // What the callback captures by reference has to outlive the widget.
    std::function<void()> onDelete;
};
} // namespace

// The tests share no member. Those that build a window create the home first, then the hooks, then
// the window, so the window is destroyed while the other two still exist. Keep that order in a new
// test.
class TestStartup : public QObject
{
    Q_OBJECT

    // The constructor's connections: the 93 control rows and the 12 worker
    // rows in their order, then those made by later construction steps.
    static QList<ExpectedConnection> windowConnections()
    {
        // A sender and signal may fill two rows: ToolUpscaleDD has one for hideUpscale and one for
        // modelUpscale, so two receivers are expected. One slot may also serve several senders, as
        // mode264, mode265 and writeFile do. A new connection on a listed signal breaks the count
        // until it gets a row; one on an unlisted signal goes unnoticed.
        return {
            made("VideoEncDD", &QComboBox::currentIndexChanged, &Morvantix::hideEnc),
            made("UseGPUCB", &QCheckBox::stateChanged, &Morvantix::hideInterpGpu),
            made("BackendDD", &QComboBox::currentIndexChanged, &Morvantix::hideInterpGpuCB),
            made("ToolInterpDD", &QComboBox::currentIndexChanged, &Morvantix::toolInterp),
            made("ToolUpscaleDD", &QComboBox::currentIndexChanged, &Morvantix::hideUpscale),
            made("AudioCB", &QCheckBox::stateChanged, &Morvantix::hideAud),
            made("SubtitlesCB", &QCheckBox::stateChanged, &Morvantix::hideSubtitle),
            made("AudioDD", &QComboBox::currentIndexChanged, &Morvantix::hideAudTab),
            made("EncodeMode264DD", &QComboBox::currentIndexChanged, &Morvantix::mode264),
            made("Preset264CB", &QCheckBox::stateChanged, &Morvantix::hidePre264),
            made("Tune264CB", &QCheckBox::stateChanged, &Morvantix::hideTun264),
            made("Profile264DD", &QComboBox::currentIndexChanged, &Morvantix::profile264),
            made("Profile264GB", &QGroupBox::toggled, &Morvantix::profileGB264),
            made("Reference264Sldr", &QSlider::valueChanged, &Morvantix::refsldr264),
            made("BFrame264Sldr", &QSlider::valueChanged, &Morvantix::bsldr264),
            made("SceneChangeCB", &QCheckBox::stateChanged, &Morvantix::thresholdNUD),
            made("EncodeMode265DD", &QComboBox::currentIndexChanged, &Morvantix::mode265),
            made("Preset265CB", &QCheckBox::stateChanged, &Morvantix::hidePre265),
            made("Tune265CB", &QCheckBox::stateChanged, &Morvantix::hideTun265),
            made("Profile265DD", &QComboBox::currentIndexChanged, &Morvantix::profile265),
            made("Profile265GB", &QGroupBox::toggled, &Morvantix::profileGB265),
            made("Reference265Sldr", &QSlider::valueChanged, &Morvantix::refsldr265),
            made("BFrame265Sldr", &QSlider::valueChanged, &Morvantix::bsldr265),
            made("EncodeModeTDD", &QComboBox::currentIndexChanged, &Morvantix::modeTheora),
            made("AudioEncoderDD", &QComboBox::currentIndexChanged, &Morvantix::audioDD),
            made("DownmixCB", &QCheckBox::stateChanged, &Morvantix::downmixCB),
            made("EncodeModeVPXDD", &QComboBox::currentIndexChanged, &Morvantix::modeVpx),
            made("ProfileVPXDD", &QComboBox::currentIndexChanged, &Morvantix::profileVpx),
            made("SelectInBttn", &QPushButton::clicked, &Morvantix::inputBttn),
            made("SampleVidCB", &QCheckBox::stateChanged, &Morvantix::sampleVid),
            made("SaveOutBttn", &QPushButton::clicked, &Morvantix::outBttn),
            made("AddJobBttn", &QPushButton::clicked, &Morvantix::createJob),
            made("StartBttn", &QPushButton::clicked, &Morvantix::start),
            made("CancelBttn", &QPushButton::clicked, &Morvantix::cancelMain),
            made("PauseBttn", &QPushButton::clicked, &Morvantix::pauseClick),
            made("CancelQueueBttn", &QPushButton::clicked, &Morvantix::cancelAllClick),
            made("ClearJobsBttn", &QPushButton::clicked, &Morvantix::clearFinished),
            made("AddAudioJobBttn", &QPushButton::clicked, &Morvantix::addAudioJob),
            made("RIFEModelVKDD", &QComboBox::currentIndexChanged, &Morvantix::modelVK),
            made("LogsDirBttn", &QPushButton::clicked, &Morvantix::openLogs),
            made("PreviewBttn", &QPushButton::clicked, &Morvantix::openPreview),
            made("AutoAdjCB", &QCheckBox::stateChanged, &Morvantix::autoAjustU),
            made("AutoAdjDD", &QComboBox::currentIndexChanged, &Morvantix::autoAdjustUD),
            made("AutoAdjResCB", &QCheckBox::stateChanged, &Morvantix::autoAdjust),
            made("AutoAdjResDD", &QComboBox::currentIndexChanged, &Morvantix::autoAdjustDD),
            made("ResizeAlgoCB", &QCheckBox::stateChanged, &Morvantix::algoDD),
            made("FlipCB", &QCheckBox::stateChanged, &Morvantix::flipDD),
            made("ModelUpscaleDD", &QComboBox::currentIndexChanged, &Morvantix::modelUpScaleGB),
            made("UpscalingGB", &QGroupBox::toggled, &Morvantix::upscaleGB),
            made("ResizeGB", &QGroupBox::toggled, &Morvantix::resizeGB),
            made("ToolUpscaleDD", &QComboBox::currentIndexChanged, &Morvantix::modelUpscale),
            made("JobsCB", &QCheckBox::stateChanged, &Morvantix::jobsCB),
            made("FPSCB", &QCheckBox::stateChanged, &Morvantix::fpsCB),
            made("BitrateCB", &QCheckBox::stateChanged, &Morvantix::bitrateCB),
            made("TimeLeftCB", &QCheckBox::stateChanged, &Morvantix::timeLeftCB),
            made("TimeElapsedCB", &QCheckBox::stateChanged, &Morvantix::timerCB),
            made("PercentageCB", &QCheckBox::stateChanged, &Morvantix::percentCB),
            made("DonateToPellwynBttn", &QPushButton::clicked, &Morvantix::donatePellwyn),
            made("DonateToTarquoBttn", &QPushButton::clicked, &Morvantix::donateTarquo),
            made("YoutubeBttn", &QPushButton::clicked, &Morvantix::youClick),
            made("DiscordBttn", &QPushButton::clicked, &Morvantix::disClick),
            made("InstaBttn", &QPushButton::clicked, &Morvantix::igClick),
            made("EnablePreviewCB", &QCheckBox::stateChanged, &Morvantix::enablePreview),
            made("ErrorMessageCB", &QCheckBox::stateChanged, &Morvantix::errorMsg),
            made("UpdateOptCB", &QCheckBox::stateChanged, &Morvantix::updateOpt),
            made("DynamicMetadataBttn", &QPushButton::clicked, &Morvantix::hdrMeta),
            made("RpuFileBttn", &QPushButton::clicked, &Morvantix::rpu),
            made("GetVidInfoCB", &QCheckBox::stateChanged, &Morvantix::mediaInfo),
            made("AudioTitleCB", &QCheckBox::stateChanged, &Morvantix::audioTitle),
            made("GenerateOutCB", &QCheckBox::stateChanged, &Morvantix::genOutput),
            made("EncodeModeAV1DD", &QComboBox::currentIndexChanged, &Morvantix::modeAv1),
            made("LangAudioCB", &QCheckBox::stateChanged, &Morvantix::audioLang),
            made("SubtitleTitleCB", &QCheckBox::stateChanged, &Morvantix::subtitleTitle),
            made("SubtitleLangCB", &QCheckBox::stateChanged, &Morvantix::subtitleLang),
            made("SubtitlesDD", &QComboBox::currentIndexChanged, &Morvantix::hideSubtitleTab),
            made("AddSubtitleJobBttn", &QPushButton::clicked, &Morvantix::addSubtitleJob),
            made("BatchCB", &QCheckBox::stateChanged, &Morvantix::batch),
            made("NotificationCB", &QCheckBox::stateChanged, &Morvantix::nextJob),
            made("SelectBttn", &QPushButton::clicked, &Morvantix::audioSelectClick),
            made("SubSelectBttn", &QPushButton::clicked, &Morvantix::subtitleSelectClick),
            made("SubtitleInfoBttn", &QPushButton::clicked, &Morvantix::subtitleClick),
            made("ClearBttn", &QPushButton::clicked, &Morvantix::clearBttn),
            made("LicensesBttn", &QPushButton::clicked, &Morvantix::licenseBttn),
            made("MultiGPUGB", &QGroupBox::toggled, &Morvantix::dualGPU),
            made("TestGPUBttn", &QPushButton::clicked, &Morvantix::checkGPU),
            made("EncodeMode265HWDD", &QComboBox::currentIndexChanged, &Morvantix::mode265),
            made("Hardware265CB", &QCheckBox::stateChanged, &Morvantix::hdwr265),
            made("LimitThreadsCB", &QCheckBox::stateChanged, &Morvantix::cpuThread),
            made("EncodeMode264HWDD", &QComboBox::currentIndexChanged, &Morvantix::mode264),
            made("Hardware264CB", &QCheckBox::stateChanged, &Morvantix::hdwr264),
            made("ParamsCB", &QCheckBox::stateChanged, &Morvantix::hideParams),
            made("GPU1IDNUD", &QSpinBox::valueChanged, &Morvantix::gpu1),
            made("GPU2IDNUD", &QSpinBox::valueChanged, &Morvantix::gpu2),
            made("loader", &FFLoader::extractInfo, &Morvantix::extracterInfo),
            made("loader", &FFLoader::extractComplete, &Morvantix::extracterComplete),
            made("loader", &FFLoader::setAudioInfo, &Morvantix::audioFinished),
            made("loader", &FFLoader::setSubtitleInfo, &Morvantix::subtitleFinished),
            made("loader", &FFLoader::setVideoInfo, &Morvantix::regexFinished),
            made("loader", &FFLoader::setBatchInfo, &Morvantix::batchFinished),
            made("loader", &FFLoader::setProgress, &Morvantix::updateProgress),
            made("loader", &FFLoader::completed, &Morvantix::encodeFinished),
            made("loader", &FFLoader::vkComplete, &Morvantix::vkFinished),
            made("loader", &FFLoader::logs, &Morvantix::writeFile),
            made("loader", &FFLoader::errorLogs, &Morvantix::writeFile),
            made("loader", &FFLoader::rpuFinished, &Morvantix::extractRPUFinished),
            made("Hardware265DD", &QComboBox::currentIndexChanged, &Morvantix::hdwr265d),
            made("Hardware264DD", &QComboBox::currentIndexChanged, &Morvantix::hdwr264d),
            made("AutoDelSourceCB", &QCheckBox::stateChanged, &Morvantix::delSource),
        };
    }

private slots:
    void welcomeTitleAndGpuLines()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        // Four adapters go in and two must come out: the Microsoft and Parsec names are dropped
        // and the others keep their order. The NVIDIA card thus becomes GPU 0 in the title, and
        // the log line reports 2 devices.
        platform::injectGraphicsAdapters(QStringList{"NVIDIA GeForce RTX 3060", "Microsoft Basic Render Driver",
                                                     "Parsec Virtual Display Adapter", "AMD Radeon RX 6600"});
        auto w = startupwindow::makeWindow();
        // Zero means that the constructor got through without a fatal failure; the start without a
        // usable adapter leaves 1 here.
        QCOMPARE(w->fatalExitCode, 0);
        QCOMPARE(w->windowTitle(), QStringLiteral("Morvantix v1.2.3 - [GPU 0: NVIDIA GeForce RTX 3060]"));
        const QStringList lines = startupwindow::logLines(*w);
        // Ends the test on a short log, since the indexing below needs entries 0 to 3. Later lines
        // are allowed, because they depend on the machine.
        QVERIFY(lines.size() >= 4);
        QCOMPARE(lines[0], QStringLiteral("Welcome to Morvantix! You are using the v1.2.3 build."));
        QCOMPARE(lines[1], QStringLiteral("This is a user information log and will not be accepted in an issue/bug report."));
        // Only the start and the end of this line are fixed, so the address between them can
        // change without touching the test.
        QVERIFY(lines[2].startsWith(QStringLiteral("Visit https://")));
        QVERIFY(lines[2].endsWith(QStringLiteral(" for directions on how to submit a proper issue/bug report.")));
        QCOMPARE(lines[3], QStringLiteral("Found 2 GPU device(s): NVIDIA GeForce RTX 3060, AMD Radeon RX 6600"));
        // The title, the log line and both device lists have to agree with this one filtered list.
        // An entry's position in the lists is then also its position in adapterNames.
        QCOMPARE(*w->adapterNames, QStringList({"NVIDIA GeForce RTX 3060", "AMD Radeon RX 6600"}));
        QCOMPARE(items(w->ui->GPUInterpDD), *w->adapterNames);
        QCOMPARE(items(w->ui->GPUUpscaleDD), *w->adapterNames);
        QCOMPARE(w->ui->GPUInterpDD->currentIndex(), 0);
        QVERIFY(hooks.boxes().isEmpty());
        // The data folder exists.
        QVERIFY(QDir(home.path() + QStringLiteral("/AppData/Local/Morvantix")).exists());
    }

    void hardwareEncodersOfThisMachine()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        // Asks the same platform function with the window's own directory, so the expectation
        // follows the machine and the test holds with or without either driver.
        const bool nvenc = platform::hardwareEncoderLibraryPresent(platform::HardwareEncoderLibrary::Nvenc, w->windowsDir);
        const bool amf = platform::hardwareEncoderLibraryPresent(platform::HardwareEncoderLibrary::Amf, w->windowsDir);
        QStringList expected;
        if (nvenc)
            expected << "NVENC";
        // QuickSync is expected exactly when AMF is absent, whatever NVENC does. Both libraries
        // give NVENC, AMF; NVENC alone gives NVENC, QuickSync; neither gives QuickSync alone.
        expected << (amf ? "AMF" : "QuickSync");
        QCOMPARE(items(w->ui->Hardware264DD), expected);
        QCOMPARE(items(w->ui->Hardware265DD), expected);
        const QStringList lines = startupwindow::logLines(*w);
        // Checked in both directions: the warning must be there without the library and must be
        // absent with it.
        QCOMPARE(lines.contains(kNoNvenc), !nvenc);
        QCOMPARE(lines.contains(kNoAmf), !amf);
        // The order can be compared only when both lines exist, because indexOf gives -1 for a
        // missing one.
        if (!nvenc && !amf)
            QVERIFY(lines.indexOf(kNoNvenc) < lines.indexOf(kNoAmf));
        // The drive is the first character of the home path: C:/Users/x gives C:\\Windows, while a
        // home such as /home/x gives /:\\Windows.
        QCOMPARE(w->windowsDir, QStringLiteral("%1:\\Windows").arg(QDir::homePath().left(1)));
        // Connected after the fill.
        QCOMPARE(w->ui->Hardware264DD->currentIndex(), 0);
    }

    void controlsTheConstructorSets()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        MainWindowUi *ui = w->ui;
        // Read from the machine, so that no processor count is fixed in the test.
        const int processors = platform::processorCount();
        QCOMPARE(ui->LimitThreadsNUD->maximum(), processors);
        QCOMPARE(ui->LimitThreadsNUD->value(), processors);
        // A spin box clamps to its maximum: with 8 processors, setting 13 leaves 8. This shows
        // that the limit also holds for later input, not just for the initial value.
        ui->LimitThreadsNUD->setValue(processors + 5);
        QCOMPARE(ui->LimitThreadsNUD->value(), processors);
        QCOMPARE(items(ui->BackendDD), QStringList({"CUDA", "Vulkan (NCNN)"}));
        QVERIFY(!ui->SceneChangeCB->isChecked());
        QVERIFY(!ui->InterpolationCB->isChecked());
        QVERIFY(!ui->UpscalingGB->isChecked());
        QVERIFY(!ui->ResizeGB->isChecked());
        QCOMPARE(ui->Preset264DD->currentText(), QStringLiteral("Slow"));
        QCOMPARE(ui->Preset265DD->currentText(), QStringLiteral("Slow"));
        // The sample-clip slot ran with the box unchecked.
        QVERIFY(ui->SelectInBttn->isEnabled());
        QVERIFY(ui->SelectInTxtBox->text().isEmpty());
        // The dialog is made together with the window but stays hidden until it is asked for.
        QVERIFY(w->previewDialog && !w->previewDialog->isVisible());
        // As a child of the window, the dialog is deleted with it and needs no other owner.
        QCOMPARE(w->previewDialog->parent(), w.get());
    }

    void everyConnectionIsMadeOnce()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        // Receivers can be counted per signal but not per slot, hence this key. The counts are
        // compared before any row is disconnected, because one disconnect call removes all
        // duplicates of a connection and so could not reveal a double one.
        QHash<QPair<QObject *, QByteArray>, int> expected;
        // Keeps the rows in their listed order for the second pass, where the index in a failure
        // message leads back to the row.
        QList<QPair<QObject *, ExpectedConnection>> rows;
        for (const ExpectedConnection &row : windowConnections()) {
            // The worker is taken from the window's own field; the controls are found by object
            // name at any depth.
            QObject *sender = row.sender == QLatin1String("loader") ? static_cast<QObject *>(w->loader)
                                                                    : w->findChild<QObject *>(row.sender);
            // A renamed or removed control stops the test here with its name, before a null sender
            // is used.
            QVERIFY2(sender, qPrintable(row.sender));
            // A new key starts at 0, so the count ends as the number of rows with this sender and
            // signal: 2 for ToolUpscaleDD, 1 for an ordinary control.
            ++expected[qMakePair(sender, row.signal)];
            rows.append({sender, row});
        }
        // Nothing is connected twice, nothing is missing.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(Receivers::of(it.key().first, it.key().second) == it.value(),
                     qPrintable(it.key().first->objectName() + QLatin1Char(' ') + it.key().second));
        // Each row reaches its own slot.
        for (int i = 0; i < rows.size(); ++i)
            QVERIFY2(rows[i].second.disconnect(rows[i].first, w.get()),
                     qPrintable(QStringLiteral("row %1: %2 %3")
                                    .arg(i)
                                    .arg(rows[i].second.sender, QString::fromLatin1(rows[i].second.signal))));
        // The upscaling tool list had exactly its two rows (hideUpscale,
        // modelUpscale).
        QCOMPARE(Receivers::of(w->ui->ToolUpscaleDD, "2currentIndexChanged(int)"), 0);
        // F1, the window's one shortcut, opens the support page.
        const QList<QShortcut *> shortcuts = w->findChildren<QShortcut *>(Qt::FindDirectChildrenOnly);
        // Only direct children are searched, so shortcuts that belong to widgets inside the window
        // are not counted.
        QCOMPARE(shortcuts.size(), 1);
        QCOMPARE(shortcuts[0]->key(), QKeySequence(Qt::Key_F1));
        // The count shows that there is a single receiver, and the disconnect after it shows that
        // this receiver is openSupportPage. Neither check is enough alone.
        QCOMPARE(Receivers::of(shortcuts[0], "2activated()"), 1);
        QVERIFY(QObject::disconnect(shortcuts[0], &QShortcut::activated, w.get(), &Morvantix::openSupportPage));
    }

    void noUsableAdapterEndsTheStart()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        // Both names are of the kind the listing leaves out, so the machine counts as having no
        // GPU although two adapters are reported.
        platform::injectGraphicsAdapters(QStringList{"Microsoft Basic Render Driver", "Parsec Virtual Display"});
        auto w = startupwindow::makeWindow();
        // The number is checked first, since the lines below read box 0. It also rules out a
        // second message after the fatal one.
        QCOMPARE(hooks.boxes().size(), 1);
        QCOMPARE(hooks.boxes()[0].kind, int(CriticalBox));
        QCOMPARE(hooks.boxes()[0].title, QStringLiteral("Critical"));
        QCOMPARE(hooks.boxes()[0].text, QStringLiteral("No GPU device detected."));
        QCOMPARE(hooks.boxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // A failure, not a normal end, and nothing after the listing ran.
        QCOMPARE(w->fatalExitCode, 1);
        // The list still has its three initial entries. The step that fits it to the machine
        // leaves one or two, so a count of 3 shows that this step was not reached.
        QCOMPARE(w->ui->Hardware264DD->count(), 3);
        QVERIFY(!startupwindow::logLines(*w).join('\n').contains("Found"));
        // The store is written at the end of a successful start, so its absence shows that the
        // constructor stopped early.
        QVERIFY(!QFile::exists(home.path() + "/.config/Pellwyn/Morvantix.conf"));
        QVERIFY(w->ui->GPUInterpDD->count() == 0);
    }

    void controlsNoLongerReachTheWindowItsBaseDeletes()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        // The pointers are collected while the window is whole. Once its destructor has begun,
        // they are used only from the probe's callback.
        QList<QPair<QObject *, QByteArray>> controls;
        for (const ExpectedConnection &row : windowConnections()) {
            // The worker is left out because the callback looks only at controls, which the base
            // class deletes as the window's children.
            if (row.sender != QLatin1String("loader"))
                controls.append({w->findChild<QObject *>(row.sender), row.signal});
        }
        // The base class deletes the window's children in their order; the
        // lowered probe goes first, while every control is still there.
        int stillConnected = -1;
        // The callback writes to locals by reference, which is fine because the window is reset
        // before they go out of scope. If the probe never ran, the value would stay -1 and the
        // final comparison would fail.
        auto *probe = new DeletionProbe(w.get(), [&controls, &stillConnected] {
            stillConnected = 0;
            // At this moment the Morvantix part of the window is already destroyed. A connection
            // still counted here could let a control's signal run a slot on an object that is no
            // longer a Morvantix.
            for (const auto &[control, signal] : controls)
                stillConnected += Receivers::of(control, signal);
        });
        // Lowering moves the widget to the front of its parent's child list, and children are
        // deleted from the front. Without this the probe, created last, would run after the
        // controls were gone and read dangling pointers.
        probe->lower();
        w.reset();
        QCOMPARE(stillConnected, 0);
    }

    void missingTlsEndsTheProgramAtEveryShow()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        // The first show has nothing missing and must pass silently, so the box that comes later
        // can only be due to the injected name.
        w->show();
        QVERIFY(hooks.boxes().isEmpty());
        QCOMPARE(w->fatalExitCode, 0);
        // Hiding first is needed, because show() on a visible window would not bring another show
        // event.
        w->hide();
        // Set only after construction and a good first show, which proves that the check is made
        // at each show and not just once at the start.
        injectMissingTlsLibrary(QStringLiteral("libcrypto-1_1-x64.dll"));
        w->show();
        // Cleared before the checks: a failing QCOMPARE leaves the function at once, and the
        // injected name would then stay in force for the tests that follow.
        injectMissingTlsLibrary(std::nullopt);
        QCOMPARE(hooks.boxes().size(), 1);
        QCOMPARE(hooks.boxes()[0].title, QStringLiteral("Morvantix error"));
        QCOMPARE(hooks.boxes()[0].text,
                 QStringLiteral("Required dependency \"libcrypto-1_1-x64.dll\" is missing in the "
                                "Morvantix installation folder. A clean install should fix this."));
        QCOMPARE(w->fatalExitCode, 1);
    }

    void dragsThatCanBecomeTheInput()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        QMimeData files;
        // More than one file is no reason to refuse the drag. The paths need not exist, as nothing
        // is opened on entry.
        files.setUrls({QUrl::fromLocalFile("/videos/a.mkv"), QUrl::fromLocalFile("/videos/b.mkv")});
        QVERIFY(dragAccepted(*w, &files));
        QMimeData text;
        // The same path as plain text is refused: the drag has to carry file addresses, not text
        // that looks like a path.
        text.setText(QStringLiteral("/videos/a.mkv"));
        QVERIFY(!dragAccepted(*w, &text));
        // The first address is not a local file: nothing could be probed.
        QMimeData web;
        // The second address would be usable, but the first one decides, just as a drop takes only
        // the first file.
        web.setUrls({QUrl("https://example.org/a.mkv"), QUrl::fromLocalFile("/videos/b.mkv")});
        QVERIFY(!dragAccepted(*w, &web));
        QMimeData none;
        // An empty address list has no first entry to look at and must simply be refused.
        none.setUrls({});
        QVERIFY(!dragAccepted(*w, &none));
    }

    void droppedFileBecomesTheInput()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        // Checked before any clip is made. Without the probe tool the size could never be read, so
        // the test is skipped instead of failing.
        if (!QFile::exists(platform::appPath("\\lib\\ffprobe.exe")))
            QSKIP("the application folder is not staged");
        // One second of a 64x48 test picture at 5 frames per second: quick to make, with a size
        // that is easy to recognise below. The space in the name checks that such a path reaches
        // the probe in one piece.
        const QString first = testenv::makeClip(home.path() + "/first clip.mkv", {"testsrc2=size=64x48:rate=5:duration=1"});
        const QString second = testenv::makeClip(home.path() + "/second.mkv", {"testsrc2=size=64x48:rate=5:duration=1"});
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        auto w = startupwindow::makeWindow();
        QMimeData files;
        // No clip is made for the third address; it only has to be passed over, like the second.
        files.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second), QUrl::fromLocalFile("/third.mkv")});
        deliverDrop(*w, &files);
        // Only the first file is loaded, and probed.
        QCOMPARE(w->ui->SelectInTxtBox->text(), QDir::toNativeSeparators(first));
        // The probe runs in the background, and its pointer returns to null when it is over. Only
        // then are the sizes below worth reading, and the wait keeps the event loop running so
        // that the result can arrive.
        QTRY_VERIFY_WITH_TIMEOUT(!w->loader->probeProcess, 10000);
        QCOMPARE(videoWidth(), 64);
        QCOMPARE(videoHeight(), 48);
    }

    void dropRefusedWhileTheSampleIsUsed()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        // Blocking keeps the change from running the sampleVid slot. The test needs just the
        // checked state, not what the slot would do to the input.
        w->ui->SampleVidCB->blockSignals(true);
        w->ui->SampleVidCB->setChecked(true);
        w->ui->SampleVidCB->blockSignals(false);
        // A recognisable text, so that the last check can tell an untouched input from one that
        // was cleared or replaced.
        w->ui->SelectInTxtBox->setText(QStringLiteral("sample"));
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile("/videos/a.mkv")});
        deliverDrop(*w, &files);
        // The whole list is compared, so the entry and the drop together may show this box only
        // once.
        QCOMPARE(hooks.boxTexts(), QStringList({"Morvantix is currently not accepting drag and drop input as the sample video input option is enabled."}));
        QCOMPARE(w->ui->SelectInTxtBox->text(), QStringLiteral("sample"));
    }

    void closeWaitsForAnEncodeOnly_data()
    {
        // Each row names the worker's process pointer to fill, says whether the process must be
        // past its starting state, and says whether closing must be refused.
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("waitUntilRunning");
        QTest::addColumn<bool>("refused");
        QTest::newRow("encoder running") << "encode" << true << true;
        // A process that is still starting already counts as an encode, so closing must not slip
        // through in that short time.
        QTest::newRow("encoder starting") << "encode" << false << true;
        // The feeder alone holds the window too, even while no encoder process is set.
        QTest::newRow("feeder starting") << "vspipe" << false << true;
        QTest::newRow("probe running") << "probe" << true << false;
        QTest::newRow("vulkan check starting") << "vulkan" << false << false;
        QTest::newRow("rpu extraction running") << "rpu" << true << false;
        QTest::newRow("dovi_tool running") << "dovi" << true << false;
    }
    // While an encode runs the window stays, with its box, until the run has
    // stopped. Any other tool (a probe, the GPU check, an RPU extraction)
    // does not hold the window: it closes, and the tool ends with it.
    void closeWaitsForAnEncodeOnly()
    {
        QFETCH(QString, member);
        QFETCH(bool, waitUntilRunning);
        QFETCH(bool, refused);
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        w->show();
        // A reference to the worker's own pointer, so the test can place its process there and
        // later take it out again. Any name not listed, here "dovi", falls through to doviProcess.
        QProcess *&slot = member == "encode"   ? w->loader->encodeProcess
                          : member == "vspipe" ? w->loader->vspipeProcess
                          : member == "probe"  ? w->loader->probeProcess
                          : member == "vulkan" ? w->loader->vulkanProcess
                          : member == "rpu"    ? w->loader->rpuProcess
                                               : w->loader->doviProcess;
        // Has no parent: the test owns the process and deletes it on both ways out.
        auto *process = new QProcess;
        // Any long-lived program will do, as only the state of the process matters. Thirty seconds
        // is longer than the waits below, so it does not end by itself in between.
        process->start(QStringLiteral("sleep"), {QStringLiteral("30")});
        if (waitUntilRunning)
            QVERIFY(process->waitForStarted(5000));
        else
            QCOMPARE(process->state(), QProcess::Starting);
        // Placed only now, so that the window meets the process in the state the row asks for. No
        // event loop runs between the state check and close(), so a starting process is still
        // starting.
        slot = process;
        if (!refused) {
            QVERIFY(w->close());
            QVERIFY(!w->isVisible());
            QVERIFY(hooks.boxes().isEmpty());
            // Closing must itself have ended the tool, since the test has not stopped it at this
            // point.
            QCOMPARE(process->state(), QProcess::NotRunning);
            // Cleared before the delete, because the window and its worker live until the end of
            // the function and must not find a dangling pointer.
            slot = nullptr;
            delete process;
            return;
        }
        // close() returns false when the window refuses the close event.
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QCOMPARE(hooks.boxTexts(), QStringList({"Please cancel the current running process before closing Morvantix"}));
        QCOMPARE(hooks.boxes()[0].title, QStringLiteral("Morvantix error"));

        // Once the tool has stopped the window closes.
        process->kill();
        // kill() only sends the signal. The state changes once the end has been noticed, and
        // closing before that would be refused again.
        QVERIFY(process->waitForFinished(5000));
        QVERIFY(w->close());
        QVERIFY(!w->isVisible());
        slot = nullptr;
        delete process;
    }

    void closeWithoutToolsIsAccepted()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        w->show();
        // The test starts no process, so this is the plain case: the window closes at the first
        // request and shows no box.
        QVERIFY(w->close());
        QVERIFY(hooks.boxes().isEmpty());
    }

    void programStartsAndStaysUp()
    {
        // The real executable on this machine (no injected adapters), with its
        // own home and the update check kept on this machine.
        testenv::IsolatedHome home;
        QProcess p;
        // Starts from the full environment, so the program still finds its libraries and tools,
        // and then replaces only what must differ.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        // Set as well as HOME, because an inherited XDG_CONFIG_HOME would take precedence and the
        // store would be written outside the test's home.
        env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
        // Lets the program show its window on a machine without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("MORVANTIX_UPDATE_URL", startupwindow::kUnreachableUpdateUrl);
        p.setProcessEnvironment(env);
        // The build directory macro must expand to a string literal, since it is joined with the
        // program name at compile time.
        p.start(QStringLiteral(MORVANTIX_BUILD_DIR "/morvantix"), {});
        QVERIFY(p.waitForStarted(10000));
        // The start-up ends by writing the store; the program is still running
        // then: no fatal failure on this machine. A loaded machine may take
        // several seconds to get there, so this waits for the file, not a time.
        const QString store = home.path() + "/.config/Pellwyn/Morvantix.conf";
        // Also stops waiting when the program has ended, so a failed start is reported at once and
        // not after the full minute.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(store) || p.state() != QProcess::Running, 60000);
        // Checked before the file, because a program that has ended explains a missing store, and
        // its error output then appears in the message.
        QVERIFY2(p.state() == QProcess::Running,
                 qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
        QVERIFY(QFile::exists(store));
        // The program would run on by itself. Waiting for its end keeps the process object from
        // being destroyed while the program still runs.
        p.kill();
        p.waitForFinished(5000);
    }
};

// Creates the application object that widgets need and runs the private slots in the order of
// their declaration; a slot ending in _data supplies the rows of the test with the same name.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
