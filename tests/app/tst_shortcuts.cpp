#include "app/CEditStrHex.h"
#include "app/CPELRIXDlg.h"
#include "app/CReceiveView.h"
#include "platform/TemplateBuilder.h"
#include "resources/ControlIds.h"
#include "serial/CSerialPortBase.h"
#include "serial/PortMap.h"

#include "FakeShell.h"
#include "PtyPeer.h"
#include "TestMain.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>

using namespace ids::mainwin;

namespace {

// The keys of the window's menu entries, by entry.
QMap<QString, QKeySequence> MenuKeys(const CPELRIXDlg& window)
{
    QMap<QString, QKeySequence> keys;
    for (QAction* action : window.findChildren<QAction*>()) {
        if (!action->shortcut().isEmpty())
            keys.insert(action->objectName(), action->shortcut());
    }
    return keys;
}

// Whether `widget` takes the key for itself when it has the focus: Qt asks
// it first, and a key it takes is no shortcut there.
bool TakesKey(QWidget* widget, const QKeySequence& key)
{
    const QKeyCombination combination = key[0];
    QKeyEvent event(QEvent::ShortcutOverride, combination.key(), combination.keyboardModifiers());
    event.ignore();
    QCoreApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

}  // namespace

class TestShortcuts : public QObject {
    Q_OBJECT

private slots:
    // Each key is on the menu entry it stands for, so the menus show it;
    // none is one the window's edits, the send box or the receive view take
    // for themselves, nor Enter, Escape, Up or Down, which the window and
    // its pages handle. Escape is shown on the entry that stops a dialogue.
    void keysAreOnTheirEntriesAndFree()
    {
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=/dev/ttyKorvantMissing"), {}, nullptr);
        CPELRIXDlg window;
        const QMap<QString, QKeySequence> expected{
            {QStringLiteral("32940"), QKeySequence(QStringLiteral("Ctrl+O"))},  // 開啟通訊埠 / 關閉通訊埠
            {QStringLiteral("32941"), QKeySequence(QStringLiteral("Ctrl+L"))},  // 清除接收區
            {QStringLiteral("32773"), QKeySequence(QStringLiteral("Ctrl+S"))},  // 接收資料
            {QStringLiteral("32920"), QKeySequence(QStringLiteral("Ctrl+R"))},  // 開始記錄…
            {QStringLiteral("32922"), QKeySequence(QStringLiteral("Ctrl+Shift+R"))},  // 停止記錄
            {QStringLiteral("32772"), QKeySequence(QStringLiteral("Ctrl+Q"))},  // 離開
        };
        const QMap<QString, QKeySequence> keys = MenuKeys(window);
        QCOMPARE(keys, expected);
        QVERIFY(window.findChild<QAction*>(QStringLiteral("32943"))->text().endsWith(QStringLiteral("\tEsc")));

        QList<QWidget*> editors{&window.SendBox(), &window.ReceiveView(), Control(&window, kAutoSendPeriod)};
        for (QLineEdit* edit : window.findChild<QWidget*>(QStringLiteral("104"))->findChildren<QLineEdit*>())
            editors << edit;
        for (QLineEdit* edit : window.findChild<QWidget*>(QStringLiteral("108"))->findChildren<QLineEdit*>())
            editors << edit;
        const QList<QKeySequence> handled{QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter),
                                          QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Up),
                                          QKeySequence(Qt::Key_Down)};
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            QVERIFY2(!handled.contains(it.value()), qPrintable(it.key()));
            for (QWidget* editor : editors)
                QVERIFY2(!TakesKey(editor, it.value()), qPrintable(it.key() + QLatin1Char(' ') + editor->metaObject()->className()));
            bool inAMenu = false;
            for (QObject* object : window.findChild<QAction*>(it.key())->associatedObjects())
                inAMenu = inAMenu || qobject_cast<QMenu*>(object);
            QVERIFY2(inAMenu, qPrintable(it.key()));
        }
        // The edits do take their own keys: the check above can see one.
        QVERIFY(TakesKey(&window.SendBox(), QKeySequence::SelectAll));
    }

    // The keys do what their entries do, wherever the focus is in the
    // window, and what the send box holds stays as typed.
    void keysDoWhatTheirEntriesDo_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("the send box") << QStringLiteral("send box");
        QTest::newRow("the receive view") << QStringLiteral("receive view");
        QTest::newRow("an edit of the Modbus page") << QStringLiteral("page edit");
    }
    void keysDoWhatTheirEntriesDo()
    {
        QFETCH(QString, focus);
        PtyPeer peer;
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + peer.SlavePath(), {}, nullptr);
        QTemporaryDir files;
        FakeShell shell;
        CPELRIXDlg window;
        // On the Modbus page opening the port sends nothing: the line shows
        // that nothing typed went out.
        Control<QTabBar>(&window, kTabs)->setCurrentIndex(4);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        CEditStrHex& sendBox = window.SendBox();
        QTest::keyClicks(&sendBox, QStringLiteral("PN1"));
        QWidget* target = focus == QLatin1String("send box")       ? static_cast<QWidget*>(&sendBox)
                          : focus == QLatin1String("receive view") ? static_cast<QWidget*>(&window.ReceiveView())
                                                                   : window.findChild<QWidget*>(QStringLiteral("107"))
                                                                         ->findChild<QLineEdit*>();
        QVERIFY(target);
        target->setFocus();
        const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
            QTest::keyClick(target, key, modifiers);
        };

        press(Qt::Key_O);
        QVERIFY(window.SerialPort().IsOpen());
        QCOMPARE(Control<QPushButton>(&window, kOpenClose)->text(), QStringLiteral("關閉"));
        QVERIFY(peer.Send("abc"));
        QTRY_COMPARE(window.ReceiveView().toPlainText(), QStringLiteral("abc"));
        press(Qt::Key_L);
        QCOMPARE(window.ReceiveView().toPlainText(), QString());

        shell.chosenFile = files.filePath(QStringLiteral("Receive.txt"));
        press(Qt::Key_S);
        QCOMPARE(shell.requests.size(), 1);
        QCOMPARE(shell.requests[0].proposedName, QStringLiteral("Receive.txt"));
        shell.chosenFile = files.filePath(QStringLiteral("session.log"));
        press(Qt::Key_R);
        QCOMPARE(shell.requests.size(), 2);
        QVERIFY(shell.requests[1].filter.contains(QStringLiteral("*.log")));
        QVERIFY(window.findChild<QAction*>(QStringLiteral("32922"))->isEnabled());
        press(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!window.findChild<QAction*>(QStringLiteral("32922"))->isEnabled());

        press(Qt::Key_O);
        QVERIFY(!window.SerialPort().IsOpen());
        QCOMPARE(Control<QPushButton>(&window, kOpenClose)->text(), QStringLiteral("開啟"));
        QCOMPARE(sendBox.WindowText(), QStringLiteral("PN1"));
        QVERIFY(peer.Received().isEmpty());

        QSignalSpy finished(&window, &QDialog::finished);
        press(Qt::Key_Q);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!window.isVisible());
    }
};

KORVANT_TEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
