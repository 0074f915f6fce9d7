// The form read into a job's options: one function per page of options,
// each control named once.
#include "forms/formoptions.h"

#include "app/mainwindow.h"
#include "forms/formstates.h"
#include "forms/mainwindowui.h"
#include "forms/outputcontainer.h"
#include "forms/trackcodec.h"

namespace {

// The controls that the AVC and HEVC pages have alike.
struct X26xControls
{
    const QCheckBox *hardware;
    const QComboBox *hardwareEntry;
    // The hardware list stands before the software one here, the reverse of the order in avcPage.
    // Both are QComboBox pointers, so only the position in the initializer tells them apart.
    const QComboBox *hardwareMode;
    const QComboBox *mode;
    const QSpinBox *crf;
    const QDoubleSpinBox *bitrate;
    const QSpinBox *quantizer;
    const QCheckBox *tuneOn;
    const QComboBox *tune;
    const QCheckBox *presetOn;
    const QComboBox *preset;
    // The check state of this group decides whether the profile, level, depth and sampling lists
    // below are read at all.
    const QGroupBox *profileOn;
    const QComboBox *profile;
    const QComboBox *level;
    const QComboBox *depth;
    const QComboBox *sampling;
    const QGroupBox *refsOn;
    const QSlider *refs;
    const QGroupBox *bframesOn;
    const QSlider *bframes;
};

// Copies one page into its options. Apart from the profile group's values, each control is read as
// it stands, even when its own switch is off; the switch is stored beside the value.
void readX26x(const X26xControls &c, X26xOptions *o)
{
    o->hardware = c.hardware->isChecked();
    o->hardwareEntry = c.hardwareEntry->currentText();
    // Both mode indices are stored, since each list has its own numbering; the hardware flag above
    // tells which encoder was chosen.
    o->hardwareMode = c.hardwareMode->currentIndex();
    o->mode = c.mode->currentIndex();
    o->crf = c.crf->value();
    o->bitrate = c.bitrate->value();
    o->quantizer = c.quantizer->value();
    o->tuneOn = c.tuneOn->isChecked();
    o->tune = c.tune->currentText();
    o->presetOn = c.presetOn->isChecked();
    o->preset = c.preset->currentText();
    // While the profile group is off its controls and the depth and sampling
    // lists are greyed out whatever they hold: the job gets the items the
    // form starts with (the first of each list: Baseline or Main, the first
    // level, 8 bits, 4:2:0), as the form shows them.
    constexpr int FirstItem = 0;
    // Read first, because the fallbacks below and those for entropy coding and tier depend on it.
    o->profileOn = c.profileOn->isChecked();
    const bool profiled = o->profileOn;
    // With the group on and nothing selected the index is -1, and itemText then gives an empty
    // profile name.
    o->profileIndex = profiled ? c.profile->currentIndex() : FirstItem;
    o->profile = c.profile->itemText(o->profileIndex);
    o->level = profiled ? c.level->currentText() : c.level->itemText(FirstItem);
    o->depth = profiled ? c.depth->currentIndex() : X26xDepth::EightBit;
    // The name is looked up from the stored index, not from the current text, so the two agree.
    // With the group off and the list left at a higher depth, the index is EightBit and the name
    // is that item's text.
    o->depthName = c.depth->itemText(o->depth);
    o->sampling = profiled ? c.sampling->currentIndex() : X26xSampling::Yuv420;
    o->refsOn = c.refsOn->isChecked();
    o->refs = c.refs->value();
    o->bframesOn = c.bframesOn->isChecked();
    o->bframes = c.bframes->value();
}

// The controls are passed by position in the order of X26xControls. Many neighbours share a type,
// so a new field must go into the struct and into both lists at the same place.
void readAvcHevc(const MainWindowUi *ui, VideoOptions *v)
{
    readX26x({ui->Hardware264CB, ui->Hardware264DD, ui->EncodeMode264HWDD, ui->EncodeMode264DD,
              ui->CRFValue264NUD, ui->Bitrate264NUD, ui->Quantizer264NUD, ui->Tune264CB, ui->Tune264DD,
              ui->Preset264CB, ui->Preset264DD, ui->Profile264GB, ui->Profile264DD, ui->Level264DD,
              ui->BitDepth264DD, ui->ColorSpace264DD, ui->RefFrames264GB, ui->Reference264Sldr,
              ui->BFrames264GB, ui->BFrame264Sldr},
             &v->avc);
    // Follows readX26x because it needs profileOn. With the group off the list's own choice is
    // ignored and CABAC is taken, in line with the other profile values.
    v->avc.entropy = v->avc.profileOn ? ui->EntropyCode264DD->currentIndex() : AvcEntropy::Cabac;
    readX26x({ui->Hardware265CB, ui->Hardware265DD, ui->EncodeMode265HWDD, ui->EncodeMode265DD,
              ui->CRFValue265NUD, ui->Bitrate265NUD, ui->Quantizer265NUD, ui->Tune265CB, ui->Tune265DD,
              ui->Preset265CB, ui->Preset265DD, ui->Profile265GB, ui->Profile265DD, ui->Level265DD,
              ui->BitDepth265DD, ui->ColorSpace265DD, ui->RefFrames265GB, ui->Reference265Sldr,
              ui->BFrames265GB, ui->BFrame265Sldr},
             &v->hevc);
    // Has no fallback, unlike the tier below: the check box is read whether or not the profile
    // group is on.
    v->hevc.fastFirstPass = ui->FastPass265CB->isChecked();
    v->hevc.tier = v->hevc.profileOn ? ui->Tier265DD->currentIndex() : HevcTier::High;
}

// The three group switches are stored beside their values, and a switched-off group does not clear
// its texts or numbers. Code that uses these options has to test the switch first.
void readHdr(const MainWindowUi *ui, HdrOptions *h)
{
    h->metadataOn = ui->HDRMetadataGB->isChecked();
    h->masterDisplay = ui->MasterDisplayTxtBox->text();
    h->maxCll = ui->MaxCllNUD->value();
    h->maxFall = ui->MaxFallNUD->value();
    h->dynamicMetadataFile = ui->DynamicHDRTxtBox->text();
    h->coloursOn = ui->ColorsHDRGB->isChecked();
    // The colour items are kept as the list shows them, not as indices, so a changed item text
    // changes the job's value.
    h->matrix = ui->ColorMatrixDD->currentText();
    h->transfer = ui->ColorTransferDD->currentText();
    h->primaries = ui->ColorPrimariesDD->currentText();
    h->range = ui->ColorRangeDD->currentText();
    h->dolbyVisionOn = ui->DBVisionGB->isChecked();
    h->rpuFile = ui->RpuTxtBox->text();
    h->dolbyVisionProfile = ui->DBProfileDD->currentText();
}

// Reads these pages whichever encoder is chosen; the encoder index set in readVideo tells which
// one applies.
void readOtherEncoders(const MainWindowUi *ui, VideoOptions *v)
{
    v->proRes.profile = ui->ProfileDD->currentIndex();
    v->proRes.coloursOn = ui->ColorsGB->isChecked();
    v->proRes.matrix = ui->MatrixProResDD->currentText();
    v->proRes.transfer = ui->TransferProResDD->currentText();
    v->proRes.primaries = ui->PrimairesProResDD->currentText();

    v->theora.mode = ui->EncodeModeTDD->currentIndex();
    v->theora.bitrate = ui->BitrateThNUD->value();
    v->theora.quality = ui->QualityNUD->value();

    v->vp9.speed = ui->SpeedDD->currentText();
    v->vp9.mode = ui->EncodeModeVPXDD->currentIndex();
    v->vp9.crf = ui->crfVPXNUD->value();
    v->vp9.bitrate = ui->BitrateVPXNUD->value();
    v->vp9.profile = ui->ProfileVPXDD->currentIndex();
    // The 8-bit and 4:2:0 items exist only while the VP9 profile pins them. They are added at the
    // end of their lists, so adding or removing them does not shift the other items, and an index
    // keeps its meaning under each profile.
    v->vp9.depth = ui->BitDepthVPXDD->currentIndex();
    v->vp9.sampling = ui->SampleVPXDD->currentIndex();

    v->av1.mode = ui->EncodeModeAV1DD->currentIndex();
    v->av1.crf = ui->crfAV1NUD->value();
    v->av1.bitrate = ui->BitrateAV1NUD->value();
    v->av1.depth = ui->BitDepthAV1DD->currentIndex();
}

// Gathers the settings of all encoder pages, not just the chosen one, so the result has to be read
// together with its encoder index.
VideoOptions readVideo(const MainWindowUi *ui)
{
    VideoOptions v;
    v.encoder = ui->VideoEncDD->currentIndex();
    v.encoderName = ui->VideoEncDD->currentText();
    readAvcHevc(ui, &v);
    readHdr(ui, &v.hdr);
    readOtherEncoders(ui, &v);
    return v;
}

// Sizes and list items are taken even when their group or check box is off, with the switch stored
// alongside.
FilterOptions readFilters(const MainWindowUi *ui)
{
    FilterOptions f;
    f.deinterlace = ui->UseDeintCB->isChecked();
    f.cropOn = ui->CropGB->isChecked();
    f.cropWidth = ui->OutWidthNUD->value();
    f.cropHeight = ui->OutHeightNUD->value();
    f.cropLeft = ui->EksNUD->value();
    f.cropTop = ui->WhyNUD->value();
    f.resizeOn = ui->ResizeGB->isChecked();
    f.width = ui->WidthNUD->value();
    f.height = ui->HeightNUD->value();
    f.scalerOn = ui->ResizeAlgoCB->isChecked();
    f.scaler = ui->ResizeAlgoDD->currentText();
    f.rotateOn = ui->RotateGB->isChecked();
    f.angle = ui->AngleDD->currentIndex();
    f.noAutoRotate = ui->NoAutoRotateCB->isChecked();
    f.flipOn = ui->FlipCB->isChecked();
    f.flip = ui->FlipDD->currentIndex();
    f.sharpenOn = ui->SharpenGB->isChecked();
    f.sharpenSize = ui->RadiusDD->currentIndex();
    f.sharpenAmount = ui->StrengthDD->currentIndex();
    // At most one side is derived: with the lock on and the list at Height, heightDerived is true
    // and widthDerived false; with the lock off both are false and the two sizes are the user's
    // own. The derived side still carries the number its field shows.
    const bool locked = ui->AutoAdjResCB->isChecked();
    f.widthDerived = locked && ui->AutoAdjResDD->currentIndex() == formstates::FollowingSide::Width;
    f.heightDerived = locked && ui->AutoAdjResDD->currentIndex() == formstates::FollowingSide::Height;
    return f;
}

// Holds the settings of each interpolation tool side by side; the tool and backend indices tell
// which of them were chosen.
InterpolationOptions readInterpolation(const MainWindowUi *ui)
{
    InterpolationOptions i;
    i.on = ui->InterpolationCB->isChecked();
    i.tool = ui->ToolInterpDD->currentIndex();
    i.backend = ui->BackendDD->currentIndex();
    i.gpu = ui->GPUInterpDD->currentIndex();
    i.gpuName = ui->GPUInterpDD->currentText();
    i.threadsIndex = ui->GPUThreadDD->currentIndex();
    i.outputRate = ui->OutputFPSNUD->value();
    i.sceneChange = ui->SceneChangeCB->isChecked();
    i.sceneThreshold = ui->SCThresholdNUD->value();
    i.aiModel = ui->ModelInterpDD->currentIndex();
    // The CUDA model is kept as the item's text and the Vulkan model as an index, so reordering
    // the Vulkan list changes what a stored index means, while the CUDA list can be reordered
    // freely.
    i.rifeCudaModel = ui->RIFEModelCADD->currentText();
    i.rifeVulkanModel = ui->RIFEModelVKDD->currentIndex();
    i.ownSvpParams = ui->ParamsCB->isChecked();
    i.svpSuper = ui->SuperTxtBox->text();
    i.svpAnalyse = ui->AnalyseTxtBox->text();
    i.svpSmooth = ui->SmoothTxtBox->text();
    i.svpGpu = ui->UseGPUCB->isChecked();
    i.svpShader = ui->ShaderDD->currentIndex();
    i.svpMask = ui->ArtefactMaskDD->currentIndex();
    i.svpSceneMode = ui->InterpModeDD->currentIndex();
    return i;
}

// The GPU choice is kept as index and name, and the two dual-GPU numbers are read even when that
// group is off.
UpscalingOptions readUpscaling(const MainWindowUi *ui)
{
    UpscalingOptions u;
    u.on = ui->UpscalingGB->isChecked();
    u.tool = ui->ToolUpscaleDD->currentIndex();
    u.model = ui->ModelUpscaleDD->currentIndex();
    u.gpu = ui->GPUUpscaleDD->currentIndex();
    u.gpuName = ui->GPUUpscaleDD->currentText();
    u.threadsIndex = ui->GPUThreadUpscaleDD->currentIndex();
    u.noiseIndex = ui->NoiseReduc2xDD->currentIndex();
    u.precisionIndex = ui->Precision2xDD->currentIndex();
    u.tta = ui->TTA2xCB->isChecked();
    u.width = ui->Width2xNUD->value();
    u.height = ui->Height2xNUD->value();
    // This is the upscaling page's own lock, separate from the one of the FFmpeg resize, though
    // the rule for the derived side is the same.
    const bool locked = ui->AutoAdjCB->isChecked();
    u.widthDerived = locked && ui->AutoAdjDD->currentIndex() == formstates::FollowingSide::Width;
    u.heightDerived = locked && ui->AutoAdjDD->currentIndex() == formstates::FollowingSide::Height;
    u.dualGpu = ui->MultiGPUGB->isChecked();
    u.gpu1 = ui->GPU1IDNUD->value();
    u.gpu2 = ui->GPU2IDNUD->value();
    return u;
}

// The colour texts are taken as listed, with no conversion here; colours.on tells whether their
// group is checked.
AiOptions readAi(const MainWindowUi *ui)
{
    AiOptions ai;
    ai.interpolation = readInterpolation(ui);
    ai.upscaling = readUpscaling(ui);
    ai.antiAliasing = ui->UseAACB->isChecked();
    ai.colours.on = ui->ColorPropsGB->isChecked();
    ai.colours.inMatrix = ui->InputMatrixDD->currentText();
    ai.colours.inTransfer = ui->InputTransferDD->currentText();
    ai.colours.inPrimaries = ui->InputPrimsDD->currentText();
    ai.colours.outMatrix = ui->OutputMatrixDD->currentText();
    ai.colours.outTransfer = ui->OutputTransferDD->currentText();
    ai.colours.outPrimaries = ui->OutputPrimsDD->currentText();
    return ai;
}

// One entry per run of a queue's rows from one file: the stream numbers.
QList<QList<int>> sourceStreams(const QVariantList &entries)
{
    // Keeps the order and number of the entries, so position n of the result belongs to entry n.
    // Entries ("1", "2") and ("0") give {{1, 2}, {0}}; an entry that is no list gives an empty one
    // rather than being dropped.
    QList<QList<int>> sources;
    for (const QVariant &entry : entries) {
        QList<int> streams;
        // Going through text accepts a number stored as text or as an integer; a text that is no
        // number gives 0.
        for (const QVariant &stream : entry.toList())
            streams.append(stream.toString().toInt());
        sources.append(streams);
    }
    return sources;
}

// Entry `row` of every audio track list; a row the lists do not hold reads
// as an empty row.
QList<AudioTrackRow> audioRows(const Morvantix *w)
{
    QList<AudioTrackRow> rows;
    // The visible table sets the number of rows, not the track lists, so the lists have to be kept
    // in step with the table.
    for (int row = 0; row < w->ui->AudioQueue->rowCount(); ++row) {
        AudioTrackRow r;
        // value() gives a default for a missing index where operator[] would go out of bounds.
        r.input = w->audioTrackInputs->value(row);
        r.hasTitle = w->audioTrackHasTitle->value(row);
        r.title = w->audioTrackTitles->value(row);
        r.hasLanguage = w->audioTrackHasLanguage->value(row);
        r.language = w->audioTrackLanguages->value(row);
        r.encode = w->audioTrackEncode->value(row);
        r.codec = w->audioTrackCodecs->value(row);
        r.bitrate = w->audioTrackBitrates->value(row);
        r.quality = w->audioTrackQualities->value(row);
        r.downmix = w->audioTrackDownmix->value(row);
        r.shownCodec = queuedTrackCodec(w->ui->AudioQueue, row);
        // A codec is named as the source's only for a copied track; for an encoded one the text
        // stays empty, while shownCodec holds the table's codec either way.
        r.sourceCodec = r.encode ? QString() : r.shownCodec;
        rows.append(r);
    }
    return rows;
}

// Works like audioRows on the subtitle table and lists, without bitrate, quality, downmix or a
// separate source codec.
QList<SubtitleTrackRow> subtitleRows(const Morvantix *w)
{
    QList<SubtitleTrackRow> rows;
    for (int row = 0; row < w->ui->SubtitleQueue->rowCount(); ++row) {
        SubtitleTrackRow r;
        r.input = w->subtitleTrackInputs->value(row);
        r.hasTitle = w->subtitleTrackHasTitle->value(row);
        r.title = w->subtitleTrackTitles->value(row);
        r.hasLanguage = w->subtitleTrackHasLanguage->value(row);
        r.language = w->subtitleTrackLanguages->value(row);
        r.encode = w->subtitleTrackEncode->value(row);
        r.codec = w->subtitleTrackCodecs->value(row);
        r.shownCodec = queuedTrackCodec(w->ui->SubtitleQueue, row);
        rows.append(r);
    }
    return rows;
}

// Takes the whole window, because the queued tracks live in its lists and not in the controls. The
// rows are read even when audio or subtitles are switched off.
TrackOptions readTracks(const Morvantix *w)
{
    const MainWindowUi *ui = w->ui;
    TrackOptions t;
    t.audioOn = ui->AudioCB->isChecked();
    t.audioMode = ui->AudioDD->currentIndex();
    t.audioEncoder = ui->AudioEncoderDD->currentText();
    t.subtitlesOn = ui->SubtitlesCB->isChecked();
    t.subtitleMode = ui->SubtitlesDD->currentIndex();
    t.keepChapters = ui->ChaptersCB->isChecked();
    t.audioRows = audioRows(w);
    t.subtitleRows = subtitleRows(w);
    // The window holds this list, like the batch files, by pointer, so it must exist before a job
    // is read.
    t.extraInputs = *w->extraInputs;
    t.audioSources = sourceStreams(w->audioSourceStreams);
    t.subtitleSources = sourceStreams(w->subtitleSourceStreams);
    return t;
}

// The single input and the batch files are both read; the batch flag tells which of them the user
// chose.
PathOptions readPaths(const Morvantix *w)
{
    PathOptions p;
    p.input = w->ui->SelectInTxtBox->text();
    p.output = w->ui->SaveOutTxtBox->text();
    p.batch = w->ui->BatchCB->isChecked();
    p.batchFiles = *w->batchFiles;
    p.container = outputContainer(w->ui);
    return p;
}

} // namespace

// Each reader fills its own part and none uses another's result, so their order is free. A new
// option belongs in the reader of its page.
JobOptions readJobOptions(const Morvantix *w)
{
    JobOptions o;
    o.video = readVideo(w->ui);
    o.filters = readFilters(w->ui);
    o.ai = readAi(w->ui);
    o.tracks = readTracks(w);
    o.paths = readPaths(w);
    return o;
}

// Gives an empty text when the chosen encoder has no container list, so callers must be ready for
// one.
QString outputContainer(const MainWindowUi *ui)
{
    const QComboBox *box = outputContainerBox(ui);
    return box ? box->currentText() : QString();
}

bool isMuxingJob(const MainWindowUi *ui)
{
    return ui->VideoEncDD->currentIndex() == EncoderIndex::Muxing;
}
