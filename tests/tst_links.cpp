// Output path, generated output name, the sample clip, and the folders and
// pages the window opens.
#include "startupwindow.h"
#include "testenv.h"

#include "app/links.h"
#include "app/settingsstore.h"
#include "engine/ffloader.h"
#include "forms/formoptions.h"
#include "forms/outputcontainer.h"
#include "platform/paths.h"
#include "queue/jobcreation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

// Tests how output names are derived and how the window's path lines, check boxes and link buttons
// behave. The name tests call plain functions with a table of paths, while the others drive the
// real window's widgets and read back its text lines, the stored settings, and the message boxes
// and addresses recorded by the hooks. Dialogs opened by a click block until they close, so those
// tests queue a timer first that acts on the dialog from inside its own event loop. QtTest runs
// init() and cleanup() around each test function and each data row, so the checks can count
// recorded boxes and addresses from zero.
class TestLinks : public QObject
{
    Q_OBJECT
private slots:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void outputName_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("generated");
        QTest::addColumn<QString>("proposed");
        // clang-format off
        QTest::newRow("windows path") << "C:\\Videos\\clip.mkv" << "C:\\Videos\\clip-mvtx" << "C:\\Videos\\clip";
        // The folder has the same name as the file, so the path must be cut at its end: searching
        // for "clip" from the front would hit the folder instead.
        QTest::newRow("name also a folder") << "C:\\clip\\clip.mkv" << "C:\\clip\\clip-mvtx" << "C:\\clip\\clip";
        // Just the last dot starts the extension: "a.b.mp4" loses ".mp4" and keeps "a.b".
        QTest::newRow("two dots") << "/v/a.b.mp4" << "/v/a.b-mvtx" << "/v/a.b";
        QTest::newRow("no extension") << "/v/clip" << "/v/clip-mvtx" << "/v/clip";
        // The last dot of the whole path lies in the folder "v1.2". Cutting there would give
        // "/v1", so a dot counts only after the last separator.
        QTest::newRow("dotted folder, no extension") << "/v1.2/clip" << "/v1.2/clip-mvtx" << "/v1.2/clip";
        // The same case with backslashes: they must count as separators on every platform the test
        // runs on, or "2\clip" would pass for an extension.
        QTest::newRow("dotted windows folder") << "C:\\v1.2\\clip" << "C:\\v1.2\\clip-mvtx" << "C:\\v1.2\\clip";
        // clang-format on
    }
    // Both functions get the same input. The expected values differ just in the "-mvtx" ending,
    // which keeps a generated name apart from the input's own name.
    void outputName()
    {
        QFETCH(QString, input);
        QFETCH(QString, generated);
        QFETCH(QString, proposed);
        QCOMPARE(generatedOutputName(input), generated);
        QCOMPARE(pathWithoutExtension(input), proposed);
    }

    void containerExtensionOfAChosenFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("kept");
        // clang-format off
        QTest::newRow("typed with the extension") << "/v/clip.mp4" << ".mp4" << "/v/clip";
        // The comparison ignores letter case, but the part that is kept retains its own spelling.
        QTest::newRow("other letter case") << "C:\\v\\clip.MP4" << ".mp4" << "C:\\v\\clip";
        QTest::newRow("no extension") << "/v/clip" << ".mp4" << "/v/clip";
        QTest::newRow("another container's") << "/v/clip.mkv" << ".mp4" << "/v/clip.mkv";
        // Removing the extension here would leave the folder "/v/" with no file name, so the path
        // stays whole.
        QTest::newRow("only the extension") << "/v/.mp4" << ".mp4" << "/v/.mp4";
        QTest::newRow("extension inside the name") << "/v/clip.mp4.bak" << ".mp4" << "/v/clip.mp4.bak";
        // An empty string is what QFileDialog returns when the user cancels; it must pass through
        // unchanged.
        QTest::newRow("cancelled") << "" << ".mp4" << "";
        // clang-format on
    }
    void containerExtensionOfAChosenFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, container);
        QFETCH(QString, kept);
        QCOMPARE(withoutContainerExtension(file, container), kept);
    }

    // The save dialog lists the files of the chosen encoder's containers; a
    // typed extension of the selected container is not added twice, and one
    // of another container the list offers selects that container, so that
    // the output is the file named.
    void saveDialogFilterAndChosenName_data()
    {
        QTest::addColumn<int>("encoder");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("selected"); // the container the list then shows
        // clang-format off
        QTest::newRow("AVC, name only") << 0 << ".mp4" << "clip" << "clip.mp4" << ".mp4";
        QTest::newRow("AVC, name with .mp4") << 0 << ".mp4" << "clip.mp4" << "clip.mp4" << ".mp4";
        QTest::newRow("AVC, .mkv selected") << 0 << ".mkv" << "clip.mkv" << "clip.mkv" << ".mkv";
        QTest::newRow("VP9, name with .webm") << 4 << ".webm" << "clip.webm" << "clip.webm" << ".webm";
        // ".mp4" is in this encoder's list, so the list switches to it and the output line keeps
        // "film". Together they give "film.mp4" and not "film.mp4.mkv".
        QTest::newRow("AVC, .mkv selected, name with .mp4") << 0 << ".mkv" << "film.mp4" << "film.mp4" << ".mp4";
        // The typed ".3GP" matches the list entry ".3gp" regardless of case. The output ends in
        // lower case because the extension comes from the list, not from what was typed.
        QTest::newRow("AVC, .mp4 selected, name with .3GP") << 0 << ".mp4" << "film.3GP" << "film.3gp" << ".3gp";
        // Only ".mkv" is taken off, so the earlier dot stays part of the name "film.v2".
        QTest::newRow("VP9, .webm selected, name with .mkv") << 4 << ".webm" << "film.v2.mkv" << "film.v2.mkv" << ".mkv";
        QTest::newRow("Muxing, .mp4 selected, name with .ts") << 6 << ".mp4" << "film.ts" << "film.ts" << ".ts";
        // ".webm" is not among this encoder's containers, so it is treated as part of the name and
        // the selected ".mkv" is added after it.
        QTest::newRow("AVC, .mkv selected, another encoder's extension") << 0 << ".mkv" << "film.webm" << "film.webm.mkv" << ".mkv";
        // clang-format on
    }
    void saveDialogFilterAndChosenName()
    {
        QFETCH(int, encoder);
        QFETCH(QString, container);
        QFETCH(QString, typed);
        QFETCH(QString, output);
        QFETCH(QString, selected);
        MainWindowUi *ui = window()->ui;
        const QString folder = f.home->path() + QStringLiteral("/videos");
        QVERIFY(QDir().mkpath(folder));
        for (const char *name : {"a.mp4", "b.webm", "notes.txt"}) {
            QFile file(folder + QLatin1Char('/') + QLatin1String(name));
            // Opening for writing creates the empty file, and the destructor closes it at the end
            // of each pass. The dialog needs real files to list.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The encoder is set before the container list is read, because the list offers that
        // encoder's containers.
        ui->VideoEncDD->setCurrentIndex(encoder);
        QComboBox *containers = outputContainerBox(ui);
        containers->setCurrentText(container);
        QStringList patterns;
        for (int i = 0; i < containers->count(); ++i)
            patterns << QLatin1Char('*') + containers->itemText(i);
        // The input's folder is where the dialog is expected to start, which is how the files made
        // above come to be listed. The file source.mkv itself is not created.
        ui->SelectInTxtBox->setText(folder + QStringLiteral("/source.mkv"));

        // The timer below looks for child widgets by object name, and these exist only in Qt's own
        // dialog, not in a native one.
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QStringList filters;
        QStringList listed;
        // Queued before the click because click() does not return until the dialog has closed. The
        // captured locals are still alive when this runs, for the same reason.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            filters = dialog->nameFilters();
            auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
            QVERIFY(view);
            auto names = [view] {
                QStringList shown;
                for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                    shown << view->model()->index(row, 0, view->rootIndex()).data().toString();
                return shown;
            };
            // The dialog's file model reads the folder in the background, so the rows appear after
            // a delay. QTRY_VERIFY keeps events running until they do.
            QTRY_VERIFY(!names().isEmpty());
            listed = names();
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(typed);
            // QFileDialog::accept() is protected, so it is invoked by name through the meta-object
            // system.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        ui->SaveOutBttn->click();
        QCOMPARE(filters, QStringList{QStringLiteral("Supported extensions (%1)").arg(patterns.join(' '))});
        // With encoder 4 the list shows b.webm, and with the other encoders used here a.mp4. The
        // file notes.txt matches no container and must be filtered out in every row.
        QVERIFY2(listed.contains(encoder == 4 ? "b.webm" : "a.mp4"), qPrintable(listed.join(',')));
        QVERIFY(!listed.contains("notes.txt"));
        QCOMPARE(containers->currentText(), selected);
        // Job creation adds the selected container to the output line.
        QCOMPARE(ui->SaveOutTxtBox->text() + outputContainer(ui),
                 QDir::toNativeSeparators(folder + QLatin1Char('/') + output));
        // Reads the path again through the options a job is made from, so that the window's text
        // and the job's output file cannot drift apart unnoticed.
        QCOMPARE(outputFile(readJobOptions(window()).paths, 0),
                 QDir::toNativeSeparators(folder + QLatin1Char('/') + output));
    }

    // Choosing a file that exists already asks nothing in the dialog: "Add
    // job" asks about it once, with the program's own overwrite question.
    void anExistingFileIsNotAskedAboutInTheDialog()
    {
        MainWindowUi *ui = window()->ui;
        const QString folder = f.home->path() + QStringLiteral("/videos");
        QVERIFY(QDir().mkpath(folder));
        QFile existing(folder + QStringLiteral("/a.mp4"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        ui->VideoEncDD->setCurrentIndex(0);
        outputContainerBox(ui)->setCurrentText(QStringLiteral(".mp4"));
        ui->SelectInTxtBox->setText(folder + QStringLiteral("/source.mkv"));

        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        // A question of the dialog's own, should one come, is noted and
        // answered Yes so that the dialog ends.
        QStringList asked;
        // Polls every 10 ms, also while the dialog's nested event loop runs. A question opened on
        // top of the dialog would be the active modal widget, so the cast tells it from the file
        // dialog itself.
        QTimer questions;
        connect(&questions, &QTimer::timeout, [&asked] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                asked << box->text();
                box->button(QMessageBox::Yes)->click();
            }
        });
        questions.start(10);
        bool dontConfirm = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // Read while the dialog is open. With the empty list of questions it shows both that
            // the option is set and that nothing was asked.
            dontConfirm = dialog->testOption(QFileDialog::DontConfirmOverwrite);
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(QStringLiteral("a.mp4"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        ui->SaveOutBttn->click();
        questions.stop();
        QCOMPARE(asked, QStringList());
        QVERIFY(dontConfirm);
        QCOMPARE(ui->SaveOutTxtBox->text() + outputContainer(ui),
                 QDir::toNativeSeparators(existing.fileName()));
    }

    void generatedNameFollowsTheBox()
    {
        MainWindowUi *ui = window()->ui;
        ui->SelectInTxtBox->setText(QStringLiteral("/videos/clip.mkv"));
        ui->GenerateOutCB->setChecked(true);
        // The line holds the name without a container: "clip.mkv" becomes "clip-mvtx". While names
        // are generated the button for choosing an output is disabled, and unchecking the box
        // empties the line and enables the button again.
        QCOMPARE(ui->SaveOutTxtBox->text(), QStringLiteral("/videos/clip-mvtx"));
        QVERIFY(!ui->SaveOutBttn->isEnabled());
        QCOMPARE(readSetting("genout").toBool(), true);
        ui->GenerateOutCB->setChecked(false);
        QVERIFY(ui->SaveOutTxtBox->text().isEmpty());
        QVERIFY(ui->SaveOutBttn->isEnabled());
        QCOMPARE(readSetting("genout").toBool(), false);
        // With no input the line stays empty.
        ui->SelectInTxtBox->clear();
        ui->GenerateOutCB->setChecked(true);
        QVERIFY(ui->SaveOutTxtBox->text().isEmpty());
    }

    void sampleAndGeneratedNameExcludeEachOther()
    {
        MainWindowUi *ui = window()->ui;
        // The sample is on (its clip need not exist for this): generating
        // names is refused and nothing is stored.
        ui->SampleVidCB->blockSignals(true);
        // With signals blocked the box changes state without its handler running, so no clip is
        // looked up and no message appears before the step under test.
        ui->SampleVidCB->setChecked(true);
        ui->SampleVidCB->blockSignals(false);
        ui->GenerateOutCB->setChecked(true);
        QVERIFY(!ui->GenerateOutCB->isChecked());
        QCOMPARE(f.hooks->boxTexts(), QStringList({"You cannot automatically generate the output file name while the sample video is being used."}));
        // isValid() is stricter than reading false: it shows that the key was not written at all,
        // as a stored false would still be valid.
        QVERIFY(!readSetting("genout").isValid());
        QVERIFY(ui->SampleVidCB->isChecked());
        // The other way round.
        ui->SampleVidCB->blockSignals(true);
        ui->SampleVidCB->setChecked(false);
        ui->SampleVidCB->blockSignals(false);
        ui->GenerateOutCB->setChecked(true);
        // Drops what was recorded in the first half, so that the comparison below sees just the
        // message of the second refusal.
        clearRecordedMessageBoxes();
        ui->SampleVidCB->setChecked(true);
        QVERIFY(!ui->SampleVidCB->isChecked());
        QVERIFY(ui->GenerateOutCB->isChecked());
        QCOMPARE(f.hooks->boxTexts(), QStringList({"The sample video file cannot be used while the output file name is being automatically generated."}));
        QCOMPARE(f.hooks->boxes().size(), 1);
    }

    // Takes one of two paths, depending on whether the clip exists at sampleClipPath(). With the
    // clip, checking the box puts its path in the input line and locks the input button until the
    // box is unchecked. Without it, the box unchecks itself after a log line and one message.
    // Either way the old input path is gone at the end.
    void sampleClip()
    {
        MainWindowUi *ui = window()->ui;
        ui->SelectInTxtBox->setText(QStringLiteral("/videos/old.mkv"));
        if (QFile::exists(sampleClipPath())) {
            // The staged clip is loaded and probed with the real ffprobe.
            ui->SampleVidCB->setChecked(true);
            QCOMPARE(ui->SelectInTxtBox->text(), sampleClipPath());
            QVERIFY(!ui->SelectInBttn->isEnabled());
            QVERIFY(f.hooks->boxes().isEmpty());
            // Waits up to ten seconds for the probe to end, signalled by probeProcess becoming
            // null, before the box is unchecked.
            QTRY_VERIFY_WITH_TIMEOUT(!window()->loader->probeProcess, 10000);
            ui->SampleVidCB->setChecked(false);
            QVERIFY(ui->SelectInBttn->isEnabled());
            QVERIFY(ui->SelectInTxtBox->text().isEmpty());
            return;
        }
        ui->SampleVidCB->setChecked(true);
        QVERIFY(startupwindow::logLines(*window()).contains("Error: unable to load sample video."));
        QCOMPARE(f.hooks->boxTexts(),
                 QStringList({QStringLiteral("The sample video file is either missing or does not exist in \"%1\"").arg(sampleClipPath())}));
        QVERIFY(!ui->SampleVidCB->isChecked());
        QVERIFY(ui->SelectInTxtBox->text().isEmpty());
        QVERIFY(ui->SelectInBttn->isEnabled());
    }

    void pagesAndFolders_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("button");
        // clang-format off
        QTest::newRow("video channel") << "youClick" << "YoutubeBttn";
        QTest::newRow("chat") << "disClick" << "DiscordBttn";
        QTest::newRow("photos") << "igClick" << "InstaBttn";
        QTest::newRow("donate 1") << "donatePellwyn" << "DonateToPellwynBttn";
        QTest::newRow("donate 2") << "donateTarquo" << "DonateToTarquoBttn";
        QTest::newRow("logs folder") << "openLogs" << "LogsDirBttn";
        QTest::newRow("licenses") << "licenseBttn" << "LicensesBttn";
        // clang-format on
    }
    void pagesAndFolders()
    {
        QFETCH(QString, button);
        auto *b = window()->findChild<QPushButton *>(button);
        QVERIFY(b);
        b->click();
        // Exactly one address per click; the check also guards the access to element 0 below.
        QCOMPARE(f.hooks->urls.size(), 1);
        const QUrl url = f.hooks->urls[0];
        if (button == QLatin1String("LogsDirBttn")) {
            QCOMPARE(url, QUrl::fromLocalFile(platform::dataFolder()));
        } else if (button == QLatin1String("LicensesBttn")) {
            QCOMPARE(url, QUrl::fromLocalFile(platform::appPath("\\licenses")));
            // The staged application folder has it.
            QVERIFY(QFileInfo(url.toLocalFile()).isDir());
        } else {
            // Checks the scheme alone, so a page's address can change without this test failing.
            QCOMPARE(url.scheme(), QStringLiteral("https"));
        }
    }

    void f1OpensTheSupportPage()
    {
        window()->show();
        // Key events reach the window's shortcuts only once it is shown and active, so the test
        // waits for exposure before sending F1.
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        window()->activateWindow();
        QTest::keyClick(window(), Qt::Key_F1);
        QCOMPARE(f.hooks->urls, QList<QUrl>({QUrl(supportPageUrl())}));
    }

    void cancelledOutputDialogKeepsThePath()
    {
        MainWindowUi *ui = window()->ui;
        ui->SaveOutTxtBox->setText(QStringLiteral("/out/kept"));
        // Each call arms a single shot, so it is needed again before every click. By the time it
        // fires, the click has entered the dialog's event loop. If no file dialog is active, the
        // cast gives null and nothing is rejected.
        auto cancel = [] {
            QTimer::singleShot(50, [] {
                if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
                    d->reject();
            });
        };
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        cancel();
        ui->SaveOutBttn->click();
        QCOMPARE(ui->SaveOutTxtBox->text(), QStringLiteral("/out/kept"));
        // Second case: an empty line must stay empty after cancelling, not pick up a folder or a
        // bare extension.
        ui->SaveOutTxtBox->clear();
        cancel();
        ui->SaveOutBttn->click();
        QVERIFY(ui->SaveOutTxtBox->text().isEmpty());
    }

private:
    startupwindow::Fixture f;
    // Returns a borrowed pointer: get() leaves ownership with the smart pointer, so tests must not
    // delete the window or keep the pointer past cleanup().
    Morvantix *window() const { return f.window.get(); }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestLinks)
#include "tst_links.moc"
