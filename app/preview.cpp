/*
 * Shows pictures in the single label of a fixed-size dialog and remembers the path of the last one
 * read, so that asking for it again costs no decoding. Both ways in go through showPicture, which
 * changes label and path only after a successful read; they differ in what a failed read leaves on
 * screen.
 */
#include "app/preview.h"

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

Preview::Preview(QWidget *parent)
    : QDialog(parent)
{
    setupPreviewUi();
}

Preview::~Preview() = default;

void Preview::setupPreviewUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PreviewWindow"));
    resize(436, 250);
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setMinimumSize(QSize(436, 250));
    setMaximumSize(QSize(436, 250));

    m_ui.PreviewPix = new QLabel(this);
    m_ui.PreviewPix->setObjectName(QStringLiteral("PreviewPix"));
    m_ui.PreviewPix->setGeometry(QRect(5, 5, 426, 240));
    m_ui.PreviewPix->setMinimumSize(QSize(426, 240));
    m_ui.PreviewPix->setMaximumSize(QSize(426, 240));
    m_ui.PreviewPix->setTextFormat(Qt::RichText);
    m_ui.PreviewPix->setPixmap(QPixmap(QStringLiteral(":/Morvantix/Preview.png")));
    m_ui.PreviewPix->setScaledContents(true);
    m_ui.PreviewPix->setAlignment(Qt::AlignCenter);
    m_ui.PreviewPix->setWordWrap(false);

    retranslatePreviewUi();
    QMetaObject::connectSlotsByName(this);
}

void Preview::retranslatePreviewUi()
{
    setWindowTitle(QCoreApplication::translate("PreviewWindow", "Morvantix - Live Encoding Preview"));
    m_ui.PreviewPix->setText(QString());
}

bool Preview::showPicture(const QString &path)
{
    // A resource picture is shown as it is. A frame is decoded straight at
    // the size that fits the label, and converted once to the format a
    // pixmap is drawn from.
    QImageReader reader(path);
    if (!path.startsWith(QStringLiteral(":/Morvantix"))) {
        const QSize size = reader.size();
        // Must be set before read(). A 640x480 frame is decoded at 320x240; when the size cannot
        // be told beforehand, the frame is decoded at its full size.
        if (size.isValid())
            reader.setScaledSize(size.scaled(426, 240, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull())
        return false;
    // A picture with an alpha channel keeps its format, since RGB32 would lose the transparency.
    if (image.format() != QImage::Format_RGB32 && !image.hasAlphaChannel())
        image.convertTo(QImage::Format_RGB32);
    m_ui.PreviewPix->setPixmap(QPixmap::fromImage(std::move(image), Qt::NoFormatConversion));
    m_ui.PreviewPix->setAlignment(Qt::AlignCenter);
    m_shownPath = path;
    return true;
}

void Preview::setPreviewImage(const QString &path)
{
    if (!m_shownPath.isEmpty() && path == m_shownPath)
        return;
    if (!showPicture(path)) {
        // If the old path stayed, asking for that picture again would return early and leave the
        // label empty.
        m_shownPath.clear();
        m_ui.PreviewPix->setPixmap(QPixmap());
        m_ui.PreviewPix->setAlignment(Qt::AlignCenter);
    }
}

bool Preview::showEncodeFrame(const QString &path)
{
    if (!m_shownPath.isEmpty() && path == m_shownPath)
        return true;
    // A failed read leaves label and path untouched, so the next call for this frame tries the
    // file again.
    return showPicture(path);
}

void Preview::setPreviewScaled(bool on)
{
    // While on, a 320x240 picture fills the whole 426x240 label, losing its aspect ratio; while
    // off, it is centred at its own size.
    m_ui.PreviewPix->setScaledContents(on);
}

// ---- the main window's Preview button ----
#include "app/dialogplacement.h"
#include "app/mainwindow.h"

void Morvantix::openPreview()
{
    showBeside(previewDialog, this);
}
