#pragma once
// The per-user settings store of the program (native format, user scope).
#include <QList>
#include <QPair>
#include <QSettings>
#include <QString>
#include <QVariant>

inline constexpr const char *SettingsOrganization = "Pellwyn";
inline constexpr const char *SettingsApplication = "Morvantix";

// Every write opens its own settings object and writes one key.
void writeSetting(const QString &key, const QVariant &value);
// Writes the keys, in the order given, through one settings object: the
// store is written to disk once for all of them, and not at all when it
// already holds every value.
void writeSettings(const QList<QPair<QString, QVariant>> &values);
// Reads one key through its own settings object.
QVariant readSetting(const QString &key, const QVariant &defaultValue = QVariant());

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

    QSettings &settings() { return store; }

private:
    QSettings store;
    SettingsBatch *outer;
};
