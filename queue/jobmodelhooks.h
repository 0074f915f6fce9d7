#pragma once
// What tests change of the job model (queue/jobmodel.h) to reach a store that
// an older build wrote: a per-job list that this build does not have. Only
// tests include it.
#include <QString>
#include <QVariant>
#include <QVariantList>

// Adds a per-job list, stored under `key`, to the end of the lists' table as
// a list added later: `entry` is the entry of every job of a store written
// without it, and of every job added. Its entries are the model's (no field
// of QueuedJob holds them). Add it while no window is open.
void addTestJobList(const QString &key, const QVariant &entry);
// The entries of that list, in row order.
QVariantList testJobListEntries(const QString &key);
// Takes every list addTestJobList added out of the table.
void removeTestJobLists();
