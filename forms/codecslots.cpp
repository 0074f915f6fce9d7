// The rate-control fields of the Theora, VP9 and AV1 pages and the VP9
// profile rules for bit depth and chroma sampling.
#include "app/mainwindow.h"
#include "forms/formstates.h"
#include "forms/mainwindowui.h"

using formstates::showEither;

namespace {

// A VP9 colour list that a profile fixes to its third item ("8-bit",
// "4:2:0"); it holds that item only while it is pinned, and then shows it.
void pin(QComboBox *list, const QString &third)
{
    if (list->count() == 3)
        return;
    list->insertItem(list->count(), third);
    list->setCurrentIndex(2);
}

void release(QComboBox *list)
{
    list->setCurrentIndex(0);
    list->removeItem(2);
}

} // namespace

void Morvantix::modeTheora()
{
    // 0 average bitrate, 1 constant quality
    const int mode = ui->EncodeModeTDD->currentIndex();
    if (mode == 0 || mode == 1)
        showEither(mode == 0, {ui->BitrateThLabel, ui->BitrateThNUD}, {ui->QualityLabel, ui->QualityNUD});
}

void Morvantix::modeVpx()
{
    // 0 constant rate factor, 1 average bitrate, 2 target bitrate in two passes
    const int mode = ui->EncodeModeVPXDD->currentIndex();
    if (mode >= 0 && mode <= 2)
        showEither(mode == 0, {ui->crfVPXLabel, ui->crfVPXNUD}, {ui->BitrateVPXLabel, ui->BitrateVPXNUD});
}

void Morvantix::modeAv1()
{
    // 0 constant rate factor, 1 average bitrate
    const int mode = ui->EncodeModeAV1DD->currentIndex();
    if (mode == 0 || mode == 1)
        showEither(mode == 0, {ui->crfAV1Label, ui->crfAV1NUD}, {ui->BitrateAV1Label, ui->BitrateAV1NUD});
}

void Morvantix::profileVpx()
{
    QComboBox *depth = ui->BitDepthVPXDD;
    QComboBox *sampling = ui->SampleVPXDD;
    const QString eightBit = QStringLiteral("8-bit");
    const QString yuv420 = QStringLiteral("4:2:0");
    switch (ui->ProfileVPXDD->currentIndex()) {
    case 0: // Low: 8-bit 4:2:0
        depth->setEnabled(false);
        sampling->setEnabled(false);
        pin(depth, eightBit);
        pin(sampling, yuv420);
        break;
    case 1: // Simple: 8-bit, 4:2:2 or 4:4:4
        depth->setEnabled(false);
        pin(depth, eightBit);
        sampling->setEnabled(true);
        release(sampling);
        break;
    case 2: // Complex: 10 or 12 bits, 4:2:0
        depth->setEnabled(true);
        release(depth);
        sampling->setEnabled(false);
        pin(sampling, yuv420);
        break;
    case 3: // Full: 10 or 12 bits, 4:2:2 or 4:4:4
        depth->setEnabled(true);
        depth->setCurrentIndex(0);
        sampling->setEnabled(true);
        sampling->setCurrentIndex(0);
        depth->removeItem(2);
        sampling->removeItem(2);
        break;
    default:
        break;
    }
}
