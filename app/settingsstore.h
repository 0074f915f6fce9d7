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
