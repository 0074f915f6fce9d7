#include "settingsstore.h"

namespace {
// Whether the store already holds `value` under `key`, as the store would
// write it: the native store keeps plain values (booleans, numbers) as text
// and an empty list as an invalid value.
bool holds(const QSettings &settings, const QString &key, const QVariant &value)
{
    if (!settings.contains(key))
        return false;
    const QVariant stored = settings.value(key);
    if (stored == value)
        return true;
    const int type = value.metaType().id();
    if (type == QMetaType::QVariantList)
        return !stored.isValid() && value.toList().isEmpty();
    const bool plain = type == QMetaType::Bool || type == QMetaType::Int
        || type == QMetaType::QString;
    return plain && stored.metaType().id() == QMetaType::QString
        && stored.toString() == value.toString();
}
} // namespace

void writeSetting(const QString &key, const QVariant &value)
{
    writeSettings({{key, value}});
}

void writeSettings(const QList<QPair<QString, QVariant>> &values)
{
    QSettings settings(QString::fromLatin1(SettingsOrganization),
                       QString::fromLatin1(SettingsApplication));
    // A value the store already holds is not written again: with nothing
    // new, the file is left as it is.
    for (const auto &entry : values) {
        if (!holds(settings, entry.first, entry.second))
            settings.setValue(entry.first, entry.second);
    }
}

QVariant readSetting(const QString &key, const QVariant &defaultValue)
{
    QSettings settings(QString::fromLatin1(SettingsOrganization),
                       QString::fromLatin1(SettingsApplication));
    return settings.value(key, defaultValue);
}
