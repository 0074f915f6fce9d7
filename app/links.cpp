// The slots around the input and output lines (output path, generated
// output name, sample clip) and the buttons that open folders and web pages.
#include "app/links.h"

#include "app/desktop.h"
#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "app/settingsstore.h"
#include "app/siteconfig.h"
#include "forms/mainwindowui.h"
#include "forms/outputcontainer.h"
#include "platform/filesystem.h"
#include "platform/paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

QString pathWithoutExtension(const QString &path)
{
    // Only a dot in the file name counts: a dotted folder name above a file
    // without extension stays whole.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const int separator = std::max(path.lastIndexOf(QLatin1Char('\\')),
                                   path.lastIndexOf(QLatin1Char('/')));
    return dot < 0 || dot < separator ? path : path.left(dot);
}

QString generatedOutputName(const QString &inputPath)
{
    return pathWithoutExtension(inputPath) + QStringLiteral("-mvtx");
}

QString supportedExtensionsFilter(const QStringList &containers)
{
    QStringList patterns;
    for (const QString &container : containers)
        patterns << QLatin1Char('*') + container;
    return QStringLiteral("Supported extensions (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QString withoutContainerExtension(const QString &file, const QString &container)
{
    if (container.isEmpty() || !file.endsWith(container, Qt::CaseInsensitive))
        return file;
    const QString rest = file.chopped(container.size());
    // A name that is only the extension stays as it is.
    if (rest.isEmpty() || rest.endsWith(QLatin1Char('/')) || rest.endsWith(QLatin1Char('\\')))
        return file;
    return rest;
}

QString offeredContainerOf(const QString &file, const QStringList &containers)
{
    QString named;
    for (const QString &container : containers) {
        if (container.size() > named.size() && withoutContainerExtension(file, container) != file)
            named = container;
    }
    return named;
}

QString sampleClipPath()
{
    return platform::appPath(QStringLiteral("\\demo\\Big_Buck_Bunny_Trailer_1080p.ogv"));
}

QString supportPageUrl()
{
    return QStringLiteral(MORVANTIX_SUPPORT_URL);
}

void Morvantix::outBttn()
{
    QString answer;
    if (ui->BatchCB->isChecked()) {
        answer = QFileDialog::getExistingDirectory(this, QStringLiteral("Save output"),
                                                   ui->SelectInTxtBox->text(),
                                                   QFileDialog::ShowDirsOnly);
    } else {
        // The chosen encoder's containers; the selected one is added to the
        // output path by job creation. A name that ends in one of them
        // chooses that container, as choosing it in the list does, and is
        // kept without it, so that the output is the file named. An
        // existing file is asked about once, by job creation's own
        // overwrite question, not by the dialog as well.
        QComboBox *containers = outputContainerBox(ui);
        QStringList extensions;
        for (int i = 0; containers && i < containers->count(); ++i)
            extensions << containers->itemText(i);
        answer = QFileDialog::getSaveFileName(this, QStringLiteral("Save output file"),
                                              pathWithoutExtension(ui->SelectInTxtBox->text()),
                                              supportedExtensionsFilter(extensions), nullptr,
                                              QFileDialog::DontConfirmOverwrite);
        const QString named = offeredContainerOf(answer, extensions);
        if (!named.isEmpty())
            containers->setCurrentIndex(int(extensions.indexOf(named)));
        answer = withoutContainerExtension(answer, named);
    }
    answer = QDir::toNativeSeparators(answer);
    // A cancelled dialog keeps the path that is already there.
    if (answer.isEmpty() && !ui->SaveOutTxtBox->text().isEmpty())
        return;
    ui->SaveOutTxtBox->setText(answer);
}

namespace {
// Refuses a check box that was switched on: the error box, then the box is
// unchecked without running its slot again.
void refuseCheck(Morvantix *window, QCheckBox *box, void (Morvantix::*slot)(), const QString &text)
{
    showMessageBox(window, CriticalBox, QStringLiteral("Morvantix error"), text, QMessageBox::Ok);
    QObject::disconnect(box, &QCheckBox::stateChanged, window, slot);
    box->setChecked(false);
    QObject::connect(box, &QCheckBox::stateChanged, window, slot);
}
} // namespace

void Morvantix::genOutput()
{
    if (ui->GenerateOutCB->isChecked() && ui->SampleVidCB->isChecked()) {
        refuseCheck(this, ui->GenerateOutCB, &Morvantix::genOutput,
                    QStringLiteral("You cannot automatically generate the output file name while "
                                   "the sample video is being used."));
        return;
    }
    writeSetting(QStringLiteral("genout"), ui->GenerateOutCB->isChecked());
    if (ui->GenerateOutCB->isChecked()) {
        ui->SaveOutBttn->setEnabled(false);
        ui->SaveOutTxtBox->clear();
        if (!ui->SelectInTxtBox->text().isEmpty())
            ui->SaveOutTxtBox->setText(generatedOutputName(ui->SelectInTxtBox->text()));
    } else {
        ui->SaveOutBttn->setEnabled(true);
        ui->SaveOutTxtBox->clear();
    }
}

void Morvantix::sampleVid()
{
    if (ui->SampleVidCB->isChecked() && ui->GenerateOutCB->isChecked()) {
        refuseCheck(this, ui->SampleVidCB, &Morvantix::sampleVid,
                    QStringLiteral("The sample video file cannot be used while the output file "
                                   "name is being automatically generated."));
        return;
    }
    if (ui->SampleVidCB->isChecked()) {
        const QString clip = sampleClipPath();
        if (platform::fileExists(clip)) {
            ui->SelectInTxtBox->setText(clip);
            ui->SelectInBttn->setEnabled(false);
            inputBttn();
            return;
        }
        userLog(QStringLiteral("Error: unable to load sample video."), false, true, false);
        showMessageBox(this, CriticalBox, QStringLiteral("Morvantix error"),
                       QStringLiteral("The sample video file is either missing or does not exist "
                                      "in \"%1\"")
                           .arg(clip),
                       QMessageBox::Ok);
        // Unchecking runs this slot again, which restores the input controls
        // (as the lines below do).
        ui->SampleVidCB->setChecked(false);
    }
    ui->SelectInBttn->setEnabled(true);
    ui->SelectInTxtBox->clear();
}

void Morvantix::openLogs()
{
    openDesktopUrl(QUrl::fromLocalFile(platform::dataFolder()));
}

void Morvantix::licenseBttn()
{
    openDesktopUrl(QUrl::fromLocalFile(platform::appPath(QStringLiteral("\\licenses"))));
}

void Morvantix::youClick()
{
    openDesktopUrl(QUrl(QStringLiteral(MORVANTIX_VIDEO_CHANNEL_URL)));
}

void Morvantix::disClick()
{
    openDesktopUrl(QUrl(QStringLiteral(MORVANTIX_CHAT_URL)));
}

void Morvantix::igClick()
{
    openDesktopUrl(QUrl(QStringLiteral(MORVANTIX_PHOTOS_URL)));
}

void Morvantix::donatePellwyn()
{
    openDesktopUrl(QUrl(QStringLiteral(MORVANTIX_DONATE_PELLWYN_URL)));
}

void Morvantix::donateTarquo()
{
    openDesktopUrl(QUrl(QStringLiteral(MORVANTIX_DONATE_TARQUO_URL)));
}

void Morvantix::openSupportPage()
{
    openDesktopUrl(QUrl(supportPageUrl()));
}
