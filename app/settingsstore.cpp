#include "app/settingsstore.h"

namespace {
SettingsBatch *openBatch = nullptr;

// The texts of a list that holds only texts.
bool textsOf(const QVariantList &list, QStringList *texts)
{
    for (const QVariant &v : list) {
        if (v.metaType().id() != QMetaType::QString)
            return false;
        *texts << v.toString();
    }
    return true;
}

// Whether the store already holds `value` under `key`, as the store would
// write it: the native store keeps plain values (booleans, numbers) as text,
// a list of texts as a text list (a lone text for a list of one) and an
// empty list as an invalid value.
bool holds(const QSettings &settings, const QString &key, const QVariant &value)
{
    if (!settings.contains(key))
        return false;
    const QVariant stored = settings.value(key);
    if (stored == value)
        return true;
    const int type = value.metaType().id();
    const int storedType = stored.metaType().id();
    if (type == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        if (list.isEmpty())
            return !stored.isValid();
        QStringList texts;
        if (!textsOf(list, &texts))
            return false;
        return (storedType == QMetaType::QStringList && stored.toStringList() == texts)
            || (storedType == QMetaType::QString && texts == QStringList{stored.toString()});
    }
    const bool plain = type == QMetaType::Bool || type == QMetaType::Int
        || type == QMetaType::QString;
    return plain && storedType == QMetaType::QString && stored.toString() == value.toString();
}
} // namespace

void writeSetting(const QString &key, const QVariant &value)
{
    writeSettings({{key, value}});
}

namespace {
// A value the store already holds is not written again: with nothing new,
// the file is left as it is.
void writeChanged(QSettings &settings, const QList<QPair<QString, QVariant>> &values)
{
    for (const auto &entry : values) {
        if (!holds(settings, entry.first, entry.second))
            settings.setValue(entry.first, entry.second);
    }
}
} // namespace

void writeSettings(const QList<QPair<QString, QVariant>> &values)
{
    if (openBatch) {
        writeChanged(openBatch->settings(), values);
        return;
    }
    QSettings settings(QString::fromLatin1(SettingsOrganization),
                       QString::fromLatin1(SettingsApplication));
    writeChanged(settings, values);
}

SettingsBatch::SettingsBatch()
    : store(QString::fromLatin1(SettingsOrganization), QString::fromLatin1(SettingsApplication)),
      outer(openBatch)
{
    openBatch = this;
}

SettingsBatch::~SettingsBatch()
{
    openBatch = outer;
}

QVariant readSetting(const QString &key, const QVariant &defaultValue)
{
    QSettings settings(QString::fromLatin1(SettingsOrganization),
                       QString::fromLatin1(SettingsApplication));
    return settings.value(key, defaultValue);
}
