/*
 * Builds the real main window under a chosen locale, gathers the texts of its widgets as "path:
 * text" lines, and judges the list by language. An English list is searched for Chinese
 * characters; a Chinese one must equal the list of a second window built after the translations
 * are replaced by the written texts. Locale, translators and settings belong to the whole process,
 * so each test starts from the C locale and clears up after itself. The language must be installed
 * before a window is built and read. Downloads run against a virtual drive, with a fake shell
 * recording boxes, questions and file dialogs.
 */
#include "app/CAboutDlg.h"
#include "app/CNetworkPortsDlg.h"
#include "app/LanguageChoice.h"
#include "app/LanguageMenu.h"
#include "app/ProgramSettings.h"
#include "app/QtTranslation.h"
#include "pages/CDlgFwUpgrade.h"
#include "pages/CTabPage.h"
#include "platform/ComboList.h"
#include "platform/ProgramTranslation.h"
#include "platform/TabControl.h"
#include "resources/ControlIds.h"

#include "FakeShell.h"
#include "TerminalFixture.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QAbstractSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTranslator>

#include <qcustomplot.h>

using namespace ids::mainwin;

// The window in the language of its start: under an English locale every
// text it, its pages, its tools and the boxes of its dialogues show is
// English, none left in Chinese; under C and a Chinese locale each is the
// text the program is written with.
Q_DECLARE_METATYPE(Language)

namespace {

bool HasChinese(const QString& text)
{
    // The last range holds the full-width forms, so a stray full-width colon (U+FF1A) counts as
    // Chinese even between English words. An ideograph such as 語 (U+8A9E) falls in the first.
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF);
    });
}

QString WidgetName(const QWidget* widget)
{
    // Walks from the widget up to its outermost parent, putting each name in front, so the path
    // reads from the outside in. A widget without an object name goes by its class name.
    QStringList names;
    for (const QWidget* w = widget; w; w = w->parentWidget())
        names.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return names.join(u'/');
}

// Every text `top` and the widgets in it show: captions, titles, list
// entries, tab and table headings, cells, tooltips, hints, menus; each
// "where: text".
QStringList ShownTexts(QWidget* top)
{
    // Visibility is not asked: widgets on hidden pages and dialogues not yet shown are read too.
    // The order follows the widget tree, which lets two windows built alike be compared list
    // against list.
    QStringList texts;
    const auto add = [&](const QWidget* widget, const QString& text) {
        if (!text.isEmpty())
            texts << WidgetName(widget) + QStringLiteral(": ") + text;
    };
    // findChildren leaves out the widget it is called on, so `top` is put in front by hand.
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* widget : widgets) {
        // Only a window shows its title; on any other widget a title would be text nobody sees.
        if (widget->isWindow())
            add(widget, widget->windowTitle());
        add(widget, widget->toolTip());
        if (auto* label = qobject_cast<QLabel*>(widget))
            add(widget, label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            add(widget, button->text());
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            add(widget, group->title());
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            add(widget, edit->placeholderText());
        if (auto* spin = qobject_cast<QSpinBox*>(widget))
            add(widget, spin->prefix() + spin->suffix() + spin->specialValueText());
        // The joining space keeps the text from being empty, so each entry gives a line even when
        // it has neither text nor tooltip. The number of entries thus counts in a comparison as
        // well.
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                add(widget, combo->itemText(i) + u' ' + combo->itemData(i, Qt::ToolTipRole).toString());
        }
        if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(widget, tabs->tabText(i) + u' ' + tabs->tabToolTip(i));
        }
        if (auto* table = qobject_cast<QTableWidget*>(widget)) {
            for (int column = 0; column < table->columnCount(); ++column) {
                // A heading or cell that was never set has no item, and the pointer is null.
                if (QTableWidgetItem* heading = table->horizontalHeaderItem(column))
                    add(widget, heading->text());
                for (int row = 0; row < table->rowCount(); ++row) {
                    if (QTableWidgetItem* cell = table->item(row, column))
                        add(widget, cell->text() + u' ' + cell->toolTip());
                }
            }
        }
        if (auto* list = qobject_cast<QListWidget*>(widget)) {
            for (int row = 0; row < list->count(); ++row)
                add(widget, list->item(row)->text());
        }
        if (auto* plot = qobject_cast<QCustomPlot*>(widget))
            add(widget, plot->xAxis->label() + u' ' + plot->yAxis->label());
        // Menu entries are actions, not child widgets, so they are read here; a submenu is read by
        // calling this function again. A menu that is also a child of `top` is met twice, which
        // does no harm: both lists of a comparison repeat it, and Chinese() drops duplicates.
        for (const QAction* action : widget->actions()) {
            add(widget, action->text());
            if (action->menu())
                texts << ShownTexts(action->menu());
        }
    }
    return texts;
}

QStringList Chinese(const QStringList& texts)
{
    QStringList chinese;
    for (const QString& text : texts) {
        if (HasChinese(text))
            chinese << text;
    }
    // Texts polled every few milliseconds come many times over; one of each is enough for the
    // failure message. The same text in two widgets stays twice, as the paths differ.
    chinese.removeDuplicates();
    return chinese;
}

// A macro, so that a failing QVERIFY returns from the test itself and not from a helper. The empty
// list is refused because the collecting functions return one when a window or tool fails to
// appear, and it would otherwise pass as free of Chinese. `texts` is evaluated more than once:
// pass a variable, not a call that builds a window.
#define VERIFY_ENGLISH(texts)                                                                                          \
    do {                                                                                                               \
        const QStringList chinese = Chinese(texts);                                                                    \
        QVERIFY(!(texts).isEmpty());                                                                                   \
        QVERIFY2(chinese.isEmpty(), qPrintable(QStringLiteral("left in Chinese:\n") + chinese.join(u'\n')));           \
    } while (false)

// Every text the status line showed, a transfer's progress included, as
// long as it lives.
class StatusWatch {
public:
    explicit StatusWatch(const CPELRIXDlg& window)
    {
        // The label is looked up once and kept as a pointer, so the window must outlive the watch.
        // The connection ends with the timer, a member, and so never reaches a watch that is gone.
        QObject::connect(&m_timer, &QTimer::timeout, [this, label = Control<QLabel>(&window, kStatus)] {
            if (m_shown.isEmpty() || m_shown.constLast() != label->text())
                m_shown << label->text() + u' ' + label->toolTip();
        });
        // A poll, run by the event loop: a text replaced before the next tick is not seen, so the
        // result may differ between runs.
        m_timer.start(5);
    }
    QStringList Shown() const { return m_shown; }

private:
    QTimer m_timer;
    QStringList m_shown;
};

// The status history window's lines, read while it is open and closed.
QStringList StatusHistoryLines(CPELRIXDlg& window)
{
    QStringList lines;
    QTimer read;
    // The window is modal and trigger() does not return until it closes, so the reading is done by
    // a timer that fires in the meantime. It has to be started before the trigger.
    QObject::connect(&read, &QTimer::timeout, [&] {
        auto* history = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!history || history->objectName() != QLatin1String("statusHistory"))
            return;
        read.stop();
        // ShownTexts does not read a QPlainTextEdit, so the lines are taken from it separately
        // below. Dropping the time makes two runs comparable: "12:00:00.123  Ready" becomes
        // "Ready".
        lines = ShownTexts(history);
        // Each "hh:mm:ss.zzz  text": the text alone.
        for (const QString& line : history->findChild<QPlainTextEdit*>()->toPlainText().split(u'\n'))
            lines << line.section(QStringLiteral("  "), 1);
        // Closes the window, which lets the trigger below return.
        history->reject();
    });
    read.start(20);
    window.findChild<QAction*>(QStringLiteral("32911"))->trigger();
    return lines;
}

QByteArray HexFile(int records)
{
    // Intel HEX with four data bytes a record, at addresses 0, 4, 8 and so on, closed by the end
    // record. The address field has four digits, so `records` may be at most 16384.
    QByteArray hex;
    for (int record = 0; record < records; ++record) {
        QByteArray bytes =
            QByteArray::fromHex("04" + QByteArray::number(record * 4, 16).rightJustified(4, '0') + "0001020304");
        // The checksum is the two's complement of the byte sum, modulo 256. Record 1 is 04 00 04
        // 00 01 02 03 04, its sum 0x12, so EE follows: ":0400040001020304EE".
        quint8 sum = 0;
        for (char byte : bytes)
            sum += quint8(byte);
        hex += ":" + (bytes + char(-sum)).toHex().toUpper() + "\r\n";
    }
    return hex + ":00000001FF\r\n";
}

// The braces enclose the block that the case "parameter file without a block" leaves out.
const QByteArray kParameterFile = "{\r\nPN1=100\r\nPN66=3\r\nPN76=9\r\nPN10=1500\r\n}\r\n";

// The locale the program starts under, for the process.
void SetLocale(const QByteArray& lang, const QByteArray& languageList)
{
    // Both outrank LANG, so either one left over from the caller's environment would hide the
    // locale set here.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qputenv("LANG", lang);
    if (languageList.isEmpty())
        qunsetenv("LANGUAGE");
    else
        qputenv("LANGUAGE", languageList);
}

void RemoveTranslations()
{
    InstallProgramTranslation(Language::Chinese, {});
    // A QTranslator takes itself out of the application when it is destroyed, so deleting those
    // the application owns also uninstalls them.
    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>());
}

// The texts as the program is written, with Qt's own in Chinese: what the
// window showed before it spoke any other language.
void InstallWrittenTexts()
{
    // What InstallStarting put in goes first, so that the texts compared against do not depend on
    // the choice being tested.
    RemoveTranslations();
    QVERIFY(InstallQtTranslation(*QCoreApplication::instance(), Language::Chinese));
}

// Each page shown, the motor page's lists filled for every drive and motor,
// the port opened and closed, each tool's window and each dialog open.
QStringList WindowTexts()
{
    // A new window for each call: it is built with whatever translation is installed at that
    // moment.
    DriveFixture fixture;
    CPELRIXDlg& window = *fixture.dialog;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {};
    QStringList texts;
    auto* tabs = fixture.Item<TabControl>(kTabs);
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        WaitForDialogues(window);
        texts << ShownTexts(&window);
    }
    QWidget* motorPage = window.findChild<QWidget*>(QStringLiteral("106"));
    auto* models = Control<ComboList>(motorPage, ids::motor::kDriveModels);
    auto* types = Control<ComboList>(motorPage, ids::motor::kMotorTypes);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so it is
    // emitted by hand. The number of motor types is asked for only after the drive is activated,
    // so a list refilled for that drive is walked to its own end.
    for (int model = 0; model < models->count(); ++model) {
        models->setCurrentIndex(model);
        emit models->activated(model);
        for (int type = 0; type < types->count(); ++type) {
            types->setCurrentIndex(type);
            emit types->activated(type);
            texts << ShownTexts(motorPage);
        }
    }
    fixture.Item<QPushButton>(kOpenClose)->click();
    WaitForDialogues(window);
    texts << ShownTexts(&window);

    window.findChild<QAction*>(QStringLiteral("32930"))->trigger();
    window.findChild<QAction*>(QStringLiteral("32931"))->trigger();
    // The tools are looked up after their actions have been triggered. One that is missing empties
    // the whole result, which the tests take as a failure.
    for (QWidget* tool : {static_cast<QWidget*>(window.findChild<QDialog*>(QStringLiteral("modbusMaster"))),
                          static_cast<QWidget*>(window.findChild<QCustomPlot*>())}) {
        if (!tool)
            return {};
        // The plot is only a part of its window, so the reading starts from the window around it.
        texts << ShownTexts(tool->window());
    }
    // These dialogues are built but not run: their texts can be read without showing them, and no
    // modal loop has to be ended.
    CAboutDlg about(&window);
    texts << ShownTexts(&about);
    CNetworkPortsDlg network(&window);
    texts << ShownTexts(&network);
    CDlgFwUpgrade update(&window, &window);
    texts << ShownTexts(&update);
    texts << StatusHistoryLines(window);
    // The drive's device, a new one each run.
    return texts.replaceInStrings(PortDevice(fixture.peer), QStringLiteral("DEVICE"));
}

// What one download showed: its boxes, questions and file dialogs, the
// status texts it left in the history and, with `progress`, every status
// text while it ran.
struct DownloadShown {
    QStringList boxes;
    QStringList questions;
    // Holds the boxes and questions once more among everything else; this is the list that is
    // searched for Chinese or compared.
    QStringList texts;
};

// Its files, and the backups it keeps, in `folder`.
DownloadShown DownloadTexts(const QTemporaryDir& folder, const QString& dialogue, const QByteArray& file,
                            bool backupFails, bool progress)
{
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // For a backup that must fail, the data folder is a plain file, under which no folder can be
    // made.
    qputenv("XDG_DATA_HOME", QFile::encodeName(backupFails ? WriteTestFile(folder, QStringLiteral("not-a-folder"), "x")
                                                           : folder.path()));
    // Runs on the early returns too. Being declared before the fixture it is destroyed after it,
    // so the window still has the test's folder while it closes.
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", dataHome); });
    const bool firmware = dialogue == QLatin1String("firmware");
    WindowFixture<VirtualDrive, 0> fixture(firmware ? QStringList{QStringLiteral("--loader")} : QStringList{});
    CPELRIXDlg& window = *fixture.dialog;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {};
    FakeShell shell;
    shell.goOn = true;
    shell.chosenFile = WriteTestFile(folder, QStringLiteral("chosen.txt"), file);
    // Declared after the fixture, so the watch is gone before the window whose label it reads.
    std::optional<StatusWatch> status;
    if (progress)
        status.emplace(window);
    QStringList texts;
    QWidget* motionPage = window.findChild<QWidget*>(QStringLiteral("104"));
    if (dialogue == QLatin1String("parameters")) {
        Control<QPushButton>(motionPage, ids::motion::kDownloadParameters)->click();
    } else if (dialogue == QLatin1String("program")) {
        Control<QPushButton>(motionPage, ids::motion::kDownloadProgram)->click();
    } else if (firmware) {
        fixture.Item<QPushButton>(kOpenClose)->click();
        CDlgFwUpgrade update(&window, &window);
        QStringList labels;
        QTimer watch;
        // Reads the whole dialogue at each tick, repeats included; without `progress` the timer is
        // not started and `labels` stays empty.
        QObject::connect(&watch, &QTimer::timeout, [&] { labels << ShownTexts(&update); });
        if (progress)
            watch.start(5);
        // Set up before Start(), so that an update refused at once is counted as finished too.
        QSignalSpy finished(&update, &QDialog::finished);
        update.Start();
        if (!QTest::qWaitFor([&] { return !finished.isEmpty(); }, 60000))
            return {};
        texts << labels;
    } else if (dialogue == QLatin1String("motor")) {
        fixture.Item<TabControl>(kTabs)->setCurrentIndex(3);
        auto* page = window.findChild<CTabPage*>(QStringLiteral("106"));
        // The block a backup keeps.
        if (!QTest::qWaitFor([&] { return !page->StoredBlock().isEmpty(); }))
            return {};
        WaitForDialogues(window);
        // As in WindowTexts, activated is emitted by hand, since choosing an entry in code does
        // not do it.
        for (int id : {ids::motor::kDriveModels, ids::motor::kMotorTypes, ids::motor::kControlModes}) {
            auto* list = Control<ComboList>(page, id);
            list->setCurrentIndex(0);
            emit list->activated(0);
        }
        Control<QPushButton>(page, ids::motor::kSaveAndReboot)->click();
    } else {
        // The first action saves the parameters to the chosen file, replacing its contents; an
        // edited copy then becomes the choice for the comparison.
        window.findChild<QAction*>(QStringLiteral("32900"))->trigger();
        WaitForDialogues(window);
        QByteArray saved = ReadTestFile(shell.chosenFile);
        // Puts a 7 in front of the saved value, so that the file differs from the drive: 20
        // becomes 720. The line break in the pattern ties the match to the start of a line.
        saved.replace("\r\nPN11=", "\r\nPN11=7");
        shell.chosenFile = WriteTestFile(folder, QStringLiteral("edited.txt"), saved);
        QTimer write;
        QObject::connect(&write, &QTimer::timeout, [&] {
            auto* compare = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!compare || compare->objectName() != QLatin1String("compare"))
                return;
            // Stopped before the click, because the wait below turns the event loop and another
            // tick would enter this function again.
            write.stop();
            texts << ShownTexts(compare);
            compare->findChild<QPushButton*>(QStringLiteral("write"))->click();
            static_cast<void>(QTest::qWaitFor([&] { return !window.Busy(); }));
            // Read a second time, for the texts that change once the values are written.
            texts << ShownTexts(compare);
            compare->accept();
        });
        write.start(20);
        window.findChild<QAction*>(QStringLiteral("32901"))->trigger();
    }
    WaitForDialogues(window);
    texts << shell.messages << shell.questions << StatusHistoryLines(window);
    if (status)
        texts << status->Shown();
    // The fake shell shows no file dialog, so the filter and the proposed name are taken from the
    // request itself.
    for (const Shell::FileRequest& request : shell.requests)
        texts << request.filter + u' ' + request.proposedName;
    return {shell.messages, shell.questions, texts};
}

} // namespace

// Qt Test runs init() and cleanup() around every data row, so no row sees the locale, translators
// or settings of the one before.
class TestWindowLanguages : public QObject {
    Q_OBJECT

private slots:
    // QSettings derives its file from this name. It gives the tests a file of their own, which
    // cleanup() can delete without touching a user's settings.
    void initTestCase() { QCoreApplication::setOrganizationName(QStringLiteral("korvant-tests")); }
    void init() { SetLocale("C", {}); }
    void cleanup()
    {
        RemoveTranslations();
        QFile::remove(QSettings().fileName());
    }

    // English for an English locale and for any other but Chinese, and
    // where LANGUAGE puts English first; the texts as written under C,
    // whatever LANGUAGE says there, and under a Chinese locale.
    void eachTextOfTheWindowIsInTheStartingLanguage_data()
    {
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QByteArray>("languageList");
        QTest::addColumn<Language>("language");
        QTest::newRow("en_US") << QByteArray("en_US.UTF-8") << QByteArray() << Language::English;
        QTest::newRow("de_DE") << QByteArray("de_DE.UTF-8") << QByteArray() << Language::English;
        QTest::newRow("zh_TW, LANGUAGE=en") << QByteArray("zh_TW.UTF-8") << QByteArray("en:zh_TW") << Language::English;
        QTest::newRow("C") << QByteArray("C") << QByteArray() << Language::Chinese;
        QTest::newRow("C.UTF-8, LANGUAGE=en") << QByteArray("C.UTF-8") << QByteArray("en") << Language::Chinese;
        QTest::newRow("zh_TW") << QByteArray("zh_TW.UTF-8") << QByteArray() << Language::Chinese;
    }
    void eachTextOfTheWindowIsInTheStartingLanguage()
    {
        QFETCH(QByteArray, lang);
        QFETCH(QByteArray, languageList);
        QFETCH(Language, language);
        SetLocale(lang, languageList);
        // Must come before WindowTexts, which builds its window with the translation installed
        // here.
        QCOMPARE(LanguageChoice::InstallStarting(*QCoreApplication::instance(), ProgramSettings()), language);
        const QStringList texts = WindowTexts();
        if (language == Language::English) {
            VERIFY_ENGLISH(texts);
            return;
        }
        QVERIFY(!texts.isEmpty());
        InstallWrittenTexts();
        // Compares path, text and order, line by line. This works because the device name and the
        // history's times, which change from run to run, are left out.
        QCOMPARE(texts, WindowTexts());
    }

    // The boxes, questions, file dialogs and status texts of each download,
    // whether it goes through or is refused: English under en_US, and under
    // C and zh_TW the texts as written.
    void eachBoxOfADownloadIsInTheStartingLanguage_data()
    {
        QTest::addColumn<QString>("dialogue");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("backupFails");
        QTest::addColumn<QByteArray>("lang");
        const QByteArray en = "en_US.UTF-8";
        QTest::newRow("parameters") << "parameters" << kParameterFile << false << en;
        QTest::newRow("parameter file without a block") << "parameters" << QByteArray("PN10=5\r\n") << false << en;
        QTest::newRow("program") << "program" << QByteArray("MA 100\r\nMA 200\r\n") << false << en;
        // The length is given because a plain C string would end at the NUL, leaving only "MA".
        // That NUL is also how the test knows to expect a box.
        QTest::newRow("binary program file") << "program" << QByteArray("MA\0 100\r\n", 9) << false << en;
        QTest::newRow("firmware") << "firmware" << HexFile(20) << false << en;
        QTest::newRow("not a firmware file") << "firmware" << QByteArray(":nonsense\r\n") << false << en;
        QTest::newRow("motor setup") << "motor" << QByteArray() << false << en;
        QTest::newRow("motor setup, no backup") << "motor" << QByteArray() << true << en;
        QTest::newRow("compare and write") << "compare" << QByteArray() << false << en;
        QTest::newRow("binary program file, C")
            << "program" << QByteArray("MA\0 100\r\n", 9) << false << QByteArray("C");
        QTest::newRow("not a firmware file, zh_TW")
            << "firmware" << QByteArray(":nonsense\r\n") << false << QByteArray("zh_TW.UTF-8");
        QTest::newRow("motor setup, no backup, zh_TW") << "motor" << QByteArray() << true << QByteArray("zh_TW.UTF-8");
        QTest::newRow("compare and write, C") << "compare" << QByteArray() << false << QByteArray("C");
    }
    void eachBoxOfADownloadIsInTheStartingLanguage()
    {
        QFETCH(QString, dialogue);
        QFETCH(QByteArray, file);
        QFETCH(bool, backupFails);
        QFETCH(QByteArray, lang);
        SetLocale(lang, {});
        const Language language = LanguageChoice::InstallStarting(*QCoreApplication::instance(), ProgramSettings());
        const bool english = language == Language::English;
        // Confirms the row's locale led to the language its checks assume, before a long download
        // is run.
        QCOMPARE(english, lang.startsWith("en"));
        // The progress's texts only where they are checked for Chinese: how
        // many of them are seen is not the same from one run to the next.
        const QTemporaryDir folder;
        const DownloadShown shown = DownloadTexts(folder, dialogue, file, backupFails, english);
        // Each case came to its boxes: the firmware's ending or refusal, the
        // question a backup that cannot be kept asks.
        QCOMPARE(!shown.boxes.isEmpty(), dialogue == QLatin1String("firmware") || file.contains('\0'));
        // Only a backup that cannot be kept leads to a question; one in any other case is a
        // failure too.
        QCOMPARE(!shown.questions.isEmpty(), backupFails);
        if (english) {
            VERIFY_ENGLISH(shown.texts);
            return;
        }
        InstallWrittenTexts();
        // The same folder serves both runs, so a path in a text reads the same in each. Neither
        // run collects progress, as `english` is false here.
        QCOMPARE(shown.texts, DownloadTexts(folder, dialogue, file, backupFails, false).texts);
    }

    // The menu keeps the choice in the program's settings for the next
    // start, says so in the language chosen, and shows what is kept when it
    // is built again; a window without the settings keeps nothing.
    void theLanguageMenuKeepsTheChoice()
    {
        FakeShell shell;
        ProgramSettings settings;
        auto window = std::make_unique<CPELRIXDlg>();
        // Captures the pointer by reference, so after each new window it searches the current one.
        const auto action = [&](int id) { return window->findChild<QAction*>(QString::number(id)); };
        QVERIFY(action(LanguageMenu::kEnvironmentCommand)->isChecked());
        QCOMPARE(qobject_cast<QMenu*>(action(LanguageMenu::kEnglishCommand)->parent())->title(),
                 QStringLiteral("語言 (Language)"));
        // This window has not been given the settings, so the choice is neither stored nor
        // announced.
        action(LanguageMenu::kEnglishCommand)->trigger();
        QVERIFY(!settings.Value(QStringLiteral("language")).isValid());
        QVERIFY(shell.messages.isEmpty());

        window = std::make_unique<CPELRIXDlg>();
        window->KeepSettingsIn(settings);
        action(LanguageMenu::kEnglishCommand)->trigger();
        QCOMPARE(settings.Value(QStringLiteral("language")).toString(), QStringLiteral("en"));
        // The message is in English although the running program speaks Chinese: it follows the
        // language just chosen.
        QCOMPARE(shell.messages,
                 QStringList{QStringLiteral("The program speaks the chosen language from its next start.")});
        action(LanguageMenu::kChineseCommand)->trigger(); // what it speaks now: nothing to say
        QCOMPARE(settings.Value(QStringLiteral("language")).toString(), QStringLiteral("zh_TW"));
        QCOMPARE(shell.messages.size(), 1);
        action(LanguageMenu::kEnglishCommand)->trigger();
        QCOMPARE(shell.messages.size(), 2);

        // Stands for the next start: the new window has only the stored "en" to check its entry
        // by.
        window = std::make_unique<CPELRIXDlg>();
        window->KeepSettingsIn(settings);
        QVERIFY(action(LanguageMenu::kEnglishCommand)->isChecked());
        QVERIFY(!action(LanguageMenu::kEnvironmentCommand)->isChecked());
        action(LanguageMenu::kEnvironmentCommand)->trigger(); // the tests' locale is C: Chinese
        // Following the environment is kept as the absence of the entry, not as a value of its
        // own.
        QVERIFY(!settings.Value(QStringLiteral("language")).isValid());
        QCOMPARE(shell.messages.size(), 2);
    }
};

// The class with Q_OBJECT stands in a .cpp file, so moc's output has to be included below for it
// to link.
KORVANT_TEST_MAIN(TestWindowLanguages)
#include "tst_window_languages.moc"
