#include "app/preview.h"

#include <QCoreApplication>
#include <QFileInfo>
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

void Preview::setPreviewImage(const QString &path)
{
    // The frame of one second is asked for at every progress line of that
    // second: it is read and scaled once.
    const QFileInfo file(path);
    const qint64 size = file.exists() ? file.size() : -1;
    const QDateTime modified = file.exists() ? file.lastModified() : QDateTime();
    if (path == m_shownPath && size == m_shownSize && modified == m_shownModified)
        return;
    m_shownPath = path;
    m_shownSize = size;
    m_shownModified = modified;
    QPixmap picture(path);
    if (!path.contains(QStringLiteral(":/Morvantix")) && !picture.isNull())
        picture = picture.scaled(426, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_ui.PreviewPix->setPixmap(picture);
    m_ui.PreviewPix->setAlignment(Qt::AlignCenter);
}

void Preview::setPreviewScaled(bool on)
{
    m_ui.PreviewPix->setScaledContents(on);
}

// ---- the main window's Preview button ----
#include "app/dialogplacement.h"
#include "app/mainwindow.h"

void Morvantix::openPreview()
{
    showBeside(previewDialog, this);
}
