// Removing many jobs at once (clearing the queue): one pass over the per-job
// lists and the job table, whatever the number of jobs removed.
#include "queue/jobmodel.h"

#include "app/mainwindow.h"
#include "forms/mainwindowui.h"
#include "queue/jobfolders.h"

#include <QPushButton>
#include <QSet>
#include <QTableWidget>

namespace {

// The table's rows that stay move up in order: their text items move, the
// buttons stay in their cells, so the first rows keep the buttons they
// have, which already carry their row. The rows left over at the end go
// in one removal.
void keepRows(QTableWidget *table, const QList<bool> &keep)
{
    const int rows = table->rowCount();
    int to = 0;
    for (int from = 0; from < rows; ++from) {
        if (!keep.value(from, true))
            continue;
        if (to != from) {
            for (int column = 0; column < 3; ++column)
                table->setItem(to, column, table->takeItem(from, column));
        }
        ++to;
    }
    if (to < rows)
        table->model()->removeRows(to, rows - to);
}

} // namespace

void removeJobs(Morvantix &w, const QList<bool> &remove)
{
    const int count = w.jobCount();
    if (w.ui->JobQueue->rowCount() != count || remove.size() != count) {
        // Lists out of step with the table: one job at a time, from the end.
        for (int row = int(std::min<qsizetype>(remove.size(), count)) - 1; row >= 0; --row) {
            if (remove.at(row))
                w.removeJobEntries(row);
        }
        return;
    }
    QList<bool> keep(count);
    const QStringList ids = queuedJobIds(w);
    QStringList removedIds;
    for (int row = 0; row < count; ++row) {
        keep[row] = !remove.at(row);
        if (remove.at(row))
            removedIds << ids.at(row);
    }
    if (removedIds.isEmpty())
        return;
    keepJobEntries(w, keep);
    keepRows(w.ui->JobQueue, keep);
    // The buttons of the rows that stay are the first ones of each list.
    for (QList<QPushButton *> *buttons : {w.inputPathButtons, w.outputPathButtons, w.logsButtons})
        buttons->resize(std::min<qsizetype>(buttons->size(), w.ui->JobQueue->rowCount()));

    // The folders go once the store without their jobs is saved; ids saved
    // by older builds may repeat, and a folder still used by a job that
    // stays is kept.
    const QStringList kept = queuedJobIds(w);
    const QSet<QString> remaining(kept.cbegin(), kept.cend());
    for (const QString &id : removedIds) {
        if (!remaining.contains(id))
            removeJobFolderOnceSaved(id);
    }
}
