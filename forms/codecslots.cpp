// The rate-control fields of the Theora, VP9 and AV1 pages and the VP9
// profile rules for bit depth and chroma sampling.
#include "app/mainwindow.h"
#include "engine/joboptions.h"
#include "forms/formstates.h"
#include "forms/mainwindowui.h"

using formstates::showEither;

namespace {

// A VP9 colour list that a profile fixes to its third item ("8-bit",
// "4:2:0", at `pinned`); it holds that item only while it is pinned, and then
// shows it. Released, it shows `first`.
void pin(QComboBox *list, int pinned, const QString &text)
{
    if (list->count() == pinned + 1)
        return;
    list->insertItem(list->count(), text);
    list->setCurrentIndex(pinned);
}

void release(QComboBox *list, int first, int pinned)
{
    list->setCurrentIndex(first);
    list->removeItem(pinned);
}

} // namespace

void Morvantix::modeTheora()
{
    const int mode = ui->EncodeModeTDD->currentIndex();
    if (mode == TheoraRate::AverageBitrate || mode == TheoraRate::Quality)
        showEither(mode == TheoraRate::AverageBitrate, {ui->BitrateThLabel, ui->BitrateThNUD},
                   {ui->QualityLabel, ui->QualityNUD});
}

void Morvantix::modeVpx()
{
    const int mode = ui->EncodeModeVPXDD->currentIndex();
    if (mode >= Vp9Rate::Crf && mode <= Vp9Rate::TwoPass)
        showEither(mode == Vp9Rate::Crf, {ui->crfVPXLabel, ui->crfVPXNUD},
                   {ui->BitrateVPXLabel, ui->BitrateVPXNUD});
}

void Morvantix::modeAv1()
{
    const int mode = ui->EncodeModeAV1DD->currentIndex();
    if (mode == Av1Rate::Crf || mode == Av1Rate::AverageBitrate)
        showEither(mode == Av1Rate::Crf, {ui->crfAV1Label, ui->crfAV1NUD},
                   {ui->BitrateAV1Label, ui->BitrateAV1NUD});
}

void Morvantix::profileVpx()
{
    QComboBox *depth = ui->BitDepthVPXDD;
    QComboBox *sampling = ui->SampleVPXDD;
    const QString eightBit = QStringLiteral("8-bit");
    const QString yuv420 = QStringLiteral("4:2:0");
    switch (ui->ProfileVPXDD->currentIndex()) {
    case Vp9Profile::Low: // 8-bit 4:2:0
        depth->setEnabled(false);
        sampling->setEnabled(false);
        pin(depth, Vp9Depth::EightBit, eightBit);
        pin(sampling, Vp9Sampling::Yuv420, yuv420);
        break;
    case Vp9Profile::Simple: // 8-bit, 4:2:2 or 4:4:4
        depth->setEnabled(false);
        pin(depth, Vp9Depth::EightBit, eightBit);
        sampling->setEnabled(true);
        release(sampling, Vp9Sampling::Yuv422, Vp9Sampling::Yuv420);
        break;
    case Vp9Profile::Complex: // 10 or 12 bits, 4:2:0
        depth->setEnabled(true);
        release(depth, Vp9Depth::TenBit, Vp9Depth::EightBit);
        sampling->setEnabled(false);
        pin(sampling, Vp9Sampling::Yuv420, yuv420);
        break;
    case Vp9Profile::Full: // 10 or 12 bits, 4:2:2 or 4:4:4
        depth->setEnabled(true);
        depth->setCurrentIndex(Vp9Depth::TenBit);
        sampling->setEnabled(true);
        sampling->setCurrentIndex(Vp9Sampling::Yuv422);
        depth->removeItem(Vp9Depth::EightBit);
        sampling->removeItem(Vp9Sampling::Yuv420);
        break;
    default:
        break;
    }
}
