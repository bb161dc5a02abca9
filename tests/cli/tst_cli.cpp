/*
 * Runs the built korvant-cli as a child process against virtual drives or bare pseudo-terminals,
 * and judges it by exit status, printed text and the bytes that arrived at the other end. The
 * helper Cli starts the tool, lets a callback act while it runs and returns a Run; the tests then
 * compare that Run with what the peer recorded. Some tests skip the process and call the parser,
 * the table, the unsent-bytes text or the log formatter directly. Most tests are pairs of a _data
 * slot with the rows and a slot that runs once a row. The peers write their records while the tool
 * runs, so a test that acts mid-run first polls for a sign of progress and then sends its signal.
 */
#include "cli/CliRequest.h"
#include "cli/LogFormat.h"
#include "cli/TextTable.h"
#include "cli/UnsentText.h"
#include "core/Crc16Modbus.h"

#include "PtyPeer.h"
#include "TestFiles.h"
#include "VirtualDrive.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What one finished run of the tool left behind. The texts hold what was still unread at the end:
// a callback that reads standard output during the run has to keep those bytes itself.
struct Run {
    // Stays -1 when the tool could not be started and becomes -1 when a signal killed it, so a
    // comparison with a real exit status fails in both cases.
    int exitCode = -1;
    QString out;
    QString err;
};

// korvant-cli as a script runs it, with KORVANT_PORTS naming the ports and
// `variables` ("LANG=en_US.UTF-8") set.
Run Cli(const QStringList& arguments, const QString& ports = {}, const std::function<void(QProcess&)>& meanwhile = {},
        bool keepLoggingRules = false, const QStringList& variables = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVANT_PORTS"), ports);
    // Splits at the first "=" alone: section 1 to the end keeps further equal signs in the value.
    // "LC_ALL=" sets the variable to an empty text, which overrides one inherited from the
    // caller's environment.
    for (const QString& variable : variables)
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    // Rules in the environment of whoever runs the tests would put trace lines on standard error
    // and upset the checks on it. tracesOnlyWhenAskedFor passes true to keep the rules it sets.
    if (!keepLoggingRules)
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    process.setProcessEnvironment(environment);
    // KORVANT_CLI is a string literal the build defines, as QStringLiteral takes nothing else.
    process.start(QStringLiteral(KORVANT_CLI), arguments);
    if (!process.waitForStarted())
        return {};
    // Runs on this thread while the child is alive. A QTRY_ or QVERIFY that fails inside the
    // callback returns from the callback alone, so control still comes back here and the child is
    // waited for.
    if (meanwhile)
        meanwhile(process);
    // Waiting also drains both pipes into the buffers of QProcess, so the two reads below get
    // everything the callback has not taken. A log without --seconds comes to its end through the
    // signal its callback sends.
    process.waitForFinished(120'000);
    // Death by a signal counts as a crash for QProcess and gives -1. A test that expects 130 after
    // SIGINT therefore also proves that the tool caught the signal and left by itself.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Tells whether a text holds Chinese characters or their punctuation;
// speaksTheEnvironmentsLanguage uses it to tell translated output from the words as written.
bool HasChinese(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        // The first range runs from the CJK radicals to the end of the unified ideographs and
        // takes in quotes such as 「; the second holds the full-width forms, such as the colon ：.
        // Characters outside the 16-bit plane arrive as surrogates and do not count.
        return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF);
    });
}

// The Modbus RTU frame with its CRC, low byte first.
QByteArray WithCrc(QByteArray frame)
{
    const std::uint16_t crc = Crc16Modbus(reinterpret_cast<const std::uint8_t*>(frame.constData()), std::size_t(frame.size()));
    // For 01 03 00 00 00 01 the CRC is 0x0A84, so 84 and then 0A are appended and six bytes become
    // eight.
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

// The JSON object of the last line a run printed on standard output.
QJsonObject LastJson(const Run& run)
{
    // The output ends with a newline; without skipping empty parts the last element would be empty
    // and no record would be found.
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // No line, or a last line that is no JSON object, gives an empty object. Callers that compare
    // a number with 0 should read it with toInt(-1), or a missing key would pass for 0.
    return lines.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(lines.last().toUtf8()).object();
}

// Whether the process has the device open, seen from outside without touching it.
bool Holds(const QProcess& process, const QString& device)
{
    // On Linux each entry here is a link to what a descriptor has open. A process that has not
    // started has pid 0, for which there is no such directory, so the list is empty and the answer
    // is false.
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(process.processId()));
    // QDir::System is what lets device files through the filter; terminals would be missing from a
    // listing of plain files.
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        // The kernel shows the resolved path, so the caller has to pass the terminal itself
        // (SlavePath) and not a link that leads to it.
        if (fd.symLinkTarget() == device)
            return true;
    }
    return false;
}

// Builds a program of numbered lines: ProgramOf("COM2", 20) runs from "COM2 MA 0" to "COM2 MA 19",
// each ended by CR LF. The name shows whose program it is, and the numbers make a lost, doubled or
// swapped line visible in a comparison.
QByteArray ProgramOf(const QString& name, int lines)
{
    QByteArray program;
    for (int line = 0; line < lines; ++line)
        program += name.toLatin1() + " MA " + QByteArray::number(line) + "\r\n";
    return program;
}

}  // namespace

// Qt Test calls the private slots, and one ending in _data fills the table for the slot of the
// same name. There is no shared set-up: each test makes the drive and folder it needs as locals,
// so they go away with it, also when a failed check returns early.
class TestCli : public QObject {
    Q_OBJECT

private slots:
    // Each row is a command line, the outcome of the parser and a piece of the message to look
    // for. Accepted rows give an empty piece, which is found in any message.
    void readsItsCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        // The outcome travels as an int, so the column needs no registered type of its own and a
        // mismatch is printed as a number.
        const int run = int(CliParse::Outcome::Run);
        const int help = int(CliParse::Outcome::Help);
        const int usage = int(CliParse::Outcome::Usage);
        // The one command here accepted without --port, since it lists the ports and opens none.
        QTest::newRow("ports") << QStringList{"ports"} << run << "";
        QTest::newRow("save") << QStringList{"--port", "COM1", "params", "save", "a.txt"} << run << "";
        QTest::newRow("options after the command") << QStringList{"params", "load", "a.txt", "--verify", "--port=COM1"} << run << "";
        QTest::newRow("help") << QStringList{"--help"} << help << "";
        QTest::newRow("a command's help") << QStringList{"send", "--help"} << help << "";
        QTest::newRow("nothing") << QStringList{} << usage << "沒有命令";
        QTest::newRow("unknown command") << QStringList{"--port", "COM1", "erase"} << usage << "erase";
        QTest::newRow("no port") << QStringList{"version"} << usage << "--port";
        QTest::newRow("no file") << QStringList{"--port", "COM1", "params", "save"} << usage << "FILE";
        QTest::newRow("a word too many") << QStringList{"--port", "COM1", "version", "now"} << usage << "now";
        // --verify belongs to params load; for a command that sends nothing to the drive it is
        // refused and not silently ignored.
        QTest::newRow("verify elsewhere") << QStringList{"--port", "COM1", "params", "diff", "a", "--verify"} << usage << "--verify";
        QTest::newRow("no backup elsewhere") << QStringList{"--port", "COM1", "program", "load", "a", "--no-backup"} << usage
                                             << "--no-backup";
        QTest::newRow("a baud no port has") << QStringList{"--port", "COM1", "--baud", "1234", "version"} << usage << "1234";
        QTest::newRow("device id 0") << QStringList{"--port", "COM1", "modbus-rate", "--id", "0"} << usage << "--id";
        QTest::newRow("no register") << QStringList{"--port", "COM1", "modbus-rate", "--address", "99999"} << usage << "99999";
        QTest::newRow("an option of another command") << QStringList{"--port", "COM1", "version", "--expect", "x"} << usage << "--expect";
        QTest::newRow("an option without its value") << QStringList{"--port", "COM1", "send", "x", "--timeout"} << usage << "--timeout";
        // The same name twice can be seen from the words alone. Two names for one device need the
        // port map and the file system, which everyEndingAnswersAScript covers with real links.
        QTest::newRow("one port twice") << QStringList{"--port", "COM1", "--port", "COM1", "version"} << usage << "兩次";
        QTest::newRow("a COM name in lower case") << QStringList{"--port", "com12", "version"} << run << "";
        QTest::newRow("COM0") << QStringList{"--port", "COM0", "version"} << usage << "COM0";
        QTest::newRow("neither COM name nor path") << QStringList{"--port", "ttyUSB0", "version"} << usage << "ttyUSB0";
        QTest::newRow("a network address") << QStringList{"--port", "rfc2217://10.0.0.7:4001", "version"} << run << "";
        QTest::newRow("a COM name for an address") << QStringList{"--port", "COM5=tcp://[::1]:7000", "version"} << run << "";
        QTest::newRow("an address that is none") << QStringList{"--port", "rfc2217://host", "version"} << usage
                                                 << "不是網路通訊埠的位址";
        QTest::newRow("a COM name for no device") << QStringList{"--port", "COM5=", "version"} << usage << "COM5=";
        QTest::newRow("a connect time limit") << QStringList{"--port", "COM1", "--connect-timeout", "30", "version"} << run << "";
        QTest::newRow("no time to connect") << QStringList{"--port", "COM1", "--connect-timeout", "0", "version"} << usage
                                            << "--connect-timeout";
        QTest::newRow("a connect time limit for ports") << QStringList{"ports", "--connect-timeout", "3"} << usage
                                                        << "--connect-timeout";
        QTest::newRow("log") << QStringList{"--port", "COM1", "log", "--seconds", "5", "--format", "json"} << run << "";
        QTest::newRow("log in another format") << QStringList{"--port", "COM1", "log", "--format", "xml"} << usage << "xml";
        QTest::newRow("log with --json") << QStringList{"--port", "COM1", "--json", "log"} << usage << "--format json";
        QTest::newRow("log for no time") << QStringList{"--port", "COM1", "log", "--seconds", "0"} << usage << "--seconds";
        QTest::newRow("log of two ports") << QStringList{"--port", "COM1", "--port", "COM2", "log"} << usage << "一個 --port";
        // Without {port} in the name both drives would write the same file; fourDrivesAtOnce shows
        // the placeholder at work for loading.
        QTest::newRow("several drives saved to one file")
            << QStringList{"--port", "COM1", "--port", "COM2", "params", "save", "a.txt"} << usage << "{port}";
        // The shared start of the rows below; each adds its own words to a copy, so this list
        // stays as it is.
        const QStringList modbus{"--port", "COM1", "modbus"};
        QTest::newRow("modbus alone") << modbus << usage << "read、write、scan 或 poll";
        QTest::newRow("modbus read without a count") << modbus + QStringList{"read", "--function", "3", "--address", "0"} << usage
                                                     << "--count";
        // A single Modbus device has an id from 1 to 247, so 248 is the first one past the end.
        QTest::newRow("id 248") << modbus + QStringList{"read", "--id", "248", "--function", "3", "--address", "0", "--count", "1"}
                                << usage << "--id";
        // Reading is done by functions 1 to 4; function 5 writes a coil, so it is no choice for a
        // read.
        QTest::newRow("function 5") << modbus + QStringList{"read", "--function", "5", "--address", "0", "--count", "1"} << usage
                                    << "--function";
        QTest::newRow("address 65536") << modbus + QStringList{"read", "--function", "3", "--address", "65536", "--count", "1"}
                                       << usage << "65536";
        // Each number is within its own range, but the two together are not: 65535 + 2 - 1 = 65536
        // lies past the last 16-bit address.
        QTest::newRow("past the last address") << modbus + QStringList{"read", "--function", "4", "--address", "65535", "--count", "2"}
                                               << usage << "超過最後的位址";
        // One answer carries at most 2000 coils, which is 250 bytes at eight to the byte.
        QTest::newRow("2001 coils") << modbus + QStringList{"read", "--function", "1", "--address", "0", "--count", "2001"} << usage
                                    << "--count";
        // One answer carries at most 125 registers, which is 250 bytes at two each.
        QTest::newRow("126 registers") << modbus + QStringList{"read", "--function", "3", "--address", "0", "--count", "126"} << usage
                                       << "1 到 125";
        // A float fills two registers, so three would leave half a value over.
        QTest::newRow("32 bits of an odd count")
            << modbus + QStringList{"read", "--function", "3", "--address", "0", "--count", "3", "--format", "float-abcd"} << usage
            << "偶數";
        QTest::newRow("a format there is not")
            << modbus + QStringList{"read", "--function", "3", "--address", "0", "--count", "2", "--format", "float"} << usage
            << "float-abcd";
        QTest::newRow("parity X") << modbus + QStringList{"scan", "--parity", "X"} << usage << "--parity";
        QTest::newRow("write without a value") << modbus + QStringList{"write", "--address", "0"} << usage << "VALUE";
        QTest::newRow("a coil of 2") << modbus + QStringList{"write", "--coil", "--address", "0", "2"} << usage << "「2」不是 0 或 1";
        QTest::newRow("coils of 32 bits") << modbus + QStringList{"write", "--coil", "--format", "int32-abcd", "--address", "0", "1"}
                                          << usage << "32 位元";
        // Writing 123 registers takes 6 + 246 = 252 bytes of the 253 a Modbus request may hold
        // before id and CRC; one more register would need 254. The second list is 124 copies of
        // the value "1".
        QTest::newRow("124 registers at once") << modbus + QStringList{"write", "--address", "0"} + QStringList(124, "1") << usage
                                               << "最多寫入 123 個暫存器";
        QTest::newRow("--coil for a read") << modbus + QStringList{"read", "--coil", "--function", "1", "--address", "0", "--count", "1"}
                                           << usage << "--coil";
        QTest::newRow("a scan backwards") << modbus + QStringList{"scan", "--from", "9", "--to", "3"} << usage << "大於";
        QTest::newRow("a scan limit of 0") << modbus + QStringList{"scan", "--limit-ms", "0"} << usage << "--limit-ms";
        QTest::newRow("a poll without a period") << modbus + QStringList{"poll", "--row", "1:3:0:1", "--count", "2"} << usage
                                                 << "--period";
        // A poll ends either after a number of cycles or after a time; given both, the parser asks
        // for one of them.
        QTest::newRow("a poll of both a count and seconds")
            << modbus + QStringList{"poll", "--row", "1:3:0:1", "--period", "0", "--count", "2", "--seconds", "1"} << usage
            << "其中一個";
        // A row has its count as the fourth field and obeys the same limit as modbus read: 126
        // registers are one too many. The message repeats the whole row, so a script with several
        // rows can tell which one is wrong.
        QTest::newRow("a row past the limit") << modbus + QStringList{"poll", "--row", "1:3:0:126", "--period", "0", "--count", "1"}
                                              << usage << "--row 1:3:0:126";
        QTest::newRow("a row that is not one") << modbus + QStringList{"poll", "--row", "1:3:0", "--period", "0", "--count", "1"}
                                               << usage << "ID:功能:位址:數量";
        QTest::newRow("a poll with --json") << modbus + QStringList{"poll", "--row", "1:3:0:1", "--period", "0", "--count", "1", "--json"}
                                            << usage << "--format json";
        QTest::newRow("a poll of two ports")
            << QStringList{"--port", "COM1", "--port", "COM2", "modbus", "poll", "--row", "1:3:0:1", "--period", "0", "--count", "1"}
            << usage << "一個 --port";
        // A scan has its own limit for each id, --limit-ms, so the --timeout of the other Modbus
        // commands is refused here.
        QTest::newRow("a scan with a time-out") << modbus + QStringList{"scan", "--timeout", "100"} << usage << "--timeout";
        QTest::newRow("a read at 8E1")
            << modbus + QStringList{"read", "--function", "3", "--address", "0", "--count", "1", "--parity", "E", "--data-bits", "8"}
            << run << "";
    }
    // Calls the parser in this process: no child, no port and no port map are involved, so names
    // such as COM1 need not exist.
    void readsItsCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        const CliParse parse = ParseCli(arguments);
        QCOMPARE(int(parse.outcome), outcome);
        // Only a piece is looked for, so the wording around it may change as long as the word at
        // fault or the hint stays in the message.
        QVERIFY2(parse.message.contains(message), qPrintable(parse.message));
    }

    // A refused command line still says whether the script asked for JSON,
    // wherever --json stands.
    void knowsJsonWasAskedForAlsoWhenRefusing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("json");
        // The parser stops at the unknown option in each of these rows, so the flag has to be
        // found apart from the normal reading of the options.
        QTest::newRow("before an unknown option") << QStringList{"--json", "--bogus", "version"} << true;
        QTest::newRow("after an unknown option") << QStringList{"--bogus", "--json", "version"} << true;
        // Here the fault comes last, after a --json that was already read: --timeout has no value.
        QTest::newRow("after a missing value") << QStringList{"--port", "COM1", "send", "--json", "x", "--timeout"} << true;
        // --expect takes the next word as its value, so this --json is a text to wait for and not
        // the option. A plain search of the arguments for the word would get it wrong.
        QTest::newRow("the value of another option") << QStringList{"--bogus", "--expect", "--json"} << false;
        QTest::newRow("not asked for") << QStringList{"--bogus", "version"} << false;
    }
    void knowsJsonWasAskedForAlsoWhenRefusing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, json);
        const CliParse parse = ParseCli(arguments);
        // Checked in every row, since a command line that was accepted would prove nothing about
        // refusals.
        QCOMPARE(int(parse.outcome), int(CliParse::Outcome::Usage));
        QCOMPARE(parse.json, json);
    }

    // The text comes from three numbers and bytes: how many were not written, the first of those,
    // and how many were handed to the device but did not leave it. The last sort is counted but
    // not quoted.
    void namesTheBytesThatDidNotGoOut_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<int>("notWritten");
        QTest::addColumn<int>("leftInDevice");
        QTest::addColumn<QString>("text");
        QTest::newRow("all went out") << QByteArray() << 0 << 0 << "";
        // "SAVE P" with its CR LF is eight bytes; the line end is shown as an escape so that the
        // message stays on one line.
        QTest::newRow("a command") << QByteArray("SAVE P\r\n") << 8 << 0 << "8 個位元組沒有送出：「SAVE P\\r\\n」";
        // Four bytes were kept out of 600, and the ellipsis says that the quotation is not
        // complete.
        QTest::newRow("more than kept") << QByteArray("MA 1") << 600 << 0 << "600 個位元組沒有送出：「MA 1…」";
        // Four bytes in, four escapes out: the tab has a short form, the other two unprintable
        // bytes are shown in hex, and the backslash is doubled so that it cannot be read as the
        // start of an escape.
        QTest::newRow("control bytes") << QByteArray("\x13\\\t\xff", 4) << 4 << 0 << "4 個位元組沒有送出：「\\x13\\\\\\t\\xFF」";
        QTest::newRow("left in the device") << QByteArray() << 0 << 5 << "最後送到裝置的 5 個位元組沒有離開裝置";
        QTest::newRow("both") << QByteArray("Y") << 1 << 2
                              << "1 個位元組沒有送出：「Y」；最後送到裝置的 2 個位元組沒有離開裝置";
    }
    void namesTheBytesThatDidNotGoOut()
    {
        QFETCH(QByteArray, first);
        QFETCH(int, notWritten);
        QFETCH(int, leftInDevice);
        QFETCH(QString, text);
        CSerialPortBase::Unsent unsent;
        unsent.notWritten = std::size_t(notWritten);
        unsent.first.assign(first.begin(), first.end());
        unsent.leftInDevice = std::size_t(leftInDevice);
        QCOMPARE(UnsentText(unsent), text);
    }

    void tablesLineUpChineseText()
    {
        // A Chinese character takes two columns on a terminal: 2 + 4 = 6.
        QCOMPARE(DisplayWidth(QStringLiteral("埠COM1")), 6);
        // The widest cell of the first column is COM12 with 5 columns, and two blanks follow it.
        // The character 埠 fills 2 of those 7 columns, so it gets five blanks where a count of
        // characters would give six.
        QCOMPARE(TextTable({{QStringLiteral("埠"), QStringLiteral("x")}, {QStringLiteral("COM12"), QStringLiteral("y")}}),
                 QStringLiteral("埠     x\nCOM12  y\n"));
    }

    // Saved, loaded back and verified; one parameter changed on the drive,
    // and the comparison names it, with both values.
    void saveLoadVerifyAndDiff()
    {
        VirtualDrive drive;
        // The port map is written as NAME=path, with ";" between several entries, as
        // fourDrivesAtOnce does it.
        const QString ports = QStringLiteral("COM1=") + drive.LinkPath();
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("drive.txt"));
        Run run = Cli({"--port", "COM1", "params", "save", file}, ports);
        QCOMPARE(run.exitCode, 0);
        // The saved block is in the form the drive takes back: a brace, one parameter a line with
        // CR LF, and a closing brace. The load below sends this very file.
        QVERIFY(ReadTestFile(file).startsWith("{\r\nPN1="));
        QVERIFY(ReadTestFile(file).endsWith("\r\n}\r\n"));

        run = Cli({"--port", "COM1", "params", "load", file, "--verify"}, ports);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The load announces the block with DLC, and the block follows right behind it.
        QVERIFY(drive.ReadRecord(QStringLiteral("received.bin")).contains("DLC\r\n{\r\nPN1="));

        // Changes one parameter on the drive behind the file's back, so that exactly one
        // difference is there to be found.
        QCOMPARE(Cli({"--port", "COM1", "send", "PN11=777"}, ports).exitCode, 0);
        run = Cli({"--port", "COM1", "params", "diff", file}, ports);
        // A comparison that finds differences ends with 1, so a script can tell it from a match
        // without reading the text.
        QCOMPARE(run.exitCode, 1);
        const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        // One line for the one difference, then the heading of the table and its one row; hence
        // the index 2 for the row below.
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].startsWith(QStringLiteral("PN11 加速度：驅動器 777，檔案 ")), qPrintable(lines[0]));
        QVERIFY2(lines[2].startsWith(QStringLiteral("COM1  ")) && lines[2].endsWith(QStringLiteral("1 個參數不同")),
                 qPrintable(lines[2]));

        run = Cli({"--port", "COM1", "--json", "params", "diff", file}, ports);
        const QJsonObject object = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(object.value(QStringLiteral("exit")).toInt(), 1);
        // The value is a string in the record, as the drive sent it, and not a JSON number.
        QCOMPARE(object.value(QStringLiteral("differences")).toArray().at(0).toObject().value(QStringLiteral("drive")).toString(),
                 QStringLiteral("777"));
    }

    // Whatever is wrong, the exit status says so and the message names the
    // cause; nothing reaches the drive.
    void badInputsEndWithTheirCause_data()
    {
        // The words FILE and MISSING in the arguments stand for paths that are known once the
        // temporary folder exists. Exit status 2 is for input that cannot be used, 3 for a port
        // that cannot be had.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::newRow("no block") << QStringList{"params", "load", "FILE"} << QByteArray("PN10=5\r\n") << 2 << "沒有參數區塊";
        // The literal is split because "\x7F" followed by E would be read as one longer hex
        // escape. The length 6 is given so that the closing NUL counts as a byte of the file.
        QTest::newRow("binary") << QStringList{"params", "diff", "FILE"} << QByteArray("\x7F" "ELF\x01\x00", 6) << 2 << "不是文字檔";
        QTest::newRow("missing file") << QStringList{"params", "load", "MISSING"} << QByteArray() << 2 << "MISSING";
        // The record announces 0x10 = 16 data bytes and ends without them, so the first line is at
        // fault.
        QTest::newRow("firmware not HEX") << QStringList{"firmware", "FILE"} << QByteArray(":10000000\r\n") << 2 << "第 1 行";
        QTest::newRow("an empty program") << QStringList{"program", "load", "FILE"} << QByteArray("\r\n \r\n") << 2 << "空的";
        QTest::newRow("a binary program") << QStringList{"program", "load", "FILE"} << QByteArray("MA 1\r\n\0\x01", 8) << 2
                                          << "第 2 行";
        QTest::newRow("no such port") << QStringList{"--port", "COM7", "version"} << QByteArray() << 3 << "COM7";
        QTest::newRow("a device that is not there") << QStringList{"--port", "/dev/ttyKorvantGone", "version"} << QByteArray() << 3
                                                    << "/dev/ttyKorvantGone";
    }
    void badInputsEndWithTheirCause()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, file);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        VirtualDrive drive;
        QTemporaryDir folder;
        const QString path = WriteTestFile(folder, QStringLiteral("file.txt"), file);
        arguments.replaceInStrings(QStringLiteral("MISSING"), folder.filePath(QStringLiteral("MISSING")));
        arguments.replaceInStrings(QStringLiteral("FILE"), path);
        // Rows about the port bring their own --port; the others get COM1 in front, the one name
        // the map holds.
        if (!arguments.contains(QStringLiteral("--port")))
            arguments = QStringList{"--port", "COM1"} + arguments;
        const Run run = Cli(arguments, QStringLiteral("COM1=") + drive.LinkPath());
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2((run.out + run.err).contains(says), qPrintable(run.out + run.err));
        // The record of what the drive received has to be empty: a bad file is found before the
        // first byte goes out, not in the middle of a load.
        QVERIFY(drive.ReadRecord(QStringLiteral("received.bin")).isEmpty());
    }

    // The parameters go only to a file: the port's own link or a named pipe
    // is refused with what it is before the drive is asked, and stays as it
    // was; through a link to a file, the file it leads to gets them.
    void savesParametersOnlyToAFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("why");
        // PORT and TERMINAL stand for the drive's link and the terminal behind it, both known once
        // the drive runs.
        QTest::newRow("the port's own link") << "PORT" << 2 << "是指向 TERMINAL 的連結，那是裝置，不是一般檔案";
        QTest::newRow("a named pipe") << "fifo" << 2 << "是具名管道，不是一般檔案";
        QTest::newRow("a link to a file") << "to-file" << 0 << "";
    }
    void savesParametersOnlyToAFile()
    {
        QFETCH(QString, name);
        QFETCH(int, exitCode);
        QFETCH(QString, why);
        VirtualDrive drive;
        QTemporaryDir folder;
        // Noted before the run: a save that writes a new file and renames it over the target would
        // replace the link itself, and the comparison further down would show it.
        const QString terminal = QFileInfo(drive.LinkPath()).symLinkTarget();
        const QString file = WriteTestFile(folder, QStringLiteral("golden.txt"), "earlier\n");
        QVERIFY(QFile::link(file, folder.filePath(QStringLiteral("to-file"))));
        const QByteArray fifo = QFile::encodeName(folder.filePath(QStringLiteral("fifo")));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        // Non-blocking, so that opening returns although nobody writes yet. The reader stays open
        // over the whole run because a pipe drops its bytes once no end is open, and anything the
        // tool wrote would be lost unseen.
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        const QString path = name == QLatin1String("PORT") ? drive.LinkPath() : folder.filePath(name);

        const Run run = Cli({"--port", "COM1", "params", "save", path}, QStringLiteral("COM1=") + drive.LinkPath());
        char buffer[16];
        const ssize_t fromFifo = ::read(reader, buffer, sizeof buffer);
        ::close(reader);
        QCOMPARE(run.exitCode, exitCode);
        // Zero means that the pipe is empty and has no writer left; a byte written to it would
        // give a count above zero.
        QCOMPARE(fromFifo, ssize_t(0));
        QCOMPARE(QFileInfo(drive.LinkPath()).symLinkTarget(), terminal);
        // Also when the save went through this link, the link has to remain and lead to the same
        // file.
        QCOMPARE(QFileInfo(folder.filePath(QStringLiteral("to-file"))).symLinkTarget(), file);
        if (exitCode != 0) {
            // The message is the path as given, a full-width colon and the reason, with the real
            // terminal put into the reason.
            const QString said = path + QStringLiteral("：") + why.replace(QStringLiteral("TERMINAL"), terminal);
            QVERIFY2(run.out.contains(said), qPrintable(run.out + run.err));
            QCOMPARE(drive.ReadRecord(QStringLiteral("received.bin")), QByteArray());
            QCOMPARE(ReadTestFile(file), QByteArray("earlier\n"));
        } else {
            // Through the link the earlier content of the file has given way to the parameter
            // block.
            QVERIFY(ReadTestFile(file).startsWith("{\r\nPN1="));
        }
    }

    // What is no terminal is refused before it is opened or written to.
    void opensNothingButTerminals_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("says");
        // FOLDER stands for the temporary folder of the run. The reason names the kind of thing
        // found there, and the test puts the device path in front of it.
        QTest::newRow("regular file") << "FOLDER/plain" << "不是序列埠：一般檔案";
        QTest::newRow("FIFO") << "FOLDER/fifo" << "不是序列埠：具名管道";
        QTest::newRow("/dev/null") << "/dev/null" << "不是序列埠：不是終端機的字元裝置";
        QTest::newRow("/dev/zero") << "/dev/zero" << "不是序列埠：不是終端機的字元裝置";
    }
    void opensNothingButTerminals()
    {
        QFETCH(QString, device);
        QFETCH(QString, says);
        QTemporaryDir folder;
        const QString plain = WriteTestFile(folder, QStringLiteral("plain"), "kept\n");
        const QByteArray fifo = QFile::encodeName(folder.filePath(QStringLiteral("fifo")));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        // An open reader makes the pipe a place that would accept a writer at once, so a tool that
        // did open it would get through and leave its bytes here.
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        device.replace(QStringLiteral("FOLDER"), folder.path());

        // With --timeout 0 the tool does not wait for an answer, so a wrongly accepted device
        // would end the run quickly and be caught by the exit status.
        const Run run = Cli({"--port", device, "send", "HON", "--timeout", "0"});
        char buffer[16];
        const ssize_t fromFifo = ::read(reader, buffer, sizeof buffer);
        ::close(reader);
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.out.contains(device + QStringLiteral(" ") + says), qPrintable(run.out + run.err));
        // The content is compared as a whole, so an added command as well as a truncated file
        // would show.
        QCOMPARE(ReadTestFile(plain), QByteArray("kept\n"));
        QVERIFY(fromFifo <= 0);
    }

    // A device path is the device, whatever it holds: a ";" is no separator
    // and a trailing blank is part of the name.
    void takesAPathExactlyAsGiven_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("atTheLink");
        // Beside "drive;x" there is also a port named "drive". A tool that cut the path at the
        // semicolon, or trimmed the blank in the next row, would find that one and send its
        // command there.
        QTest::newRow("a semicolon") << "drive;x" << 0 << QByteArray("HON\r\n");
        QTest::newRow("a trailing blank") << "drive " << 3 << QByteArray();
    }
    void takesAPathExactlyAsGiven()
    {
        QFETCH(QString, port);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, atTheLink);
        PtyPeer named;
        // The wrong port to end up at; it must stay without a byte in both rows.
        PtyPeer shorter;
        QTemporaryDir folder;
        QVERIFY(QFile::link(named.SlavePath(), folder.filePath(QStringLiteral("drive;x"))));
        QVERIFY(QFile::link(shorter.SlavePath(), folder.filePath(QStringLiteral("drive"))));
        const Run run = Cli({"--port", folder.filePath(port), "send", "HON", "--timeout", "0"});
        QCOMPARE(run.exitCode, exitCode);
        if (exitCode == 3)
            QVERIFY2(run.out.contains(QStringLiteral("找不到裝置 %1").arg(folder.filePath(port))), qPrintable(run.out));
        // Polled, because the bytes may still be on their way to the peer's reader when the tool
        // has ended.
        QTRY_COMPARE(named.Received(), atTheLink);
        QCOMPARE(shorter.Received(), QByteArray());
    }

    // With --json every ending is an object on standard output, and the exit
    // status follows the table: 2 for the command line, 3 for a port.
    void everyEndingAnswersAScript_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::newRow("an unknown option") << QStringList{"--bogus", "--json", "--port", "COM1", "version"} << 2 << "--bogus";
        QTest::newRow("no command") << QStringList{"--json", "--port", "COM1"} << 2 << "沒有命令";
        QTest::newRow("COM0") << QStringList{"--json", "--port", "COM0", "version"} << 2 << "COM0";
        QTest::newRow("a COM name the map lacks") << QStringList{"--json", "--port", "COM7", "version"} << 3 << "COM7";
        // LINK and ALIAS are replaced by paths. Both lead to the device of COM1, one directly and
        // one through a second link, so the tool has to resolve them before it can see the two
        // ports as one.
        QTest::newRow("COM1 and its device") << QStringList{"--json", "--port", "COM1", "--port", "LINK", "version"} << 2
                                             << "同一個裝置";
        QTest::newRow("a link to COM1") << QStringList{"--json", "--port", "ALIAS", "--port", "com1", "version"} << 2
                                        << "同一個裝置";
        // Names are compared without regard to case: com1 finds the entry COM1 of the map.
        QTest::newRow("com1 is COM1") << QStringList{"--json", "--port", "com1", "version"} << 0 << "版本已讀取";
    }
    void everyEndingAnswersAScript()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        VirtualDrive drive;
        QTemporaryDir folder;
        const QString alias = folder.filePath(QStringLiteral("alias"));
        QVERIFY(QFile::link(drive.LinkPath(), alias));
        arguments.replaceInStrings(QStringLiteral("LINK"), drive.LinkPath());
        arguments.replaceInStrings(QStringLiteral("ALIAS"), alias);
        const Run run = Cli(arguments, QStringLiteral("COM1=") + drive.LinkPath());
        QCOMPARE(run.exitCode, exitCode);
        const QJsonObject object = LastJson(run);
        // Read with -1 as the default, so that a record without the key does not pass for one that
        // says 0.
        QCOMPARE(object.value(QStringLiteral("exit")).toInt(-1), exitCode);
        QVERIFY2(object.value(QStringLiteral("outcome")).toString().contains(says), qPrintable(run.out));
        // A run that succeeds has to ask the drive for its version, so an empty record is demanded
        // of the failed ones alone.
        if (exitCode != 0)
            QVERIFY(drive.ReadRecord(QStringLiteral("received.bin")).isEmpty());
    }

    // A drive that sent nothing did not answer; one that answered without
    // confirming the end did not confirm.
    void silenceIsNoAnswer_data()
    {
        QTest::addColumn<QStringList>("drive");
        QTest::addColumn<int>("exitCode");
        // 4 is the exit status for no answer, 1 for a drive that did answer but not as the command
        // needed. A script may want to check the cable in the first case and the drive in the
        // second.
        QTest::newRow("silent") << QStringList{"--silent"} << 4;
        QTest::newRow("answering, never finishing") << QStringList{"--never-finish"} << 1;
    }
    void silenceIsNoAnswer()
    {
        QFETCH(QStringList, drive);
        QFETCH(int, exitCode);
        VirtualDrive virtualDrive(drive);
        QTemporaryDir folder;
        const QString file = WriteTestFile(folder, QStringLiteral("p.txt"), "{\r\nPN10=5\r\n}\r\n");
        const Run run = Cli({"--port", "COM1", "params", "load", file}, QStringLiteral("COM1=") + virtualDrive.LinkPath());
        QCOMPARE(run.exitCode, exitCode);
    }

    // The last command of each is on the line before the tool ends, in every
    // run: the drive has it once the process is gone.
    void theLastCommandReachesTheDrive_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("last");
        // The third column is the command that ends the work. If the tool closed the port with it
        // still in a buffer, the drive would have the data but not the order to keep it.
        QTest::newRow("program load") << QStringList{"program", "load", "FILE"} << QByteArray("MA 1\r\n") << QByteArray("SAVE P\r\n");
        QTest::newRow("params load") << QStringList{"params", "load", "FILE"} << QByteArray("{\r\nPN10=5\r\n}\r\n")
                                     << QByteArray("SAVE C\r\n");
        QTest::newRow("params load --verify") << QStringList{"params", "load", "FILE", "--verify"}
                                              << QByteArray("{\r\nPN10=5\r\n}\r\n") << QByteArray("SAVE C\r\n");
        QTest::newRow("send") << QStringList{"send", "HON", "--timeout", "0"} << QByteArray() << QByteArray("HON\r\n");
    }
    void theLastCommandReachesTheDrive()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, last);
        VirtualDrive drive;
        QTemporaryDir folder;
        arguments.replaceInStrings(QStringLiteral("FILE"), WriteTestFile(folder, QStringLiteral("file.txt"), file));
        // Twenty runs, because a lost tail depends on timing and may not show in a single one.
        for (int run = 1; run <= 20; ++run) {
            const Run ended = Cli(QStringList{"--port", "COM1"} + arguments, QStringLiteral("COM1=") + drive.LinkPath());
            QVERIFY2(ended.exitCode == 0, qPrintable(QStringLiteral("run %1: %2").arg(run).arg(ended.out + ended.err)));
            // The drive lives through all runs and its record grows, so after run 7 the command
            // has to be there exactly seven times: neither missing nor sent twice. Polling allows
            // for the time the drive takes to write its record.
            QTRY_COMPARE(drive.ReadRecord(QStringLiteral("received.bin")).count(last), run);
        }
    }

    // Before the firmware puts them at risk, the drive's parameters are kept
    // in a dated backup; a backup that cannot be written stops the update
    // unless --no-backup says to go without one.
    void firmwareKeepsTheParametersFirst_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("kept, then the loader is called") << "kept";
        QTest::newRow("a backup that cannot be written") << "unwritable";
        QTest::newRow("--no-backup") << "no backup";
    }
    void firmwareKeepsTheParametersFirst()
    {
        QFETCH(QString, how);
        // A small but valid HEX file: four data bytes and the record that ends the file. The
        // checksum adds up: 04 + 01 + 02 + 03 + 04 = 0E, and 100 - 0E = F2.
        const QByteArray hex = ":0400000001020304F2\r\n:00000001FF\r\n";
        QTemporaryDir folder;
        const QString firmware = WriteTestFile(folder, QStringLiteral("firmware.hex"), hex);
        // Cli copies the environment of this process, so the folder for the backups is set here
        // and put back after the run.
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        const QString backups = folder.filePath(QStringLiteral("data/korvant/backups"));
        // For the unwritable case the path leads through a regular file, below which no folder can
        // be made. Unlike missing write permission, this also stops a privileged user.
        qputenv("XDG_DATA_HOME", how == QLatin1String("unwritable")
                                     ? WriteTestFile(folder, QStringLiteral("file"), "x").toLocal8Bit() + "/data"
                                     : folder.filePath(QStringLiteral("data")).toLocal8Bit());
        // Only the row without a backup runs to its end, so only there is the drive started with
        // --loader. In the kept row the tool calls the loader in vain until the signal ends it.
        VirtualDrive drive(how == QLatin1String("no backup") ? QStringList{QStringLiteral("--loader")} : QStringList{});
        QStringList arguments{"--json", "--port", "COM1", "firmware", firmware};
        if (how == QLatin1String("no backup"))
            arguments << QStringLiteral("--no-backup");
        const Run run = Cli(arguments, QStringLiteral("COM1=") + drive.LinkPath(), [&](QProcess& process) {
            if (how != QLatin1String("kept"))
                return;
            // The order of the two waits is the point: first the backup file exists, then the call
            // for the loader is seen, and only then comes the signal.
            QTRY_VERIFY_WITH_TIMEOUT(!QDir(backups).entryList(QDir::Files).isEmpty(), 10000);
            QTRY_VERIFY(drive.ReadRecord(QStringLiteral("received.bin")).startsWith("ULC\r\n\r\n"));  // the loader called
            ::kill(pid_t(process.processId()), SIGINT);
        });
        // Put back before the first check, since a failed check returns from the test at once and
        // would leave the changed folder to the tests that follow.
        qputenv("XDG_DATA_HOME", dataHome);
        const QJsonObject result = LastJson(run);
        const QString outcome = result.value(QStringLiteral("outcome")).toString();
        const QByteArray received = drive.ReadRecord(QStringLiteral("received.bin"));
        if (how == QLatin1String("kept")) {
            // 130 is 128 + 2, the number of SIGINT, as shells report an interrupted program.
            QCOMPARE(run.exitCode, 130);
            const QString backup = result.value(QStringLiteral("backup")).toString();
            QVERIFY2(outcome.contains(QStringLiteral("參數已備份到 ") + backup), qPrintable(outcome));
            QVERIFY(ReadTestFile(backup).startsWith("{\r\nPN1="));
            // The first five bytes are ULC with its CR LF, which asks for the parameters. What is
            // left after taking out the line ends must be nothing, so not a byte of the firmware
            // went out. The copy keeps the record whole for the message.
            QVERIFY2(received.startsWith("ULC\r\n") && QByteArray(received).remove(0, 5).replace("\r\n", "").isEmpty(),
                     received.constData());
        } else if (how == QLatin1String("unwritable")) {
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(outcome.startsWith(QStringLiteral("參數無法備份")), qPrintable(outcome));
            // The parameters were fetched, could not be stored, and nothing followed: the update
            // stopped before it called the loader.
            QCOMPARE(received, QByteArray("ULC\r\n"));
        } else {
            QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
            // Without a backup there is no ULC: a blank line calls the loader, Y is answered
            // twice, and the file follows byte for byte.
            QCOMPARE(received, "\r\nY\r\nY\r\n" + hex);
        }
    }

    // A port another program holds names that program; the program on the
    // pseudo-terminal's other side, which keeps the device open too, is
    // never blamed, also for exclusive mode a run killed outright left set.
    void aPortHeldByAnotherProgramSaysWho_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("locked by another program") << true;
        QTest::newRow("exclusive mode left behind") << false;
    }
    void aPortHeldByAnotherProgramSaysWho()
    {
        QFETCH(bool, locked);
        VirtualDrive drive;
        QProcess holder;
        if (locked) {
            // With -o flock closes its lock descriptor in the child before it starts the command,
            // so cat does not have the device open and the one holder to be named is flock. cat
            // waits on its standard input and so keeps flock alive.
            holder.start(QStringLiteral("flock"), {QStringLiteral("-o"), drive.SlavePath(), QStringLiteral("cat")});
            // The tool must not start before the device is really held, or it would find the port
            // free.
            QTRY_VERIFY(Holds(holder, drive.SlavePath()));
        } else {
            const int fd = ::open(drive.SlavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
            // Exclusive mode belongs to the terminal and not to the descriptor, so it outlasts the
            // close below while the drive's process keeps the terminal in use.
            QCOMPARE(::ioctl(fd, TIOCEXCL), 0);
            ::close(fd);
        }
        // Taken while flock still runs, as QProcess forgets the pid once the process has ended.
        const qint64 holderPid = holder.processId();
        const Run run = Cli({"--port", drive.LinkPath(), "version"});
        // End of input lets cat finish, and flock with it. In the other row nothing was started
        // and the wait returns at once.
        holder.closeWriteChannel();
        holder.waitForFinished();
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(!run.out.contains(QStringLiteral("korvant-virtual")), qPrintable(run.out));
        // The line break right after the pid, or in the other row right after the words, shows
        // that no second program is listed.
        if (locked)
            QVERIFY2(run.out.contains(QStringLiteral("正被其他程式使用：flock (pid %1)\n").arg(holderPid)), qPrintable(run.out));
        else
            QVERIFY2(run.out.contains(QStringLiteral("正被其他程式使用\n")), qPrintable(run.out));
        QCOMPARE(drive.ReadRecord(QStringLiteral("received.bin")), QByteArray());
    }

    // Four drives at once, each with its own file: every drive gets exactly
    // its own bytes, and the table names every port.
    void fourDrivesAtOnce()
    {
        // Held by pointer, so the vector can grow without moving a drive that is already running.
        std::vector<std::unique_ptr<VirtualDrive>> drives;
        QStringList arguments;
        QStringList ports;
        QTemporaryDir folder;
        for (int i = 1; i <= 4; ++i) {
            drives.push_back(std::make_unique<VirtualDrive>());
            ports << QStringLiteral("COM%1=%2").arg(i).arg(drives.back()->LinkPath());
            arguments << QStringLiteral("--port") << QStringLiteral("COM%1").arg(i);
            // The name fits the {port} placeholder below, and the values differ from port to port:
            // COM3 gets PN10=1003 and PN11=203. A file sent to the wrong drive therefore shows up
            // in the comparison.
            WriteTestFile(folder, QStringLiteral("params-COM%1.txt").arg(i),
                  QStringLiteral("{\r\nPN10=%1\r\nPN11=%2\r\n}\r\n").arg(1000 + i).arg(200 + i).toLatin1());
            WriteTestFile(folder, QStringLiteral("program-COM%1.txt").arg(i), ProgramOf(QStringLiteral("COM%1").arg(i), 20));
        }
        // One command line for all four; the tool puts the name of each port in place of {port} to
        // find its file.
        Run run = Cli(arguments + QStringList{"params", "load", folder.filePath(QStringLiteral("params-{port}.txt")), "--verify"},
                      ports.join(u';'));
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        run = Cli(arguments + QStringList{"program", "load", folder.filePath(QStringLiteral("program-{port}.txt"))},
                  ports.join(u';'));
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        for (int i = 1; i <= 4; ++i) {
            const VirtualDrive& drive = *drives[i - 1];
            // Compared as a whole, so neither a missing byte nor one meant for a neighbour goes
            // unnoticed. COM names count from 1, the vector from 0.
            QCOMPARE(drive.ReadRecord(QStringLiteral("parameters.bin")),
                     QStringLiteral("{\r\nPN10=%1\r\nPN11=%2\r\n}\r\n").arg(1000 + i).arg(200 + i).toLatin1());
            QCOMPARE(drive.ReadRecord(QStringLiteral("program.bin")), ProgramOf(QStringLiteral("COM%1").arg(i), 20));
            QVERIFY(run.out.contains(QStringLiteral("COM%1  ").arg(i)));
        }
    }

    // Ctrl-C in the middle of a program download: the tool stops between two lines and leaves out
    // the command that would keep the half program in the drive.
    void interruptedDownloadSendsNoSave()
    {
        VirtualDrive drive;
        QTemporaryDir folder;
        const QString program = WriteTestFile(folder, QStringLiteral("program.txt"), ProgramOf(QStringLiteral("P"), 200));
        const Run run = Cli({"--port", "COM1", "program", "load", program}, QStringLiteral("COM1=") + drive.LinkPath(),
                            [&](QProcess& process) {
                                // Eleven of the 200 lines have arrived by then, so the signal
                                // falls well inside the download.
                                QTRY_VERIFY(drive.ReadRecord(QStringLiteral("received.bin")).contains("P MA 10\r\n"));
                                ::kill(pid_t(process.processId()), SIGINT);
                            });
        QCOMPARE(run.exitCode, 130);
        const QByteArray received = drive.ReadRecord(QStringLiteral("received.bin"));
        QVERIFY(!received.contains("SAVE P"));
        // The line being sent is finished first. Half a command left on the line would run
        // together with whatever is sent next.
        QVERIFY(received.endsWith("\r\n"));
    }

    void versionAndSend()
    {
        VirtualDrive drive;
        const QString ports = QStringLiteral("COM1=") + drive.LinkPath();
        Run run = Cli({"--port", "COM1", "version"}, ports);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(QStringLiteral("Ver.")), qPrintable(run.out));
        // One port's ending is in the same table as several ports', on standard output.
        const QString row = run.out.split(u'\n', Qt::SkipEmptyParts).last();
        // The row is the port, the exit status and the outcome, padded to columns; two blanks
        // after the name separate it from the next cell.
        QVERIFY2(row.startsWith(QStringLiteral("COM1  ")) && row.endsWith(QStringLiteral("  0       版本已讀取")), qPrintable(row));
        // The heading that tells the output of several ports apart is left out when there is a
        // single one.
        QVERIFY(!run.out.contains(QStringLiteral("== COM1 ==")));
        QVERIFY2(!run.err.contains(QStringLiteral("版本已讀取")), qPrintable(run.err));
        run = Cli({"--port", "COM1", "send", "MD=5", "--expect", "Ok"}, ports);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains(QStringLiteral("Ok")));
        // The text waited for never comes, so the time limit ends the wait, and that counts as no
        // answer: 4 and not 1.
        run = Cli({"--port", "COM1", "send", "HON", "--expect", "Never", "--timeout", "300"}, ports);
        QCOMPARE(run.exitCode, 4);
    }

    // Each character of TEXT goes out as the byte of its code; one that has
    // no such byte is refused, named, before the port opens, where its low
    // byte alone would change the command ("中" is "-").
    void sendsOnlyCharactersOfOneByte_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("ASCII") << QStringList{"PN14=900"} << 0 << "" << QByteArray("PN14=900\r\n");
        // U+00E9 fits in a byte and goes out as E9, a single byte and not the two of its UTF-8
        // form.
        QTest::newRow("an 8-bit character") << QStringList{"PN14=\u00e9"} << 0 << "" << QByteArray("PN14=\xe9\r\n");
        // The first 丰 is the seventh character after P, N, 1, 4, = and 9. Its low byte is 0x30,
        // the digit 0, so cutting both down to a byte would have sent PN14=900, a valid command
        // with a value nobody typed.
        QTest::newRow("after a number") << QStringList{"PN14=9\u4e30\u4e30"} << 2 << "TEXT 的第 7 個字元「丰」（U+4E30）"
                                        << QByteArray();
        // The low bytes here are 2D and 3D, so a cut-down text would read PN14-=3. The message
        // names the first such character, the fifth.
        QTest::newRow("low bytes of a command") << QStringList{"PN14\u4e2d\u4e3d3"} << 2 << "TEXT 的第 5 個字元「中」（U+4E2D）"
                                                << QByteArray();
        // This character takes two 16-bit units in a QString, yet it is reported as one, with its
        // full code and as the third character. The text for --expect is checked like the command,
        // although it is not sent.
        QTest::newRow("a prompt beyond 16 bits") << QStringList{"HON", "--expect", "Ok\U0001F600"} << 2
                                                 << "--expect 的第 3 個字元「\U0001F600」（U+1F600）" << QByteArray();
    }
    void sendsOnlyCharactersOfOneByte()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QFETCH(QByteArray, line);
        PtyPeer peer;
        const Run run = Cli(QStringList{"--port", peer.SlavePath(), "send", "--timeout", "0"} + arguments);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.out + run.err));
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        // On the line once the tool has ended; the peer's reader takes it from there.
        peer.WaitForReceived(line.size(), 5000);
        // An exact comparison: refused rows expect an empty line, which shows that the check comes
        // before anything is sent, also when HON itself would have been fine.
        QCOMPARE(peer.Received(), line);
    }

    // A production line's log gets the outcome, not the program's traces;
    // the documented logging rule brings them back.
    void tracesOnlyWhenAskedFor()
    {
        VirtualDrive drive;
        QTemporaryDir folder;
        const QString program = WriteTestFile(folder, QStringLiteral("program.txt"), "MA 1\r\nMA 2\r\n");
        const QString ports = QStringLiteral("COM1=") + drive.LinkPath();
        Run run = Cli({"--port", "COM1", "program", "load", program}, ports);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(!run.err.contains(QStringLiteral("MA 1")), qPrintable(run.err));
        qputenv("QT_LOGGING_RULES", "korvant.debug.debug=true");
        // The last argument but one passes the rules on to the child; Cli would remove them
        // otherwise.
        run = Cli({"--port", "COM1", "program", "load", program}, ports, {}, true);
        // Unset right after the run and before the check, so a failure does not leave the rules
        // set in this process.
        qunsetenv("QT_LOGGING_RULES");
        QVERIFY2(run.err.contains(QStringLiteral("MA 1")), qPrintable(run.err));
    }

    // The lines of a log: a heading again whenever a series appears, empty
    // fields for what a sample lacks, names that cannot break a column.
    void formatsTheLog()
    {
        // Built from local date and time, so the text expected below is the same in every time
        // zone.
        const qint64 at = QDateTime(QDate(2026, 5, 4), QTime(10, 20, 30, 45)).toMSecsSinceEpoch();
        const ValueStreamReader::Sample first{at, {{QStringLiteral("pos"), 1234}, {QStringLiteral("vel"), -5.5}}};
        const ValueStreamReader::Sample second{at + 1, {{QStringLiteral("=x,y"), 1e-7}, {QStringLiteral("pos"), 1}}};
        LogFormat csv(false);
        QCOMPARE(csv.Lines(first), QStringList({"time,pos,vel", "2026-05-04 10:20:30.045,1234,-5.5"}));
        // pos and vel keep their columns and the new series goes to the end, with an empty field
        // for the missing vel. Its name begins with "=", which a spreadsheet would take for a
        // formula, so an apostrophe is put before it; the quotes keep its comma from splitting the
        // column.
        QCOMPARE(csv.Lines(second), QStringList({"time,pos,vel,\"'=x,y\"", "2026-05-04 10:20:30.046,1,,1e-07"}));
        // No heading this time, as the sample brings no new series; the last field is empty
        // because the line keeps the width of the heading.
        QCOMPARE(csv.Lines(first), QStringList({"2026-05-04 10:20:30.045,1234,-5.5,"}));
        LogFormat json(true);
        // JSON needs neither a heading nor the apostrophe: each line carries its own names,
        // unchanged.
        QCOMPARE(json.Lines(second),
                 QStringList({"{\"time\":\"2026-05-04 10:20:30.046\",\"values\":{\"=x,y\":1e-07,\"pos\":1}}"}));
    }

    // A log writes the first 64 series and leaves out the values of any
    // further one, in CSV and JSON alike: the heading is never longer, a
    // sample of left-out series alone writes nothing, and the first of the
    // names left out are kept, each once, to be named.
    void aLogWritesAtMostItsSeries()
    {
        const qint64 at = QDateTime(QDate(2026, 5, 4), QTime(10, 20, 30, 45)).toMSecsSinceEpoch();
        for (const bool json : {false, true}) {
            LogFormat format(json);
            QStringList lines;
            // A hundred samples, each with a name of its own and with s0. From s64 on the new name
            // is left out, but s0 still gives the sample a line.
            for (int series = 0; series < 100; ++series)
                lines << format.Lines({at, {{QStringLiteral("s%1").arg(series), 1}, {QStringLiteral("s0"), 2}}});
            // This sample has nothing but a series that is left out, so it adds neither a line nor
            // a row to the count.
            lines << format.Lines({at, {{QStringLiteral("s99"), 3}}});
            QCOMPARE(format.Rows(), 100);
            // JSON has one line for each of the 100 samples. CSV has 64 more, a new heading for
            // each of the first 64 names.
            QCOMPARE(lines.size(), json ? 100 : 164);
            QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("s64\\b"))), QStringList());
            // Of the 36 names left out, s64 to s99, the first 16 are kept, up to s79. MoreLeftOut
            // tells that there were others, so the message can say so without a list that grows
            // with the stream.
            QCOMPARE(format.LeftOut().size(), LogFormat::kNamedLeftOut);
            QCOMPARE(format.LeftOut().first(), QStringLiteral("s64"));
            QCOMPARE(format.LeftOut().last(), QStringLiteral("s79"));
            QVERIFY(format.MoreLeftOut());
            if (json)
                QCOMPARE(lines.last(), QStringLiteral("{\"time\":\"2026-05-04 10:20:30.045\",\"values\":{\"s0\":2}}"));
            else
                QCOMPARE(lines.last(), QStringLiteral("2026-05-04 10:20:30.045,2") + QString(63, u','));
        }
    }

    // What a drive program prints, logged until Ctrl-C: every value as it
    // was sent; then a converter pulled out mid-log ends it as lost.
    void logsTheStreamUntilStopped()
    {
        PtyPeer peer;
        QByteArray out;
        // Reading takes the bytes away from QProcess, so Cli will not find them at the end. They
        // are gathered here and joined with the rest after the run.
        const auto readOut = [&out](QProcess& process) {
            out += process.readAllStandardOutput();
            return out;
        };
        const Run run = Cli({"--port", peer.SlavePath(), "--baud", "115200", "log"}, {}, [&](QProcess& process) {
            QTRY_VERIFY(Holds(process, peer.SlavePath()));  // open: what came before is not the log's
            // Four lines, three of them samples: the text in the second is skipped, and the bare
            // numbers of the third, ended by LF alone, become series named 1 and 2 after their
            // position.
            QVERIFY(peer.Send("pos:1,vel:2.5\r\nSystem standby\r\n3 4\npos:-7\r\n"));
            // Two headings and three samples make five lines. Waiting for all of them keeps the
            // signal from cutting off a sample still being read.
            QTRY_VERIFY(readOut(process).count('\n') == 5);
            ::kill(pid_t(process.processId()), SIGINT);
        });
        // Ctrl-C is the normal end of a log, so the status is 0 and not the 130 of an interrupted
        // download.
        QCOMPARE(run.exitCode, 0);
        QStringList lines = QString::fromUtf8(out + run.out.toUtf8()).split(u'\n', Qt::SkipEmptyParts);
        // Headings begin with "time" and stay whole; the other lines lose their first field, the
        // time, which differs from run to run.
        for (QString& line : lines)
            line = line.startsWith(u't') ? line : line.section(u',', 1);
        QCOMPARE(lines, QStringList({"time,pos,vel", "1,2.5", "time,pos,vel,1,2", ",,3,4", "-7,,,"}));
        QVERIFY2(run.err.contains(QStringLiteral("讀了 4 行，3 個樣本")), qPrintable(run.err));

        PtyPeer lost;
        // The log could go on for 60 seconds; the hang-up has to end it early with status 4, the
        // loss being named in the last record.
        const Run cut = Cli({"--port", lost.SlavePath(), "log", "--seconds", "60", "--format", "json"}, {}, [&](QProcess& process) {
            QTRY_VERIFY(Holds(process, lost.SlavePath()));
            lost.HangUp();
        });
        QCOMPARE(cut.exitCode, 4);
        QVERIFY2(LastJson(cut).value(QStringLiteral("outcome")).toString().contains(QStringLiteral("已斷線")), qPrintable(cut.out));
    }

    // What the log writes of a stream that is not as a drive program prints
    // it: a name with a NUL is no series, in CSV and JSON alike, and the rest
    // is written whole; past 64 series the names left out are named once, the
    // headings stay 64. The count said is the count written. A log with no
    // end is ended by SIGINT or SIGTERM alike, as done.
    void logWritesWholeLinesWhateverTheNames_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("stop");
        QTest::addColumn<QStringList>("lines");  // without their times
        QTest::addColumn<QStringList>("ending");
        // Fourteen bytes, the length being given because the NUL would end the literal early: 4
        // for the first line, 6 for the one with the NUL in its name, 4 for the last.
        const QByteArray nul("a:1\nb\0c:2\na:3\n", 14);
        // The line with the NUL is counted as read but not as a sample, so three lines give two
        // samples.
        QTest::newRow("a NUL in a name") << nul << QStringList{} << SIGINT << QStringList{"time,a", "1", "3"}
                                         << QStringList{"讀了 3 行，2 個樣本"};
        QTest::newRow("a NUL in a name, as JSON")
            << nul << QStringList{"--format", "json"} << SIGINT
            << QStringList{"{\"time\":T,\"values\":{\"a\":1}}", "{\"time\":T,\"values\":{\"a\":3}}"}
            << QStringList{"讀了 3 行，2 個樣本"};
        QByteArray names;
        QStringList lines;
        QStringList heading{"time"};
        for (int n = 0; n < 5000; ++n) {
            names += "n" + QByteArray::number(n) + ':' + QByteArray::number(n) + '\n';
            // The heading grows by one name a turn, and the sample has one empty field for each
            // earlier name: for n = 2 the lines are "time,n0,n1,n2" and ",,2". The 64 turns give
            // 128 lines.
            if (n < LogFormat::kMostSeries)
                lines << (heading << QStringLiteral("n%1").arg(n)).join(u',') << QString(n, u',') + QString::number(n);
        }
        QStringList leftOut;
        for (int n = 64; n < 80; ++n)
            leftOut << QStringLiteral("n%1").arg(n);
        // The samples whose one series is left out write nothing, so 5000 lines read make 64
        // samples. The message lists n64 to n79 and ends with an ellipsis for the others.
        QTest::newRow("5,000 names, stopped by SIGTERM")
            << names << QStringList{} << SIGTERM << lines
            << QStringList{"讀了 5000 行，64 個樣本",
                           "最多 64 個數列：略過 " + leftOut.join(QStringLiteral(", ")) + ", …"};
    }
    void logWritesWholeLinesWhateverTheNames()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, arguments);
        QFETCH(int, stop);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, ending);
        PtyPeer peer;
        QByteArray out;
        const auto readOut = [&out](QProcess& process) {
            out += process.readAllStandardOutput();
            return out;
        };
        const Run run = Cli(QStringList{"--port", peer.SlavePath(), "log"} + arguments, {}, [&](QProcess& process) {
            QTRY_VERIFY(Holds(process, peer.SlavePath()));
            QVERIFY(peer.Send(stream));
            // The signal waits until the expected lines are out. The closing JSON record is not
            // among them, as it is printed after the signal.
            QTRY_COMPARE(readOut(process).count('\n'), lines.size());
            ::kill(pid_t(process.processId()), stop);
        });
        QCOMPARE(run.exitCode, 0);
        out += run.out.toUtf8();
        QVERIFY(!out.contains('\0'));
        QStringList written = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
        const bool json = !arguments.isEmpty();
        // The closing words are the last line of standard output for JSON and go to standard error
        // for CSV. In the first case the line is taken out, so that what is left is the log alone.
        const QString said = json ? written.takeLast() : run.err;
        static const QRegularExpression time(QStringLiteral("\"time\":\"[^\"]*\""));
        for (QString& line : written) {
            // The time is made the same in all lines: replaced by T in JSON, cut off as the first
            // field in CSV, where a heading is known by its first letter.
            if (json)
                line.replace(time, QStringLiteral("\"time\":T"));
            else if (!line.startsWith(u't'))
                line = line.section(u',', 1);
        }
        QCOMPARE(written, lines);
        for (const QString& words : ending)
            QVERIFY2(said.contains(words), qPrintable(said));
        if (json) {
            const QJsonObject record = QJsonDocument::fromJson(said.toUtf8()).object();
            QCOMPARE(record.value(QStringLiteral("code")).toString(), QStringLiteral("done"));
            // The count in the record has to match the lines really written, not those read.
            QCOMPARE(record.value(QStringLiteral("samples")).toInt(), written.size());
            QCOMPARE(record.value(QStringLiteral("series_left_out")).toArray(), QJsonArray());
        }
    }

    // The master's commands against the drive's slaves (id 1 and 3; 4 silent):
    // what they print before the table, the exit status, the outcome the
    // table ends with, and what the slave holds afterwards. A command line
    // that cannot run is refused before the port opens: nothing reaches the
    // line.
    void modbusCommandsEndAsScriptsExpect_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("show");  // a "show" for the drive, and its answer
        QTest::addColumn<QString>("holds");
        const QStringList read{"modbus", "read", "--function"};
        // Ends with --address, so every row has to begin with the address, as the read rows begin
        // with the number of the function.
        const QStringList write{"modbus", "write", "--address"};
        QTest::newRow("holding registers") << read + QStringList{"3", "--address", "100", "--count", "2"} << 0
                                           << QStringList{"100 1000", "101 200"} << "已讀取 2 個值（功能 03）" << "" << "";
        // One line for a value and not for a register: the address is that of the first of the
        // two, and 309 * 65536 + 9479 = 20260103.
        QTest::newRow("a 32-bit integer") << read + QStringList{"3", "--address", "120", "--count", "2", "--format", "int32-abcd"}
                                          << 0 << QStringList{"120 20260103"} << "已讀取 1 個值（功能 03）" << "" << "";
        QTest::newRow("a float, of another id") << read + QStringList{"4", "--id", "3", "--address", "5", "--count", "2", "--format", "float-abcd"}
                                                << 0 << QStringList{"5 36.5"} << "已讀取 1 個值（功能 04）" << "" << "";
        QTest::newRow("discrete inputs") << read + QStringList{"2", "--address", "0", "--count", "3"} << 0
                                         << QStringList{"0 1", "1 0", "2 0"} << "已讀取 3 個值（功能 02）" << "" << "";
        // The drive refuses this read with an exception. That is an answer, hence status 1 and not
        // the 4 of a time-out.
        QTest::newRow("an exception") << read + QStringList{"4", "--address", "15", "--count", "2"} << 1 << QStringList{}
                                      << "例外 02：不合法的資料位址" << "" << "";
        QTest::newRow("no answer") << read + QStringList{"3", "--id", "4", "--address", "0", "--count", "1", "--timeout", "100"} << 4
                                   << QStringList{} << "逾時，沒有回應" << "" << "";
        // One value goes out as function 06, two or more as 16, and --multiple forces 16 for one.
        // Showing two registers proves that the neighbour at 201 was left alone.
        QTest::newRow("one register") << write + QStringList{"200", "7"} << 0 << QStringList{}
                                      << "已寫入 1 個暫存器（功能 06），裝置已確認" << "1 holding 200 2" << "ok 7 0";
        QTest::newRow("several registers") << write + QStringList{"200", "7", "8"} << 0 << QStringList{}
                                           << "已寫入 2 個暫存器（功能 16），裝置已確認" << "1 holding 200 2" << "ok 7 8";
        QTest::newRow("one register as 16") << write + QStringList{"200", "--multiple", "9"} << 0 << QStringList{}
                                            << "已寫入 1 個暫存器（功能 16），裝置已確認" << "1 holding 200 1" << "ok 9";
        // 1.5 is 0x3FC00000 as a float. The order cdab puts the low word first, so the registers
        // hold 0 and 0x3FC0 = 16320.
        QTest::newRow("a float, word-swapped") << write + QStringList{"300", "--id", "3", "--format", "float-cdab", "1.5"} << 0
                                               << QStringList{} << "已寫入 2 個暫存器（功能 16），裝置已確認" << "3 holding 300 2"
                                               << "ok 0 16320";
        // Shows coils 4 to 6, so that a write one place off on either side would be seen.
        QTest::newRow("a coil") << write + QStringList{"5", "--coil", "1"} << 0 << QStringList{}
                                << "已寫入 1 個線圈（功能 05），裝置已確認" << "1 coils 4 3" << "ok 0 1 0";
        QTest::newRow("coils") << write + QStringList{"2", "--coil", "1", "0", "1"} << 0 << QStringList{}
                               << "已寫入 3 個線圈（功能 15），裝置已確認" << "1 coils 2 3" << "ok 1 0 1";
        QTest::newRow("a coil past the table") << write + QStringList{"16", "--coil", "1"} << 1 << QStringList{}
                                               << "例外 02：不合法的資料位址" << "" << "";
        QTest::newRow("a write no one confirms") << write + QStringList{"200", "--id", "4", "--timeout", "100", "7"} << 4
                                                 << QStringList{} << "逾時，沒有回應" << "" << "";
        // Six ids are asked and two answer: 4 is on the line but silent, 2, 5 and 6 do not exist.
        // To the scan these are the same.
        QTest::newRow("a scan") << QStringList{"modbus", "scan", "--from", "1", "--to", "6", "--limit-ms", "50"} << 0
                                << QStringList{"1", "3"} << "ID 1 到 6 有 2 個裝置回應：1, 3" << "" << "";
        QTest::newRow("a scan that finds none") << QStringList{"modbus", "scan", "--from", "4", "--to", "6", "--limit-ms", "50"} << 4
                                                << QStringList{} << "ID 4 到 6 沒有裝置回應" << "" << "";
        QTest::newRow("no such port") << QStringList{"--port", "COM7"} + read + QStringList{"3", "--address", "0", "--count", "1"} << 3
                                      << QStringList{} << "" << "" << "";
        QTest::newRow("a device that is not there")
            << QStringList{"--port", "/dev/ttyKorvantGone"} + write + QStringList{"0", "1"} << 3 << QStringList{} << "" << "" << "";
        // 70000 does not fit in a register; cut to 16 bits it would be 4464. The show afterwards
        // proves that the register still holds 0.
        QTest::newRow("a value past 16 bits") << write + QStringList{"200", "70000"} << 2 << QStringList{} << "" << "1 holding 200 1"
                                              << "ok 0";
        QTest::newRow("126 registers") << read + QStringList{"3", "--address", "0", "--count", "126"} << 2 << QStringList{} << "" << ""
                                       << "";
        QTest::newRow("id 0") << write + QStringList{"200", "--id", "0", "1"} << 2 << QStringList{} << "" << "" << "";
    }
    void modbusCommandsEndAsScriptsExpect()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);
        QFETCH(QString, outcome);
        QFETCH(QString, show);
        QFETCH(QString, holds);
        // Id 4 is a slave that takes requests and gives no answer, for the rows about time-outs.
        VirtualDrive drive({"--modbus", "--slave-id", "1", "--slave-id", "3", "--slave-id", "4", "--fault", "silent-id=4"});
        if (!arguments.contains(QStringLiteral("--port")))
            arguments = QStringList{"--port", "COM1"} + arguments;
        const Run run = Cli(arguments, QStringLiteral("COM1=") + drive.LinkPath());
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.out + run.err));
        QStringList printed = run.out.split(u'\n', Qt::SkipEmptyParts);
        if (exitCode == 2 || exitCode == 3) {
            // A refused command line prints its reason on standard error and leaves standard
            // output empty; a port that cannot be opened may print its table there.
            QVERIFY2(exitCode == 3 || (printed.isEmpty() && !run.err.isEmpty()), qPrintable(run.out + run.err));
            QCOMPARE(drive.ReadRecord(QStringLiteral("received.bin")), QByteArray());
        } else {
            // The found lines, the table's heading and its one row.
            QVERIFY2(printed.size() == lines.size() + 2, qPrintable(run.out));
            // The status and the outcome are compared as they stand in the row of the table, with
            // its padding, and the outcome has to be the end of the line.
            QVERIFY2(printed.last().startsWith(QStringLiteral("COM1  ")) && printed.last().endsWith(QStringLiteral("  %1       %2").arg(exitCode).arg(outcome)),
                     qPrintable(printed.last()));
            QCOMPARE(printed.mid(0, lines.size()), lines);
        }
        if (!show.isEmpty()) {
            QString held;
            // Asked of the virtual drive and not read back through the tool, so a mistake the tool
            // makes both ways cannot hide.
            QVERIFY(drive.Command(QStringLiteral("show ") + show, &held));
            QCOMPARE(held, holds);
        }
    }

    // With --json each of the master's commands answers one object a script
    // reads; a poll prints its rows as CSV (a heading, a line a cycle) or one
    // object a cycle, then one object of its counts.
    void modbusAnswersInJsonAndCsv()
    {
        VirtualDrive drive({"--modbus", "--slave-id", "1", "--slave-id", "2", "--fault", "silent-id=2"});
        const QString ports = QStringLiteral("COM1=") + drive.LinkPath();
        Run run = Cli({"--port", "COM1", "--json", "modbus", "read", "--function", "3", "--address", "120", "--count", "2",
                       "--format", "int32-cdab"},
                      ports);
        QCOMPARE(run.exitCode, 0);
        QJsonObject object = LastJson(run);
        QCOMPARE(object.value(QStringLiteral("exit")).toInt(-1), 0);
        QCOMPARE(object.value(QStringLiteral("format")).toString(), QStringLiteral("int32-cdab"));
        QCOMPARE(object.value(QStringLiteral("registers")).toArray(), (QJsonArray{309, 9479}));
        // The same two registers with the words swapped: 9479 * 65536 + 309 = 621216053.
        QCOMPARE(object.value(QStringLiteral("values")).toArray(), QJsonArray{621216053});
        run = Cli({"--port", "COM1", "--json", "modbus", "read", "--function", "3", "--address", "100", "--count", "1", "--format", "hex"},
                  ports);
        // JSON has no hex numbers, so with --format hex the value is a string; 0x03E8 is 1000.
        QCOMPARE(LastJson(run).value(QStringLiteral("values")).toArray(), QJsonArray{"0x03E8"});
        run = Cli({"--port", "COM1", "--json", "modbus", "read", "--function", "4", "--address", "16", "--count", "1"}, ports);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(LastJson(run).value(QStringLiteral("exception")).toInt(), 2);
        run = Cli({"--port", "COM1", "--json", "modbus", "scan", "--to", "3", "--limit-ms", "50"}, ports);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(LastJson(run).value(QStringLiteral("ids")).toArray(), QJsonArray{1});
        // Without --from the scan starts at 1, so up to 3 it asks three ids, of which 2 is silent
        // and 3 does not exist.
        QCOMPARE(LastJson(run).value(QStringLiteral("scanned")).toInt(), 3);
        // The word -5 has to be taken as a value and not as an unknown option. The polls below
        // read this register back, so this write must stay ahead of them.
        run = Cli({"--port", "COM1", "--json", "modbus", "write", "--address", "7", "--format", "signed", "-5"}, ports);
        QCOMPARE(LastJson(run).value(QStringLiteral("function")).toInt(), 6);
        QCOMPARE(LastJson(run).value(QStringLiteral("exit")).toInt(-1), 0);

        // Three cycles of a row that answers and one that does not.
        const QStringList poll{"--port", "COM1", "modbus", "poll", "--row", "1:3:7:2:signed", "--row", "2:4:0:1", "--period", "0",
                               "--count", "3", "--timeout", "100"};
        run = Cli(poll, ports);
        // One row without an answer is enough for status 4, although the other answered each time.
        QCOMPARE(run.exitCode, 4);
        const QStringList csv = run.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(csv.size(), 4);
        // A column is named by id, function and address, and a row of two registers gets two of
        // them.
        QCOMPARE(csv[0], QStringLiteral("time,1/03/7,1/03/8,2/04/0"));
        // The last field stays empty for the row that timed out, so the columns keep their places.
        const QRegularExpression line(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3},-5,0,$"));
        for (const QString& each : csv.mid(1))
            QVERIFY2(line.match(each).hasMatch(), qPrintable(each));
        QVERIFY2(run.err.contains(QStringLiteral("輪詢 3 次：6 個要求，3 個回應")), qPrintable(run.err));

        run = Cli(poll + QStringList{"--format", "json"}, ports);
        QCOMPARE(run.exitCode, 4);
        const QStringList objects = run.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(objects.size(), 4);
        // The line of the third cycle; the fourth line is the record with the counts.
        const QJsonArray rows = QJsonDocument::fromJson(objects[2].toUtf8()).object().value(QStringLiteral("rows")).toArray();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].toObject().value(QStringLiteral("values")).toArray(), (QJsonArray{-5, 0}));
        QCOMPARE(rows[1].toObject().value(QStringLiteral("outcome")).toString(), QStringLiteral("逾時，沒有回應"));
        // A row without an answer carries the reason and no values at all, so a script cannot
        // mistake an empty list for a result.
        QVERIFY(!rows[1].toObject().contains(QStringLiteral("values")));
        object = LastJson(run);
        QCOMPARE(object.value(QStringLiteral("polls")).toInt(), 3);
        const QJsonArray counts = object.value(QStringLiteral("rows")).toArray();
        QCOMPARE(counts[0].toObject().value(QStringLiteral("answers")).toInt(), 3);
        QCOMPARE(counts[1].toObject().value(QStringLiteral("timeouts")).toInt(), 3);

        // Stopped by a signal, a poll by seconds has printed whole lines and says so.
        const qsizetype before = drive.ReadRecord(QStringLiteral("received.bin")).size();
        run = Cli({"--port", "COM1", "modbus", "poll", "--row", "1:3:100:1", "--period", "20", "--seconds", "60"}, ports,
                  [&](QProcess& process) {
                      // A read request is 8 bytes: id, function, two each for address and count,
                      // and two for the CRC. The signal thus comes after three requests have
                      // reached the drive.
                      QTRY_VERIFY(drive.ReadRecord(QStringLiteral("received.bin")).size() >= before + 8 * 3);
                      ::kill(pid_t(process.processId()), SIGINT);
                  });
        // A poll by seconds was cut short of what was asked, hence 130, unlike a log without an
        // end, for which Ctrl-C means done.
        QCOMPARE(run.exitCode, 130);
        QVERIFY(run.out.endsWith(u'\n'));
        const QStringList stopped = run.out.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(stopped.size() >= 3);
        for (const QString& each : stopped.mid(1))
            QVERIFY2(each.endsWith(QStringLiteral(",1000")), qPrintable(each));
    }

    // A device of the test's own: an exception whose code has no name is an
    // exception with its number; an echo that is not the write confirms
    // nothing. The request on the line is the command's.
    void modbusAnswersTakenAsTheyAre_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("outcome");
        // Requests and answers are written in hex without their CRC, which WithCrc adds. Here 0x83
        // is function 3 with the exception bit 0x80, and 0x63 is the code 99.
        QTest::newRow("an exception without a name")
            << QStringList{"read", "--function", "3", "--address", "0", "--count", "1"} << QByteArray("010300000001")
            << QByteArray("018363") << 1 << "exception" << "例外 99：未定義的例外";
        // The echo has the right id, function and address (0xC8 = 200) but the value 0x1234 in
        // place of 7. The tool has to compare all of it before it reports a write as confirmed.
        QTest::newRow("a register echoed with another value") << QStringList{"write", "--address", "200", "7"}
                                                              << QByteArray("010600C80007") << QByteArray("010600C81234") << 4
                                                              << "bad-answer" << "回應不符合要求";
        // FF00 stands for on and 0000 for off, so this device says the opposite of what was asked.
        QTest::newRow("a coil echoed off") << QStringList{"write", "--coil", "--address", "5", "1"} << QByteArray("01050005FF00")
                                           << QByteArray("010500050000") << 4 << "bad-answer" << "回應不符合要求";
        QTest::newRow("a register echoed") << QStringList{"write", "--address", "200", "7"} << QByteArray("010600C80007")
                                           << QByteArray("010600C80007") << 0 << "done"
                                           << "已寫入 1 個暫存器（功能 06），裝置已確認";
    }
    void modbusAnswersTakenAsTheyAre()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, answer);
        QFETCH(int, exitCode);
        QFETCH(QString, code);
        QFETCH(QString, outcome);
        PtyPeer peer;
        // The request may arrive in several pieces, so they are gathered until all 8 bytes are
        // there, and then the answer goes out once. The lambda is mutable because it keeps the
        // gathered bytes in its own capture.
        peer.SetResponder([&, asked = QByteArray()](const QByteArray& piece) mutable {
            asked += piece;
            return asked.size() == 8 ? WithCrc(QByteArray::fromHex(answer)) : QByteArray();
        });
        const Run run = Cli(QStringList{"--port", peer.SlavePath(), "--json", "modbus"} + arguments);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.out + run.err));
        const QJsonObject record = LastJson(run);
        QCOMPARE(record.value(QStringLiteral("code")).toString(), code);
        QCOMPARE(record.value(QStringLiteral("outcome")).toString(), outcome);
        if (code == QLatin1String("exception"))
            QCOMPARE(record.value(QStringLiteral("exception")).toInt(), 0x63);
        // Exactly one request with a correct CRC; a second try after a bad answer would double the
        // bytes and fail here.
        QCOMPARE(peer.Received(), WithCrc(QByteArray::fromHex(request)));
    }

    // A device gone mid-way ends a poll or a scan there, as a log ends: it
    // does not go on to the end of --seconds or of the ids, and says why.
    // A poll's lines and counts are those of the requests that reached the drive.
    void modbusEndsWhenTheDeviceGoes_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("a poll") << QStringList{"poll", "--row", "1:3:100:1", "--period", "20", "--seconds", "60", "--format", "json"};
        QTest::newRow("a scan") << QStringList{"--json", "scan", "--from", "1", "--to", "247", "--limit-ms", "100"};
    }
    void modbusEndsWhenTheDeviceGoes()
    {
        QFETCH(QStringList, command);
        VirtualDrive drive({QStringLiteral("--modbus")});
        // Bounds the run below what either command would take if it went on: 60 seconds for the
        // poll, and 247 * 0.1 = 24.7 seconds for the scan.
        QElapsedTimer clock;
        clock.start();
        const Run run = Cli(QStringList{"--port", "COM1", "modbus"} + command, QStringLiteral("COM1=") + drive.LinkPath(),
                            [&](QProcess&) {
                                // Three requests have reached the drive first, so the device goes
                                // away in the middle of the work and not before it.
                                QTRY_VERIFY(drive.ReadRecord(QStringLiteral("received.bin")).size() >= 8 * 3);
                                QVERIFY(drive.Command(QStringLiteral("unplug")));
                            });
        QVERIFY2(clock.elapsed() < 20'000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(run.exitCode, 4);
        const QJsonObject record = LastJson(run);
        QCOMPARE(record.value(QStringLiteral("code")).toString(), QStringLiteral("device-lost"));
        QVERIFY2(record.value(QStringLiteral("outcome")).toString().startsWith(QStringLiteral("COM1 已斷線（通訊埠無法使用：")),
                 qPrintable(record.value(QStringLiteral("outcome")).toString()));
        const qsizetype received = drive.ReadRecord(QStringLiteral("received.bin")).size();
        // Each request in both commands is 8 bytes long, so a remainder would mean that a torn one
        // had reached the drive.
        QVERIFY2(received % 8 == 0, qPrintable(QString::number(received)));
        if (command.contains(QStringLiteral("scan"))) {
            const int scanned = record.value(QStringLiteral("scanned")).toInt();
            // The scan stopped short of 247, and it counts every id whose request reached the
            // drive as scanned.
            QVERIFY2(scanned < 247 && received / 8 <= scanned, qPrintable(QString::number(scanned)));
            return;
        }
        const int polls = record.value(QStringLiteral("polls")).toInt();
        // One line for each completed cycle and then the closing record; the cycle in which the
        // device went away gets no line.
        QCOMPARE(run.out.split(u'\n', Qt::SkipEmptyParts).size(), polls + 1);
        const QJsonObject counts = record.value(QStringLiteral("rows")).toArray().first().toObject();
        QCOMPARE(counts.value(QStringLiteral("answers")).toInt(), polls);
        // The request that met the loss is counted as a request but has no answer, so there is one
        // more of them than polls.
        QCOMPARE(counts.value(QStringLiteral("requests")).toInt(), polls + 1);
        // Whether that last request still reached the drive depends on the moment of the loss, so
        // both numbers are accepted.
        QVERIFY2(received / 8 >= polls && received / 8 <= polls + 1, qPrintable(QString::number(received)));
    }

    // Its words in the language the environment asks for: English for an
    // English locale; under C (whatever LANGUAGE says) and a Chinese locale
    // the words it is written with. A record's keys and codes are the same
    // in every language.
    void speaksTheEnvironmentsLanguage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("onTheDrive");
        QTest::newRow("help") << QStringList{"--help"} << false;
        QTest::newRow("a command's help") << QStringList{"firmware", "--help"} << false;
        QTest::newRow("usage error") << QStringList{"params"} << false;
        QTest::newRow("a port not there") << QStringList{"--port", "/dev/korvant-none", "version"} << false;
        QTest::newRow("a parameter block saved") << QStringList{"params", "save", "saved.txt"} << true;
        QTest::newRow("its record") << QStringList{"--json", "params", "save", "saved.txt"} << true;
    }
    void speaksTheEnvironmentsLanguage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, onTheDrive);
        std::unique_ptr<VirtualDrive> drive;
        QTemporaryDir folder;
        if (onTheDrive) {
            // Rows that end before a drive is asked do without one. For the others the port goes
            // in front and the last word, the file name, becomes a path in the temporary folder.
            drive = std::make_unique<VirtualDrive>();
            arguments = QStringList{"--port", drive->LinkPath()} + arguments;
            arguments.last() = folder.filePath(arguments.last());
        }
        const auto run = [&](const QStringList& variables) {
            // LC_ALL and LC_MESSAGES outrank LANG, and LANGUAGE is consulted too, so all three are
            // emptied first. The variables of the run follow and may set one of them again, as the
            // C locale with LANGUAGE=en does.
            return Cli(arguments, {}, {}, false, QStringList{"LC_ALL=", "LC_MESSAGES=", "LANGUAGE="} + variables);
        };
        const Run written = run({"LANG=C.UTF-8"});
        const Run english = run({"LANG=en_US.UTF-8"});
        // Makes sure there is Chinese to lose; without it the check on the English run would also
        // pass for a text that is never translated.
        QVERIFY(HasChinese(written.out + written.err));
        QVERIFY2(!HasChinese(english.out + english.err), qPrintable(english.out + english.err));
        QCOMPARE(english.exitCode, written.exitCode);
        // The outcome in a record is in words and differs between languages, so only the names of
        // its keys and the code are compared.
        if (arguments.contains(QStringLiteral("--json"))) {
            const QJsonObject record = LastJson(written);
            QCOMPARE(LastJson(english).keys(), record.keys());
            QCOMPARE(LastJson(english).value(QStringLiteral("code")), record.value(QStringLiteral("code")));
            return;
        }
        for (const QStringList& chinese :
             {QStringList{"LANG=zh_TW.UTF-8"}, QStringList{"LANG=C.UTF-8", "LANGUAGE=en"}}) {
            const Run same = run(chinese);
            // Compared whole, which works because the same arguments print the same text each
            // time; a time or a count that changes from run to run in these outputs would break
            // it.
            QCOMPARE(same.out, written.out);
            QCOMPARE(same.err, written.err);
        }
    }

    void listsThePorts()
    {
        VirtualDrive drive;
        // The output is read as one JSON object, which fits a map that names a single port.
        const Run run = Cli({"ports", "--json"}, QStringLiteral("COM4=") + drive.LinkPath());
        QCOMPARE(run.exitCode, 0);
        const QJsonObject port = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(port.value(QStringLiteral("port")).toString(), QStringLiteral("COM4"));
        // The device is reported as the map gives it, that is the link and not the terminal it
        // leads to.
        QCOMPARE(port.value(QStringLiteral("device")).toString(), drive.LinkPath());
        QVERIFY(port.value(QStringLiteral("may_open")).toBool());
    }
};

// Runs the slots with an application object that needs no display. The moc file is included at the
// end because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
