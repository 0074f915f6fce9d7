// The two metadata files of software HEVC: the Dolby Vision RPU extracted
// from the source (ffmpeg's raw HEVC stream piped into dovi_tool) into the
// temporary folder, and the HDR10+ dynamic-metadata file chosen by the user.
#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "engine/errorscan.h"
#include "engine/ffloader.h"
#include "forms/mainwindowui.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "queue/jobrun.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

const QString ErrorTitle = QStringLiteral("Morvantix error");

QString doviToolPath()
{
    return platform::appPath(QStringLiteral("\\lib\\dovi_tool.exe"));
}

QString ffmpegPath()
{
    return platform::appPath(QStringLiteral("\\lib\\ffmpeg.exe"));
}

// The temporary folder plus "rpu_<source file name>.bin". The name is put
// into the folder as it is, so that no character of it can lead elsewhere.
QString rpuFilePath(const QString &source)
{
    const QString name = QStringLiteral("rpu_") + QFileInfo(QDir::fromNativeSeparators(source)).fileName()
                         + QStringLiteral(".bin");
    return QDir::toNativeSeparators(QDir(platform::tempFolder()).absolutePath() + QLatin1Char('/')
                                    + name);
}

// Size and modification time of a file, -1 each when there is none.
void fileStamp(const QString &path, qint64 *size, qint64 *modified)
{
    const QFileInfo info(path);
    *size = info.exists() ? info.size() : -1;
    *modified = info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
}

} // namespace

void Morvantix::rpu()
{
    const QString dovi = doviToolPath();
    if (!platform::fileExists(dovi)) {
        showMessageBox(this, CriticalBox, ErrorTitle,
                       QStringLiteral("Required dependency \"dovi_tool.exe\" is missing in "
                                      "Morvantix installation. A clean reinstall should fix this."),
                       QMessageBox::Ok);
        return;
    }
    clearDolbyVisionRpuError();
    const QString source = ui->SelectInTxtBox->text();
    if (source.isEmpty()) {
        showMessageBox(this, CriticalBox, ErrorTitle,
                       QStringLiteral("A source file must be specified to use this feature."),
                       QMessageBox::Ok);
        return;
    }

    // The file of this run, remembered with what was there before it, so
    // that the end of the run judges this file even when the source line
    // has changed meanwhile, and an older file is not taken for a new one.
    JobRun::RpuExtraction &extraction = jobRun->rpu;
    extraction.path = rpuFilePath(source);
    fileStamp(extraction.path, &extraction.previousSize, &extraction.previousModified);

    const QStringList doviArgs{QStringLiteral("extract-rpu"), QStringLiteral("-"),
                               QStringLiteral("-o"), extraction.path};
    const QStringList ffmpegArgs{QStringLiteral("-hide_banner"), QStringLiteral("-i"), source,
                                 QStringLiteral("-bsf:v"), QStringLiteral("hevc_mp4toannexb"),
                                 QStringLiteral("-c:v"), QStringLiteral("copy"),
                                 QStringLiteral("-f"), QStringLiteral("hevc"), QStringLiteral("-")};
    ui->RpuFileBttn->setEnabled(false);
    loader->extractRPU(ffmpegArgs, doviArgs, dovi, ffmpegPath());
}

void Morvantix::extractRPUFinished()
{
    // dovi_tool writes the file once its input has ended, which may be after
    // ffmpeg's end: the outcome is judged when both have ended.
    if (QPointer<QProcess> dovi = loader->doviProcess; dovi && FFLoader::isRunning(dovi)) {
        connect(dovi, &QProcess::finished, this, &Morvantix::extractRPUFinished,
                Qt::SingleShotConnection);
        return;
    }
    ui->RpuFileBttn->setEnabled(true);
    if (dolbyVisionRpuError()) {
        showMessageBox(this, CriticalBox, ErrorTitle,
                       QStringLiteral("The source video does not have supported Dolby Vision "
                                      "metadata."),
                       QMessageBox::Ok);
        return;
    }
    const JobRun::RpuExtraction &extraction = jobRun->rpu;
    qint64 size = -1;
    qint64 modified = -1;
    fileStamp(extraction.path, &size, &modified);
    const bool written = size > 0
                         && (extraction.previousSize < 0 || size != extraction.previousSize
                             || modified != extraction.previousModified);
    if (!written) {
        showMessageBox(this, CriticalBox, ErrorTitle,
                       QStringLiteral("Unknown error occured while extracting RPU file."),
                       QMessageBox::Ok);
        return;
    }
    showMessageBox(this, InformationBox, QStringLiteral("Extract complete"),
                   QStringLiteral("RPU file extracted successfully."), QMessageBox::Ok);
    ui->RpuTxtBox->setText(extraction.path);
}

void Morvantix::hdrMeta()
{
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Select dynamic metadata file"),
        QDir::toNativeSeparators(QCoreApplication::applicationDirPath()),
        QStringLiteral("DHDR10 file (*.json)"));
    if (!file.isEmpty())
        ui->DynamicHDRTxtBox->setText(QDir::toNativeSeparators(file));
}
