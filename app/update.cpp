// The update check at start-up, its reply and the Update dialog.
#include "app/update.h"

#include "app/desktop.h"
#include "app/dialogplacement.h"
#include "app/mainwindow.h"
#include "app/settingsstore.h"
#include "app/siteconfig.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFont>
#include <QHostAddress>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextStream>

// Fetches a text file over the network, decides from its version lines whether to offer an update,
// and shows the offer in a dialog or logs the outcome. sendUpdateRequest starts the download, and
// its finished signal brings the reply to updaterFinished, which passes the text and the stored
// skipped version to readUpdateFile. updaterFinished leaves latestVersion and updateDialog behind
// for the slots of the dialog's three buttons, so it has to run before them.
QUrl updateFileUrl()
{
    const QUrl builtIn(QStringLiteral(MORVANTIX_UPDATE_FILE_URL));
    const QByteArray env = qgetenv("MORVANTIX_UPDATE_URL");
    if (env.isEmpty())
        return builtIn;
    const QUrl url(QString::fromUtf8(env));
    // Text that parses as a URL but names no host, such as a bare file name, falls back to the
    // built-in address too.
    if (!url.isValid() || url.host().isEmpty())
        return builtIn;
    if (url.scheme() == QLatin1String("https"))
        return url;
    // A host name does not parse as an IP address and leaves this one null, which is no loopback;
    // hence localhost is compared by name.
    const QHostAddress host(url.host());
    const bool local = url.host() == QLatin1String("localhost") || host.isLoopback();
    // Plain http is accepted from this machine only; any other scheme or host gives the built-in
    // address.
    return url.scheme() == QLatin1String("http") && local ? url : builtIn;
}

// Lines without the marker are gathered as notes until a version line holding this program's
// version or the skipped one ends the reading. For program 9.1 with nothing skipped, "Version=9.2"
// followed by "Faster start" gives an offer of 9.2 with that one note; a file starting with
// "Version=9.1" stops at once, with no offer and no notes.
UpdateOffer readUpdateFile(const QByteArray &content, const QString &skippedVersion)
{
    UpdateOffer offer;
    QTextStream stream(content);
    const QString thisVersion = morvantixVersion();
    const QString marker = QStringLiteral("Version=");
    QString line;
    while (stream.readLineInto(&line)) {
        if (!line.contains(marker)) {
            offer.notes << line;
            continue;
        }
        // The marker is removed from a copy, as remove() changes the string it is called on and
        // the tests below search the whole line.
        const QString version = QString(line).remove(marker);
        offer.latestVersion = version;
        // Substring tests, not version comparisons.
        if (line.contains(thisVersion) || line.contains(skippedVersion))
            break;
        offer.offered = true;
    }
    return offer;
}

// ---- the dialog ----

Update::Update(QWidget *parent)
    : QDialog(parent)
    , m_ui(new UpdateUi)
{
    setupUpdateUi();
}

Update::~Update()
{
    // Frees only the struct of pointers; the widgets are children of the dialog, and Qt deletes
    // them with it.
    delete m_ui;
}

void Update::setupUpdateUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Updater"));
    resize(551, 294);
    // Equal minimum and maximum sizes keep the user from resizing the dialog, whose controls have
    // fixed positions and no layout.
    setMinimumSize(QSize(551, 294));
    setMaximumSize(QSize(551, 294));

    m_ui->TitleLabel = new QLabel(this);
    m_ui->TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    m_ui->TitleLabel->setGeometry(QRect(175, 7, 200, 32));
    m_ui->ToDoLabel = new QLabel(this);
    m_ui->ToDoLabel->setObjectName(QStringLiteral("ToDoLabel"));
    m_ui->ToDoLabel->setGeometry(QRect(9, 266, 97, 16));
    m_ui->UpdateBttn = new QPushButton(this);
    m_ui->UpdateBttn->setObjectName(QStringLiteral("UpdateBttn"));
    m_ui->UpdateBttn->setGeometry(QRect(209, 263, 93, 24));
    // A default QFont is the application's font, so the button differs from the others in weight
    // alone.
    QFont bold;
    bold.setWeight(QFont::Bold);
    m_ui->UpdateBttn->setFont(bold);
    m_ui->RemindBttn = new QPushButton(this);
    m_ui->RemindBttn->setObjectName(QStringLiteral("RemindBttn"));
    m_ui->RemindBttn->setGeometry(QRect(309, 263, 116, 24));
    m_ui->SkipBttn = new QPushButton(this);
    m_ui->SkipBttn->setObjectName(QStringLiteral("SkipBttn"));
    m_ui->SkipBttn->setGeometry(QRect(432, 263, 112, 24));
    m_ui->textBrowser = new QTextBrowser(this);
    m_ui->textBrowser->setObjectName(QStringLiteral("textBrowser"));
    m_ui->textBrowser->setGeometry(QRect(8, 63, 536, 192));
    m_ui->DetailsLabel = new QLabel(this);
    m_ui->DetailsLabel->setObjectName(QStringLiteral("DetailsLabel"));
    m_ui->DetailsLabel->setGeometry(QRect(106, 38, 341, 20));
    m_ui->DetailsLabel->setAlignment(Qt::AlignCenter);

    retranslateUpdateUi();
    // Matches slots to children by object name, so it has to come after every child is created and
    // named.
    QMetaObject::connectSlotsByName(this);
}

// Needs all the widgets to exist. The "Updater" context is the key translations are looked up
// under, so changing it would lose them.
void Update::retranslateUpdateUi()
{
    setWindowTitle(QCoreApplication::translate("Updater", "Morvantix - Updates"));
    m_ui->TitleLabel->setText(QCoreApplication::translate(
        "Updater", "<html><head/><body><p><span style=\" font-size:16pt; "
                   "font-weight:700;\">It's Time to Update!</span></p></body></html>"));
    m_ui->ToDoLabel->setText(QCoreApplication::translate("Updater", "Choose an action:"));
    m_ui->UpdateBttn->setText(QCoreApplication::translate("Updater", "Update Now"));
    m_ui->RemindBttn->setText(QCoreApplication::translate("Updater", "Remind Me Later"));
    m_ui->SkipBttn->setText(QCoreApplication::translate("Updater", "Skip This Update"));
    m_ui->DetailsLabel->setText(QCoreApplication::translate(
        "Updater", "Below are the details for the next new update of Morvantix"));
}

void Update::setUpdateDetails(const QString &text)
{
    // insertText adds plain text: any HTML tags in the downloaded notes appear as written instead
    // of being rendered.
    m_ui->textBrowser->textCursor().insertText(text + QLatin1Char('\n'));
}

// ---- the main window's side ----

namespace {
// The most an update file can be: a version line and its release notes.
// A longer answer is not an update file; it is refused before more of it
// is read into the window's memory.
constexpr qint64 UpdateFileLimitBytes = 512 * 1024;
// Dynamic property set on the reply before it is aborted, so that updaterFinished can tell an
// answer that was too long from other network errors.
const char *const TooLongProperty = "morvantixAnswerTooLong";

QString tooLongAnswer()
{
    return QStringLiteral("the answer is longer than an update file can be (over %1 KB)")
        .arg(UpdateFileLimitBytes / 1024);
}
} // namespace

void Morvantix::sendUpdateRequest()
{
    // One manager for the whole run of the program.
    static QNetworkAccessManager *manager = new QNetworkAccessManager;
    QNetworkRequest request(updateFileUrl());
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Morvantix Updater"));
    QNetworkReply *reply = manager->get(request);
    connect(reply, &QNetworkReply::finished, this, &Morvantix::updaterFinished);
    // The answer is ended as soon as it announces or brings more than an
    // update file can hold.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // An unannounced length arrives as a total of -1 and passes; the received count then
        // enforces the limit alone.
        if (received <= UpdateFileLimitBytes && total <= UpdateFileLimitBytes)
            return;
        // Has to precede abort(), which emits finished and so runs updaterFinished before it
        // returns.
        reply->setProperty(TooLongProperty, true);
        reply->abort();
    });
}

void Morvantix::updaterFinished()
{
    // The reply is known only through sender(), so a direct call, with no signal behind it, does
    // nothing.
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    // Reads at most 524289 bytes, one over the limit: 524288 still pass, and the extra byte shows
    // that the answer is longer.
    const QByteArray content =
        reply->error() == QNetworkReply::NoError ? reply->read(UpdateFileLimitBytes + 1) : QByteArray();
    QString failure;
    // Tested before the network error, because an aborted reply carries an error as well and its
    // text would hide the real reason.
    if (reply->property(TooLongProperty).toBool() || content.size() > UpdateFileLimitBytes)
        failure = tooLongAnswer();
    else if (reply->error() != QNetworkReply::NoError)
        failure = reply->errorString();
    if (!failure.isEmpty()) {
        userLog(QStringLiteral("Error: Unable to check for updates due to a network error: %1")
                    .arg(failure),
                false, true, false);
    } else {
        // Until a version is skipped, the program's own stands in, and both tests in
        // readUpdateFile look for the same text.
        const QString skipped = readSetting(QStringLiteral("update"), morvantixVersion()).toString();
        const UpdateOffer offer = readUpdateFile(content, skipped);
        latestVersion = offer.latestVersion;
        if (offer.offered) {
            updateDialog = new Update(this);
            updateDialog->setUpdateDetails(offer.notes.join(QLatin1Char('\n')));
            showCentredOn(updateDialog, this);
            connect(updateDialog->skipButton(), &QPushButton::clicked, this, &Morvantix::skip);
            connect(updateDialog->updateButton(), &QPushButton::clicked, this, &Morvantix::goToUpdate);
            connect(updateDialog->remindButton(), &QPushButton::clicked, this, &Morvantix::later);
        } else {
            userLog(QStringLiteral("Checked for updates, either no new updates were found or the "
                                   "user had selected to skip the latest update (latest version: "
                                   "v%1).")
                        .arg(latestVersion));
        }
    }
    disconnect(reply, &QNetworkReply::finished, this, &Morvantix::updaterFinished);
    // Deletion waits for the event loop, since the reply is still emitting the signal that led
    // here.
    reply->deleteLater();
}

namespace {
// Takes the pointer by reference to clear the window's member, so a later call returns at once.
// deleteLater is needed because the clicked button, a child of the dialog, is still emitting its
// signal.
void closeUpdateDialog(Update *&dialog)
{
    if (!dialog)
        return;
    dialog->close();
    dialog->deleteLater();
    dialog = nullptr;
}
} // namespace

// Stores the version for readUpdateFile to match at later checks: after skipping 9.2, a
// "Version=9.2" line ends the reading without an offer, while "Version=9.3" is offered.
void Morvantix::skip()
{
    writeSetting(QStringLiteral("update"), latestVersion);
    closeUpdateDialog(updateDialog);
}

// Only opens the downloads page; as no version is stored, a program that stays at its old version
// gets the offer again.
void Morvantix::goToUpdate()
{
    openDesktopUrl(QUrl(QStringLiteral(MORVANTIX_DOWNLOADS_URL)));
    closeUpdateDialog(updateDialog);
}

// Stores nothing, so the next check can make the same offer.
void Morvantix::later()
{
    closeUpdateDialog(updateDialog);
}
