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

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <type_traits>
#include <utility>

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

// ---- the per-job lists ----

// A stored queue key as a list of variants: absent is empty, a text list
// (as a hand-edited settings file gives back) one entry per text, and a lone
// value a list of one.
QVariantList storedList(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QVariantList)
        return value.toList();
    if (value.metaType().id() == QMetaType::QStringList) {
        QVariantList list;
        for (const QString &s : value.toStringList())
            list << s;
        return list;
    }
    return {value};
}

// An entry in its stored form, and back: texts as text variants, argument
// lists as they are, durations in their stored form.
QVariant storedEntry(const QString &text)
{
    return text;
}
QVariant storedEntry(const QVariant &value)
{
    return value;
}
QVariant storedEntry(const Duration &duration)
{
    return duration.toStored();
}

template<typename Entry>
Entry entryFromStored(const QVariant &value)
{
    if constexpr (std::is_same_v<Entry, QString>)
        return value.toString();
    else if constexpr (std::is_same_v<Entry, Duration>)
        return Duration::fromStored(value);
    else
        return value;
}

// A saved copy, made whole from its list (a list of variants is shared, not
// copied).
QVariantList savedCopy(const QVariantList &entries)
{
    return entries;
}
template<typename List>
QVariantList savedCopy(const List &entries)
{
    QVariantList saved;
    saved.reserve(entries.size());
    for (const auto &entry : entries)
        saved << storedEntry(entry);
    return saved;
}

// One per-job list: its key in the store, the list (or the window's pointer
// to it), its saved copy and the field of QueuedJob that its entries hold
// (an argument list is held as a variant).
template<typename Holder, typename Saved, typename Field>
struct JobList
{
    using List = std::remove_cv_t<std::remove_pointer_t<std::remove_cv_t<Holder>>>;
    using Entry = typename List::value_type;
    using FieldType = Field;
    static constexpr bool HeldByPointer = std::is_pointer_v<std::remove_cv_t<Holder>>;
    // The process-wide lists: the durations, and the one list of texts that
    // the window does not hold through a pointer (the frame rates).
    static constexpr bool IsDurations = std::is_same_v<Entry, Duration>;
    static constexpr bool IsFrameRates = !HeldByPointer && std::is_same_v<Entry, QString>;

    const char *key;
    Holder &holder;
    Saved &saved;
    Field QueuedJob::*field;

    auto &entries() const
    {
        if constexpr (HeldByPointer)
            return *holder;
        else
            return holder;
    }
    QString storeKey() const { return QString::fromLatin1(key); }

    // Entry `row` as the field of a job; an empty one for a row outside the list.
    Field fieldAt(int row) const
    {
        if (row < 0 || row >= entries().size())
            return Field();
        if constexpr (std::is_same_v<Field, QStringList> && std::is_same_v<Entry, QVariant>)
            return entries().at(row).toStringList();
        else
            return entries().at(row);
    }
    // Sets entry `row`; a row outside the list sets nothing.
    void set(int row, const Field &value) const
    {
        if (row >= 0 && row < entries().size())
            entries()[row] = Entry(value);
    }
    // One entry more, in the list and in its saved copy. The process-wide
    // lists change through their own functions.
    void append(const Field &value) const
    {
        const Entry entry(value);
        if constexpr (IsDurations)
            addJobDuration(entry);
        else if constexpr (IsFrameRates)
            addJobFrameRate(entry);
        else
            entries().append(entry);
        saved.append(storedEntry(entry));
    }
    // Entry `row` goes; a row outside the list removes nothing.
    void removeAt(int row) const
    {
        if (row < 0 || row >= entries().size())
            return;
        if constexpr (IsDurations)
            removeJobDuration(row);
        else if constexpr (IsFrameRates)
            removeJobFrameRate(row);
        else
            entries().removeAt(row);
    }
    void load(const QVariant &stored) const
    {
        entries().clear();
        for (const QVariant &value : storedList(stored))
            entries().append(entryFromStored<Entry>(value));
    }
    void syncSaved() const { saved = savedCopy(entries()); }
};

template<typename Holder, typename Saved, typename Field>
JobList<Holder, Saved, Field> jobList(const char *key, Holder &holder, Saved &saved,
                                      Field QueuedJob::*field)
{
    return {key, holder, saved, field};
}

// Every per-job list, in the order the store is written: the one place that
// names them. `w` is the window, const or not.
template<typename Window, typename Visit>
void forEachJobList(Window &w, Visit &&visit)
{
    visit(jobList("arguments", w.jobVideoArgs, w.savedVideoArgs, &QueuedJob::videoArgs));
    visit(jobList("jobid", w.jobIds, w.savedJobIds, &QueuedJob::id));
    visit(jobList("vs", w.jobVsArgs, w.savedVsArgs, &QueuedJob::vsArgs));
    visit(jobList("input", w.jobInputs, w.savedInputs, &QueuedJob::input));
    visit(jobList("output", w.jobOutputs, w.savedOutputs, &QueuedJob::output));
    visit(jobList("temp", w.jobTemps, w.savedTemps, &QueuedJob::temp));
    visit(jobList("audargs", w.jobAudioArgs, w.savedAudioArgs, &QueuedJob::audioArgs));
    visit(jobList("state", w.jobStates, w.savedStates, &QueuedJob::state));
    visit(jobList("dur", jobDurations, w.savedDurations, &QueuedJob::duration));
    visit(jobList("fr", jobFrameRates, w.savedFrameRates, &QueuedJob::frameRate));
}

// The one list whose entries are `field` of a QueuedJob.
template<typename Window, typename Field, typename Act>
void withJobList(Window &w, Field QueuedJob::*field, Act &&act)
{
    forEachJobList(w, [&](const auto &list) {
        if constexpr (std::is_same_v<typename std::decay_t<decltype(list)>::FieldType, Field>) {
            if (list.field == field)
                act(list);
        }
    });
}

// The entries of `list` whose `keep` entry is true, in order.
template<typename List>
void keepOnly(List &list, const QList<bool> &keep)
{
    qsizetype to = 0;
    for (qsizetype from = 0; from < list.size() && from < keep.size(); ++from) {
        if (!keep.at(from))
            continue;
        if (to != from)
            list[to] = std::move(list[from]);
        ++to;
    }
    list.resize(to);
}

} // namespace

namespace {
// The jobs whose folders this run made with their unsaved mark, until the
// store holds them.
QSet<QString> &markedJobFolders()
{
    static QSet<QString> ids;
    return ids;
}

// The marks of the folders whose jobs the new copy of the store holds (the
// window's saved ids): they go, for good, before that copy replaces the
// store. A program ended in between leaves a folder without its mark, which
// no start takes for a leftover; never a store that holds a job whose
// folder still says it was never saved.
void removeMarksOfSavedJobs(const Morvantix &w)
{
    if (markedJobFolders().isEmpty())
        return;
    const QString store = settingsStorePath();
    for (const QVariant &saved : w.savedJobIds) {
        const QString id = saved.toString();
        if (!markedJobFolders().remove(id))
            continue;
        const QString mark = unsavedMarkPath(id, store);
        if (!mark.isEmpty())
            platform::removeFileDurably(mark);
    }
}

// The jobs taken out of the queue whose folders wait for a save of the store
// without them.
QSet<QString> &foldersAwaitingSave()
{
    static QSet<QString> ids;
    return ids;
}
} // namespace

void removeJobFolderOnceSaved(const QString &id)
{
    foldersAwaitingSave().insert(id);
}

void removeFoldersOfSavedRemovals(const Morvantix &w)
{
    if (foldersAwaitingSave().isEmpty())
        return;
    const QStringList queued = queuedJobIds(w);
    const QSet<QString> stay(queued.cbegin(), queued.cend());
    const QSet<QString> ids = std::exchange(foldersAwaitingSave(), {});
    for (const QString &id : ids) {
        if (!stay.contains(id))
            removeJobFolder(id);
    }
}

bool jobFoldersAwaitSave()
{
    return !foldersAwaitingSave().isEmpty();
}

void removeJobFolder(const QString &id)
{
    markedJobFolders().remove(id);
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
    if (mark.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        markedJobFolders().insert(id);
    return true;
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

// ---- one job ----

int Morvantix::jobCount() const
{
    return jobVideoArgs.size();
}

QueuedJob queuedJob(const Morvantix &w, int row)
{
    QueuedJob job;
    forEachJobList(w, [&](const auto &list) { job.*list.field = list.fieldAt(row); });
    return job;
}

QStringList queuedJobIds(const Morvantix &w)
{
    return *w.jobIds;
}

QString queuedJobOutput(const Morvantix &w, int row)
{
    QString output;
    withJobList(w, &QueuedJob::output, [&](const auto &list) { output = list.fieldAt(row); });
    return output;
}

namespace {
// Sets entry `row` of the list that holds `field`; a row outside the
// list sets nothing.
template<typename Field>
void setJobEntry(Morvantix &w, int row, Field QueuedJob::*field, const Field &value)
{
    withJobList(w, field, [&](const auto &list) { list.set(row, value); });
}

void setFirstPass(Morvantix &w, int row, const QueuedJob &job)
{
    setJobEntry(w, row, &QueuedJob::videoArgs, ownFirstPassArgs(job.videoArgs, job.id));
}
} // namespace

void setStoredState(Morvantix &w, int row, const QString &state)
{
    setJobEntry(w, row, &QueuedJob::state, state);
}

void restoreFirstPass(Morvantix &w, int row)
{
    setFirstPass(w, row, queuedJob(w, row));
}

// ---- the process-wide lists ----

QList<Duration> jobDurations;
QStringList jobFrameRates;

Duration jobDuration(int i)
{
    return (i >= 0 && i < jobDurations.size()) ? jobDurations.at(i) : Duration();
}

QString jobFrameRate(int i)
{
    return (i >= 0 && i < jobFrameRates.size()) ? jobFrameRates.at(i) : QString();
}

JobTiming jobTiming(int i)
{
    return {jobDuration(i), jobFrameRate(i)};
}

void addJobDuration(const Duration &duration)
{
    jobDurations.append(duration);
}

void addJobFrameRate(const QString &frameRate)
{
    jobFrameRates.append(frameRate);
}

void removeJobDuration(int i)
{
    if (i >= 0 && i < jobDurations.size())
        jobDurations.removeAt(i);
}

void removeJobFrameRate(int i)
{
    if (i >= 0 && i < jobFrameRates.size())
        jobFrameRates.removeAt(i);
}

// ---- the window's lists ----

void createJobLists(Morvantix &w)
{
    // A window's removals are its own.
    foldersAwaitingSave().clear();
    forEachJobList(w, [](const auto &list) {
        using List = typename std::decay_t<decltype(list)>::List;
        if constexpr (std::decay_t<decltype(list)>::HeldByPointer)
            list.holder = new List();
    });
}

void deleteJobLists(Morvantix &w)
{
    forEachJobList(w, [](const auto &list) {
        if constexpr (std::decay_t<decltype(list)>::HeldByPointer) {
            delete list.holder;
            list.holder = nullptr;
        }
    });
}

void loadJobLists(Morvantix &w, const SettingsBatch &settings)
{
    forEachJobList(w, [&](const auto &list) { list.load(settings.value(list.storeKey())); });
}

void keepJobEntries(Morvantix &w, const QList<bool> &keep)
{
    forEachJobList(w, [&](const auto &list) { keepOnly(list.entries(), keep); });
}

// ---- table ----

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

void Morvantix::appendJobRow(const QueuedJob &job)
{
    QTableWidget *table = ui->JobQueue;
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, IdColumn, centredItem(job.id));
    table->setItem(row, StatusColumn, centredItem(job.state));
    table->setItem(row, ProgressColumn, centredItem(QStringLiteral("0%")));
    addJobRowButtons();
}

void Morvantix::addJobToQueue(const QueuedJob &job, bool save)
{
    appendJobRow(job);
    forEachJobList(*this, [&](const auto &list) { list.append(job.*list.field); });
    adjustJobColumnWidths();
    if (save)
        saveJobQueue();
}

void Morvantix::removeJobEntries(int row)
{
    if (row < 0 || row >= jobCount())
        return;
    const QString id = queuedJob(*this, row).id;
    forEachJobList(*this, [&](const auto &list) { list.removeAt(row); });
    // The buttons are cell widgets: the table deletes them with the row.
    for (QList<QPushButton *> *buttons : {inputPathButtons, outputPathButtons, logsButtons}) {
        if (row < buttons->size())
            buttons->removeAt(row);
    }
    if (row < ui->JobQueue->rowCount())
        ui->JobQueue->removeRow(row);

    // Ids saved by older builds may repeat; the folder then still belongs to
    // the other job.
    if (!queuedJobIds(*this).contains(id))
        removeJobFolderOnceSaved(id);
}

// ---- saved copies ----

void Morvantix::syncSavedJobLists()
{
    forEachJobList(*this, [](const auto &list) { list.syncSaved(); });
}

QList<QPair<QString, QVariant>> savedQueueValues(const Morvantix &w)
{
    QList<QPair<QString, QVariant>> values;
    forEachJobList(w, [&](const auto &list) { values.append({list.storeKey(), list.saved}); });
    return values;
}

bool Morvantix::saveJobQueue()
{
    // The ten keys in one write of the store; the new jobs' folders lose
    // their marks just before it replaces the store.
    return writeSettings(savedQueueValues(*this), [this] { removeMarksOfSavedJobs(*this); });
}

void Morvantix::saveJobStates()
{
    withJobList(*this, &QueuedJob::state, [](const auto &list) {
        list.syncSaved();
        writeSetting(list.storeKey(), list.saved);
    });
}

// ---- restore at start-up ----

namespace {
// The ten queue keys are always written together, but a store edited by hand
// or cut short can hold lists of different lengths. Only the jobs that every
// list describes are kept; the rest are dropped with an error line. True
// when any was dropped. From a store read with an error (`trusted` false)
// they leave the window's queue only: the store, which is not written then,
// keeps them.
bool dropIncompleteJobs(Morvantix *w, bool trusted)
{
    QList<qsizetype> lengths;
    forEachJobList(*w, [&](const auto &list) { lengths << list.entries().size(); });
    const int complete = int(*std::min_element(lengths.cbegin(), lengths.cend()));
    const int longest = int(*std::max_element(lengths.cbegin(), lengths.cend()));
    const QStringList ids = queuedJobIds(*w);
    for (int i = complete; i < longest; ++i) {
        const QString who = i < ids.size() ? QStringLiteral("Job %1").arg(ids.at(i))
                                           : QStringLiteral("A saved job without an ID");
        const QString line = trusted ? QStringLiteral("Error: %1 automatically removed from job "
                                                      "queue because its saved data is incomplete.")
                                     : QStringLiteral("Error: %1 is not shown in the job queue "
                                                      "because its saved data could not be read "
                                                      "whole. The saved file still holds it as it "
                                                      "was.");
        w->userLog(line.arg(who), false, true, false);
    }
    forEachJobList(*w, [&](const auto &list) { list.entries().resize(complete); });
    return complete < longest;
}

// An id of another form (a damaged or edited store) names no file of the
// job. A job is restored when its source is there and, unless it only copies
// streams, its script.
bool restorableJob(const QueuedJob &job)
{
    return isJobId(job.id) && platform::fileExists(job.input)
           && (platform::fileExists(jobFilePath(JobFile::Script, job.id)) || isCopyJob(job.videoArgs));
}

void showRestoredJob(Morvantix *w, int i, const QueuedJob &job)
{
    QTableWidget *table = w->ui->JobQueue;
    table->setItem(i, IdColumn, centredItem(job.id));
    table->setItem(i, StatusColumn, centredItem(job.state));
    table->setItem(i, ProgressColumn,
                   centredItem(job.state.contains(JobFinished) ? QStringLiteral("100%")
                                                               : QStringLiteral("0%")));
    w->placeJobRowButtons(i);
}

// The error line of a job that is not restored.
void logUnrestorableJob(Morvantix *w, const QString &id)
{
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
}

// Which jobs are restored, each said in the log in job order; a restored
// two-pass job comes back as its own first pass, whatever an earlier version
// stored.
QList<bool> restorableJobs(Morvantix *w)
{
    const int count = w->jobCount();
    QList<bool> keep(count);
    for (int i = 0; i < count; ++i) {
        const QueuedJob job = queuedJob(*w, i);
        keep[i] = restorableJob(job);
        if (keep.at(i)) {
            setFirstPass(*w, i, job);
            w->userLog(QStringLiteral("Loaded job %1 from backup successfully.").arg(job.id));
        } else {
            logUnrestorableJob(w, job.id);
        }
    }
    return keep;
}

// The folders of the jobs that were not restored go once the store without
// them is saved (storeRestoredQueue saves it), unless a restored job has the
// same id (ids saved by older builds may repeat). For an id of another form
// nothing on disk is touched.
void removeDroppedJobFolders(const QStringList &ids, const QList<bool> &kept)
{
    for (int i = 0; i < ids.size(); ++i) {
        if (!kept.at(i))
            removeJobFolderOnceSaved(ids.at(i));
    }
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
        // removeJobFolder itself refuses a link or another mount.
        if (markedUnsavedFor(id, store))
            removeJobFolder(id);
    }
}
} // namespace

void Morvantix::restoreJobQueue()
{
    // A store whose lists are uneven says nothing sure of the jobs it lost,
    // and one read with an error not even that it holds what was read: then
    // no folder is taken for a leftover, nor removed with a job that is not
    // restored (the store keeps every job it holds).
    const QStringList savedIds = queuedJobIds(*this);
    const bool trusted = settingsStoreReadable();
    const bool damaged = dropIncompleteJobs(this, trusted);
    inputPathButtons->clear();
    outputPathButtons->clear();
    logsButtons->clear();

    // The log lines of the restore are laid out once, at its end, and its
    // plain lines reach the pane together; the table gets the rows of the
    // restored jobs at once.
    QTextCursor logLines(ui->LogsOutRTxtBox->document());
    logLines.beginEditBlock();
    openUserLogBatch();
    const QStringList ids = queuedJobIds(*this);
    const QList<bool> keep = restorableJobs(this);
    closeUserLogBatch();
    logLines.endEditBlock();
    keepJobEntries(*this, keep);
    QTableWidget *table = ui->JobQueue;
    table->setRowCount(0);
    table->setRowCount(jobCount());
    for (int i = 0; i < jobCount(); ++i)
        showRestoredJob(this, i, queuedJob(*this, i));
    if (!trusted)
        return;
    removeDroppedJobFolders(ids, keep);
    if (!damaged)
        removeUnqueuedJobFolders(savedIds);
}
