#pragma once
// The per-user settings store of the program (native format, user scope).
// Here the store is an INI file, and a write replaces it only with a copy
// that was read back whole from the disk (byte for byte), written through
// the store's links with its mode and owner; a write that cannot be made
// leaves the store as it was. A write holds the store's own keys only, never
// those Qt reads from its fallback files (the organization's file, the
// system's defaults).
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
// then holds none of them).
bool writeSettings(const QList<QPair<QString, QVariant>> &values);
// Reads one key through its own settings object.
QVariant readSetting(const QString &key, const QVariant &defaultValue = QVariant());

// The store's file (on Windows its registry path).
QString settingsStorePath();
// Called with one error line when a write of the store fails, and not again
// until a write succeeds.
void setSettingsFailureReport(std::function<void(const QString &)> report);
// Whether the store was read without an error (a store that does not exist
// yet is read: it is empty).
bool settingsStoreReadable();
// Removes what saves that were cut off (a killed program) left beside the
// store: files of the names the writer gives its copies, and no others.
void removeLeftoverStoreCopies();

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
    friend bool writeSettings(const QList<QPair<QString, QVariant>> &values);
    std::unique_ptr<QSettings> store;
    // What the batch wrote, for the store when it closes.
    QList<QPair<QString, QVariant>> pending;
    SettingsBatch *outer;
};
