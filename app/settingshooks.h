#pragma once
// What tests and benches change of the settings store (app/settingsstore.h,
// app/settingsread.h) to reach the cases a user meets only by chance. Only
// tests and benches include it.
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>

// `step`, when given, runs in every try of a read of the store's file (the
// start's: no save reads it) right after the file was opened, or found
// gone, with the try's number (0 first). Set it while no read runs.
void injectStoreReadStep(std::function<void(int)> step);

// `encoder`, when given, encodes the store's lines in place of
// encodeSettingsLine (app/settingsfile.h), and the next save is the first of
// a run again.
using SettingsLineEncoder = std::function<bool(const QString &, const QVariant &, QByteArray *)>;
void injectSettingsEncoding(SettingsLineEncoder encoder);

// Whether no read started by prefetchSettingsStore is still under way.
bool settingsStorePrefetched();

// For measurements beside the plain write: false makes every write a plain
// QSettings write, as the store was written before it was checked (no copy,
// no read-back); true, the default, the checked write.
void setCheckedStoreWrites(bool checked);
