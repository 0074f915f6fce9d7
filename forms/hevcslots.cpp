// The HEVC page: the twin of the AVC page, with the Signals page offered only
// for the software encoder, a fast first pass for software two-pass encoding
// and a "12-bit" depth that only some profiles offer.
#include "app/mainwindow.h"
#include "engine/joboptions.h"
#include "forms/formstates.h"
#include "forms/mainwindowui.h"

using namespace formstates;

namespace {

// Bundles the HEVC widgets for the shared page helpers. The initialisers are positional and
// several fields share a type, so swapping Tune265CB and Preset265CB, for example, would still
// compile but drive the wrong controls.
EncoderPage hevcPage(MainWindowUi *ui)
{
    return {ui->Hardware265CB, ui->Hardware265DD, ui->EncodeMode265DD, ui->EncodeMode265HWDD,
            ui->Tune265CB, ui->Preset265CB, ui->Profile265GB, ui->x265Tabs, ui->Fames265Tab};
}

// "12-bit" is the third bit depth, offered by "Main 12" and "Main 4:4:4".
void offerTwelveBit(QComboBox *depths)
{
    // The count guards against a duplicate entry: with two depths it is 2, not 3, so the item is
    // appended at index 2; a second call finds 3 and adds nothing.
    if (depths->count() != X26xDepth::TwelveBit + 1)
        depths->addItem(QStringLiteral("12-bit"));
}

} // namespace

void Morvantix::hdwr265()
{
    const EncoderPage page = hevcPage(ui);
    applyHardwareSwitch(page);
    // Without the encoder test, toggling the switch while another codec is chosen would put
    // Signals beside that codec's page.
    if (page.hardware->isChecked())
        removePage(ui->VideoTabs, ui->HDRTab);
    else if (ui->VideoEncDD->currentIndex() == EncoderIndex::Hevc)
        insertPage(ui->VideoTabs, ui->VideoTabs->indexOf(ui->VSTab), ui->HDRTab, QStringLiteral("Signals"));
    // Must follow the switch, because mode265 picks the value pair from the mode lists' enabled
    // state.
    mode265();
}

void Morvantix::hdwr265d()
{
    swapModeLists(hevcPage(ui));
}

void Morvantix::mode265()
{
    const EncoderPage page = hevcPage(ui);
    const std::optional<RatePair> pair = activeRatePair(page);
    // With no software mode selected, the value pair and the fast-pass controls stay as they were.
    if (!pair)
        return;
    // A disabled software list can still hold its two-pass selection, so the index alone could
    // show the fast-pass controls in hardware mode.
    const bool fastPass = enabledFlag(page.softwareModes) && page.softwareModes->currentIndex() == X26xRate::TwoPass;
    ui->FastPass265Label->setVisible(fastPass);
    ui->FastPass265CB->setVisible(fastPass);
    showRatePair({ui->CRFValue265Label, ui->CRFValue265NUD, ui->Bitrate265Label, ui->Bitrate265NUD,
                  ui->Quantizer265Label, ui->Quantizer265NUD},
                 *pair);
}

void Morvantix::hidePre265()
{
    enableWhileChecked(ui->Preset265DD, ui->Preset265CB);
}

void Morvantix::hideTun265()
{
    enableWhileChecked(ui->Tune265DD, ui->Tune265CB);
}

void Morvantix::profile265()
{
    QComboBox *depth = ui->BitDepth265DD;
    QComboBox *sampling = ui->ColorSpace265DD;
    switch (ui->Profile265DD->currentIndex()) {
    case HevcProfile::Main: // 8-bit 4:2:0
        depth->setEnabled(false);
        depth->setCurrentIndex(X26xDepth::EightBit);
        sampling->setCurrentIndex(X26xSampling::Yuv420);
        sampling->setEnabled(false);
        break;
    case HevcProfile::Main10: // 8 or 10 bits, 4:2:0
        depth->setEnabled(true);
        sampling->setEnabled(false);
        sampling->setCurrentIndex(X26xSampling::Yuv420);
        depth->setCurrentIndex(X26xDepth::EightBit);
        // The selection has already moved to 8-bit, so the current item is never the one removed;
        // without a third entry, removeItem does nothing.
        depth->removeItem(X26xDepth::TwelveBit);
        break;
    case HevcProfile::Main12: // up to 12 bits, 4:2:0
        depth->setEnabled(true);
        sampling->setEnabled(false);
        sampling->setCurrentIndex(X26xSampling::Yuv420);
        depth->setCurrentIndex(X26xDepth::EightBit);
        offerTwelveBit(depth);
        break;
    default: // Main 4:4:4 (or no selection): everything
        depth->setEnabled(true);
        sampling->setEnabled(true);
        offerTwelveBit(depth);
        break;
    }
}

// Switching the group on reapplies the whole rule: under Main 10, an earlier 10-bit choice goes
// back to 8-bit.
void Morvantix::profileGB265()
{
    if (profilingOn(ui->Profile265GB, ui->BitDepth265DD, ui->ColorSpace265DD))
        profile265();
}

void Morvantix::refsldr265()
{
    showValue(ui->Reference265LED, ui->Reference265Sldr);
}

void Morvantix::bsldr265()
{
    showValue(ui->Bframe265LED, ui->BFrame265Sldr);
}
