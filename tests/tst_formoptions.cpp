// The form read into a job's options: a fresh form gives the options the
// builder tests start from, every page's controls land in their own fields
// (and in no other), the track queues become their rows and sources, and a
// new job's tracks are numbered for its kind while the queues keep theirs.
#include "builderoptions.h"

#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "forms/formoptions.h"
#include "forms/mainwindowui.h"
#include "forms/outputcontainer.h"
#include "forms/trackcodec.h"
#include "platform/adapters.h"
#include "queue/jobcreation.h"

#include <functional>
#include <memory>

using Set = std::function<void(Morvantix &)>;
using Expect = std::function<void(JobOptions &, const MainWindowUi *)>;
// pages_data puts whole functions into the test table, and table columns hold their values by
// metatype, so both function types are declared here before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(Set)
Q_DECLARE_METATYPE(Expect)

namespace {

// A window as the program builds it, two graphics adapters, its controls no
// longer reaching their slots: setting one changes nothing else.
std::unique_ptr<Morvantix> makeWindow()
{
    // The search for children is recursive and finds the widgets that exist at this moment, so the
    // window must be complete before the loop. Blocking a widget silences the signals it emits
    // itself, while its setters still change its value, which is what the readers look at.
    auto w = std::make_unique<Morvantix>();
    for (QWidget *child : w->findChildren<QWidget *>())
        child->blockSignals(true);
    return w;
}

// A failed check returns from this helper alone and the calling set function carries on, which is
// why pages looks at currentTestFailed before it reads the form.
void choose(QComboBox *box, int index)
{
    // Without this check a too large index would leave the box with no current item, and the fault
    // would surface later as a puzzling difference in some field. The message names the box and
    // the missing index.
    QVERIFY2(index < box->count(), qPrintable(box->objectName() + " has no item " + QString::number(index)));
    box->setCurrentIndex(index);
}

// ---- the pages ----

// The AVC page with every control away from its default.
void setAvc(Morvantix &w)
{
    MainWindowUi *ui = w.ui;
    ui->Hardware264CB->setChecked(true);
    choose(ui->EncodeMode264HWDD, 2);
    choose(ui->EncodeMode264DD, 3);
    // The numbers on this page all differ (30, 1234, 17, 7 and 9), so a field filled from a
    // neighbouring number's control shows up as a difference.
    ui->CRFValue264NUD->setValue(30);
    ui->Bitrate264NUD->setValue(1234);
    ui->Quantizer264NUD->setValue(17);
    ui->Tune264CB->setChecked(true);
    choose(ui->Tune264DD, 3);
    // This switch goes the other way from the rest of the page: the preset group is turned off,
    // yet the preset chosen in the next line must still be read.
    ui->Preset264CB->setChecked(false);
    choose(ui->Preset264DD, 8);
    ui->Profile264GB->setChecked(true);
    choose(ui->Profile264DD, 4);
    choose(ui->Level264DD, 5);
    choose(ui->EntropyCode264DD, 1);
    choose(ui->BitDepth264DD, 1);
    choose(ui->ColorSpace264DD, 1);
    ui->RefFrames264GB->setChecked(true);
    ui->Reference264Sldr->setValue(7);
    ui->BFrames264GB->setChecked(true);
    ui->BFrame264Sldr->setValue(9);
}

// It receives the options of a fresh form and changes just the AVC fields, so whatever it leaves
// alone is checked to have kept its fresh value.
void expectAvc(JobOptions &o, const MainWindowUi *ui)
{
    AvcOptions &a = o.video.avc;
    a.hardware = true;
    a.hardwareMode = 2;
    a.mode = 3;
    a.crf = 30;
    a.bitrate = 1234;
    a.quantizer = 17;
    a.tuneOn = true;
    // Tune, preset and level are stored as the text of the chosen item. Taking that text from the
    // list at the index setAvc chose keeps this row independent of the wording.
    a.tune = ui->Tune264DD->itemText(3);
    a.presetOn = false;
    a.preset = ui->Preset264DD->itemText(8);
    a.profileOn = true;
    a.profileIndex = 4;
    // Here the wording is pinned: item 4 of the profile list must read "High 4:2:2", and item 1 of
    // the depth list "10-bit". The index and its text are both stored, so both are expected.
    a.profile = QStringLiteral("High 4:2:2");
    a.level = ui->Level264DD->itemText(5);
    a.entropy = 1;
    a.depth = 1;
    a.depthName = QStringLiteral("10-bit");
    a.sampling = 1;
    a.refsOn = true;
    a.refs = 7;
    a.bframesOn = true;
    a.bframes = 9;
}

// HEVC counterpart of setAvc, with its own numbers (28, 4321, 33, 5 and 3), so a value read from
// the AVC page cannot pass for one of this page. The preset's check box is not touched, and its
// field is expected to stay as in a fresh form.
void setHevc(Morvantix &w)
{
    MainWindowUi *ui = w.ui;
    ui->Hardware265CB->setChecked(true);
    choose(ui->EncodeMode265HWDD, 1);
    choose(ui->EncodeMode265DD, 2);
    ui->CRFValue265NUD->setValue(28);
    ui->Bitrate265NUD->setValue(4321);
    ui->Quantizer265NUD->setValue(33);
    ui->Tune265CB->setChecked(true);
    choose(ui->Tune265DD, 2);
    choose(ui->Preset265DD, 1);
    ui->Profile265GB->setChecked(true);
    choose(ui->Profile265DD, 2);
    choose(ui->Level265DD, 6);
    // Index 2 needs a third item in the list as the window builds it, since with signals blocked
    // the profile chosen above cannot bring one in. expectHevc names that item "12-bit".
    choose(ui->BitDepth265DD, 2);
    choose(ui->ColorSpace265DD, 2);
    ui->RefFrames265GB->setChecked(true);
    ui->Reference265Sldr->setValue(5);
    ui->BFrames265GB->setChecked(true);
    ui->BFrame265Sldr->setValue(3);
    ui->FastPass265CB->setChecked(true);
    choose(ui->Tier265DD, 1);
}

void expectHevc(JobOptions &o, const MainWindowUi *ui)
{
    HevcOptions &h = o.video.hevc;
    h.hardware = true;
    h.hardwareMode = 1;
    h.mode = 2;
    h.crf = 28;
    h.bitrate = 4321;
    h.quantizer = 33;
    h.tuneOn = true;
    h.tune = ui->Tune265DD->itemText(2);
    h.preset = ui->Preset265DD->itemText(1);
    h.profileOn = true;
    h.profileIndex = 2;
    h.profile = QStringLiteral("Main 12");
    h.level = ui->Level265DD->itemText(6);
    h.depth = 2;
    h.depthName = QStringLiteral("12-bit");
    h.sampling = 2;
    h.refsOn = true;
    h.refs = 5;
    h.bframesOn = true;
    h.bframes = 3;
    h.fastFirstPass = true;
    h.tier = 1;
}

void setHdr(Morvantix &w)
{
    MainWindowUi *ui = w.ui;
    // Metadata, colours and Dolby Vision each have their own switch. All three are turned on here,
    // and expectHdr wants each switch as well as the values under it.
    ui->HDRMetadataGB->setChecked(true);
    ui->MasterDisplayTxtBox->setText(QStringLiteral("G(1,2)B(3,4)R(5,6)WP(7,8)L(9,10)"));
    ui->MaxCllNUD->setValue(400);
    ui->MaxFallNUD->setValue(50);
    ui->DynamicHDRTxtBox->setText(QStringLiteral("/meta/plus.json"));
    ui->ColorsHDRGB->setChecked(true);
    // On a list that is not editable, setCurrentText selects the item with that text and does
    // nothing if there is none. A missing item therefore shows as a difference in its field, not
    // as a failure here.
    ui->ColorMatrixDD->setCurrentText(QStringLiteral("BT2020nc"));
    ui->ColorTransferDD->setCurrentText(QStringLiteral("SMPTE2084"));
    ui->ColorPrimariesDD->setCurrentText(QStringLiteral("BT2020"));
    ui->ColorRangeDD->setCurrentText(QStringLiteral("Full"));
    ui->DBVisionGB->setChecked(true);
    ui->RpuTxtBox->setText(QStringLiteral("/meta/RPU.bin"));
    ui->DBProfileDD->setCurrentText(QStringLiteral("8.1"));
}

void expectHdr(JobOptions &o, const MainWindowUi *)
{
    HdrOptions &h = o.video.hdr;
    h.metadataOn = true;
    h.masterDisplay = QStringLiteral("G(1,2)B(3,4)R(5,6)WP(7,8)L(9,10)");
    h.maxCll = 400;
    h.maxFall = 50;
    h.dynamicMetadataFile = QStringLiteral("/meta/plus.json");
    h.coloursOn = true;
    h.matrix = QStringLiteral("BT2020nc");
    h.transfer = QStringLiteral("SMPTE2084");
    h.primaries = QStringLiteral("BT2020");
    h.range = QStringLiteral("Full");
    h.dolbyVisionOn = true;
    h.rpuFile = QStringLiteral("/meta/RPU.bin");
    h.dolbyVisionProfile = QStringLiteral("8.1");
}

void setOtherEncoders(Morvantix &w)
{
    MainWindowUi *ui = w.ui;
    // Item 4 makes VP9 the chosen encoder, but the ProRes, Theora and AV1 pages are filled too:
    // their values must be read whichever encoder is chosen.
    choose(ui->VideoEncDD, 4);
    choose(ui->ProfileDD, 5);
    ui->ColorsGB->setChecked(true);
    ui->MatrixProResDD->setCurrentText(QStringLiteral("BT709"));
    ui->TransferProResDD->setCurrentText(QStringLiteral("SMPTE170m"));
    ui->PrimairesProResDD->setCurrentText(QStringLiteral("BT470bg"));
    choose(ui->EncodeModeTDD, 1);
    ui->BitrateThNUD->setValue(2500);
    ui->QualityNUD->setValue(9);
    choose(ui->SpeedDD, 1);
    choose(ui->EncodeModeVPXDD, 2);
    ui->crfVPXNUD->setValue(40);
    ui->BitrateVPXNUD->setValue(3000);
    choose(ui->ProfileVPXDD, 3);
    choose(ui->BitDepthVPXDD, 1);
    choose(ui->SampleVPXDD, 1);
    choose(ui->EncodeModeAV1DD, 1);
    ui->crfAV1NUD->setValue(50);
    ui->BitrateAV1NUD->setValue(900);
    choose(ui->BitDepthAV1DD, 1);
}

void expectOtherEncoders(JobOptions &o, const MainWindowUi *)
{
    VideoOptions &v = o.video;
    v.encoder = EncoderIndex::Vp9;
    v.encoderName = QStringLiteral("VP9");
    o.paths.container = QStringLiteral(".webm"); // the first of the VP9 container list
    // These lists fill the structures by position, so a field added or moved in one of them shifts
    // the values here. For ProRes the order is profile 5, the colour switch, then matrix, transfer
    // and primaries.
    v.proRes = {5, true, QStringLiteral("BT709"), QStringLiteral("SMPTE170m"), QStringLiteral("BT470bg")};
    v.theora = {1, 2500, 9};
    // "Best" is the text of item 1 of SpeedDD, which is stored by name. After it come mode 2, CRF
    // 40, bitrate 3000, profile 3, depth 1 and sampling 1.
    v.vp9 = {QStringLiteral("Best"), 2, 40, 3000, 3, 1, 1};
    v.av1 = {1, 50, 900, 1};
}

void setFilters(Morvantix &w)
{
    MainWindowUi *ui = w.ui;
    ui->UseDeintCB->setChecked(true);
    ui->CropGB->setChecked(true);
    ui->OutWidthNUD->setValue(1280);
    ui->OutHeightNUD->setValue(720);
    ui->EksNUD->setValue(16);
    ui->WhyNUD->setValue(8);
    ui->ResizeGB->setChecked(true);
    ui->WidthNUD->setValue(1024);
    ui->HeightNUD->setValue(576);
    ui->ResizeAlgoCB->setChecked(true);
    ui->ResizeAlgoDD->setCurrentText(QStringLiteral("Lanczos"));
    ui->RotateGB->setChecked(true);
    choose(ui->AngleDD, 3);
    ui->NoAutoRotateCB->setChecked(false);
    ui->FlipCB->setChecked(true);
    choose(ui->FlipDD, 1);
    ui->SharpenGB->setChecked(true);
    choose(ui->RadiusDD, 2);
    choose(ui->StrengthDD, 4);
}

void expectFilters(JobOptions &o, const MainWindowUi *)
{
    // By position: deinterlacing; the crop 1280x720 at 16,8; the resize 1024x576 with its
    // algorithm; angle 3; automatic rotation; flip 1; sharpening 2 and 4. The closing true and
    // false belong to controls setFilters leaves alone, so they must equal the values of a fresh
    // form.
    o.filters = {true, true, 1280, 720, 16, 8, true, 1024, 576, true, QStringLiteral("Lanczos"),
                 true, 3, false, true, 1, true, 2, 4, true, false};
}

void setInterpolation(Morvantix &w)
{
    MainWindowUi *ui = w.ui;
    ui->InterpolationCB->setChecked(true);
    choose(ui->ToolInterpDD, 2);
    choose(ui->BackendDD, 1);
    choose(ui->GPUInterpDD, 1);
    choose(ui->GPUThreadDD, 3);
    // A double spin box rounds to the decimals it shows, so 59.94 and the threshold 0.3 below come
    // back unchanged only while their boxes keep enough decimals.
    ui->OutputFPSNUD->setValue(59.94);
    ui->SceneChangeCB->setChecked(false);
    ui->SCThresholdNUD->setValue(0.3);
    choose(ui->ModelInterpDD, 1);
    choose(ui->RIFEModelCADD, 1);
    choose(ui->RIFEModelVKDD, 4);
    ui->ParamsCB->setChecked(true);
    ui->SuperTxtBox->setText(QStringLiteral("{s}"));
    ui->AnalyseTxtBox->setText(QStringLiteral("{a}"));
    ui->SmoothTxtBox->setText(QStringLiteral("{m}"));
    ui->UseGPUCB->setChecked(true);
    choose(ui->ShaderDD, 5);
    choose(ui->ArtefactMaskDD, 3);
    choose(ui->InterpModeDD, 2);
}

void expectInterpolation(JobOptions &o, const MainWindowUi *ui)
{
    // The adapter is kept as index 1 and also by name, which replaces the "GPU A" that pages
    // filled in. Of the two RIFE lists, the first is stored by its text, "v4.6", and the second by
    // its index, 4.
    o.ai.interpolation = {true, 2, 1, 1, ui->GPUInterpDD->itemText(1), 3, 59.94, false, 0.3, 1, QStringLiteral("v4.6"), 4, true,
                          QStringLiteral("{s}"), QStringLiteral("{a}"), QStringLiteral("{m}"), true, 5, 3, 2};
}

void setUpscalingAndColours(Morvantix &w)
{
    MainWindowUi *ui = w.ui;
    ui->UpscalingGB->setChecked(true);
    choose(ui->ToolUpscaleDD, 1);
    choose(ui->ModelUpscaleDD, 3);
    choose(ui->GPUUpscaleDD, 1);
    choose(ui->GPUThreadUpscaleDD, 3);
    choose(ui->NoiseReduc2xDD, 4);
    choose(ui->Precision2xDD, 1);
    ui->TTA2xCB->setChecked(true);
    ui->Width2xNUD->setValue(3840);
    ui->Height2xNUD->setValue(2160);
    ui->MultiGPUGB->setChecked(true);
    ui->GPU1IDNUD->setValue(2);
    ui->GPU2IDNUD->setValue(5);
    ui->UseAACB->setChecked(true);
    ui->ColorPropsGB->setChecked(true);
    // The six colour texts are all different, so an input list swapped with an output list, or a
    // matrix with a transfer, cannot go unnoticed.
    ui->InputMatrixDD->setCurrentText(QStringLiteral("BT2020ncl"));
    ui->InputTransferDD->setCurrentText(QStringLiteral("Log100"));
    ui->InputPrimsDD->setCurrentText(QStringLiteral("BT2020"));
    ui->OutputMatrixDD->setCurrentText(QStringLiteral("FCC"));
    ui->OutputTransferDD->setCurrentText(QStringLiteral("BT601"));
    ui->OutputPrimsDD->setCurrentText(QStringLiteral("Film"));
}

void expectUpscalingAndColours(JobOptions &o, const MainWindowUi *ui)
{
    // The last two values, true and false, have no control in setUpscalingAndColours and stay as
    // in a fresh form. The anti-aliasing box is not one of them: it has its own field below.
    o.ai.upscaling = {true, 1, 3, 1, ui->GPUUpscaleDD->itemText(1), 3, 4, 1, true, 3840, 2160, true, 2, 5, true, false};
    o.ai.antiAliasing = true;
    o.ai.colours = {true,
                    QStringLiteral("BT2020ncl"),
                    QStringLiteral("Log100"),
                    QStringLiteral("BT2020"),
                    QStringLiteral("FCC"),
                    QStringLiteral("BT601"),
                    QStringLiteral("Film")};
}

// Two audio rows from two files and a third row of the table that the lists
// do not hold; one subtitle row.
void setTracks(Morvantix &w)
{
    // The track lists run in parallel: entry i of each one describes row i of its queue. A list
    // shorter than the others would leave a row half described.
    MainWindowUi *ui = w.ui;
    ui->AudioCB->setChecked(true);
    choose(ui->AudioDD, 1);
    ui->SubtitlesCB->setChecked(true);
    choose(ui->SubtitlesDD, 2);
    ui->ChaptersCB->setChecked(true);
    *w.extraInputs = {QStringLiteral("/m/a.mka"), QStringLiteral("/m/s.srt")};
    *w.audioTrackInputs = {QStringLiteral("1"), QStringLiteral("1")};
    *w.audioTrackHasTitle = {true, false};
    *w.audioTrackTitles = {QStringLiteral("Commentary"), QString()};
    *w.audioTrackHasLanguage = {false, true};
    *w.audioTrackLanguages = {QString(), QStringLiteral("GER")};
    *w.audioTrackEncode = {true, false};
    *w.audioTrackCodecs = {QStringLiteral("truehd -strict -2"), QStringLiteral("copy")};
    *w.audioTrackBitrates = {640, 0};
    *w.audioTrackQualities = {3, 0};
    *w.audioTrackDownmix = {QStringLiteral("6"), QStringLiteral("0")};
    // The table gets one row more than the lists have entries. expectTracks wants a default
    // AudioTrackRow for it, so reading must not run past the end of the lists.
    ui->AudioQueue->setRowCount(3);
    // The codec a row shows is kept on its first cell.
    ui->AudioQueue->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Track 1")));
    ui->AudioQueue->item(0, 0)->setData(TrackCodecRole, QStringLiteral("TrueHD"));
    // One entry per source file, holding the chosen stream numbers as text. The order is kept:
    // "2", "0" is expected as the numbers 2, 0.
    w.audioSourceStreams = {QVariant(QStringList{QStringLiteral("2"), QStringLiteral("0")})};
    *w.subtitleTrackInputs = {QStringLiteral("2")};
    *w.subtitleTrackHasTitle = {true};
    *w.subtitleTrackTitles = {QStringLiteral("Signs")};
    *w.subtitleTrackHasLanguage = {true};
    *w.subtitleTrackLanguages = {QStringLiteral("ENG")};
    *w.subtitleTrackEncode = {true};
    *w.subtitleTrackCodecs = {QStringLiteral("webvtt")};
    ui->SubtitleQueue->setRowCount(1);
    ui->SubtitleQueue->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Track 1")));
    ui->SubtitleQueue->item(0, 0)->setData(TrackCodecRole, QStringLiteral("WebVTT"));
    w.subtitleSourceStreams = {QVariant(QStringList{QStringLiteral("4")})};
}

void expectTracks(JobOptions &o, const MainWindowUi *)
{
    TrackOptions &t = o.tracks;
    t.audioOn = true;
    t.audioMode = 1;
    t.subtitlesOn = true;
    t.subtitleMode = 2;
    t.keepChapters = true;
    // The inner braces are the part that audio and subtitle rows share; bitrate, quality and
    // downmix follow. The second row stops after "copy" because its first cell has no item, so no
    // shown codec name can be read for it.
    t.audioRows = {{{QStringLiteral("1"), true, QStringLiteral("Commentary"), false, QString(), true,
                     QStringLiteral("truehd -strict -2"), QStringLiteral("TrueHD")},
                    640,
                    3,
                    QStringLiteral("6")},
                   {{QStringLiteral("1"), false, QString(), true, QStringLiteral("GER"), false,
                     QStringLiteral("copy")},
                    0,
                    0,
                    QStringLiteral("0")},
                   AudioTrackRow()};
    t.subtitleRows = {{QStringLiteral("2"), true, QStringLiteral("Signs"), true, QStringLiteral("ENG"), true,
                       QStringLiteral("webvtt"), QStringLiteral("WebVTT")}};
    t.extraInputs = {QStringLiteral("/m/a.mka"), QStringLiteral("/m/s.srt")};
    t.audioSources = {{2, 0}};
    t.subtitleSources = {{4}};
}

void setPaths(Morvantix &w)
{
    w.ui->SelectInTxtBox->setText(QStringLiteral("/in/folder"));
    w.ui->SaveOutTxtBox->setText(QStringLiteral("/out"));
    w.ui->BatchCB->setChecked(true);
    *w.batchFiles = {QStringLiteral("/in/folder/a.mkv"), QStringLiteral("/in/folder/b.mov")};
    // This row leaves the encoder alone, so the container comes from the AVC list, the one that
    // belongs to the encoder of a fresh form.
    w.ui->OutContainerx264DD->setCurrentText(QStringLiteral(".mkv"));
}

void expectPaths(JobOptions &o, const MainWindowUi *)
{
    // clang-format off
    o.paths = {QStringLiteral("/in/folder"), QStringLiteral("/out"), true,
               {QStringLiteral("/in/folder/a.mkv"), QStringLiteral("/in/folder/b.mov")}};
    // clang-format on
    o.paths.container = QStringLiteral(".mkv");
}

// Every line where the two descriptions differ, as "read / expected".
QString differences(const QStringList &read, const QStringList &expected)
{
    // value() gives an empty string past the end of a list, so lists of unequal length can be
    // compared too. With "a", "b" read and only "a" expected, the result is the single line "b  /
    // ".
    QStringList lines;
    for (int i = 0; i < qMax(read.size(), expected.size()); ++i) {
        if (read.value(i) != expected.value(i))
            lines << read.value(i) + QStringLiteral("  /  ") + expected.value(i);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// No job runs in this class. Each test builds its own window, so the rows cannot affect one
// another; what they share is the environment set up once in initTestCase.
class TestFormOptions : public QObject
{
    Q_OBJECT

    std::unique_ptr<testenv::IsolatedHome> m_home;

private slots:
    void initTestCase()
    {
        // Made before the first window and held in a member, so that it lasts as long as the tests
        // do.
        m_home = std::make_unique<testenv::IsolatedHome>();
        QVERIFY(m_home->isValid());
        // Set before any window exists, so that a request for updates stays on this machine.
        qputenv("MORVANTIX_UPDATE_URL", "http://127.0.0.1:9/update.txt");
        // Two adapters are needed because the interpolation and upscaling rows choose index 1,
        // which a list with one adapter would not have.
        platform::injectGraphicsAdapters(QStringList{QStringLiteral("GPU A"), QStringLiteral("GPU B")});
        // Any message box is answered at once, since nobody is there to click it and an open box
        // would halt the run.
        setMessageBoxAnswerer([](const MessageBoxRequest &) { return QMessageBox::Ok; });
    }

    void pages_data()
    {
        QTest::addColumn<Set>("set");
        QTest::addColumn<Expect>("expect");
        // The typed parameters turn plain functions and lambdas into Set and Expect before they
        // are streamed; the streamed type must be exactly that of the column.
        auto row = [](const char *name, Set set, Expect expect) { QTest::newRow(name) << set << expect; };
        row(
            "a fresh form", [](Morvantix &) {}, [](JobOptions &, const MainWindowUi *) {});
        row("AVC page", setAvc, expectAvc);
        row("HEVC page", setHevc, expectHevc);
        row("HDR of HEVC", setHdr, expectHdr);
        row("ProRes, Theora, VP9 and AV1", setOtherEncoders, expectOtherEncoders);
        row("FFmpeg filters", setFilters, expectFilters);
        row("interpolation", setInterpolation, expectInterpolation);
        row("upscaling, anti-aliasing and colours", setUpscalingAndColours, expectUpscalingAndColours);
        row("audio and subtitle tracks", setTracks, expectTracks);
        row("paths and batch files", setPaths, expectPaths);
    }
    // Each control lands in its own field: every other field keeps the
    // value of a fresh form.
    void pages()
    {
        QFETCH(Set, set);
        QFETCH(Expect, expect);
        auto w = makeWindow();
        set(*w);
        if (QTest::currentTestFailed())
            return;
        // The order matters: fresh values first, then the adapter names, then the row's own
        // changes, because some rows replace whole structures, adapter name included.
        JobOptions expected = builderoptions::formDefaults();
        // The adapter lists hold the adapters injected above, the first chosen.
        expected.ai.interpolation.gpuName = expected.ai.upscaling.gpuName = QStringLiteral("GPU A");
        expect(expected, w->ui);
        // Both sides are turned into lines of text, so a failure lists every field that differs
        // and not just the first.
        const QString diff =
            differences(builderoptions::describe(readJobOptions(w.get())), builderoptions::describe(expected));
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("read / expected:\n") + diff));
    }

    // A "Muxing" job numbers its inputs from 0 (it has no temporary video);
    // the queued tracks keep the numbers they have between jobs.
    void newJobNumbersTracksForItsKind_data()
    {
        QTest::addColumn<int>("encoder");
        QTest::addColumn<QStringList>("inputs");
        // The first column is the index in the encoder list: 0 is AVC and 6 is "Muxing".
        QTest::newRow("encoded") << 0 << QStringList{"2", "1"};
        QTest::newRow("muxing") << 6 << QStringList{"1", "0"};
    }
    void newJobNumbersTracksForItsKind()
    {
        QFETCH(int, encoder);
        QFETCH(QStringList, inputs);
        auto w = makeWindow();
        *w->extraInputs = {QStringLiteral("/m/a.mka"), QStringLiteral("/m/b.mka")};
        // The queue names the files in the opposite order to extraInputs, so a number taken from
        // the row's position would be wrong. a.mka is the first extra input and b.mka the second:
        // 1 and 2 after the temporary video, 0 and 1 without it. The rows therefore read 2, 1 or
        // 1, 0.
        w->audioTrackFiles = {QStringLiteral("/m/b.mka"), QStringLiteral("/m/a.mka")};
        *w->audioTrackInputs = {QStringLiteral("2"), QStringLiteral("1")};
        *w->audioTrackHasTitle = {false, false};
        *w->audioTrackTitles = {QString(), QString()};
        *w->audioTrackHasLanguage = {false, false};
        *w->audioTrackLanguages = {QString(), QString()};
        *w->audioTrackEncode = {false, false};
        *w->audioTrackCodecs = {QStringLiteral("copy"), QStringLiteral("copy")};
        w->ui->AudioQueue->setRowCount(2);
        choose(w->ui->VideoEncDD, encoder);
        const JobOptions o = readNewJobOptions(w.get());
        QStringList read;
        for (const AudioTrackRow &r : o.tracks.audioRows)
            read << r.input;
        QCOMPARE(read, inputs);
        // The queue must come out unchanged. If the muxing numbers were written back to it, the
        // next job would start from numbers that are already shifted.
        QCOMPARE(*w->audioTrackInputs, (QStringList{"2", "1"}));
    }

    // The containers an encoder offers, as the checks read them without a
    // widget, are the items of its list in the form, in their order.
    void offeredContainersAreTheLists()
    {
        auto w = makeWindow();
        for (int encoder = 0; encoder < w->ui->VideoEncDD->count(); ++encoder) {
            const QComboBox *list = containerList(w->ui, encoder);
            // Every encoder in the list must have a container list, and the loop below would
            // dereference a null one.
            QVERIFY(list);
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items << list->itemText(i);
            QCOMPARE(offeredContainers(encoder), items);
        }
        // One index below the range and one past its end: both must give an empty list.
        QCOMPARE(offeredContainers(-1), QStringList());
        QCOMPARE(offeredContainers(w->ui->VideoEncDD->count()), QStringList());
    }
};

QTEST_MAIN(TestFormOptions)
#include "tst_formoptions.moc"
