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

#include <future>
#include <optional>

namespace {
SettingsBatch *openBatch = nullptr;
std::function<void(const QString &)> failureReport;
// A failed save is reported once, not again until a save succeeds.
bool saveFailing = false;
bool checkedWrites = true;
std::function<void(const QString &)> noticeReport;

using Values = QList<QPair<QString, QVariant>>;
using WhenWritten = std::function<void()>;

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
    // Of one type first: QVariant finds "true" equal to 1, and "1" to true.
    if (stored->metaType() == value.metaType() && *stored == value)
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

// ---- what the program's reads of the store found ----

// The store that a read of this run found damaged (QSettings gave an error,
// or the file could not be opened), with the file as it was then. It is not
// replaced for the rest of the run: its keys may not all have been read, and
// a save would write the shortened copy over the only whole one.
struct DamagedStore
{
    QString path;
    platform::FileStamp stamp;
};

DamagedStore &damagedStore()
{
    static DamagedStore store;
    return store;
}

bool readWithError(const QSettings &settings, const QString &path)
{
    if (settings.status() != QSettings::NoError)
        return true;
    if (!platform::settingsStoreIsFile() || !QFileInfo::exists(path))
        return false;
    QFile file(path);
    return !file.open(QIODevice::ReadOnly);
}

// ---- the read of the store started before the window needs it ----

// What a read of the store on a thread of its own found: the file, whether
// QSettings gave an error (or the file could not be opened), and the file as
// it was after the read. QSettings keeps what that read parsed for the
// settings objects that read the same unchanged file later, and those report
// no error of it: its own status is taken into what the reads found before
// any read or write of the GUI thread is judged (absorbPrefetchedRead).
struct PrefetchedRead
{
    QString path;
    bool withError = false;
    platform::FileStamp stamp;
};

std::future<PrefetchedRead> &prefetchedRead()
{
    static std::future<PrefetchedRead> read;
    return read;
}

// Waits for a read started by prefetchSettingsStore, if one is under way,
// and notes a damaged store it found (with the file as it was after it: a
// store changed since is read again, whole or not, by the next read).
void absorbPrefetchedRead()
{
    std::future<PrefetchedRead> &read = prefetchedRead();
    if (!read.valid())
        return;
    const PrefetchedRead found = read.get();
    if (found.withError)
        damagedStore() = {found.path, found.stamp};
}

// Notes what one read of the store (`settings`, of the file `path`) found.
// QSettings parses a file again only when it changed since it last did: a
// store found damaged that has not changed since is damaged still, whatever a
// later settings object says of it. Only the read at the start of a run (the
// load of the preferences and the queue) finds a store whole again.
void noteStoreRead(const QSettings &settings, const QString &path, bool startOfRun)
{
    absorbPrefetchedRead();
    DamagedStore &damaged = damagedStore();
    const platform::FileStamp stamp = platform::fileStamp(path);
    if (readWithError(settings, path)) {
        damaged.path = path;
        damaged.stamp = stamp;
    } else if (startOfRun && damaged.path == path && damaged.stamp != stamp) {
        damaged.path.clear();
    }
}

bool readDamaged(const QString &path)
{
    absorbPrefetchedRead();
    return !damagedStore().path.isEmpty() && damagedStore().path == path;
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
    QMap<QString, QVariant> values;
    QMap<QString, QByteArray> lines; // of the keys encoded so far
};

// The file's own lines, kept for the keys whose values QSettings read from
// them, when the file has the form the writer gives it (as QSettings writes
// it): a save then writes those bytes again instead of encoding the values.
void keepLinesOfFile(OwnStore &store, const QByteArray &bytes)
{
    QMap<QString, QByteArray> lines = settingsFileLines(bytes);
    if (lines.keys() == store.values.keys())
        store.lines = std::move(lines);
}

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
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const QSettings own(path, QSettings::IniFormat);
        noteStoreRead(own, path, false);
        // A damaged store is never written (storeChanges): its keys are not kept.
        if (!readDamaged(path)) {
            for (const QString &key : own.allKeys())
                store.values.insert(key, own.value(key));
            keepLinesOfFile(store, bytes);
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
// not cover. `whenWritten` runs once they came back, before the store is
// replaced.
bool replaceThroughQSettings(const QString &store, const QMap<QString, QVariant> &expected,
                             const WhenWritten &whenWritten, QString *error)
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
    if (platform::isReadOnlyFile(target))
        return fail(QStringLiteral("the file is read-only"));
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
    if (whenWritten)
        whenWritten();
    QString why;
    if (!platform::replaceFile(checked, target, &why))
        return fail(why);
    return true;
}

// The size and time of a file, taken when asked (a QFileInfo reads them only
// when first asked for one).
struct FileTimes
{
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
};

FileTimes timesOf(const QString &path)
{
    const QFileInfo info(path);
    return {info.exists(), info.size(), info.lastModified()};
}

// QSettings keeps what it last read or wrote of a file and reads the file
// again only when its size or time changed: a new store of the same size
// as the one before it (`old`, taken before the save) gets a time of its
// own.
void keepTimeDistinct(const FileTimes &old, const QString &store)
{
    const QFileInfo fresh(store);
    if (!old.exists || old.size != fresh.size() || old.modified != fresh.lastModified())
        return;
    QFile file(store);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(old.modified.addMSecs(1), QFileDevice::FileModificationTime);
}

// ---- the file's own encoding, proved once a run ----

// The first save of a run reads its new copy back through QSettings before
// it replaces the store; when that gives other values than were meant, this
// save and every later one of the run are written by QSettings itself.
enum class EncodingProof { Pending,
                           Proved,
                           Refuted };
EncodingProof encodingProof = EncodingProof::Pending;
SettingsLineEncoder injectedEncoder;

bool encodeLine(const QString &key, const QVariant &value, QByteArray *line)
{
    return injectedEncoder ? injectedEncoder(key, value, line) : encodeSettingsLine(key, value, line);
}

// Encodes the lines that `lines` lacks (noting their keys in `encoded`);
// false when a value is not covered.
bool encodeMissingLines(const QMap<QString, QVariant> &values, QMap<QString, QByteArray> &lines,
                        QStringList *encoded)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (lines.contains(it.key()))
            continue;
        QByteArray line;
        if (!encodeLine(it.key(), it.value(), &line))
            return false;
        lines.insert(it.key(), line);
        *encoded << it.key();
    }
    return true;
}

// Whether QSettings reads the lines of `keys` as their values. The new copy
// `written` of the file `store` is read when it holds only such lines;
// otherwise a file of them alone beside it (the other lines are the file's
// own, as QSettings read them).
bool readsBackAs(const QString &store, const QString &written, const QMap<QString, QVariant> &values,
                 const QMap<QString, QByteArray> &lines, const QStringList &keys)
{
    QString file = written;
    QMap<QString, QVariant> expected = values;
    if (keys.size() != lines.size()) {
        QMap<QString, QByteArray> encoded;
        expected.clear();
        for (const QString &key : keys) {
            encoded.insert(key, lines.value(key));
            expected.insert(key, values.value(key));
        }
        file = platform::siblingTempPath(store, QStringLiteral("proof"));
        QFile proof(file);
        const QByteArray bytes = settingsFileBytes(encoded);
        if (!proof.open(QIODevice::WriteOnly | QIODevice::NewOnly) || proof.write(bytes) != bytes.size()
            || !proof.flush()) {
            proof.remove();
            return true; // not refuted: the save goes on
        }
    }
    bool same = false;
    {
        const QSettings back(file, QSettings::IniFormat);
        same = back.status() == QSettings::NoError && holdsExactly(back, expected);
    }
    if (file != written)
        QFile::remove(file);
    return same;
}

void tellEncodingRefuted(const QString &store)
{
    if (noticeReport)
        noticeReport(QStringLiteral("Warning: The settings saved to \"%1\" did not read back as "
                                    "they were meant to be saved. From now on Morvantix saves "
                                    "them through Qt's own settings writer, and reads every "
                                    "save back whole before it keeps it.")
                         .arg(QDir::toNativeSeparators(store)));
}

// The lines written whole as the store's file; on the first save of the run
// read back through QSettings first (and, should that refute the encoding,
// written by QSettings instead).
bool writeEncodedStore(const QString &path, const QMap<QString, QVariant> &values,
                       const QMap<QString, QByteArray> &lines, const QStringList &encoded,
                       const WhenWritten &whenWritten, QString *error)
{
    bool refuted = false;
    const auto beforeReplace = [&](const QString &written, QString *) {
        if (encodingProof == EncodingProof::Pending && !encoded.isEmpty()) {
            refuted = !readsBackAs(platform::linkedFile(path), written, values, lines, encoded);
            encodingProof = refuted ? EncodingProof::Refuted : EncodingProof::Proved;
            if (refuted)
                return false;
        }
        if (whenWritten)
            whenWritten();
        return true;
    };
    if (platform::writeFileWhole(path, settingsFileBytes(lines), error, beforeReplace))
        return true;
    if (!refuted)
        return false;
    tellEncodingRefuted(path);
    return replaceThroughQSettings(path, values, whenWritten, error);
}

// The store's keys with `changes` are encoded as the file QSettings writes
// and written whole (platform::writeFileWhole: a new file beside the one
// the store leads to, forced to the disk, read back and compared byte for
// byte, then renamed over it with its mode and owner): QSettings' own write
// can replace the store with a file that a full disk cut short without
// seeing it. Only the keys that changed are encoded again.
bool replaceStoreFile(OwnStore &store, const Values &changes, const WhenWritten &whenWritten,
                      QString *error)
{
    QMap<QString, QVariant> values = store.values;
    QMap<QString, QByteArray> lines = store.lines;
    for (const auto &entry : changes) {
        values.insert(entry.first, entry.second);
        lines.remove(entry.first);
    }
    QStringList newLines;
    const bool encoded = encodingProof != EncodingProof::Refuted
                         && encodeMissingLines(values, lines, &newLines);
    const FileTimes before = timesOf(store.path);
    QDir().mkpath(QFileInfo(platform::linkedFile(store.path)).absolutePath());
    const bool saved = encoded
                           ? writeEncodedStore(store.path, values, lines, newLines, whenWritten, error)
                           : replaceThroughQSettings(store.path, values, whenWritten, error);
    if (!saved)
        return false;
    keepTimeDistinct(before, store.path);
    store.values = values;
    store.lines = encodingProof != EncodingProof::Refuted ? lines : QMap<QString, QByteArray>();
    store.stamp = platform::fileStamp(store.path);
    return true;
}

// Until when saves stay refused, and what the user can do about it, as the
// store's own state tells: a store read with an error stays as it is for
// the run, a read-only one until it may be written, any other until its disk
// takes the write.
QString saveWayOut(const QString &store)
{
    if (readDamaged(store))
        return QStringLiteral("while Morvantix runs: close it, mend the file or move it elsewhere, "
                              "then start Morvantix again");
    if (platform::settingsStoreIsFile() && platform::isReadOnlyFile(platform::linkedFile(store)))
        return QStringLiteral("while the file is read-only");
    return QStringLiteral("until the disk has room again");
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
                                     "since then are not saved %3.")
                          .arg(QDir::toNativeSeparators(store), why, saveWayOut(store)));
}

// Writes the changes into a store that is not a file of its own (the
// registry), or with the checks off.
bool storeThroughQSettings(const Values &changes, const WhenWritten &whenWritten, QString *why)
{
    QSettings current = userStore();
    noteStoreRead(current, current.fileName(), false);
    if (whenWritten)
        whenWritten();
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
// (`own`, as checkedOwnStore gives it) or through QSettings. A store read
// with an error in this run is not written at all. `whenWritten` runs once
// the store's new copy is written and checked, before it replaces the store
// (and when the store holds every value already).
bool storeChanges(const Values &changes, OwnStore *own, const WhenWritten &whenWritten = {})
{
    const QString path = own ? own->path : settingsStorePath();
    QString why;
    bool saved = false;
    if (readDamaged(path)) {
        why = QStringLiteral("the saved copy could not be read, so it is not replaced");
    } else if (changes.isEmpty()) {
        if (whenWritten)
            whenWritten();
        return true;
    } else if (own) {
        saved = replaceStoreFile(*own, changes, whenWritten, &why);
    } else {
        saved = storeThroughQSettings(changes, whenWritten, &why);
    }
    reportSave(path, saved, why);
    return saved;
}
} // namespace

bool writeSetting(const QString &key, const QVariant &value)
{
    return writeSettings({{key, value}});
}

bool writeSettings(const QList<QPair<QString, QVariant>> &values,
                   const std::function<void()> &whenWritten)
{
    if (openBatch) {
        const Values changed = changedValues(lookupIn(*openBatch->store), values, openBatch->pending);
        for (const auto &entry : changed)
            openBatch->store->setValue(entry.first, entry.second);
        openBatch->pending += changed;
        if (whenWritten)
            openBatch->whenWritten << whenWritten;
        return true;
    }
    if (OwnStore *own = checkedOwnStore()) {
        const auto stored = [own](const QString &key) -> std::optional<QVariant> {
            const auto it = own->values.constFind(key);
            if (it == own->values.cend())
                return std::nullopt;
            return it.value();
        };
        return storeChanges(changedValues(stored, values), own, whenWritten);
    }
    const QSettings settings = userStore();
    return storeChanges(changedValues(lookupIn(settings), values), nullptr, whenWritten);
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

void setSettingsNoticeReport(std::function<void(const QString &)> report)
{
    noticeReport = std::move(report);
}

void injectSettingsEncoding(SettingsLineEncoder encoder)
{
    injectedEncoder = std::move(encoder);
    encodingProof = EncodingProof::Pending;
    // What the store last wrote was encoded otherwise.
    ownStore().lines.clear();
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
        noteStoreRead(current, current.fileName(), true);
        for (const QString &key : current.allKeys())
            store->setValue(key, current.value(key));
    } else {
        store = std::make_unique<QSettings>(QString::fromLatin1(SettingsOrganization),
                                            QString::fromLatin1(SettingsApplication));
        noteStoreRead(*store, store->fileName(), true);
    }
    openBatch = this;
}

SettingsBatch::~SettingsBatch()
{
    openBatch = outer;
    if (pending.isEmpty() && whenWritten.isEmpty())
        return;
    const QList<std::function<void()>> written = whenWritten;
    storeChanges(pending, checkedOwnStore(), [&written] {
        for (const auto &step : written)
            step();
    });
}

QVariant readSetting(const QString &key, const QVariant &defaultValue)
{
    const QSettings settings = userStore();
    noteStoreRead(settings, settings.fileName(), false);
    return settings.value(key, defaultValue);
}

QString settingsStorePath()
{
    if (!platform::settingsStoreIsFile())
        return userStore().fileName();
    // Asked of a settings object of the organization alone, whose file lies
    // beside the store's folder: one opened on the store would parse the
    // store again whenever it changed (after every save).
    const QSettings organization(QString::fromLatin1(SettingsOrganization), QString());
    return QFileInfo(organization.fileName()).absolutePath() + QLatin1Char('/')
           + QLatin1String(SettingsOrganization) + QLatin1Char('/')
           + QLatin1String(SettingsApplication) + QStringLiteral(".conf");
}

void prefetchSettingsStore()
{
    // The registry is read key by key as asked; a file is parsed whole.
    if (!platform::settingsStoreIsFile() || prefetchedRead().valid())
        return;
    const QString path = settingsStorePath();
    if (!QFileInfo::exists(path))
        return;
    prefetchedRead() = std::async(std::launch::async, [path] {
        const QSettings settings(path, QSettings::IniFormat);
        settings.allKeys(); // every section parsed, so its status tells of all of them
        const bool withError = readWithError(settings, path);
        return PrefetchedRead{path, withError, platform::fileStamp(path)};
    });
}

bool settingsStoreReadable()
{
    return !readDamaged(settingsStorePath());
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
