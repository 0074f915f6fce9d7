// A job's id and its folder: making a new one with its mark, the marks that
// go once the store holds their jobs, the folders that go once no store
// names their jobs, and the leftovers a start may prove to be nobody's.
#include "queue/jobfolders.h"

#include "app/settingsstore.h"
#include "engine/jobpaths.h"
#include "platform/filesystem.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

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

// The jobs taken out of the queue whose folders wait for a save of the store
// without them.
QSet<QString> &foldersAwaitingSave()
{
    static QSet<QString> ids;
    return ids;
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

// The folder of job `id`, which is to go, is marked so for this store
// before the save that drops the job: a program ended once that save is
// made, before the folder went, leaves a folder the next start removes.
// A folder that is not there (a job that copies its video has none) or
// that the program does not enter gets no mark.
void markForRemoval(const QString &id)
{
    const QString folder = jobFilePath(JobFile::Folder, id);
    if (!ownJobFolder(folder))
        return;
    QFile mark(removalMarkPath(id, settingsStorePath()));
    if (mark.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        mark.close();
}

// A job taken out of the queue is there again, or still (another job with
// its id): its folder stays, and no longer says it is to go.
void unmarkForRemoval(const QString &id, const QString &store)
{
    const QString mark = removalMarkPath(id, store);
    if (isMarkFile(mark))
        QFile::remove(mark);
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
    markedJobFolders().remove(id);
    const QString folder = jobFilePath(JobFile::Folder, id);
    if (!ownJobFolder(folder))
        return;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString file = dir.filePath(name);
        if ((isJobFileName(id, name) || isRemovalMarkName(id, name)) && !platform::isLink(file)
            && QFileInfo(file).isFile() && platform::onSameMount(file, folder))
            QFile::remove(file);
    }
    // Only an empty folder goes.
    QDir().rmdir(folder);
}

void removeJobFolderOnceSaved(const QString &id)
{
    if (!foldersAwaitingSave().contains(id))
        markForRemoval(id);
    foldersAwaitingSave().insert(id);
}

void removeFoldersOfSavedRemovals(const QStringList &queuedIds)
{
    if (foldersAwaitingSave().isEmpty())
        return;
    const QSet<QString> stay(queuedIds.cbegin(), queuedIds.cend());
    const QSet<QString> ids = std::exchange(foldersAwaitingSave(), {});
    const QString store = settingsStorePath();
    for (const QString &id : ids) {
        if (stay.contains(id))
            unmarkForRemoval(id, store);
        else
            removeJobFolder(id);
    }
}

bool jobFoldersAwaitSave()
{
    return !foldersAwaitingSave().isEmpty();
}

void forgetJobFoldersAwaitingSave()
{
    foldersAwaitingSave().clear();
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
// same store was to hold and never held. A folder that carries this store's
// mark of one to go was to go with the save that dropped its job: it goes
// once the store, read without error and holding a queue (an empty one
// too), no longer names the job; one whose job it names keeps everything,
// and loses that mark.
void removeUnqueuedJobFolders(const QStringList &savedIds, bool queueStored)
{
    if (!settingsStoreReadable() || (!queueStored && savedIds.isEmpty()))
        return;
    const QSet<QString> saved(savedIds.cbegin(), savedIds.cend());
    const QString store = settingsStorePath();
    const QDir data(platform::dataFolder());
    const QString prefix = QStringLiteral("job-");
    const QStringList names = data.entryList({prefix + QLatin1Char('*')},
                                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : names) {
        const QString id = name.mid(prefix.size());
        if (!isJobId(id) || foldersAwaitingSave().contains(id))
            continue;
        // removeJobFolder itself refuses a link or another mount.
        if (saved.contains(id))
            unmarkForRemoval(id, store);
        else if ((queueStored && isMarkFile(removalMarkPath(id, store)))
                 || (!savedIds.isEmpty() && markedUnsavedFor(id, store)))
            removeJobFolder(id);
    }
}
