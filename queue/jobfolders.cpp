// A job's id and its folder: making a new one with its mark, the marks that
// go once the store holds their jobs, the folders that go once no store
// names their jobs, and the leftovers a start may prove to be nobody's.
#include "queue/jobfolders.h"

#include "app/settingsstore.h"
#include "engine/jobpaths.h"
#include "platform/filesystem.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// The jobs whose folders this run made with their unsaved mark, until the
// store holds them.
QSet<QString> &markedJobFolders()
{
    static QSet<QString> ids;
    return ids;
}

// The folders of jobs taken out of the queue, from the note to their removal,
// and the list of them kept beside the data folder's job folders.
struct Removals
{
    QSet<QString> awaitingSave; // noted; the store still names them
    QStringList going;          // saved away; removed a few at a time
    QSet<QString> listed;       // what the list on disk names
    bool listRead = false;      // `listed` holds this store's list
    bool sliceDue = false;      // a turn of removals is posted
};

Removals &removals()
{
    static Removals r;
    return r;
}

// Whether `mark` is a file of its own (not a link).
bool isMarkFile(const QString &mark)
{
    return !mark.isEmpty() && !platform::isLink(mark) && QFileInfo(mark).isFile();
}

// Whether the folder of job `id` carries the mark of a job that `store`
// was to hold and never came to hold.
bool markedUnsavedFor(const QString &id, const QString &store)
{
    return isMarkFile(unsavedMarkPath(id, store));
}

const QLatin1String UnsavedMarkInfix(".unsaved-");
const QLatin1String RemovalMarkInfix(".removed-");

// The mark of a job folder that is to go once `store` no longer names its
// job: the empty file "<id>.removed-" and the same 16 hexadecimal digits of
// the store's path as its unsaved mark (unsavedMarkPath).
QString removalMarkPath(const QString &id, const QString &store)
{
    const QString unsaved = unsavedMarkPath(id, store);
    const qsizetype at = unsaved.lastIndexOf(UnsavedMarkInfix);
    if (at < 0)
        return QString();
    return unsaved.left(at) + RemovalMarkInfix + unsaved.mid(at + UnsavedMarkInfix.size());
}

// Whether `name` is the name of a removal mark of job `id`, for any store.
bool isRemovalMarkName(const QString &id, const QString &name)
{
    if (!isJobId(id) || !name.startsWith(id + RemovalMarkInfix))
        return false;
    const QStringView digits = QStringView(name).mid(id.size() + RemovalMarkInfix.size());
    return digits.size() == 16
           && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) {
                  return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                         || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
              });
}

// Whether the program may enter the folder of job `id`: a folder of its
// own (no link) on the data folder's mount.
bool ownJobFolder(const QString &folder)
{
    // Asked first whether it is a folder at all: most jobs that copy their
    // video have none.
    return !folder.isEmpty() && QFileInfo(folder).isDir() && !platform::isLink(folder)
           && platform::onSameMount(folder, platform::dataFolder());
}

// An older build's mark of a folder to go, of a job the store names: the
// folder stays, and no longer says it is to go.
void unmarkForRemoval(const QString &id, const QString &store)
{
    const QString mark = removalMarkPath(id, store);
    if (isMarkFile(mark))
        QFile::remove(mark);
}

// Removes `file`, one of the program's in the job folder `folder`, unless it
// is a mount point or on another mount (a link itself, not what it leads
// to, would go).
void removeOwnFile(const QString &file, const QString &folder)
{
    if (platform::onSameMount(file, folder))
        QFile::remove(file);
}

// The folder of job `id`, as removeJobFolder says.
void removeFolderFiles(const QString &id)
{
    markedJobFolders().remove(id);
    const QString folder = jobFilePath(JobFile::Folder, id);
    if (!ownJobFolder(folder))
        return;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden
                                            | QDir::System | QDir::NoDotAndDotDot);
    // An older build's mark of a folder to go goes last, with the folder: a
    // program ended in between leaves it marked.
    QStringList marks;
    for (const QString &name : names) {
        if (isRemovalMarkName(id, name))
            marks << name;
        else if (isJobFileName(id, name))
            removeOwnFile(dir.filePath(name), folder);
    }
    for (const QString &name : marks)
        removeOwnFile(dir.filePath(name), folder);
    // Only an empty folder goes.
    QDir().rmdir(folder);
}

// ---- the list of folders to go ----

// The list of the folders to go once `store` no longer names their jobs:
// data folder + "\jobs.removed-" + the digits of the store's unsaved mark.
QString removalListPath(const QString &store)
{
    const QString mark = removalMarkPath(QStringLiteral("0"), store);
    const qsizetype at = mark.lastIndexOf(RemovalMarkInfix);
    if (at < 0)
        return QString();
    return platform::joinPath(platform::dataFolder(), QStringLiteral("\\jobs"))
           + mark.mid(at);
}

// The list as this run knows it, read from the disk the first time.
QSet<QString> &listedRemovals()
{
    Removals &r = removals();
    if (r.listRead)
        return r.listed;
    r.listRead = true;
    r.listed.clear();
    const QString path = removalListPath(settingsStorePath());
    QFile list(path);
    if (path.isEmpty() || platform::isLink(path) || !list.open(QIODevice::ReadOnly))
        return r.listed;
    for (const QByteArray &line : list.readAll().split('\n')) {
        const QString id = QString::fromLatin1(line.trimmed());
        if (isJobId(id))
            r.listed.insert(id);
    }
    return r.listed;
}

// Writes the list whole in one step (it is removed once it names none).
// False when it could not be written.
bool writeRemovalList()
{
    const QString path = removalListPath(settingsStorePath());
    if (path.isEmpty() || platform::isLink(path))
        return false;
    QStringList ids(listedRemovals().cbegin(), listedRemovals().cend());
    if (ids.isEmpty())
        return !QFileInfo(path).isFile() || QFile::remove(path);
    ids.sort();
    const QByteArray bytes = ids.join(QLatin1Char('\n')).toLatin1() + '\n';
    // A write that fails (no room) is caught here: QSaveFile alone would put
    // a cut file in place.
    QSaveFile list(path);
    if (!list.open(QIODevice::WriteOnly) || list.write(bytes) != bytes.size() || !list.flush()) {
        list.cancelWriting();
        return false;
    }
    return list.commit();
}

// A list that cannot be written (a full disk) leaves each folder it would
// name an empty mark of its own, which takes no room: the folder of job
// `id`, of the program's own, gets "<id>.removed-" and the digits of this
// store's unsaved mark, which a start honours as it honours the list.
void markForRemoval(const QString &id)
{
    const QString folder = jobFilePath(JobFile::Folder, id);
    if (!ownJobFolder(folder))
        return;
    QFile mark(removalMarkPath(id, settingsStorePath()));
    if (mark.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        mark.close();
}

// ---- the removals after a save ----

// About a frame's time of removals at a turn of the event loop, so that the
// window paints and takes input between them.
constexpr qint64 RemovalTurnNs = 8 * 1000 * 1000;

void removeSomeFolders();

void postRemovals()
{
    Removals &r = removals();
    if (r.sliceDue || r.going.isEmpty() || !qApp)
        return;
    r.sliceDue = true;
    QTimer::singleShot(0, qApp, removeSomeFolders);
}

// A few folders go; each leaves the list once it went (a program ended
// meanwhile leaves the list naming it, and every one still to go). The
// list is written again once none is left to go.
void removeSomeFolders()
{
    Removals &r = removals();
    r.sliceDue = false;
    if (r.going.isEmpty())
        return;
    QElapsedTimer turn;
    turn.start();
    while (!r.going.isEmpty() && turn.nsecsElapsed() < RemovalTurnNs) {
        const QString id = r.going.takeFirst();
        removeFolderFiles(id);
        listedRemovals().remove(id);
    }
    if (r.going.isEmpty())
        writeRemovalList();
    else
        postRemovals();
}

// The folders this store's list names: those of jobs the store names leave
// the list; the others go as after a save, when the store holds a queue.
// Those noted for the save that follows the start wait for it.
void goListedFolders(const QSet<QString> &saved, bool queueStored)
{
    Removals &r = removals();
    bool unlisted = false;
    const QSet<QString> listed = listedRemovals();
    for (const QString &id : listed) {
        if (r.awaitingSave.contains(id))
            continue;
        if (saved.contains(id))
            unlisted = listedRemovals().remove(id) || unlisted;
        else if (queueStored)
            r.going << id;
    }
    if (unlisted)
        writeRemovalList();
    postRemovals();
}

} // namespace

// ---- ids ----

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

// ---- removing a folder ----

void removeJobFolder(const QString &id)
{
    removeFolderFiles(id);
    // Gone with its job unsaved (an add the store refused): no longer to go.
    Removals &r = removals();
    r.awaitingSave.remove(id);
    r.going.removeAll(id);
    if (listedRemovals().remove(id))
        writeRemovalList();
}

void removeJobFoldersOnceSaved(const QStringList &ids)
{
    Removals &r = removals();
    QStringList listed;
    for (const QString &id : ids) {
        if (!isJobId(id))
            continue;
        r.awaitingSave.insert(id);
        if (!listedRemovals().contains(id)) {
            listedRemovals().insert(id);
            listed << id;
        }
    }
    if (!listed.isEmpty() && !writeRemovalList()) {
        for (const QString &id : listed)
            markForRemoval(id);
    }
}

void removeJobFolderOnceSaved(const QString &id)
{
    removeJobFoldersOnceSaved({id});
}

void removeFoldersOfSavedRemovals(const QStringList &queuedIds)
{
    Removals &r = removals();
    if (r.awaitingSave.isEmpty())
        return;
    const QSet<QString> stay(queuedIds.cbegin(), queuedIds.cend());
    const QSet<QString> ids = std::exchange(r.awaitingSave, {});
    bool unlisted = false;
    for (const QString &id : ids) {
        if (stay.contains(id))
            unlisted = listedRemovals().remove(id) || unlisted;
        else
            r.going << id;
    }
    if (unlisted)
        writeRemovalList();
    postRemovals();
}

bool jobFoldersAwaitSave()
{
    return !removals().awaitingSave.isEmpty();
}

void forgetJobFoldersAwaitingSave()
{
    Removals &r = removals();
    r.awaitingSave.clear();
    r.going.clear();
    r.listed.clear();
    r.listRead = false;
}

// ---- a new folder and its mark ----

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

// A program ended between this and the store's replacement leaves a folder
// without its mark, which no start takes for a leftover; never a store that
// holds a job whose folder still says it was never saved.
void removeMarksOfSavedJobs(const QVariantList &savedIds)
{
    if (markedJobFolders().isEmpty())
        return;
    const QString store = settingsStorePath();
    for (const QVariant &saved : savedIds) {
        const QString id = saved.toString();
        if (!markedJobFolders().remove(id))
            continue;
        const QString mark = unsavedMarkPath(id, store);
        if (!mark.isEmpty())
            platform::removeFileDurably(mark);
    }
}

// ---- leftovers ----

// A job folder that no saved job names may be what a program ended between
// making the folder and saving the queue left behind, but the data folder
// serves every store (another config folder, a store moved away for a
// moment): a folder goes only on proof that no store can name it. The store
// was read without error and names jobs (a store that is missing or empty
// says nothing of them), and the folder carries the mark of a job that this
// same store was to hold and never held. A folder that this store's list
// names (or an older build marked so) was to go with the save that dropped
// its job: it goes once the store, read without error and holding a queue
// (an empty one too), no longer names the job; one whose job it names
// keeps everything, and leaves the list.
void removeUnqueuedJobFolders(const QStringList &savedIds, bool queueStored)
{
    if (!settingsStoreReadable() || (!queueStored && savedIds.isEmpty()))
        return;
    const QSet<QString> saved(savedIds.cbegin(), savedIds.cend());
    const QString store = settingsStorePath();
    goListedFolders(saved, queueStored);
    const QDir data(platform::dataFolder());
    const QString prefix = QStringLiteral("job-");
    const QStringList names = data.entryList({prefix + QLatin1Char('*')},
                                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : names) {
        const QString id = name.mid(prefix.size());
        if (!isJobId(id) || removals().awaitingSave.contains(id) || listedRemovals().contains(id))
            continue;
        // removeJobFolder itself refuses a link or another mount.
        if (saved.contains(id))
            unmarkForRemoval(id, store);
        else if ((queueStored && isMarkFile(removalMarkPath(id, store)))
                 || (!savedIds.isEmpty() && markedUnsavedFor(id, store)))
            removeJobFolder(id);
    }
}
