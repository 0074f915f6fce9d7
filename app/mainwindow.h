#pragma once
// The one main window of the program. Its slots are the program's actions;
// they are defined in the files of their area (app/, app/probing/, queue/, forms/).
// The declarations below are grouped by the file that defines them.

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QFile;
class QPushButton;
class QShowEvent;
class QTextStream;

struct MainWindowUi;
class FFLoader;
class Preview;
class Update;
class TaskbarProgress;

class Morvantix : public QMainWindow
{
    Q_OBJECT
    // The start-up test compares the window's connections with its own list
    // of them, slot by slot.
    friend class TestStartup;

public:
    // ---- the window's state ----
    // Every member is reached directly by the code of the program's areas,
    // but for the per-job lists (jobIds, ..., jobVsArgs) and their saved
    // copies (saved...): only the job model (queue/jobmodel.*) names those;
    // the rest reads a job through queuedJob (the CTest check job_lists).
    MainWindowUi *ui = nullptr;
    int jobMenuRow = 0;
    // The id of the job at jobMenuRow when the job menu was opened: the
    // entries' slots act on that job, wherever it stands when they run.
    QString jobMenuId;
    int audioMenuRow = 0;
    int subtitleMenuRow = 0;
    int batchIndex = 0;
    QString windowsDir;
    QString latestVersion;
    FFLoader *loader = nullptr;
    Preview *previewDialog = nullptr;
    Update *updateDialog = nullptr;
    QVariantList jobAudioArgs;
    QVariantList jobVideoArgs;
    QStringList *adapterNames = nullptr;
    QStringList *jobIds = nullptr;
    QStringList *jobInputs = nullptr;
    QStringList *jobOutputs = nullptr;
    QStringList *jobTemps = nullptr;
    QStringList *jobStates = nullptr;
    QVariantList savedVideoArgs;
    QVariantList savedJobIds;
    QVariantList savedInputs;
    QVariantList savedOutputs;
    QVariantList savedTemps;
    QVariantList savedStates;
    QVariantList savedAudioArgs;
    QVariantList savedDurations;
    QVariantList savedFrameRates;
    QStringList *audioTrackDownmix = nullptr;
    QList<int> *audioTrackQualities = nullptr;
    QList<int> *audioTrackBitrates = nullptr;
    QList<bool> *audioTrackEncode = nullptr;
    QList<bool> *audioTrackHasTitle = nullptr;
    QList<bool> *audioTrackHasLanguage = nullptr;
    QStringList *audioTrackTitles = nullptr;
    QStringList *audioTrackCodecs = nullptr;
    QStringList *audioTrackLanguages = nullptr;
    QList<bool> *subtitleTrackEncode = nullptr;
    QList<bool> *subtitleTrackHasTitle = nullptr;
    QList<bool> *subtitleTrackHasLanguage = nullptr;
    QStringList *subtitleTrackTitles = nullptr;
    QStringList *subtitleTrackCodecs = nullptr;
    QStringList *subtitleTrackLanguages = nullptr;
    QTextStream *processLogStream = nullptr;
    QFile *processLogFile = nullptr;
    QStringList *extraInputs = nullptr;
    QStringList *subtitleSourceFiles = nullptr;
    QStringList *audioSourceFiles = nullptr;
    QStringList *batchFiles = nullptr;
    QStringList *audioTrackInputs = nullptr;
    QStringList *subtitleTrackInputs = nullptr;
    QVariantList audioSourceStreams;
    QVariantList subtitleSourceStreams;
    QList<QPushButton *> *inputPathButtons = nullptr;
    QList<QPushButton *> *outputPathButtons = nullptr;
    QList<QPushButton *> *logsButtons = nullptr;
    QVariantList jobVsArgs;
    QVariantList savedVsArgs;
    TaskbarProgress *taskbar = nullptr;
    // The queue run (queue/jobrun.h): the running job, its phase and what
    // belongs to its run; also the Dolby Vision RPU extraction of queue/rpu.cpp.
    class JobRun *jobRun = nullptr;

    // ---- app/mainwindow.cpp: construction, the window's events ----
public:
    explicit Morvantix(QWidget *parent = nullptr);
    ~Morvantix() override;
    // Fatal start-up failure: the exit code the process ends with (0 while
    // there is none). Set by endApplication; main() checks it.
    int fatalExitCode = 0;
    void createWorkerAndLists();
    void detectHardwareEncoders();
    // Ends the application after a fatal failure with a non-zero exit code,
    // also when the event loop has not started yet.
    void endApplication(int exitCode = 1);
    // The control-state slots run once, as at start-up.
    void runStartupPass();
    // Whether any tool process of the worker is starting or running.
    bool toolProcessActive() const;
    // The last save of a run, as the window closes or the system ends the
    // program: when the store lacks something the window holds
    // (settingsSavesWaiting: what refused saves held, or all of it where the
    // file is no longer the one this run last wrote), the whole copy is
    // saved (the folders of the jobs it no longer holds go once it is
    // written). Nothing is written when nothing waits. False when the store
    // refused it again.
    bool saveWaitingChanges();
    // The end the system asks for (app/lifetime.h): the run ends as the
    // program ends (queuerun::abandonRunningJob) and what waits gets its
    // last save; nobody is asked.
    void endAsTheSystemAsks();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // What the constructor does, in its order.
    void buildForm();
    void createDataFolder();
    void logWelcome();
    void limitThreadsToProcessors();
    // The update check, as the loaded preference says.
    void startUpdateCheck();
    void storeRestoredQueue();
    // What runStartupPass does, in its order.
    void runTabAndCodecSlots();
    void runPictureSlots();
    void cycleCheckableControls();

    // ---- app/connections.cpp: the controls' and the worker's connections ----
private:
    void connectControls();
    void connectWorker();
    // The source deletion box and the F1 key.
    void connectLateControls();

    // ---- app/logs.cpp: the user log and the process logs ----
public:
    void userLog(const QString &text, bool bold = false, bool error = false, bool warning = false);
    // While a batch is open, plain lines (not bold, red or yellow) are
    // gathered and reach the pane together, before the next styled line or
    // when the batch closes, as they would have one by one: for the many
    // lines of a restored queue. Batches do not nest.
    void openUserLogBatch();
    void closeUserLogBatch();
    void processLog(const QString &line);
    // Why lines of the running job's process log were lost (the file could
    // not be opened or written: its disk is full, its folder is gone), as
    // the system says it; empty while the file holds every line. The start
    // of a job's log clears it.
    QString processLogLoss;

private:
    // The plain lines of the open batch, each with its time; `userLogBatched`
    // while one is open.
    QString userLogPending;
    bool userLogBatched = false;
    // Appends `plainText` and then `styledText` (bold, red or yellow as
    // asked) at the end of the pane; the pane's cursor follows them when it
    // stood at the end.
    void appendToUserLog(const QString &plainText, const QString &styledText, bool bold, bool error,
                         bool warning);

private slots:
    void writeFile(const QString &line);

    // ---- app/preferences.cpp: preferences ----
public:
    void loadSettings();

private slots:
    void nextJob();
    void updateOpt();
    void errorMsg();
    void delSource();
    void enablePreview();
    void jobsCB();
    void fpsCB();
    void bitrateCB();
    void timeLeftCB();
    void timerCB();
    void percentCB();
    void dualGPU();
    void cpuThread();
    void gpu1();
    void gpu2();

    // ---- app/update.cpp: the update check ----
public:
    void sendUpdateRequest();

private slots:
    void skip();
    void goToUpdate();
    void later();
    void updaterFinished();

    // ---- app/preview.cpp: the live preview ----
private slots:
    void openPreview();

    // ---- app/links.cpp: links, folders and the output name ----
private slots:
    void genOutput();
    void youClick();
    void disClick();
    void igClick();
    void openLogs();
    void licenseBttn();
    void donatePellwyn();
    void donateTarquo();
    void outBttn();
    void sampleVid();
    void openSupportPage();

    // ---- app/probing/inputprobe.cpp: probing the input ----
    // Each loader of the probing files tests the probe tool, resets what
    // belonged to the previous source and starts one probe; the probe's end
    // reaches regexFinished, batchFinished, audioFinished or subtitleFinished.
public:
    void loadInputFile(const QString &path, const QString &probeTool);
    // A source whose name cannot be read (nameCannotBeRead) is not probed:
    // a box says so and the input line is emptied.
    void refuseUnreadableName(const QString &path);
    // The steps of regexFinished: false when the probed source is refused;
    // the audio, subtitle and chapter options; the size boxes; the stream
    // selectors and the "Video Info" box.
    bool acceptProbedSource();
    void enableSourceTracks();
    void fitSizeBoxesToSource();
    void listSourceStreams();

private slots:
    void inputBttn();
    void regexFinished();

    // ---- app/probing/batchprobe.cpp: probing a batch folder ----
public:
    void loadBatchFolder(const QString &folder, const QString &probeTool);
    void probeBatchFileAt(int position);
    // The cases of batchFinished for file `i`: no video stream (skipped, the
    // batch goes on), a video whose codec has no name (the folder refused),
    // an accepted file, and the size boxes after a file beyond the first.
    void skipNonVideoBatchFile(int i);
    void refuseUnnamedBatchVideo(int i);
    void acceptBatchFile(int i);
    void fitSizeBoxesToBatchFile(int i);
    // The end of a batch once no file is left to probe.
    void finishBatch();
    // The audio switch after a complete batch, by the files' audio streams.
    void enableBatchAudio();
    // A critical box, and the input line emptied: the folder is refused.
    void refuseBatch(const QString &title, const QString &text);

private slots:
    void batchFinished();

    // ---- app/probing/trackprobe.cpp: probing audio and subtitle sources ----
public:
    void loadAudioSource(const QString &path, const QString &probeTool);
    void loadSubtitleSource(const QString &path, const QString &probeTool);
    void fillAudioTracks();
    void setSubtitleInfo();

private slots:
    void audioTrack();
    void audioSelectClick();
    void subtitleSelectClick();
    void audioFinished();
    void subtitleFinished();
    void subtitleClick();

    // ---- app/probing/mediainfo.cpp: what the probes share, the media info ----
public:
    void showMediaInfo();
    // False when the probe tool is missing: its message has been shown and
    // the application asked to end (endApplication(1)).
    bool probeToolPresent(const QString &probeTool);
    // The first steps of every loader: the probe tool is there, then `path`
    // goes into the source line `line`; false when loading stops there.
    bool takeSourcePath(class QLineEdit *line, const QString &path, const QString &probeTool);
    void connectAudioTrack();
    void disconnectAudioTrack();
    // Empties the stream selectors, the RPU line and both track queues.
    void clearSourceSelections();
    // toolInterp, and the interpolation group left with its contents disabled.
    void adaptInterpolationToSource();
    // The run-time wiring of the four size boxes to the aspect-ratio slots.
    void disconnectSizeBoxes();
    void connectSizeBoxes();
    // Upscaling minima, resize values and crop maxima from a source size.
    void setSizeBoxesFromSource(int width, int height);
    // The warning line of a source without a known duration, then a warning
    // box with `title` and `text`; the source is kept.
    void warnUnknownDuration(const QString &file, const QString &title, const QString &text);

private slots:
    void mediaInfo();

    // ---- app/probing/gpu.cpp: the graphics adapters and the GPU check ----
public:
    // The upscaled size cut to what the upscaling filters accept, with the
    // resize box of the same axis.
    void capUpscaledSize();

private slots:
    void gpuFinished();
    void checkGPU();
    void vkFinished();
    void modelUpscale();

    // ---- queue/jobtable.cpp: the job table ----
public:
    // Text of the row's "Status" cell; empty for a row the table does not have.
    QString jobStatus(int row) const;
    void setJobStatus(int row, const QString &status);
    void initQueueTables();
    // The rows themselves are made, moved and removed through
    // queue/jobtable.h (appendJobRow, setJobRows, removeJobRows).
    void addJobRowButtons();
    // The three buttons of `row` ("See path", "See path", "Open", carrying
    // the row), put in the Input, Output and Logs cells and appended to the
    // button lists.
    void placeJobRowButtons(int row);
    // The button lists made again from the rows' cells, each button
    // carrying its row.
    void rebuildJobRowButtons();
    void adjustJobColumnWidths();

    // ---- queue/jobmodel.cpp: the stored lists ----
    int jobCount() const; // the length of jobVideoArgs
    // The whole add: its row (appendJobRow: "0%", and the job's stored
    // status, "Waiting" for a new job) with its buttons, one entry in every
    // per-job list and saved copy, adjustJobColumnWidths, saveJobQueue
    // (unless `save` is false).
    void addJobToQueue(const struct QueuedJob &job, bool save = true);
    void syncSavedJobLists();
    // False when the store could not take the queue (it then holds the queue
    // saved before).
    bool saveJobQueue();
    void saveJobStates();
    // Removes job `row` from the table, every per-job list and the button
    // lists; its job folder goes once the store without it is saved
    // (removeJobFolderOnceSaved, unless another job has the same id). The
    // caller then re-points the running row, rebuilds buttons and saved
    // copies and saves the queue.
    void removeJobEntries(int row);

    // ---- queue/jobrestore.cpp: the restore at start-up ----
    // After loadSettings: rebuilds the table from the loaded lists.
    void restoreJobQueue();

    // ---- queue/jobactions.cpp: queue actions ----
public:
    void closeRunningJobProcesses();

private slots:
    void jobContext(const QPoint &pos);
    void jobMenuHidden();
    void cancelClick();
    void cancelMain();
    void cancelAllClick();
    void removeJob();
    void resetJob();
    void clearFinished();
    void clearBttn();
    void inputClick();
    void outputClick();
    void openOutput();
    void openJobLogs();
    void jobBttn();
    void jobBttn2();
    void logsClick();

    // ---- queue/trackqueues.cpp: the audio and subtitle track queues ----
public:
    // Beside the track lists: the source file and stream number of every
    // queued track, entry i for row i.
    QStringList audioTrackFiles;
    QList<int> audioTrackStreams;
    QStringList subtitleTrackFiles;
    QList<int> subtitleTrackStreams;
    // Not called: kept for dropping one row's stream alone (trackqueues.cpp).
    void removeAudioSourceStream(int row);
    void removeSubtitleSourceStream(int row);
    void clearAudioJobs();
    void clearSubtitleJobs();
    // Input number of a track file for the job being built: its first
    // position in extraInputs plus 1 (input 0 is the temporary video), or
    // the position itself for a muxing job; -1 when it is not there.
    int trackInputNumber(const QString &file, bool muxingJob) const;
    // Writes every row's number into audioTrackInputs and
    // subtitleTrackInputs for the job being built; call before the builders.
    void numberTrackInputs(bool muxingJob);

private slots:
    void addAudioJob();
    void addSubtitleJob();
    void audioContext(const QPoint &pos);
    void subtitleContext(const QPoint &pos);
    void removeAudioClick();
    void removeSubtitleClick();
    void audioMenuHidden();
    void subtitleMenuHidden();

    // ---- queue/queuestart.cpp: starting the queue and the frame extraction ----
public:
    // Makes job `row` the running one: the run's row, "Active", the auto-delete
    // reminder (with or without its closing full stop), the current-job labels.
    void activateJob(int row, bool reminderFullStop = true);

private slots:
    void start();
    void newExtract();
    void extracterInfo();
    void extracterComplete();

    // ---- queue/jobencode.cpp: starting a job's encode ----
public:
    void startJobEncode();

    // ---- queue/encodefinished.cpp: the end of a tool run ----
private slots:
    void encodeFinished();
    void outputChecked();

    // ---- queue/jobend.cpp: the end of a job and the next one ----
public:
    void endJobAndStartNext();

    // ---- queue/progress.cpp: progress and pause ----
private slots:
    void updateProgress();
    void pauseClick();

    // ---- queue/jobcreation.cpp: adding jobs ----
private slots:
    void createJob();

    // ---- queue/rpu.cpp: the Dolby Vision and HDR10+ metadata files ----
private slots:
    void rpu();
    void extractRPUFinished();
    void hdrMeta();

    // ---- forms/valuelabel.cpp: value labels ----
public:
    // Dark green value label text in every colour group (before a value is written).
    void colorValueLabel(class QLabel *label);

    // ---- forms/tabswitching.cpp: the pages and tabs shown ----
public:
    // Keeps one codec page (or VideoTab for muxing) in VideoTabs; used by hideEnc.
    void showEncoderTab(QWidget *page);

private slots:
    void hideEnc();
    void batch();
    void hideAud();
    void hideAudTab();
    void hideSubtitle();
    void hideSubtitleTab();

    // ---- forms/avcslots.cpp: the AVC page ----
private slots:
    void mode264();
    void hidePre264();
    void hideTun264();
    void profile264();
    void profileGB264();
    void refsldr264();
    void bsldr264();
    void hdwr264();
    void hdwr264d();

    // ---- forms/hevcslots.cpp: the HEVC page ----
private slots:
    void mode265();
    void hidePre265();
    void hideTun265();
    void profile265();
    void profileGB265();
    void refsldr265();
    void bsldr265();
    void hdwr265();
    void hdwr265d();

    // ---- forms/codecslots.cpp: the Theora, VP9 and AV1 pages ----
private slots:
    void modeTheora();
    void modeVpx();
    void profileVpx();
    void modeAv1();

    // ---- forms/interpolationslots.cpp: the interpolation page ----
private slots:
    // Also run by the probe handlers.
    void toolInterp();
    void hideInterpGpu();
    void hideInterpGpuCB();
    void hideParams();
    void modelVK();
    void thresholdNUD();

    // ---- forms/upscalingslots.cpp: the upscaling page ----
private slots:
    void hideUpscale();
    void modelUpScaleGB();
    void autoAjustU();
    void autoAdjustUD();
    void autoAdjHeight2x();
    void autoAdjWidth2x();
    void upscaleGB();

private:
    // Whether the size boxes and their lock can be changed; also run by the
    // batch switch.
    void upscaleSizeStates();

    // ---- forms/filterslots.cpp: the FFmpeg filter page ----
private slots:
    void resizeGB();
    void autoAdjust();
    void autoAdjustDD();
    void autoAdjHeight();
    void autoAdjWidth();
    void algoDD();
    void flipDD();

    // ---- forms/audioslots.cpp: the Audio tab ----
private slots:
    void audioDD();
    void downmixCB();
    void audioTitle();
    void audioLang();

    // ---- forms/subtitleslots.cpp: the Subtitles tab ----
private slots:
    void subtitleTitle();
    void subtitleLang();
};
