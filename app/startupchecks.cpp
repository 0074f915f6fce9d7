#include "app/startupchecks.h"

#include "app/messagebox.h"
#include "app/settingsstore.h"
#include "platform/filesystem.h"
#include "platform/system.h"

#include <QDir>
#include <QFileInfo>

namespace {
std::optional<QString> &injected()
{
    static std::optional<QString> name;
    return name;
}

// The store could not be read whole: the user is told which file, why, that
// it stays as it is, and what to do.
void tellStoreUnreadable(QWidget *w)
{
    QString why = QStringLiteral("the file is damaged or cannot be opened");
    QString wayOut = QStringLiteral("Close Morvantix, mend the file or move it elsewhere, then start "
                                    "Morvantix again.");
    if (settingsStoreWasBeingWritten()) {
        why = QStringLiteral("another program was writing the file while Morvantix read it");
        wayOut = QStringLiteral("Close Morvantix, let the other program finish writing the file (or "
                                "close it), then start Morvantix again.");
    } else if (settingsStoreIsFolder()) {
        why = QStringLiteral("a folder stands in its place");
        wayOut = QStringLiteral("Close Morvantix, remove or rename the folder, then start Morvantix "
                                "again.");
    }
    showMessageBox(w, WarningBox, QStringLiteral("Morvantix warning"),
                   QStringLiteral("Morvantix could not read its saved settings and job queue "
                                  "from \"%1\": %2. It was left as it is, and Morvantix will not "
                                  "save anything to it while it runs, so jobs and settings you "
                                  "change now are not kept.\n\n%3")
                       .arg(QDir::toNativeSeparators(settingsStorePath()), why, wayOut),
                   QMessageBox::Ok);
}

// The store is a file that may not be written (read-only, on a read-only
// file system, or in a folder Morvantix may not write in): the user is told
// at the start, once, which file it is, why, and that nothing is kept until
// it may be written again.
void tellStoreUnwritable(QWidget *w, SettingsStoreBlock block)
{
    const QString store = settingsStorePath();
    const QString folder = QDir::toNativeSeparators(QFileInfo(platform::linkedFile(store)).absolutePath());
    QString why = QStringLiteral("the file is read-only");
    QString savedOnce = QStringLiteral("the file may be written again");
    QString wayOut = QStringLiteral("make the file writable");
    if (block == SettingsStoreBlock::ReadOnlyFileSystem) {
        why = QStringLiteral("the file system it is on is read-only");
        wayOut = QStringLiteral("mount that file system writable again");
    } else if (block == SettingsStoreBlock::FolderNotWritable) {
        why = QStringLiteral("Morvantix has no permission to write in its folder \"%1\"").arg(folder);
        savedOnce = QStringLiteral("Morvantix may write in that folder");
        wayOut = QStringLiteral("give Morvantix permission to write in that folder");
    }
    showMessageBox(w, WarningBox, QStringLiteral("Morvantix warning"),
                   QStringLiteral("Morvantix cannot save its settings and job queue to \"%1\": "
                                  "%2. It is left as it is, and jobs and settings you change now "
                                  "are saved only once %3.\n\nTo keep them, %4.")
                       .arg(QDir::toNativeSeparators(store), why, savedOnce, wayOut),
                   QMessageBox::Ok);
}
} // namespace

QString missingTlsLibrary()
{
    return injected() ? *injected() : platform::missingTlsDependency();
}

void injectMissingTlsLibrary(const std::optional<QString> &name)
{
    injected() = name;
}

void tellStoreAtStart(QWidget *window)
{
    if (!settingsStoreReadable())
        tellStoreUnreadable(window);
    else if (const SettingsStoreBlock block = settingsStoreBlock(); block != SettingsStoreBlock::None)
        tellStoreUnwritable(window, block);
}
