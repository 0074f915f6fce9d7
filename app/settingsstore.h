#pragma once
// The per-user settings store of the program (native format, user scope).
// Here the store is an INI file, and the program keeps its own copy of it
// (app/settingsread.h: keys, lines and whether it was read whole), the one
// reader of the file: every read and every save starts from that copy,
// which is read again whenever the file is no longer the one last read or
// written. A write replaces the store only with a copy that was read back
// whole from the disk (byte for byte), written through the store's links
// with its mode and owner; a write that cannot be made leaves the store as
// it was, and what it held is written by the next save that succeeds. A
// write holds the store's own keys only, never those Qt reads from its
// fallback files (the organization's file, the system's defaults), which
// still answer for a key the store does not hold. Where the store is not a
// file (the registry) QSettings reads and writes it.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

inline constexpr const char *SettingsOrganization = "Pellwyn";
inline constexpr const char *SettingsApplication = "Morvantix";

// Every write opens its own settings object and writes one key. False when
// the store could not take it (it is then as it was).
bool writeSetting(const QString &key, const QVariant &value);
// Writes the keys, in the order given, in one write of the store, and not at
// all when it already holds every value. False when the store could not
// take them (it then holds none of them): they are then written, with what
// any other refused write of the run held, by the next write of the same
// store that succeeds, unless a later write gives their keys other values
// first. A value the store's file cannot hold at all (a text with a lone
// UTF-16 surrogate, settingsFileCanHold) is refused for what it is: it is
// never written, its red line names the key, and the rest of the write is
// written (false all the same). `whenWritten`, when given, runs once the
// store's new copy holding them is written and checked, just before it
// replaces the store (or when the store holds them already), and not at
// all when the write fails: what it undoes can only ever be undone too
// early, never too late, should the program end in between.
bool writeSettings(const QList<QPair<QString, QVariant>> &values,
                   const std::function<void()> &whenWritten = {});
// Values the window holds again after their write was refused (the jobs of
// an "Add job" whose save failed leave the queue again): what the refused
// write left to the next save of their keys becomes these, so that the next
// save that succeeds writes what the window holds.
void retractUnsavedSettings(const QList<QPair<QString, QVariant>> &values);
// Whether saves of the store were refused since the last one that
// succeeded, so that what they held waits for the next save that succeeds
// (a value refused for what it is never waits).
bool settingsSavesWaiting();
// The store's value of one key (from the program's copy; a key the store
// does not hold from the fallback files), or `defaultValue`.
QVariant readSetting(const QString &key, const QVariant &defaultValue = QVariant());

// Whether the store itself holds `key` (the fallback files not asked).
bool settingsStoreHolds(const QString &key);

// The store's file (on Windows its registry path).
QString settingsStorePath();
// Called with one error line when a write of the store fails, and not again
// until a write succeeds; and with one for a key whose value the store
// cannot hold, not again until a write of that key succeeds.
void setSettingsFailureReport(std::function<void(const QString &)> report);
// Called after every write that succeeded whole: the store then holds every
// value written to it, the refused ones too (a write with a value refused
// for what it is does not call it).
void setSettingsSavedReport(std::function<void()> report);

// Why the last write of the store failed and until when writes stay refused,
// as its error line says them (why: "the file is read-only"; until: "while
// the file is read-only"; for a file that kept changing while it was read,
// only that one write was refused, and the next reads it again); empty
// texts once a write succeeded.
struct SettingsSaveFailure
{
    QString why;
    QString until;
};
SettingsSaveFailure lastSettingsSaveFailure();

// Starts the first read of the store's file on a thread of its own, while the
// window is built; the program's copy takes what it found at its first use
// (waiting for it), and reads the file again unless it found it holding
// still, as it is then. Nothing where the store is not a file (the
// registry) or does not exist yet.
void prefetchSettingsStore();
// Whether the store was read whole in this run (a store that does not exist
// yet is read: it is empty). A store read with an error, or found being
// written by another program all through the start's read, is not written
// for the rest of the run: every save is refused, and reported as a failed
// one is. Only a read at the start of a run (a SettingsBatch opens with one)
// finds it whole again: a store mended while the program runs is still not
// written over by a window that could not show all of it. During a run, a
// read that finds the file changing, emptied or cut short (another program
// writing it) waits for it a moment (app/settingsread.h); the save that
// read it is refused when it never held still, whole, and the next save
// reads it again.
bool settingsStoreReadable();
// Whether the store is not readable because another program was writing it
// all through the start's read.
bool settingsStoreWasBeingWritten();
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

// The reads at the start of a run, whose controls write their keys back as
// they change. While one is open (on the GUI thread), writeSetting and
// writeSettings go into it instead of the store: the store is read once for
// all of them (a read at the start of a run; what refused writes of an
// earlier run held is no longer written) and written at most once, when the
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
