#include "encoderchecks.h"

#include "encoderlimits.h"
#include "jobcreation.h"
#include "mainwindow.h"
#include "mainwindowui.h"
#include "messagebox.h"
#include "stores.h"
#include "vpyscript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QSpinBox>

#include <algorithm>
#include <optional>

namespace {

constexpr int AvcEncoder = 0;
constexpr int HevcEncoder = 1;
constexpr int Av1Encoder = 5;
constexpr int Main12Profile = 2; // Profile265DD
constexpr int TwelveBitDepth = 2; // BitDepth265DD

const QString ErrorTitle = QStringLiteral("Morvantix error");
const QString WhereToResize = QStringLiteral("in the \"Resize\" tab of the FFmpeg filters");

bool refuse(Morvantix *w, const QString &text)
{
    showMessageBox(w, CriticalBox, ErrorTitle, text, QMessageBox::Ok);
    return false;
}

// What a sampling asks of a size, as the boxes say it.
QString evenNeed(ChromaSampling sampling)
{
    return sampling == ChromaSampling::Yuv422 ? QStringLiteral("an even width")
                                              : QStringLiteral("an even width and height");
}

// The sampling of the frames that reach ffmpeg's filters: that of the
// script's last conversion, else the source's own.
ChromaSampling incomingSampling(const MainWindowUi *ui, const QString &sourceChroma)
{
    const QString format = scriptFrameFormat(ui);
    return format.isEmpty() ? samplingOfProbe(sourceChroma) : samplingOfVpyFormat(format);
}

// The sampling the encoder writes, for the encoders that need even sizes for
// it; none for the ones that take every size (ProRes, Theora, VP9) and for
// a copied stream. libx264 and libx265 keep the incoming sampling unless
// their profile settings name one; AV1 and the hardware encoders write 4:2:0.
std::optional<ChromaSampling> encodedSampling(const MainWindowUi *ui, ChromaSampling incoming)
{
    static const ChromaSampling samplings[] = {ChromaSampling::Yuv420, ChromaSampling::Yuv422,
                                               ChromaSampling::Yuv444};
    switch (ui->VideoEncDD->currentIndex()) {
    case AvcEncoder:
        if (ui->Hardware264CB->isChecked())
            return ChromaSampling::Yuv420;
        if (ui->Profile264GB->isChecked())
            return ui->ColorSpace264DD->currentIndex() == 1 ? ChromaSampling::Yuv422
                                                            : ChromaSampling::Yuv420;
        return incoming;
    case HevcEncoder:
        if (ui->Hardware265CB->isChecked())
            return ChromaSampling::Yuv420;
        if (ui->Profile265GB->isChecked())
            return samplings[std::clamp(ui->ColorSpace265DD->currentIndex(), 0, 2)];
        return incoming;
    case Av1Encoder:
        return ChromaSampling::Yuv420;
    default:
        return std::nullopt;
    }
}

// The size of the encoded frames: the source's, cut by the crop, then
// scaled by the upscaling or the resize, then turned by the rotation.
FrameSize outputSize(const MainWindowUi *ui, FrameSize size)
{
    if (ui->CropGB->isChecked())
        size = {ui->OutWidthNUD->value(), ui->OutHeightNUD->value()};
    if (ui->UpscalingGB->isChecked())
        size = {ui->Width2xNUD->value(), ui->Height2xNUD->value()};
    else if (ui->ResizeGB->isChecked())
        size = {ui->WidthNUD->value(), ui->HeightNUD->value()};
    const int angle = ui->AngleDD->currentIndex();
    if (ui->RotateGB->isChecked() && (angle == 1 || angle == 3))
        std::swap(size.width, size.height);
    return size;
}

// A crop that ffmpeg can cut only a pixel smaller is refused.
bool cropIsExact(Morvantix *w, const QString &sourceChroma)
{
    const MainWindowUi *ui = w->ui;
    if (!ui->CropGB->isChecked())
        return true;
    const ChromaSampling sampling = incomingSampling(ui, sourceChroma);
    const FrameSize crop{ui->OutWidthNUD->value(), ui->OutHeightNUD->value()};
    const int f = scriptUpscaleFactor(ui); // the crop is cut from the enlarged frames
    if (sizeFitsSampling({f * crop.width, f * crop.height}, sampling))
        return true;
    const QString cut = frameSizeText(fittingSize(crop, sampling));
    return refuse(w, QStringLiteral("The crop size %1 cannot be cut exactly from pictures with %2 "
                                    "chroma sampling, which needs %3; ffmpeg would cut %4 "
                                    "instead. Set an even crop size (for example %4) %5.")
                         .arg(frameSizeText(crop), samplingName(sampling), evenNeed(sampling), cut,
                              WhereToResize));
}

// The encoded frames must have a size the encoder's sampling can hold.
// `file` names the batch file, empty for a single source.
bool sizeIsEncodable(Morvantix *w, const FrameSize &source, const QString &sourceChroma,
                     const QString &file)
{
    const MainWindowUi *ui = w->ui;
    const std::optional<ChromaSampling> sampling =
        encodedSampling(ui, incomingSampling(ui, sourceChroma));
    const FrameSize size = outputSize(ui, source);
    if (!sampling || size.width <= 0 || size.height <= 0 || sizeFitsSampling(size, *sampling))
        return true;
    const QString of = file.isEmpty() ? QString()
                                      : QStringLiteral(" of the batch file \"%1\"").arg(file);
    return refuse(w, QStringLiteral("The output frame size%1 would be %2, but %3 with %4 chroma "
                                    "sampling needs %5. Resize or crop the video to such a size "
                                    "(for example %6) %7.")
                         .arg(of, frameSizeText(size), ui->VideoEncDD->currentText(),
                              samplingName(*sampling), evenNeed(*sampling),
                              frameSizeText(fittingSize(size, *sampling)), WhereToResize));
}

bool sizesAreEncodable(Morvantix *w)
{
    if (!w->ui->BatchCB->isChecked())
        return sizeIsEncodable(w, {videoWidth(), videoHeight()}, videoChromaBitDepth(), QString());
    // A batch probe does not keep the files' sampling: taken as 4:2:0.
    const int count = std::min<int>(batchCount(), int(w->batchFiles->size()));
    for (int i = 0; i < count; ++i) {
        if (!sizeIsEncodable(w, {batchWidth(i), batchHeight(i)}, QString(),
                             QFileInfo(w->batchFiles->at(i)).fileName()))
            return false;
    }
    return true;
}

// x265 encodes in the lowest profile that the bit depth needs, so "Main 12"
// at 8 or 10 bits would give a Main or Main 10 stream.
bool hevcProfileIsReached(Morvantix *w)
{
    const MainWindowUi *ui = w->ui;
    if (ui->VideoEncDD->currentIndex() != HevcEncoder || ui->Hardware265CB->isChecked()
        || !ui->Profile265GB->isChecked() || ui->Profile265DD->currentIndex() != Main12Profile
        || ui->BitDepth265DD->currentIndex() == TwelveBitDepth)
        return true;
    return refuse(w, QStringLiteral("The Main 12 HEVC profile needs a 12-bit color depth, but the "
                                    "bit depth is %1, which x265 encodes in a lower profile. "
                                    "Select \"12-bit\" as the bit depth, or choose the Main 10 "
                                    "profile for 10-bit video and Main for 8-bit video.")
                         .arg(ui->BitDepth265DD->currentText()));
}

} // namespace

bool encoderChecksPass(Morvantix *w)
{
    if (isMuxingJob(w->ui))
        return true;
    const QString chroma = w->ui->BatchCB->isChecked() ? QString() : videoChromaBitDepth();
    return cropIsExact(w, chroma) && sizesAreEncodable(w) && hevcProfileIsReached(w);
}
