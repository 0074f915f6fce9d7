// Graphics adapters at start-up, the Vulkan device check of the GPU
// identification button, and the upscaled frame size proposal.
#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "app/siteconfig.h"
#include "engine/ffloader.h"
#include "engine/joboptions.h"
#include "engine/stores.h"
#include "forms/mainwindowui.h"
#include "platform/adapters.h"
#include "platform/filesystem.h"
#include "platform/paths.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace {
// The largest upscaled frame the upscaling filters accept.
constexpr int kMaxUpscaledHeight = 4352;
// The cap tests with "greater than", so a frame of exactly 8192 by 4352 passes unchanged.
constexpr int kMaxUpscaledWidth = 8192;
} // namespace

// One pass gives each accepted name to the list and to both selectors, so the three keep the same
// order. Nothing is emptied first: a second call would add the names again.
void Morvantix::gpuFinished()
{
    // The software renderer and remote-display adapters cannot run the
    // filters.
    for (const QString &name : platform::graphicsAdapters()) {
        // Lower case makes the two name tests independent of how the driver spells its name.
        const QString lower = name.toLower();
        if (lower.contains(QLatin1String("microsoft")) || lower.contains(QLatin1String("parsec")))
            continue;
        adapterNames->append(name);
        ui->GPUInterpDD->addItem(name);
        ui->GPUUpscaleDD->addItem(name);
    }
    // Also reached when adapters exist but the filter dropped them all. The return below matters:
    // first() further down needs a list that is not empty.
    if (adapterNames->isEmpty()) {
        showMessageBox(this, CriticalBox, QStringLiteral("Critical"),
                       QStringLiteral("No GPU device detected."), QMessageBox::Ok);
        endApplication(1);
        return;
    }
    userLog(QStringLiteral("Found %1 GPU device(s): %2")
                .arg(adapterNames->size())
                .arg(adapterNames->join(QStringLiteral(", "))));
    // GPU 0 is the first adapter that passed the filter, not necessarily the first one the system
    // reports.
    setWindowTitle(QStringLiteral("Morvantix v%1 - [GPU 0: %2]")
                       .arg(morvantixVersion(), adapterNames->first()));
}

// The button stays disabled from here until vkFinished, so a second click cannot start an
// overlapping check. The device list is emptied first, so what vkFinished counts belongs to this
// check.
void Morvantix::checkGPU()
{
    ui->TestGPUBttn->setText(QStringLiteral("(Checking...)"));
    ui->TestGPUBttn->setEnabled(false);
    clearVulkanDevices();
    const struct
    {
        const char *suffix;
        const char *message;
    } required[] = {
        {"\\vs\\vspipe.exe", "Required dependency VSPipe.exe is missing. Please reinstall Morvantix."},
        {"\\vs\\dummy.vpy", "Required VsScript (dummy.vpy) dependency is missing. Please reinstall Morvantix."},
        {"\\vs\\dummy.mkv", "Required VsVideo (dummy.mkv) dependency is missing. Please reinstall Morvantix."},
    };
    // Stops at the first missing file, so one message appears even if several are gone.
    for (const auto &file : required) {
        if (!platform::fileExists(platform::appPath(QString::fromLatin1(file.suffix)))) {
            showMessageBox(this, CriticalBox, QStringLiteral("Morvantix error"),
                           QString::fromLatin1(file.message), QMessageBox::Ok);
            // No check was started on this path, so vkFinished will not restore the button; it has
            // to happen here.
            ui->TestGPUBttn->setText(QStringLiteral("Identify GPU Device IDs"));
            ui->TestGPUBttn->setEnabled(true);
            return;
        }
    }
    // The check's end reaches vkFinished.
    loader->checkVulkan();
}

void Morvantix::vkFinished()
{
    ui->TestGPUBttn->setText(QStringLiteral("Identify GPU Device IDs"));
    ui->TestGPUBttn->setEnabled(true);
    // The result is ignored on purpose: it makes no difference here whether the file was there.
    QFile::remove(platform::joinPath(platform::tempFolder(), QStringLiteral("\\dummy.lwi")));
    const int count = vulkanDeviceCount();
    if (count == 0) {
        showMessageBox(this, CriticalBox, QStringLiteral("Morvantix error"),
                       QStringLiteral("Unable to check GPU device IDs. Ensure that at least one GPU "
                                      "on your system supports Vulkan graphics API."),
                       QMessageBox::Ok);
        return;
    }
    // The name goes in by the last arg(), so a percent sign followed by a digit inside it is not
    // taken for a placeholder.
    QString list;
    for (int i = 0; i < count; ++i)
        list += QStringLiteral("GPU %1: %2\n").arg(i).arg(vulkanDeviceName(i));
    showMessageBox(this, InformationBox, QStringLiteral("GPU device list"), list, QMessageBox::Ok);
}

void Morvantix::modelUpscale()
{
    // A 1920x1080 source gives 3840x2160 with factor 2 and 7680x4320 with factor 4, both within
    // the cap. 2560x1440 with factor 4 gives 10240x5760, which capUpscaledSize then cuts.
    const int w = videoWidth();
    const int h = videoHeight();
    // Zero means no proposal: the boxes keep their values and just the cap below runs.
    int factor = 0;
    const int tool = ui->ToolUpscaleDD->currentIndex();
    const bool keepsSize =
        tool == UpscalingTool::Waifu2x && ui->ModelUpscaleDD->currentIndex() == Waifu2xModel::DenoiseOnly;
    if (tool == UpscalingTool::Waifu2x && !keepsSize)
        factor = 2;
    else if (tool == UpscalingTool::RealSr)
        factor = 4;
    if (keepsSize && h != 0) {
        // "DeNoise Only" keeps the size (its own slot sets it). The maxima
        // still hold what an enlarging model gives, so that choosing one
        // later enlarges the source in full.
        ui->Width2xNUD->setMaximum(std::max(ui->Width2xNUD->maximum(), std::min(2 * w, kMaxUpscaledWidth)));
        // This can raise the maximum but never lower it. A height of 1080 asks for 2160; a height
        // of 2400 asks for 4800 and gets 4352.
        ui->Height2xNUD->setMaximum(std::max(ui->Height2xNUD->maximum(), std::min(2 * h, kMaxUpscaledHeight)));
    } else if (factor > 0) {
        // Maximum first, so the new value is never clipped by the old one.
        ui->Width2xNUD->setMaximum(factor * w);
        ui->Height2xNUD->setMaximum(factor * h);
        ui->Width2xNUD->setValue(factor * w);
        ui->Height2xNUD->setValue(factor * h);
    }
    capUpscaledSize();
}

void Morvantix::capUpscaledSize()
{
    // The size box of the same axis is cut with the upscaled one.
    if (ui->Height2xNUD->value() > kMaxUpscaledHeight) {
        ui->Height2xNUD->setValue(kMaxUpscaledHeight);
        ui->Height2xNUD->setMaximum(kMaxUpscaledHeight);
        ui->HeightNUD->setValue(kMaxUpscaledHeight);
        ui->HeightNUD->setMaximum(kMaxUpscaledHeight);
    }
    // Tested after the height was cut: if the aspect-ratio slots are connected, that cut may
    // already have changed the width.
    if (ui->Width2xNUD->value() > kMaxUpscaledWidth) {
        ui->Width2xNUD->setValue(kMaxUpscaledWidth);
        ui->Width2xNUD->setMaximum(kMaxUpscaledWidth);
        ui->WidthNUD->setValue(kMaxUpscaledWidth);
        ui->WidthNUD->setMaximum(kMaxUpscaledWidth);
    }
}
