// What the probe handlers share: the probe tool test, the "Video Info" box
// and its "Get media info" switch, and the run-time wiring of the size boxes.
#include "app/probing/mediainfo.h"

#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "engine/probeparser.h"
#include "engine/stores.h"
#include "forms/mainwindowui.h"
#include "platform/filesystem.h"
#include "platform/paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <utility>

QString probeToolPath()
{
    return platform::appPath(QStringLiteral("\\lib\\ffprobe.exe"));
}

QString allFilesFilter()
{
#ifdef Q_OS_WIN
    // Windows dialogs take "*.*" as every name, with or without an extension.
    return QStringLiteral("All files (*.*)");
#else
    // "*.*" would hide every file without an extension here.
    return QStringLiteral("All files (*)");
#endif
}

// Climbs from the path to the deepest folder that exists, remembering the name just below it, and
// then looks for that name among the folder's unreadable entries.
bool nameCannotBeRead(const QString &path)
{
    // A readable file may really have U+FFFD in its name; it exists under that name and is
    // therefore not refused.
    if (!path.contains(QChar::ReplacementCharacter) || platform::fileExists(path))
        return false;
    QFileInfo part(QDir::fromNativeSeparators(path));
    QString folder = part.absolutePath();
    QString name = part.fileName();
    // Keeps `name` as the child of `folder` at each step. If only /a exists on /a/b/c/d.mkv, the
    // folder goes from /a/b/c to /a/b to /a while the name goes from d.mkv to c to b, so b is
    // looked up in /a.
    while (!QFileInfo(folder).isDir()) {
        part = QFileInfo(folder);
        // The root is its own parent. Without this test a path on a missing drive would loop
        // forever.
        if (part.absolutePath() == folder)
            return false; // no folder of the path exists
        name = part.fileName();
        folder = part.absolutePath();
    }
    const QList<platform::UnreadableEntry> entries = platform::unreadableEntries(folder);
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&name](const platform::UnreadableEntry &entry) { return entry.name == name; });
}

// Without the tool no source can be probed, so its absence ends the application. The false result
// makes takeSourcePath stop before it changes the source line.
bool Morvantix::probeToolPresent(const QString &probeTool)
{
    if (platform::fileExists(probeTool))
        return true;
    showMessageBox(this, CriticalBox, QStringLiteral("Morvantix error"),
                   QStringLiteral("Required dependency \"ffprobe.exe\" is missing in Morvantix "
                                  "installation. Please reinstall Morvantix."),
                   QMessageBox::Ok);
    endApplication(1);
    return false;
}

// The loaders call this before they clear anything. On false they return at once, so the streams
// and selections of the previous source stay as they were.
bool Morvantix::takeSourcePath(QLineEdit *line, const QString &path, const QString &probeTool)
{
    if (!probeToolPresent(probeTool))
        return false;
    line->setText(path);
    // An empty path (a cancelled dialog on an empty line) changes nothing.
    return !line->text().isEmpty();
}

// Warns without refusing: the source stays loaded, and the caller goes on after the message.
void Morvantix::warnUnknownDuration(const QString &file, const QString &title,
                                    const QString &text)
{
    userLog(QStringLiteral("Warning: the source file (%1) duration could not be found. Some "
                           "encoding progress info will be unavailable for the associated job.")
                .arg(file),
            false, false, true);
    showMessageBox(this, WarningBox, title, text, QMessageBox::Ok);
}

// Call it once after each disconnectAudioTrack. Qt does not merge equal connections, so a second
// call in a row would run audioTrack twice per change. Connecting after the selector is filled
// keeps the first added item from running the slot.
void Morvantix::connectAudioTrack()
{
    connect(ui->AudioTrackDD, &QComboBox::currentIndexChanged, this, &Morvantix::audioTrack,
            Qt::AutoConnection);
}

void Morvantix::disconnectAudioTrack()
{
    // Does nothing if the slot is not connected, so the loaders can call it without knowing the
    // state.
    disconnect(ui->AudioTrackDD, &QComboBox::currentIndexChanged, this, &Morvantix::audioTrack);
}

// Expects the track selector to be disconnected already, since clearing it changes its current
// index.
void Morvantix::clearSourceSelections()
{
    ui->AudioTrackDD->clear();
    ui->SelectedAudioDD->clear();
    ui->SelectedSubtitleDD->clear();
    ui->RpuTxtBox->clear();
    // The visible queue rows and the stored jobs are emptied together; clearing one without the
    // other would leave them out of step.
    ui->AudioQueue->setRowCount(0);
    ui->SubtitleQueue->setRowCount(0);
    clearAudioJobs();
    clearSubtitleJobs();
}

void Morvantix::adaptInterpolationToSource()
{
    // toolInterp reads the probed frame rate for the interpolation limits.
    toolInterp();
    // Checking and unchecking the group box leaves every control inside it
    // disabled again.
    if (!ui->InterpolationCB->isChecked()) {
        // setChecked(false) on a box that is already unchecked does nothing. Going through true
        // first makes it a real change, which is what disables the controls.
        ui->InterpolationCB->setChecked(true);
        ui->InterpolationCB->setChecked(false);
    }
}

// While these are off, code can set a width and a height separately without one recalculating the
// other. Each line must name the same signal and slot as its partner in connectSizeBoxes, or that
// connection survives.
void Morvantix::disconnectSizeBoxes()
{
    disconnect(ui->Height2xNUD, &QSpinBox::valueChanged, this, &Morvantix::autoAdjWidth2x);
    disconnect(ui->Width2xNUD, &QSpinBox::valueChanged, this, &Morvantix::autoAdjHeight2x);
    disconnect(ui->WidthNUD, &QSpinBox::valueChanged, this, &Morvantix::autoAdjWidth);
    disconnect(ui->HeightNUD, &QSpinBox::valueChanged, this, &Morvantix::autoAdjHeight);
}

void Morvantix::connectSizeBoxes()
{
    // The upscaled boxes run the slot named after the other axis, while the resize boxes below run
    // the one named after their own.
    connect(ui->Height2xNUD, &QSpinBox::valueChanged, this, &Morvantix::autoAdjWidth2x,
            Qt::AutoConnection);
    connect(ui->Width2xNUD, &QSpinBox::valueChanged, this, &Morvantix::autoAdjHeight2x,
            Qt::AutoConnection);
    connect(ui->WidthNUD, &QSpinBox::valueChanged, this, &Morvantix::autoAdjWidth,
            Qt::AutoConnection);
    connect(ui->HeightNUD, &QSpinBox::valueChanged, this, &Morvantix::autoAdjHeight,
            Qt::AutoConnection);
}

void Morvantix::setSizeBoxesFromSource(int width, int height)
{
    // The upscaled size never goes below the source, the resize size starts
    // at it, and a crop can neither be larger nor start outside it.
    ui->Width2xNUD->setMinimum(width);
    // Raising a minimum also lifts a smaller value, and a smaller maximum, to it. With a 1920x1080
    // source the upscaled boxes cannot hold less than 1920 and 1080.
    ui->Height2xNUD->setMinimum(height);
    ui->WidthNUD->setValue(width);
    ui->HeightNUD->setValue(height);
    ui->EksNUD->setMaximum(width);
    ui->WhyNUD->setMaximum(height);
    ui->OutHeightNUD->setMaximum(height);
    ui->OutWidthNUD->setMaximum(width);
}

// Shows whatever the probe results hold now, so after resetVideoInfo it shows the reset values.
// mediaInfo relies on this to blank the box.
void Morvantix::showMediaInfo()
{
    // An unknown value stays a bare "?", while a rate of "25" becomes "25fps".
    const auto withUnit = [](const QString &value, const char *unit) {
        return value.contains(QLatin1Char('?')) ? value : value + QLatin1String(unit);
    };
    const std::pair<QLabel *, QString> rows[] = {
        {ui->VidformatValueLabel, videoCodec()},
        {ui->DurationValueLabel, videoDurationText()},
        {ui->ResolutionValueLabel, videoResolution()},
        {ui->BitrateValueLabel, withUnit(videoBitrate(), "kb/s")},
        {ui->ColorsValueLabel, videoChromaBitDepth()},
        {ui->MatrixValueLabel, videoColorMatrix()},
        {ui->TransferValueLabel, videoColorTransfer()},
        {ui->PrimariesValueLabel, videoColorPrimaries()},
        {ui->FPSValueLabel, withUnit(videoFrameRate(), "fps")},
    };
    for (const auto &[label, value] : rows) {
        colorValueLabel(label);
        label->setText(value);
    }
}

void Morvantix::mediaInfo()
{
    // Switching the option on takes effect at the next probe.
    if (ui->GetVidInfoCB->isChecked())
        return;
    // The stored results go first because showMediaInfo and fillAudioTracks read them. With no
    // audio streams left, fillAudioTracks disables the track selector and sets its labels to "?".
    resetVideoInfo();
    clearAudioStreams();
    clearSubtitleStreams();
    showMediaInfo();
    fillAudioTracks();
    // The selector is cleared after its slot is off, as when a new source is loaded.
    disconnectAudioTrack();
    ui->AudioTrackDD->clear();
    ui->SelectedAudioDD->clear();
    ui->SelectedSubtitleDD->clear();
    // The source has to be chosen again.
    ui->SelectInTxtBox->clear();
    // These options described the source just dropped. enableSourceTracks turns subtitles and
    // chapters on again if the next source has them.
    ui->SubtitlesCB->setChecked(false);
    ui->SubtitlesCB->setEnabled(false);
    ui->SubtitlesDD->setEnabled(false);
    ui->ChaptersCB->setChecked(false);
    ui->ChaptersCB->setEnabled(false);
}
