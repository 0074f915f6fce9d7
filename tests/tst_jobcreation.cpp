// "Add job": the ordered checks and their refusals on one probed source, the
// output-equals-source test on resolved paths before the overwrite question,
// the overwrite question, a probe still running, and the Help button.
#include "jobcreationfixture.h"
#include "realboxes.h"

#include "app/links.h"
#include "forms/formstates.h"
#include "forms/outputcontainer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <utility>

using namespace jobcreation;

namespace {

using Setup = std::function<void(Fixture &)>;

// One row of the refusal table: what makes the plain form unacceptable, and the box that must
// answer "Add job". The last three members carry defaults, so a row that stops after its text
// expects a critical box with OK alone. A row for a question has to spell out its buttons, its
// kind and the answer given.
struct Refusal
{
    // A bare pointer that the row does not own. The characters must stay alive as long as the list
    // is used, which string literals do; a name put together at run time needs storage that
    // outlasts refusals().
    const char *name;
    // Runs on the open window, after the test has queued a first job. A check that fails inside it
    // leaves this function and no more, so the caller has to ask whether the test has failed.
    Setup setup;
    QString title;
    // Compared for equality with the box's whole text, so a changed space or quote fails the row.
    // The placeholders {home} and {first} stand for the private home and the id of the job queued
    // first; the test fills them in, because neither is known when the table is built.
    QString text;
    // Compared exactly as well: a box that gains or loses a Help button fails its row even when
    // the text is right.
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    int kind = CriticalBox;
    QMessageBox::StandardButton answer = QMessageBox::NoButton; // default: the first button
};

// The two titles differ in nothing but the case of the "E", and the comparison is case-sensitive.
// The rows about a missing input or output expect this one, the later checks the other, so the
// constants cannot be merged.
const QString InputTitle = QStringLiteral("Morvantix Error");
const QString ErrorTitle = QStringLiteral("Morvantix error");
// Expected by refusals about a codec that does not fit the container or cannot be copied. What the
// Help button then does is tested apart, in helpOpensTheSupportPageAndAddsNothing.
const QMessageBox::StandardButtons OkHelp = QMessageBox::Ok | QMessageBox::Help;

// These paths are at file scope because the table functions and their lambdas stand outside the
// test class. The lambdas read them when they run, not when the table is built, and initTestCase
// has filled them by then.
QString sourceDir;  // the folder of the fixture source (set by initTestCase)
QString sourcePath; // the fixture source, AVC + AAC + SRT
QString vp9Path;    // VP9 + AAC + SRT
QString pcmPath;    // AVC + PCM + SRT
QString oddPath;    // 321x241 video alone, 4:4:4
QString odd420Path; // 321x241 video alone, 4:2:0

// Batch mode on a folder; the checks that concern one source are skipped.
void batchOn(Fixture &f)
{
    // In a batch the output box holds a folder, not a file's base name. This fills in the form but
    // probes nothing: a row whose check needs the batch's files calls probeBatch itself.
    f.w->ui->BatchCB->setChecked(true);
    f.w->ui->SelectInTxtBox->setText(sourceDir);
    f.w->ui->SaveOutTxtBox->setText(f.home->path());
}

// One off the even value the box shows, within its range.
void makeOdd(QSpinBox *box)
{
    // Steps down, or up when the box stands at its minimum: 96 becomes 95, and a box at its
    // minimum of 16 would become 17. This relies on an even value to start from; an odd one would
    // come out even and fail the check below.
    box->setValue(box->value() > box->minimum() ? box->value() - 1 : box->value() + 1);
    QVERIFY2(box->value() % 2 == 1, qPrintable(box->objectName()));
}

void setGpuNames(QComboBox *box, const QString &name)
{
    // With the list emptied first, the added name becomes the current one, since a combo box
    // selects the first item it is given. The checks thus see this GPU as the chosen one whatever
    // hardware the machine has.
    box->clear();
    box->addItem(name);
}

// Software HEVC with Dolby Vision on, everything the chain asks for set up
// to step `upTo` (1: an RPU file, 2: bitrate mode, 3: HDR metadata, 4: HDR
// colours, 5: Main 10 profile).
void dolbyVision(Fixture &f, int upTo)
{
    // Each step beyond `upTo` is actively undone (path emptied, group off, index 0), so the result
    // does not depend on how the form stood before. With `upTo` at N the chain breaks at step N +
    // 1: 0 lacks the RPU file, 2 has a bitrate mode but no master display, and 5 is complete.
    MainWindowUi *ui = f.w->ui;
    ui->VideoEncDD->setCurrentIndex(1);
    ui->OutContainerx265DD->setCurrentText(QStringLiteral(".mkv"));
    ui->Hardware265CB->setChecked(false);
    ui->DBVisionGB->setChecked(true);
    ui->RpuTxtBox->setText(upTo >= 1 ? f.home->path() + QStringLiteral("/rpu.bin") : QString());
    // Position 0 is the CRF mode that Dolby Vision refuses, as the row "Dolby Vision with CRF"
    // shows by stopping at step 1; position 1 is a mode the chain accepts.
    ui->EncodeMode265DD->setCurrentIndex(upTo >= 2 ? 1 : 0);
    ui->HDRMetadataGB->setChecked(upTo >= 3);
    ui->MasterDisplayTxtBox->setText(
        upTo >= 3 ? QStringLiteral("G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1)")
                  : QString());
    ui->ColorsHDRGB->setChecked(upTo >= 4);
    ui->Profile265GB->setChecked(upTo >= 5);
    // The profile is chosen at every step. What holds back step 5 is its group, which stays off,
    // and the bit depth, which stays at position 0. Hence the row at step 4 is told about the
    // profile, not about the list's choice.
    ui->Profile265DD->setCurrentIndex(1);
    ui->BitDepth265DD->setCurrentIndex(upTo >= 5 ? 1 : 0);
}

// The colour page's converter on, with `encoder` (its position in
// VideoEncDD) into ".mkv" (".mov" for ProRes), on a source that the probe
// found `width` x `height` with `chroma` ("8-bit (4:2:2)").
void colourPageOn(Fixture &f, int encoder, int width, int height, const QString &chroma)
{
    MainWindowUi *ui = f.w->ui;
    ui->VideoEncDD->setCurrentIndex(encoder);
    // Which of these lists counts depends on the encoder, so all of them are set and the helper
    // works for any position passed in. ProRes has a list of its own and gets ".mov" below; the
    // muxing list is left alone.
    for (QComboBox *containers : {ui->OutContainerx264DD, ui->OutContainerx265DD, ui->OutContainerVPXDD,
                                  ui->OutContainerAV1DD})
        containers->setCurrentText(QStringLiteral(".mkv"));
    ui->OutContainerProResDD->setCurrentText(QStringLiteral(".mov"));
    ui->ColorPropsGB->setChecked(true);
    // The probe's results are overwritten instead of a clip being made for every size and
    // sampling. This has to come after the probe of the real source, and the file on disk keeps
    // its own size: the rows test the judgement of the form, not an encode.
    setVideoWidth(width);
    setVideoHeight(height);
    setVideoChromaBitDepth(chroma);
}

// The whole refusal when the user can correct the odd box directly. Where "Auto adjust" locks the
// odd side, the rows append a sentence that begins with a space and says which box to change
// instead.
const QString OddResize = QStringLiteral("Width and height in the \"Resize\" tab must consist of even "
                                         "(not odd) integral values.");

const QString OddUpscaling = QStringLiteral("Width and height in the \"Upscaling\" tab must consist of "
                                            "even (not odd) integral values.");

// Put together from OddUpscaling when the program starts, so it must stay below that constant:
// objects of one source file are initialized from top to bottom. The example size is the odd one
// less one on each side, 321x241 giving 320x240. The three ways out named here are matched by
// their wording in waysOut, so a new wording must be changed there too.
const QString OddSourceKept =
    OddUpscaling
    + QStringLiteral(" The source's size (321x241) is odd, and the model \"DeNoise Only\" keeps it in "
                     "boxes that cannot be changed: choose another model, which enlarges the video "
                     "twice, switch off \"Resolution Upscaling\", or use a source of an even size (for "
                     "example 320x240).");
// The same, for an encoder that needs an even size too: without the
// upscaling the odd source would be refused again.
const QString OddSourceKeptForEvenEncoder =
    OddUpscaling
    + QStringLiteral(" The source's size (321x241) is odd, and the model \"DeNoise Only\" keeps it in "
                     "boxes that cannot be changed: choose another model, which enlarges the video "
                     "twice, or use a source of an even size (for example 320x240).");

// A 321x241 source (`path`) upscaled by Waifu2x with the model "DeNoise
// Only", which keeps the source's size, by the encoder at `encoder` into
// ".mkv" (ProRes: 4444 into ".mov").
void keptOddSize(Fixture &f, const QString &path, int encoder)
{
    // The odd clip replaces the source that init opened. The form is made plain after the probe,
    // not before, because a probe changes the form: it switches audio and subtitles on for a
    // source that has them.
    QVERIFY(f.probe(path));
    f.plainForm();
    MainWindowUi *ui = f.w->ui;
    ui->VideoEncDD->setCurrentIndex(encoder);
    if (encoder == EncoderIndex::ProRes) {
        ui->OutContainerProResDD->setCurrentText(QStringLiteral(".mov"));
        ui->ProfileDD->setCurrentText(QStringLiteral("4444"));
    } else {
        // The encoder is chosen above, before this call, because outputContainerBox picks the list
        // that belongs to the form as it stands now.
        outputContainerBox(ui)->setCurrentText(QStringLiteral(".mkv"));
    }
    ui->UpscalingGB->setChecked(true);
    // The tool comes before the model: the model's position is one in Waifu2x's list, and would
    // mean something else under another tool.
    ui->ToolUpscaleDD->setCurrentIndex(UpscalingTool::Waifu2x);
    ui->ModelUpscaleDD->setCurrentIndex(Waifu2xModel::DenoiseOnly);
    // These checks hold the precondition of the rows: the model has put the source's own size in
    // the boxes. If it enlarged the video twice, the boxes would hold 642 and 482, and no odd size
    // would be left to refuse.
    QCOMPARE(ui->Width2xNUD->value(), 321);
    QCOMPARE(ui->Height2xNUD->value(), 241);
    // The locked box is why the expected refusal speaks of another model or source, and not of
    // entering an even width.
    QVERIFY(!ui->Width2xNUD->isEnabled());
}

// ProRes 4444 of the 321x241 4:4:4 source: ProRes takes any size.
void denoiseOnlyOfAnOddSource(Fixture &f)
{
    keptOddSize(f, oddPath, EncoderIndex::ProRes);
}

// A tab's group of a width and a height box with its aspect lock ("Auto
// adjust") and the list of the side that follows.
struct LockedSize
{
    // The pointers are borrowed from the window's form, so a LockedSize is good for as long as
    // that window is open; the helpers below build one for a single call and let it go.
    QGroupBox *group;
    QCheckBox *lock;
    QComboBox *side;
    QSpinBox *width;
    QSpinBox *height;
};

LockedSize resizeBoxes(MainWindowUi *ui)
{
    // Filled by position. Width and height have the same type, so swapping them would still
    // compile and would make the helpers type into the wrong box.
    return {ui->ResizeGB, ui->AutoAdjResCB, ui->AutoAdjResDD, ui->WidthNUD, ui->HeightNUD};
}

LockedSize upscalingBoxes(MainWindowUi *ui)
{
    return {ui->UpscalingGB, ui->AutoAdjCB, ui->AutoAdjDD, ui->Width2xNUD, ui->Height2xNUD};
}

// The group on with "Auto adjust" on a source that the probe found
// `width` x `height`: the box that does not follow (`following`) is given
// `typed`, and the other one follows with `computed`.
void sizeLocked(const LockedSize &s, int width, int height, int following, int typed, int computed)
{
    // The source's size is set first because the following side is computed from its ratio; the
    // group, the lock and the side come before the typing, so that the typed value sets off the
    // computation. For 1280x720 with the width following, a height of 480 gives 480 * 1280 / 720 =
    // 853.3, and the box shows 853.
    setVideoWidth(width);
    setVideoHeight(height);
    s.group->setChecked(true);
    s.lock->setChecked(true);
    s.side->setCurrentIndex(following);
    // `following` names the side that is computed, so the typed box is the opposite one: when the
    // width follows, the height is typed.
    QSpinBox *typedBox = following == formstates::FollowingSide::Width ? s.height : s.width;
    QSpinBox *follower = following == formstates::FollowingSide::Width ? s.width : s.height;
    // The value must differ from the one the box shows, as a spin box announces no change when it
    // is set to what it already holds, and the follower would not be computed.
    typedBox->setValue(typed);
    // The fraction is dropped, not rounded up: for 64x48 a width of 66 asks for a height of 49.5,
    // and the row expects 49. That is how an even typed value leads to an odd side that the user
    // never entered.
    QCOMPARE(follower->value(), computed);
    QVERIFY(!follower->isEnabled());
}

void resizeLocked(Fixture &f, int width, int height, int following, int typed, int computed)
{
    // The two resize rows with the width following differ in who has to act. A height of 480 gives
    // the odd width 853, and the text explains the computed side. A height of 481 gives 855, both
    // odd, and the plain text is enough because the user typed the first odd number.
    sizeLocked(resizeBoxes(f.w->ui), width, height, following, typed, computed);
}

void upscalingLocked(Fixture &f, int width, int height, int following, int typed, int computed)
{
    sizeLocked(upscalingBoxes(f.w->ui), width, height, following, typed, computed);
}

// A Muxing job of the VP9 source into .webm, its audio copied.
void muxVp9IntoWebm(Fixture &f)
{
    // The VP9 video may go into .webm, so the check of the copied video passes and the AAC track
    // is the one thing left to refuse. With the AVC source of the other rows the video would be
    // refused first.
    QVERIFY(f.probe(vp9Path));
    f.plainForm();
    f.w->ui->VideoEncDD->setCurrentIndex(EncoderIndex::Muxing);
    f.w->ui->OutContainerMuxDD->setCurrentText(QStringLiteral(".webm"));
    f.w->ui->AudioCB->setChecked(true);
    f.w->ui->AudioDD->setCurrentIndex(AudioMode::Passthrough);
}

// The group on with "Auto adjust" off, `following`'s box given `typed`,
// then "Auto adjust" switched on to lock that box: it keeps what was typed.
void typedThenLocked(const LockedSize &s, int following, int typed)
{
    // The order is the point: the value goes in while the lock is off, and the lock then freezes
    // it. Nothing has computed it from the other side, so the refusal says that the width is
    // locked to follow the height, where sizeLocked's rows say that it is computed from it.
    s.group->setChecked(true);
    s.lock->setChecked(false);
    s.side->setCurrentIndex(following);
    QSpinBox *follower = following == formstates::FollowingSide::Width ? s.width : s.height;
    follower->setValue(typed);
    s.lock->setChecked(true);
    // Proves that switching the lock on does not compute the side anew. If it did, 97 or 641 would
    // be replaced by the ratio's value, and the rows would test another case under this name.
    QCOMPARE(follower->value(), typed);
    QVERIFY(!follower->isEnabled());
}

// As colourPageOn, with RIFE's interpolation (on Vulkan) in place of the
// colour page: the script converts back from RIFE's RGB clip.
void rifeOn(Fixture &f, int encoder, int width, int height)
{
    // Borrowed for the encoder, the containers and the probed size; the colour group it switches
    // on is switched off again on the next line. The conversion that the refusal names then comes
    // from RIFE alone.
    colourPageOn(f, encoder, width, height, QStringLiteral("8-bit (4:2:0)"));
    f.w->ui->ColorPropsGB->setChecked(false);
    f.w->ui->InterpolationCB->setChecked(true);
    // Position 0 is the CUDA backend, which has a GPU check of its own that would refuse the form
    // earlier; the row about CUDA interpolation uses it.
    f.w->ui->BackendDD->setCurrentIndex(1);
    f.w->ui->ToolInterpDD->setCurrentIndex(1);
}

// The refusal of a script conversion that the size does not fit: `head`
// is the conversion ("321x241 frames to 4:2:2 chroma sampling (YUV422P10),
// which needs an even width"), `ways` what the box offers.
QString conversionRefusal(const QString &head, const QString &ways)
{
    // Both parts are filled in by one call, in a single pass, so a percent sign inside `head`
    // could not be taken for the second placeholder.
    return QStringLiteral("The VapourSynth script would convert the %1; the conversion comes before "
                          "the crop and the resize of the FFmpeg filters. %2")
        .arg(head, ways);
}

// Ends without a full stop so that a row can go on with ", or use a source ..." or with a further
// way out. The RIFE rows leave it out, because no colour converter is on that could be switched
// off.
const QString SwitchOff = QStringLiteral("Switch off the \"Color Space Converter\" in the \"Colors\" "
                                         "tab of the VapourSynth filters");
// 4:2:2 halves the colour planes across but not down, so the width alone must be even. A height of
// 241 is fine, which is why these rows offer 320x241 as an example and not 320x240.
const QString ProRes422 = QStringLiteral("321x241 frames to 4:2:2 chroma sampling (YUV422P10), which "
                                         "needs an even width");
// The size is not part of this text; the rows put "321x241 " or "320x241 " before it. 4:2:0 halves
// the colour planes both ways, so 320x241 is refused for its height alone. The HEVC and AV1 rows
// expect the same sentence.
const QString Avc420 = QStringLiteral("frames to 4:2:0 chroma sampling (YUV420P8), which needs an even "
                                      "width and height");

// Builds the table anew at every call, and the tests find a row by its position. The list must
// therefore come out with the same rows in the same order each time: nothing here may depend on
// the state of the window or on an earlier test. The setups are stored, not run.
QList<Refusal> refusals()
{
    QList<Refusal> r;
    r << Refusal{"no input", [](Fixture &f) { f.w->ui->SelectInTxtBox->clear(); }, InputTitle,
                 "An input file must be specified."}
      << Refusal{"no input, batch",
                 [](Fixture &f) {
                     // The batch helper fills in the input box, so the box is emptied after it;
                     // the other way round the row would have an input again.
                     batchOn(f);
                     f.w->ui->SelectInTxtBox->clear();
                 },
                 InputTitle, "An input file must be specified."}
      << Refusal{"input missing",
                 [](Fixture &f) {
                     // A path inside the private home that nothing creates, so that no file on the
                     // machine can happen to match it.
                     f.w->ui->SelectInTxtBox->setText(f.home->path() + QStringLiteral("/gone.mkv"));
                 },
                 InputTitle, "The selected input file is missing or does not exist."}
      << Refusal{"no output", [](Fixture &f) { f.w->ui->SaveOutTxtBox->clear(); }, InputTitle,
                 "An output file must be specified."}
      << Refusal{"audio on, no audio stream",
                 [](Fixture &f) {
                     // The source does have a sound track. Emptying the probe's list makes the
                     // form believe otherwise, which spares a clip without sound; audio stays
                     // switched on, and that contradiction is what is refused.
                     f.w->ui->AudioCB->setChecked(true);
                     clearAudioStreams();
                 },
                 ErrorTitle,
                 "No audio exists in any current input. Disable audio or add audio from external "
                 "sources in the audio configuration page."}
      << Refusal{"subtitles on, no subtitle stream",
                 [](Fixture &f) {
                     f.w->ui->SubtitlesCB->setChecked(true);
                     clearSubtitleStreams();
                 },
                 ErrorTitle,
                 "No subtitles exist in any current input. Disable subtitles or add subtitles from "
                 "external sources in the subtitle configuration page."}
      << Refusal{"audio encode, empty queue",
                 [](Fixture &f) {
                     f.w->ui->AudioCB->setChecked(true);
                     // Position 1 takes the tracks from the audio queue, and nothing has been
                     // queued. Position 0 copies the source's tracks and needs no queue.
                     f.w->ui->AudioDD->setCurrentIndex(1);
                 },
                 ErrorTitle, "The audio queue cannot be empty."}
      << Refusal{"subtitle encode, empty queue",
                 [](Fixture &f) {
                     f.w->ui->SubtitlesCB->setChecked(true);
                     // The three subtitle modes as the rows use them: 0 copies the source's
                     // tracks, 1 encodes them automatically, 2 takes the tracks of the subtitle
                     // queue. Only the last can meet an empty queue.
                     f.w->ui->SubtitlesDD->setCurrentIndex(2);
                 },
                 ErrorTitle, "The subtitle queue cannot be empty."}
      << Refusal{"upscaling, odd height",
                 [](Fixture &f) {
                     // The odd height counts only with the group on. The first row of
                     // acceptedCombinations makes the same box odd with the group off, and the job
                     // is taken.
                     f.w->ui->UpscalingGB->setChecked(true);
                     makeOdd(f.w->ui->Height2xNUD);
                 },
                 ErrorTitle, OddUpscaling}
      << Refusal{"upscaling, odd width computed from the height",
                 [](Fixture &f) { upscalingLocked(f, 64, 48, formstates::FollowingSide::Width, 52, 69); },
                 ErrorTitle,
                 OddUpscaling
                     + " The width (69) is computed from the height in the source's aspect ratio "
                       "(\"Auto adjust\"): choose another height, or switch off \"Auto adjust\" and "
                       "enter an even width."}
      << Refusal{"upscaling, odd height computed from the width",
                 [](Fixture &f) { upscalingLocked(f, 64, 48, formstates::FollowingSide::Height, 66, 49); },
                 ErrorTitle,
                 OddUpscaling
                     + " The height (49) is computed from the width in the source's aspect ratio "
                       "(\"Auto adjust\"): choose another width, or switch off \"Auto adjust\" and "
                       "enter an even height."}
      << Refusal{"upscaling, odd width typed, then Auto adjust on",
                 [](Fixture &f) {
                     // Both sides of "Auto adjust" are covered for the upscaling: the rows above
                     // let the program compute the odd side, this one locks in an odd side that
                     // was typed.
                     typedThenLocked(upscalingBoxes(f.w->ui), formstates::FollowingSide::Width, 97);
                 },
                 ErrorTitle,
                 OddUpscaling
                     + " \"Auto adjust\" locks the width (97) to follow the height: choose another "
                       "height, or switch off \"Auto adjust\" and enter an even width."}
      << Refusal{"upscaling, DeNoise Only of a 321x241 source", denoiseOnlyOfAnOddSource, ErrorTitle,
                 OddSourceKept}
      << Refusal{"upscaling, DeNoise Only of a 321x241 4:4:4 source, AVC",
                 [](Fixture &f) { keptOddSize(f, oddPath, EncoderIndex::Avc); }, ErrorTitle,
                 OddSourceKept}
      << Refusal{"upscaling, DeNoise Only of a 321x241 4:2:0 source, AVC",
                 [](Fixture &f) { keptOddSize(f, odd420Path, EncoderIndex::Avc); }, ErrorTitle,
                 OddSourceKeptForEvenEncoder}
      << Refusal{"upscaling, DeNoise Only of a 321x241 4:2:0 source, HEVC",
                 [](Fixture &f) { keptOddSize(f, odd420Path, EncoderIndex::Hevc); }, ErrorTitle,
                 OddSourceKeptForEvenEncoder}
      << Refusal{"upscaling, DeNoise Only of a 321x241 4:4:4 source, AV1",
                 [](Fixture &f) { keptOddSize(f, oddPath, EncoderIndex::Av1); }, ErrorTitle,
                 OddSourceKeptForEvenEncoder}
      << Refusal{"resize, odd width typed, then Auto adjust on",
                 [](Fixture &f) {
                     // waysOut starts from this very state and follows the advice in the text,
                     // once by another height and once by unlocking the width.
                     typedThenLocked(resizeBoxes(f.w->ui), formstates::FollowingSide::Width, 641);
                 },
                 ErrorTitle,
                 OddResize
                     + " \"Auto adjust\" locks the width (641) to follow the height: choose another "
                       "height, or switch off \"Auto adjust\" and enter an even width."}
      << Refusal{"resize, odd height typed, then Auto adjust on",
                 [](Fixture &f) {
                     typedThenLocked(resizeBoxes(f.w->ui), formstates::FollowingSide::Height, 361);
                 },
                 ErrorTitle,
                 OddResize
                     + " \"Auto adjust\" locks the height (361) to follow the width: choose another "
                       "width, or switch off \"Auto adjust\" and enter an even height."}
      << Refusal{"resize, odd width typed with Auto adjust off",
                 [](Fixture &f) {
                     f.w->ui->ResizeGB->setChecked(true);
                     // With the lock off the user can type an even width, so no advice about "Auto
                     // adjust" is expected after the plain text.
                     f.w->ui->AutoAdjResCB->setChecked(false);
                     makeOdd(f.w->ui->WidthNUD);
                 },
                 ErrorTitle, OddResize}
      << Refusal{"resize, odd height typed, the width follows",
                 [](Fixture &f) { resizeLocked(f, 1280, 720, formstates::FollowingSide::Width, 481, 855); },
                 ErrorTitle, OddResize}
      << Refusal{"resize, odd width computed from the height",
                 [](Fixture &f) { resizeLocked(f, 1280, 720, formstates::FollowingSide::Width, 480, 853); },
                 ErrorTitle,
                 OddResize
                     + " The width (853) is computed from the height in the source's aspect ratio "
                       "(\"Auto adjust\"): choose another height, or switch off \"Auto adjust\" and "
                       "enter an even width."}
      << Refusal{"resize, odd height computed from the width",
                 [](Fixture &f) { resizeLocked(f, 1920, 800, formstates::FollowingSide::Height, 1280, 533); },
                 ErrorTitle,
                 OddResize
                     + " The height (533) is computed from the width in the source's aspect ratio "
                       "(\"Auto adjust\"): choose another width, or switch off \"Auto adjust\" and "
                       "enter an even height."}
      << Refusal{"same GPU for interpolation and upscaling",
                 [](Fixture &f) {
                     f.w->ui->InterpolationCB->setChecked(true);
                     f.w->ui->UpscalingGB->setChecked(true);
                 },
                 ErrorTitle,
                 "You cannot use the same GPU for both Frame Interpolation and Resolution "
                 "Upscaling."}
      << Refusal{"same GPU twice for dual GPU",
                 [](Fixture &f) {
                     f.w->ui->MultiGPUGB->setChecked(true);
                     f.w->ui->UpscalingGB->setChecked(true);
                     // Both IDs are written, so the clash does not hang on what the preferences
                     // hold to begin with.
                     f.w->ui->GPU1IDNUD->setValue(0);
                     f.w->ui->GPU2IDNUD->setValue(0);
                 },
                 ErrorTitle,
                 "You cannot use the same GPU for the Dual-GPU setting (in Preferences -> "
                 "Encoding)."}
      << Refusal{"muxing a codec that cannot be muxed",
                 [](Fixture &f) {
                     // Position 6 is muxing, which copies the video instead of encoding it. That
                     // makes the source's codec matter; the probe's codec name is then replaced by
                     // one that no clip could supply.
                     f.w->ui->VideoEncDD->setCurrentIndex(6);
                     setVideoCodec(QStringLiteral("?"));
                 },
                 ErrorTitle, "? video codec isn't supported for muxing."}
      << Refusal{"muxing AVC into .webm",
                 [](Fixture &f) {
                     // The video codec of the fixture's source is AVC, so the container alone
                     // makes this clash, and no probe result has to be altered.
                     f.w->ui->VideoEncDD->setCurrentIndex(6);
                     f.w->ui->OutContainerMuxDD->setCurrentText(QStringLiteral(".webm"));
                 },
                 ErrorTitle, "AVC video codec isn't supported with the .webm output container.",
                 OkHelp}
      << Refusal{"muxing HuffYUV into .mp4",
                 [](Fixture &f) {
                     f.w->ui->VideoEncDD->setCurrentIndex(6);
                     f.w->ui->OutContainerMuxDD->setCurrentText(QStringLiteral(".mp4"));
                     setVideoCodec(QStringLiteral("HuffYUV"));
                 },
                 ErrorTitle, "HuffYUV video codec isn't supported with the .mp4 output container.",
                 OkHelp}
      << Refusal{"output exists, not overwritten",
                 [](Fixture &f) {
                     // The output box holds a name without its ending, so the container is added
                     // here to hit the file the job would write. The row's answer is No;
                     // overwriteYesGoesOn follows the other answer.
                     jobqueue::writeFile(f.outputBase() + QStringLiteral(".mkv"));
                 },
                 "Confirm overwrite",
                 "The output file already exists. Creating and starting this job will "
                 "automatically overwrite that output file. Continue?",
                 QMessageBox::Yes | QMessageBox::No, QuestionBox, QMessageBox::No}
      << Refusal{"output is the source",
                 [](Fixture &f) { f.w->ui->SaveOutTxtBox->setText(sourceDir + "/src"); }, ErrorTitle,
                 "The output destination path cannot be equivalent to the source file path."}
      << Refusal{"output is the source through \"..\"",
                 [](Fixture &f) {
                     // Leaves the folder and enters it again by name: for a source in /tmp/abc the
                     // output reads /tmp/abc/../abc/src. As text it differs from the source's
                     // path, so comparing the strings would let the job overwrite its own source.
                     const QString folder = QFileInfo(sourceDir).fileName();
                     f.w->ui->SaveOutTxtBox->setText(sourceDir + "/../" + folder + "/src");
                 },
                 ErrorTitle,
                 "The output destination path cannot be equivalent to the source file path."}
      << Refusal{"output is the source through \"./\"",
                 [](Fixture &f) { f.w->ui->SaveOutTxtBox->setText(sourceDir + "/./src"); },
                 ErrorTitle,
                 "The output destination path cannot be equivalent to the source file path."}
      << Refusal{"output is the source through a linked folder",
                 [](Fixture &f) { f.w->ui->SaveOutTxtBox->setText(sourceDir + "/linked/src"); },
                 ErrorTitle,
                 "The output destination path cannot be equivalent to the source file path."}
      << Refusal{"output is a link to the source",
                 [](Fixture &f) { f.w->ui->SaveOutTxtBox->setText(sourceDir + "/alias"); },
                 ErrorTitle,
                 "The output destination path cannot be equivalent to the source file path."}
      << Refusal{"encoding audio to DTS into .mp4",
                 [](Fixture &f) {
                     f.w->ui->AudioCB->setChecked(true);
                     f.w->ui->AudioDD->setCurrentIndex(1);
                     f.queueAudio(sourcePath, 0);
                     f.w->ui->OutContainerx264DD->setCurrentText(QStringLiteral(".mp4"));
                     f.w->ui->AudioEncoderDD->setCurrentText(QStringLiteral("DTS"));
                 },
                 ErrorTitle,
                 "DTS audio codec isn't supported with the .mp4 output container. Choose the .mkv, "
                 ".mov, .avi or .asf output container for this track, or encode the track to a codec "
                 "that .mp4 holds.",
                 OkHelp}
      << Refusal{"encoding audio to Opus with ProRes into .mov",
                 [](Fixture &f) {
                     // Opus is held by fewer of the containers that suit the rest of this job, so
                     // the advice comes down to one. namedContainers has to cope with such a
                     // single name as well as with a list.
                     f.w->ui->VideoEncDD->setCurrentIndex(EncoderIndex::ProRes);
                     f.w->ui->OutContainerProResDD->setCurrentText(QStringLiteral(".mov"));
                     f.w->ui->AudioCB->setChecked(true);
                     f.w->ui->AudioDD->setCurrentIndex(AudioMode::Encode);
                     f.w->ui->EncodingAudioGB->setChecked(true);
                     f.w->ui->AudioEncoderDD->setCurrentIndex(AudioEncoderIndex::Opus);
                     f.queueAudio(sourcePath, 0);
                 },
                 ErrorTitle,
                 "Opus audio codec isn't supported with the .mov output container. Choose the .mkv "
                 "output container for this track, or encode the track to a codec that .mov holds.",
                 OkHelp}
      << Refusal{"copying an unknown audio codec",
                 [](Fixture &f) {
                     f.w->ui->AudioCB->setChecked(true);
                     f.w->ui->AudioDD->setCurrentIndex(0);
                     // The probe's lists are emptied and refilled with one invented track. The
                     // count and the codec are kept apart, so both must be supplied for the track
                     // to exist.
                     clearAudioStreams();
                     incAudioStreamCount();
                     addAudioStreamCodec(QStringLiteral("COOK"));
                 },
                 ErrorTitle,
                 "COOK audio codec isn't supported in Morvantix. Encode the the audio to a "
                 "supported format using the built in audio encoding options.",
                 OkHelp}
      << Refusal{"copying AAC into .webm",
                 [](Fixture &f) {
                     f.w->ui->AudioCB->setChecked(true);
                     f.w->ui->AudioDD->setCurrentIndex(0);
                     // The VP9 page has its own container list, which is why the ending is chosen
                     // in another box than in the AVC rows. The source's AAC track is copied, and
                     // .webm does not hold it.
                     f.w->ui->VideoEncDD->setCurrentIndex(4);
                     f.w->ui->OutContainerVPXDD->setCurrentText(QStringLiteral(".webm"));
                 },
                 ErrorTitle,
                 "AAC audio codec isn't supported with the .webm output container. Choose the .mp4, "
                 ".mkv, .avi or .asf output container for this track, or encode the track to a codec "
                 "that .webm holds.",
                 OkHelp}
      // The advice names only containers that take the copied video and
      // every other track as well.
      << Refusal{"muxing a VP9 source into .webm, its AAC copied",
                 muxVp9IntoWebm,
                 ErrorTitle,
                 "AAC audio codec isn't supported with the .webm output container. Choose the .mp4, "
                 ".mkv, .avi or .asf output container for this track, or encode the track to a codec "
                 "that .webm holds.",
                 OkHelp}
      << Refusal{"muxing a VP9 source into .webm, its AAC and SRT copied",
                 [](Fixture &f) {
                     // One more copied track narrows the advice: the row above offers .mp4, .mkv,
                     // .avi and .asf, and with the SRT track beside the AAC only .mkv remains. A
                     // container that fits the audio but not the subtitles would lead the user
                     // into the next refusal.
                     muxVp9IntoWebm(f);
                     f.w->ui->SubtitlesCB->setChecked(true);
                     f.w->ui->SubtitlesDD->setCurrentIndex(SubtitleMode::Passthrough);
                 },
                 ErrorTitle,
                 "AAC audio codec isn't supported with the .webm output container. Choose the .mkv "
                 "output container for this track, or encode the track to a codec that .webm holds.",
                 OkHelp}
      << Refusal{"a FLAC track into .mp4 beside a copied PCM track",
                 [](Fixture &f) {
                     // The second audio source is a file besides the input. It is probed here so
                     // that its streams are known before one of them is queued.
                     QVERIFY(f.probeAudioSource(pcmPath));
                     f.w->ui->AudioCB->setChecked(true);
                     f.w->ui->AudioDD->setCurrentIndex(AudioMode::Encode);
                     f.w->ui->EncodingAudioGB->setChecked(true);
                     f.w->ui->AudioEncoderDD->setCurrentIndex(AudioEncoderIndex::Flac);
                     f.queueAudio(sourcePath, 0);
                     // The group decides how the next track is queued: on, it is encoded with the
                     // encoder chosen; off, it is copied. The FLAC track is already in the queue
                     // and keeps its encoding. Alone it would be offered .mkv, .avi and .asf;
                     // beside the copied PCM it is offered .mkv.
                     f.w->ui->EncodingAudioGB->setChecked(false);
                     f.queueAudio(pcmPath, 0);
                     f.w->ui->OutContainerx264DD->setCurrentText(QStringLiteral(".mp4"));
                 },
                 ErrorTitle,
                 "FLAC audio codec isn't supported with the .mp4 output container. Choose the .mkv "
                 "output container for this track, or encode the track to a codec that .mp4 holds.",
                 OkHelp}
      << Refusal{"a FLAC track into .mp4 beside a TXTT subtitle track",
                 [](Fixture &f) {
                     f.w->ui->AudioCB->setChecked(true);
                     f.w->ui->AudioDD->setCurrentIndex(AudioMode::Encode);
                     f.w->ui->EncodingAudioGB->setChecked(true);
                     f.w->ui->AudioEncoderDD->setCurrentIndex(AudioEncoderIndex::Flac);
                     f.queueAudio(sourcePath, 0);
                     f.w->ui->SubtitlesCB->setChecked(true);
                     f.w->ui->SubtitlesDD->setCurrentIndex(SubtitleMode::Encode);
                     f.w->ui->SubtitleEncodingGB->setChecked(true);
                     // No container holds this subtitle codec together with FLAC and the video, so
                     // the text names none and advises encoding the track instead. namedContainers
                     // finds nothing in it, and waysOut makes no row of it.
                     f.w->ui->SubtitleEncoderDD->setCurrentText(QStringLiteral("TXTT"));
                     f.queueSubtitle(sourcePath, 0);
                     f.w->ui->OutContainerx264DD->setCurrentText(QStringLiteral(".mp4"));
                 },
                 ErrorTitle,
                 "FLAC audio codec isn't supported with the .mp4 output container. No output "
                 "container holds this track together with the video and the other tracks of this "
                 "job: encode the track to a codec that .mp4 holds.",
                 OkHelp}
      << Refusal{"copying EAC3 into .ts (not taken for AC3)",
                 [](Fixture &f) {
                     f.w->ui->AudioCB->setChecked(true);
                     f.w->ui->AudioDD->setCurrentIndex(0);
                     f.w->ui->OutContainerx264DD->setCurrentText(QStringLiteral(".ts"));
                     clearAudioStreams();
                     incAudioStreamCount();
                     // The name contains "AC3" as its last three letters. A check that looks for a
                     // supported name anywhere in the text would take this track for AC3 and let
                     // it into .ts.
                     addAudioStreamCodec(QStringLiteral("EAC3"));
                 },
                 ErrorTitle,
                 "EAC3 audio codec isn't supported with the .ts output container. Choose the .mp4, "
                 ".mkv, .mov or .asf output container for this track, or encode the track to a codec "
                 "that .ts holds.",
                 OkHelp}
      << Refusal{"AVC hardware encoding of a 10-bit source",
                 [](Fixture &f) {
                     f.w->ui->Hardware264CB->setChecked(true);
                     // The source is an 8-bit clip as far as the other rows go; the probe's answer
                     // is replaced so that the bit depth alone stands against hardware encoding.
                     setVideoChromaBitDepth(QStringLiteral("10-bit (4:2:0)"));
                 },
                 ErrorTitle,
                 "Only 8-bit sources are allowed for hardware encoding in AVC. Use HEVC for higher "
                 "bit depth videos."}
      << Refusal{"HEVC hardware encoding of a 12-bit source",
                 [](Fixture &f) {
                     f.w->ui->VideoEncDD->setCurrentIndex(1);
                     f.w->ui->OutContainerx265DD->setCurrentText(QStringLiteral(".mkv"));
                     f.w->ui->Hardware265CB->setChecked(true);
                     // HEVC in hardware takes 8 and 10 bits, so 12 is used here; the 10 bits of
                     // the AVC row above would be accepted.
                     setVideoChromaBitDepth(QStringLiteral("12-bit (4:2:0)"));
                 },
                 ErrorTitle,
                 "Only 8-bit and 10-bit sources are allowed for hardware encoding in HEVC. Disable "
                 "hardware encoding for higher bit depth videos."}
      << Refusal{"subtitles auto-encoded into .avi",
                 [](Fixture &f) {
                     f.w->ui->SubtitlesCB->setChecked(true);
                     f.w->ui->SubtitlesDD->setCurrentIndex(1);
                     f.w->ui->OutContainerx264DD->setCurrentText(QStringLiteral(".avi"));
                 },
                 ErrorTitle, "The .avi output container does not support subtitles."}
      << Refusal{"copying SRT subtitles into .mp4",
                 [](Fixture &f) {
                     f.w->ui->SubtitlesCB->setChecked(true);
                     f.w->ui->SubtitlesDD->setCurrentIndex(0);
                     f.w->ui->OutContainerx264DD->setCurrentText(QStringLiteral(".mp4"));
                 },
                 ErrorTitle, "The SRT subtitle codec is not supported in the .mp4 output container.",
                 OkHelp}
      << Refusal{"a queued subtitle track encoded to SRT into .mp4",
                 [](Fixture &f) {
                     f.w->ui->SubtitlesCB->setChecked(true);
                     f.w->ui->SubtitlesDD->setCurrentIndex(2);
                     f.w->ui->SubtitleEncodingGB->setChecked(true);
                     // The expected text names an encoded track "srt" in small letters, while the
                     // rows for copied tracks expect "SRT". The comparison tells them apart, so
                     // the two texts must not be made alike by accident.
                     f.w->ui->SubtitleEncoderDD->setCurrentText(QStringLiteral("SRT"));
                     f.queueSubtitle(sourcePath, 0);
                     f.w->ui->OutContainerx264DD->setCurrentText(QStringLiteral(".mp4"));
                 },
                 ErrorTitle, "The srt subtitle codec is not supported in the .mp4 output container.",
                 OkHelp}
      << Refusal{"a queued SRT subtitle track copied into .mp4",
                 [](Fixture &f) {
                     f.w->ui->SubtitlesCB->setChecked(true);
                     f.w->ui->SubtitlesDD->setCurrentIndex(2);
                     // With the group off the queued track is copied, so this reaches the refusal
                     // for a copied codec by way of the queue and not through the passthrough mode
                     // of the row before the last.
                     f.w->ui->SubtitleEncodingGB->setChecked(false);
                     f.queueSubtitle(sourcePath, 0);
                     f.w->ui->OutContainerx264DD->setCurrentText(QStringLiteral(".mp4"));
                 },
                 ErrorTitle, "The SRT subtitle codec is not supported in the .mp4 output container.",
                 OkHelp}
      << Refusal{"a queued FLAC track into .mp4 while AAC is chosen",
                 [](Fixture &f) {
                     f.w->ui->AudioCB->setChecked(true);
                     f.w->ui->AudioDD->setCurrentIndex(1);
                     f.w->ui->EncodingAudioGB->setChecked(true);
                     f.w->ui->AudioEncoderDD->setCurrentText(QStringLiteral("FLAC"));
                     f.queueAudio(sourcePath, 0);
                     // Chosen after the track was queued, so it must not change that track. The
                     // refusal has to name FLAC, the encoder in force when the track went into the
                     // queue, and not the AAC that the box now shows.
                     f.w->ui->AudioEncoderDD->setCurrentText(QStringLiteral("AAC"));
                     f.w->ui->OutContainerx264DD->setCurrentText(QStringLiteral(".mp4"));
                 },
                 ErrorTitle,
                 "FLAC audio codec isn't supported with the .mp4 output container. Choose the .mkv, "
                 ".avi or .asf output container for this track, or encode the track to a codec that "
                 ".mp4 holds.",
                 OkHelp}
      << Refusal{"muxing a batch",
                 [](Fixture &f) {
                     batchOn(f);
                     f.w->ui->VideoEncDD->setCurrentIndex(6);
                 },
                 ErrorTitle, "Video muxing is not supported with batch inputs."}
      << Refusal{"CUDA interpolation on a GPU not named NVIDIA",
                 [](Fixture &f) {
                     f.w->ui->InterpolationCB->setChecked(true);
                     f.w->ui->BackendDD->setCurrentIndex(0);
                     setGpuNames(f.w->ui->GPUInterpDD, QStringLiteral("Nvidia GeForce RTX 3060"));
                 },
                 ErrorTitle,
                 "The currently selected GPU for CUDA frame interpolation is not an Nvidia GPU."}
      << Refusal{"AI interpolation on an Intel integrated GPU",
                 [](Fixture &f) {
                     f.w->ui->InterpolationCB->setChecked(true);
                     // The same backend and tool as in rifeOn, so the GPU's name is what stands in
                     // the way. The Arc cards in acceptedCombinations, also by Intel, are let
                     // through.
                     f.w->ui->BackendDD->setCurrentIndex(1);
                     f.w->ui->ToolInterpDD->setCurrentIndex(1);
                     setGpuNames(f.w->ui->GPUInterpDD, QStringLiteral("Intel(R) UHD Graphics 630"));
                 },
                 ErrorTitle, "Intel integrated GPUs are not supported for AI frame interpolation."}
      << Refusal{"AI upscaling on an Intel integrated GPU",
                 [](Fixture &f) {
                     f.w->ui->UpscalingGB->setChecked(true);
                     setGpuNames(f.w->ui->GPUUpscaleDD, QStringLiteral("Intel(R) Iris(R) Xe Graphics"));
                 },
                 ErrorTitle, "Intel integrated GPUs are not supported for AI resolution upscaling."}
      << Refusal{"crop wider than the source",
                 [](Fixture &f) {
                     f.w->ui->CropGB->setChecked(true);
                     // Raised before the value is set, because a spin box cuts a value above its
                     // maximum down to the maximum, and the crop would then no longer be wider
                     // than the source.
                     f.w->ui->OutWidthNUD->setMaximum(4096);
                     f.w->ui->OutWidthNUD->setValue(66);
                 },
                 ErrorTitle, "Crop width/height cannot be larger than the source video width/height."}
      << Refusal{"Dolby Vision in a batch",
                 [](Fixture &f) {
                     batchOn(f);
                     f.w->ui->DBVisionGB->setChecked(true);
                 },
                 ErrorTitle, "Dolby Vision metadata import is not supported with a batch input."}
      << Refusal{"HDR10+ file in a batch",
                 [](Fixture &f) {
                     batchOn(f);
                     f.w->ui->HDRMetadataGB->setChecked(true);
                     // A bare name with no file behind it: the batch is refused for having a
                     // metadata path at all, before the file would have to be read.
                     f.w->ui->DynamicHDRTxtBox->setText(QStringLiteral("meta.json"));
                 },
                 ErrorTitle, "HDR10+ metadata import is not supported with a batch input."}
      << Refusal{"Dolby Vision without an RPU file", [](Fixture &f) { dolbyVision(f, 0); },
                 ErrorTitle, "An RPU file must be specified in the Dolby Vision configuration."}
      << Refusal{"Dolby Vision with CRF", [](Fixture &f) { dolbyVision(f, 1); }, ErrorTitle,
                 "Constant rate factor (CRF) encoding mode is not supported with Dolby Vision. "
                 "Only use average bitrate or target bitrate modes."}
      << Refusal{"Dolby Vision with CQ",
                 [](Fixture &f) {
                     dolbyVision(f, 1);
                     // Step 1 has the RPU file in place and the mode still at CRF; this moves the
                     // mode on to the other one that is refused. The steps after it stay undone,
                     // which shows that the mode is judged before them.
                     f.w->ui->EncodeMode265DD->setCurrentIndex(3);
                 },
                 ErrorTitle,
                 "Constant quantizer (CQ) encoding mode is not supported with Dolby Vision. Only "
                 "use average bitrate or target bitrate modes."}
      << Refusal{"Dolby Vision without master display", [](Fixture &f) { dolbyVision(f, 2); },
                 ErrorTitle,
                 "HDR master display text box must be configured to allow Dolby Vision support."}
      << Refusal{"Dolby Vision without HDR colours", [](Fixture &f) { dolbyVision(f, 3); },
                 ErrorTitle,
                 "HDR color spaces must be enabled and defined to HDR standards to allow Dolby "
                 "Vision support."}
      << Refusal{"Dolby Vision without Main 10", [](Fixture &f) { dolbyVision(f, 4); }, ErrorTitle,
                 "Main 10 HEVC profile must be used to allow Dolby Vision support."}
      << Refusal{"Dolby Vision, Main 10 at 8 bits",
                 [](Fixture &f) {
                     dolbyVision(f, 5);
                     // The chain is completed and one setting taken back, so nothing but the bit
                     // depth can cause the refusal. Step 4 would not do, as the profile would be
                     // refused first.
                     f.w->ui->BitDepth265DD->setCurrentIndex(0);
                 },
                 ErrorTitle,
                 "10-bit color bit depth in HEVC must be used to allow Dolby Vision support."}
      << Refusal{"output is an extra audio source of the job",
                 [](Fixture &f) {
                     // The file lies where the job would write, since the ending .mkv is added to
                     // "/out/extra". It exists already, yet the row expects one box, the refusal:
                     // the test against the job's inputs has to come before the overwrite
                     // question, or a user who says Yes would lose a source.
                     const QString extra = f.home->path() + QStringLiteral("/out/extra.mkv");
                     QVERIFY(QFile::copy(sourcePath, extra));
                     QVERIFY(f.probeAudioSource(extra));
                     f.w->ui->AudioCB->setChecked(true);
                     f.w->ui->AudioDD->setCurrentIndex(1);
                     f.queueAudio(extra, 0);
                     f.w->ui->SaveOutTxtBox->setText(f.home->path() + QStringLiteral("/out/extra"));
                 },
                 ErrorTitle,
                 "The output file \"{home}/out/extra.mkv\" is one of this job's input files. "
                 "Choose another output path."}
      << Refusal{"output is a subtitle source of the job",
                 [](Fixture &f) {
                     // The same clash by way of the subtitle queue, since a job's inputs come from
                     // several places and each has to be compared with the output.
                     const QString extra = f.home->path() + QStringLiteral("/out/subs.mkv");
                     QVERIFY(QFile::copy(sourcePath, extra));
                     f.w->ui->SubtitlesCB->setChecked(true);
                     f.w->ui->SubtitlesDD->setCurrentIndex(2);
                     f.queueSubtitle(extra, 0);
                     f.w->ui->SaveOutTxtBox->setText(f.home->path() + QStringLiteral("/out/subs"));
                 },
                 ErrorTitle,
                 "The output file \"{home}/out/subs.mkv\" is one of this job's input files. "
                 "Choose another output path."}
      << Refusal{"output is the job's Dolby Vision RPU file",
                 [](Fixture &f) {
                     dolbyVision(f, 5);
                     // Nothing is written at this path, so the clash must be found by comparing
                     // the paths, without a file on the disk to look at.
                     f.w->ui->RpuTxtBox->setText(f.outputBase() + QStringLiteral(".mkv"));
                 },
                 ErrorTitle,
                 "The output file \"{home}/out/result.mkv\" is one of this job's input files. "
                 "Choose another output path."}
      << Refusal{"output of a job waiting in the queue",
                 [](Fixture &f) {
                     // The output that the test gave to the job it queued beforehand. That job has
                     // not run and there is no file yet, so the overwrite question could not warn
                     // about it.
                     f.w->ui->SaveOutTxtBox->setText(f.outputBase() + QStringLiteral("-first"));
                 },
                 ErrorTitle,
                 "The output file \"{home}/out/result-first.mkv\" is already the output of job "
                 "{first} in the queue. Choose another output path, or remove job {first} first."}
      << Refusal{"output of a finished job still in the queue",
                 [](Fixture &f) {
                     // Both lines matter: a finished job keeps its output path while the file is
                     // there, and gives it up once the file is gone, as
                     // anOutputGivenUpIsTakenAgain shows. Although the file exists, the refusal is
                     // expected in place of the overwrite question.
                     f.w->setJobStatus(0, JobFinished);
                     jobqueue::writeFile(f.outputBase() + QStringLiteral("-first.mkv"));
                     f.w->ui->SaveOutTxtBox->setText(f.outputBase() + QStringLiteral("-first"));
                 },
                 ErrorTitle,
                 "The output file \"{home}/out/result-first.mkv\" is already the output of job "
                 "{first} in the queue. Choose another output path, or remove job {first} first."}
      << Refusal{"output of a queued job, in a batch",
                 [](Fixture &f) {
                     batchOn(f);
                     f.w->ui->SaveOutTxtBox->setText(f.home->path() + QStringLiteral("/out"));
                     // The batch is probed after its folder is set, so that the names of its
                     // outputs can be worked out. The output wanted is batch_src.mkv.mkv: the
                     // source's name with its ending kept, a prefix before it and the container
                     // after it.
                     QVERIFY(f.probeBatch(sourceDir));
                     // The queued job writes what the batch's first file would.
                     (*f.w->jobOutputs)[0] =
                         batchOutputPath(f.home->path() + QStringLiteral("/out"), sourcePath,
                                         QStringLiteral(".mkv"));
                     // The output was changed behind the window's back, so the saved lists are
                     // brought up to date and written. Otherwise the check at the end of the test
                     // would find the lists out of step and blame the refusal for it.
                     f.w->syncSavedJobLists();
                     f.w->saveJobQueue();
                 },
                 ErrorTitle,
                 "The output file \"{home}/out/batch_src.mkv.mkv\" is already the output of job "
                 "{first} in the queue. Choose another output path, or remove job {first} first."}
      << Refusal{"output folder missing",
                 [](Fixture &f) {
                     // The last part of the path is the file's name, so the text is expected to
                     // name "/gone" as the missing folder. In the batch row below the whole path
                     // is the folder, and the same text results.
                     f.w->ui->SaveOutTxtBox->setText(f.home->path() + QStringLiteral("/gone/result"));
                 },
                 ErrorTitle,
                 "The output folder \"{home}/gone\" does not exist. Create it or choose another "
                 "output folder."}
      << Refusal{"output folder missing, in a batch",
                 [](Fixture &f) {
                     batchOn(f);
                     QVERIFY(f.probeBatch(sourceDir));
                     f.w->ui->SaveOutTxtBox->setText(f.home->path() + QStringLiteral("/gone"));
                 },
                 ErrorTitle,
                 "The output folder \"{home}/gone\" does not exist. Create it or choose another "
                 "output folder."}
      << Refusal{"output folder cannot be written",
                 [](Fixture &f) {
                     QDir().mkpath(f.home->path() + QStringLiteral("/locked"));
                     // Kept in the fixture and not in a local variable, because the folder has to
                     // stay locked after this function has returned, when "Add job" is pressed.
                     f.readOnly = std::make_unique<testenv::ReadOnlyFolder>(
                         f.home->path() + QStringLiteral("/locked"));
                     // Fails the row here if the lock has no effect for the user who runs the
                     // tests. Without it the job would be accepted, and the failure would look
                     // like a missing check.
                     QVERIFY(f.readOnly->isLocked());
                     f.w->ui->SaveOutTxtBox->setText(f.home->path() + QStringLiteral("/locked/result"));
                 },
                 ErrorTitle,
                 "Files cannot be written to the output folder \"{home}/locked\". Choose a folder "
                 "that you can write to."}
      << Refusal{"output name longer than the file system allows",
                 [](Fixture &f) {
                     // 260 letters and ".mkv" make a name of 264 characters; common file systems
                     // stop at 255. The folder exists and can be written to, so the length is all
                     // that is wrong.
                     f.w->ui->SaveOutTxtBox->setText(f.home->path() + QStringLiteral("/out/")
                                                     + QString(260, QLatin1Char('n')));
                 },
                 ErrorTitle,
                 "The output file name \"" + QString(260, QLatin1Char('n'))
                     + ".mkv\" is longer than the file system of its folder allows. Choose a "
                       "shorter name."}
      // The ways out of a conversion of the script that the size does not
      // fit are those that work for the encoder: its page's sampling only
      // where the page offers one that fits (ProRes writes 4:2:2 whatever
      // its profile; AVC offers 4:2:2 but no 4:4:4).
      << Refusal{"colour page, ProRes of a 321x241 source",
                 [](Fixture &f) { colourPageOn(f, 2, 321, 241, QStringLiteral("8-bit (4:4:4)")); },
                 ErrorTitle,
                 conversionRefusal(ProRes422, SwitchOff + ", or use a source of such a size (for "
                                                          "example 320x241).")}
      << Refusal{"colour page, ProRes 4444 of a 321x241 source",
                 [](Fixture &f) {
                     colourPageOn(f, 2, 321, 241, QStringLiteral("8-bit (4:4:4)"));
                     // The 4444 profile leaves the script's conversion as it is: the row expects
                     // the same YUV422P10 text as the one above, and so no advice to choose
                     // another profile.
                     f.w->ui->ProfileDD->setCurrentText(QStringLiteral("4444"));
                 },
                 ErrorTitle,
                 conversionRefusal(ProRes422, SwitchOff + ", or use a source of such a size (for "
                                                          "example 320x241).")}
      << Refusal{"colour page, AVC of a 320x241 4:2:2 source",
                 [](Fixture &f) { colourPageOn(f, 0, 320, 241, QStringLiteral("8-bit (4:2:2)")); },
                 ErrorTitle,
                 conversionRefusal("320x241 " + Avc420,
                                   SwitchOff + ", choose the \"High 4:2:2\" profile under \"Profiling\" "
                                               "on the AVC page and 4:2:2 as its \"Sampling\", or use "
                                               "a source of such a size (for example 320x240).")}
      << Refusal{"colour page, AVC of a 321x241 source",
                 [](Fixture &f) { colourPageOn(f, 0, 321, 241, QStringLiteral("8-bit (4:2:0)")); },
                 ErrorTitle,
                 conversionRefusal("321x241 " + Avc420,
                                   SwitchOff + ", or use a source of such a size (for example "
                                               "320x240).")}
      << Refusal{"colour page, HEVC of a 321x241 source",
                 [](Fixture &f) { colourPageOn(f, 1, 321, 241, QStringLiteral("8-bit (4:2:0)")); },
                 ErrorTitle,
                 conversionRefusal("321x241 " + Avc420,
                                   SwitchOff + ", choose the \"Main 4:4:4\" profile under "
                                               "\"Profiling\" on the HEVC page and 4:4:4 as its "
                                               "\"Sampling\", or use a source of such a size (for "
                                               "example 320x240).")}
      << Refusal{"colour page, VP9 4:2:2 of a 321x241 source",
                 [](Fixture &f) {
                     colourPageOn(f, 4, 321, 241, QStringLiteral("8-bit (4:2:0)"));
                     f.w->ui->ProfileVPXDD->setCurrentIndex(1);
                     // The source is 4:2:0 and the page asks for 4:2:2; the expected text speaks
                     // of 4:2:2, so the page's choice decides the conversion. An even width is
                     // then enough, and the example is 320x241.
                     f.w->ui->SampleVPXDD->setCurrentText(QStringLiteral("4:2:2"));
                 },
                 ErrorTitle,
                 conversionRefusal("321x241 frames to 4:2:2 chroma sampling (YUV422P8), which needs "
                                   "an even width",
                                   SwitchOff + ", choose 4:4:4 as the \"Sampling\" on the VP9 page "
                                               "(with the \"Simple\" or \"Full\" profile), or use "
                                               "a source of such a size (for example 320x241).")}
      << Refusal{"RIFE's return from RGB, AV1 of a 321x241 source",
                 [](Fixture &f) { rifeOn(f, 5, 321, 241); },
                 ErrorTitle,
                 conversionRefusal("321x241 " + Avc420,
                                   "Use a source of such a size (for example 320x240).")}
      << Refusal{"RIFE's return from RGB, HEVC of a 320x241 source",
                 [](Fixture &f) { rifeOn(f, 1, 320, 241); },
                 ErrorTitle,
                 conversionRefusal("320x241 " + Avc420,
                                   "Choose the \"Main 4:4:4\" profile under \"Profiling\" on the "
                                   "HEVC page and 4:2:2 as its \"Sampling\", or use a source of "
                                   "such a size (for example 320x240).")}
      << Refusal{"a track queue that gives no track arguments",
                 [](Fixture &f) {
                     f.w->ui->AudioCB->setChecked(true);
                     f.w->ui->AudioDD->setCurrentIndex(1);
                     // A real track goes in first, so that the queue is not empty and its codec
                     // fits. The form then passes the earlier checks, and the refusal comes from
                     // the arguments that could not be built.
                     f.queueAudio(sourcePath, 0);
                     // A row without its stream: the builder never reaches the last row.
                     f.w->ui->AudioQueue->insertRow(1);
                 },
                 ErrorTitle,
                 "The audio and subtitle settings gave no track arguments for this job, so its "
                 "audio and subtitles could not be muxed. Check the audio and subtitle queues, "
                 "then add the job again."};
    // A titled track into a container that keeps no track title; the
    // containers named keep it and the rest of the job.
    const auto titledTrack = [](Fixture &f, const QString &container, int encoder) {
        // `encoder` is a position in the encoder list, or below zero for a track that is copied.
        // The title is ticked and typed before the track is queued, because a track takes its
        // title along when it is queued; that is also why the advice is to remove the track and
        // add it again.
        f.w->ui->AudioCB->setChecked(true);
        f.w->ui->AudioDD->setCurrentIndex(AudioMode::Encode);
        f.w->ui->EncodingAudioGB->setChecked(encoder >= 0);
        if (encoder >= 0)
            f.w->ui->AudioEncoderDD->setCurrentIndex(encoder);
        f.w->ui->AudioTitleCB->setChecked(true);
        f.w->ui->AudioTitleTxtBox->setText(QStringLiteral("Commentary"));
        f.queueAudio(sourcePath, 0);
        f.w->ui->OutContainerx264DD->setCurrentText(container);
    };
    const QString untitled = QStringLiteral("remove the track from the audio queue and add it again with "
                                            "\"Title:\" unticked.");
    for (const char *container : {".ts", ".asf", ".flv"}) {
        // The rows hold bare pointers to their names, so these strings must outlive the call. The
        // list grows by three at each call and is not cleared, as rows of an earlier table may
        // still point into it. Growing moves the QByteArray objects but not the characters they
        // refer to.
        static QList<QByteArray> names;
        names << QByteArray("a titled track copied into ") + container;
        // The setup runs long after this function has returned, so it captures copies: titledTrack
        // is a local and would be gone if it were captured by reference. The copied `container` is
        // a pointer to a string literal, which stays valid.
        r << Refusal{names.last().constData(),
                     [=](Fixture &f) { titledTrack(f, QString::fromLatin1(container), -1); },
                     ErrorTitle,
                     QStringLiteral("The %1 output container keeps no track title, so the title of audio "
                                    "track 1 (\"Commentary\") would be lost. Choose the .mp4, .mkv, .mov, "
                                    ".avi or .3gp output container for this track, which keeps its title, "
                                    "or ")
                             .arg(QString::fromLatin1(container))
                         + untitled};
    }
    // The containers an audio refusal names keep the track's title too.
    r << Refusal{"a titled track encoded to DTS into .mp4",
                 [=](Fixture &f) { titledTrack(f, QStringLiteral(".mp4"), AudioEncoderIndex::Dts); },
                 ErrorTitle,
                 "DTS audio codec isn't supported with the .mp4 output container. Choose the .mkv, "
                 ".mov or .avi output container for this track, or encode the track to a codec that "
                 ".mp4 holds.",
                 OkHelp};
    return r;
}

// Text for a failed check, showing the box that really came. Callers pass
// recordedMessageBoxes().value(0), which gives an empty request when no box was shown; the message
// then has an empty title and text and does not crash the test.
QString describe(const MessageBoxRequest &r)
{
    return QStringLiteral("kind %1, \"%2\": \"%3\"").arg(r.kind).arg(r.title, r.text);
}

// The containers that a refusal's text tells to choose instead ("Choose the
// .mp4, .mkv or .avi output container for this track, ..."), in its order.
QStringList namedContainers(const QString &text)
{
    // "Choose the .mp4, .mkv or .avi output container for this track" is cut to ".mp4, .mkv or
    // .avi", the " or " becomes a comma, and three names result. A lone ".mkv" gives one. The
    // wording of the refusals is thus part of what the tests rely on.
    const QString head = QStringLiteral("Choose the ");
    const int start = text.indexOf(head);
    const int end = text.indexOf(QStringLiteral(" output container for this track"));
    // Covers texts without such a sentence. A refusal may start with "Choose the " and mean a
    // profile, as a RIFE row does; the second phrase is then missing, `end` is -1 and the result
    // is empty.
    if (start < 0 || end < start)
        return {};
    QString names = text.mid(start + head.size(), end - start - head.size());
    names.replace(QStringLiteral(" or "), QStringLiteral(", "));
    return names.split(QStringLiteral(", "));
}

// A refused form and one of the ways out that its refusal offers.
struct WayOut
{
    // A QString, unlike the name of a Refusal, because it is put together from the row's name and
    // the way out, and has to own its characters.
    QString name;
    Setup setup;
    Setup wayOut;
};

// The ways out are read from the refusals' own texts, so a container or a remedy that a text newly
// names is tried without a new row here. Like refusals(), it is built anew at each call and read
// by position, so its order must not vary.
QList<WayOut> waysOut()
{
    QList<WayOut> ways;
    // Each container that a refusal tells to choose instead.
    for (const Refusal &r : refusals()) {
        // Most refusals name no container and add nothing here. The refusal's setup is copied into
        // each way out, so every container starts from the refused form again.
        for (const QString &container : namedContainers(r.text)) {
            ways << WayOut{QString::fromLatin1(r.name) + QStringLiteral(": ") + container, r.setup,
                           [container](Fixture &f) {
                               // Asked for when the way out runs, since the refused form may have
                               // chosen any encoder, and each has its own list.
                               QComboBox *containers = outputContainerBox(f.w->ui);
                               containers->setCurrentText(container);
                               // Setting a text that a fixed list does not hold changes nothing
                               // and reports nothing. This check turns advice that names a
                               // container missing from the encoder's list into a failure of its
                               // own.
                               QCOMPARE(containers->currentText(), container);
                           }};
        }
    }
    // Each way out of a size that "DeNoise Only" keeps that a refusal names.
    const QList<std::pair<QString, Setup>> keptSizeWays{
        {QStringLiteral("choose another model"),
         [](Fixture &f) { f.w->ui->ModelUpscaleDD->setCurrentIndex(Waifu2xModel::UpconvPhoto); }},
        {QStringLiteral("switch off \"Resolution Upscaling\""),
         [](Fixture &f) { f.w->ui->UpscalingGB->setChecked(false); }},
        {QStringLiteral("use a source of an even size"), [](Fixture &f) {
             // The odd clip is replaced by the fixture's source, as a user would load another
             // file. The upscaling and its model stay as they are and now keep an even size.
             QVERIFY(f.probe(sourcePath));
             // Its audio and subtitles switched them on.
             f.w->ui->AudioCB->setChecked(false);
             f.w->ui->SubtitlesCB->setChecked(false);
         }}};
    // The rows are found by the wording of their text, not by name. Five refusals match: two offer
    // all three ways, and the three for an encoder that needs an even size leave out switching the
    // upscaling off, which makes 3 + 3 + 2 + 2 + 2 = 12 ways.
    for (const Refusal &r : refusals()) {
        if (!r.text.contains(QLatin1String("\"DeNoise Only\" keeps")))
            continue;
        for (const auto &[named, follow] : keptSizeWays) {
            if (r.text.contains(named))
                ways << WayOut{QString::fromLatin1(r.name) + QStringLiteral(": ") + named, r.setup, follow};
        }
    }
    // The ways out of an odd size that the user cannot type.
    const Setup resizeTyped = [](Fixture &f) {
        // The same state as in the refusal row with the width 641, written out again because these
        // two ways are phrased too freely to be read from the text.
        typedThenLocked(resizeBoxes(f.w->ui), formstates::FollowingSide::Width, 641);
    };
    // clang-format off
    ways << WayOut{"typed, then locked: another height", resizeTyped,
                   [](Fixture &f) { f.w->ui->HeightNUD->setValue(480); }}
         << WayOut{"typed, then locked: Auto adjust off and an even width", resizeTyped,
                   [](Fixture &f) {
                       // In the order a user has to follow: the width box is locked until "Auto
                       // adjust" is off.
                       f.w->ui->AutoAdjResCB->setChecked(false);
                       f.w->ui->WidthNUD->setValue(642);
                   }};
    // clang-format on
    return ways;
}

} // namespace

// Each test gets its own window and private home from init, while the clips are made once for all
// of them. The fixture is a private base so that its window, hooks and helpers are at hand by
// name, and *this can be handed to a setup that expects a Fixture.
class TestJobCreation : public QObject, private Fixture
{
    Q_OBJECT

    QTemporaryDir sources;
    // Both folders are removed together with the test object, so the clips last until the last
    // test has run.
    QTemporaryDir others;

private slots:
    // Makes the clips and sets the paths that the tables read. When a check fails here, Qt Test
    // runs none of the test functions, which is better than refusals that fail for want of a
    // source.
    void initTestCase()
    {
        QVERIFY(sources.isValid());
        sourceDir = sources.path();
        sourcePath = makeSource(sourceDir + QStringLiteral("/src.mkv"));
        QVERIFY(!sourcePath.isEmpty());
        // The other sources are in a folder of their own: a batch of the
        // fixture's folder holds the one source.
        QVERIFY(QDir().mkpath(others.path()));
        // The encoder's options trade quality for speed; nothing here looks at the picture, only
        // at the codec.
        vp9Path = makeSource(others.filePath(QStringLiteral("vp9.mkv")),
                             {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8"});
        QVERIFY(!vp9Path.isEmpty());
        pcmPath = makeSource(others.filePath(QStringLiteral("pcm.mkv")), probefixture::x264(),
                             {"-c:a", "pcm_s16le"});
        QVERIFY(!pcmPath.isEmpty());
        // FFV1 takes an odd size in either sampling, which the usual encoders for these clips
        // would not. The two odd clips differ in the sampling alone, and that decides which of the
        // two refusal texts an AVC job gets.
        oddPath = testenv::makeClip(others.filePath(QStringLiteral("odd.mkv")),
                                    // testsrc2 rounds a size down to even numbers.
                                    {QStringLiteral("testsrc=size=321x241:rate=10:duration=1")},
                                    {"-c:v", "ffv1", "-pix_fmt", "yuv444p"});
        QVERIFY(!oddPath.isEmpty());
        odd420Path = testenv::makeClip(others.filePath(QStringLiteral("odd420.mkv")),
                                       {QStringLiteral("testsrc=size=321x241:rate=10:duration=1")},
                                       {"-c:v", "ffv1", "-pix_fmt", "yuv420p"});
        QVERIFY(!odd420Path.isEmpty());
        // Two disguises for the source: "/linked/src" leads back into the same folder, and
        // "/alias" with .mkv added is a link to the file itself. They are made last, as the second
        // needs the clip's path.
        QVERIFY(QFile::link(sourceDir, sourceDir + QStringLiteral("/linked")));
        QVERIFY(QFile::link(sourcePath, sourceDir + QStringLiteral("/alias.mkv")));
    }

    // A fresh window with the source probed before every row, so that what one setup leaves behind
    // cannot make the next row pass or fail.
    void init() { QVERIFY(openWithSource(sourcePath)); }
    void cleanup() { close(); }

    // The ground the other tests stand on: the untouched form is accepted, so a refusal in the
    // table comes from what its setup changed.
    void thePlainFormIsAccepted()
    {
        addJob();
        QCOMPARE(w->jobCount(), 1);
        // The one box is the notice that the job was added; no question or warning may come before
        // it.
        QCOMPARE(recordedMessageBoxes().size(), 1);
        const MessageBoxRequest box = recordedMessageBoxes().first();
        QCOMPARE(box.kind, int(InformationBox));
        QCOMPARE(box.title, QStringLiteral("Added job"));
        QCOMPARE(box.text, QStringLiteral("Added job with ID: ") + w->jobIds->first());
    }

    // The column carries a position and not the row itself, since a Refusal holds functions and is
    // no type that Qt Test can store. The test builds the table again and takes the same position.
    void refusalLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<int>("row");
        const QList<Refusal> all = refusals();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << i;
    }
    // Presses "Add job" twice: first for a job that is accepted, then for the row's form, which
    // must be refused. The state is recorded between the two, after the setup, and compared at the
    // end, so a refusal that has already added, saved or changed something is found out.
    void refusalLeavesEverythingAsItWas()
    {
        QFETCH(int, row);
        // Copied, because the table is a temporary that is gone at the end of this line; a
        // reference to the row would dangle.
        const Refusal r = refusals().at(row);
        // One job in the queue already (with an output of its own): a
        // refusal must not touch it either.
        w->ui->SaveOutTxtBox->setText(outputBase() + QStringLiteral("-first"));
        addJob();
        QCOMPARE(w->jobCount(), 1);
        // The form goes back to an output that no job has. If it kept the first job's path, rows
        // could be refused for that clash instead of their own reason.
        w->ui->SaveOutTxtBox->setText(outputBase());
        r.setup(*this);
        // A check that fails inside the setup ends the setup but not this function, so without
        // this line the test would go on with a half-made form and report a misleading second
        // failure.
        if (QTest::currentTestFailed())
            return;
        // Rows without an answer leave the hooks as they are. The answer is copied into the
        // function because the hook may be called after this block has ended.
        if (r.answer != QMessageBox::NoButton) {
            const QMessageBox::StandardButton answer = r.answer;
            hooks->answer = [answer](const MessageBoxRequest &) { return answer; };
        }
        // Taken after the setup, which may itself write files or change the queued job; those
        // changes belong to the starting state and must not count against the refusal.
        const Snapshot before = snapshot(*w);

        addJob();

        // One box although "Add job" was pressed twice: the count is that of the last press. A
        // second box would mean that the checks went on after the first refusal.
        QCOMPARE(recordedMessageBoxes().size(), 1);
        const MessageBoxRequest box = recordedMessageBoxes().first();
        // Texts that name a file or a job: the private home and the queued job.
        QString text = r.text;
        // Neither value is known when the table is built: the home is new for each row, and the id
        // is given when the first job is queued. value(0) gives an empty text instead of an
        // invalid access if there were no job.
        text.replace(QStringLiteral("{home}"), home->path())
            .replace(QStringLiteral("{first}"), w->jobIds->value(0));
        // Checked together so that a mismatch prints the whole box that came, which says more than
        // the first of the three values that differs.
        QVERIFY2(box.kind == r.kind && box.title == r.title && box.text == text,
                 qPrintable(describe(box)));
        QCOMPARE(box.buttons, r.buttons);
        QVERIFY(snapshot(*w) == before);
        QVERIFY(hooks->urls.isEmpty());
        // An empty text means that the window's job lists and the saved ones agree; otherwise it
        // is compared with the empty one and shown as the failure.
        QCOMPARE(jobqueue::outOfStep(*w), QString());
    }

    // Each way out that a refusal offers is accepted: every container it
    // tells to choose instead, and what it tells to do about an odd size
    // that the user cannot type.
    void aWayOutThatARefusalOffersIsAccepted_data()
    {
        QTest::addColumn<int>("row");
        const QList<WayOut> all = waysOut();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(all[i].name)) << i;
    }
    // The form is refused, changed as the refusal advises, and must then be accepted. No job is
    // queued beforehand, so the count goes from 0 to 1.
    void aWayOutThatARefusalOffersIsAccepted()
    {
        QFETCH(int, row);
        const WayOut way = waysOut().at(row);
        way.setup(*this);
        if (QTest::currentTestFailed())
            return;
        addJob();
        // Shows that the form was really refused. Without it a setup that no longer causes its
        // refusal would let the way out pass for nothing.
        QCOMPARE(w->jobCount(), 0);
        QCOMPARE(recordedMessageBoxes().size(), 1);
        // Applied to the form as the refusal left it, as the user would do it, not to a fresh one;
        // a remedy that works only from the plain form is no remedy.
        way.wayOut(*this);
        if (QTest::currentTestFailed())
            return;
        addJob();
        QVERIFY2(w->jobCount() == 1, qPrintable(describe(recordedMessageBoxes().value(0))));
        QCOMPARE(recordedMessageBoxes().first().title, QStringLiteral("Added job"));
    }

    // A name given in "Save output" that ends in another container of the
    // list chooses that container as choosing it in the list does: "Add
    // job" then takes or refuses the job with the same box as for the
    // container chosen by hand, and a job it takes writes the file named.
    void aContainerNamedInTheSaveDialogIsJudgedAsOneChosenByHand_data()
    {
        QTest::addColumn<QString>("named");   // the file name typed in the dialog
        QTest::addColumn<bool>("subtitles");  // the source's subtitles copied
        QTest::addColumn<QString>("refusal"); // empty: the job is added
        // clang-format off
        QTest::newRow(".mkv") << "film.mkv" << true << QString();
        // The capital letters check that the ending is matched whatever its case, and the file is
        // then written with the list's own spelling: "film.MOV" is expected as film.mov.
        QTest::newRow(".MOV") << "film.MOV" << false << QString();
        QTest::newRow(".mp4, subtitles copied") << "film.mp4" << true << "The SRT subtitle codec is not supported in the .mp4 output container.";
        QTest::newRow(".avi, subtitles copied") << "film.avi" << true << "The SRT subtitle codec is not supported in the .avi output container.";
        // clang-format on
    }
    // Goes through the form twice, once with the container chosen in the list and once with the
    // name typed in the dialog, and records what "Add job" made of each. The two records must be
    // equal, and the first must also be the expected one, so that being wrong in the same way
    // twice does not pass.
    void aContainerNamedInTheSaveDialogIsJudgedAsOneChosenByHand()
    {
        QFETCH(QString, named);
        QFETCH(bool, subtitles);
        QFETCH(QString, refusal);
        // The last dot counts: "film.MOV" gives ".MOV", made ".mov" to match the entry in the
        // list.
        const QString container = named.mid(named.lastIndexOf(QLatin1Char('.'))).toLower();
        // By hand, then by the dialog, each in a window of its own: the boxes
        // and the outputs, the private home written "{home}".
        QList<QStringList> outcomes;
        for (const bool byHand : {true, false}) {
            if (!byHand) {
                // The second round needs a window that knows nothing of the first, whose job would
                // otherwise hold the same output path. The window opened here is closed by
                // cleanup.
                close();
                QVERIFY(openWithSource(sourcePath));
            }
            // Worked out inside the loop because the second window has another private home.
            const QString folder = QFileInfo(outputBase()).absolutePath();
            // The list on another container first.
            w->ui->OutContainerx264DD->setCurrentText(container == QLatin1String(".mkv") ? ".mp4" : ".mkv");
            w->ui->SubtitlesCB->setChecked(subtitles);
            w->ui->SubtitlesDD->setCurrentIndex(SubtitleMode::Passthrough);
            if (byHand) {
                w->ui->OutContainerx264DD->setCurrentText(container);
                // By hand the name has no ending, as the container comes from the list; in the
                // dialog the ending is part of what is typed.
                w->ui->SaveOutTxtBox->setText(folder + QStringLiteral("/film"));
            } else {
                // A native file dialog is no Qt widget, so it could be neither found as the active
                // modal widget nor filled in from here.
                QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
                // Set before the click, because the click does not return until the dialog closes.
                // The timer then fires in the dialog's own event loop. Capturing by reference is
                // fine for the same reason: the variables are still in scope while the dialog is
                // open.
                QTimer::singleShot(0, [&] {
                    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                    QVERIFY(dialog);
                    dialog->selectFile(folder + QLatin1Char('/') + named);
                    // Called by name, since QFileDialog does not offer accept() to outside
                    // callers.
                    QMetaObject::invokeMethod(dialog, "accept");
                });
                w->ui->SaveOutBttn->click();
                QCOMPARE(w->ui->OutContainerx264DD->currentText(), container);
            }
            addJob();
            QStringList outcome;
            // An accepted job's text contains its id, which differs from one round to the next, so
            // the title stands in for it. Refusals are recorded by their text.
            for (const MessageBoxRequest &box : recordedMessageBoxes())
                outcome << (box.title == QLatin1String("Added job") ? box.title : box.text);
            outcome << *w->jobOutputs;
            // The two homes have different paths, so each is replaced by the same word before the
            // rounds are compared.
            outcomes << outcome.replaceInStrings(home->path(), QStringLiteral("{home}"));
        }
        QCOMPARE(outcomes.at(1), outcomes.at(0));
        // An accepted job leaves the title and its output: "film.MOV" less its four last
        // characters plus ".mov" gives {home}/out/film.mov. A refused one leaves its text alone,
        // as no output has been queued.
        if (refusal.isEmpty())
            QCOMPARE(outcomes.at(0), QStringList({"Added job", "{home}/out/" + named.left(named.size() - container.size()) + container}));
        else
            QCOMPARE(outcomes.at(0), QStringList{refusal});
    }

    // Uses the same clash as the refusal row for AVC muxed into .webm, but answers with Help. The
    // support page must open exactly once, and asking for help must count as a refusal, not as
    // going ahead.
    void helpOpensTheSupportPageAndAddsNothing()
    {
        w->ui->VideoEncDD->setCurrentIndex(6);
        w->ui->OutContainerMuxDD->setCurrentText(QStringLiteral(".webm"));
        answer(QMessageBox::Help);
        const Snapshot before = snapshot(*w);
        addJob();
        QCOMPARE(hooks->urls, QList<QUrl>{QUrl(supportPageUrl())});
        QVERIFY(snapshot(*w) == before);
    }

    void aProbeInProgressRefusesUntilItEnds()
    {
        // Loads the same file again and returns while the probe is still running. The event loop
        // is not entered before "Add job" is pressed, so the probe cannot be seen to end in
        // between.
        w->loadInputFile(sourcePath, probeToolPath());
        // Without a running probe the refusal below would have no cause, and the test would show
        // nothing.
        QVERIFY(w->loader->probeProcess);
        addJob();
        QCOMPARE(recordedMessageBoxes().size(), 1);
        QCOMPARE(recordedMessageBoxes().first().text,
                 QStringLiteral("Please wait for Morvantix to gather media info before adding a "
                                "job."));
        QCOMPARE(w->jobCount(), 0);
        // The wait lets the probe end, after which the same press must succeed. The form is made
        // plain again because the probe has filled it in anew.
        QVERIFY(probefixture::waitForProbes(w.get()));
        plainForm();
        addJob();
        QCOMPARE(w->jobCount(), 1);
    }

    // The question comes once; Yes goes on with the checks that follow it.
    void overwriteYesGoesOn_data()
    {
        QTest::addColumn<bool>("laterRefusal");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused by a later check") << true;
    }
    // The existing file brings up the question, and Yes must lead on through the remaining checks
    // instead of straight to adding the job. In the second row one of those checks refuses, so a
    // Yes that skipped them would add a job that cannot be run.
    void overwriteYesGoesOn()
    {
        QFETCH(bool, laterRefusal);
        QString container = QStringLiteral(".mkv");
        if (laterRefusal) {
            // Subtitles cannot go into ".avi" (a check after the question).
            container = QStringLiteral(".avi");
            w->ui->OutContainerx264DD->setCurrentText(container);
            w->ui->SubtitlesCB->setChecked(true);
            w->ui->SubtitlesDD->setCurrentIndex(1);
        }
        // Written after the container is settled, as the question comes only for the exact file
        // that the job would write.
        jobqueue::writeFile(outputBase() + container);
        answer(QMessageBox::Yes);
        addJob();
        // The question first, then either the notice or the refusal. A third box would mean that
        // the question was asked again.
        QCOMPARE(recordedMessageBoxes().size(), 2);
        QCOMPARE(recordedMessageBoxes().at(0).title, QStringLiteral("Confirm overwrite"));
        QCOMPARE(w->jobCount(), laterRefusal ? 0 : 1);
        QCOMPARE(recordedMessageBoxes().at(1).title,
                 laterRefusal ? QStringLiteral("Morvantix error") : QStringLiteral("Added job"));
    }

    // Enter or Escape on the overwrite question answers No: nothing is
    // added and the existing file stays, in a single job as in a batch.
    void aStrayKeyOnTheOverwriteQuestionAnswersNo_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("single, Enter") << false << Qt::Key_Return;
        QTest::newRow("single, Escape") << false << Qt::Key_Escape;
        QTest::newRow("batch, Enter") << true << Qt::Key_Return;
    }
    // Uses real message boxes and real key presses, unlike the other tests, whose hooks answer in
    // place of the user. Which button Enter and Escape reach is a property of the box itself, and
    // the hooks would hide it.
    void aStrayKeyOnTheOverwriteQuestionAnswersNo()
    {
        QFETCH(bool, batch);
        QFETCH(Qt::Key, key);
        QString existing = outputBase() + QStringLiteral(".mkv");
        if (batch) {
            batchOn(*this);
            w->ui->SaveOutTxtBox->setText(home->path() + QStringLiteral("/out"));
            QVERIFY(probeBatch(sourceDir));
            // In a batch the file's name is made from the source's, so the path is taken from the
            // same function that the rows for the queue use.
            existing = batchOutputPath(home->path() + QStringLiteral("/out"), sourcePath,
                                       QStringLiteral(".mkv"));
        }
        // Known content, so that the end of the test can tell an untouched file from one that was
        // emptied or replaced.
        jobqueue::writeFile(existing, "kept");
        const Snapshot before = snapshot(*w);

        const QList<realboxes::SeenBox> seen =
            realboxes::pressOnEachBox(key, [this] { w->ui->AddJobBttn->click(); });
        // Done in two steps on purpose: the old hooks are gone before the new ones are made. A
        // single assignment would create the new object while the old one still stood, and destroy
        // the old one afterwards.
        hooks.reset();
        hooks = std::make_unique<startupwindow::Hooks>();

        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].title, QStringLiteral("Confirm overwrite"));
        // The default button is what Enter presses and the escape button what Escape presses. Both
        // are checked in every row, whichever key the row uses.
        QCOMPARE(seen[0].defaultButton, QMessageBox::No);
        QCOMPARE(seen[0].escapeButton, QMessageBox::No);
        QCOMPARE(seen[0].answer, QMessageBox::No);
        QCOMPARE(w->jobCount(), 0);
        QVERIFY(snapshot(*w) == before);
        QFile file(existing);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept"));
    }

    // A job that has given up its output path: a failed or cancelled one
    // has left no output, and a finished one whose file is gone is done with
    // it. The path may be taken again, by a single job or by a batch.
    void anOutputGivenUpIsTakenAgain_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("batch");
        QTest::newRow("failed") << JobFailed << false;
        QTest::newRow("canceled") << JobCanceled << false;
        QTest::newRow("finished, its file gone") << JobFinished << false;
        QTest::newRow("finished, its file gone, in a batch") << JobFinished << true;
    }
    // The counterpart of the rows that refuse a queued job's output: here the earlier job has no
    // claim left, so the second job is added with the same path and the first stays in the queue.
    void anOutputGivenUpIsTakenAgain()
    {
        QFETCH(QString, status);
        QFETCH(bool, batch);
        addJob();
        QCOMPARE(w->jobCount(), 1);
        // The status is set by hand and nothing is run, so no output file is ever written; the
        // next line makes sure of that, since a finished job whose file exists would still hold
        // the path.
        w->setJobStatus(0, status);
        QVERIFY(!QFileInfo::exists(w->jobOutputs->at(0)));
        if (batch) {
            batchOn(*this);
            w->ui->SaveOutTxtBox->setText(home->path() + QStringLiteral("/out"));
            QVERIFY(probeBatch(sourceDir));
            // The finished job wrote what the batch's first file would.
            (*w->jobOutputs)[0] = batchOutputPath(home->path() + QStringLiteral("/out"),
                                                  sourcePath, QStringLiteral(".mkv"));
            // As in the refusal row for a batch: the output was changed directly, so the saved
            // lists must follow, or the last check of this test would find them out of step.
            w->syncSavedJobLists();
            w->saveJobQueue();
        }
        clearRecordedMessageBoxes();
        addJob();
        // More than one, and not exactly two, because a batch may add several jobs at once.
        QVERIFY2(w->jobCount() > 1, qPrintable(describe(recordedMessageBoxes().value(0))));
        QCOMPARE(recordedMessageBoxes().size(), 1);
        QCOMPARE(recordedMessageBoxes().last().title,
                 batch ? QStringLiteral("Added jobs") : QStringLiteral("Added job"));
        // Looks for the first job's path among the jobs after it, which proves that the path was
        // really shared and not quietly changed to a free name.
        QVERIFY(w->jobOutputs->mid(1).contains(w->jobOutputs->at(0)));
        QCOMPARE(jobqueue::outOfStep(*w), QString());
    }

    // Names that only look alike are different files here.
    void anOutputThatOnlyLooksLikeTheSourceIsAccepted_data()
    {
        QTest::addColumn<QString>("output");
#ifndef Q_OS_WIN
        // Left out on Windows, where file names that differ in letter case alone mean the same
        // file: there this output would be the source itself.
        QTest::newRow("letter case") << QStringLiteral("/SRC");
#endif
        QTest::newRow("other name") << QStringLiteral("/src2");
        QTest::newRow("other folder") << QStringLiteral("/sub/src");
    }
    void anOutputThatOnlyLooksLikeTheSourceIsAccepted()
    {
        QFETCH(QString, output);
        // The folder of the last row does not exist yet, and a missing output folder is refused
        // for its own reason; for the other rows this changes nothing.
        QDir().mkpath(QFileInfo(sourceDir + output).absolutePath());
        w->ui->SaveOutTxtBox->setText(sourceDir + output);
        addJob();
        QCOMPARE(w->jobCount(), 1);
        QCOMPARE(recordedMessageBoxes().size(), 1);
        QCOMPARE(recordedMessageBoxes().first().title, QStringLiteral("Added job"));
        QCOMPARE(w->jobOutputs->first(), sourceDir + output + QStringLiteral(".mkv"));
    }

    // Options whose checks only apply with their group on, and the
    // combinations the checks let through.
    void acceptedCombinations_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("odd upscaled height, upscaling off") << 0;
        QTest::newRow("Intel Arc for interpolation and upscaling") << 1;
        QTest::newRow("Dolby Vision chain complete") << 2;
        QTest::newRow("an SRT subtitle track copied into .mkv") << 3;
        QTest::newRow("DTS audio into .avi") << 4;
    }
    // Near neighbours of refused forms, which guard against checks that are too strict. All of
    // them must add their job at the first press.
    void acceptedCombinations()
    {
        QFETCH(int, which);
        MainWindowUi *ui = w->ui;
        switch (which) {
        case 0:
            // The group stays off, which is the whole difference from the refused row with an odd
            // height.
            makeOdd(ui->Height2xNUD);
            break;
        case 1:
            ui->InterpolationCB->setChecked(true);
            ui->BackendDD->setCurrentIndex(1);
            ui->ToolInterpDD->setCurrentIndex(1);
            ui->GPUInterpDD->clear();
            // Each list gets a second entry, and the Arc card stands first here and second in the
            // other list. The two choices thus differ in position as well as in name, so the check
            // for using one GPU twice has nothing to object to.
            ui->GPUInterpDD->addItems({QStringLiteral("Intel(R) Arc(TM) A770"), QStringLiteral("x")});
            ui->GPUInterpDD->setCurrentIndex(0);
            ui->UpscalingGB->setChecked(true);
            ui->GPUUpscaleDD->clear();
            ui->GPUUpscaleDD->addItems({QStringLiteral("y"), QStringLiteral("Intel(R) Arc(TM) A380")});
            ui->GPUUpscaleDD->setCurrentIndex(1);
            break;
        case 2:
            // Step 5 is the complete chain. It shows that the refusals at steps 0 to 4 come from
            // what is missing and not from Dolby Vision as such.
            dolbyVision(*this, 5);
            break;
        case 3:
            ui->SubtitlesCB->setChecked(true);
            ui->SubtitlesDD->setCurrentIndex(2);
            ui->SubtitleEncodingGB->setChecked(false);
            queueSubtitle(sourcePath, 0);
            // The same queue as in the refused row for a copied SRT track; .mkv in place of .mp4
            // is the one difference.
            ui->OutContainerx264DD->setCurrentText(QStringLiteral(".mkv"));
            break;
        case 4:
            ui->AudioCB->setChecked(true);
            ui->AudioDD->setCurrentIndex(1);
            queueAudio(sourcePath, 0);
            ui->AudioEncoderDD->setCurrentText(QStringLiteral("DTS"));
            // Again one step from a refusal: DTS in .mp4 is refused with .avi among the containers
            // offered.
            ui->OutContainerx264DD->setCurrentText(QStringLiteral(".avi"));
            break;
        }
        addJob();
        QVERIFY2(w->jobCount() == 1, qPrintable(describe(recordedMessageBoxes().value(0))));
    }
};

// Creates the QApplication that the window's widgets need and runs the private slots as tests. The
// moc file is included below it because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(TestJobCreation)
#include "tst_jobcreation.moc"
