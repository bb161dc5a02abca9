#include "resources/ControlIds.h"

#include "FakeShell.h"
#include "TerminalFixture.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>


using namespace ids::mainwin;

// The window's parameter tools against the virtual drive: the drive's block
// saved to a file, compared with one, and written from it.
namespace {

struct Tools : WindowFixture<VirtualDrive, 0> {
    QTemporaryDir folder;
    FakeShell shell;

    explicit Tools(const QStringList& drive = {}) : WindowFixture(drive)
    {
        QTRY_COMPARE(dialog->findChild<QLineEdit*>(QString::number(ids::motion::kMoveSpeed))->text(), QStringLiteral("1000"));
    }
    // A tool from the menu, to its end: the drive's answer read, the file
    // written or the compare window shown.
    void Trigger(int command) const
    {
        dialog->findChild<QAction*>(QString::number(command))->trigger();
        WaitForDialogues(*dialog);
    }
    QString Status() const { return Item<QLabel>(kStatus)->text(); }
    QByteArray Received() const { return peer.ReadRecord(QStringLiteral("received.bin")); }
};

// The compare window the window shows, once it does.
QDialog* CompareWindow()
{
    auto* compare = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return compare && compare->objectName() == QLatin1String("compare") ? compare : nullptr;
}

// A file like the drive's block but for PN11.
QString EditedFile(const Tools& tools, const QString& value)
{
    tools.Trigger(32900);
    QString file = QString::fromLatin1(ReadTestFile(tools.shell.chosenFile));
    file.replace(QRegularExpression(QStringLiteral("\r\nPN11=(\\d+)\r\n")), QStringLiteral("\r\nPN11=%1\r\n").arg(value));
    return WriteTestFile(tools.folder, QStringLiteral("edited.txt"), file.toLatin1());
}


}  // namespace

class TestParameterTools : public QObject {
    Q_OBJECT

private slots:
    // The drive's block, asked for when saving, goes to the file as the drive sent it.
    void savesTheDrivesParameters()
    {
        Tools tools;
        tools.shell.chosenFile = tools.folder.filePath(QStringLiteral("drive.txt"));
        tools.Trigger(32900);
        QCOMPARE(tools.shell.requests.size(), 1);
        QVERIFY(tools.shell.requests[0].save);
        const QByteArray saved = ReadTestFile(tools.shell.chosenFile);
        QVERIFY(saved.startsWith("{\r\nPN1="));
        QVERIFY(saved.contains("\r\nPN10=1000\r\n"));
        QVERIFY(saved.endsWith("\r\nPN82=00000\r\n}\r\n") || saved.endsWith("}\r\n"));
        QVERIFY2(tools.Status().contains(tools.shell.chosenFile), qPrintable(tools.Status()));
    }

    // Compared with a file that differs in one setting, the table shows it;
    // written, the drive takes the file's value and nothing differs.
    void comparesAndWritesTheFile()
    {
        Tools tools;
        tools.shell.chosenFile = tools.folder.filePath(QStringLiteral("drive.txt"));
        tools.Trigger(32900);
        QString file = QString::fromLatin1(ReadTestFile(tools.shell.chosenFile));
        const QRegularExpression acceleration(QStringLiteral("\r\nPN11=(\\d+)\r\n"));
        const QString onTheDrive = acceleration.match(file).captured(1);
        QVERIFY(!onTheDrive.isEmpty() && onTheDrive != QLatin1String("777"));
        file.replace(acceleration, QStringLiteral("\r\nPN11=777\r\n"));
        QFile edited(tools.shell.chosenFile);
        QVERIFY(edited.open(QIODevice::WriteOnly));
        edited.write(file.toLatin1());
        edited.close();

        tools.Trigger(32901);
        QTRY_VERIFY(CompareWindow());
        QDialog* compare = CompareWindow();
        auto* table = compare->findChild<QTableWidget*>(QStringLiteral("differences"));
        QStringList before;
        for (int column = 0; column < 4; ++column)
            before << table->item(0, column)->text();
        before << QString::number(table->rowCount());
        compare->findChild<QPushButton*>(QStringLiteral("write"))->click();
        WaitForDialogues(*tools.dialog);
        const QString after = QString::number(table->rowCount());
        const QString summary = compare->findChild<QLabel*>(QStringLiteral("summary"))->text();
        compare->accept();
        QCOMPARE(before, (QStringList{"PN11", "加速度", onTheDrive, "777", "1"}));
        QCOMPARE(after, QStringLiteral("0"));
        QVERIFY2(summary.contains(QStringLiteral("全部相同")), qPrintable(summary));
        QVERIFY2(tools.Status().contains(QStringLiteral("讀回驗證")), qPrintable(tools.Status()));
        QVERIFY(tools.peer.ReadRecord(QStringLiteral("parameters.bin")).contains("\r\nPN11=777\r\n"));
    }

    // What the drive holds now is saved, not what the pages read before:
    // a value written meanwhile is in the file.
    void savesWhatTheDriveHoldsNow()
    {
        Tools tools;
        const qsizetype before = tools.Received().size();
        tools.dialog->SendCommand(QStringLiteral("PN11=300"));
        tools.shell.chosenFile = tools.folder.filePath(QStringLiteral("drive.txt"));
        tools.Trigger(32900);
        QVERIFY(ReadTestFile(tools.shell.chosenFile).contains("\r\nPN11=300\r\n"));
        QCOMPARE(tools.Received().mid(before), QByteArray("PN11=300\r\nULC\r\n"));
    }

    // The drive's answer is saved only when it is a block of parameters.
    void savesOnlyABlockOfParameters_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("says");  // empty: saved
        QTest::newRow("a NUL in a value") << QByteArray("{\r\nPN1=1") + '\0' + "\r\n}\r\n" << "不是文字檔";
        QTest::newRow("no parameters") << QByteArray("{\r\n}\r\n") << "參數區塊是空的";
        QTest::newRow("a stray brace after it") << QByteArray("{\r\nPN1=5\r\n}\r\n{") << "";
    }
    void savesOnlyABlockOfParameters()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, says);
        TerminalFixture test;
        FakeShell shell;
        QTemporaryDir folder;
        shell.chosenFile = folder.filePath(QStringLiteral("drive.txt"));
        test.peer.SetResponder([answer](const QByteArray& piece) { return piece == "ULC\r\n" ? answer : QByteArray(); });
        test.dialog->findChild<QAction*>(QStringLiteral("32900"))->trigger();
        WaitForDialogues(*test.dialog);
        const QString status = test.Item<QLabel>(kStatus)->text();
        if (says.isEmpty()) {
            QCOMPARE(ReadTestFile(shell.chosenFile), QByteArray("{\r\nPN1=5\r\n}\r\n"));
            return;
        }
        QVERIFY2(status.contains(says), qPrintable(status));
        QVERIFY(shell.requests.isEmpty());
        QVERIFY(!QFile::exists(shell.chosenFile));
    }

    // Escape, the close box or "關閉" while the file is being written stop
    // the write at its next step, with nothing more sent; the window stays
    // to show how it ended.
    void theWriteCanBeStopped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close box") << "close box";
        QTest::newRow("close button") << "close button";
    }
    void theWriteCanBeStopped()
    {
        QFETCH(QString, how);
        Tools tools({QStringLiteral("--reply-delay"), QStringLiteral("300")});
        tools.shell.chosenFile = tools.folder.filePath(QStringLiteral("drive.txt"));
        tools.shell.chosenFile = EditedFile(tools, QStringLiteral("777"));
        const qsizetype before = tools.Received().size();
        tools.Trigger(32901);
        QTRY_VERIFY(CompareWindow());
        QDialog* compare = CompareWindow();
        QTimer stop;
        QObject::connect(&stop, &QTimer::timeout, [&] {
            if (!tools.Received().mid(before).contains("DLC\r\n"))
                return;
            stop.stop();
            if (how == QLatin1String("escape"))
                QTest::keyClick(compare, Qt::Key_Escape);
            else if (how == QLatin1String("close box"))
                compare->close();
            else
                compare->findChild<QPushButton*>(QStringLiteral("close"))->click();
        });
        stop.start(5);
        compare->findChild<QPushButton*>(QStringLiteral("write"))->click();
        WaitForDialogues(*tools.dialog);
        QVERIFY(!stop.isActive());
        const QString summary = compare->findChild<QLabel*>(QStringLiteral("summary"))->text();
        QVERIFY(compare->isVisible());
        compare->accept();
        QVERIFY2(summary.contains(QStringLiteral("已取消")), qPrintable(summary));
        // A barrier: once the drive has it, everything sent before has arrived.
        tools.dialog->SendCommand(QStringLiteral("?VER"));
        QTRY_VERIFY(tools.Received().endsWith("?VER\r\n"));
        const QByteArray after = tools.Received().mid(before);
        QVERIFY2(after.startsWith("ULC\r\nDLC\r\n") && !after.contains("SAVE C") && !after.contains("PN11=777"), after.constData());
    }

    // The compare window closed while its write runs: the write goes on to
    // its end, and the page shown asks the drive again once it has.
    void aWriteWhoseWindowClosedStillRereadsThePage()
    {
        Tools tools;
        tools.shell.chosenFile = tools.folder.filePath(QStringLiteral("drive.txt"));
        tools.shell.chosenFile = EditedFile(tools, QStringLiteral("777"));
        tools.Trigger(32901);
        QTRY_VERIFY(CompareWindow());
        const qsizetype before = tools.Received().size();
        QDialog* compare = CompareWindow();
        compare->findChild<QPushButton*>(QStringLiteral("write"))->click();
        compare->accept();
        WaitForDialogues(*tools.dialog);
        QTRY_COMPARE(tools.Received().mid(before).count("ULC\r\n"), 2);  // the read back, then the page's
        QVERIFY(tools.Received().mid(before).startsWith("DLC\r\n"));
        QTRY_COMPARE(tools.dialog->findChild<QLineEdit*>(QString::number(ids::motion::kMoveSpeed))->text(), QStringLiteral("1000"));
    }

    // A parameter line without the surrounding braces is not taken as a block. The refusal is one
    // shell message, and the unchanged size of the drive's received record shows that nothing was
    // sent to it.
    void aFileThatIsNoBlockIsRefused()
    {
        Tools tools;
        tools.shell.chosenFile = tools.folder.filePath(QStringLiteral("notes.txt"));
        QFile notes(tools.shell.chosenFile);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("PN10=5\r\n");
        notes.close();
        const qsizetype before = tools.peer.ReadRecord(QStringLiteral("received.bin")).size();
        tools.Trigger(32901);
        QCOMPARE(tools.shell.messages.size(), 1);
        QVERIFY(tools.shell.messages[0].contains(QStringLiteral("沒有參數區塊")));
        QCOMPARE(tools.peer.ReadRecord(QStringLiteral("received.bin")).size(), before);
    }
};

KORVANT_TEST_MAIN(TestParameterTools)
#include "tst_parameter_tools.moc"
