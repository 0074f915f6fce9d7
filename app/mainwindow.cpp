// The main window: construction and wiring at start-up, the window events
// (show, close, drag and drop) and what the window owns.
#include "app/mainwindow.h"

#include "app/links.h"
#include "app/messagebox.h"
#include "app/preview.h"
#include "app/settingsstore.h"
#include "app/siteconfig.h"
#include "app/startupchecks.h"
#include "engine/ffloader.h"
#include "engine/joboptions.h"
#include "forms/mainwindowui.h"
#include "forms/progressanimation.h"
#include "platform/adapters.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "queue/jobmodel.h"
#include "queue/joboutputs.h"
#include "queue/jobrun.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QMimeData>
#include <QShowEvent>
#include <QSpinBox>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

namespace {
// How long after the constructor the update request is sent: past the
// window's first show and paint.
constexpr int UpdateRequestDelayMs = 250;
// The running progress bar is redrawn for its animation this often a second.
constexpr int ProgressAnimationFps = 10;
} // namespace

Morvantix::Morvantix(QWidget *parent)
    : QMainWindow(parent)
{
    // The graphics adapter list is read while the form is built (main()
    // may have started it even earlier).
    platform::prefetchGraphicsAdapters();
    // So is the store, which loadSettings reads.
    prefetchSettingsStore();
    buildForm();
    connectControls();
    createWorkerAndLists();
    connectWorker();
    runStartupPass();
    createDataFolder();
    logWelcome();

    // Graphics adapters; without one the application ends here.
    gpuFinished();
    if (fatalExitCode != 0)
        return;

    // The interpolation back ends offer no "CPU" (the form's third entry).
    ui->BackendDD->removeItem(InterpolationBackend::OpenCl);
    detectHardwareEncoders();
    limitThreadsToProcessors();
    connectLateControls();
    loadSettings();
    startUpdateCheck();
    restoreJobQueue();
    storeRestoredQueue();
}

void Morvantix::buildForm()
{
    // The form record, filled by the form code with every control and text.
    ui = new MainWindowUi();
    ::setupUi(ui, this);
    // The job table and the context menus of the three tables.
    initQueueTables();
    // The live preview dialog, hidden until asked for.
    previewDialog = new Preview(this);
    // The running progress bar's animation, at a rate that costs little
    // beside an encode.
    limitProgressAnimation(ui->progressBar, ProgressAnimationFps);
}

void Morvantix::createDataFolder()
{
    const QString dataFolder = platform::dataFolder();
    if (!QDir(dataFolder).exists())
        QDir().mkpath(dataFolder);
}

void Morvantix::logWelcome()
{
    userLog(QStringLiteral("Welcome to Morvantix! You are using the v%1 build.").arg(morvantixVersion()));
    userLog(QStringLiteral("This is a user information log and will not be accepted in an "
                           "issue/bug report."),
            true);
    userLog(QStringLiteral("Visit ") + supportPageUrl()
            + QStringLiteral(" for directions on how to submit a proper issue/bug report."));
}

void Morvantix::limitThreadsToProcessors()
{
    const int processors = platform::processorCount();
    ui->LimitThreadsNUD->setMaximum(processors);
    ui->LimitThreadsNUD->setValue(processors);
}

void Morvantix::startUpdateCheck()
{
    // The request, and the network set-up it needs, waits until the event
    // loop has shown and painted the window.
    if (ui->UpdateOptCB->isChecked())
        QTimer::singleShot(UpdateRequestDelayMs, this, &Morvantix::sendUpdateRequest);
    else
        userLog(QStringLiteral("The user had selected to opt-out of automatically checking for "
                               "updates in preferences. Skipping update search..."));
}

void Morvantix::storeRestoredQueue()
{
    // The store holds the queue as restored (written only where the restore
    // changed it); a store read with an error is left as it is.
    adjustJobColumnWidths();
    syncSavedJobLists();
    if (settingsStoreReadable())
        saveJobQueue();
}

// The control-state slots run once, so that the form matches its options
// before the preferences are loaded. The order is the order they always ran in.
void Morvantix::runStartupPass()
{
    runTabAndCodecSlots();
    runPictureSlots();
    // The hardware lists still hold the form's items here.
    hdwr265d();
    hdwr264();
    hdwr264d();
    hdwr265();
    cycleCheckableControls();
}

void Morvantix::runTabAndCodecSlots()
{
    hideEnc();
    hideAud();
    hideSubtitle();
    mode264();
    hidePre264();
    hideTun264();
    audioDD();
    profile264();
    hideInterpGpu();
    profileVpx();
    refsldr264();
    bsldr264();
    subtitleTitle();
    profileGB264();
    batch();
    sampleVid();
    audioLang();
    mode265();
    modeVpx();
    modeAv1();
    downmixCB();
    modeTheora();
    hidePre265();
    hideTun265();
    profile265();
    profileGB265();
    refsldr265();
    bsldr265();
    hideSubtitleTab();
    subtitleLang();
}

// The scene change, upscaling, resize, flip and interpolation controls (with
// the audio title between them).
void Morvantix::runPictureSlots()
{
    // thresholdNUD
    ui->SCThresholdNUD->setEnabled(ui->SceneChangeCB->isChecked());
    hideUpscale();
    autoAjustU();
    autoAdjustUD();
    // autoAdjust
    if (ui->AutoAdjResCB->isChecked()) {
        ui->AutoAdjResDD->setEnabled(true);
        autoAdjustDD();
    } else {
        ui->WidthNUD->setEnabled(true);
        ui->HeightNUD->setEnabled(true);
        ui->AutoAdjResDD->setEnabled(false);
    }
    autoAdjustDD();
    // flipDD
    ui->FlipDD->setEnabled(ui->FlipCB->isChecked());
    audioTitle();
    // algoDD
    ui->ResizeAlgoDD->setEnabled(ui->ResizeAlgoCB->isChecked());
    toolInterp();
    hideParams();
    hideInterpGpuCB();
}

void Morvantix::cycleCheckableControls()
{
    // Each change emits the control's own signals, so the connected slots
    // run with the unchecked state last; unchecking a checkable group box
    // disables the controls inside it.
    ui->InterpolationCB->setChecked(true);
    ui->InterpolationCB->setChecked(false);
    ui->SceneChangeCB->setChecked(true);
    ui->SceneChangeCB->setChecked(false);
    ui->UpscalingGB->setChecked(true);
    ui->UpscalingGB->setChecked(false);
    ui->Preset264DD->setCurrentIndex(6);
    ui->Preset265DD->setCurrentIndex(6);
    ui->ResizeGB->setChecked(true);
    ui->ResizeGB->setChecked(false);
}

void Morvantix::createWorkerAndLists()
{
    loader = new FFLoader();
    jobRun = new JobRun(loader, this);
    inputPathButtons = new QList<QPushButton *>();
    outputPathButtons = new QList<QPushButton *>();
    logsButtons = new QList<QPushButton *>();
    createJobLists(*this);
    adapterNames = new QStringList();
    audioTrackDownmix = new QStringList();
    audioTrackQualities = new QList<int>();
    audioTrackBitrates = new QList<int>();
    audioTrackEncode = new QList<bool>();
    audioTrackHasTitle = new QList<bool>();
    audioTrackHasLanguage = new QList<bool>();
    audioTrackTitles = new QStringList();
    processLogFile = new QFile();
    processLogStream = new QTextStream(processLogFile);
    audioTrackCodecs = new QStringList();
    audioTrackLanguages = new QStringList();
    subtitleTrackEncode = new QList<bool>();
    subtitleTrackHasTitle = new QList<bool>();
    subtitleTrackHasLanguage = new QList<bool>();
    subtitleTrackTitles = new QStringList();
    subtitleTrackCodecs = new QStringList();
    subtitleTrackLanguages = new QStringList();
    extraInputs = new QStringList();
    audioSourceFiles = new QStringList();
    subtitleSourceFiles = new QStringList();
    audioTrackInputs = new QStringList();
    subtitleTrackInputs = new QStringList();
    batchFiles = new QStringList();
}

void Morvantix::detectHardwareEncoders()
{
    ui->Hardware264DD->clear();
    ui->Hardware265DD->clear();
    windowsDir = QStringLiteral("%1:\\Windows").arg(QDir::homePath().left(1));
    if (platform::hardwareEncoderLibraryPresent(platform::HardwareEncoderLibrary::Nvenc, windowsDir)) {
        ui->Hardware264DD->addItem(QStringLiteral("NVENC"));
        ui->Hardware265DD->addItem(QStringLiteral("NVENC"));
    } else {
        userLog(QStringLiteral("Warning: No NVENC drivers found. Removing NVENC support in AVC and HEVC."),
                false, false, true);
    }
    if (platform::hardwareEncoderLibraryPresent(platform::HardwareEncoderLibrary::Amf, windowsDir)) {
        ui->Hardware264DD->addItem(QStringLiteral("AMF"));
        ui->Hardware265DD->addItem(QStringLiteral("AMF"));
    } else {
        userLog(QStringLiteral("Warning: No AMF drivers found. Removing AMF support in AVC and HEVC."),
                false, false, true);
        ui->Hardware264DD->addItem(QStringLiteral("QuickSync"));
        ui->Hardware265DD->addItem(QStringLiteral("QuickSync"));
    }
    // Connected only now, so filling the lists runs neither slot.
    connect(ui->Hardware265DD, &QComboBox::currentIndexChanged, this, &Morvantix::hdwr265d,
            Qt::AutoConnection);
    connect(ui->Hardware264DD, &QComboBox::currentIndexChanged, this, &Morvantix::hdwr264d,
            Qt::AutoConnection);
}

void Morvantix::endApplication(int exitCode)
{
    // Recorded for main(), which checks it before and after it shows the
    // window: an exit asked for before the event loop runs is otherwise lost.
    fatalExitCode = exitCode;
    QCoreApplication::exit(exitCode);
}

Morvantix::~Morvantix()
{
    delete loader;
    delete previewDialog;
    delete inputPathButtons;
    delete outputPathButtons;
    delete logsButtons;
    deleteJobLists(*this);
    delete adapterNames;
    delete audioTrackDownmix;
    delete audioTrackQualities;
    delete audioTrackBitrates;
    delete audioTrackEncode;
    delete audioTrackHasTitle;
    delete audioTrackHasLanguage;
    delete audioTrackTitles;
    delete processLogStream;
    delete processLogFile;
    delete audioTrackCodecs;
    delete audioTrackLanguages;
    delete subtitleTrackEncode;
    delete subtitleTrackHasTitle;
    delete subtitleTrackHasLanguage;
    delete subtitleTrackTitles;
    delete subtitleTrackCodecs;
    delete subtitleTrackLanguages;
    delete extraInputs;
    delete audioSourceFiles;
    delete subtitleSourceFiles;
    delete audioTrackInputs;
    delete subtitleTrackInputs;
    delete batchFiles;
    // The base class deletes the controls after this; a signal one of them
    // sends then must not reach a slot of the window that is gone.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
    delete ui;
}

void Morvantix::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    const QString missing = missingTlsLibrary();
    if (missing.isEmpty())
        return;
    showMessageBox(this, CriticalBox, QStringLiteral("Morvantix error"),
                   QStringLiteral("Required dependency \"%1\" is missing in the Morvantix "
                                  "installation folder. A clean install should fix this.")
                       .arg(missing),
                   QMessageBox::Ok);
    endApplication(1);
}

namespace {
// Whether the queue's encoder run (ffmpeg, its frame server, or the preview
// extraction) is starting or running.
bool encoderRunActive(const FFLoader *loader)
{
    return loader && (FFLoader::isRunning(loader->encodeProcess) || FFLoader::isRunning(loader->vspipeProcess));
}

// The last save before the window closes was refused: the user is told the
// store's cause and way out, and what is lost (the changes since the last
// save, or all the window shows where the copy saved before is not there
// any more), and asked whether to close all the same. An unanswered box
// keeps the window open.
bool closeLosingUnsavedChanges(Morvantix *w)
{
    const SettingsSaveFailure failure = lastSettingsSaveFailure();
    const QString text = failure.kept
                             ? QStringLiteral("The settings and the job queue could not be saved to \"%1\" "
                                              "(%2), so the changes made since they were last saved are "
                                              "lost if Morvantix closes now: they are not saved %3.\n\n"
                                              "Close Morvantix anyway and lose those changes?")
                             : QStringLiteral("The settings and the job queue could not be saved to \"%1\" "
                                              "(%2), and the copy saved before is not there, so the jobs "
                                              "and settings as the window shows them are lost if Morvantix "
                                              "closes now: they are not saved %3.\n\nClose Morvantix "
                                              "anyway and lose them?");
    return showMessageBoxDefaulting(
               w, WarningBox, QStringLiteral("Morvantix warning"),
               text.arg(QDir::toNativeSeparators(settingsStorePath()), failure.why, failure.until),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}
} // namespace

void Morvantix::closeEvent(QCloseEvent *event)
{
    // A running encode is the user's to cancel first. Any other tool (a
    // probe, the GPU check, an RPU extraction) ends with the program: it is
    // ended here, without its result being reported.
    if (encoderRunActive(loader)) {
        showMessageBox(this, CriticalBox, QStringLiteral("Morvantix error"),
                       QStringLiteral("Please cancel the current running process before closing Morvantix"),
                       QMessageBox::Ok);
        event->ignore();
        return;
    }
    // Closing ends the run: no later save would write what the store lacks
    // of the window (what refused saves held, or all of it where the file
    // is no longer the one this run last wrote: deleted, or a backup put
    // back), so it is saved now, or the user chooses to lose it. A store
    // unchanged since this run last wrote it, and holding all the window
    // holds, is not written; nor is the user asked where the store, read
    // again, still holds all of it (only its mode changed, say).
    if (!saveWaitingChanges() && !settingsStoreHoldsCopy() && !closeLosingUnsavedChanges(this)) {
        event->ignore();
        return;
    }
    // A job under way between its runs (its output being checked, say)
    // ends as it does at the end the system asks for: its partial files go.
    if (jobRun && jobRun->underWay()) {
        queuerun::abandonRunningJob(this);
    } else if (toolProcessActive()) {
        loader->blockSignals(true);
        loader->endAllRuns();
    }
    QMainWindow::closeEvent(event);
}

bool Morvantix::saveWaitingChanges()
{
    return !settingsSavesWaiting() || saveJobQueue();
}

void Morvantix::endAsTheSystemAsks()
{
    queuerun::abandonRunningJob(this);
    // The program cannot ask now: what waits gets its last try, and a
    // refusal was said in the user log already.
    saveWaitingChanges();
}

bool Morvantix::toolProcessActive() const
{
    if (!loader)
        return false;
    for (const QProcess *process : {loader->encodeProcess, loader->vspipeProcess, loader->probeProcess,
                                    loader->vulkanProcess, loader->rpuProcess, loader->doviProcess}) {
        if (process && process->state() != QProcess::NotRunning)
            return true;
    }
    return false;
}

namespace {
// The local file of a drag's first address, or an empty text when the drag
// carries no address or its first one is not a local file.
QString firstLocalFile(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return QString();
    const QUrl first = data->urls().constFirst();
    return first.isLocalFile() ? QDir::toNativeSeparators(first.toLocalFile()) : QString();
}
} // namespace

void Morvantix::dragEnterEvent(QDragEnterEvent *event)
{
    // Only a drag whose first address is a local file can become the input.
    if (!firstLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Morvantix::dropEvent(QDropEvent *event)
{
    if (ui->SampleVidCB->isChecked()) {
        showMessageBox(this, CriticalBox, QStringLiteral("Morvantix error"),
                       QStringLiteral("Morvantix is currently not accepting drag and drop input "
                                      "as the sample video input option is enabled."),
                       QMessageBox::Ok);
        return;
    }
    const QString path = firstLocalFile(event->mimeData());
    if (path.isEmpty())
        return;
    loadInputFile(path, platform::appPath(QStringLiteral("\\lib\\ffprobe.exe")));
}
