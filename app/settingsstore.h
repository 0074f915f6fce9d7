#pragma once
// The per-user settings store of the program (native format, user scope).
// Here the store is an INI file, and a write replaces it only with a copy
// that was read back whole from the disk (byte for byte), written through
// the store's links with its mode and owner; a write that cannot be made
// leaves the store as it was. A write holds the store's own keys only, never
// those Qt reads from its fallback files (the organization's file, the
// system's defaults).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

inline constexpr const char *SettingsOrganization = "Pellwyn";
inline constexpr const char *SettingsApplication = "Morvantix";

// Every write opens its own settings object and writes one key. False when
// the store could not take it (it is then as it was).
bool writeSetting(const QString &key, const QVariant &value);
// Writes the keys, in the order given, through one settings object: the
// store is written to disk once for all of them, and not at all when it
// already holds every value. False when the store could not take them (it
// then holds none of them). `whenWritten`, when given, runs once the store's
// new copy holding them is written and checked, just before it replaces the
// store (or when the store holds them already), and not at all when the
// write fails: what it undoes can only ever be undone too early, never too
// late, should the program end in between.
bool writeSettings(const QList<QPair<QString, QVariant>> &values,
                   const std::function<void()> &whenWritten = {});
// Reads one key through its own settings object.
QVariant readSetting(const QString &key, const QVariant &defaultValue = QVariant());

// The store's file (on Windows its registry path).
QString settingsStorePath();
// Called with one error line when a write of the store fails, and not again
// until a write succeeds.
void setSettingsFailureReport(std::function<void(const QString &)> report);
// Starts reading the store's file on a thread of its own, so that QSettings
// has parsed it by the time the preferences and the queue are loaded; what
// that read found counts as the first read of the run (settingsStoreReadable)
// and is taken before any other read or write of the store. Nothing where the
// store is not a file (the registry) or does not exist yet.
void prefetchSettingsStore();
// Whether the store was read without an error in this run (a store that
// does not exist yet is read: it is empty). This is what the program's own
// reads found (QSettings serves a file it parsed before from its memory, and
// reports no error for it then). A store read with an error is not written
// for the rest of the run: every save is refused, and reported as a failed
// one is. A later start that reads it whole (mended) writes it again.
bool settingsStoreReadable();
// Removes what saves that were cut off (a killed program) left beside the
// store: files of the names the writer gives its copies, and no others.
void removeLeftoverStoreCopies();

// Called with one line when the store's own encoding of a save did not read
// back through QSettings as meant (the first save of every run is read back
// so, before it replaces the store): that save and every later one of the
// run are then written by QSettings itself.
void setSettingsNoticeReport(std::function<void(const QString &)> report);

// For tests: `encoder`, when given, encodes the store's lines in place of
// encodeSettingsLine (app/settingsfile.h), and the next save is the first of
// a run again.
using SettingsLineEncoder = std::function<bool(const QString &, const QVariant &, QByteArray *)>;
void injectSettingsEncoding(SettingsLineEncoder encoder);

// For measurements beside the plain write: false makes every write a plain
// QSettings write, as the store was written before it was checked (no copy,
// no read-back); true, the default, the checked write.
void setCheckedStoreWrites(bool checked);

// While one is open (on the GUI thread), writeSetting and writeSettings go
// through its settings object instead of opening their own: the store is read
// once for all of them and written at most once, when the batch closes. For a
// run of reads whose controls write their keys back as they change.
class SettingsBatch
{
public:
    SettingsBatch();
    ~SettingsBatch();
    SettingsBatch(const SettingsBatch &) = delete;
    SettingsBatch &operator=(const SettingsBatch &) = delete;

    QSettings &settings() { return *store; }

private:
    friend bool writeSettings(const QList<QPair<QString, QVariant>> &values,
                              const std::function<void()> &whenWritten);
    std::unique_ptr<QSettings> store;
    // What the batch wrote, for the store when it closes, and what runs once
    // the store holds it.
    QList<QPair<QString, QVariant>> pending;
    QList<std::function<void()>> whenWritten;
    SettingsBatch *outer;
};
