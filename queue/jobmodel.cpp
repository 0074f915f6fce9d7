// The job model: the per-job lists (the table that names them), a job read
// from and written to them, adding and removing a job, and the saved copies
// written to the settings store.
#include "queue/jobmodel.h"

#include "app/mainwindow.h"
#include "app/settingsstore.h"
#include "engine/videoargs.h"
#include "queue/jobfolders.h"
#include "queue/jobtable.h"

#include <QSet>

#include <algorithm>
#include <type_traits>
#include <utility>

namespace {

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

// The entries of `list` whose `keep` entry is true, in order; those past
// the end of `keep` go too.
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

// One per-job list: its key in the store, the list (or the window's pointer
// to it), its saved copy and the field of QueuedJob that its entries hold
// (an argument list is held as a variant). A process-wide list also names
// the two functions it changes through (jobmodel.h), `add` and `remove`:
// every change of its entries, one job's or a batch's, goes through them.
template<typename Holder, typename Saved, typename Field>
struct JobList
{
    using List = std::remove_cv_t<std::remove_pointer_t<std::remove_cv_t<Holder>>>;
    using Entry = typename List::value_type;
    using FieldType = Field;
    static constexpr bool HeldByPointer = std::is_pointer_v<std::remove_cv_t<Holder>>;

    const char *key;
    Holder &holder;
    Saved &saved;
    Field QueuedJob::*field;
    void (*add)(const Entry &) = nullptr;
    void (*remove)(int) = nullptr;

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
    // One entry more, in the list and in its saved copy.
    void append(const Field &value) const
    {
        const Entry entry(value);
        appendEntry(entry);
        saved.append(storedEntry(entry));
    }
    // Entry `row` goes; a row outside the list removes nothing.
    void removeAt(int row) const
    {
        if (row >= 0 && row < entries().size())
            removeEntry(row);
    }
    // The stored entries in place of the list's.
    void load(const QVariant &stored) const
    {
        keepEntries({});
        for (const QVariant &value : storedList(stored))
            appendEntry(entryFromStored<Entry>(value));
    }
    // The entries whose `keep` entry is true, in order (keepOnly). A
    // process-wide list loses the others one by one from its end, so that
    // each of them moves only the entries kept after it.
    void keepEntries(const QList<bool> &keep) const
    {
        if (!remove) {
            keepOnly(entries(), keep);
            return;
        }
        for (int row = int(entries().size()) - 1; row >= 0; --row) {
            if (row >= keep.size() || !keep.at(row))
                remove(row);
        }
    }
    void syncSaved() const { saved = savedCopy(entries()); }

private:
    void appendEntry(const Entry &entry) const
    {
        if (add)
            add(entry);
        else
            entries().append(entry);
    }
    void removeEntry(int row) const
    {
        if (remove)
            remove(row);
        else
            entries().removeAt(row);
    }
};

// A list of the window's own (a member, or the window's pointer to it).
template<typename Holder, typename Saved, typename Field>
JobList<Holder, Saved, Field> jobList(const char *key, Holder &holder, Saved &saved,
                                      Field QueuedJob::*field)
{
    return {key, holder, saved, field};
}

// A process-wide list, with the two functions it changes through.
template<typename Holder, typename Saved, typename Field>
JobList<Holder, Saved, Field> processWideList(const char *key, Holder &holder, Saved &saved,
                                              Field QueuedJob::*field,
                                              void (*add)(const typename Holder::value_type &),
                                              void (*remove)(int))
{
    return {key, holder, saved, field, add, remove};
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
    visit(processWideList("dur", jobDurations, w.savedDurations, &QueuedJob::duration,
                          addJobDuration, removeJobDuration));
    visit(processWideList("fr", jobFrameRates, w.savedFrameRates, &QueuedJob::frameRate,
                          addJobFrameRate, removeJobFrameRate));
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

} // namespace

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
    forgetJobFoldersAwaitingSave();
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
    forEachJobList(w, [&](const auto &list) { list.keepEntries(keep); });
}

JobListLengths jobListLengths(const Morvantix &w)
{
    QList<qsizetype> lengths;
    forEachJobList(w, [&](const auto &list) { lengths << list.entries().size(); });
    return {int(*std::min_element(lengths.cbegin(), lengths.cend())),
            int(*std::max_element(lengths.cbegin(), lengths.cend()))};
}

bool storedJobListsEven(const Morvantix &w, const QMap<QString, QVariant> &stored)
{
    QSet<qsizetype> lengths;
    forEachJobList(w, [&](const auto &list) { lengths.insert(storedList(stored.value(list.storeKey())).size()); });
    return lengths.size() <= 1;
}

void Morvantix::addJobToQueue(const QueuedJob &job, bool save)
{
    appendJobRow(*this, {job.id, job.state, QStringLiteral("0%")});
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
    removeJobRow(*this, row);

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
    return writeSettings(savedQueueValues(*this), [this] { removeMarksOfSavedJobs(savedJobIds); });
}

void Morvantix::saveJobStates()
{
    withJobList(*this, &QueuedJob::state, [](const auto &list) {
        list.syncSaved();
        writeSetting(list.storeKey(), list.saved);
    });
}
