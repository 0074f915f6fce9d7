#pragma once
// The live encoding preview: a small fixed-size window showing the frame
// that matches the current encode position, or a placeholder picture.
#include <QDateTime>
#include <QDialog>

class QLabel;

struct PreviewUi
{
    QLabel *PreviewPix = nullptr;
};

class Preview : public QDialog
{
public:
    explicit Preview(QWidget *parent = nullptr);
    ~Preview() override;

    // Shows the picture file at path. A frame on disk is scaled to fit
    // 426x240 keeping its aspect ratio; a resource picture is shown as it is.
    // The picture shown last is not read again while its file is unchanged.
    void setPreviewImage(const QString &path);
    // Stretches the picture to the label's size while on.
    void setPreviewScaled(bool on);

    QLabel *previewPix() const { return m_ui.PreviewPix; }

private:
    void setupPreviewUi();
    void retranslatePreviewUi();
    PreviewUi m_ui;
    // What the label shows: its file, and the file's size and time then.
    QString m_shownPath;
    qint64 m_shownSize = -1;
    QDateTime m_shownModified;
};
