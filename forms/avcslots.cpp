// The AVC page: software or hardware encoder, rate-control values, tune and
// preset, the profile rules for bit depth and sampling, slider read-outs.
#include "app/mainwindow.h"
#include "engine/joboptions.h"
#include "forms/formstates.h"
#include "forms/mainwindowui.h"

using namespace formstates;

namespace {

// EncoderPage is filled by position: the software mode list comes before the hardware one, and a
// swap would still compile.
EncoderPage avcPage(MainWindowUi *ui)
{
    return {ui->Hardware264CB, ui->Hardware264DD, ui->EncodeMode264DD, ui->EncodeMode264HWDD,
            ui->Tune264CB, ui->Preset264CB, ui->Profile264GB, ui->x264Tabs, ui->Fames264Tab};
}

} // namespace

void Morvantix::hdwr264()
{
    applyHardwareSwitch(avcPage(ui));
    // Runs after the switch, because activeRatePair decides by which mode list is enabled; run
    // before it, the fields of the previous encoder would stay on show.
    mode264();
}

void Morvantix::hdwr264d()
{
    swapModeLists(avcPage(ui));
}

void Morvantix::mode264()
{
    const std::optional<RatePair> pair = activeRatePair(avcPage(ui));
    // With nothing chosen in the software list the fields stay as they are.
    if (!pair)
        return;
    showRatePair({ui->CRFValueLabel, ui->CRFValue264NUD, ui->Bitrate264Label, ui->Bitrate264NUD,
                  ui->Quantizer264Label, ui->Quantizer264NUD},
                 *pair);
}

void Morvantix::hidePre264()
{
    enableWhileChecked(ui->Preset264DD, ui->Preset264CB);
}

void Morvantix::hideTun264()
{
    enableWhileChecked(ui->Tune264DD, ui->Tune264CB);
}

// The items are set as well as greyed out, since readX26x reads both lists by index while the
// profile group is on, enabled or not.
void Morvantix::profile264()
{
    switch (ui->Profile264DD->currentIndex()) {
    case AvcProfile::Baseline:
    case AvcProfile::Main:
    case AvcProfile::High: // 8-bit 4:2:0 only
        ui->BitDepth264DD->setCurrentIndex(X26xDepth::EightBit);
        ui->BitDepth264DD->setEnabled(false);
        ui->ColorSpace264DD->setCurrentIndex(X26xSampling::Yuv420);
        ui->ColorSpace264DD->setEnabled(false);
        break;
    case AvcProfile::High10: // the depth is free, 4:2:0 only
        ui->BitDepth264DD->setEnabled(true);
        ui->ColorSpace264DD->setEnabled(false);
        ui->ColorSpace264DD->setCurrentIndex(X26xSampling::Yuv420);
        break;
    // Only frees the lists: coming from Main, they still show 8 bits and 4:2:0 until the user
    // picks another item.
    default: // High 4:2:2 (or no selection)
        ui->BitDepth264DD->setEnabled(true);
        ui->ColorSpace264DD->setEnabled(true);
        break;
    }
}

// Switching the group off disables both lists; switching it on must go through the profile rules
// again, or a list the profile fixes could be changed.
void Morvantix::profileGB264()
{
    if (profilingOn(ui->Profile264GB, ui->BitDepth264DD, ui->ColorSpace264DD))
        profile264();
}

void Morvantix::refsldr264()
{
    showValue(ui->Reference264LED, ui->Reference264Sldr);
}

void Morvantix::bsldr264()
{
    showValue(ui->Bframe264LED, ui->BFrame264Sldr);
}
