#pragma once
// The per-user settings store of the program (native format, user scope).
// Here the store is an INI file, read once at the start of a run into the
// program's copy: every key it held (those the program does not know too),
// with the line of each where the file has the writer's form. From then on
// the copy is the store's truth: every value set goes into it, and every
// save writes the whole copy (lines not changed since keep their bytes)
// into a new file beside the one the store's links lead to at that moment,
// reads it back byte for byte and renames it over that file, keeping its
// mode and owner. No save reads the file, waits for it or is refused for
// what it holds: what another program or hand writes into it during a run
// is written over by the next save. A save that changes nothing writes
// nothing, unless the file is no longer the one this run last read or
// wrote (its stamp, platform::fileStamp: deleted, replaced, edited,
// touched) or the copy holds a value the file lacks (one a write that
// failed held); then it writes the whole copy again. A write that fails
// leaves the file as it was and keeps the copy, so the next save that
// succeeds writes all of it. A write holds the store's own
// keys only, never those Qt reads from its fallback files (the
// organization's file, the system's defaults), which still answer for a key
// the store does not hold. Where the store is not a file (the registry)
// QSettings reads and writes it.
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

inline constexpr const char *SettingsOrganization = "Pellwyn";
inline constexpr const char *SettingsApplication = "Morvantix";

// Every write opens its own settings object and writes one key. False when
// the store could not take it.
bool writeSetting(const QString &key, const QVariant &value);
// Puts the values, in the order given, into the copy together, and saves
// it. A value the store's file cannot hold (a text with a lone UTF-16
// surrogate, settingsFileCanHold) keeps all of them out of the copy: none is
// written, the red line names its key, and the rest of the copy is saved.
// False when the store did not take them (refused so, or the write failed:
// then the copy keeps them for the next save). `whenWritten`, when given,
// runs once the store's new file holding them is written and checked, just
// before it replaces the store (or when the store holds them already), and
// not at all when the write fails or they are refused: what it undoes can
// only ever be undone too early, never too late, should the program end in
// between.
bool writeSettings(const QList<QPair<QString, QVariant>> &values,
                   const std::function<void()> &whenWritten = {});
// Whether the store lacks something the copy holds, so that a save would
// write it: a value set since the store's file was last read or written
// (a refused save's among them; one set back to what the file holds
// counts no more), or anything at all, the file being no longer the one
// this run last read or wrote (deleted, replaced, edited, touched). In a
// run that does not write the store (settingsStoreReadable) only the
// values set count.
bool settingsSavesWaiting();
// Whether the store, read now, holds every value of the copy: for a last
// save that was refused, whether it loses anything (a file whose mode alone
// changed still holds all of it). It reads the file, as no save does.
bool settingsStoreHoldsCopy();
// The copy's value of one key (a key the store does not hold from the
// fallback files), or `defaultValue`.
QVariant readSetting(const QString &key, const QVariant &defaultValue = QVariant());

// Whether the store itself holds `key` (the fallback files not asked).
bool settingsStoreHolds(const QString &key);

// The store's file (on Windows its registry path).
QString settingsStorePath();
// Called with one error line when a write of the store fails, and not again
// until a write succeeds; and with one for a key whose value the store
// cannot hold, not again until a write of that key succeeds.
void setSettingsFailureReport(std::function<void(const QString &)> report);
// Called after every save that succeeded whole (no value of it refused):
// the store then holds everything the copy holds.
void setSettingsSavedReport(std::function<void()> report);

// Why the last write of the store failed and until when writes stay refused,
// as its error line says them (why: "the file is read-only"; until: "while
// the file is read-only"), and whether what the store held before is still
// there (false: the file was deleted or replaced since this run last read
// or wrote it, or a folder stands in its place); empty texts once a write
// succeeded.
struct SettingsSaveFailure
{
    QString why;
    QString until;
    bool kept = true;
};
SettingsSaveFailure lastSettingsSaveFailure();

// Starts the start's read of the store's file on a thread of its own, while
// the window is built; the start takes what it found when the file is still
// as that read found it, and reads the file again otherwise. Nothing where
// the store is not a file (the registry) or does not exist yet.
void prefetchSettingsStore();
// Whether this run writes the store: false when the start's read found it
// damaged (an error, or a file that could not be read), or being written by
// another program all through its wait (app/settingsread.h); every save of
// the run is then refused, and reported as a failed one is. Only the read
// at the start of a run decides it: a store mended while the program runs
// is still not written over by a window that could not show all of it.
bool settingsStoreReadable();
// Whether the store is not written in this run because another program was
// writing it all through the start's read.
bool settingsStoreWasBeingWritten();
// Whether a folder stands where the store's file should be (links followed).
bool settingsStoreIsFolder();
// What keeps every save from writing the store's file, as the file and its
// folder tell: the file system it is on is mounted read-only, the file is
// read-only (the user made it so), or its folder takes no new file (a save
// writes its new copy there first: no permission to write in it). Every
// save is refused while it lasts.
enum class SettingsStoreBlock {
    None,
    ReadOnlyFileSystem,
    ReadOnlyFile,
    FolderNotWritable,
};
SettingsStoreBlock settingsStoreBlock();
// Removes what saves that were cut off (a killed program) left beside the
// store: files of the names the writer gives its copies, and no others.
void removeLeftoverStoreCopies();

// Called with one line when the store's own encoding of a save did not read
// back through QSettings as meant (the first save of every run proves it so,
// before the new copy replaces the store): that save and every later one of
// the run are then written by QSettings itself.
void setSettingsNoticeReport(std::function<void(const QString &)> report);

// The start of a run: the store is read into the copy anew (nothing an
// earlier run could not save waits any more), and while the batch is open
// (on the GUI thread) writeSetting and writeSettings put their values into
// the copy without saving it: the store is written at most once, when the
// batch closes. Its reads see what was written into it.
class SettingsBatch
{
public:
    // `whole`, when given, tells whether what the store holds is whole (its
    // saved queue's lists of one length): a read it finds otherwise is read
    // again, as one of a file being written is.
    using WholeTest = std::function<bool(const QMap<QString, QVariant> &)>;
    explicit SettingsBatch(const WholeTest &whole = {});
    ~SettingsBatch();
    SettingsBatch(const SettingsBatch &) = delete;
    SettingsBatch &operator=(const SettingsBatch &) = delete;

    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    // Every key it can answer, sorted.
    QStringList keys() const;

private:
    friend bool writeSettings(const QList<QPair<QString, QVariant>> &values,
                              const std::function<void()> &whenWritten);
    struct State;
    std::unique_ptr<State> state;
    SettingsBatch *outer;
};
