#include "app/settingsstore.h"

#include "app/settingsfile.h"
#include "app/settingshooks.h"
#include "app/settingsproof.h"
#include "app/settingsread.h"
#include "platform/filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStorageInfo>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>

namespace {
using Values = QList<QPair<QString, QVariant>>;
using WhenWritten = std::function<void()>;

SettingsBatch *openBatch = nullptr;
bool checkedWrites = true;

// What the store tells of its saves, and to whom.
struct Reports
{
    std::function<void(const QString &)> failure;
    std::function<void(const QString &)> notice;
    std::function<void()> saved;
    // The last save was refused, and why: said once, not again until a
    // save succeeds.
    bool failing = false;
    SettingsSaveFailure lastFailure;
    // The keys whose values were refused for what they are, each said
    // once until a value of it is taken.
    QSet<QString> toldUnstorable;
};

Reports &reports()
{
    static Reports told;
    return told;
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

// ---- the program's copy of the store ----

// The store as this run holds it: what the start read of its file, with
// every value set since, and the line of each key the file had in the
// writer's form and that has not changed since it was read or written.
struct StoreCopy
{
    QString path; // the store's file; empty until a run read it
    QMap<QString, QVariant> values;
    QMap<QString, QByteArray> lines;
    // The file as this run last read or wrote it (a write that failed left
    // it so); none where that is not known (the start's read found the file
    // changing, or QSettings wrote it).
    std::optional<platform::FileStamp> written;
    // What the file held then, and the keys set since (some of them may
    // have been set back to what it holds: a refused job taken out again).
    QMap<QString, QVariant> stored;
    QSet<QString> unsaved;
};

StoreCopy &storeCopy()
{
    static StoreCopy copy;
    return copy;
}

// Why no save of this run writes the store, as the start's read found it
// (for the registry, a start or a write that found it so).
enum class Unwritten {
    No,
    Damaged,      // read with an error, or it could not be read
    BeingWritten, // another program wrote it all through the start's read
};

Unwritten &unwritten()
{
    static Unwritten why = Unwritten::No;
    return why;
}

// The start's read of the store, begun on a thread of its own.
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

// The start's read of the file at `path`: the early read's (waited for)
// where it held still and the file is as it found it, and it passes
// `whole`; else a read of its own, which knows how large the early read
// found the file being written.
StoreFileRead readAtStart(const QString &path, const SettingsBatch::WholeTest &whole)
{
    std::optional<StoreFileRead> early;
    if (earlyRead().read.valid()) {
        StoreFileRead read = earlyRead().read.get();
        if (earlyRead().path == path)
            early = std::move(read);
    }
    if (early && !early->unsettled && early->stamp == platform::fileStamp(path)
        && (early->damaged || !whole || whole(early->values)))
        return std::move(*early);
    StoreExpectation expected;
    expected.whole = whole;
    if (early && early->unsettled)
        expected.largest = early->largest;
    return readStoreFile(path, expected);
}

// A run of the store's file `path` starts: the copy is what its read found,
// and that read alone decides whether the run writes the store. Whole bytes
// whose times alone kept changing are the store; bytes being written all
// through the read are not written over.
void startRun(const QString &path, const SettingsBatch::WholeTest &whole)
{
    StoreFileRead read = readAtStart(path, whole);
    StoreCopy &copy = storeCopy();
    copy.path = path;
    copy.values = std::move(read.values);
    copy.lines = std::move(read.lines);
    copy.written = read.unsettled ? std::nullopt : std::optional(read.stamp);
    copy.stored = copy.values;
    copy.unsaved.clear();
    unwritten() = read.damaged                 ? Unwritten::Damaged
                  : read.unsettled && read.cut ? Unwritten::BeingWritten
                                               : Unwritten::No;
    reports().failing = false;
    reports().lastFailure = {};
}

// The copy of the store's file, read at the first use of the store in a
// run (and when the early read waits to be taken).
StoreCopy &theCopy()
{
    const QString path = settingsStorePath();
    if (storeCopy().path != path || earlyRead().read.valid())
        startRun(path, {});
    return storeCopy();
}

// The values that would change the copy, in order. A value the copy holds
// in the form an INI file gives it back (sameReadBack: a boolean as its
// text, a list of one as its value, ...) changes nothing.
Values changesOf(const StoreCopy &copy, const Values &values)
{
    Values changes;
    for (const auto &entry : values) {
        const auto it = copy.values.constFind(entry.first);
        if (it == copy.values.cend() || !sameReadBack(it.value(), entry.second))
            changes << entry;
    }
    return changes;
}

void takeIntoCopy(StoreCopy &copy, const Values &changes)
{
    for (const auto &[key, value] : changes) {
        copy.values.insert(key, value);
        copy.lines.remove(key);
        copy.unsaved.insert(key);
    }
}

// The copy is in the file: this run's last read or write, the file as it
// left it.
void takeAsStored(StoreCopy &copy)
{
    copy.stored = copy.values;
    copy.unsaved.clear();
}

// Whether the file is the one this run last read or wrote, unchanged.
bool fileAsLastSeen(const StoreCopy &copy)
{
    return copy.written && *copy.written == platform::fileStamp(copy.path);
}

// Whether a save writes the copy: a value was set since the file was last
// read or written, or the file is no longer the one this run last read or
// wrote (deleted, replaced, edited, touched, a folder in its place).
bool copyToWrite(const StoreCopy &copy)
{
    return !copy.unsaved.isEmpty() || !fileAsLastSeen(copy);
}

// Whether a value set since the file was last read or written is not the
// one it holds (set back to it, a value counts no more).
bool valuesUnsaved(const StoreCopy &copy)
{
    for (const QString &key : copy.unsaved) {
        const auto held = copy.stored.constFind(key);
        if (held == copy.stored.cend() || !sameReadBack(held.value(), copy.values.value(key)))
            return true;
    }
    return false;
}

// Whether the file at `path` (links followed) is a folder.
bool folderInPlace(const QString &path)
{
    return QFileInfo(platform::linkedFile(path)).isDir();
}

// Whether what the file held before a write that failed is still there: a
// file (no folder) in the store's place, the very one this run last read or
// wrote, its bytes changed or not, or one the run never knew another of.
bool savedCopyThere(const StoreCopy &copy)
{
    const platform::FileStamp now = platform::fileStamp(copy.path);
    if (!now.exists || folderInPlace(copy.path))
        return false;
    return !copy.written || (copy.written->device == now.device && copy.written->file == now.file);
}

// The first key whose value the store's file cannot hold at all, or an
// empty text.
template<typename Entries>
QString keyNotHeld(const Entries &entries)
{
    for (const auto &[key, value] : entries) {
        if (!settingsFileCanHold(value))
            return key;
    }
    return QString();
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

// The whole copy written into the store's file (platform::writeFileWhole: a
// new file beside the one the store leads to, forced to the disk, read back
// and compared byte for byte, then renamed over it with its mode and
// owner): QSettings' own write can replace the store with a file that a
// full disk cut short without seeing it. Only the keys without a line are
// encoded; the others keep their bytes. Values the encoding does not cover
// are written by QSettings (replaceThroughQSettings).
bool writeCopy(StoreCopy &copy, const WhenWritten &whenWritten, QString *error, QString *until,
               qint64 *wanted)
{
    QMap<QString, QByteArray> lines = copy.lines;
    QSet<QString> encoded;
    const bool encodable = encoding().proof != ProofState::Refuted && encodeMissingLines(copy.values, lines, &encoded);
    QDir().mkpath(QFileInfo(platform::linkedFile(copy.path)).absolutePath());
    const bool ownLines = encodable && encodingHolds(copy.path, copy.values, lines, encoded);
    // A value the file cannot hold (a hand edit wrote it) is kept only by its
    // own line, byte for byte: written again it would not come back, and the
    // store is left as it is rather than written with another.
    if (const QString key = ownLines ? QString() : keyNotHeld(copy.values.asKeyValueRange()); !key.isEmpty()) {
        *error = QStringLiteral("its value of \"%1\" cannot be written again").arg(key);
        *until = QStringLiteral("while Morvantix runs: close it, change or remove that value in the "
                                "file by hand, then start Morvantix again");
        return false;
    }
    const auto beforeReplace = [&whenWritten](const QString &, QString *) {
        if (whenWritten)
            whenWritten();
        return true;
    };
    const QByteArray bytes = ownLines ? settingsFileBytes(lines) : QByteArray();
    // QSettings' own write takes about as much room as the file had.
    *wanted = ownLines ? bytes.size() : QFileInfo(platform::linkedFile(copy.path)).size();
    const bool saved = ownLines ? platform::writeFileWhole(copy.path, bytes, error, beforeReplace)
                                : replaceThroughQSettings(copy.path, copy.values, whenWritten, error);
    if (!saved)
        return false;
    copy.lines = ownLines ? lines : QMap<QString, QByteArray>();
    copy.written = platform::fileStamp(copy.path);
    takeAsStored(copy);
    return true;
}

// Sets `values` where QSettings on the store holds others, and syncs it:
// the registry's own write, and the plain write measurements compare with.
// A store QSettings reads with an error is not written for the run.
bool writeThroughQSettings(const Values &values, const WhenWritten &whenWritten, QString *why)
{
    QSettings current = userStore();
    if (current.status() != QSettings::NoError)
        unwritten() = Unwritten::Damaged;
    if (unwritten() != Unwritten::No) {
        *why = QStringLiteral("the saved copy could not be read, so it is not replaced");
        return false;
    }
    if (whenWritten)
        whenWritten();
    for (const auto &entry : values) {
        if (!current.contains(entry.first) || !sameReadBack(current.value(entry.first), entry.second))
            current.setValue(entry.first, entry.second);
    }
    current.sync();
    if (current.status() == QSettings::NoError)
        return true;
    *why = QStringLiteral("the store refused the write");
    return false;
}

// ---- what a save tells ----

// Whether the disk that holds `file` has no room for a new copy of `bytes`
// beside it (a block more than they fill, as a file system hands out room).
bool noRoomFor(const QString &file, qint64 bytes)
{
    const QStorageInfo disk(QFileInfo(file).absolutePath());
    if (!disk.isValid())
        return false;
    return disk.bytesAvailable() < bytes + std::max<qint64>(disk.blockSize(), 4096);
}

// Until when saves stay refused, and what the user can do about it, as the
// store's own state tells: a store the start read with an error or found
// being written stays as it is for the run, a folder in the file's place
// until it is removed or renamed, one on a read-only file system or
// read-only itself until it may be written, one in a folder that takes no
// new file until it does, one on a disk without room for the `wanted`
// bytes of its new copy until the disk has room again; for any other cause
// each save tries again.
QString refusedUntil(const QString &store, qint64 wanted)
{
    if (unwritten() == Unwritten::BeingWritten)
        return QStringLiteral("while Morvantix runs: close it once the other program has "
                              "finished writing the file, then start Morvantix again");
    const QString file = platform::settingsStoreIsFile() ? platform::linkedFile(store) : QString();
    if (!file.isEmpty() && folderInPlace(file)) {
        const QString folder = QDir::toNativeSeparators(file);
        if (unwritten() == Unwritten::Damaged)
            return QStringLiteral("while Morvantix runs: close it, remove or rename the folder "
                                  "\"%1\", then start Morvantix again")
                .arg(folder);
        return QStringLiteral("while that folder is there: remove or rename the folder \"%1\"").arg(folder);
    }
    if (unwritten() == Unwritten::Damaged)
        return QStringLiteral("while Morvantix runs: close it, mend the file or move it elsewhere, "
                              "then start Morvantix again");
    const QString anotherTry = QStringLiteral("until a save succeeds; the next save tries again");
    if (file.isEmpty())
        return anotherTry;
    if (platform::onReadOnlyFileSystem(file))
        return QStringLiteral("while the file system it is on is read-only");
    if (platform::isReadOnlyFile(file))
        return QStringLiteral("while the file is read-only");
    if (platform::newFileProblem(file) == platform::NewFileProblem::FolderNotWritable)
        return QStringLiteral("while Morvantix has no permission to write in the folder \"%1\"")
            .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
    if (noRoomFor(file, wanted))
        return QStringLiteral("until the disk has room again");
    return anotherTry;
}

// A save succeeded, or was refused (`why`; `until`: until when saves are
// refused; `kept`: what the file held before is still there).
void reportSave(const QString &store, bool saved, const SettingsSaveFailure &failure)
{
    if (saved) {
        reports().failing = false;
        reports().lastFailure = {};
        return;
    }
    reports().lastFailure = failure;
    if (reports().failing)
        return;
    reports().failing = true;
    if (!reports().failure)
        return;
    const QString path = QDir::toNativeSeparators(store);
    if (failure.kept)
        reports().failure(QStringLiteral("Error: The settings and the job queue could not be saved "
                                         "to \"%1\" (%2). The copy saved before was kept; changes "
                                         "since then are not saved %3.")
                              .arg(path, failure.why, failure.until));
    else
        reports().failure(QStringLiteral("Error: The settings and the job queue could not be saved "
                                         "to \"%1\" (%2). Nothing was written, and the copy saved "
                                         "before is not there; the settings and the job queue are "
                                         "not saved %3.")
                              .arg(path, failure.why, failure.until));
}

// A value refused for what it is (no encoding reads back as it): it is not
// taken into the copy, and its red line names the key, once until a value
// of that key is taken.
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

// ---- saving ----

// One save of the copy, after values were put into it and values of
// `refused` keys were kept out of it. It writes the whole copy when a value
// was set or the file changed since this run last read or wrote it
// (copyToWrite). True when it wrote (or had nothing to write) and refused
// nothing.
bool saveCopy(StoreCopy &copy, const WhenWritten &whenWritten, const QStringList &refused)
{
    QString why;
    QString until;
    qint64 wanted = 0;
    bool saved = false;
    if (unwritten() == Unwritten::BeingWritten) {
        why = QStringLiteral("another program was writing it when Morvantix started, so it "
                             "is not replaced");
    } else if (unwritten() == Unwritten::Damaged) {
        why = folderInPlace(copy.path) ? QStringLiteral("a folder stands in its place")
                                       : QStringLiteral("the saved copy could not be read, so it is not replaced");
    } else if (!copyToWrite(copy)) {
        if (whenWritten)
            whenWritten();
        saved = true;
    } else if (folderInPlace(copy.path)) {
        why = QStringLiteral("a folder stands in its place");
    } else if (!checkedWrites) {
        Values all;
        for (auto it = copy.values.cbegin(); it != copy.values.cend(); ++it)
            all.append({it.key(), it.value()});
        saved = writeThroughQSettings(all, whenWritten, &why);
        copy.lines.clear();
        copy.written.reset();
        if (saved)
            takeAsStored(copy);
    } else {
        saved = writeCopy(copy, whenWritten, &why, &until, &wanted);
    }
    if (!saved && (until.isEmpty() || unwritten() != Unwritten::No))
        until = refusedUntil(copy.path, wanted);
    reportSave(copy.path, saved, {why, until, saved || savedCopyThere(copy)});
    for (const QString &key : refused)
        tellUnstorable(copy.path, key);
    if (saved && refused.isEmpty() && reports().saved)
        reports().saved();
    return saved && refused.isEmpty();
}

WhenWritten allOf(const QList<WhenWritten> &steps)
{
    if (steps.isEmpty())
        return {};
    return [steps] {
        for (const WhenWritten &step : steps)
            step();
    };
}
} // namespace

// ---- the batch ----

struct SettingsBatch::State
{
    // Where the store is a file: the fallback files, and what the batch's
    // writes did to the copy (the registry is written as they come).
    std::unique_ptr<Fallbacks> fallbacks;
    bool changed = false;
    QList<WhenWritten> whenWritten;
    QStringList refused;
};

SettingsBatch::SettingsBatch(const WholeTest &whole)
    : state(std::make_unique<State>())
    , outer(openBatch)
{
    if (platform::settingsStoreIsFile()) {
        startRun(settingsStorePath(), whole);
        state->fallbacks = std::make_unique<Fallbacks>();
    } else {
        unwritten() = userStore().status() == QSettings::NoError ? Unwritten::No : Unwritten::Damaged;
        reports().failing = false;
    }
    openBatch = this;
}

SettingsBatch::~SettingsBatch()
{
    openBatch = outer;
    if (state->changed || !state->whenWritten.isEmpty() || !state->refused.isEmpty())
        saveCopy(storeCopy(), allOf(state->whenWritten), state->refused);
}

QVariant SettingsBatch::value(const QString &key, const QVariant &defaultValue) const
{
    if (!state->fallbacks)
        return userStore().value(key, defaultValue);
    const QMap<QString, QVariant> &values = storeCopy().values;
    if (const auto it = values.constFind(key); it != values.cend())
        return it.value();
    const std::optional<QVariant> fallback = state->fallbacks->value(key);
    return fallback ? *fallback : defaultValue;
}

QStringList SettingsBatch::keys() const
{
    if (!state->fallbacks)
        return userStore().allKeys();
    const QMap<QString, QVariant> &values = storeCopy().values;
    QSet<QString> keys(values.keyBegin(), values.keyEnd());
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
    // The registry holds every value, and QSettings writes it as it goes.
    if (!platform::settingsStoreIsFile()) {
        QString why;
        const bool saved = writeThroughQSettings(values, whenWritten, &why);
        reportSave(settingsStorePath(), saved, {why, saved ? QString() : refusedUntil(settingsStorePath(), 0)});
        if (saved && reports().saved)
            reports().saved();
        return saved;
    }
    StoreCopy &copy = theCopy();
    const Values changes = changesOf(copy, values);
    const QString refused = keyNotHeld(changes);
    const bool changed = refused.isEmpty() && !changes.isEmpty();
    if (changed)
        takeIntoCopy(copy, changes);
    if (refused.isEmpty()) {
        for (const auto &entry : values)
            reports().toldUnstorable.remove(entry.first);
    }
    const WhenWritten written = refused.isEmpty() ? whenWritten : WhenWritten();
    if (!openBatch)
        return saveCopy(copy, written, refused.isEmpty() ? QStringList() : QStringList{refused});
    SettingsBatch::State &batch = *openBatch->state;
    batch.changed = batch.changed || changed;
    if (written)
        batch.whenWritten << written;
    if (!refused.isEmpty())
        batch.refused << refused;
    return refused.isEmpty();
}

bool settingsSavesWaiting()
{
    if (!platform::settingsStoreIsFile())
        return reports().failing;
    const StoreCopy &copy = storeCopy();
    if (copy.path.isEmpty())
        return false;
    // A run that does not write the store loses only what it was given.
    if (unwritten() == Unwritten::No && !fileAsLastSeen(copy))
        return true;
    return valuesUnsaved(copy);
}

bool settingsStoreHoldsCopy()
{
    if (!platform::settingsStoreIsFile())
        return !reports().failing;
    const StoreCopy &copy = storeCopy();
    if (copy.path.isEmpty())
        return true;
    const StoreFileRead read = readStoreFile(copy.path);
    if (read.damaged || read.unsettled)
        return false;
    for (auto it = copy.values.cbegin(); it != copy.values.cend(); ++it) {
        const auto held = read.values.constFind(it.key());
        if (held == read.values.cend() || !sameReadBack(held.value(), it.value()))
            return false;
    }
    return true;
}

QVariant readSetting(const QString &key, const QVariant &defaultValue)
{
    if (!platform::settingsStoreIsFile())
        return userStore().value(key, defaultValue);
    const QMap<QString, QVariant> &values = theCopy().values;
    if (const auto it = values.constFind(key); it != values.cend())
        return it.value();
    const std::optional<QVariant> fallback = Fallbacks().value(key);
    return fallback ? *fallback : defaultValue;
}

bool settingsStoreHolds(const QString &key)
{
    if (platform::settingsStoreIsFile())
        return theCopy().values.contains(key);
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
    storeCopy().lines.clear();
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
    if (platform::settingsStoreIsFile())
        theCopy();
    return unwritten() == Unwritten::No;
}

bool settingsStoreWasBeingWritten()
{
    if (platform::settingsStoreIsFile())
        theCopy();
    return unwritten() == Unwritten::BeingWritten;
}

bool settingsStoreIsFolder()
{
    return platform::settingsStoreIsFile() && folderInPlace(settingsStorePath());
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
