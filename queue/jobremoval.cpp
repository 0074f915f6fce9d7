// Removing many jobs at once (clearing the queue): one pass over the per-job
// lists and one over the job table's rows (queue/jobtable.h), whatever the
// number of jobs removed.
#include "queue/jobmodel.h"

#include "app/mainwindow.h"
#include "queue/jobfolders.h"
#include "queue/jobtable.h"

#include <QSet>

#include <algorithm>

void removeJobs(Morvantix &w, const QList<bool> &remove)
{
    // The lists and the table lose the same entries; an entry past the end
    // of `remove` (or of the lists, should the table have more rows) stays.
    const int count = w.jobCount();
    QList<bool> keep(count);
    QList<bool> removedRows(count);
    const QStringList ids = queuedJobIds(w);
    QStringList removedIds;
    for (int row = 0; row < count; ++row) {
        removedRows[row] = remove.value(row, false);
        keep[row] = !removedRows.at(row);
        if (removedRows.at(row) && row < ids.size())
            removedIds << ids.at(row);
    }
    if (!removedRows.contains(true))
        return;
    keepJobEntries(w, keep);
    removeJobRows(w, removedRows);

    // The folders go once the store without their jobs is saved; ids saved
    // by older builds may repeat, and a folder still used by a job that
    // stays is kept.
    const QStringList kept = queuedJobIds(w);
    const QSet<QString> remaining(kept.cbegin(), kept.cend());
    QStringList going;
    for (const QString &id : removedIds) {
        if (!remaining.contains(id))
            going << id;
    }
    removeJobFoldersOnceSaved(going);
}
