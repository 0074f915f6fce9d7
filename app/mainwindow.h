#pragma once
// The one main window of the program. Its slots are the program's actions;
// they are defined in the files of their area (app/, app/probing/, queue/, forms/).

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

public:
    explicit Morvantix(QWidget *parent = nullptr);
    ~Morvantix() override;

    // Every member is reached directly by the code of the program's areas.
    MainWindowUi *ui = nullptr;
    int jobMenuRow = 0;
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

    // ---- start-up, window services, preferences, logs (app/) ----
    // Fatal start-up failure: the exit code the process ends with (0 while
    // there is none). Set by endApplication; main() checks it.
    int fatalExitCode = 0;
    void createWorkerAndLists();
    void detectHardwareEncoders();
    void loadSettings();
    void sendUpdateRequest();
    // Ends the application after a fatal failure with a non-zero exit code,
    // also when the event loop has not started yet.
    void endApplication(int exitCode = 1);
    void userLog(const QString &text, bool bold = false, bool error = false, bool warning = false);
    void processLog(const QString &line);
    // Construction steps 8 and 9: the control-state slots run once.
    void runStartupPass();
    // Whether any tool process of the worker is starting or running.
    bool toolProcessActive() const;

    // ---- job model, job creation, track queues, queue run (queue/) ----
    // job model (queue/jobmodel.cpp)
    int jobCount() const; // the length of jobVideoArgs
    // Text of the row's "Status" cell; empty for a row the table does not have.
    QString jobStatus(int row) const;
    void setJobStatus(int row, const QString &status);
    void initQueueTables();
    // Steps 1 to 3 of adding a job: a "Waiting" row with its buttons, and
    // "Waiting" appended to jobStates and savedStates.
    void appendJobRow(const QString &id);
    // The whole add: appendJobRow, one entry in every other per-job list and
    // saved copy, adjustJobColumnWidths, saveJobQueue.
    void addJobToQueue(const struct QueuedJob &job);
    void addJobRowButtons();
    // The three buttons of `row` ("See path", "See path", "Open", carrying
    // the row), put in columns 3 to 5 and appended to the button lists.
    void placeJobRowButtons(int row);
    void rebuildJobRowButtons();
    void adjustJobColumnWidths();
    void syncSavedJobLists();
    void saveJobQueue();
    void saveJobStates();
    // After loadSettings: rebuilds the table from the loaded lists.
    void restoreJobQueue();
    // Removes job `row` from the table, every per-job list and the button
    // lists, and deletes its job folder (unless another job has the same id).
    // The caller then re-points the running row and rebuilds buttons and
    // saved copies.
    void removeJobEntries(int row);
    // Queue actions (queue/jobactions.cpp)
    void repointRunningRow();
    void closeRunningJobProcesses();
    // Track queues (queue/trackqueues.cpp). Beside the track lists: the
    // source file and stream number of every queued track, entry i for row i.
    QStringList audioTrackFiles;
    QList<int> audioTrackStreams;
    QStringList subtitleTrackFiles;
    QList<int> subtitleTrackStreams;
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
    // Queue run (queue/queuestart.cpp, jobencode.cpp, encodefinished.cpp,
    // jobend.cpp, progress.cpp)
    // Makes job `row` the running one: jobRow, "Active", the auto-delete
    // reminder (with or without its closing full stop), the current-job labels.
    void activateJob(int row, bool reminderFullStop = true);
    void startJobEncode();
    void endJobAndStartNext();
    // The queue run (queue/jobrun.h): the running job, its phase and what
    // belongs to its run; also the Dolby Vision RPU extraction of queue/rpu.cpp.
    class JobRun *jobRun = nullptr;

    // ---- probing sources and the GPU check (app/probing/) ----
    // Probing sources (app/probing/inputprobe.cpp, trackprobe.cpp, batchprobe.cpp,
    // mediainfo.cpp). Each loader tests the probe tool, resets what belonged
    // to the previous source and starts one probe; the probe's end reaches
    // regexFinished, batchFinished, audioFinished or subtitleFinished.
    void loadInputFile(const QString &path, const QString &probeTool);
    void loadBatchFolder(const QString &folder, const QString &probeTool);
    void loadAudioSource(const QString &path, const QString &probeTool);
    void loadSubtitleSource(const QString &path, const QString &probeTool);
    void showMediaInfo();
    void fillAudioTracks();
    void setSubtitleInfo();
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
    // The upscaled size cut to what the upscaling filters accept, with the
    // resize box of the same axis.
    void capUpscaledSize();
    // The warning line of a source without a known duration, then a warning
    // box with `title` and `text`; the source is kept.
    void warnUnknownDuration(const QString &file, const QString &title, const QString &text);
    // The steps of regexFinished: false when the probed source is refused;
    // the audio, subtitle and chapter options; the size boxes; the stream
    // selectors and the "Video Info" box.
    bool acceptProbedSource();
    void enableSourceTracks();
    void fitSizeBoxesToSource();
    void listSourceStreams();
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
    // A critical box, and the input line emptied: the folder is refused.
    void refuseBatch(const QString &title, const QString &text);

    // ---- form texts and control-state routines (forms/) ----
    // Dark green value label text in every colour group (before a value is written).
    void colorValueLabel(class QLabel *label);
    // Keeps one codec page (or VideoTab for muxing) in VideoTabs; used by hideEnc.
    void showEncoderTab(QWidget *page);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    // ---- slots: start-up, preferences, logs, links, update (app/) ----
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
    void writeFile(const QString &line);
    void skip();
    void goToUpdate();
    void later();
    void updaterFinished();
    void openPreview();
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

    // ---- slots: job creation, track queues, queue run, queue actions (queue/) ----
    // queue actions (queue/jobactions.cpp)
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
    // track queues (queue/trackqueues.cpp)
    void addAudioJob();
    void addSubtitleJob();
    void audioContext(const QPoint &pos);
    void subtitleContext(const QPoint &pos);
    void removeAudioClick();
    void removeSubtitleClick();
    void audioMenuHidden();
    void subtitleMenuHidden();
    // queue run (queue/queuestart.cpp, encodefinished.cpp, progress.cpp)
    void start();
    void newExtract();
    void extracterInfo();
    void extracterComplete();
    void encodeFinished();
    void updateProgress();
    void pauseClick();
    // job creation (queue/jobcreation.cpp) and the Dolby Vision and HDR10+
    // metadata files (queue/rpu.cpp)
    void createJob();
    void rpu();
    void extractRPUFinished();
    void hdrMeta();

    // ---- slots: probing, GPU check (app/probing/) ----
    void inputBttn();
    void regexFinished();
    void mediaInfo();
    void audioTrack();
    void audioSelectClick();
    void subtitleSelectClick();
    void audioFinished();
    void subtitleFinished();
    void subtitleClick();
    void batchFinished();
    void gpuFinished();
    void checkGPU();
    void vkFinished();
    void modelUpscale();

    // ---- slots: control states of the form (forms/) ----
    // slotsA: tab switching, AVC, HEVC, Theora, VP9, AV1 (forms/tabswitching.cpp, avcslots.cpp,
    // hevcslots.cpp, codecslots.cpp)
    void hideEnc();
    void batch();
    void hideAud();
    void hideAudTab();
    void hideSubtitle();
    void hideSubtitleTab();
    void mode264();
    void hidePre264();
    void hideTun264();
    void profile264();
    void profileGB264();
    void refsldr264();
    void bsldr264();
    void hdwr264();
    void hdwr264d();
    void mode265();
    void hidePre265();
    void hideTun265();
    void profile265();
    void profileGB265();
    void refsldr265();
    void bsldr265();
    void hdwr265();
    void hdwr265d();
    void modeTheora();
    void modeVpx();
    void profileVpx();
    void modeAv1();
    // interpolation page (forms/interpolationslots.cpp); toolInterp is also
    // run by the probe handlers
    void toolInterp();
    void hideInterpGpu();
    void hideInterpGpuCB();
    void hideParams();
    void modelVK();
    void thresholdNUD();
    // upscaling page (forms/upscalingslots.cpp)
    void hideUpscale();
    void modelUpScaleGB();
    void autoAjustU();
    void autoAdjustUD();
    void autoAdjHeight2x();
    void autoAdjWidth2x();
    void upscaleGB();
    // FFmpeg filter page (forms/filterslots.cpp)
    void resizeGB();
    void autoAdjust();
    void autoAdjustDD();
    void autoAdjHeight();
    void autoAdjWidth();
    void algoDD();
    void flipDD();
    // Audio and Subtitles tabs (forms/audioslots.cpp, forms/subtitleslots.cpp)
    void audioDD();
    void downmixCB();
    void audioTitle();
    void audioLang();
    void subtitleTitle();
    void subtitleLang();
};
