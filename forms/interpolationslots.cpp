// Control states of the interpolation page: the tool, the graphics back-end,
// GPU use, SVPFlow's own parameters, the RIFE model on Vulkan and scene-change
// detection. The output frame rate is tied to the probed source rate.
#include "app/mainwindow.h"
#include "engine/joboptions.h"
#include "engine/stores.h"
#include "forms/formstates.h"
#include "forms/mainwindowui.h"

#include <cmath>

namespace {

const QString kOpenCl = QStringLiteral("OpenCL");
const QString kSlowModel = QStringLiteral("Slow");

// The probed source frame rate as a number; a text that does not read as a
// finite, non-negative number (nothing probed yet, "?") counts as 0.
double sourceFrameRate()
{
    bool ok = false;
    const double rate = videoFrameRate().toDouble(&ok);
    if (!ok || !std::isfinite(rate) || rate < 0.0)
        return 0.0;
    return rate;
}

// The built-in tool's model list offers "Slow" only on Vulkan.
void dropSlowModel(MainWindowUi *ui)
{
    ui->ModelInterpDD->removeItem(AiModel::Slow);
    ui->ModelInterpDD->setCurrentIndex(AiModel::Fastest);
}

void offerSlowModel(MainWindowUi *ui)
{
    if (ui->ModelInterpDD->count() != AiModel::Slow + 1)
        ui->ModelInterpDD->addItem(kSlowModel);
}

// The controls each interpolation tool offers; toolInterp runs the slots
// that follow from them.
void showBuiltInToolControls(MainWindowUi *ui)
{
    ui->BackendDD->setEnabled(true);
    formstates::show({ui->SceneChangeLabel, ui->SceneChangeCB, ui->ModelInterpLabel,
                      ui->ModelInterpDD, ui->SCThresholdLabel, ui->SCThresholdNUD,
                      ui->GPUThreadInterpLabel, ui->GPUThreadDD});
    formstates::hide({ui->RIFEModelVKDD, ui->RIFEModelCADD, ui->EqualsLabel, ui->Times2Label,
                      ui->ParamsCB, ui->ShaderLabel, ui->ShaderDD, ui->InterpModeLabel,
                      ui->InterpModeDD, ui->ArtefactMaskLabel, ui->ArtefactMaskDD});
    ui->OutputFPSNUD->setEnabled(true);
    // The built-in tool needs an output rate above the source rate.
    if (!ui->BatchCB->isChecked() && !videoFrameRate().contains(QLatin1Char('?')))
        ui->OutputFPSNUD->setMinimum(1.25 * sourceFrameRate());
    const int backend = ui->BackendDD->currentIndex();
    if (backend == InterpolationBackend::Cuda || backend == InterpolationBackend::OpenCl)
        dropSlowModel(ui);
    else
        offerSlowModel(ui);
}

void showRifeControls(MainWindowUi *ui)
{
    ui->BackendDD->setEnabled(true);
    formstates::show({ui->SceneChangeLabel, ui->SceneChangeCB, ui->ModelInterpLabel,
                      ui->SCThresholdLabel, ui->SCThresholdNUD, ui->GPUThreadInterpLabel,
                      ui->GPUThreadDD});
    formstates::hide({ui->ModelInterpDD, ui->ParamsCB, ui->ShaderLabel, ui->ShaderDD,
                      ui->InterpModeLabel, ui->InterpModeDD, ui->ArtefactMaskLabel,
                      ui->ArtefactMaskDD});
}

void showSvpFlowControls(MainWindowUi *ui)
{
    ui->BackendDD->setEnabled(false);
    formstates::hide({ui->SceneChangeLabel, ui->SceneChangeCB, ui->SCThresholdLabel,
                      ui->SCThresholdNUD, ui->ModelInterpLabel, ui->ModelInterpDD,
                      ui->RIFEModelVKDD, ui->RIFEModelCADD, ui->GPUThreadInterpLabel,
                      ui->GPUThreadDD, ui->Times2Label, ui->EqualsLabel});
    formstates::show({ui->ShaderLabel, ui->ShaderDD, ui->ParamsCB, ui->InterpModeLabel,
                      ui->InterpModeDD, ui->ArtefactMaskLabel, ui->ArtefactMaskDD});
    ui->OutputFPSNUD->setEnabled(true);
    if (ui->BackendDD->findText(kOpenCl, Qt::MatchExactly) < 0)
        ui->BackendDD->addItem(kOpenCl);
    // SVPFlow runs through OpenCL, the list's third entry.
    ui->BackendDD->setCurrentIndex(InterpolationBackend::OpenCl);
    ui->UseGPUCB->setEnabled(true);
}

} // namespace

void Morvantix::thresholdNUD()
{
    ui->SCThresholdNUD->setEnabled(ui->SceneChangeCB->isChecked());
}

void Morvantix::hideInterpGpu()
{
    const bool useGpu = ui->UseGPUCB->isChecked();
    formstates::setEnabled({ui->GPUInterpDD, ui->GPUThreadDD, ui->GPUThreadInterpLabel}, useGpu);
}

void Morvantix::modelVK()
{
    if (ui->RIFEModelVKDD->currentIndex() < RifeVulkanModel::V4_0) {
        // Models before v4.0 only double the frame rate.
        formstates::show({ui->Times2Label, ui->EqualsLabel});
        ui->OutputFPSNUD->setEnabled(false);
        ui->OutputFPSNUD->setValue(2.0 * sourceFrameRate());
    } else {
        formstates::hide({ui->Times2Label, ui->EqualsLabel});
        ui->OutputFPSNUD->setEnabled(true);
    }
}

void Morvantix::hideParams()
{
    const bool svpFlow = ui->ToolInterpDD->currentIndex() == InterpolationTool::SvpFlow;
    if (ui->ParamsCB->isChecked() && svpFlow) {
        ui->UseGPUCB->setEnabled(false);
        formstates::hide({ui->OutputFPSNUD, ui->OutFPSLabel});
        formstates::show({ui->SmoothLabel, ui->SmoothTxtBox, ui->AnalyseLabel, ui->AnalyseTxtBox,
                          ui->SuperLabel, ui->SuperTxtBox});
        formstates::hide({ui->InterpModeLabel, ui->InterpModeDD, ui->ShaderLabel, ui->ShaderDD,
                          ui->ArtefactMaskLabel, ui->ArtefactMaskDD});
        return;
    }
    formstates::hide({ui->SmoothLabel, ui->SmoothTxtBox, ui->AnalyseLabel, ui->AnalyseTxtBox,
                      ui->SuperLabel, ui->SuperTxtBox});
    if (svpFlow) {
        formstates::show({ui->InterpModeLabel, ui->InterpModeDD, ui->ShaderLabel, ui->ShaderDD,
                          ui->ArtefactMaskLabel, ui->ArtefactMaskDD});
        ui->UseGPUCB->setEnabled(true);
    }
    formstates::show({ui->OutputFPSNUD, ui->OutFPSLabel});
}

void Morvantix::hideInterpGpuCB()
{
    const int tool = ui->ToolInterpDD->currentIndex();
    switch (ui->BackendDD->currentIndex()) {
    case InterpolationBackend::Cuda:
        // Checking the box runs hideInterpGpu through its signal.
        ui->UseGPUCB->setChecked(true);
        ui->UseGPUCB->setEnabled(false);
        ui->GPUThreadDD->setEnabled(false);
        formstates::hide({ui->Times2Label, ui->EqualsLabel});
        ui->OutputFPSNUD->setEnabled(true);
        if (tool != InterpolationTool::BuiltIn) {
            ui->RIFEModelCADD->show();
            ui->RIFEModelVKDD->hide();
        } else {
            dropSlowModel(ui);
        }
        ui->BackendDD->removeItem(InterpolationBackend::OpenCl);
        break;
    case InterpolationBackend::Vulkan:
        if (tool != InterpolationTool::BuiltIn) {
            ui->RIFEModelCADD->hide();
            ui->RIFEModelVKDD->show();
        } else {
            offerSlowModel(ui);
        }
        if (tool == InterpolationTool::Rife) {
            ui->Times2Label->show();
            ui->UseGPUCB->setChecked(true);
            ui->UseGPUCB->setEnabled(false);
            modelVK();
        }
        ui->GPUThreadDD->setEnabled(true);
        ui->BackendDD->removeItem(InterpolationBackend::OpenCl);
        break;
    default:
        // SVPFlow's "OpenCL" entry needs nothing here.
        break;
    }
}

void Morvantix::toolInterp()
{
    switch (ui->ToolInterpDD->currentIndex()) {
    case InterpolationTool::BuiltIn:
        showBuiltInToolControls(ui);
        break;
    case InterpolationTool::Rife:
        showRifeControls(ui);
        if (ui->BackendDD->currentIndex() == InterpolationBackend::Vulkan)
            modelVK();
        break;
    case InterpolationTool::SvpFlow:
        showSvpFlowControls(ui);
        if (ui->ParamsCB->isChecked())
            hideParams();
        ui->OutputFPSNUD->setMinimum(5.0);
        return;
    default:
        return;
    }

    // Common end of the built-in tool and RIFE. Coming from SVPFlow the
    // removed entry is the selected "OpenCL", and the list falls back to
    // "Vulkan (NCNN)"; at the first run it is the form's "CPU" entry.
    ui->BackendDD->removeItem(InterpolationBackend::OpenCl);
    hideInterpGpuCB();
    hideParams();
}
