#include "app/settingsstore.h"

#include "platform/filesystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QSet>

namespace {
SettingsBatch *openBatch = nullptr;
std::function<void(const QString &)> failureReport;
// A failed save is reported once, not again until a save succeeds.
bool saveFailing = false;

using Values = QList<QPair<QString, QVariant>>;

QSettings::Format scratchFormat()
{
    // The format of a batch's own settings object: it holds what the batch
    // reads and writes, and never writes a file of its own.
    static const QSettings::Format format = QSettings::registerFormat(
        QStringLiteral("morvantix-batch"),
        [](QIODevice &, QSettings::SettingsMap &) { return true; },
        [](QIODevice &, const QSettings::SettingsMap &) { return false; });
    return format;
}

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

// The values that differ from what `settings` holds, in order; a key given
// twice keeps both entries, so that the last one wins.
Values changedValues(const QSettings &settings, const Values &values, const Values &pending = {})
{
    QSet<QString> keys;
    for (const auto &entry : pending)
        keys.insert(entry.first);
    Values changed;
    for (const auto &entry : values) {
        if (keys.contains(entry.first) || !holds(settings, entry.first, entry.second)) {
            changed << entry;
            keys.insert(entry.first);
        }
    }
    return changed;
}

// ---- the checked replacement of the settings file ----

bool isList(const QVariant &v)
{
    const int type = v.metaType().id();
    return type == QMetaType::QVariantList || type == QMetaType::QStringList;
}

// A value in the form an INI store gives it back: plain values as text, a
// list of one as its value, an empty list as no value.
QVariant readBackForm(const QVariant &value)
{
    if (isList(value)) {
        const QVariantList list = value.toList();
        if (list.isEmpty())
            return QVariant();
        return list.size() == 1 ? readBackForm(list.first()) : value;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value;
    }
}

bool sameReadBack(const QVariant &a, const QVariant &b)
{
    if (a.metaType() == b.metaType() && a == b)
        return true;
    const QVariant x = readBackForm(a);
    const QVariant y = readBackForm(b);
    if (isList(x) || isList(y)) {
        if (!isList(x) || !isList(y))
            return false;
        const QVariantList left = x.toList();
        const QVariantList right = y.toList();
        if (left.size() != right.size())
            return false;
        for (int i = 0; i < left.size(); ++i) {
            if (!sameReadBack(left.at(i), right.at(i)))
                return false;
        }
        return true;
    }
    if (!x.isValid() || !y.isValid())
        return x.isValid() == y.isValid();
    return x == y;
}

bool holdsExactly(const QSettings &settings, const QMap<QString, QVariant> &expected)
{
    const QStringList keys = settings.allKeys();
    if (keys.size() != expected.size())
        return false;
    for (const QString &key : keys) {
        const auto it = expected.constFind(key);
        if (it == expected.cend() || !sameReadBack(settings.value(key), it.value()))
            return false;
    }
    return true;
}

// QSettings keeps what it last read or wrote of a file and reads the file
// again only when its size or time changed: a new store of the same size
// gets a time of its own.
void keepTimeDistinct(const QString &oldFile, const QString &newFile)
{
    const QFileInfo old(oldFile);
    const QFileInfo fresh(newFile);
    if (!old.exists() || old.size() != fresh.size() || old.lastModified() != fresh.lastModified())
        return;
    QFile file(newFile);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(old.lastModified().addMSecs(1), QFileDevice::FileModificationTime);
}

// The store's keys with `changes` are written into a new file beside the
// store, read back from the disk, and put in place of the store only when
// they all came back: QSettings' own write can replace the store with a file
// that a full disk cut short without seeing it.
bool replaceStoreFile(const QSettings &current, const Values &changes, QString *error)
{
    const QString target = current.fileName();
    QMap<QString, QVariant> expected;
    for (const QString &key : current.allKeys())
        expected.insert(key, current.value(key));
    for (const auto &entry : changes)
        expected.insert(entry.first, entry.second);

    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString written = platform::siblingTempPath(target, QStringLiteral("new"));
    const QString checked = platform::siblingTempPath(target, QStringLiteral("check"));
    const auto fail = [&](const QString &why) {
        QFile::remove(written);
        QFile::remove(checked);
        *error = why;
        return false;
    };
    {
        QSettings out(written, QSettings::IniFormat);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            out.setValue(it.key(), it.value());
        out.sync();
        if (out.status() != QSettings::NoError)
            return fail(QStringLiteral("it could not be written"));
    }
    // Read back under another name: under the name it wrote, QSettings would
    // give back what it meant to write, not what the disk holds.
    if (!QFile::rename(written, checked))
        return fail(QStringLiteral("it could not be written"));
    {
        const QSettings back(checked, QSettings::IniFormat);
        if (back.status() != QSettings::NoError || !holdsExactly(back, expected))
            return fail(QStringLiteral("it was not written whole; the disk may be full"));
    }
    keepTimeDistinct(target, checked);
    QString why;
    if (!platform::replaceFile(checked, target, &why))
        return fail(why);
    return true;
}

void reportSave(const QString &store, bool saved, const QString &why)
{
    if (saved) {
        saveFailing = false;
        return;
    }
    if (saveFailing)
        return;
    saveFailing = true;
    if (failureReport)
        failureReport(QStringLiteral("Error: The settings and the job queue could not be saved "
                                     "to \"%1\" (%2). The copy saved before was kept; changes "
                                     "since then are not saved until the disk has room again.")
                          .arg(QDir::toNativeSeparators(store), why));
}

// Writes the changes into the store, whole or not at all.
bool storeChanges(QSettings &current, const Values &changes)
{
    if (changes.isEmpty())
        return true;
    QString why;
    bool saved = false;
    if (platform::settingsStoreIsFile()) {
        saved = replaceStoreFile(current, changes, &why);
    } else {
        for (const auto &entry : changes)
            current.setValue(entry.first, entry.second);
        current.sync();
        saved = current.status() == QSettings::NoError;
        if (!saved)
            why = QStringLiteral("the store refused the write");
    }
    reportSave(current.fileName(), saved, why);
    return saved;
}
} // namespace

bool writeSetting(const QString &key, const QVariant &value)
{
    return writeSettings({{key, value}});
}

bool writeSettings(const QList<QPair<QString, QVariant>> &values)
{
    if (openBatch) {
        const Values changed = changedValues(*openBatch->store, values, openBatch->pending);
        for (const auto &entry : changed)
            openBatch->store->setValue(entry.first, entry.second);
        openBatch->pending += changed;
        return true;
    }
    QSettings settings(QString::fromLatin1(SettingsOrganization),
                       QString::fromLatin1(SettingsApplication));
    return storeChanges(settings, changedValues(settings, values));
}

void setSettingsFailureReport(std::function<void(const QString &)> report)
{
    failureReport = std::move(report);
    saveFailing = false;
}

SettingsBatch::SettingsBatch() : outer(openBatch)
{
    if (platform::settingsStoreIsFile()) {
        // A copy of the store in memory: it answers the batch's reads, its
        // own writes included, and never writes a file (no such folder).
        store = std::make_unique<QSettings>(QStringLiteral("/dev/null/morvantix-batch"),
                                            scratchFormat());
        const QSettings current(QString::fromLatin1(SettingsOrganization),
                                QString::fromLatin1(SettingsApplication));
        for (const QString &key : current.allKeys())
            store->setValue(key, current.value(key));
    } else {
        store = std::make_unique<QSettings>(QString::fromLatin1(SettingsOrganization),
                                            QString::fromLatin1(SettingsApplication));
    }
    openBatch = this;
}

SettingsBatch::~SettingsBatch()
{
    openBatch = outer;
    if (pending.isEmpty())
        return;
    QSettings current(QString::fromLatin1(SettingsOrganization),
                      QString::fromLatin1(SettingsApplication));
    storeChanges(current, pending);
}

QVariant readSetting(const QString &key, const QVariant &defaultValue)
{
    QSettings settings(QString::fromLatin1(SettingsOrganization),
                       QString::fromLatin1(SettingsApplication));
    return settings.value(key, defaultValue);
}

QString settingsStorePath()
{
    return QSettings(QString::fromLatin1(SettingsOrganization),
                     QString::fromLatin1(SettingsApplication))
        .fileName();
}

bool settingsStoreReadable()
{
    const QSettings settings(QString::fromLatin1(SettingsOrganization),
                             QString::fromLatin1(SettingsApplication));
    if (settings.status() != QSettings::NoError)
        return false;
    if (!platform::settingsStoreIsFile() || !QFileInfo::exists(settings.fileName()))
        return true;
    QFile file(settings.fileName());
    return file.open(QIODevice::ReadOnly);
}

void removeLeftoverStoreCopies()
{
    if (!platform::settingsStoreIsFile())
        return;
    const QSettings settings(QString::fromLatin1(SettingsOrganization),
                             QString::fromLatin1(SettingsApplication));
    const QFileInfo store(settings.fileName());
    // The copies a save that was cut off left beside the store (and the
    // temporary files QSettings makes for them).
    const QStringList patterns{store.fileName() + QStringLiteral(".new*"),
                               store.fileName() + QStringLiteral(".check*")};
    QDir folder = store.absoluteDir();
    for (const QString &name : folder.entryList(patterns, QDir::Files | QDir::Hidden))
        folder.remove(name);
}
