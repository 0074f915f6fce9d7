#include "forms/outputcontainer.h"

#include "engine/joboptions.h"
#include "forms/mainwindowui.h"

#include <QComboBox>

QComboBox *containerList(const MainWindowUi *ui, int encoder)
{
    switch (encoder) {
    case EncoderIndex::Avc:
        return ui->OutContainerx264DD;
    case EncoderIndex::Hevc:
        return ui->OutContainerx265DD;
    case EncoderIndex::ProRes:
        return ui->OutContainerProResDD;
    case EncoderIndex::Theora:
        return ui->OutContainerTheoraDD;
    case EncoderIndex::Vp9:
        return ui->OutContainerVPXDD;
    case EncoderIndex::Av1:
        return ui->OutContainerAV1DD;
    case EncoderIndex::Muxing:
        return ui->OutContainerMuxDD;
    default:
        return nullptr;
    }
}

QComboBox *outputContainerBox(const MainWindowUi *ui)
{
    return containerList(ui, ui->VideoEncDD->currentIndex());
}
