// Which pages the main tab widgets hold: the codec page (or no Video page at
// all for muxing), the Signals page, the Audio and Subtitles pages, and the
// controls that batch mode locks.
#include "app/mainwindow.h"
#include "engine/joboptions.h"
#include "forms/formstates.h"
#include "forms/mainwindowui.h"
#include "forms/outputcontainer.h"

using formstates::hasPage;
using formstates::insertPage;
using formstates::removePage;

namespace {

// A codec's page, its title and the largest size its encoder takes; its
// container list is the one of forms/outputcontainer.h.
struct CodecRow
{
    QWidget *page;
    const char *title;
    int maxWidth;
    int maxHeight;
};

// One row per position of VideoEncDD from EncoderIndex::Avc to
// EncoderIndex::Av1.
CodecRow codecRow(MainWindowUi *ui, int index)
{
    const CodecRow rows[] = {
        {ui->x264Tab, "AVC", 3840, 2160},
        {ui->x265Tab, "HEVC", 8192, 4352},
        {ui->ProResTab, "ProRes", 8192, 4320},
        {ui->TheoraTab, "Theora", 1920, 1080},
        {ui->VPXTab, "VP9", 8192, 4352},
        {ui->av1Tab, "AV1", 8192, 4352},
    };
    return rows[index];
}

// Where the Audio and Subtitles pages go in Tabs: after Main and after the
// Video and Audio pages that are there (the order never changes).
int audioTabIndex(MainWindowUi *ui)
{
    return ui->Tabs->indexOf(ui->VideoTab) == 1 ? 2 : 1;
}

int subtitlesTabIndex(MainWindowUi *ui)
{
    if (ui->Tabs->indexOf(ui->VideoTab) == 1)
        return ui->Tabs->indexOf(ui->AudioTab) == 2 ? 3 : 2;
    return ui->Tabs->indexOf(ui->AudioTab) == 1 ? 2 : 1;
}

// The audio and subtitle switches: off, the mode list is locked and the
// page removed; on outside batch mode, the list is freed and the caller
// places the page by the mode (returns true); on in batch mode nothing
// changes, the mode stays locked at "Passthrough".
bool trackSwitchPlacesPage(const QCheckBox *on, const QCheckBox *batchMode, QComboBox *mode,
                           QTabWidget *tabs, QWidget *page)
{
    if (!on->isChecked()) {
        mode->setEnabled(false);
        removePage(tabs, page);
        return false;
    }
    if (batchMode->isChecked())
        return false;
    mode->setEnabled(true);
    return true;
}

} // namespace

void Morvantix::hideEnc()
{
    const int index = ui->VideoEncDD->currentIndex();
    if (index >= EncoderIndex::Avc && index < EncoderIndex::Muxing) {
        insertPage(ui->Tabs, ui->Tabs->indexOf(ui->HomeTab) + 1, ui->VideoTab, QStringLiteral("Video"));
        const CodecRow row = codecRow(ui, index);
        if (!hasPage(ui->VideoTabs, row.page)) {
            ui->VideoTabs->insertTab(0, row.page, QString::fromLatin1(row.title));
            containerList(ui, index)->setVisible(true);
        }
        ui->WidthNUD->setMaximum(row.maxWidth);
        ui->HeightNUD->setMaximum(row.maxHeight);
        showEncoderTab(row.page);
    } else if (index == EncoderIndex::Muxing) {
        if (hasPage(ui->Tabs, ui->VideoTab)) {
            removePage(ui->Tabs, ui->VideoTab);
            containerList(ui, EncoderIndex::Muxing)->setVisible(true);
        }
        ui->WidthNUD->setMaximum(8192);
        ui->HeightNUD->setMaximum(4352);
        showEncoderTab(ui->VideoTab);
    }
}

void Morvantix::showEncoderTab(QWidget *page)
{
    for (int index = EncoderIndex::Avc; index < EncoderIndex::Muxing; ++index) {
        const CodecRow row = codecRow(ui, index);
        if (row.page == page)
            continue;
        removePage(ui->VideoTabs, row.page);
        containerList(ui, index)->setVisible(false);
    }
    if (page != ui->VideoTab)
        containerList(ui, EncoderIndex::Muxing)->setVisible(false);
    if (page != ui->x265Tab) {
        removePage(ui->VideoTabs, ui->HDRTab);
    } else if (!ui->Hardware265CB->isChecked()) {
        insertPage(ui->VideoTabs, ui->VideoTabs->indexOf(ui->x265Tab) + 1, ui->HDRTab,
                   QStringLiteral("Signals"));
    }
}

void Morvantix::batch()
{
    ui->SelectInTxtBox->setText(QString());
    ui->SaveOutTxtBox->setText(QString());
    if (ui->BatchCB->isChecked()) {
        ui->AudioDD->setEnabled(false);
        ui->SubtitlesDD->setEnabled(false);
        ui->AudioDD->setCurrentIndex(AudioMode::Passthrough);
        ui->SubtitlesDD->setCurrentIndex(SubtitleMode::Passthrough);
        ui->SelectInBttn->setText(QStringLiteral("Select folder"));
        ui->SampleVidCB->setChecked(false);
        ui->SampleVidCB->setEnabled(false);
        ui->GenerateOutCB->setChecked(false);
        ui->GenerateOutCB->setEnabled(false);
    } else {
        ui->SampleVidCB->setEnabled(true);
        ui->GenerateOutCB->setEnabled(true);
        if (ui->AudioCB->isChecked())
            ui->AudioDD->setEnabled(true);
        if (ui->SubtitlesCB->isChecked())
            ui->SubtitlesDD->setEnabled(true);
        ui->SelectInBttn->setText(QStringLiteral("Select input"));
    }
    // Each batch file is upscaled by its own size, not the boxes'.
    upscaleSizeStates();
}

void Morvantix::hideAud()
{
    if (trackSwitchPlacesPage(ui->AudioCB, ui->BatchCB, ui->AudioDD, ui->Tabs, ui->AudioTab))
        hideAudTab();
}

void Morvantix::hideAudTab()
{
    if (ui->AudioDD->currentIndex() == AudioMode::Passthrough)
        removePage(ui->Tabs, ui->AudioTab);
    else
        insertPage(ui->Tabs, audioTabIndex(ui), ui->AudioTab, QStringLiteral("Audio"));
}

void Morvantix::hideSubtitle()
{
    if (trackSwitchPlacesPage(ui->SubtitlesCB, ui->BatchCB, ui->SubtitlesDD, ui->Tabs, ui->SubtitlesTab))
        hideSubtitleTab();
}

void Morvantix::hideSubtitleTab()
{
    switch (ui->SubtitlesDD->currentIndex()) {
    case SubtitleMode::Passthrough:
    case SubtitleMode::AutoEncode:
        removePage(ui->Tabs, ui->SubtitlesTab);
        break;
    case SubtitleMode::Encode:
        insertPage(ui->Tabs, subtitlesTabIndex(ui), ui->SubtitlesTab, QStringLiteral("Subtitles"));
        break;
    default:
        break;
    }
}
