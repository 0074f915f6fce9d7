// Every text of the main window form fits its control at the form's fixed
// geometry, drawn with the font the program sets (and with each other font it
// would fall back to): labels, check boxes, radio buttons, push buttons,
// group box titles, tab titles and combo-box items. Line edits that the
// program fills show their value from its start.
#include "startupwindow.h"

#include "app/uifont.h"
#include "forms/mainwindowui.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// Texts that are allowed not to fit, each with its reason: none. Every text
// the form shows fits with the fonts of interfaceFontChoices(). Not measured
// at all: labels that show a picture instead of a text (the logo and the
// link and donation images), and texts the program puts into the value
// labels at run time (probe results), whose length depends on the source.
struct Exception
{
    const char *object;
    const char *text; // empty: every text of the object
    const char *reason;
};
const QList<Exception> kExceptions = {};

bool excepted(const QString &object, const QString &text)
{
    for (const Exception &e : kExceptions) {
        if (object == QLatin1String(e.object) && (!*e.text || text == QLatin1String(e.text)))
            return true;
    }
    return false;
}

// The measurement of one text against the room its control gives it.
struct Fit
{
    QString object;
    QString text;
    int needed = 0;
    int room = 0;
};

// The texts measured, each control's text once however often it was shown.
class Measure
{
public:
    void add(const QString &object, const QString &text, int needed, int room)
    {
        const QString key = object + QLatin1Char('\n') + text;
        if (m_seen.contains(key))
            return;
        m_seen.insert(key);
        if (needed > room && !excepted(object, text))
            m_cuts.append({object, text, needed, room});
    }
    int count() const { return int(m_seen.size()); }
    const QList<Fit> &cuts() const { return m_cuts; }
    void report() const
    {
        for (const Fit &cut : m_cuts)
            qWarning("%s \"%s\": %d px wide, room for %d", qPrintable(cut.object),
                     qPrintable(cut.text), cut.needed, cut.room);
    }

private:
    QSet<QString> m_seen;
    QList<Fit> m_cuts;
};

int textWidth(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(QString(line).remove(QLatin1Char('&'))));
    return widest;
}

// A label's own size hint is its text (plain or rich) plus margins and frame;
// a word-wrapped label must hold its lines in its height.
void measureLabel(QLabel *label, Measure *m)
{
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return;
    if (label->wordWrap())
        m->add(label->objectName(), label->text(), label->heightForWidth(label->width()),
               label->height());
    else
        m->add(label->objectName(), label->text(), label->sizeHint().width(), label->width());
}

// Check box, radio button or push button: the text and its icon within the
// contents rectangle the style draws them in (inside the frame, right of the
// indicator).
void measureButton(QAbstractButton *button, QStyle::SubElement contents, Measure *m)
{
    if (button->text().isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect room = button->style()->subElementRect(contents, &option, button);
    int needed = textWidth(button->fontMetrics(), button->text());
    if (!button->icon().isNull())
        needed += button->iconSize().width() + 4;
    m->add(button->objectName(), button->text(), needed, room.width());
}

// A group box title within the label rectangle the style gives it, which
// must itself lie inside the box.
void measureGroupBox(QGroupBox *box, Measure *m)
{
    if (box->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (box->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                     QStyle::SC_GroupBoxLabel, box);
    m->add(box->objectName(), box->title(), textWidth(box->fontMetrics(), box->title()),
           std::min(label.width(), box->width() - label.left()));
}

// Every item as the closed box shows it: drawn one pixel in from the edit
// field's left edge and clipped at its right edge (the arrow's side).
void measureComboBox(QComboBox *combo, Measure *m)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, combo);
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        if (text.isEmpty())
            continue;
        int needed = combo->fontMetrics().horizontalAdvance(text);
        if (!combo->itemIcon(i).isNull())
            needed += combo->iconSize().width() + 4;
        m->add(combo->objectName(), text, needed, field.width() - 1);
    }
}

// Each tab is as wide as its title and padding ask, and lies inside the bar
// (a bar too narrow for its tabs would scroll or squeeze them).
void measureTabs(QTabWidget *tabs, Measure *m)
{
    QTabBar *bar = tabs->tabBar();
    const int padding = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
        const QRect rect = bar->tabRect(i);
        m->add(tabs->objectName(), bar->tabText(i),
               bar->fontMetrics().horizontalAdvance(bar->tabText(i)) + padding,
               std::min(rect.width(), bar->width() - rect.left()));
    }
}

// Brings every page of every tab widget to the front once, outer pages
// first, so that each tab bar is laid out at its real width.
void showEveryPage(QTabWidget *tabs)
{
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        for (QTabWidget *inner : tabs->widget(i)->findChildren<QTabWidget *>())
            showEveryPage(inner);
    }
    tabs->setCurrentIndex(0);
}

void measureForm(QWidget *window, Measure *m, bool withTabs = true)
{
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (auto *label = qobject_cast<QLabel *>(w))
            measureLabel(label, m);
        else if (auto *check = qobject_cast<QCheckBox *>(w))
            measureButton(check, QStyle::SE_CheckBoxContents, m);
        else if (auto *radio = qobject_cast<QRadioButton *>(w))
            measureButton(radio, QStyle::SE_RadioButtonContents, m);
        else if (auto *push = qobject_cast<QPushButton *>(w))
            measureButton(push, QStyle::SE_PushButtonContents, m);
        else if (auto *box = qobject_cast<QGroupBox *>(w))
            measureGroupBox(box, m);
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            measureComboBox(combo, m);
        else if (auto *tabs = qobject_cast<QTabWidget *>(w); tabs && withTabs)
            measureTabs(tabs, m);
    }
}

// The form's own line edits (not the editors inside spin and combo boxes).
QList<QLineEdit *> formLineEdits(QWidget *window)
{
    QList<QLineEdit *> edits;
    for (QLineEdit *edit : window->findChildren<QLineEdit *>()) {
        if (edit->objectName().endsWith(QLatin1String("TxtBox")))
            edits << edit;
    }
    return edits;
}

} // namespace

// Set in the run of this program that sees none of the system's fonts.
const char *const kWithoutSystemFonts = "MORVANTIX_TEXTFIT_WITHOUT_SYSTEM_FONTS";

class TestTextFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_defaultFont = QApplication::font(); }
    void cleanup() { QApplication::setFont(m_defaultFont); }

    // The program's font comes from its resources; in the run without the
    // system's fonts, the system had no such font before they were loaded.
    void theProgramsFontComesFromItsResources()
    {
        if (interfaceFontChoices().isEmpty())
            QSKIP("the system's font is kept on this platform");
        const QString family = interfaceFontChoices().first().family;
        if (qEnvironmentVariableIsSet(kWithoutSystemFonts))
            QVERIFY(!QFontDatabase::families().contains(family));
        QVERIFY(loadEmbeddedFonts().contains(family));
        QVERIFY(applyInterfaceFont());
        QCOMPARE(QApplication::font().family(), family);
        QVERIFY(QFontDatabase::styles(family).contains(QStringLiteral("Bold")));
    }

    // The form's texts fit with the program's font however bare the
    // machine: this program runs its checks once more with fontconfig
    // pointed at an empty font folder.
    void everyTextFitsWithoutTheSystemsFonts()
    {
        if (qEnvironmentVariableIsSet(kWithoutSystemFonts))
            QSKIP("this is the run without them");
        QTemporaryDir bare;
        QVERIFY(bare.isValid());
        QVERIFY(QDir(bare.path()).mkpath(QStringLiteral("fonts")));
        QFile config(bare.filePath(QStringLiteral("fonts.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM "
                                    "\"fonts.dtd\">\n<fontconfig><dir>%1</dir><cachedir>%2"
                                    "</cachedir></fontconfig>\n")
                         .arg(bare.filePath(QStringLiteral("fonts")),
                              bare.filePath(QStringLiteral("cache")))
                         .toUtf8());
        config.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FONTCONFIG_FILE"), config.fileName());
        env.insert(QString::fromLatin1(kWithoutSystemFonts), QStringLiteral("1"));
        QProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList checks = {QStringLiteral("theProgramsFontComesFromItsResources"),
                                    QStringLiteral("everyTextFitsItsControl:the program's font"),
                                    QStringLiteral("lineEditsShowValuesFromTheirStart")};
        run.start(QCoreApplication::applicationFilePath(), checks);
        QVERIFY(run.waitForFinished(300000));
        const QString out = QString::fromLocal8Bit(run.readAll());
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(out));
        for (const char *passed : {"theProgramsFontComesFromItsResources()",
                                   "everyTextFitsItsControl(the program's font)",
                                   "lineEditsShowValuesFromTheirStart()"}) {
            QVERIFY2(out.contains(QStringLiteral("PASS   : TestTextFit::") + QLatin1String(passed)),
                     qPrintable(out));
        }
    }

    void everyTextFitsItsControl_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixelSize");
        // Empty: the font as the program sets it.
        QTest::newRow("the program's font") << QString() << 0;
        for (const InterfaceFont &f : interfaceFontChoices())
            QTest::newRow(qPrintable(f.family)) << f.family << f.pixelSize;
    }
    void everyTextFitsItsControl()
    {
        QFETCH(QString, family);
        QFETCH(int, pixelSize);
        if (family.isEmpty()) {
            QVERIFY2(applyInterfaceFont(),
                     "none of the program's fonts is installed (tools/install-deps.sh)");
        } else {
            if (!QFontDatabase::hasFamily(family))
                QSKIP("font not installed");
            QFont font(family);
            font.setPixelSize(pixelSize);
            QApplication::setFont(font);
        }
        QMainWindow window;
        MainWindowUi ui{};
        setupUi(&ui, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        showEveryPage(ui.Tabs);
        QCOMPARE(ui.SelectInTxtBox->font().family(), QApplication::font().family());

        Measure m;
        measureForm(&window, &m);
        // The whole form was measured.
        QVERIFY2(m.count() > 750, qPrintable(QString::number(m.count())));
        m.report();
        QCOMPARE(m.cuts().size(), 0);
    }

    // The texts that the control-state slots put into the form as the user
    // picks options: every item of every list chosen in turn, and every
    // check box switched, in the window as the program builds it.
    void textsTheOptionsShowFit()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        QVERIFY(applyInterfaceFont());
        auto w = startupwindow::makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        Measure m;
        measureForm(w.get(), &m, false);
        for (QComboBox *combo : w->findChildren<QComboBox *>()) {
            const int original = combo->currentIndex();
            for (int i = 0; i < combo->count(); ++i) {
                combo->setCurrentIndex(i);
                measureForm(w.get(), &m, false);
            }
            combo->setCurrentIndex(original);
        }
        for (QCheckBox *check : w->findChildren<QCheckBox *>()) {
            // The sample clip would be probed: a tool run, no text of its own.
            if (check == w->ui->SampleVidCB)
                continue;
            check->toggle();
            measureForm(w.get(), &m, false);
            check->toggle();
        }
        qInfo("%d texts measured", m.count());
        m.report();
        QCOMPARE(m.cuts().size(), 0);
    }

    void lineEditsShowValuesFromTheirStart()
    {
        QVERIFY(applyInterfaceFont());
        QMainWindow window;
        MainWindowUi ui{};
        setupUi(&ui, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The form's own value (HDR master display) is too long for its box.
        QVERIFY(ui.MasterDisplayTxtBox->fontMetrics().horizontalAdvance(ui.MasterDisplayTxtBox->text())
                > ui.MasterDisplayTxtBox->width());
        QCOMPARE(ui.MasterDisplayTxtBox->cursorPosition(), 0);

        const QString longPath = QStringLiteral("/home/user/Videos/a folder with a long name/"
                                                "another level of folders/the source clip.mkv");
        const QList<QLineEdit *> edits = formLineEdits(&window);
        QCOMPARE(edits.size(), 12);
        for (QLineEdit *edit : edits) {
            edit->setText(longPath);
            QVERIFY2(edit->cursorPosition() == 0, qPrintable(edit->objectName()));
            edit->setText(longPath + QStringLiteral("2"));
            QVERIFY2(edit->cursorPosition() == 0, qPrintable(edit->objectName()));
        }

        // What the user types stays where it is typed.
        QLineEdit *title = ui.AudioTitleTxtBox;
        title->setEnabled(true);
        title->clear();
        QTest::keyClicks(title, QStringLiteral("Commentary"));
        QCOMPARE(title->text(), QStringLiteral("Commentary"));
        QCOMPARE(title->cursorPosition(), 10);
    }

private:
    QFont m_defaultFont;
};

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
