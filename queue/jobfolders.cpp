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

// Whether the folder of job `id` carries the mark of a job that `store`
// was to hold and never came to hold.
bool markedUnsavedFor(const QString &id, const QString &store)
{
    const QString mark = unsavedMarkPath(id, store);
    return !platform::isLink(mark) && QFileInfo(mark).isFile();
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

void removeJobFolderOnceSaved(const QString &id)
{
    foldersAwaitingSave().insert(id);
}

void removeFoldersOfSavedRemovals(const QStringList &queuedIds)
{
    if (foldersAwaitingSave().isEmpty())
        return;
    const QSet<QString> stay(queuedIds.cbegin(), queuedIds.cend());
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
// same store was to hold and never held.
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
