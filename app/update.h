#pragma once
// The update check: the published update file, what it offers, and the
// small dialog that offers a newer version.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QUrl>

class QByteArray;
class QLabel;
class QPushButton;
class QTextBrowser;

// Where the update file is fetched from: the build's address, or the address
// in the environment variable MORVANTIX_UPDATE_URL when that is an https
// address or an http address on this machine (loopback, for tests).
QUrl updateFileUrl();

// What one update file says, read line by line: a line containing
// "Version=" is a version line (its version is the line without
// "Version="); every other line is a release note. A version line that names
// neither this build nor the skipped version offers an update; one that does
// ends the reading.
struct UpdateOffer
{
    bool offered = false;
    QString latestVersion;
    QStringList notes;
};
UpdateOffer readUpdateFile(const QByteArray &content, const QString &skippedVersion);

struct UpdateUi
{
    QLabel *TitleLabel = nullptr;
    QLabel *ToDoLabel = nullptr;
    QPushButton *UpdateBttn = nullptr;
    QPushButton *RemindBttn = nullptr;
    QPushButton *SkipBttn = nullptr;
    QTextBrowser *textBrowser = nullptr;
    QLabel *DetailsLabel = nullptr;
};

class Update : public QDialog
{
public:
    explicit Update(QWidget *parent = nullptr);
    ~Update() override;

    QPushButton *updateButton() const { return m_ui->UpdateBttn; }
    QPushButton *remindButton() const { return m_ui->RemindBttn; }
    QPushButton *skipButton() const { return m_ui->SkipBttn; }
    UpdateUi *dialogUi() const { return m_ui; }
    // Inserts text and a line feed, as plain text, at the browser's cursor.
    void setUpdateDetails(const QString &text);

private:
    void setupUpdateUi();
    void retranslateUpdateUi();
    UpdateUi *m_ui;
};
