#include "app/settingsstore.h"

#include "app/settingsfile.h"
#include "platform/filesystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QSet>

#include <optional>

namespace {
SettingsBatch *openBatch = nullptr;
std::function<void(const QString &)> failureReport;
// A failed save is reported once, not again until a save succeeds.
bool saveFailing = false;
bool checkedWrites = true;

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

// Whether a store whose value under a key is `stored` (none: the key is
// not there) already holds `value`, as the store would write it: the
// native store keeps plain values (booleans, numbers) as text, a list of
// texts as a text list (a lone text for a list of one) and an empty list as
// an invalid value.
bool holds(const std::optional<QVariant> &stored, const QVariant &value)
{
    if (!stored)
        return false;
    if (*stored == value)
        return true;
    const int type = value.metaType().id();
    const int storedType = stored->metaType().id();
    if (type == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        if (list.isEmpty())
            return !stored->isValid();
        QStringList texts;
        if (!textsOf(list, &texts))
            return false;
        return (storedType == QMetaType::QStringList && stored->toStringList() == texts)
               || (storedType == QMetaType::QString && texts == QStringList{stored->toString()});
    }
    const bool plain = type == QMetaType::Bool || type == QMetaType::Int
                       || type == QMetaType::QString;
    return plain && storedType == QMetaType::QString && stored->toString() == value.toString();
}

// The values that differ from what the store holds (`stored` gives a key's
// value, none when it is not there), in order; a key given twice keeps both
// entries, so that the last one wins.
template<typename Lookup>
Values changedValues(const Lookup &stored, const Values &values, const Values &pending = {})
{
    QSet<QString> keys;
    for (const auto &entry : pending)
        keys.insert(entry.first);
    Values changed;
    for (const auto &entry : values) {
        if (keys.contains(entry.first) || !holds(stored(entry.first), entry.second)) {
            changed << entry;
            keys.insert(entry.first);
        }
    }
    return changed;
}

auto lookupIn(const QSettings &settings)
{
    return [&settings](const QString &key) -> std::optional<QVariant> {
        if (!settings.contains(key))
            return std::nullopt;
        return settings.value(key);
    };
}

QSettings userStore()
{
    return QSettings(QString::fromLatin1(SettingsOrganization),
                     QString::fromLatin1(SettingsApplication));
}

// ---- the store's own file, as this program last read or wrote it ----

// The keys of the store's file itself: the fallback files that QSettings
// also reads (the organization's file, the system's defaults) are not part
// of it and are never written into it. Kept in memory between saves, with
// the line each key has in the file, so that a save neither reads nor
// decodes the store again; read again whenever the file is no longer the
// one last read or written.
struct OwnStore
{
    QString path;
    platform::FileStamp stamp;
    bool known = false;
    bool readable = true; // false: the file is there and cannot be read
    QMap<QString, QVariant> values;
    QMap<QString, QByteArray> lines; // of the keys encoded so far
};

OwnStore &ownStore()
{
    static OwnStore store;
    const QString path = settingsStorePath();
    const platform::FileStamp stamp = platform::fileStamp(path);
    if (store.known && store.path == path && store.stamp == stamp)
        return store;
    store = OwnStore();
    store.path = path;
    store.stamp = stamp;
    store.known = true;
    if (stamp.exists) {
        QFile file(path);
        store.readable = file.open(QIODevice::ReadOnly);
        if (store.readable) {
            const QSettings own(path, QSettings::IniFormat);
            for (const QString &key : own.allKeys())
                store.values.insert(key, own.value(key));
        }
    }
    return store;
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

// The store's keys written by QSettings itself into a new file beside the
// file the store leads to, read back from the disk and put in its place
// only when they all came back: for the values the file's own encoding does
// not cover.
bool replaceThroughQSettings(const QString &store, const QMap<QString, QVariant> &expected,
                             QString *error)
{
    const QString target = platform::linkedFile(store);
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
    QString why;
    if (!platform::replaceFile(checked, target, &why))
        return fail(why);
    return true;
}

// QSettings keeps what it last read or wrote of a file and reads the file
// again only when its size or time changed: a new store of the same size
// as the one before it gets a time of its own.
void keepTimeDistinct(const QFileInfo &old, const QString &store)
{
    const QFileInfo fresh(store);
    if (!old.exists() || old.size() != fresh.size() || old.lastModified() != fresh.lastModified())
        return;
    QFile file(store);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(old.lastModified().addMSecs(1), QFileDevice::FileModificationTime);
}

// The store's keys with `changes` are encoded as the file QSettings writes
// and written whole (platform::writeFileWhole: a new file beside the one
// the store leads to, forced to the disk, read back and compared byte for
// byte, then renamed over it with its mode and owner): QSettings' own write
// can replace the store with a file that a full disk cut short without
// seeing it. Only the keys that changed are encoded again.
bool replaceStoreFile(OwnStore &store, const Values &changes, QString *error)
{
    if (!store.readable) {
        *error = QStringLiteral("the saved copy could not be read, so it is not replaced");
        return false;
    }
    QMap<QString, QVariant> values = store.values;
    QMap<QString, QByteArray> lines = store.lines;
    for (const auto &entry : changes) {
        values.insert(entry.first, entry.second);
        lines.remove(entry.first);
    }
    bool encoded = true;
    for (auto it = values.cbegin(); it != values.cend() && encoded; ++it) {
        if (lines.contains(it.key()))
            continue;
        QByteArray line;
        encoded = encodeSettingsLine(it.key(), it.value(), &line);
        if (encoded)
            lines.insert(it.key(), line);
    }
    const QFileInfo before(store.path);
    QDir().mkpath(QFileInfo(platform::linkedFile(store.path)).absolutePath());
    const bool saved = encoded
                           ? platform::writeFileWhole(store.path, settingsFileBytes(lines), error)
                           : replaceThroughQSettings(store.path, values, error);
    if (!saved)
        return false;
    keepTimeDistinct(before, store.path);
    store.values = values;
    store.lines = lines;
    store.stamp = platform::fileStamp(store.path);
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

// Writes the changes into a store that is not a file of its own (the
// registry), or with the checks off.
bool storeThroughQSettings(const Values &changes, QString *why)
{
    QSettings current = userStore();
    for (const auto &entry : changes)
        current.setValue(entry.first, entry.second);
    current.sync();
    if (current.status() == QSettings::NoError)
        return true;
    *why = QStringLiteral("the store refused the write");
    return false;
}

// The store's own file, where its saves are checked; none where the store
// is no file or the checks are off (the changes then go through QSettings).
OwnStore *checkedOwnStore()
{
    return platform::settingsStoreIsFile() && checkedWrites ? &ownStore() : nullptr;
}

// Writes the changes into the store, whole or not at all: into its own file
// (`own`, as checkedOwnStore gives it) or through QSettings.
bool storeChanges(const Values &changes, OwnStore *own)
{
    if (changes.isEmpty())
        return true;
    QString why;
    bool saved = false;
    QString path;
    if (own) {
        path = own->path;
        saved = replaceStoreFile(*own, changes, &why);
    } else {
        path = settingsStorePath();
        saved = storeThroughQSettings(changes, &why);
    }
    reportSave(path, saved, why);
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
        const Values changed = changedValues(lookupIn(*openBatch->store), values, openBatch->pending);
        for (const auto &entry : changed)
            openBatch->store->setValue(entry.first, entry.second);
        openBatch->pending += changed;
        return true;
    }
    if (OwnStore *own = checkedOwnStore()) {
        const auto stored = [own](const QString &key) -> std::optional<QVariant> {
            const auto it = own->values.constFind(key);
            if (it == own->values.cend())
                return std::nullopt;
            return it.value();
        };
        return storeChanges(changedValues(stored, values), own);
    }
    const QSettings settings = userStore();
    return storeChanges(changedValues(lookupIn(settings), values), nullptr);
}

void setCheckedStoreWrites(bool checked)
{
    checkedWrites = checked;
}

void setSettingsFailureReport(std::function<void(const QString &)> report)
{
    failureReport = std::move(report);
    saveFailing = false;
}

SettingsBatch::SettingsBatch()
    : outer(openBatch)
{
    if (platform::settingsStoreIsFile()) {
        // A copy of the store in memory: it answers the batch's reads, its
        // own writes included, and never writes a file (no such folder).
        store = std::make_unique<QSettings>(QStringLiteral("/dev/null/morvantix-batch"),
                                            scratchFormat());
        const QSettings current = userStore();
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
    if (!pending.isEmpty())
        storeChanges(pending, checkedOwnStore());
}

QVariant readSetting(const QString &key, const QVariant &defaultValue)
{
    return userStore().value(key, defaultValue);
}

QString settingsStorePath()
{
    return userStore().fileName();
}

bool settingsStoreReadable()
{
    const QSettings settings = userStore();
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
    // The copies a save that was cut off left beside the file the store
    // leads to (and the files QSettings makes beside one it writes): only
    // names the writer gives, which no person would choose.
    const QFileInfo store(platform::linkedFile(settingsStorePath()));
    const QDir folder = store.absoluteDir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString file = folder.filePath(name);
        if (platform::isSiblingTempName(name, store.fileName()) && !platform::isLink(file))
            QFile::remove(file);
    }
}
