#include "settingsstore.h"

void writeSetting(const QString &key, const QVariant &value)
{
    QSettings settings(QString::fromLatin1(SettingsOrganization),
                       QString::fromLatin1(SettingsApplication));
    settings.setValue(key, value);
}

QVariant readSetting(const QString &key, const QVariant &defaultValue)
{
    QSettings settings(QString::fromLatin1(SettingsOrganization),
                       QString::fromLatin1(SettingsApplication));
    return settings.value(key, defaultValue);
}
