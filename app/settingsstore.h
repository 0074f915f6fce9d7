#pragma once
// The per-user settings store of the program (native format, user scope).
#include <QSettings>
#include <QString>
#include <QVariant>

inline constexpr const char *SettingsOrganization = "Pellwyn";
inline constexpr const char *SettingsApplication = "Morvantix";

// Every write opens its own settings object and writes one key.
void writeSetting(const QString &key, const QVariant &value);
// Reads one key through its own settings object.
QVariant readSetting(const QString &key, const QVariant &defaultValue = QVariant());
