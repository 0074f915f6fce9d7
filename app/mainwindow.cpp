// The main window: construction and wiring at start-up, the window events
// (show, close, drag and drop) and what the window owns.
#include "app/mainwindow.h"

#include "app/logs.h"
#include "forms/mainwindowui.h"
#include "app/messagebox.h"
#include "platform/paths.h"
#include "app/preview.h"
#include "app/siteconfig.h"
#include "app/links.h"
#include "app/startupchecks.h"

#include "engine/ffloader.h"
#include "queue/jobrun.h"

#include "platform/adapters.h"
#include "platform/system.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QKeySequence>
#include <QMimeData>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

namespace {
// How long after the constructor the update request is sent: past the
// window's first show and paint.
constexpr int UpdateRequestDelayMs = 250;

struct Connection
{
    QObject *sender;
    const char *signal;
    const char *slot;
};

void connectAll(Morvantix *window, std::initializer_list<Connection> table)
{
    for (const Connection &c : table)
        QObject::connect(c.sender, c.signal, window, c.slot, Qt::AutoConnection);
}
} // namespace

Morvantix::Morvantix(QWidget *parent)
    : QMainWindow(parent)
{
    // The adapter list of step 12 is read while the form is built (main()
    // may have started it even earlier).
    platform::prefetchGraphicsAdapters();

    // 1-2. The form record, filled by the form code with every control and text.
    ui = new MainWindowUi();
    ::setupUi(ui, this);

    // 3. The job table and the context menus of the three tables.
    initQueueTables();

    // 4. The live preview dialog, hidden until asked for.
    previewDialog = new Preview(this);

    // 5. The control connections, in this order.
    connectAll(this, {
        {ui->VideoEncDD, SIGNAL(currentIndexChanged(int)), SLOT(hideEnc())},
        {ui->UseGPUCB, SIGNAL(stateChanged(int)), SLOT(hideInterpGpu())},
        {ui->BackendDD, SIGNAL(currentIndexChanged(int)), SLOT(hideInterpGpuCB())},
        {ui->ToolInterpDD, SIGNAL(currentIndexChanged(int)), SLOT(toolInterp())},
        {ui->ToolUpscaleDD, SIGNAL(currentIndexChanged(int)), SLOT(hideUpscale())},
        {ui->AudioCB, SIGNAL(stateChanged(int)), SLOT(hideAud())},
        {ui->SubtitlesCB, SIGNAL(stateChanged(int)), SLOT(hideSubtitle())},
        {ui->AudioDD, SIGNAL(currentIndexChanged(int)), SLOT(hideAudTab())},
        {ui->EncodeMode264DD, SIGNAL(currentIndexChanged(int)), SLOT(mode264())},
        {ui->Preset264CB, SIGNAL(stateChanged(int)), SLOT(hidePre264())},
        {ui->Tune264CB, SIGNAL(stateChanged(int)), SLOT(hideTun264())},
        {ui->Profile264DD, SIGNAL(currentIndexChanged(int)), SLOT(profile264())},
        {ui->Profile264GB, SIGNAL(toggled(bool)), SLOT(profileGB264())},
        {ui->Reference264Sldr, SIGNAL(valueChanged(int)), SLOT(refsldr264())},
        {ui->BFrame264Sldr, SIGNAL(valueChanged(int)), SLOT(bsldr264())},
        {ui->SceneChangeCB, SIGNAL(stateChanged(int)), SLOT(thresholdNUD())},
        {ui->EncodeMode265DD, SIGNAL(currentIndexChanged(int)), SLOT(mode265())},
        {ui->Preset265CB, SIGNAL(stateChanged(int)), SLOT(hidePre265())},
        {ui->Tune265CB, SIGNAL(stateChanged(int)), SLOT(hideTun265())},
        {ui->Profile265DD, SIGNAL(currentIndexChanged(int)), SLOT(profile265())},
        {ui->Profile265GB, SIGNAL(toggled(bool)), SLOT(profileGB265())},
        {ui->Reference265Sldr, SIGNAL(valueChanged(int)), SLOT(refsldr265())},
        {ui->BFrame265Sldr, SIGNAL(valueChanged(int)), SLOT(bsldr265())},
        {ui->EncodeModeTDD, SIGNAL(currentIndexChanged(int)), SLOT(modeTheora())},
        {ui->AudioEncoderDD, SIGNAL(currentIndexChanged(int)), SLOT(audioDD())},
        {ui->DownmixCB, SIGNAL(stateChanged(int)), SLOT(downmixCB())},
        {ui->EncodeModeVPXDD, SIGNAL(currentIndexChanged(int)), SLOT(modeVpx())},
        {ui->ProfileVPXDD, SIGNAL(currentIndexChanged(int)), SLOT(profileVpx())},
        {ui->SelectInBttn, SIGNAL(clicked(bool)), SLOT(inputBttn())},
        {ui->SampleVidCB, SIGNAL(stateChanged(int)), SLOT(sampleVid())},
        {ui->SaveOutBttn, SIGNAL(clicked(bool)), SLOT(outBttn())},
        {ui->AddJobBttn, SIGNAL(clicked(bool)), SLOT(createJob())},
        {ui->StartBttn, SIGNAL(clicked(bool)), SLOT(start())},
        {ui->CancelBttn, SIGNAL(clicked(bool)), SLOT(cancelMain())},
        {ui->PauseBttn, SIGNAL(clicked(bool)), SLOT(pauseClick())},
        {ui->CancelQueueBttn, SIGNAL(clicked(bool)), SLOT(cancelAllClick())},
        {ui->ClearJobsBttn, SIGNAL(clicked(bool)), SLOT(clearFinished())},
        {ui->AddAudioJobBttn, SIGNAL(clicked(bool)), SLOT(addAudioJob())},
        {ui->RIFEModelVKDD, SIGNAL(currentIndexChanged(int)), SLOT(modelVK())},
        {ui->LogsDirBttn, SIGNAL(clicked(bool)), SLOT(openLogs())},
        {ui->PreviewBttn, SIGNAL(clicked(bool)), SLOT(openPreview())},
        {ui->AutoAdjCB, SIGNAL(stateChanged(int)), SLOT(autoAjustU())},
        {ui->AutoAdjDD, SIGNAL(currentIndexChanged(int)), SLOT(autoAdjustUD())},
        {ui->AutoAdjResCB, SIGNAL(stateChanged(int)), SLOT(autoAdjust())},
        {ui->AutoAdjResDD, SIGNAL(currentIndexChanged(int)), SLOT(autoAdjustDD())},
        {ui->ResizeAlgoCB, SIGNAL(stateChanged(int)), SLOT(algoDD())},
        {ui->FlipCB, SIGNAL(stateChanged(int)), SLOT(flipDD())},
        {ui->ModelUpscaleDD, SIGNAL(currentIndexChanged(int)), SLOT(modelUpScaleGB())},
        {ui->UpscalingGB, SIGNAL(toggled(bool)), SLOT(upscaleGB())},
        {ui->ResizeGB, SIGNAL(toggled(bool)), SLOT(resizeGB())},
        {ui->ToolUpscaleDD, SIGNAL(currentIndexChanged(int)), SLOT(modelUpscale())},
        {ui->JobsCB, SIGNAL(stateChanged(int)), SLOT(jobsCB())},
        {ui->FPSCB, SIGNAL(stateChanged(int)), SLOT(fpsCB())},
        {ui->BitrateCB, SIGNAL(stateChanged(int)), SLOT(bitrateCB())},
        {ui->TimeLeftCB, SIGNAL(stateChanged(int)), SLOT(timeLeftCB())},
        {ui->TimeElapsedCB, SIGNAL(stateChanged(int)), SLOT(timerCB())},
        {ui->PercentageCB, SIGNAL(stateChanged(int)), SLOT(percentCB())},
        {ui->DonateToPellwynBttn, SIGNAL(clicked(bool)), SLOT(donatePellwyn())},
        {ui->DonateToTarquoBttn, SIGNAL(clicked(bool)), SLOT(donateTarquo())},
        {ui->YoutubeBttn, SIGNAL(clicked(bool)), SLOT(youClick())},
        {ui->DiscordBttn, SIGNAL(clicked(bool)), SLOT(disClick())},
        {ui->InstaBttn, SIGNAL(clicked(bool)), SLOT(igClick())},
        {ui->EnablePreviewCB, SIGNAL(stateChanged(int)), SLOT(enablePreview())},
        {ui->ErrorMessageCB, SIGNAL(stateChanged(int)), SLOT(errorMsg())},
        {ui->UpdateOptCB, SIGNAL(stateChanged(int)), SLOT(updateOpt())},
        {ui->DynamicMetadataBttn, SIGNAL(clicked(bool)), SLOT(hdrMeta())},
        {ui->RpuFileBttn, SIGNAL(clicked(bool)), SLOT(rpu())},
        {ui->GetVidInfoCB, SIGNAL(stateChanged(int)), SLOT(mediaInfo())},
        {ui->AudioTitleCB, SIGNAL(stateChanged(int)), SLOT(audioTitle())},
        {ui->GenerateOutCB, SIGNAL(stateChanged(int)), SLOT(genOutput())},
        {ui->EncodeModeAV1DD, SIGNAL(currentIndexChanged(int)), SLOT(modeAv1())},
        {ui->LangAudioCB, SIGNAL(stateChanged(int)), SLOT(audioLang())},
        {ui->SubtitleTitleCB, SIGNAL(stateChanged(int)), SLOT(subtitleTitle())},
        {ui->SubtitleLangCB, SIGNAL(stateChanged(int)), SLOT(subtitleLang())},
        {ui->SubtitlesDD, SIGNAL(currentIndexChanged(int)), SLOT(hideSubtitleTab())},
        {ui->AddSubtitleJobBttn, SIGNAL(clicked(bool)), SLOT(addSubtitleJob())},
        {ui->BatchCB, SIGNAL(stateChanged(int)), SLOT(batch())},
        {ui->NotificationCB, SIGNAL(stateChanged(int)), SLOT(nextJob())},
        {ui->SelectBttn, SIGNAL(clicked(bool)), SLOT(audioSelectClick())},
        {ui->SubSelectBttn, SIGNAL(clicked(bool)), SLOT(subtitleSelectClick())},
        {ui->SubtitleInfoBttn, SIGNAL(clicked(bool)), SLOT(subtitleClick())},
        {ui->ClearBttn, SIGNAL(clicked(bool)), SLOT(clearBttn())},
        {ui->LicensesBttn, SIGNAL(clicked(bool)), SLOT(licenseBttn())},
        {ui->MultiGPUGB, SIGNAL(toggled(bool)), SLOT(dualGPU())},
        {ui->TestGPUBttn, SIGNAL(clicked(bool)), SLOT(checkGPU())},
        {ui->EncodeMode265HWDD, SIGNAL(currentIndexChanged(int)), SLOT(mode265())},
        {ui->Hardware265CB, SIGNAL(stateChanged(int)), SLOT(hdwr265())},
        {ui->LimitThreadsCB, SIGNAL(stateChanged(int)), SLOT(cpuThread())},
        {ui->EncodeMode264HWDD, SIGNAL(currentIndexChanged(int)), SLOT(mode264())},
        {ui->Hardware264CB, SIGNAL(stateChanged(int)), SLOT(hdwr264())},
        {ui->ParamsCB, SIGNAL(stateChanged(int)), SLOT(hideParams())},
        {ui->GPU1IDNUD, SIGNAL(valueChanged(int)), SLOT(gpu1())},
        {ui->GPU2IDNUD, SIGNAL(valueChanged(int)), SLOT(gpu2())},
    });

    // 6. The tool worker and the per-job and track lists.
    createWorkerAndLists();

    // 7. The worker's signals, in this order.
    connectAll(this, {
        {loader, SIGNAL(extractInfo()), SLOT(extracterInfo())},
        {loader, SIGNAL(extractComplete()), SLOT(extracterComplete())},
        {loader, SIGNAL(setAudioInfo()), SLOT(audioFinished())},
        {loader, SIGNAL(setSubtitleInfo()), SLOT(subtitleFinished())},
        {loader, SIGNAL(setVideoInfo()), SLOT(regexFinished())},
        {loader, SIGNAL(setBatchInfo()), SLOT(batchFinished())},
        {loader, SIGNAL(setProgress()), SLOT(updateProgress())},
        {loader, SIGNAL(completed()), SLOT(encodeFinished())},
        {loader, SIGNAL(vkComplete()), SLOT(vkFinished())},
        {loader, SIGNAL(logs(QString)), SLOT(writeFile(QString))},
        {loader, SIGNAL(errorLogs(QString)), SLOT(writeFile(QString))},
        {loader, SIGNAL(rpuFinished()), SLOT(extractRPUFinished())},
    });

    // 8-9. Bring the form in line with its options.
    runStartupPass();

    // 10. The data folder.
    const QString dataFolder = platform::dataFolder();
    if (!QDir(dataFolder).exists())
        QDir().mkpath(dataFolder);

    // 11. Welcome lines.
    userLog(QStringLiteral("Welcome to Morvantix! You are using the v%1 build.").arg(morvantixVersion()));
    userLog(QStringLiteral("This is a user information log and will not be accepted in an "
                           "issue/bug report."),
            true);
    userLog(QStringLiteral("Visit ") + supportPageUrl()
            + QStringLiteral(" for directions on how to submit a proper issue/bug report."));

    // 12. Graphics adapters; without one the application ends here.
    gpuFinished();
    if (fatalExitCode != 0)
        return;

    // 13. The interpolation back ends offer no "CPU".
    ui->BackendDD->removeItem(2);

    // 14. Hardware encoders.
    detectHardwareEncoders();

    // 15. Thread limit: at most the processor count.
    const int processors = platform::processorCount();
    ui->LimitThreadsNUD->setMaximum(processors);
    ui->LimitThreadsNUD->setValue(processors);

    // 16.
    connect(ui->AutoDelSourceCB, SIGNAL(stateChanged(int)), this, SLOT(delSource()),
            Qt::AutoConnection);

    // 17. F1 opens the support page.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, SIGNAL(activated()), this, SLOT(openSupportPage()), Qt::DirectConnection);

    // 18. Preferences and the saved job lists.
    loadSettings();

    // 19. Update check, as the loaded preference says.
    // The request, and the network set-up it needs, waits until the event
    // loop has shown and painted the window.
    if (ui->UpdateOptCB->isChecked())
        QTimer::singleShot(UpdateRequestDelayMs, this, &Morvantix::sendUpdateRequest);
    else
        userLog(QStringLiteral("The user had selected to opt-out of automatically checking for "
                               "updates in preferences. Skipping update search..."));

    // 20. Rebuild the job table from the loaded lists.
    restoreJobQueue();

    // 21. The store holds the queue as restored (written only where the
    // restore changed it).
    adjustJobColumnWidths();
    syncSavedJobLists();
    saveJobQueue();
}

void Morvantix::runStartupPass()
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
    // The hardware lists still hold the form's items here.
    hdwr265d();
    hdwr264();
    hdwr264d();
    hdwr265();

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
    jobIds = new QStringList();
    adapterNames = new QStringList();
    jobInputs = new QStringList();
    jobOutputs = new QStringList();
    jobTemps = new QStringList();
    jobStates = new QStringList();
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
    connect(ui->Hardware265DD, SIGNAL(currentIndexChanged(int)), this, SLOT(hdwr265d()),
            Qt::AutoConnection);
    connect(ui->Hardware264DD, SIGNAL(currentIndexChanged(int)), this, SLOT(hdwr264d()),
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
    delete jobIds;
    delete adapterNames;
    delete jobInputs;
    delete jobOutputs;
    delete jobTemps;
    delete jobStates;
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

void Morvantix::closeEvent(QCloseEvent *event)
{
    // A tool that is starting or running would be left without an owner:
    // the close waits until every run of the worker has stopped.
    if (toolProcessActive()) {
        showMessageBox(this, CriticalBox, QStringLiteral("Morvantix error"),
                       QStringLiteral("Please cancel the current running process before closing Morvantix"),
                       QMessageBox::Ok);
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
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
