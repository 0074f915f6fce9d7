// The job model: the per-job lists, the job table's rows and buttons, the
// saved copies written to the settings store and the restore at start-up.
#include "queue/jobmodel.h"

#include "app/mainwindow.h"
#include "app/settingsstore.h"
#include "engine/jobpaths.h"
#include "engine/videoargs.h"
#include "forms/mainwindowui.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "queue/jobtimes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

namespace {

constexpr int IdColumn = 0;
constexpr int StatusColumn = 1;
constexpr int ProgressColumn = 2;
constexpr int InputColumn = 3;
constexpr int OutputColumn = 4;
constexpr int LogsColumn = 5;
constexpr int WideButtonColumn = 101;
constexpr int NarrowButtonColumn = 95;
constexpr int RowsForNarrowColumns = 10;

QTableWidgetItem *centredItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

QVariantList textVariants(const QStringList &texts)
{
    QVariantList list;
    list.reserve(texts.size());
    for (const QString &text : texts)
        list << text;
    return list;
}

} // namespace

void removeJobFolder(const QString &id)
{
    const QString folder = jobFilePath(JobFile::Folder, id);
    if (folder.isEmpty() || platform::isLink(folder) || !QFileInfo(folder).isDir()
        || !platform::onSameMount(folder, platform::dataFolder()))
        return;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString file = dir.filePath(name);
        if (isJobFileName(id, name) && !platform::isLink(file) && QFileInfo(file).isFile()
            && platform::onSameMount(file, folder))
            QFile::remove(file);
    }
    // Only an empty folder goes.
    QDir().rmdir(folder);
}

bool makeJobFolder(const QString &id)
{
    const QString folder = jobFilePath(JobFile::Folder, id);
    if (folder.isEmpty())
        return false;
    if (QFileInfo::exists(folder) || QFileInfo(folder).isSymLink())
        return QFileInfo(folder).isDir();
    if (!QDir().mkpath(folder))
        return false;
    // Without its mark (it could not be made) the folder is only never
    // taken for a leftover.
    QFile mark(unsavedMarkPath(id, settingsStorePath()));
    mark.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    return true;
}

void markJobFolderSaved(const QString &id)
{
    const QString folder = jobFilePath(JobFile::Folder, id);
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({id + QStringLiteral(".unsaved-*")}, QDir::Files | QDir::Hidden)) {
        if (isJobFileName(id, name))
            QFile::remove(dir.filePath(name));
    }
}

// ---- ids and paths ----

QString jobIdBase(const QDateTime &now, int batchPosition)
{
    QString time = now.time().toString(Qt::TextDate);
    time.remove(QLatin1Char(':'));
    return time + QString::number(now.date().day() + batchPosition);
}

QString newJobId(const QStringList &queuedIds, int batchPosition, const QDateTime &now)
{
    const QString base = jobIdBase(now, batchPosition);
    QString id = base;
    for (int n = 2; queuedIds.contains(id) || QFileInfo::exists(jobFilePath(JobFile::Folder, id)); ++n)
        id = base + QLatin1Char('-') + QString::number(n);
    return id;
}

bool isCopyJob(const QStringList &videoArgs)
{
    return videoArgs.join(QLatin1Char(' ')).contains(QLatin1String("-c:v copy"));
}

// ---- table ----

int Morvantix::jobCount() const
{
    return jobVideoArgs.size();
}

void setStoredState(Morvantix &w, int row, const QString &state)
{
    if (row >= 0 && row < w.jobStates->size())
        (*w.jobStates)[row] = state;
}

QString Morvantix::jobStatus(int row) const
{
    const QTableWidgetItem *item = (row >= 0 && row < ui->JobQueue->rowCount())
        ? ui->JobQueue->item(row, StatusColumn)
        : nullptr;
    return item ? item->text() : QString();
}

void Morvantix::setJobStatus(int row, const QString &status)
{
    if (row < 0 || row >= ui->JobQueue->rowCount())
        return;
    if (QTableWidgetItem *item = ui->JobQueue->item(row, StatusColumn))
        item->setText(status);
    else
        ui->JobQueue->setItem(row, StatusColumn, centredItem(status));
}

void Morvantix::initQueueTables()
{
    QTableWidget *table = ui->JobQueue;
    const int widths[] = {79, 85, 80, WideButtonColumn, WideButtonColumn, WideButtonColumn};
    for (int column = 0; column < 6; ++column)
        table->setColumnWidth(column, widths[column]);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setSectionsClickable(false);

    connect(ui->JobQueue, &QWidget::customContextMenuRequested, this, &Morvantix::jobContext);
    connect(ui->AudioQueue, &QWidget::customContextMenuRequested, this, &Morvantix::audioContext);
    connect(ui->SubtitleQueue, &QWidget::customContextMenuRequested, this,
            &Morvantix::subtitleContext);
}

void Morvantix::placeJobRowButtons(int row)
{
    QTableWidget *table = ui->JobQueue;
    const struct
    {
        const char *text;
        void (Morvantix::*slot)();
        int column;
        QList<QPushButton *> *list;
    } cells[] = {{"See path", &Morvantix::jobBttn, InputColumn, inputPathButtons},
                 {"See path", &Morvantix::jobBttn2, OutputColumn, outputPathButtons},
                 {"Open", &Morvantix::logsClick, LogsColumn, logsButtons}};
    // The view gives each button its cell's geometry. Sized here first, a
    // button skips the size-to-text pass that showing an unsized widget runs
    // (a text layout per button, the most of a restore of many rows).
    QPushButton *buttons[3];
    for (int k = 0; k < 3; ++k) {
        buttons[k] = new QPushButton(QString::fromLatin1(cells[k].text), table->viewport());
        buttons[k]->resize(table->columnWidth(cells[k].column), table->rowHeight(row));
    }
    for (int k = 0; k < 3; ++k) {
        if (table->cellWidget(row, cells[k].column))
            table->removeCellWidget(row, cells[k].column);
        buttons[k]->setProperty("row", row);
        connect(buttons[k], &QPushButton::clicked, this, cells[k].slot);
        table->setCellWidget(row, cells[k].column, buttons[k]);
    }
    for (int k = 0; k < 3; ++k)
        cells[k].list->append(buttons[k]);
}

void Morvantix::addJobRowButtons()
{
    placeJobRowButtons(ui->JobQueue->rowCount() - 1);
}

void Morvantix::rebuildJobRowButtons()
{
    // After rows were removed the buttons of the rows below have moved up
    // with their rows: only the row each carries changes. A cell that has no
    // button of its own (none should) gets new ones.
    QTableWidget *table = ui->JobQueue;
    inputPathButtons->clear();
    outputPathButtons->clear();
    logsButtons->clear();
    const int rows = std::min(jobCount(), table->rowCount());
    for (int row = 0; row < rows; ++row) {
        QPushButton *buttons[3];
        for (int k = 0; k < 3; ++k)
            buttons[k] = qobject_cast<QPushButton *>(table->cellWidget(row, InputColumn + k));
        if (!buttons[0] || !buttons[1] || !buttons[2]) {
            placeJobRowButtons(row);
            continue;
        }
        QList<QPushButton *> *lists[] = {inputPathButtons, outputPathButtons, logsButtons};
        for (int k = 0; k < 3; ++k) {
            if (buttons[k]->property("row").toInt() != row)
                buttons[k]->setProperty("row", row);
            lists[k]->append(buttons[k]);
        }
    }
}

void Morvantix::adjustJobColumnWidths()
{
    const int width = ui->JobQueue->rowCount() < RowsForNarrowColumns ? WideButtonColumn
                                                                      : NarrowButtonColumn;
    for (int column = InputColumn; column <= LogsColumn; ++column)
        ui->JobQueue->setColumnWidth(column, width);
}

// ---- adding and removing ----

void Morvantix::appendJobRow(const QString &id)
{
    QTableWidget *table = ui->JobQueue;
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, IdColumn, centredItem(id));
    table->setItem(row, StatusColumn, centredItem(JobWaiting));
    table->setItem(row, ProgressColumn, centredItem(QStringLiteral("0%")));
    addJobRowButtons();
    jobStates->append(JobWaiting);
    savedStates.append(JobWaiting);
}

void Morvantix::addJobToQueue(const QueuedJob &job, bool save)
{
    appendJobRow(job.id);
    jobVsArgs.append(job.vsArgs);
    savedVsArgs.append(job.vsArgs);
    jobAudioArgs.append(job.audioArgs);
    savedAudioArgs.append(job.audioArgs);
    jobIds->append(job.id);
    savedJobIds.append(job.id);
    jobInputs->append(job.input);
    savedInputs.append(job.input);
    jobTemps->append(job.temp);
    savedTemps.append(job.temp);
    jobOutputs->append(job.output);
    savedOutputs.append(job.output);
    addJobDuration(job.duration);
    savedDurations.append(job.duration.toStored());
    addJobFrameRate(job.frameRate);
    savedFrameRates.append(job.frameRate);
    // Last: the job count is the length of jobVideoArgs.
    jobVideoArgs.append(job.videoArgs);
    savedVideoArgs.append(job.videoArgs);
    adjustJobColumnWidths();
    if (save)
        saveJobQueue();
}

void Morvantix::removeJobEntries(int row)
{
    if (row < 0 || row >= jobCount())
        return;
    jobVideoArgs.removeAt(row);
    jobVsArgs.removeAt(row);
    jobTemps->removeAt(row);
    jobAudioArgs.removeAt(row);
    jobOutputs->removeAt(row);
    jobInputs->removeAt(row);
    jobStates->removeAt(row);
    // The buttons are cell widgets: the table deletes them with the row.
    for (QList<QPushButton *> *buttons : {inputPathButtons, outputPathButtons, logsButtons}) {
        if (row < buttons->size())
            buttons->removeAt(row);
    }
    removeJobDuration(row);
    removeJobFrameRate(row);
    if (row < ui->JobQueue->rowCount())
        ui->JobQueue->removeRow(row);

    const QString id = jobIds->takeAt(row);
    // Ids saved by older builds may repeat; the folder then still belongs to
    // the other job.
    if (!jobIds->contains(id))
        removeJobFolder(id);
}

// ---- saved copies ----

void Morvantix::syncSavedJobLists()
{
    savedVsArgs = jobVsArgs;
    savedVideoArgs = jobVideoArgs;
    savedAudioArgs = jobAudioArgs;
    savedJobIds = textVariants(*jobIds);
    savedStates = textVariants(*jobStates);
    savedInputs = textVariants(*jobInputs);
    savedOutputs = textVariants(*jobOutputs);
    savedTemps = textVariants(*jobTemps);
    savedDurations.clear();
    savedFrameRates.clear();
    for (int i = 0; i < jobCount(); ++i)
        savedDurations.append(jobDuration(i).toStored());
    for (int i = 0; i < jobCount(); ++i)
        savedFrameRates.append(jobFrameRate(i));
}

QList<QPair<QString, QVariant>> savedQueueValues(const Morvantix &w)
{
    return {{QStringLiteral("arguments"), w.savedVideoArgs}, {QStringLiteral("jobid"), w.savedJobIds},
            {QStringLiteral("vs"), w.savedVsArgs},           {QStringLiteral("input"), w.savedInputs},
            {QStringLiteral("output"), w.savedOutputs},      {QStringLiteral("temp"), w.savedTemps},
            {QStringLiteral("audargs"), w.savedAudioArgs},   {QStringLiteral("state"), w.savedStates},
            {QStringLiteral("dur"), w.savedDurations},       {QStringLiteral("fr"), w.savedFrameRates}};
}

bool Morvantix::saveJobQueue()
{
    // The ten keys in one write of the store.
    return writeSettings(savedQueueValues(*this));
}

void Morvantix::saveJobStates()
{
    savedStates = textVariants(*jobStates);
    writeSetting(QStringLiteral("state"), savedStates);
}

// ---- restore at start-up ----

namespace {
// The ten queue keys are always written together, but a store edited by hand
// or cut short can hold lists of different lengths. Only the jobs that every
// list describes are kept; the rest are dropped with an error line. True
// when any was dropped.
bool dropIncompleteJobs(Morvantix *w)
{
    const int lengths[] = {int(w->jobIds->size()),       int(w->jobInputs->size()),
                           int(w->jobOutputs->size()),   int(w->jobTemps->size()),
                           int(w->jobStates->size()),    int(w->jobVideoArgs.size()),
                           int(w->jobAudioArgs.size()),  int(w->jobVsArgs.size()),
                           int(jobDurations.size()),     int(jobFrameRates.size())};
    const int complete = *std::min_element(std::begin(lengths), std::end(lengths));
    const int longest = *std::max_element(std::begin(lengths), std::end(lengths));
    for (int i = complete; i < longest; ++i) {
        const QString who = i < w->jobIds->size()
            ? QStringLiteral("Job %1").arg(w->jobIds->at(i))
            : QStringLiteral("A saved job without an ID");
        w->userLog(QStringLiteral("Error: %1 automatically removed from job queue because its "
                                  "saved data is incomplete.")
                       .arg(who),
                   false, true, false);
    }
    for (QStringList *list :
         {w->jobIds, w->jobInputs, w->jobOutputs, w->jobTemps, w->jobStates}) {
        while (list->size() > complete)
            list->removeLast();
    }
    for (QVariantList *list : {&w->jobVideoArgs, &w->jobAudioArgs, &w->jobVsArgs}) {
        while (list->size() > complete)
            list->removeLast();
    }
    while (jobDurations.size() > complete)
        removeJobDuration(int(jobDurations.size()) - 1);
    while (jobFrameRates.size() > complete)
        removeJobFrameRate(int(jobFrameRates.size()) - 1);
    return complete < longest;
}

// An id of another form (a damaged or edited store) names no file of the
// job. A job is restored when its source is there and, unless it only copies
// streams, its script.
bool restorableJob(const Morvantix &w, int i)
{
    const QString id = w.jobIds->at(i);
    return isJobId(id) && platform::fileExists(w.jobInputs->at(i))
           && (platform::fileExists(jobFilePath(JobFile::Script, id)) || isCopyJob(w.jobVideoArgs.at(i).toStringList()));
}

void showRestoredJob(Morvantix *w, int i)
{
    QTableWidget *table = w->ui->JobQueue;
    const QString id = w->jobIds->at(i);
    const QString state = w->jobStates->at(i);
    table->setItem(i, IdColumn, centredItem(id));
    table->setItem(i, StatusColumn, centredItem(state));
    table->setItem(i, ProgressColumn,
                   centredItem(state.contains(JobFinished) ? QStringLiteral("100%")
                                                           : QStringLiteral("0%")));
    w->placeJobRowButtons(i);
    w->userLog(QStringLiteral("Loaded job %1 from backup successfully.").arg(id));
}

// The job leaves the lists and the table; for an id of another form nothing
// on disk is touched.
void dropUnrestorableJob(Morvantix *w, int i)
{
    const QString id = w->jobIds->at(i);
    if (isJobId(id))
        w->userLog(QStringLiteral("Error: Job %1 automatically removed from job queue because "
                                  "either the source file or VapourSynth script file is missing "
                                  "or does not exist.")
                       .arg(id),
                   false, true, false);
    else
        w->userLog(QStringLiteral("Error: A saved job with the invalid ID \"%1\" was removed "
                                  "from the job queue; the saved queue may be damaged. No file "
                                  "was deleted for it.")
                       .arg(id),
                   false, true, false);
    w->removeJobEntries(i);
}
} // namespace

namespace {
// Whether the folder of job `id` carries the mark of a job that `store`
// was to hold and never came to hold.
bool markedUnsavedFor(const QString &id, const QString &store)
{
    const QString mark = unsavedMarkPath(id, store);
    return !platform::isLink(mark) && QFileInfo(mark).isFile();
}

// A job folder that no saved job names may be what a program ended between
// making the folder and saving the queue left behind, but the data folder
// serves every store (another config folder, a store moved away for a
// moment): a folder goes only on proof that no store can name it. The store
// was read without error and names jobs (a store that is missing or empty
// says nothing of them), and the folder carries the mark of a job that this
// same store was to hold and never held. Only folders whose name is exactly
// a job folder's are looked at.
void removeUnqueuedJobFolders(const QStringList &savedIds)
{
    if (savedIds.isEmpty() || !settingsStoreReadable())
        return;
    const QSet<QString> saved(savedIds.cbegin(), savedIds.cend());
    const QString store = settingsStorePath();
    const QDir data(platform::dataFolder());
    const QString prefix = QStringLiteral("job-");
    const QStringList names = data.entryList({prefix + QLatin1Char('*')},
                                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : names) {
        const QString id = name.mid(prefix.size());
        if (!isJobId(id) || saved.contains(id))
            continue;
        const QFileInfo folder(data.filePath(name));
        if (folder.isSymLink()
            || QDir::cleanPath(folder.absoluteFilePath()) != QDir::cleanPath(jobFilePath(JobFile::Folder, id))
            || !markedUnsavedFor(id, store))
            continue;
        removeJobFolder(id);
    }
}
} // namespace

void Morvantix::restoreJobQueue()
{
    // A store whose lists are uneven says nothing sure of the jobs it lost:
    // then no folder is taken for a leftover.
    const QStringList savedIds = *jobIds;
    const bool damaged = dropIncompleteJobs(this);
    inputPathButtons->clear();
    outputPathButtons->clear();
    logsButtons->clear();

    // The table gets its rows at once; a dropped job's row goes again. The
    // log lines of the restore are laid out once, at its end.
    QTableWidget *table = ui->JobQueue;
    table->setRowCount(0);
    table->setRowCount(jobCount());
    QTextCursor logLines(ui->LogsOutRTxtBox->document());
    logLines.beginEditBlock();
    int i = 0;
    while (i < jobCount()) {
        if (restorableJob(*this, i)) {
            // A two-pass job comes back as its own first pass, whatever an
            // earlier version stored.
            jobVideoArgs[i] = ownFirstPassArgs(jobVideoArgs.at(i).toStringList(), jobIds->at(i));
            showRestoredJob(this, i);
            ++i;
        } else {
            dropUnrestorableJob(this, i);
        }
    }
    logLines.endEditBlock();
    if (!damaged)
        removeUnqueuedJobFolders(savedIds);
}
