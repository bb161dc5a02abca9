/*
 * Runs the main window's commands 32900 and 32901 against a virtual drive, with a fake shell
 * standing in for the file choice and message boxes. Command 32900 writes the drive's parameter
 * block to the file named in chosenFile, and 32901 reads that file and opens a modal comparison
 * whose write button sends the file's values to the drive. A test therefore has to set chosenFile
 * before it triggers a command. Results are read back from the file, the dialog, the shell's lists
 * and the records the drive keeps.
 */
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

    Tools()
    {
        // Holds each test back until the drive's value has reached the window, so a command is not
        // triggered before the parameters have arrived.
        QTRY_COMPARE(dialog->findChild<QLineEdit*>(QString::number(ids::motion::kMoveSpeed))->text(), QStringLiteral("1000"));
    }
    // An action's object name is its command number in decimal, so 32900 is looked up as "32900".
    // The result is used unchecked, so the number must belong to an existing action.
    void Trigger(int command) const { dialog->findChild<QAction*>(QString::number(command))->trigger(); }
    QString Status() const { return Item<QLabel>(kStatus)->text(); }
};


}  // namespace

class TestParameterTools : public QObject {
    Q_OBJECT

private slots:
    // The block the pages received goes to the file as the drive sent it.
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
        // If the drive already held 777, the edit below would change nothing and the table would
        // have no row to show.
        QVERIFY(!onTheDrive.isEmpty() && onTheDrive != QLatin1String("777"));
        // The pattern also consumes the line ends on both sides, so the replacement puts them
        // back; otherwise PN11 would run into its neighbours.
        file.replace(acceleration, QStringLiteral("\r\nPN11=777\r\n"));
        QFile edited(tools.shell.chosenFile);
        QVERIFY(edited.open(QIODevice::WriteOnly));
        edited.write(file.toLatin1());
        // Closing flushes the text to disk before the command reads the file.
        edited.close();

        QStringList before;
        QStringList after;
        QString summary;
        QTimer watch;
        // Trigger does not return while the modal comparison is open, so this timer plays the user
        // from inside the dialog's event loop.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* compare = QApplication::activeModalWidget();
            // Ticks before the dialog appears are ignored, and a filled list marks the work as
            // done, so a later tick cannot write twice.
            if (!compare || compare->objectName() != QLatin1String("compare") || !before.isEmpty())
                return;
            auto* table = compare->findChild<QTableWidget*>(QStringLiteral("differences"));
            for (int column = 0; column < 4; ++column)
                before << table->item(0, column)->text();
            before << QString::number(table->rowCount());
            compare->findChild<QPushButton*>(QStringLiteral("write"))->click();
            // Counted straight after the click, so the write has to be finished and the row gone
            // by the time the click returns.
            after << QString::number(table->rowCount());
            summary = compare->findChild<QLabel*>(QStringLiteral("summary"))->text();
            // Ends the modal loop, which lets Trigger return to the test.
            static_cast<QDialog*>(compare)->accept();
        });
        watch.start(20);
        tools.Trigger(32901);
        QCOMPARE(before, (QStringList{"PN11", "加速度", onTheDrive, "777", "1"}));
        QCOMPARE(after, QStringList{"0"});
        QVERIFY2(summary.contains(QStringLiteral("全部相同")), qPrintable(summary));
        // Looks at the drive's own record, since an empty table alone would not prove that the
        // value arrived there.
        QVERIFY(tools.peer.ReadRecord(QStringLiteral("parameters.bin")).contains("\r\nPN11=777\r\n"));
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
