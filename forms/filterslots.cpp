// Control states of the FFmpeg filter page: the resize group against the
// upscaling group, the aspect lock of the resize size, and the algorithm and
// flip lists that follow their check boxes.
#include "app/mainwindow.h"
#include "engine/stores.h"
#include "forms/formstates.h"
#include "forms/mainwindowui.h"

namespace {

formstates::SizeLock resizeLock(MainWindowUi *ui)
{
    return {ui->AutoAdjResCB, ui->AutoAdjResDD, ui->WidthNUD, ui->HeightNUD};
}

} // namespace

void Morvantix::resizeGB()
{
    // The FFmpeg resize and upscaling exclude each other.
    formstates::excludeOther(ui->ResizeGB, ui->UpscalingGB);
}

void Morvantix::autoAdjust()
{
    formstates::applyLockSwitch(resizeLock(ui));
}

void Morvantix::autoAdjustDD()
{
    formstates::lockFollowingSide(resizeLock(ui));
}

// The height changed: the width follows in the source's aspect ratio.
void Morvantix::autoAdjHeight()
{
    formstates::followAspect(ui->AutoAdjResCB, ui->HeightNUD, ui->WidthNUD, videoHeight(),
                             videoWidth());
}

// The width changed: the height follows in the source's aspect ratio.
void Morvantix::autoAdjWidth()
{
    formstates::followAspect(ui->AutoAdjResCB, ui->WidthNUD, ui->HeightNUD, videoWidth(),
                             videoHeight());
}

void Morvantix::algoDD()
{
    ui->ResizeAlgoDD->setEnabled(ui->ResizeAlgoCB->isChecked());
}

void Morvantix::flipDD()
{
    ui->FlipDD->setEnabled(ui->FlipCB->isChecked());
}
