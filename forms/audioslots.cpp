// Control states of the Audio tab: the bitrate or quality field of the chosen
// codec, and the fields that follow their check boxes.
#include "app/mainwindow.h"
#include "forms/formstates.h"
#include "forms/mainwindowui.h"

namespace {

// Vorbis is encoded at a quality factor, every other codec at a bitrate.
constexpr int kVorbisCodec = 4;

} // namespace

void Morvantix::audioDD()
{
    // Shown and hidden explicitly, so the choice survives the tab being
    // removed and inserted again.
    const bool quality = ui->AudioEncoderDD->currentIndex() == kVorbisCodec;
    formstates::setShown({ui->RealAudioBitrateLabel, ui->AudioBitrateNUD}, !quality);
    formstates::setShown({ui->AudioQualityLabel, ui->AudioQualityNUD}, quality);
}

void Morvantix::downmixCB()
{
    ui->DownmixDD->setEnabled(ui->DownmixCB->isChecked());
}

void Morvantix::audioTitle()
{
    ui->AudioTitleTxtBox->setEnabled(ui->AudioTitleCB->isChecked());
}

void Morvantix::audioLang()
{
    ui->LangAudioDD->setEnabled(ui->LangAudioCB->isChecked());
}
