#pragma once
// The live encoding preview: a small fixed-size window showing the frame
// that matches the current encode position, or a placeholder picture.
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
    // 426x240 keeping its aspect ratio; a resource picture is shown as it is;
    // an unreadable file leaves the picture empty. The frame shown last is
    // not read again when it is asked for again: the frames of a job are
    // written once each, and a job ends on the placeholder, so a path that
    // comes back is the same picture.
    void setPreviewImage(const QString &path);
    // The frame of the encode's current second, which the encoder may not
    // have written yet: until it is there, the picture shown stays. True
    // when the label shows that frame.
    bool showEncodeFrame(const QString &path);
    // Stretches the picture to the label's size while on.
    void setPreviewScaled(bool on);

    QLabel *previewPix() const { return m_ui.PreviewPix; }

private:
    void setupPreviewUi();
    void retranslatePreviewUi();
    PreviewUi m_ui;
    // Reads the picture at path, decoded once at the size it is shown at;
    // false when it cannot be read.
    bool showPicture(const QString &path);
    // The file of the picture the label shows; empty when it shows none read
    // from a file.
    QString m_shownPath;
};
