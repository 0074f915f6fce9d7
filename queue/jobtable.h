#pragma once
// The job table's rows. A row shows one job: its id, status and progress as
// text cells, then the three buttons of its files, which belong to the row
// (each carries its row, which its slot reads). The rows are made, moved and
// removed here only (queue/jobtable.cpp), by the table's named columns; the
// job model hands over the texts of its jobs as plain values, and the table
// knows nothing of the model's lists.
#include <QList>
#include <QString>

class Morvantix;

// The texts of a job's row.
struct JobRowTexts
{
    QString id;
    QString status;
    QString progress;
};

// One row more, at the end, with its buttons.
void appendJobRow(Morvantix &w, const JobRowTexts &texts);
// The table holds exactly `rows`, in their order, each with its buttons.
void setJobRows(Morvantix &w, const QList<JobRowTexts> &rows);
// Every row whose entry of `remove` is true goes (the rows past the end of
// `remove` stay), in one pass whatever their number: each with every cell it
// has, in every column of the table, and its buttons. The rows that stay
// keep their order, each with its own cells, and their buttons (in the
// window's button lists, in row order) carry their new rows.
void removeJobRows(Morvantix &w, const QList<bool> &remove);
// Row `row` goes as in removeJobRows; a row the table does not have removes
// nothing.
void removeJobRow(Morvantix &w, int row);
