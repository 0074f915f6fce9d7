// Control states of the upscaling page: the tool, the Waifu2x model, the
// aspect lock of the output size and the exclusion of the FFmpeg resize group.
#include "app/mainwindow.h"
#include "engine/joboptions.h"
#include "engine/stores.h"
#include "forms/formstates.h"
#include "forms/mainwindowui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>

#include <algorithm>

namespace {

formstates::SizeLock upscaleLock(MainWindowUi *ui)
{
    return {ui->AutoAdjCB, ui->AutoAdjDD, ui->Width2xNUD, ui->Height2xNUD};
}

// Sets the value, widening the box's range first where it does not hold it,
// so that no limit left by an earlier source clips it.
void holdValue(QSpinBox *box, int value)
{
    box->setRange(std::min(box->minimum(), value), std::max(box->maximum(), value));
    box->setValue(value);
}

// The upscaled size is not the boxes' to choose: "DeNoise Only" of Waifu2x
// keeps the source's size, and in batch mode each file is upscaled by its
// own size.
bool sizeNotInBoxes(const MainWindowUi *ui)
{
    return ui->BatchCB->isChecked()
           || (ui->ToolUpscaleDD->currentIndex() == UpscalingTool::Waifu2x
               && ui->ModelUpscaleDD->currentIndex() == Waifu2xModel::DenoiseOnly);
}

} // namespace

// The size boxes and their lock are disabled where the size is not theirs
// to choose, else as "Auto adjust" says; while the group is switched off
// they stay disabled, and switching it on gives them that state.
void Morvantix::upscaleSizeStates()
{
    const std::initializer_list<QWidget *> controls{ui->Width2xNUD, ui->Height2xNUD, ui->AutoAdjCB,
                                                    ui->AutoAdjDD};
    if (sizeNotInBoxes(ui)) {
        formstates::setEnabled(controls, false);
        return;
    }
    ui->AutoAdjCB->setEnabled(true);
    autoAjustU();
    formstates::keepDisabledByGroup(ui->UpscalingGB, controls);
}

void Morvantix::autoAdjustUD()
{
    formstates::lockFollowingSide(upscaleLock(ui));
}

void Morvantix::autoAjustU()
{
    formstates::applyLockSwitch(upscaleLock(ui));
}

// The width changed: derive the height while it is the locked side.
void Morvantix::autoAdjHeight2x()
{
    formstates::followAspect(ui->AutoAdjCB, ui->Width2xNUD, ui->Height2xNUD, videoWidth(),
                             videoHeight());
}

// The height changed: derive the width while it is the locked side.
void Morvantix::autoAdjWidth2x()
{
    formstates::followAspect(ui->AutoAdjCB, ui->Height2xNUD, ui->Width2xNUD, videoHeight(),
                             videoWidth());
}

void Morvantix::modelUpScaleGB()
{
    upscaleSizeStates();
    const bool waifu2x = ui->ToolUpscaleDD->currentIndex() == UpscalingTool::Waifu2x;
    const int width = videoWidth();
    const int height = videoHeight();
    if (waifu2x && ui->ModelUpscaleDD->currentIndex() == Waifu2xModel::DenoiseOnly) {
        // Denoising keeps the source size.
        if (height != 0) {
            holdValue(ui->Height2xNUD, height);
            holdValue(ui->Width2xNUD, width);
        }
        return;
    }
    // RealSR's size is set by the upscaling size preset.
    if (height != 0 && waifu2x) {
        ui->Height2xNUD->setValue(2 * height);
        ui->Width2xNUD->setValue(2 * width);
    }
}

void Morvantix::hideUpscale()
{
    modelUpScaleGB();
    const bool waifu2x = ui->ToolUpscaleDD->currentIndex() == UpscalingTool::Waifu2x;
    if (!waifu2x && ui->ToolUpscaleDD->currentIndex() != UpscalingTool::RealSr)
        return;
    formstates::setShown({ui->TTA2xCB, ui->TTA2xLabel}, !waifu2x);
    formstates::setShown({ui->NoiseReduc2xLabel, ui->NoiseReduc2xDD, ui->ModelUpscaleLabel,
                          ui->ModelUpscaleDD, ui->Precision2xLabel, ui->Precision2xDD},
                         waifu2x);
}

void Morvantix::upscaleGB()
{
    // Unchecking the resize group runs its own slot, which enables this
    // group again.
    formstates::excludeOther(ui->UpscalingGB, ui->ResizeGB);
}
