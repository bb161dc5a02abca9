#include "resources/ControlIds.h"

#include "DriveFiles.h"
#include "FakeShell.h"
#include "TerminalFixture.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

// The window and korvant-cli are two front ends of one engine: the same
// outcome against the same drive is said in the same words by both.
namespace {

const QByteArray kParameters = "{\r\nPN10=1500\r\nPN11=300\r\n}\r\n";

// A count of lines that depends on how fast the machine is: the words
// around it must still be the same.
QString WithoutCounts(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("\\d+/40")), QStringLiteral("N/40"));
}

struct Said {
    QString ending;
    QString aftermath;  // what the user must do now, when there is something
};

// The file compared with the drive, written, and read back.
void WriteFromTheCompareWindow(CPELRIXDlg& window)
{
    window.findChild<QAction*>(QStringLiteral("32901"))->trigger();
    QDialog* compare = nullptr;
    QTRY_VERIFY((compare = qobject_cast<QDialog*>(QApplication::activeModalWidget())));
    compare->findChild<QPushButton*>(QStringLiteral("write"))->click();
    WaitForDialogues(window);
    compare->accept();
}

// The window on the page the action starts from, the user choosing `file`.
Said InTheWindow(const QStringList& drive, const QString& action, const QString& file)
{
    const bool firmware = action == QLatin1String("firmware");
    FakeShell shell;
    shell.chosenFile = file;
    Said said;
    const auto run = [&](auto& fixture) {
        CPELRIXDlg& window = *fixture.dialog;
        const auto page = [&](const char* id) { return window.findChild<QWidget*>(QString::fromLatin1(id)); };
        if (action == QLatin1String("program"))
            Control<QPushButton>(page("104"), ids::motion::kDownloadProgram)->click();
        else if (action == QLatin1String("parameters"))
            Control<QPushButton>(page("104"), ids::motion::kDownloadParameters)->click();
        else if (action == QLatin1String("save"))
            window.findChild<QAction*>(QStringLiteral("32900"))->trigger();
        else if (action == QLatin1String("verify"))
            WriteFromTheCompareWindow(window);
        else
            Control<QPushButton>(page("106"), ids::motor::kFirmwareUpdate)->click();
        if (firmware)
            QTRY_VERIFY_WITH_TIMEOUT(!shell.messages.isEmpty(), 60000);  // the box's last word
        WaitForDialogues(window);
        said.ending = Control<QLabel>(&window, ids::mainwin::kStatus)->text();
        said.aftermath = shell.messages.value(0);
    };
    if (firmware) {
        WindowFixture<VirtualDrive, 3> fixture(drive);
        run(fixture);
    } else {
        WindowFixture<VirtualDrive, 0> fixture(drive);
        // The page's own question when it was shown, before the action.
        const bool asked = QTest::qWaitFor([&] { return fixture.peer.ReadRecord(QStringLiteral("received.bin")).contains("ULC\r\n"); });
        if (asked)
            run(fixture);
    }
    return said;
}

Said InTheTool(const QStringList& drive, const QString& action, const QString& file)
{
    VirtualDrive virtualDrive(drive);
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("COM1")};
    // The window goes on past a prompt that does not come; so does the tool, asked to.
    if (action != QLatin1String("save"))
        arguments << QStringLiteral("--go-on-without-prompts");
    if (action == QLatin1String("program"))
        arguments << QStringLiteral("program") << QStringLiteral("load") << file;
    else if (action == QLatin1String("parameters"))
        arguments << QStringLiteral("params") << QStringLiteral("load") << file;
    else if (action == QLatin1String("verify"))
        arguments << QStringLiteral("params") << QStringLiteral("load") << file << QStringLiteral("--verify");
    else if (action == QLatin1String("save"))
        arguments << QStringLiteral("params") << QStringLiteral("save") << file;
    else
        arguments << QStringLiteral("firmware") << file;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVANT_PORTS"), QStringLiteral("COM1=") + virtualDrive.LinkPath());
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KORVANT_CLI), arguments);
    process.waitForFinished(120'000);
    // What the command found, then a table: its heading and the port's row,
    // whose last column is the ending.
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return {};
    const QString row = lines.takeLast();
    lines.removeLast();
    return {row.split(QRegularExpression(QStringLiteral("\\s{2,}"))).last(), lines.join(u'\n')};
}

}  // namespace

class TestFrontEnds : public QObject {
    Q_OBJECT

private slots:
    void theSameOutcomeInTheSameWords_data()
    {
        QTest::addColumn<QStringList>("drive");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("ending");  // FILE stands for the file's path
        QTest::addColumn<QString>("aftermath");
        QTest::newRow("program, confirmed") << QStringList() << "program" << "程式下載完成" << "";
        QTest::newRow("parameters, a silent drive") << QStringList{"--silent"} << "save"
                                                    << "驅動器沒有回應（沒有收到任何位元組）" << "";
        QTest::newRow("program, a hang-up") << QStringList{"--fault", "hangup-after-lines=5"} << "program"
                                            << "COM1 已斷線：程式只送出 5/40 行，沒有存檔" << "";
        QTest::newRow("program, the line held") << QStringList{"--fault", "hold-after-lines=10"} << "program"
                                                << "傳送受阻，沒有送完：程式只送出 N/40 行，沒有存檔" << "";
        QTest::newRow("parameters, confirmed") << QStringList() << "parameters" << "參數下載完成" << "";
        QTest::newRow("parameters, not confirmed") << QStringList{"--never-finish"} << "parameters"
                                                   << "參數下載未確認，沒有等到「Download Finished」" << "";
        QTest::newRow("parameters loaded and read back") << QStringList() << "verify"
                                                         << "參數下載完成，讀回驗證：2 個參數全部相同（參數下載不寫入的 1 個參數沒有比較）"
                                                         << "";
        QTest::newRow("parameters saved") << QStringList() << "save" << "82 個參數已存入 FILE" << "";
        QTest::newRow("firmware") << QStringList{"--loader"} << "firmware"
                                  << "驅動器韌體上傳完成（驅動器沒有回應參數區塊，參數沒有備份）" << "請重新開機";
    }
    void theSameOutcomeInTheSameWords()
    {
        QFETCH(QStringList, drive);
        QFETCH(QString, action);
        QFETCH(QString, ending);
        QFETCH(QString, aftermath);
        QTemporaryDir folder;
        const QByteArray content = action == QLatin1String("program")      ? Lines("MA %d00", 40)
                                   : action == QLatin1String("parameters") ? kParameters
                                   : action == QLatin1String("verify")     ? QByteArray("{\r\nPN10=1500\r\nPN11=300\r\nPN60=9\r\n}\r\n")
                                   : action == QLatin1String("firmware")   ? HexFile(20)
                                                                           : QByteArray();
        const auto fileOf = [&](const QString& side) {
            const QString path = folder.filePath(side + QStringLiteral(".txt"));
            if (!content.isEmpty())
                WriteTestFile(folder, side + QStringLiteral(".txt"), content);
            return path;
        };
        const QString windowFile = fileOf(QStringLiteral("window"));
        const QString toolFile = fileOf(QStringLiteral("tool"));
        const Said window = InTheWindow(drive, action, windowFile);
        const Said tool = InTheTool(drive, action, toolFile);
        // The tool closes the port once the command is over, and adds what
        // did not go out by then; the window keeps its port open.
        const QString toolEnding = tool.ending.section(QStringLiteral("；"), 0, 0);
        QCOMPARE(WithoutCounts(window.ending), WithoutCounts(ending).replace(QStringLiteral("FILE"), windowFile));
        QCOMPARE(WithoutCounts(toolEnding), WithoutCounts(ending).replace(QStringLiteral("FILE"), toolFile));
        // What the user must do after a firmware update, in the box or as the
        // tool's lines.
        if (action == QLatin1String("firmware")) {
            QCOMPARE(window.aftermath, aftermath);
            QCOMPARE(tool.aftermath, aftermath);
        }
    }
};

KORVANT_TEST_MAIN(TestFrontEnds)
#include "tst_front_ends.moc"
