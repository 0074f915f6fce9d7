#include "app/settingsstore.h"

#include "app/settingsfile.h"
#include "app/settingshooks.h"
#include "app/settingsproof.h"
#include "app/settingsread.h"
#include "platform/filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <chrono>
#include <future>
#include <optional>

namespace {
SettingsBatch *openBatch = nullptr;
bool checkedWrites = true;

// What the store tells of its saves, and to whom.
struct Reports
{
    std::function<void(const QString &)> failure;
    std::function<void(const QString &)> notice;
    std::function<void()> saved;
    // A failed save is reported once, not again until a save succeeds.
    bool failing = false;
    SettingsSaveFailure lastFailure;
    // The keys whose values were refused for what they are, each said
    // once until a save of it succeeds.
    QSet<QString> toldUnstorable;
};

Reports &reports()
{
    static Reports told;
    return told;
}

using Values = QList<QPair<QString, QVariant>>;
using WhenWritten = std::function<void()>;
using Lookup = std::function<std::optional<QVariant>(const QString &)>;

// ---- what a store already holds ----

// Whether a store whose value under a key is `stored` (none: the key is
// not there) already holds `value`, as the store would write it and read
// it back (sameReadBack: the native store keeps plain values, booleans
// and numbers of every width, as text, a list of texts as a text list, a
// lone text for a list of one, and an empty list as an invalid value).
bool holds(const std::optional<QVariant> &stored, const QVariant &value)
{
    return stored && sameReadBack(*stored, value);
}

// The values that differ from what the store holds (`stored` gives a key's
// value, none when it is not there), in order; a key given twice keeps both
// entries once one of them differs, so that the last one wins.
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

Lookup lookupIn(const QSettings &settings)
{
    return [&settings](const QString &key) -> std::optional<QVariant> {
        if (!settings.contains(key))
            return std::nullopt;
        return settings.value(key);
    };
}

Lookup lookupIn(const QMap<QString, QVariant> &values)
{
    return [&values](const QString &key) -> std::optional<QVariant> {
        const auto it = values.constFind(key);
        if (it == values.cend())
            return std::nullopt;
        return it.value();
    };
}

QSettings userStore()
{
    return QSettings(QString::fromLatin1(SettingsOrganization),
                     QString::fromLatin1(SettingsApplication));
}

// ---- the fallback files ----

// The files Qt reads after the store's own for a key the store does not
// hold, in its order: the organization's file beside the store, then the
// system's files of the application and of the organization. They are not
// part of the store and never written into it.
struct Fallbacks
{
    Fallbacks()
        : organization(QSettings::UserScope, QString::fromLatin1(SettingsOrganization), QString())
        , system(QSettings::SystemScope, QString::fromLatin1(SettingsOrganization),
                 QString::fromLatin1(SettingsApplication))
    {
        organization.setFallbacksEnabled(false);
    }
    std::optional<QVariant> value(const QString &key) const
    {
        for (const QSettings *file : {&organization, &system}) {
            if (file->contains(key))
                return file->value(key);
        }
        return std::nullopt;
    }
    QSettings organization;
    QSettings system;
};

// ---- the program's copy of the store's file ----

// The store's file as this program last read or wrote it: its keys, the
// line of each where the file has the writer's form, and whether a read of
// it found it damaged, which a save never replaces. It is read again
// whenever the file is no longer the one last read or written.
struct StoreCopy
{
    QString path;
    bool filled = false;
    StoreFileRead read; // its damaged field: what the last read of the file found
    // Whether the store counts as damaged for this run: found so by any read,
    // or being written all through the start's read (`beingWritten`), and
    // found whole again only by a read at the start of a run.
    bool damaged = false;
    bool beingWritten = false;
    // The last read found the file changing, gone or being written until its
    // wait ended: during a run the copy is what the file held before, the
    // save that read it is refused, and the next use reads the file again.
    bool unsettled = false;
};

StoreCopy &storeCopy()
{
    static StoreCopy copy;
    return copy;
}

// The read of the store started at start-up on a thread of its own.
struct EarlyRead
{
    QString path;
    std::future<StoreFileRead> read;
};

EarlyRead &earlyRead()
{
    static EarlyRead early;
    return early;
}

// Takes a read of the store's file `path` into the copy. A store the copy
// knew damaged stays so unless the read is one at the start of a run: a
// store mended while the program runs is not written over by a window that
// could not show all of it. A read that found the file changing is no
// damage: during a run the copy keeps what it knew; at the start it takes
// the last bytes read, which count as whole only when nothing was cut of
// them (a file whose times alone kept changing).
// A file the copy knew (read or written in this run) that a read during the
// run found gone for its whole wait is not the store's truth either: the
// copy keeps what it holds, and the next save writes it all again.
void takeRead(StoreCopy &copy, const QString &path, StoreFileRead read, bool startOfRun)
{
    const bool same = copy.filled && copy.path == path;
    if (same && !startOfRun && !copy.damaged && copy.read.stamp.exists && !read.stamp.exists && !read.damaged) {
        copy.read.stamp = read.stamp;
        copy.unsettled = false;
        return;
    }
    if (read.unsettled && !startOfRun) {
        if (!same) {
            copy = StoreCopy();
            copy.path = path;
            copy.filled = true;
        }
        copy.read.stamp = read.stamp; // no stamp of the file: read again next time
        copy.unsettled = true;
        return;
    }
    const bool stillDamaged = same && !startOfRun && copy.damaged;
    copy.beingWritten = startOfRun ? read.unsettled && read.cut : same && copy.beingWritten;
    copy.path = path;
    copy.filled = true;
    copy.read = std::move(read);
    copy.unsettled = copy.read.unsettled;
    copy.damaged = copy.read.damaged || copy.beingWritten || stillDamaged;
}

// What a read of the copy's file expects of it: during a run, the keys the
// copy holds; at the start, `whole`.
StoreExpectation expectationOf(const StoreCopy &copy, const QString &path, bool startOfRun,
                               const SettingsBatch::WholeTest &whole)
{
    StoreExpectation expected;
    if (startOfRun) {
        // The read before found the file being written: the same file
        // holds at least the bytes that read saw of it once it is whole.
        expected.whole = whole;
        if (copy.filled && copy.path == path && copy.unsettled)
            expected.largest = copy.read.largest;
    } else if (copy.filled && copy.path == path) {
        expected.known = copy.unsettled || copy.read.stamp.exists;
        expected.keys = copy.read.values.keys();
    }
    return expected;
}

// The copy as the file is now; the early read first, when there is one (it
// is waited for). At the start of a run an unchanged file counts as what its
// last read found, once it passes `whole`.
StoreCopy &currentCopy(bool startOfRun = false, const SettingsBatch::WholeTest &whole = {})
{
    StoreCopy &copy = storeCopy();
    const QString path = settingsStorePath();
    EarlyRead &early = earlyRead();
    if (early.read.valid()) {
        StoreFileRead read = early.read.get();
        if (early.path == path)
            takeRead(copy, path, std::move(read), true);
    }
    const bool stale = !copy.filled || copy.path != path || copy.read.stamp != platform::fileStamp(path);
    if (stale || (startOfRun && whole && !copy.read.damaged && !whole(copy.read.values))) {
        takeRead(copy, path, readStoreFile(path, expectationOf(copy, path, startOfRun, whole)), startOfRun);
    } else if (startOfRun) {
        copy.damaged = copy.read.damaged;
        copy.beingWritten = false;
    }
    return copy;
}

// The copy for a question that a save does not depend on (a key's value,
// whether the store is damaged): while the last read found the file
// changing, as it is (a save reads the file again), else currentCopy.
StoreCopy &copyAsKnown()
{
    StoreCopy &copy = storeCopy();
    if (copy.filled && copy.unsettled && copy.path == settingsStorePath() && !earlyRead().read.valid())
        return copy;
    return currentCopy();
}

// ---- a store that is no file (the registry) ----

// Whether a read of this run found the store damaged, which QSettings reads.
bool registryDamaged = false;

void noteRegistryRead(const QSettings &settings, bool startOfRun)
{
    if (settings.status() != QSettings::NoError)
        registryDamaged = true;
    else if (startOfRun)
        registryDamaged = false;
}

bool storeDamaged()
{
    return platform::settingsStoreIsFile() ? copyAsKnown().damaged : registryDamaged;
}

// ---- what saves that failed held ----

// The values of the saves of this run that were refused since the last one
// that succeeded, by key, the latest of each: what the window holds and the
// store does not. They belong to one store.
struct Unsaved
{
    QString store;
    QMap<QString, QVariant> values;
};

Unsaved &unsaved()
{
    static Unsaved values;
    return values;
}

QMap<QString, QVariant> &unsavedValues()
{
    return unsaved().values;
}

// The values of a save of `store`: the refused ones first, then `values`,
// which win.
Values withUnsaved(const QString &store, const Values &values)
{
    if (unsaved().store != store)
        unsaved() = {store, {}};
    Values all;
    const QMap<QString, QVariant> &refused = unsavedValues();
    for (auto it = refused.cbegin(); it != refused.cend(); ++it)
        all.append({it.key(), it.value()});
    return all + values;
}

// `whole`: no value of the save was refused for what it is; only then does
// the store hold everything the window gave it.
void noteSaveOutcome(const Values &values, bool saved, bool whole)
{
    if (!saved) {
        for (const auto &entry : values)
            unsavedValues().insert(entry.first, entry.second);
        return;
    }
    unsavedValues().clear();
    if (whole && reports().saved)
        reports().saved();
}

// ---- the checked replacement of the settings file ----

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
    // Its parse under that name (parseSettingsBytes) is let go of once no
    // file has the name.
    const auto forget = [&written] { QSettings(written, QSettings::IniFormat).sync(); };
    const auto fail = [&](const QString &why) {
        QFile::remove(written);
        forget();
        *error = why;
        return false;
    };
    if (const QString readOnly = platform::readOnlyCause(target); !readOnly.isEmpty())
        return fail(readOnly);
    {
        QSettings out(written, QSettings::IniFormat);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            out.setValue(it.key(), it.value());
        out.sync();
        if (out.status() != QSettings::NoError)
            return fail(QStringLiteral("it could not be written"));
    }
    // What the disk holds, parsed afresh (not under the name it wrote).
    QFile back(written);
    const ParsedSettings read = parseSettingsBytes(back.open(QIODevice::ReadOnly) ? back.readAll() : QByteArray());
    back.close();
    if (!read.made || read.withError || !readsBackAs(read.values, expected))
        return fail(QStringLiteral("it was not written whole; the disk may be full"));
    if (whenWritten)
        whenWritten();
    QString why;
    if (!platform::replaceFile(written, target, &why))
        return fail(why);
    forget();
    return true;
}

// ---- the file's own encoding, proved once a run ----

// The first save of a run that encodes lines proves them (app/settingsproof.h)
// before it writes them; when that gives other values than were meant,
// this save and every later one of the run are written by QSettings itself.
// A proof that could not be made proves nothing: that save is written by
// QSettings, and the next one proves the encoding again.
enum class ProofState {
    Pending,
    Proved,
    Refuted,
};
struct Encoding
{
    ProofState proof = ProofState::Pending;
    SettingsLineEncoder injected; // a test's, in place of encodeSettingsLine
};

Encoding &encoding()
{
    static Encoding used;
    return used;
}

bool encodeLine(const QString &key, const QVariant &value, QByteArray *line)
{
    return encoding().injected ? encoding().injected(key, value, line) : encodeSettingsLine(key, value, line);
}

// Encodes the lines that `lines` lacks (noting their keys in `encoded`);
// false when a value is not covered.
bool encodeMissingLines(const QMap<QString, QVariant> &values, QMap<QString, QByteArray> &lines,
                        QSet<QString> *encoded)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (lines.contains(it.key()))
            continue;
        QByteArray line;
        if (!encodeLine(it.key(), it.value(), &line))
            return false;
        lines.insert(it.key(), line);
        encoded->insert(it.key());
    }
    return true;
}

void tellEncodingRefuted(const QString &store)
{
    if (reports().notice)
        reports().notice(QStringLiteral("Warning: The settings saved to \"%1\" did not read back as "
                                        "they were meant to be saved. From now on Morvantix saves "
                                        "them through Qt's own settings writer, and reads every "
                                        "save back whole before it keeps it.")
                             .arg(QDir::toNativeSeparators(store)));
}

// Whether the encoded lines may be written: proved now or before. False,
// the proof state set, when they are refuted or could not be proved.
bool encodingHolds(const QString &store, const QMap<QString, QVariant> &values,
                   const QMap<QString, QByteArray> &lines, const QSet<QString> &encoded)
{
    if (encoding().proof != ProofState::Pending || encoded.isEmpty())
        return encoding().proof != ProofState::Refuted;
    switch (proveEncodedLines(values, lines, encoded, encodeLine)) {
    case EncodingProof::Proved:
        encoding().proof = ProofState::Proved;
        return true;
    case EncodingProof::Refuted:
        encoding().proof = ProofState::Refuted;
        tellEncodingRefuted(store);
        return false;
    case EncodingProof::NotMade:
        return false;
    }
    return false;
}

// The store's keys with `changes`, written whole (platform::writeFileWhole:
// a new file beside the one the store leads to, forced to the disk, read
// back and compared byte for byte, then renamed over it with its mode and
// owner): QSettings' own write can replace the store with a file that a
// full disk cut short without seeing it. Only the keys that changed are
// encoded again; the other lines are the file's own.
// The first key whose value the file cannot hold (a hand edit wrote it):
// written again by QSettings, it would not come back as it was; an empty
// text when there is none.
QString keyNotWrittenAgain(const QMap<QString, QVariant> &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!settingsFileCanHold(it.value()))
            return it.key();
    }
    return QString();
}

bool replaceStoreFile(StoreCopy &copy, const Values &changes, const WhenWritten &whenWritten,
                      QString *error, QString *until)
{
    QMap<QString, QVariant> values = copy.read.values;
    QMap<QString, QByteArray> lines = copy.read.lines;
    for (const auto &entry : changes) {
        values.insert(entry.first, entry.second);
        lines.remove(entry.first);
    }
    QSet<QString> encoded;
    const bool encodable = encoding().proof != ProofState::Refuted && encodeMissingLines(values, lines, &encoded);
    QDir().mkpath(QFileInfo(platform::linkedFile(copy.path)).absolutePath());
    const bool ownLines = encodable && encodingHolds(copy.path, values, lines, encoded);
    // Only a line kept byte for byte keeps such a value: the store is left
    // as it is rather than written with another.
    if (const QString key = ownLines ? QString() : keyNotWrittenAgain(values); !key.isEmpty()) {
        *error = QStringLiteral("its value of \"%1\" cannot be written again").arg(key);
        *until = QStringLiteral("while the file holds that value: change or remove it by hand");
        return false;
    }
    const auto beforeReplace = [&whenWritten](const QString &, QString *) {
        if (whenWritten)
            whenWritten();
        return true;
    };
    const bool saved = ownLines ? platform::writeFileWhole(copy.path, settingsFileBytes(lines), error, beforeReplace)
                                : replaceThroughQSettings(copy.path, values, whenWritten, error);
    if (!saved)
        return false;
    copy.read.values = values;
    copy.read.lines = ownLines ? lines : QMap<QString, QByteArray>();
    copy.read.stamp = platform::fileStamp(copy.path);
    return true;
}

// ---- saves refused ----

// Until when saves stay refused, and what the user can do about it, as the
// store's own state tells: a store read with an error stays as it is for
// the run, one on a read-only file system or read-only itself until it may
// be written, one in a folder that takes no new file until it does, any
// other until its disk takes the write.
QString refusedUntil(const QString &store)
{
    if (platform::settingsStoreIsFile() && copyAsKnown().beingWritten)
        return QStringLiteral("while Morvantix runs: close it once the other program has "
                              "finished writing the file, then start Morvantix again");
    if (storeDamaged())
        return QStringLiteral("while Morvantix runs: close it, mend the file or move it elsewhere, "
                              "then start Morvantix again");
    if (!platform::settingsStoreIsFile())
        return QStringLiteral("until the disk has room again");
    const QString file = platform::linkedFile(store);
    if (platform::onReadOnlyFileSystem(file))
        return QStringLiteral("while the file system it is on is read-only");
    if (platform::isReadOnlyFile(file))
        return QStringLiteral("while the file is read-only");
    if (platform::newFileProblem(file) == platform::NewFileProblem::FolderNotWritable)
        return QStringLiteral("while Morvantix has no permission to write in the folder \"%1\"")
            .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
    return QStringLiteral("until the disk has room again");
}

// `until`: what the save itself found of until when saves are refused, or
// an empty text for what the store's state tells (refusedUntil).
void reportSave(const QString &store, bool saved, const QString &why, const QString &until)
{
    if (saved) {
        reports().failing = false;
        reports().lastFailure = {};
        return;
    }
    reports().lastFailure = {why, until.isEmpty() || storeDamaged() ? refusedUntil(store) : until};
    if (reports().failing)
        return;
    reports().failing = true;
    if (reports().failure)
        reports().failure(QStringLiteral("Error: The settings and the job queue could not be saved "
                                         "to \"%1\" (%2). The copy saved before was kept; changes "
                                         "since then are not saved %3.")
                              .arg(QDir::toNativeSeparators(store), why, reports().lastFailure.until));
}

// ---- values the file cannot hold ----

// One write's values and what runs once the store holds them.
struct Group
{
    Values values;
    WhenWritten whenWritten;
};

// Whether the store's file `copy` can hold `entry`'s value: one it holds
// already (where the copy was read whole), or one settingsFileCanHold.
// Without a copy (the registry, or QSettings writing the file) any value
// is held.
bool storable(const QPair<QString, QVariant> &entry, const StoreCopy *copy)
{
    if (!copy || settingsFileCanHold(entry.second))
        return true;
    return !copy->damaged && !copy->unsettled && holds(lookupIn(copy->read.values)(entry.first), entry.second);
}

// A value refused for what it is (no encoding reads back as it): it is not
// written, nor carried into later saves, and its red line names the key,
// once until a save of it succeeds.
void tellUnstorable(const QString &store, const QString &key)
{
    reports().lastFailure = {QStringLiteral("the value of \"%1\" cannot be stored in it").arg(key),
                             QStringLiteral("while that value stays as it is")};
    if (reports().toldUnstorable.contains(key))
        return;
    reports().toldUnstorable.insert(key);
    if (reports().failure)
        reports().failure(QStringLiteral("Error: The value of \"%1\" cannot be stored in \"%2\": it holds "
                                         "a character that has no written form in that file. It was not "
                                         "saved; everything else is saved as before.")
                              .arg(key, QDir::toNativeSeparators(store)));
}

// ---- storing ----

// Writes the changes into a store that is not a file of its own (the
// registry), or with the checks off.
bool storeThroughQSettings(const Values &values, const WhenWritten &whenWritten, QString *why)
{
    QSettings current = userStore();
    noteRegistryRead(current, false);
    if (registryDamaged) {
        *why = QStringLiteral("the saved copy could not be read, so it is not replaced");
        return false;
    }
    const Values changes = changedValues(lookupIn(current), values);
    if (whenWritten)
        whenWritten();
    if (changes.isEmpty())
        return true;
    for (const auto &entry : changes)
        current.setValue(entry.first, entry.second);
    current.sync();
    if (current.status() == QSettings::NoError)
        return true;
    *why = QStringLiteral("the store refused the write");
    return false;
}

// The program's copy of the store's file as it is now, where a save writes
// the file itself (the store is one and the checks are on); else none.
StoreCopy *fileCopy()
{
    return platform::settingsStoreIsFile() && checkedWrites ? &currentCopy() : nullptr;
}

// Writes `values` into the store, whole or not at all: into its own file
// (`file`, fileCopy) or through QSettings. A store read with an error in
// this run is not written at all. `whenWritten` runs once the store's new
// copy is written and checked, before it replaces the store (and when the
// store holds every value already).
bool storeValues(StoreCopy *file, const Values &values, const WhenWritten &whenWritten)
{
    const QString path = settingsStorePath();
    QString why;
    QString until;
    bool saved = false;
    if (file) {
        StoreCopy &copy = *file;
        const bool readWhole = !copy.damaged && !copy.unsettled;
        const Values changes = readWhole ? changedValues(lookupIn(copy.read.values), values) : Values();
        // The file is gone while the copy holds keys: it is written again.
        const bool writes = !changes.isEmpty() || (!copy.read.stamp.exists && !copy.read.values.isEmpty());
        if (copy.beingWritten) {
            why = QStringLiteral("another program was writing it when Morvantix started, so it "
                                 "is not replaced");
        } else if (copy.damaged) {
            why = QStringLiteral("the saved copy could not be read, so it is not replaced");
        } else if (copy.unsettled) {
            // A file that kept changing or was being written while it was
            // read is not written over: this save is refused, and the next
            // one reads it again.
            why = QStringLiteral("the file kept changing while Morvantix read it");
            until = QStringLiteral("until the file stays unchanged for a moment: close any other "
                                   "program that keeps writing to it");
        } else {
            saved = !writes || replaceStoreFile(copy, changes, whenWritten, &why, &until);
        }
        if (saved && !writes && whenWritten)
            whenWritten();
    } else {
        saved = storeThroughQSettings(values, whenWritten, &why);
    }
    reportSave(path, saved, why, until);
    return saved;
}

// One save of the groups, with what the refused saves before it held. A
// value the store cannot hold is refused on its own: the rest is written.
// True when every value was.
bool saveGroups(const QList<Group> &groups)
{
    const QString store = settingsStorePath();
    StoreCopy *file = fileCopy();
    Values values;
    QStringList refused;
    for (const Group &group : groups) {
        for (const auto &entry : group.values) {
            if (storable(entry, file))
                values << entry;
            else
                refused << entry.first;
        }
    }
    const bool saved = storeValues(file, withUnsaved(store, values), [&groups] {
        for (const Group &group : groups) {
            if (group.whenWritten)
                group.whenWritten();
        }
    });
    noteSaveOutcome(values, saved, refused.isEmpty());
    if (saved) {
        for (const auto &entry : values)
            reports().toldUnstorable.remove(entry.first);
    }
    for (const QString &key : refused)
        tellUnstorable(store, key);
    return saved && refused.isEmpty();
}
} // namespace

// ---- the batch ----

struct SettingsBatch::State
{
    // Where the store is a file: the program's copy's keys as the batch
    // opened, and the fallback files; elsewhere QSettings' object on it.
    QMap<QString, QVariant> stored;
    std::unique_ptr<Fallbacks> fallbacks;
    std::unique_ptr<QSettings> registry;
    // What the batch wrote, for its reads and for the store when it closes
    // (each write a group of its own, with what runs once the store holds
    // it).
    QMap<QString, QVariant> written;
    Values pending;
    QList<Group> groups;

    std::optional<QVariant> lookup(const QString &key) const
    {
        if (registry)
            return lookupIn(*registry)(key);
        if (const auto it = written.constFind(key); it != written.cend())
            return it.value();
        if (const auto it = stored.constFind(key); it != stored.cend())
            return it.value();
        return fallbacks->value(key);
    }
};

SettingsBatch::SettingsBatch(const WholeTest &whole)
    : state(std::make_unique<State>())
    , outer(openBatch)
{
    // A run starts here: nothing an earlier one could not save waits.
    unsavedValues().clear();
    if (platform::settingsStoreIsFile()) {
        state->stored = currentCopy(true, whole).read.values;
        state->fallbacks = std::make_unique<Fallbacks>();
    } else {
        state->registry = std::make_unique<QSettings>(QString::fromLatin1(SettingsOrganization),
                                                      QString::fromLatin1(SettingsApplication));
        noteRegistryRead(*state->registry, true);
    }
    openBatch = this;
}

SettingsBatch::~SettingsBatch()
{
    openBatch = outer;
    if (!state->groups.isEmpty())
        saveGroups(state->groups);
}

QVariant SettingsBatch::value(const QString &key, const QVariant &defaultValue) const
{
    const std::optional<QVariant> found = state->lookup(key);
    return found ? *found : defaultValue;
}

QStringList SettingsBatch::keys() const
{
    if (state->registry)
        return state->registry->allKeys();
    QSet<QString> keys;
    for (const QMap<QString, QVariant> *map : {&state->stored, &state->written})
        keys.unite(QSet<QString>(map->keyBegin(), map->keyEnd()));
    for (const QSettings *file : {&state->fallbacks->organization, &state->fallbacks->system}) {
        const QStringList more = file->allKeys();
        keys.unite(QSet<QString>(more.cbegin(), more.cend()));
    }
    QStringList sorted(keys.cbegin(), keys.cend());
    sorted.sort();
    return sorted;
}

// ---- reads and writes ----

bool writeSetting(const QString &key, const QVariant &value)
{
    return writeSettings({{key, value}});
}

bool writeSettings(const QList<QPair<QString, QVariant>> &values,
                   const std::function<void()> &whenWritten)
{
    if (!openBatch)
        return saveGroups({{values, whenWritten}});
    SettingsBatch::State &batch = *openBatch->state;
    const Values changed = changedValues([&batch](const QString &key) { return batch.lookup(key); },
                                         values, batch.pending);
    for (const auto &entry : changed) {
        if (batch.registry)
            batch.registry->setValue(entry.first, entry.second);
        batch.written.insert(entry.first, entry.second);
    }
    batch.pending += changed;
    if (!changed.isEmpty() || whenWritten)
        batch.groups << Group{changed, whenWritten};
    return true;
}

void retractUnsavedSettings(const QList<QPair<QString, QVariant>> &values)
{
    QMap<QString, QVariant> &unsaved = unsavedValues();
    for (const auto &entry : values) {
        if (const auto it = unsaved.find(entry.first); it != unsaved.end())
            it.value() = entry.second;
    }
}

bool settingsSavesWaiting()
{
    return unsaved().store == settingsStorePath() && !unsavedValues().isEmpty();
}

QVariant readSetting(const QString &key, const QVariant &defaultValue)
{
    if (!platform::settingsStoreIsFile()) {
        const QSettings settings = userStore();
        noteRegistryRead(settings, false);
        return settings.value(key, defaultValue);
    }
    const QMap<QString, QVariant> &values = copyAsKnown().read.values;
    if (const auto it = values.constFind(key); it != values.cend())
        return it.value();
    const std::optional<QVariant> fallback = Fallbacks().value(key);
    return fallback ? *fallback : defaultValue;
}

bool settingsStoreHolds(const QString &key)
{
    if (platform::settingsStoreIsFile())
        return copyAsKnown().read.values.contains(key);
    QSettings settings = userStore();
    settings.setFallbacksEnabled(false);
    return settings.contains(key);
}

void setCheckedStoreWrites(bool checked)
{
    checkedWrites = checked;
}

void setSettingsFailureReport(std::function<void(const QString &)> report)
{
    reports().failure = std::move(report);
    reports().failing = false;
    reports().toldUnstorable.clear();
}

void setSettingsSavedReport(std::function<void()> report)
{
    reports().saved = std::move(report);
}

void setSettingsNoticeReport(std::function<void(const QString &)> report)
{
    reports().notice = std::move(report);
}

SettingsSaveFailure lastSettingsSaveFailure()
{
    return reports().lastFailure;
}

void injectSettingsEncoding(SettingsLineEncoder encoder)
{
    encoding().injected = std::move(encoder);
    encoding().proof = ProofState::Pending;
    // What the store last wrote was encoded otherwise.
    storeCopy().read.lines.clear();
}

QString settingsStorePath()
{
    if (!platform::settingsStoreIsFile())
        return userStore().fileName();
    // Asked of a settings object of the organization alone, whose file lies
    // beside the store's folder: one opened on the store would parse it.
    const QSettings organization(QString::fromLatin1(SettingsOrganization), QString());
    return QFileInfo(organization.fileName()).absolutePath() + QLatin1Char('/')
           + QLatin1String(SettingsOrganization) + QLatin1Char('/')
           + QLatin1String(SettingsApplication) + QStringLiteral(".conf");
}

void prefetchSettingsStore()
{
    // The registry is read key by key as asked; a file is read whole.
    EarlyRead &early = earlyRead();
    if (!platform::settingsStoreIsFile() || early.read.valid())
        return;
    const QString path = settingsStorePath();
    if (!QFileInfo::exists(path))
        return;
    early.path = path;
    early.read = std::async(std::launch::async, [path] { return readStoreFile(path); });
}

bool settingsStorePrefetched()
{
    const EarlyRead &early = earlyRead();
    return !early.read.valid() || early.read.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool settingsStoreReadable()
{
    return !storeDamaged();
}

bool settingsStoreWasBeingWritten()
{
    return platform::settingsStoreIsFile() && copyAsKnown().beingWritten;
}

SettingsStoreBlock settingsStoreBlock()
{
    if (!platform::settingsStoreIsFile())
        return SettingsStoreBlock::None;
    const QString file = platform::linkedFile(settingsStorePath());
    if (platform::onReadOnlyFileSystem(file))
        return SettingsStoreBlock::ReadOnlyFileSystem;
    if (platform::isReadOnlyFile(file))
        return SettingsStoreBlock::ReadOnlyFile;
    if (platform::newFileProblem(file) == platform::NewFileProblem::FolderNotWritable)
        return SettingsStoreBlock::FolderNotWritable;
    return SettingsStoreBlock::None;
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
