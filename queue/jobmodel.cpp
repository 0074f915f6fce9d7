// The job model: the per-job lists (the table that names them), a job read
// from and written to them, adding and removing a job, and the saved copies
// written to the settings store.
#include "queue/jobmodel.h"

#include "app/mainwindow.h"
#include "app/settingsstore.h"
#include "engine/videoargs.h"
#include "queue/jobfolders.h"
#include "queue/jobmodelhooks.h"
#include "queue/jobtable.h"

#include <QSet>

#include <algorithm>
#include <deque>
#include <tuple>
#include <type_traits>
#include <utility>

namespace {

// ---- the per-job lists ----

// Whether the store holds a queue key: an absent key reads as no value (and
// so does an empty list, as QSettings writes one).
bool isStored(const QVariant &value)
{
    return value.isValid() && !value.isNull();
}

// A stored queue key as a list of variants: absent is empty, a text list
// (as a hand-edited settings file gives back) one entry per text, and a lone
// value a list of one.
QVariantList storedList(const QVariant &value)
{
    if (!isStored(value))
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

// Where a list or a saved copy is held: a member of the window (a list, or
// the window's pointer to one, made and deleted with the window), or a
// process-wide list.
template<typename Member>
struct InWindow
{
    static constexpr bool ByPointer = std::is_pointer_v<Member>;
    using Type = std::remove_pointer_t<Member>;

    Member Morvantix::*member;

    template<typename Window>
    auto &in(Window &w) const
    {
        if constexpr (ByPointer)
            return *(w.*member);
        else
            return w.*member;
    }
    void make(Morvantix &w) const
    {
        if constexpr (ByPointer)
            w.*member = new Type();
    }
    void drop(Morvantix &w) const
    {
        if constexpr (ByPointer) {
            delete (w.*member);
            w.*member = nullptr;
        }
    }
};
template<typename List>
struct ProcessWide
{
    using Type = List;

    List *list;

    template<typename Window>
    List &in(Window &) const
    {
        return *list;
    }
    void make(Morvantix &) const { }
    void drop(Morvantix &) const { }
};

// The entry of a list a test adds (jobmodelhooks.h), held with the list.
struct TestEntry
{
    const QVariant *entry = nullptr;

    constexpr explicit operator bool() const { return entry != nullptr; }
    QVariant operator()() const { return *entry; }
};

// One per-job list, as the table names it: its key in the store, where the
// list and its saved copy are held, and the field of QueuedJob that its
// entries hold (an argument list is held as a variant). A process-wide list
// also names the two functions it changes through (jobmodel.h), `add` and
// `remove`: every change of its entries, one job's or a batch's, goes
// through them. A list added after the first stores were written names
// `later`, which gives the entry that a store written without it gives every
// job (a function; for a list a test adds, its TestEntry); a
// store that lacks one of the others is damaged.
template<typename Holder, typename SavedHolder, typename Field, typename Later = Field (*)()>
struct JobListRow
{
    using List = typename Holder::Type;
    using Entry = typename List::value_type;
    using FieldType = Field;
    // Whether a field of QueuedJob holds its entries: all but a list a test
    // adds.
    static constexpr bool HeldByJob = !std::is_same_v<Later, TestEntry>;

    const char *key;
    Holder holder;
    SavedHolder savedHolder;
    Field QueuedJob::*field; // none when not HeldByJob
    void (*add)(const Entry &) = nullptr;
    void (*remove)(int) = nullptr;
    Later later{}; // none for the lists of the first stores

    QString storeKey() const { return QString::fromLatin1(key); }
    // Whether the store was written without this list (so, before it was
    // added): an absent value of a list added later.
    bool missingFrom(const QVariant &stored) const { return later && !isStored(stored); }
    // The entry of a job of a store written without this list.
    Field laterEntry() const { return later ? Field(later()) : Field(); }
    // The entry of `job` this list holds.
    Field of(const QueuedJob &job) const
    {
        if constexpr (HeldByJob)
            return job.*field;
        else
            return laterEntry();
    }
};

// A list of the window's own (a member, or the window's pointer to it).
template<typename Member, typename Field>
constexpr JobListRow<InWindow<Member>, InWindow<QVariantList>, Field>
jobList(const char *key, Member Morvantix::*list, QVariantList Morvantix::*saved, Field QueuedJob::*field)
{
    return {key, {list}, {saved}, field};
}

// A process-wide list, with the two functions it changes through.
template<typename List, typename Field>
constexpr JobListRow<ProcessWide<List>, InWindow<QVariantList>, Field>
processWideList(const char *key, List &list, QVariantList Morvantix::*saved, Field QueuedJob::*field,
                void (*add)(const typename List::value_type &), void (*remove)(int))
{
    return {key, {&list}, {saved}, field, add, remove};
}

// A list added after the first stores were written, with (the function that
// gives) the entry a store written without it gives every job.
template<typename Row>
constexpr Row addedLater(Row row, decltype(Row::later) entry)
{
    row.later = entry;
    return row;
}

// The lists tests add (jobmodelhooks.h): held here, in the order they were
// added, each a list added later whose entries no field of QueuedJob holds.
struct TestJobList
{
    QByteArray key;
    QVariant entry;
    QVariantList entries;
    QVariantList saved;
};
std::deque<TestJobList> &testJobLists()
{
    static std::deque<TestJobList> lists;
    return lists;
}

// Every per-job list, in the order the store is written: the one place that
// names them. The lists added later follow the ten of the first stores, each
// as addedLater(jobList("key", ...), [] { return entry; }).
const auto &jobListRows()
{
    static constexpr auto rows = std::make_tuple(
        jobList("arguments", &Morvantix::jobVideoArgs, &Morvantix::savedVideoArgs, &QueuedJob::videoArgs),
        jobList("jobid", &Morvantix::jobIds, &Morvantix::savedJobIds, &QueuedJob::id),
        jobList("vs", &Morvantix::jobVsArgs, &Morvantix::savedVsArgs, &QueuedJob::vsArgs),
        jobList("input", &Morvantix::jobInputs, &Morvantix::savedInputs, &QueuedJob::input),
        jobList("output", &Morvantix::jobOutputs, &Morvantix::savedOutputs, &QueuedJob::output),
        jobList("temp", &Morvantix::jobTemps, &Morvantix::savedTemps, &QueuedJob::temp),
        jobList("audargs", &Morvantix::jobAudioArgs, &Morvantix::savedAudioArgs, &QueuedJob::audioArgs),
        jobList("state", &Morvantix::jobStates, &Morvantix::savedStates, &QueuedJob::state),
        processWideList("dur", jobDurations, &Morvantix::savedDurations, &QueuedJob::duration, addJobDuration,
                        removeJobDuration),
        processWideList("fr", jobFrameRates, &Morvantix::savedFrameRates, &QueuedJob::frameRate,
                        addJobFrameRate, removeJobFrameRate));
    return rows;
}

// Visits every row of the table, and last the lists tests add.
template<typename Visit>
void forEachJobListRow(Visit &&visit)
{
    std::apply([&](const auto &...row) { (visit(row), ...); }, jobListRows());
    for (TestJobList &list : testJobLists())
        visit(JobListRow<ProcessWide<QVariantList>, ProcessWide<QVariantList>, QVariant, TestEntry>{
            list.key.constData(), {&list.entries}, {&list.saved}, nullptr, nullptr, nullptr, {&list.entry}});
}

// A row of the table bound to the window `w` (const or not).
template<typename Row, typename Window>
struct JobList
{
    using FieldType = typename Row::FieldType;

    const Row &line;
    Window &w;

    auto &entries() const { return line.holder.in(w); }
    auto &saved() const { return line.savedHolder.in(w); }

    // Entry `row` as the field of a job; an empty one for a row outside the list.
    typename Row::FieldType fieldAt(int row) const
    {
        using Field = typename Row::FieldType;
        if (row < 0 || row >= entries().size())
            return Field();
        if constexpr (std::is_same_v<Field, QStringList> && std::is_same_v<typename Row::Entry, QVariant>)
            return entries().at(row).toStringList();
        else
            return entries().at(row);
    }
    // Sets entry `row`; a row outside the list sets nothing.
    void set(int row, const typename Row::FieldType &value) const
    {
        if (row >= 0 && row < entries().size())
            entries()[row] = typename Row::Entry(value);
    }
    // One entry more, in the list and in its saved copy.
    void append(const typename Row::FieldType &value) const
    {
        const typename Row::Entry entry(value);
        appendEntry(entry);
        saved().append(storedEntry(entry));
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
            appendEntry(entryFromStored<typename Row::Entry>(value));
    }
    // `jobs` entries of a store written without the list, in place of the
    // list's.
    void fill(qsizetype jobs) const
    {
        keepEntries({});
        const typename Row::Entry entry(line.laterEntry());
        for (qsizetype i = 0; i < jobs; ++i)
            appendEntry(entry);
    }
    // The entries whose `keep` entry is true, in order (keepOnly). A
    // process-wide list loses the others one by one from its end, so that
    // each of them moves only the entries kept after it.
    void keepEntries(const QList<bool> &keep) const
    {
        if (!line.remove) {
            keepOnly(entries(), keep);
            return;
        }
        for (int row = int(entries().size()) - 1; row >= 0; --row) {
            if (row >= keep.size() || !keep.at(row))
                line.remove(row);
        }
    }
    void syncSaved() const { saved() = savedCopy(entries()); }

private:
    void appendEntry(const typename Row::Entry &entry) const
    {
        if (line.add)
            line.add(entry);
        else
            entries().append(entry);
    }
    void removeEntry(int row) const
    {
        if (line.remove)
            line.remove(row);
        else
            entries().removeAt(row);
    }
};

// Every per-job list of the window `w`, const or not, in the table's order.
template<typename Window, typename Visit>
void forEachJobList(Window &w, Visit &&visit)
{
    forEachJobListRow([&](const auto &row) { visit(JobList<std::decay_t<decltype(row)>, Window>{row, w}); });
}

// The one list whose entries are `field` of a QueuedJob.
template<typename Window, typename Field, typename Act>
void withJobList(Window &w, Field QueuedJob::*field, Act &&act)
{
    forEachJobList(w, [&](const auto &list) {
        if constexpr (std::is_same_v<typename std::decay_t<decltype(list)>::FieldType, Field>) {
            if (list.line.field == field)
                act(list);
        }
    });
}

// The texts of an entry, for textsOfJob.
void appendTexts(QStringList &texts, const QString &text)
{
    texts << text;
}
void appendTexts(QStringList &texts, const QStringList &list)
{
    texts << list;
}
void appendTexts(QStringList &texts, const QVariant &value)
{
    texts << value.toStringList();
}
void appendTexts(QStringList &, const Duration &) { }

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
    forEachJobList(w, [&](const auto &list) {
        if constexpr (std::decay_t<decltype(list.line)>::HeldByJob)
            job.*list.line.field = list.fieldAt(row);
    });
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
    forEachJobListRow([&](const auto &row) { row.holder.make(w); });
}

void deleteJobLists(Morvantix &w)
{
    forEachJobListRow([&](const auto &row) { row.holder.drop(w); });
}

void loadJobLists(Morvantix &w, const SettingsBatch &settings)
{
    qsizetype jobs = 0;
    forEachJobList(w, [&](const auto &list) {
        list.load(settings.value(list.line.storeKey()));
        jobs = std::max(jobs, list.entries().size());
    });
    // A store written before a list was added holds every job without it.
    forEachJobList(w, [&](const auto &list) {
        if (list.line.missingFrom(settings.value(list.line.storeKey())))
            list.fill(jobs);
    });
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
    forEachJobList(w, [&](const auto &list) {
        const QVariant value = stored.value(list.line.storeKey());
        if (!list.line.missingFrom(value))
            lengths.insert(storedList(value).size());
    });
    return lengths.size() <= 1;
}

void Morvantix::addJobToQueue(const QueuedJob &job, bool save)
{
    appendJobRow(*this, {job.id, job.state, QStringLiteral("0%")});
    forEachJobList(*this, [&](const auto &list) { list.append(list.line.of(job)); });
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
    forEachJobList(w, [&](const auto &list) { values.append({list.line.storeKey(), list.saved()}); });
    return values;
}

QList<QPair<QString, QVariant>> storedJobLists(const QList<QueuedJob> &jobs)
{
    QList<QPair<QString, QVariant>> values;
    forEachJobListRow([&](const auto &row) {
        using Entry = typename std::decay_t<decltype(row)>::Entry;
        QVariantList stored;
        stored.reserve(jobs.size());
        for (const QueuedJob &job : jobs)
            stored << storedEntry(Entry(row.of(job)));
        values.append({row.storeKey(), stored});
    });
    return values;
}

bool storeHoldsJobQueue()
{
    bool holds = true;
    forEachJobListRow([&](const auto &row) { holds = holds && (row.later || settingsStoreHolds(row.storeKey())); });
    return holds;
}

QStringList textsOfJob(const QueuedJob &job)
{
    QStringList texts;
    forEachJobListRow([&](const auto &row) {
        if constexpr (std::decay_t<decltype(row)>::HeldByJob)
            appendTexts(texts, job.*row.field);
    });
    return texts;
}

bool Morvantix::saveJobQueue()
{
    // The queue keys in one write of the store; the new jobs' folders lose
    // their marks just before it replaces the store.
    return writeSettings(savedQueueValues(*this), [this] { removeMarksOfSavedJobs(savedJobIds); });
}

void Morvantix::saveJobStates()
{
    withJobList(*this, &QueuedJob::state, [](const auto &list) {
        list.syncSaved();
        writeSetting(list.line.storeKey(), list.saved());
    });
}

// ---- the lists tests add ----

void addTestJobList(const QString &key, const QVariant &entry)
{
    testJobLists().push_back({key.toLatin1(), entry, {}, {}});
}

QVariantList testJobListEntries(const QString &key)
{
    for (const TestJobList &list : testJobLists()) {
        if (list.key == key.toLatin1())
            return list.entries;
    }
    return {};
}

void removeTestJobLists()
{
    testJobLists().clear();
}
