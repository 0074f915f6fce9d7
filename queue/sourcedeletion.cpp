// Source deletion: a finished job's source goes once no other job of the
// queue may still read that file, under every name finished jobs gave it.
#include "queue/sourcedeletion.h"

#include "app/links.h"
#include "app/mainwindow.h"
#include "engine/ffloader.h"
#include "engine/outputcheck.h"
#include "platform/filesystem.h"
#include "queue/jobmodel.h"
#include "queue/joboutputs.h"
#include "queue/jobrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <algorithm>
#include <utility>

namespace queuerun {

// A name a finished job gave its source, and the file it was (a look at it)
// when that job finished.
struct SourceName
{
    QString path;
    QString jobId;
    platform::FileStamp look;
};

// What source deletion remembers in this run of the program; the window's
// queue run holds it from the first finished job whose source was to go.
class SourceMemory : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // The window's memory, made at its first use.
    static SourceMemory &of(const Morvantix *window);
    // The window's memory; null while nothing was remembered.
    static SourceMemory *find(const Morvantix *window);

    // The names of finished jobs' sources kept while other jobs of the
    // queue read the file.
    QList<SourceName> kept;
    // The names deleted, each by its path as the job named it (cleaned and
    // absolute) and, for a name that was not a link, by the file it was
    // (its canonical path): the id of the job whose source it was.
    QHash<QString, QString> deleted;
    // The sources that a finished job kept as its own (its output check, or
    // the sample video): that file stays under every name for the rest of
    // the run, whichever job reads it later.
    QList<SourceName> keptByTheirJob;
};

SourceMemory *SourceMemory::find(const Morvantix *window)
{
    return window->jobRun->findChild<SourceMemory *>(QString(), Qt::FindDirectChildrenOnly);
}

SourceMemory &SourceMemory::of(const Morvantix *window)
{
    if (SourceMemory *memory = find(window))
        return *memory;
    return *new SourceMemory(window->jobRun);
}

namespace {

// Whether two looks at files found one file: both found one, on one device,
// with one file number. The two names of a hard link are one file; a file
// replaced between the two looks is another.
bool sameDeviceAndFileNumber(const platform::FileStamp &a, const platform::FileStamp &b)
{
    return a.exists && b.exists && a.device == b.device && a.file == b.file;
}

// Whether a job of the queue in this status may still read its files: every
// job but a finished one. It waits or is under way, or it failed or was
// cancelled, and can be reset to run again.
bool mayReadAgain(const QString &status)
{
    return !status.contains(JobFinished);
}

// The ids of the jobs of the queue but the running one that may still read
// the file `file` (looked at just now), in queue order.
QStringList otherReadersOf(const Morvantix *window, const platform::FileStamp &file)
{
    QStringList readers;
    const int self = window->jobRun->row();
    for (int row = 0; row < window->jobCount(); ++row) {
        if (row == self || !mayReadAgain(window->jobStatus(row)))
            continue;
        // Every file it names is looked at as it is (its own temporary video
        // among them, which is never a source): one look at each, no path
        // resolved.
        const QueuedJob reader = queuedJob(*window, row);
        const QStringList names = namedInputFiles(reader);
        if (std::any_of(names.cbegin(), names.cend(), [&](const QString &name) {
                return sameDeviceAndFileNumber(platform::fileStamp(name), file);
            }))
            readers << reader.id;
    }
    return readers;
}

// The line that keeps the source of the finished job `id` for the jobs
// `readers` that still read that file. With one reader it names that job;
// with more, every one of them, and the file stays only if all of them go.
QString keptForReadersLine(const QString &id, const QStringList &readers)
{
    QStringList named;
    for (const QString &reader : readers)
        named << QStringLiteral("job ") + reader;
    const bool one = named.size() == 1;
    const QString last = named.takeLast();
    const QString who = named.isEmpty() ? last : named.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return QStringLiteral("Keeping the source file of job %1: %2 of the queue still %3 it. It is deleted "
                          "when the last job that reads it has finished, unless one of the jobs that read "
                          "it keeps the file as its own source. The file stays if %4 removed from the "
                          "queue, source deletion is turned off or Morvantix is closed first.")
        .arg(id, who, one ? QStringLiteral("reads") : QStringLiteral("read"),
             one ? QStringLiteral("that job is") : QStringLiteral("all those jobs are"));
}

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Why the finished running job's source is kept for what its check found
// (the user-log line); empty when that lets it go.
QString lengthKeptReason(const Morvantix *window, const QString &id)
{
    const OutputVerdict verdict = window->loader->outputVerdict();
    if (!verdict.sourceLengthKnown)
        return QStringLiteral("Keeping the source file of job %1: its length could not be found "
                              "out, so the output could not be checked against it.")
            .arg(id);
    if (!verdict.longerThanSource.isEmpty())
        return QStringLiteral("Keeping the source file of job %1: %2. The output holds frames that "
                              "the source does not show (such as those its edit list hides), so "
                              "only the source plays as it is meant to.")
            .arg(id, verdict.longerThanSource);
    return QString();
}

// Why a name that a look found otherwise than as the file stays.
QString notThatFile(const QString &path, const platform::FileStamp &look)
{
    return QStringLiteral("\"%1\" %2").arg(QDir::toNativeSeparators(path), look.exists ? QStringLiteral("now names another file") : QStringLiteral("is no longer there"));
}

// The line that says why the source of job `id` was not deleted.
QString notDeletedLine(const QString &id, const QString &why)
{
    return QStringLiteral("The source file of job %1 was not deleted: %2.").arg(id, why);
}

// Removes `names`, names of the file `file`, each name itself: a link is
// removed, never the file it leads to. Every name is looked at before any
// goes, since a link is looked at through the names it leads to (a link to
// a link to the file finds the file only while the first link is there),
// and only a name that this look finds as the file goes. A name that
// several jobs gave goes once. Returns, for each name that stays (by its
// path as spelled), why.
QHash<QString, QString> removeNames(SourceMemory &memory, const QList<SourceName> &names,
                                    const platform::FileStamp &file)
{
    struct Look
    {
        SourceName name;
        QString spelled;
        QString canonical;
        platform::FileStamp stamp;
    };
    QList<Look> looks;
    QSet<QString> seen;
    for (const SourceName &name : names) {
        const QString spelled = cleanAbsolute(name.path);
        if (seen.contains(spelled))
            continue;
        seen.insert(spelled);
        const QString canonical = platform::isLink(name.path) ? QString() : QFileInfo(name.path).canonicalFilePath();
        looks << Look{name, spelled, canonical, platform::fileStamp(name.path)};
    }
    QHash<QString, QString> stays;
    for (const Look &look : std::as_const(looks)) {
        if (!sameDeviceAndFileNumber(look.stamp, file)) {
            stays.insert(look.spelled, notThatFile(look.name.path, look.stamp));
            continue;
        }
        QFile name(look.name.path);
        if (!name.remove()) {
            stays.insert(look.spelled, QStringLiteral("\"%1\" could not be deleted (%2)")
                                           .arg(QDir::toNativeSeparators(look.name.path), name.errorString()));
            continue;
        }
        memory.deleted.insert(look.spelled, look.name.jobId);
        if (!look.canonical.isEmpty())
            memory.deleted.insert(look.canonical, look.name.jobId);
    }
    return stays;
}

// The ids of the jobs that gave `names`, each once, in their order.
QStringList ownersOf(const QList<SourceName> &names)
{
    QStringList owners;
    for (const SourceName &name : names) {
        if (!owners.contains(name.jobId))
            owners << name.jobId;
    }
    return owners;
}

// What becomes of the finished job's own source when it is the file at hand.
enum class OwnSource {
    OtherFile, // the job read this file, but its source is another
    Goes,      // its source, which the job lets go
    Kept,      // its source, which the job keeps (its output check, or the sample video)
};

// The finished running job `job` read the file `file` (looked at just now).
// The names finished jobs gave this file as their source, its own among
// them when it goes, are kept while another job of the queue may read the
// file; otherwise they go, unless the job keeps this file as its own source.
void settleFile(Morvantix *window, SourceMemory &memory, const QueuedJob &job,
                const platform::FileStamp &file, OwnSource own)
{
    // The names kept for this file, in the order they were kept (each is
    // looked at again before it goes).
    QList<SourceName> names;
    QList<SourceName> otherFiles;
    for (SourceName &name : std::exchange(memory.kept, {})) {
        if (sameDeviceAndFileNumber(name.look, file))
            names << name;
        else
            otherFiles << name;
    }
    memory.kept = otherFiles;
    const bool ownGoes = own == OwnSource::Goes;
    const SourceName ownName{job.input, job.id, file};
    if (own == OwnSource::Kept)
        memory.keptByTheirJob << ownName;
    // A file a job kept as its own source stays, under the names of the
    // jobs that finished before it and after it alike.
    const auto keeper = std::find_if(memory.keptByTheirJob.cbegin(), memory.keptByTheirJob.cend(),
                                     [&](const SourceName &k) { return sameDeviceAndFileNumber(k.look, file); });
    if (keeper != memory.keptByTheirJob.cend()) {
        if (ownGoes)
            names.prepend(ownName);
        // A name that leads elsewhere now, or nowhere, is no longer its
        // source: it is forgotten.
        names.removeIf([&](const SourceName &name) {
            return !sameDeviceAndFileNumber(platform::fileStamp(name.path), file);
        });
        for (const QString &owner : ownersOf(names)) {
            if (owner != keeper->jobId)
                window->userLog(QStringLiteral("Keeping the source file of job %1 as well: it is the "
                                               "same file as the source of job %2, which is kept.")
                                    .arg(owner, keeper->jobId));
        }
        return;
    }
    if (names.isEmpty() && !ownGoes)
        return;
    if (const QStringList readers = otherReadersOf(window, file); !readers.isEmpty()) {
        if (ownGoes) {
            window->userLog(keptForReadersLine(job.id, readers));
            names << ownName;
        }
        memory.kept << names;
        return;
    }
    // The job's own name goes first, and is said first. Each job's line says
    // what became of its name: deleted, or why it stays.
    if (ownGoes)
        names.prepend(ownName);
    const QHash<QString, QString> stays = removeNames(memory, names, file);
    QSet<QString> said;
    for (const SourceName &name : std::as_const(names)) {
        if (said.contains(name.jobId))
            continue;
        said.insert(name.jobId);
        const QString spelled = cleanAbsolute(name.path);
        if (stays.contains(spelled))
            window->userLog(notDeletedLine(name.jobId, stays.value(spelled)));
        else if (name.jobId == job.id)
            window->userLog(QStringLiteral("Deleting source file for job %1").arg(name.jobId));
        else
            window->userLog(QStringLiteral("Deleting source file for job %1: job %2, the last job that "
                                           "read it, has finished.")
                                .arg(name.jobId, job.id));
    }
}

} // namespace

void deleteFinishedSources(Morvantix *window)
{
    const QueuedJob job = runningJob(*window);
    // What each file the job read is, before any of them goes.
    QList<platform::FileStamp> reads;
    for (const QString &file : jobInputFiles(job))
        reads << platform::fileStamp(file);
    const platform::FileStamp source = reads.constFirst();
    OwnSource own = OwnSource::Goes;
    if (const QString kept = lengthKeptReason(window, job.id); !kept.isEmpty()) {
        window->userLog(kept);
        own = OwnSource::Kept;
    } else if (job.input.contains(sampleClipPath())) {
        window->userLog(QStringLiteral("Aborting source file deletion for job %1 since the source "
                                       "video is the sample video.")
                            .arg(job.id));
        own = OwnSource::Kept;
    } else if (!source.exists) {
        // Gone since its output was checked: there is nothing to delete.
        window->userLog(notDeletedLine(job.id, notThatFile(job.input, source)));
    }
    SourceMemory &memory = SourceMemory::of(window);
    QList<platform::FileStamp> settled;
    for (const platform::FileStamp &file : std::as_const(reads)) {
        const auto sameAsFile = [&](const platform::FileStamp &s) { return sameDeviceAndFileNumber(s, file); };
        if (!file.exists || std::any_of(settled.cbegin(), settled.cend(), sameAsFile))
            continue;
        settled << file;
        settleFile(window, memory, job, file, sameDeviceAndFileNumber(file, source) ? own : OwnSource::OtherFile);
    }
}

namespace {

// The job of the queue whose source deletion removed the file that `path`
// names, in this run of the program: by the path as spelled, or by the file
// a link at `path` still names; empty when the program did not delete it.
QString sourceDeletedFor(const Morvantix *window, const QString &path)
{
    const SourceMemory *memory = SourceMemory::find(window);
    if (!memory)
        return QString();
    const QString spelled = cleanAbsolute(path);
    if (memory->deleted.contains(spelled))
        return memory->deleted.value(spelled);
    return platform::isLink(path) ? memory->deleted.value(QDir::cleanPath(platform::linkedFile(path))) : QString();
}

} // namespace

QString missingInputReason(const Morvantix *window, const QueuedJob &job)
{
    const QStringList files = jobInputFiles(job);
    for (const QString &file : files) {
        if (platform::fileExists(file))
            continue;
        const QString what = file == files.constFirst() ? QStringLiteral("source video")
                                                        : QStringLiteral("input file");
        const QString head = QStringLiteral("Job %1 cannot be reset: its %2 \"%3\"")
                                 .arg(job.id, what, QDir::toNativeSeparators(file));
        const QString by = sourceDeletedFor(window, file);
        if (by.isEmpty())
            return head + QStringLiteral(" is missing. Restore the file, then reset the job.");
        return head
               + QStringLiteral(" no longer exists: Morvantix deleted it after the successful encode "
                                "of %1, as source deletion is on.")
                     .arg(by == job.id ? QStringLiteral("the job") : QStringLiteral("job ") + by);
    }
    return QString();
}

} // namespace queuerun

#include "sourcedeletion.moc"
