// The window's connections: each control's signal to the slot that keeps the
// form in line with it, and the tool worker's signals to the slots that take
// its results. Where one signal carries two slots, the order of the rows is
// the order in which they run.
#include "app/mainwindow.h"

#include "engine/ffloader.h"
#include "forms/mainwindowui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>

// The widgets behind ui must exist before this runs, because a null sender connects nothing. Run
// it once per window: plain connect calls keep duplicates, so a second pass would run each slot
// twice per signal. Controls and window share the GUI thread, so a slot runs inside the very call
// that changed the control, and its effects are in place before the caller's next line. Setting a
// value that a control already has emits nothing and runs no slot.
void Morvantix::connectControls()
{
    // Index changes come from code as well as from the user. Adding the first item to an empty
    // list can move the index from -1 to 0, and clearing the list moves it back to -1, so a slot
    // on such a list can run with nothing selected.
    connect(ui->VideoEncDD, &QComboBox::currentIndexChanged, this, &Morvantix::hideEnc);
    connect(ui->UseGPUCB, &QCheckBox::stateChanged, this, &Morvantix::hideInterpGpu);
    connect(ui->BackendDD, &QComboBox::currentIndexChanged, this, &Morvantix::hideInterpGpuCB);
    connect(ui->ToolInterpDD, &QComboBox::currentIndexChanged, this, &Morvantix::toolInterp);
    connect(ui->ToolUpscaleDD, &QComboBox::currentIndexChanged, this, &Morvantix::hideUpscale);
    connect(ui->AudioCB, &QCheckBox::stateChanged, this, &Morvantix::hideAud);
    connect(ui->SubtitlesCB, &QCheckBox::stateChanged, this, &Morvantix::hideSubtitle);
    connect(ui->AudioDD, &QComboBox::currentIndexChanged, this, &Morvantix::hideAudTab);
    // mode264 is connected to this list and again to EncodeMode264HWDD further down, so a change
    // in either list runs it.
    connect(ui->EncodeMode264DD, &QComboBox::currentIndexChanged, this, &Morvantix::mode264);
    connect(ui->Preset264CB, &QCheckBox::stateChanged, this, &Morvantix::hidePre264);
    connect(ui->Tune264CB, &QCheckBox::stateChanged, this, &Morvantix::hideTun264);
    connect(ui->Profile264DD, &QComboBox::currentIndexChanged, this, &Morvantix::profile264);
    // A group box emits toggled only while it is checkable, and setChecked from code triggers it
    // just as a click on its title does.
    connect(ui->Profile264GB, &QGroupBox::toggled, this, &Morvantix::profileGB264);
    // With slider tracking on, which is Qt's default, valueChanged arrives for the positions
    // passed during a drag and not just for the one where it ends, so the slot may run many times
    // per drag.
    connect(ui->Reference264Sldr, &QSlider::valueChanged, this, &Morvantix::refsldr264);
    connect(ui->BFrame264Sldr, &QSlider::valueChanged, this, &Morvantix::bsldr264);
    connect(ui->SceneChangeCB, &QCheckBox::stateChanged, this, &Morvantix::thresholdNUD);
    connect(ui->EncodeMode265DD, &QComboBox::currentIndexChanged, this, &Morvantix::mode265);
    connect(ui->Preset265CB, &QCheckBox::stateChanged, this, &Morvantix::hidePre265);
    connect(ui->Tune265CB, &QCheckBox::stateChanged, this, &Morvantix::hideTun265);
    connect(ui->Profile265DD, &QComboBox::currentIndexChanged, this, &Morvantix::profile265);
    connect(ui->Profile265GB, &QGroupBox::toggled, this, &Morvantix::profileGB265);
    connect(ui->Reference265Sldr, &QSlider::valueChanged, this, &Morvantix::refsldr265);
    connect(ui->BFrame265Sldr, &QSlider::valueChanged, this, &Morvantix::bsldr265);
    connect(ui->EncodeModeTDD, &QComboBox::currentIndexChanged, this, &Morvantix::modeTheora);
    connect(ui->AudioEncoderDD, &QComboBox::currentIndexChanged, this, &Morvantix::audioDD);
    connect(ui->DownmixCB, &QCheckBox::stateChanged, this, &Morvantix::downmixCB);
    connect(ui->EncodeModeVPXDD, &QComboBox::currentIndexChanged, this, &Morvantix::modeVpx);
    connect(ui->ProfileVPXDD, &QComboBox::currentIndexChanged, this, &Morvantix::profileVpx);
    // inputBttn also runs without a click: sampleVid puts the clip's path into SelectInTxtBox,
    // disables this button and then calls the slot directly.
    connect(ui->SelectInBttn, &QPushButton::clicked, this, &Morvantix::inputBttn);
    // When the clip file is missing, sampleVid unchecks the box and relies on this connection to
    // run it a second time, now unchecked. When GenerateOutCB is already on, refuseCheck takes
    // this connection away around the uncheck instead, so the input line is left as it was.
    connect(ui->SampleVidCB, &QCheckBox::stateChanged, this, &Morvantix::sampleVid);
    // genOutput disables this button while output names are generated, so outBttn then gets no
    // clicks.
    connect(ui->SaveOutBttn, &QPushButton::clicked, this, &Morvantix::outBttn);
    connect(ui->AddJobBttn, &QPushButton::clicked, this, &Morvantix::createJob);
    connect(ui->StartBttn, &QPushButton::clicked, this, &Morvantix::start);
    connect(ui->CancelBttn, &QPushButton::clicked, this, &Morvantix::cancelMain);
    connect(ui->PauseBttn, &QPushButton::clicked, this, &Morvantix::pauseClick);
    connect(ui->CancelQueueBttn, &QPushButton::clicked, this, &Morvantix::cancelAllClick);
    connect(ui->ClearJobsBttn, &QPushButton::clicked, this, &Morvantix::clearFinished);
    connect(ui->AddAudioJobBttn, &QPushButton::clicked, this, &Morvantix::addAudioJob);
    connect(ui->RIFEModelVKDD, &QComboBox::currentIndexChanged, this, &Morvantix::modelVK);
    // openLogs opens the whole data folder through openDesktopUrl, so an installed observer
    // receives this address too.
    connect(ui->LogsDirBttn, &QPushButton::clicked, this, &Morvantix::openLogs);
    connect(ui->PreviewBttn, &QPushButton::clicked, this, &Morvantix::openPreview);
    connect(ui->AutoAdjCB, &QCheckBox::stateChanged, this, &Morvantix::autoAjustU);
    connect(ui->AutoAdjDD, &QComboBox::currentIndexChanged, this, &Morvantix::autoAdjustUD);
    connect(ui->AutoAdjResCB, &QCheckBox::stateChanged, this, &Morvantix::autoAdjust);
    connect(ui->AutoAdjResDD, &QComboBox::currentIndexChanged, this, &Morvantix::autoAdjustDD);
    connect(ui->ResizeAlgoCB, &QCheckBox::stateChanged, this, &Morvantix::algoDD);
    connect(ui->FlipCB, &QCheckBox::stateChanged, this, &Morvantix::flipDD);
    connect(ui->ModelUpscaleDD, &QComboBox::currentIndexChanged, this, &Morvantix::modelUpScaleGB);
    connect(ui->UpscalingGB, &QGroupBox::toggled, this, &Morvantix::upscaleGB);
    connect(ui->ResizeGB, &QGroupBox::toggled, this, &Morvantix::resizeGB);
    // The second slot of the upscaling tool list, after hideUpscale.
    connect(ui->ToolUpscaleDD, &QComboBox::currentIndexChanged, this, &Morvantix::modelUpscale);
    connect(ui->JobsCB, &QCheckBox::stateChanged, this, &Morvantix::jobsCB);
    connect(ui->FPSCB, &QCheckBox::stateChanged, this, &Morvantix::fpsCB);
    connect(ui->BitrateCB, &QCheckBox::stateChanged, this, &Morvantix::bitrateCB);
    connect(ui->TimeLeftCB, &QCheckBox::stateChanged, this, &Morvantix::timeLeftCB);
    connect(ui->TimeElapsedCB, &QCheckBox::stateChanged, this, &Morvantix::timerCB);
    connect(ui->PercentageCB, &QCheckBox::stateChanged, this, &Morvantix::percentCB);
    connect(ui->DonateToPellwynBttn, &QPushButton::clicked, this, &Morvantix::donatePellwyn);
    connect(ui->DonateToTarquoBttn, &QPushButton::clicked, this, &Morvantix::donateTarquo);
    connect(ui->YoutubeBttn, &QPushButton::clicked, this, &Morvantix::youClick);
    connect(ui->DiscordBttn, &QPushButton::clicked, this, &Morvantix::disClick);
    connect(ui->InstaBttn, &QPushButton::clicked, this, &Morvantix::igClick);
    connect(ui->EnablePreviewCB, &QCheckBox::stateChanged, this, &Morvantix::enablePreview);
    connect(ui->ErrorMessageCB, &QCheckBox::stateChanged, this, &Morvantix::errorMsg);
    connect(ui->UpdateOptCB, &QCheckBox::stateChanged, this, &Morvantix::updateOpt);
    connect(ui->DynamicMetadataBttn, &QPushButton::clicked, this, &Morvantix::hdrMeta);
    connect(ui->RpuFileBttn, &QPushButton::clicked, this, &Morvantix::rpu);
    connect(ui->GetVidInfoCB, &QCheckBox::stateChanged, this, &Morvantix::mediaInfo);
    connect(ui->AudioTitleCB, &QCheckBox::stateChanged, this, &Morvantix::audioTitle);
    // The signal and slot here must stay the pair that refuseCheck disconnects and reconnects.
    // With a different pair its disconnect would find nothing, the uncheck would run genOutput and
    // clear the output line, and the reconnect would add a further connection. Reconnecting puts
    // the slot last among the box's connections, which changes no order while it is the only one.
    connect(ui->GenerateOutCB, &QCheckBox::stateChanged, this, &Morvantix::genOutput);
    connect(ui->EncodeModeAV1DD, &QComboBox::currentIndexChanged, this, &Morvantix::modeAv1);
    connect(ui->LangAudioCB, &QCheckBox::stateChanged, this, &Morvantix::audioLang);
    connect(ui->SubtitleTitleCB, &QCheckBox::stateChanged, this, &Morvantix::subtitleTitle);
    connect(ui->SubtitleLangCB, &QCheckBox::stateChanged, this, &Morvantix::subtitleLang);
    connect(ui->SubtitlesDD, &QComboBox::currentIndexChanged, this, &Morvantix::hideSubtitleTab);
    connect(ui->AddSubtitleJobBttn, &QPushButton::clicked, this, &Morvantix::addSubtitleJob);
    // outBttn reads this box at the moment of the click: checked, it asks for a folder, otherwise
    // for a file name.
    connect(ui->BatchCB, &QCheckBox::stateChanged, this, &Morvantix::batch);
    connect(ui->NotificationCB, &QCheckBox::stateChanged, this, &Morvantix::nextJob);
    connect(ui->SelectBttn, &QPushButton::clicked, this, &Morvantix::audioSelectClick);
    connect(ui->SubSelectBttn, &QPushButton::clicked, this, &Morvantix::subtitleSelectClick);
    connect(ui->SubtitleInfoBttn, &QPushButton::clicked, this, &Morvantix::subtitleClick);
    connect(ui->ClearBttn, &QPushButton::clicked, this, &Morvantix::clearBttn);
    connect(ui->LicensesBttn, &QPushButton::clicked, this, &Morvantix::licenseBttn);
    connect(ui->MultiGPUGB, &QGroupBox::toggled, this, &Morvantix::dualGPU);
    connect(ui->TestGPUBttn, &QPushButton::clicked, this, &Morvantix::checkGPU);
    // Shares mode265 with EncodeMode265DD, so the slot runs for a change in either list.
    connect(ui->EncodeMode265HWDD, &QComboBox::currentIndexChanged, this, &Morvantix::mode265);
    connect(ui->Hardware265CB, &QCheckBox::stateChanged, this, &Morvantix::hdwr265);
    connect(ui->LimitThreadsCB, &QCheckBox::stateChanged, this, &Morvantix::cpuThread);
    connect(ui->EncodeMode264HWDD, &QComboBox::currentIndexChanged, this, &Morvantix::mode264);
    connect(ui->Hardware264CB, &QCheckBox::stateChanged, this, &Morvantix::hdwr264);
    connect(ui->ParamsCB, &QCheckBox::stateChanged, this, &Morvantix::hideParams);
    // With keyboard tracking on, Qt's default, typing 12 emits valueChanged for 1 and then for 12,
    // so the slot can see a number that the user has not finished.
    connect(ui->GPU1IDNUD, &QSpinBox::valueChanged, this, &Morvantix::gpu1);
    connect(ui->GPU2IDNUD, &QSpinBox::valueChanged, this, &Morvantix::gpu2);
}

// loader must already be set, since connecting a null sender fails with just a runtime warning.
// The connection type is left automatic: a signal emitted in the window's thread runs its slot at
// once, while one emitted in another thread is queued to the window's event loop, which needs
// argument types that Qt can copy into an event. As in connectControls, a second call would double
// each slot.
void Morvantix::connectWorker()
{
    connect(loader, &FFLoader::extractInfo, this, &Morvantix::extracterInfo);
    connect(loader, &FFLoader::extractComplete, this, &Morvantix::extracterComplete);
    connect(loader, &FFLoader::setAudioInfo, this, &Morvantix::audioFinished);
    connect(loader, &FFLoader::setSubtitleInfo, this, &Morvantix::subtitleFinished);
    connect(loader, &FFLoader::setVideoInfo, this, &Morvantix::regexFinished);
    connect(loader, &FFLoader::setBatchInfo, this, &Morvantix::batchFinished);
    connect(loader, &FFLoader::setProgress, this, &Morvantix::updateProgress);
    connect(loader, &FFLoader::completed, this, &Morvantix::encodeFinished);
    connect(loader, &FFLoader::vkComplete, this, &Morvantix::vkFinished);
    // Both log signals end in writeFile, so their arguments must each fit its one parameter list.
    connect(loader, &FFLoader::logs, this, &Morvantix::writeFile);
    connect(loader, &FFLoader::errorLogs, this, &Morvantix::writeFile);
    connect(loader, &FFLoader::rpuFinished, this, &Morvantix::extractRPUFinished);
    connect(loader, &FFLoader::outputChecked, this, &Morvantix::outputChecked);
}

// Call this once as well: a second call would add another F1 shortcut, and Qt treats two enabled
// shortcuts on the same key as ambiguous and emits activated for neither.
void Morvantix::connectLateControls()
{
    // Made after the start-up pass and the thread limit, so neither reaches
    // the source deletion preference.
    connect(ui->AutoDelSourceCB, &QCheckBox::stateChanged, this, &Morvantix::delSource);
    // F1 opens the support page.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // F1 works while this window is the active one; pressed in a message box, it does not reach
    // this shortcut. The shortcut is a child of the window and is deleted with it.
    help->setContext(Qt::WindowShortcut);
    // The direct connection runs openSupportPage inside the key handling, so an observer set by
    // setDesktopUrlObserver has the address by the time activated returns.
    connect(help, &QShortcut::activated, this, &Morvantix::openSupportPage, Qt::DirectConnection);
}
