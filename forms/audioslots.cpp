// Control states of the Audio tab: the bitrate or quality field of the chosen
// codec, and the fields that follow their check boxes.
#include "app/mainwindow.h"
#include "engine/audioencoders.h"
#include "forms/formstates.h"
#include "forms/mainwindowui.h"

void Morvantix::audioDD()
{
    // Shown and hidden explicitly, so the choice survives the tab being
    // removed and inserted again. The encoder's row says which it takes
    // (Vorbis a quality factor, every other codec a bitrate).
    const AudioEncoder *encoder = audioEncoderAt(ui->AudioEncoderDD->currentIndex());
    const bool quality = encoder && encoder->rate == AudioRate::Quality;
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
