/*
 * Runs the built command-line tool as a child process against virtual drives and pseudo-terminals,
 * and compares its exit status, its output and the bytes that reached the drive. Cli() starts the
 * tool with a port list in its environment, Records() parses the JSON lines it prints, and
 * CheckRecord() holds the rules that do not depend on the command. A test that needs drives makes
 * its own, together with a temporary folder, and reads the drive's side only after the run has
 * ended, unless a hook looks in while the tool is still at work. Screen() replays terminal output,
 * so a test can compare what a person would see at the end. The smaller tests call the progress
 * and transfer-counting functions directly, with no process.
 */
#include "cli/OutcomeCode.h"
#include "cli/PortReport.h"
#include "cli/ProgressPrinter.h"
#include "core/FirmwareUpdate.h"

#include "PtyPeer.h"
#include "TestFiles.h"
#include "VirtualDrive.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>

// korvant-cli at a test station: the record each drive's run leaves, the
// progress a person or a script sees, the firmware loader's wait, the
// read-back of a download, and a manual that says all of it.
namespace {

// What a run left behind. The defaults stand for a tool that could not be started: no process
// exits with -1, so a comparison with an expected status fails.
struct Run {
    int exitCode = -1;
    QString out;
    // Empty when Options::errorsTo sends standard error elsewhere, and without whatever a
    // meanwhile hook has already read from the process.
    QString err;
};

// How one run differs from the plain one. The constructor is explicit so that a bare string is not
// taken for a set of options.
struct Options {
    explicit Options(QString ports = {}) : ports(std::move(ports)) {}

    // NAME=path pairs joined by semicolons, such as COM1=a;COM2=b.
    QString ports;             // KORVANT_PORTS
    QString errorsTo;          // a file or a terminal for standard error; empty: read by the test
    QString dataHome;          // XDG_DATA_HOME; empty: the test's
    // Called once, after the tool has started and before Cli() waits for its end. It runs on the
    // test's own thread, so the wait begins only when it returns.
    std::function<void(QProcess&)> meanwhile;
};

// Starts the tool, lets the hook act on it, waits for its end and collects both output channels.
// Environment and error file have to be set before start(), as a running process no longer takes
// them.
Run Cli(const QStringList& arguments, const Options& options = Options())
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set even when the test gives no ports, so that a list in the tester's own shell does not
    // reach the tool.
    environment.insert(QStringLiteral("KORVANT_PORTS"), options.ports);
    // Logging rules from the tester's shell could add lines to standard error, which some tests
    // compare as a whole.
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (!options.dataHome.isEmpty())
        environment.insert(QStringLiteral("XDG_DATA_HOME"), options.dataHome);
    process.setProcessEnvironment(environment);
    // Once redirected, the channel is no longer captured, and readAllStandardError() below returns
    // nothing; the test reads the file or terminal itself.
    if (!options.errorsTo.isEmpty())
        process.setStandardErrorFile(options.errorsTo);
    process.start(QStringLiteral(KORVANT_CLI), arguments);
    if (!process.waitForStarted())
        return {};
    // The process is known to be running here, so a hook may send it signals or read its output so
    // far.
    if (options.meanwhile)
        options.meanwhile(process);
    // Has to cover several of the tool's own waits in one run: a silent drive costs ten seconds
    // for each prompt that does not come.
    process.waitForFinished(120'000);
    // exitCode() means something only after a normal exit, so a tool killed by a signal is
    // reported as -1. The 130 expected after Ctrl-C must therefore be a status the tool returned
    // itself, not a death by SIGINT.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Every line of standard output as the JSON object it must be.
QList<QJsonObject> Records(const Run& run)
{
    // Gets one object for each line, also for a line that does not parse: that one gives a warning
    // and an empty object. The count thus stays the number of lines, and CheckRecord() then fails
    // on the first missing field.
    QList<QJsonObject> records;
    // Skipping empty parts drops the piece after the last line feed, which would otherwise count
    // as a bad record.
    for (const QString& line : run.out.split(u'\n', Qt::SkipEmptyParts)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            qWarning("not a JSON object: %s", qPrintable(line));
        records << document.object();
    }
    return records;
}

// The fields every record holds, whatever the command and however it ended.
const QStringList kFields{"record",      "tool",       "version",       "command",    "arguments",  "port_given",
                          "port",        "device",     "device_real",   "by_id",      "usb",        "serial",
                          "started",     "ended",      "duration_ms",   "drive_version", "files",   "lines_sent",
                          "lines_total", "bytes_sent", "bytes_total",   "exit",       "code",       "outcome",
                          "differences", "not_compared"};

// What every record must be: each field there, the tool and its version,
// the command line as given, times that read as ISO 8601 with milliseconds
// and a zone and follow each other.
void CheckRecord(const QJsonObject& record, const QStringList& arguments)
{
    // A failed check returns from this function only. The test is marked as failed, but the caller
    // goes on with its own checks after the call.
    for (const QString& field : kFields)
        QVERIFY2(record.contains(field), qPrintable(field + QStringLiteral(" missing in ") + QJsonDocument(record).toJson()));
    QCOMPARE(record.value(QStringLiteral("record")).toInt(), 1);
    QCOMPARE(record.value(QStringLiteral("tool")).toString(), QStringLiteral("korvant-cli"));
    QCOMPARE(record.value(QStringLiteral("version")).toString(), QStringLiteral(KORVANT_VERSION));
    QStringList given;
    for (const QJsonValue& argument : record.value(QStringLiteral("arguments")).toArray())
        given << argument.toString();
    // The record has to repeat the whole command line in its order, without the program's name.
    // Callers therefore pass the very list they gave to Cli(), with every placeholder already
    // replaced.
    QCOMPARE(given, arguments);
    // Seconds need exactly three decimals and then Z or an offset with a colon: 09.042Z and
    // 09.042+08:00 pass, 09Z and 09.042+0800 do not. The expression is static so that it is built
    // once for all records.
    static const QRegularExpression time(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(Z|[+-]\\d\\d:\\d\\d)$"));
    const QString started = record.value(QStringLiteral("started")).toString();
    const QString ended = record.value(QStringLiteral("ended")).toString();
    QVERIFY2(time.match(started).hasMatch(), qPrintable(started));
    QVERIFY2(time.match(ended).hasMatch(), qPrintable(ended));
    // Compared as points in time and not as text, so a different offset in each would not matter.
    // Equal is allowed, as a run that is refused at once can end in the millisecond it began.
    QVERIFY(QDateTime::fromString(started, Qt::ISODateWithMs) <= QDateTime::fromString(ended, Qt::ISODateWithMs));
    // The default of -1 makes a missing or non-numeric duration fail; with a default of 0 it would
    // pass as a very short run.
    QVERIFY(record.value(QStringLiteral("duration_ms")).toInteger(-1) >= 0);
    // The code is one of the set, and the exit status is the code's.
    std::optional<OutcomeCode> code;
    // Finds the code by its name, by trying each value in turn. Done and Cancelled have to stay
    // the first and last of the enum, with no gaps between, or a code outside them is reported as
    // unknown.
    for (int each = int(OutcomeCode::Done); each <= int(OutcomeCode::Cancelled); ++each) {
        if (CodeName(OutcomeCode(each)) == record.value(QStringLiteral("code")).toString())
            code = OutcomeCode(each);
    }
    // Has to come before the comparison below, which dereferences the optional.
    QVERIFY2(code, qPrintable(record.value(QStringLiteral("code")).toString()));
    // Ties the two fields together: a script may go by the number or by the name and reach the
    // same ending.
    QCOMPARE(record.value(QStringLiteral("exit")).toInt(-1), ExitStatus(*code));
}

// Builds lines that tell which drive they are for and where they stand: ProgramOf("COM3", 2) is
// "COM3 MA 0\r\nCOM3 MA 1\r\n". A shorter program is the beginning of a longer one of the same
// name, which lets a test work out the size of a transfer that was cut off.
QByteArray ProgramOf(const QString& name, int lines)
{
    QByteArray program;
    for (int line = 0; line < lines; ++line)
        program += name.toLatin1() + " MA " + QByteArray::number(line) + "\r\n";
    return program;
}

// Gives lower-case hex digits, the form the records are compared in.
QString Sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// What a terminal shows once it has taken `bytes`: the cursor moves and
// erasures the progress uses, a line feed moving down alone as on a raw line.
QStringList Screen(const QByteArray& bytes)
{
    // Starts with one empty row, and each move below adds the rows it needs, so that rows[row]
    // exists whenever a character is written.
    QStringList rows{QString()};
    qsizetype row = 0;
    // Counts characters and not cells: a wide Chinese character takes one column here, though a
    // terminal gives it two.
    qsizetype column = 0;
    const QString text = QString::fromUtf8(bytes);
    // The caret ties the match to the position being read, as match() gets the text from there on.
    // Without it, an escape further along would be acted on too early.
    static const QRegularExpression escape(QStringLiteral("^\\x1b\\[(\\d*)([ABJK])"));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QRegularExpressionMatch match = escape.match(QStringView(text).mid(i));
        if (match.hasMatch()) {
            // A sequence without a number moves by one, so ESC[A and ESC[1A do the same. For J and
            // K the number makes no difference here: K clears the whole row and J erases from the
            // cursor on.
            const int n = match.captured(1).isEmpty() ? 1 : match.captured(1).toInt();
            const QChar what = match.captured(2).at(0);
            // Moving up stops at the first row, as on a terminal. Neither move changes the column,
            // so text after it goes on where the cursor stood.
            if (what == u'A')
                row = std::max<qsizetype>(row - n, 0);
            else if (what == u'B')
                row += n;
            else if (what == u'K')
                rows[row].clear();
            else {
                // Drops the rows below the cursor first, then cuts its own row at the column. With
                // rows "abc" and "def" and the cursor at row 0, column 1, only "a" is left.
                rows = rows.mid(0, row + 1);
                rows[row].truncate(column);
            }
            // A move down can lead past the last row; the rows in between are added empty.
            while (rows.size() <= row)
                rows << QString();
            // One less than the length, as the loop adds one itself: ESC[2A is four characters, so
            // i goes up by three here.
            i += match.capturedLength() - 1;
            continue;
        }
        const QChar c = text.at(i);
        if (c == u'\r') {
            column = 0;
        } else if (c == u'\n') {
            // Only the row changes. "ab\ncd" therefore shows "ab" and, beneath it, "cd" two
            // columns in; a carriage return is needed to begin at the left.
            if (++row == rows.size())
                rows << QString();
        } else {
            QString& line = rows[row];
            // The cursor may stand right of the row's end after a move, so the gap is filled with
            // spaces before the character goes in.
            if (line.size() < column)
                line += QString(column - line.size(), u' ');
            // In the middle of a row this overwrites, at its end it appends. "abc\rX" gives "Xbc":
            // a shorter text drawn over a longer one leaves the old end visible, unless the row
            // was cleared first.
            line.replace(column, 1, c);
            ++column;
        }
    }
    // The cursor may rest on an empty row beneath the last text. Such rows are dropped, while
    // empty rows between texts stay and would show in a comparison.
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

}  // namespace

// Each private slot is a test to Qt Test; where a slot of the same name with _data exists, it
// fills a table first and the test runs once for each row. The class has no members, so no state
// passes from one test or row to the next through it.
class TestCliStation : public QObject {
    Q_OBJECT

private slots:
    // Eight drives loaded at once, the third pulled out in the middle of its
    // program: seven done, one lost with the lines it got, every record
    // whole, each file's size and SHA-256 those of the file.
    void eightDrivesOneUnplugged()
    {
        // The drives have to live to the end of the test: the tool talks to them during the run,
        // and their records are read after it.
        std::vector<std::unique_ptr<VirtualDrive>> drives;
        QStringList ports;
        QStringList arguments{"--json", "--quiet"};
        QTemporaryDir folder;
        for (int i = 1; i <= 8; ++i) {
            drives.push_back(std::make_unique<VirtualDrive>(
                i == 3 ? QStringList{"--fault", "hangup-after-lines=30"} : QStringList()));
            ports << QStringLiteral("COM%1=%2").arg(i).arg(drives.back()->LinkPath());
            arguments << QStringLiteral("--port") << QStringLiteral("COM%1").arg(i);
            // Each program carries its drive's name in every line, so a file sent to the wrong
            // drive shows up in the count of lines further down.
            WriteTestFile(folder, QStringLiteral("program-COM%1.txt").arg(i), ProgramOf(QStringLiteral("COM%1").arg(i), 100));
        }
        // The tool puts the port's name in place of {port}, so one argument names eight files;
        // each record's path is compared with the filled-in name.
        arguments << QStringLiteral("program") << QStringLiteral("load") << folder.filePath(QStringLiteral("program-{port}.txt"));
        const Run run = Cli(arguments, Options(ports.join(u';')));
        // The one lost drive decides the status of the whole run, although seven drives end with
        // done.
        QCOMPARE(run.exitCode, 4);
        QCOMPARE(run.err, QString());
        const QList<QJsonObject> records = Records(run);
        QCOMPARE(records.size(), 8);
        for (int i = 1; i <= 8; ++i) {
            // Records are expected in the order of the --port options, whatever the order in which
            // the drives finish.
            const QJsonObject& record = records[i - 1];
            CheckRecord(record, arguments);
            const QString name = QStringLiteral("COM%1").arg(i);
            const VirtualDrive& drive = *drives[i - 1];
            QCOMPARE(record.value(QStringLiteral("port")).toString(), name);
            QCOMPARE(record.value(QStringLiteral("port_given")).toString(), name);
            QCOMPARE(record.value(QStringLiteral("command")).toString(), QStringLiteral("program load"));
            QCOMPARE(record.value(QStringLiteral("device")).toString(), drive.LinkPath());
            // Two views of one port: device is the path given in the port list, device_real the
            // drive's own terminal path.
            QCOMPARE(record.value(QStringLiteral("device_real")).toString(), drive.SlavePath());
            const QJsonArray files = record.value(QStringLiteral("files")).toArray();
            QCOMPARE(files.size(), 1);
            const QJsonObject file = files[0].toObject();
            const QString path = folder.filePath(QStringLiteral("program-%1.txt").arg(name));
            QCOMPARE(file.value(QStringLiteral("role")).toString(), QStringLiteral("input"));
            QCOMPARE(file.value(QStringLiteral("path")).toString(), path);
            QCOMPARE(file.value(QStringLiteral("size")).toInteger(), ReadTestFile(path).size());
            QCOMPARE(file.value(QStringLiteral("sha256")).toString(), Sha256(ReadTestFile(path)));
            QCOMPARE(record.value(QStringLiteral("lines_total")).toInt(), 100);
            QCOMPARE(record.value(QStringLiteral("bytes_total")).toInteger(), ReadTestFile(path).size());
            // Counted on the drive's side, so lines_sent has to agree with what arrived and not
            // merely with what the tool handed to the port.
            const int got = int(drive.ReadRecord(QStringLiteral("received.bin")).count(name.toLatin1() + " MA "));
            QCOMPARE(record.value(QStringLiteral("lines_sent")).toInt(), got);
            if (i == 3) {
                QCOMPARE(record.value(QStringLiteral("code")).toString(), QStringLiteral("device-lost"));
                QCOMPARE(record.value(QStringLiteral("exit")).toInt(), 4);
                QCOMPARE(got, 30);
                // The first ten lines, "COM3 MA 0\r\n" to "COM3 MA 9\r\n", have 11 bytes each and
                // the next twenty have 12, so bytes_sent has to be 110 + 240 = 350.
                QCOMPARE(record.value(QStringLiteral("bytes_sent")).toInteger(), ProgramOf(name, 30).size());
                QVERIFY2(record.value(QStringLiteral("outcome")).toString().contains(QStringLiteral("30/100")),
                         qPrintable(record.value(QStringLiteral("outcome")).toString()));
            } else {
                QCOMPARE(record.value(QStringLiteral("code")).toString(), QStringLiteral("done"));
                QCOMPARE(got, 100);
                QCOMPARE(drive.ReadRecord(QStringLiteral("program.bin")), ReadTestFile(path));
            }
        }
    }

    // However a run ends, a script gets one record a port with the code of
    // its ending and every field; a file the run could not read is named
    // with no size and no hash.
    void everyEndingLeavesARecord_data()
    {
        // MISSING and FILE in the arguments are placeholders that the test replaces with paths.
        // Rows that name no port get COM1, save for the usage row, and every row gets --json in
        // front.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("drive");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("interrupt");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("outcome");  // empty: not looked at
        const QByteArray program = ProgramOf(QStringLiteral("P"), 200);
        const QByteArray block = "{\r\nPN10=5\r\n}\r\n";
        QTest::newRow("usage") << QStringList{"--bogus", "version"} << QStringList() << QByteArray() << false << 2 << "usage" << "";
        QTest::newRow("a COM name the list lacks") << QStringList{"--port", "COM7", "version"} << QStringList() << QByteArray()
                                                   << false << 3 << "refused-port" << "";
        QTest::newRow("a device that is not there") << QStringList{"--port", "/dev/ttyKorvantGone", "version"} << QStringList()
                                                    << QByteArray() << false << 3 << "refused-port" << "";
        QTest::newRow("a missing file") << QStringList{"program", "load", "MISSING"} << QStringList() << QByteArray() << false << 2
                                        << "refused-file" << "";
        // The length has to be given, since the null byte at the end would otherwise be taken for
        // the end of the text and the file would hold plain program lines.
        QTest::newRow("a binary program") << QStringList{"program", "load", "FILE"} << QStringList() << QByteArray("MA 1\r\n\0", 7)
                                          << false << 2 << "refused-file" << "";
        // The download stops at its first prompt, and there is nothing to read back.
        QTest::newRow("a silent drive") << QStringList{"params", "load", "FILE", "--verify"} << QStringList{"--silent"} << block
                                        << false << 4 << "no-answer"
                                        << "送出 DLC 之後，驅動器在 10 秒內沒有送出「Please download the data now」："
                                           "沒有再送出任何位元組（已送出：DLC）";
        QTest::newRow("a block that trickles in") << QStringList{"params", "save", "FILE"} << QStringList{"--fault", "pieces=1000"}
                                                  << block << false << 4 << "bad-answer" << "";
        // Ends with 1 and not 4: the block has gone out and only the confirmation is lacking.
        QTest::newRow("never confirmed") << QStringList{"params", "load", "FILE"} << QStringList{"--never-finish"} << block << false
                                         << 1 << "unconfirmed" << "";
        // Shares exit status 1 with an unconfirmed download, so a script that must tell the two
        // apart has to read the code.
        QTest::newRow("a difference") << QStringList{"params", "diff", "FILE"} << QStringList() << QByteArray("{\r\nPN10=99999\r\n}\r\n")
                                      << false << 1 << "differences" << "";
        // 130 is 128 plus 2, the number of SIGINT, the status a shell reports for a command ended
        // by Ctrl-C.
        QTest::newRow("Ctrl-C") << QStringList{"program", "load", "FILE"} << QStringList() << program << true << 130 << "cancelled" << "";
        QTest::newRow("the line held") << QStringList{"program", "load", "FILE"} << QStringList{"--fault", "hold-after-lines=5"}
                                       << program << false << 4 << "not-sent" << "";
    }
    void everyEndingLeavesARecord()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, drive);
        QFETCH(QByteArray, file);
        QFETCH(bool, interrupt);
        QFETCH(int, exitCode);
        QFETCH(QString, code);
        QFETCH(QString, outcome);
        VirtualDrive virtualDrive(drive);
        QTemporaryDir folder;
        const QString path = WriteTestFile(folder, QStringLiteral("file.txt"), file);
        arguments.replaceInStrings(QStringLiteral("MISSING"), folder.filePath(QStringLiteral("missing.txt")));
        arguments.replaceInStrings(QStringLiteral("FILE"), path);
        // The usage row stays without a port, so it shows that even a command line that cannot be
        // read leaves a record. Rows with a --port of their own keep it.
        if (!arguments.contains(QStringLiteral("--port")) && !arguments.contains(QStringLiteral("--bogus")))
            arguments = QStringList{"--port", "COM1"} + arguments;
        // The last change to the arguments. From here on the list is what the tool gets and what
        // the record has to repeat.
        arguments.prepend(QStringLiteral("--json"));
        Options options(QStringLiteral("COM1=") + virtualDrive.LinkPath());
        if (interrupt) {
            options.meanwhile = [&](QProcess& process) {
                QTRY_VERIFY(virtualDrive.ReadRecord(QStringLiteral("received.bin")).contains("P MA 10\r\n"));
                ::kill(pid_t(process.processId()), SIGINT);
            };
        }
        const Run run = Cli(arguments, options);
        QCOMPARE(run.exitCode, exitCode);
        const QList<QJsonObject> records = Records(run);
        QCOMPARE(records.size(), 1);
        CheckRecord(records[0], arguments);
        QCOMPARE(records[0].value(QStringLiteral("code")).toString(), code);
        QCOMPARE(records[0].value(QStringLiteral("exit")).toInt(), exitCode);
        if (!outcome.isEmpty())
            QCOMPARE(records[0].value(QStringLiteral("outcome")).toString(), outcome);
        // Only commands that read a file are looked at here; for save, the file is what the run
        // produces. contains() compares whole arguments, so a path with these letters in it does
        // not count.
        if (arguments.contains(QStringLiteral("load")) || arguments.contains(QStringLiteral("diff"))) {
            const QJsonObject named = records[0].value(QStringLiteral("files")).toArray().at(0).toObject();
            // Two rows end in refused-file. The binary one was read before it was refused, so it
            // still has its size of 7 and its hash; only the missing one, whose row holds no
            // content, has neither.
            const bool missing = code == QLatin1String("refused-file") && file.isEmpty();
            QCOMPARE(named.value(QStringLiteral("size")).isNull(), missing);
            QCOMPARE(named.value(QStringLiteral("sha256")).toString(), missing ? QString() : Sha256(file));
        }
    }

    // A prompt that does not come ends the run at once: nothing more goes to
    // the drive, and the record names the prompt and what had been sent. A
    // drive that sent nothing meanwhile did not answer, one that sent other
    // bytes answered badly, one quiet after the whole block did not confirm
    // it. --go-on-without-prompts goes on as the window does.
    void aPromptThatDoesNotComeEndsTheRun_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("drive");
        QTest::addColumn<QByteArray>("line");  // what the drive got
        QTest::addColumn<QString>("code");
        // The prompts the record has to list, in the order they were waited for.
        QTest::addColumn<QStringList>("missing");
        // Counts lines of the file alone. Commands such as DLC or MD=5 are in the bytes the drive
        // got but not in this number.
        QTest::addColumn<int>("linesSent");
        QTest::addColumn<QString>("outcome");
        // The same text as the test writes into p.txt below. The two have to be changed together,
        // since the rows compare the drive's bytes with this one.
        const QByteArray block = "{\r\nPN10=5\r\nPN11=6\r\n}\r\n";
        // Not even the version is asked for afterwards.
        QTest::newRow("params load, a silent drive")
            << QStringList{"--read-version", "params", "load", "PARAMETERS"} << QStringList{"--silent"} << QByteArray("DLC\r\n") << "no-answer"
            << QStringList{"Please download the data now"} << 0
            << "送出 DLC 之後，驅動器在 10 秒內沒有送出「Please download the data now」：沒有再送出任何位元組（已送出：DLC）";
        // Bytes did come after MD=5, four of them, but no readable Ok among them; that makes it
        // bad-answer rather than no-answer. No program line follows, so the drive got MD=5 alone.
        QTest::newRow("program load, garbled prompts")
            << QStringList{"program", "load", "PROGRAM"} << QStringList{"--fault", "garbled"} << QByteArray("MD=5\r\n")
            << "bad-answer" << QStringList{"Ok"} << 0
            << "送出 MD=5 之後，驅動器在 10 秒內送出 4 個位元組，但沒有「Ok」：沒有再送出任何位元組（已送出：MD=5）";
        // "{", two parameters and "}" make the 4 lines. SAVE C is not among the expected bytes: an
        // unconfirmed block is not followed by the save.
        QTest::newRow("params load, never confirmed")
            << QStringList{"params", "load", "PARAMETERS"} << QStringList{"--never-finish"} << "DLC\r\n" + block
            << "unconfirmed" << QStringList{"Download Finished"} << 4
            << "送出 參數區塊 4/4 行 之後，驅動器在 10 秒內沒有送出「Download Finished」：沒有再送出任何位元組"
               "（已送出：DLC、參數區塊 4/4 行）";
        // The whole dialogue goes out, SAVE C included, and both prompts are listed as missing.
        // The code is still no-answer, as the drive sent nothing from beginning to end.
        QTest::newRow("params load --go-on-without-prompts, a silent drive")
            << QStringList{"params", "load", "PARAMETERS", "--go-on-without-prompts"} << QStringList{"--silent"}
            << "DLC\r\n" + block + "SAVE C\r\n" << "no-answer"
            << QStringList{"Please download the data now", "Download Finished"} << 4
            << "驅動器沒有回應（沒有收到任何位元組），沒有等到「Please download the data now」、「Download Finished」";
    }
    void aPromptThatDoesNotComeEndsTheRun()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, drive);
        QFETCH(QByteArray, line);
        QFETCH(QString, code);
        QFETCH(QStringList, missing);
        QFETCH(int, linesSent);
        QFETCH(QString, outcome);
        VirtualDrive virtualDrive(drive);
        QTemporaryDir folder;
        arguments.replaceInStrings(QStringLiteral("PARAMETERS"),
                                   WriteTestFile(folder, QStringLiteral("p.txt"), "{\r\nPN10=5\r\nPN11=6\r\n}\r\n"));
        arguments.replaceInStrings(QStringLiteral("PROGRAM"),
                                   WriteTestFile(folder, QStringLiteral("program.txt"), ProgramOf(QStringLiteral("P"), 20)));
        arguments = QStringList{"--json", "--port", "COM1"} + arguments;
        const Run run = Cli(arguments, Options(QStringLiteral("COM1=") + virtualDrive.LinkPath()));
        // value(0) gives an empty object when the run printed no record, so the checks fail with a
        // message where an index would run past the end.
        const QJsonObject record = Records(run).value(0);
        CheckRecord(record, arguments);
        QCOMPARE(record.value(QStringLiteral("code")).toString(), code);
        QCOMPARE(record.value(QStringLiteral("outcome")).toString(), outcome);
        QCOMPARE(record.value(QStringLiteral("lines_sent")).toInt(), linesSent);
        QStringList prompts;
        for (const QJsonValue& each : record.value(QStringLiteral("missing_prompts")).toArray())
            prompts << each.toObject().value(QStringLiteral("prompt")).toString();
        QCOMPARE(prompts, missing);
        // The tool has drained the port before it ended: the drive has it all.
        QCOMPARE(virtualDrive.ReadRecord(QStringLiteral("received.bin")), line);
    }

    // A parameter download whose drive hangs up in the middle of the block
    // counts the lines the drive got, as a program download does.
    void aBlockCutShortCountsWhatWentOut()
    {
        VirtualDrive drive({QStringLiteral("--fault"), QStringLiteral("hangup-after-lines=20")});
        QTemporaryDir folder;
        QByteArray block = "{\r\n";
        // Forty parameters and the two braces make the 42 lines of lines_total.
        for (int number = 1; number <= 40; ++number)
            block += QStringLiteral("PN%1=%2\r\n").arg(number).arg(number * 10).toLatin1();
        block += "}\r\n";
        const QString file = WriteTestFile(folder, QStringLiteral("p.txt"), block);
        const QStringList arguments{"--json", "--port", "COM1", "params", "load", file};
        const Run run = Cli(arguments, Options(QStringLiteral("COM1=") + drive.LinkPath()));
        QCOMPARE(run.exitCode, 4);
        const QJsonObject record = Records(run).value(0);
        CheckRecord(record, arguments);
        QCOMPARE(record.value(QStringLiteral("code")).toString(), QStringLiteral("device-lost"));
        const QByteArray got = drive.ReadRecord(QStringLiteral("received.bin")).mid(5);  // after "DLC\r\n"
        // The drive's limit counts lines of the block and not the DLC before it: the twenty are
        // "{" and PN1 to PN19.
        QCOMPARE(got.count('\n'), 20);
        QCOMPARE(record.value(QStringLiteral("lines_sent")).toInt(), 20);
        QCOMPARE(record.value(QStringLiteral("lines_total")).toInt(), 42);
        // "{" has 3 bytes with its line end, PN1 to PN9 have 8 each and PN10 to PN19 have 10 each:
        // 3 + 72 + 100 = 175. DLC is left out of this count as well.
        QCOMPARE(record.value(QStringLiteral("bytes_sent")).toInteger(), got.size());
        QCOMPARE(record.value(QStringLiteral("bytes_total")).toInteger(), block.size());
        QCOMPARE(record.value(QStringLiteral("outcome")).toString(), QStringLiteral("COM1 已斷線：參數區塊只送出 20/42 行，沒有存檔"));
    }

    // A loader that answers the call but never asks for the file gets none
    // of it; the drive is left waiting in its loader, and the user is told.
    void aLoaderThatDoesNotAskForTheFileGetsNone()
    {
        PtyPeer loader;
        // Atomic, so it does not matter on which thread the responder runs.
        std::atomic<bool> confirmed{false};
        // Answers each piece that holds a line feed with the loader's question until a Y arrives,
        // then falls silent. The flag is set before the reply is chosen, so the piece with the Y
        // gets no answer either.
        loader.SetResponder([&](const QByteArray& piece) {
            if (piece.contains('Y'))
                confirmed = true;
            return !confirmed && piece.contains('\n') ? QByteArray("Enter Y/N please\r\n") : QByteArray();
        });
        QTemporaryDir folder;
        // Two Intel HEX records: four data bytes at address 0, and the end of the file. The
        // checksum makes all bytes add up to 0 modulo 256: 04 + 01 + 02 + 03 + 04 is 0E, and 0E +
        // F2 is 100 in hex. A change to the data needs a new checksum.
        const QString firmware = WriteTestFile(folder, QStringLiteral("firmware.hex"), ":0400000001020304F2\r\n:00000001FF\r\n");
        // The port is given by its path, so no port list is needed. --no-backup keeps the question
        // for the parameters out of the bytes compared below, which this peer could not answer
        // anyway.
        const Run run = Cli({"--port", loader.SlavePath(), "firmware", firmware, "--no-backup"});
        QCOMPARE(run.exitCode, 4);
        QVERIFY2(run.out.contains(QStringLiteral("驅動器在 10 秒內沒有送出「Please download the program」")),
                 qPrintable(run.out));
        QVERIFY2(run.out.startsWith(QStringLiteral("載入程式沒有要求韌體檔，韌體檔沒有送出。\n"
                                                   "驅動器仍在載入程式中等待，可以再更新一次。\n")),
                 qPrintable(run.out));
        const QByteArray received = loader.Received();
        // Allows any number of empty lines, as the loader may be called more than once, then asks
        // for exactly two confirmations at the end. With the line ends taken out, "YY" must be all
        // that is left, so not one byte of the file went out. replace() works in place, hence the
        // copy.
        QVERIFY2(received.endsWith("\r\nY\r\nY\r\n") && QByteArray(received).replace("\r\n", "") == "YY",
                 received.constData());
    }

    // A saved file loaded back into the same drive verifies as equal, also
    // when the drive has since changed a parameter the download does not
    // write: that one is listed as not compared. --verify=all compares it,
    // and finds the change.
    void aSavedFileVerifiesOnItsDrive()
    {
        VirtualDrive drive;
        const Options options(QStringLiteral("COM1=") + drive.LinkPath());
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("drive.txt"));
        Run run = Cli({"--port", "COM1", "--json", "params", "save", file}, options);
        QCOMPARE(run.exitCode, 0);
        const QJsonObject saved = Records(run).value(0);
        const QJsonObject written = saved.value(QStringLiteral("files")).toArray().at(0).toObject();
        QCOMPARE(written.value(QStringLiteral("role")).toString(), QStringLiteral("saved"));
        QCOMPARE(written.value(QStringLiteral("sha256")).toString(), Sha256(ReadTestFile(file)));
        // Comes after the save, so the file still holds the old value of PN60 while the drive has
        // 12345.
        QCOMPARE(Cli({"--port", "COM1", "send", "PN60=12345", "--timeout", "300"}, options).exitCode, 0);

        run = Cli({"--port", "COM1", "--json", "params", "load", file, "--verify"}, options);
        // Equal in spite of PN60: the download does not write that parameter, so it is left out of
        // the comparison.
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QJsonObject record = Records(run).value(0);
        QCOMPARE(record.value(QStringLiteral("code")).toString(), QStringLiteral("done"));
        QCOMPARE(record.value(QStringLiteral("differences")).toArray(), QJsonArray());
        QList<int> notCompared;
        for (const QJsonValue& number : record.value(QStringLiteral("not_compared")).toArray())
            notCompared << number.toInt();
        QList<int> expected;
        // 52 to 82 are 31 numbers; without 66 and 76 there are 29, the count the outcome text has
        // to name as well.
        for (int number = 52; number <= 82; ++number) {
            if (number != 66 && number != 76)
                expected << number;
        }
        QCOMPARE(notCompared, expected);
        QVERIFY2(record.value(QStringLiteral("outcome")).toString().endsWith(QStringLiteral("（參數下載不寫入的 29 個參數沒有比較）")),
                 qPrintable(record.value(QStringLiteral("outcome")).toString()));
        // The same run without --json, to see the list a person gets. It stands at the very
        // beginning of the output, before the result.
        run = Cli({"--port", "COM1", "params", "load", file, "--verify"}, options);
        QVERIFY2(run.out.startsWith(QStringLiteral("沒有比較（參數下載不寫入）：PN52 PN53 ")), qPrintable(run.out));

        // The download before this one has not touched PN60, so the change is still on the drive
        // and has to be the only difference found.
        run = Cli({"--port", "COM1", "--json", "params", "load", file, "--verify=all"}, options);
        QCOMPARE(run.exitCode, 1);
        record = Records(run).value(0);
        QCOMPARE(record.value(QStringLiteral("code")).toString(), QStringLiteral("differences"));
        QCOMPARE(record.value(QStringLiteral("not_compared")).toArray(), QJsonArray());
        const QJsonArray differences = record.value(QStringLiteral("differences")).toArray();
        QCOMPARE(differences.size(), 1);
        QCOMPARE(differences[0].toObject().value(QStringLiteral("parameter")).toInt(), 60);
        QCOMPARE(differences[0].toObject().value(QStringLiteral("drive")).toString(), QStringLiteral("12345"));
    }

    // A drive that never enters its loader: the user is told at once what
    // to do, nothing but the loader's calls go out, and the update ends with
    // no-answer at --timeout, its backup in the record.
    void aLoaderThatNeverAnswers()
    {
        VirtualDrive drive;
        QTemporaryDir folder;
        const QByteArray hex = ":0400000001020304F2\r\n:00000001FF\r\n";
        const QString firmware = WriteTestFile(folder, QStringLiteral("firmware.hex"), hex);
        // Collected by the hook while the tool runs. Reading takes the bytes out of the process,
        // so they are checked here and not in the run's err.
        QByteArray told;
        bool toldWhileRunning = false;
        const QStringList arguments{"--json", "--port", "COM1", "firmware", firmware, "--timeout", "1500"};
        Options options(QStringLiteral("COM1=") + drive.LinkPath());
        // Keeps what the tool writes into its data folder inside the temporary one, which is
        // removed at the end of the test.
        options.dataHome = folder.filePath(QStringLiteral("data"));
        options.meanwhile = [&](QProcess& process) {
            // Each try appends what has arrived since the last one, so a text that comes in pieces
            // is still found. The event loop runs between tries and lets QProcess take in more
            // output.
            QTRY_VERIFY((told += process.readAllStandardError()).contains(LoaderWaitText().toUtf8()));
            // Taken right after the text was seen: a tool that told the user only as it ended
            // would not count as telling at once.
            toldWhileRunning = process.state() == QProcess::Running;
        };
        const Run run = Cli(arguments, options);
        QVERIFY(toldWhileRunning);
        QVERIFY2(QString::fromUtf8(told).contains(QStringLiteral("COM1: %1\n").arg(LoaderWaitText())), told.constData());
        QCOMPARE(run.exitCode, 4);
        const QJsonObject record = Records(run).value(0);
        CheckRecord(record, arguments);
        QCOMPARE(record.value(QStringLiteral("code")).toString(), QStringLiteral("no-answer"));
        QVERIFY2(record.value(QStringLiteral("outcome")).toString().startsWith(LoaderSilentText(1500)),
                 qPrintable(record.value(QStringLiteral("outcome")).toString()));
        QVERIFY(record.value(QStringLiteral("duration_ms")).toInteger() >= 1500);
        QCOMPARE(record.value(QStringLiteral("lines_sent")).toInt(), 0);
        // Both records of the file are counted although none was sent, so a reader of the record
        // sees 0 of 2.
        QCOMPARE(record.value(QStringLiteral("lines_total")).toInt(), 2);
        const QJsonArray files = record.value(QStringLiteral("files")).toArray();
        // The firmware comes first and the backup second; the backup's path must also stand in the
        // record's own backup field.
        QCOMPARE(files.size(), 2);
        const QJsonObject backup = files[1].toObject();
        QCOMPARE(backup.value(QStringLiteral("role")).toString(), QStringLiteral("backup"));
        QCOMPARE(backup.value(QStringLiteral("path")).toString(), record.value(QStringLiteral("backup")).toString());
        QCOMPARE(backup.value(QStringLiteral("sha256")).toString(), Sha256(ReadTestFile(backup.value(QStringLiteral("path")).toString())));
        // The backup's question, then empty lines alone: no "Y", no file.
        const QByteArray received = drive.ReadRecord(QStringLiteral("received.bin"));
        // The comparison asks for at least one empty line after the question. Then the five bytes
        // of "ULC\r\n" are cut off, and the rest has to vanish together with its line ends.
        QVERIFY2(received.startsWith("ULC\r\n\r\n") && QByteArray(received).remove(0, 5).replace("\r\n", "").isEmpty(),
                 received.constData());
    }

    // --read-version puts the drive's version into the record of any drive
    // command, after the command's own bytes.
    void readsTheVersionAtTheEnd()
    {
        VirtualDrive drive;
        QTemporaryDir folder;
        const QString program = WriteTestFile(folder, QStringLiteral("program.txt"), ProgramOf(QStringLiteral("P"), 3));
        const Run run = Cli({"--json", "--read-version", "--port", "COM1", "program", "load", program},
                            Options(QStringLiteral("COM1=") + drive.LinkPath()));
        QCOMPARE(run.exitCode, 0);
        const QJsonObject record = Records(run).value(0);
        QVERIFY2(record.value(QStringLiteral("drive_version")).toString().startsWith(QStringLiteral("Ver.")),
                 qPrintable(QJsonDocument(record).toJson()));
        // SAVE P closes the download, and the version is asked for only after it, so the question
        // cannot end up among the program's lines.
        QVERIFY(drive.ReadRecord(QStringLiteral("received.bin")).endsWith("SAVE P\r\n?VER\r\n"));
    }

    // What standard error shows of two drives' programs: nothing under
    // --quiet; in a file a line a stage and a tenth of the file, never an
    // escape; on a terminal a line a drive, redrawn in place, with the loader's
    // instruction above them.
    void progressAsItIsSeen_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("command");
        QTest::newRow("--quiet") << "quiet" << "program";
        QTest::newRow("a file") << "file" << "program";
        QTest::newRow("a terminal") << "terminal" << "program";
        QTest::newRow("a terminal, the loader's instruction") << "terminal" << "firmware";
    }
    void progressAsItIsSeen()
    {
        QFETCH(QString, where);
        QFETCH(QString, command);
        VirtualDrive first;
        VirtualDrive second;
        QTemporaryDir folder;
        const QString program = WriteTestFile(folder, QStringLiteral("program.txt"), ProgramOf(QStringLiteral("P"), 100));
        const QString firmware = WriteTestFile(folder, QStringLiteral("firmware.hex"), ":0400000001020304F2\r\n:00000001FF\r\n");
        QStringList arguments{"--port", "COM1", "--port", "COM2"};
        // These drives do not enter a loader, so the firmware update ends with no-answer; the
        // short --timeout keeps that wait to 300 milliseconds.
        arguments << (command == QLatin1String("program") ? QStringList{"program", "load", program}
                                                          : QStringList{"firmware", firmware, "--no-backup", "--timeout", "300"});
        if (where == QLatin1String("quiet"))
            arguments << QStringLiteral("--quiet");
        Options options(QStringLiteral("COM1=%1;COM2=%2").arg(first.LinkPath(), second.LinkPath()));
        PtyPeer terminal;
        const QString file = folder.filePath(QStringLiteral("progress.txt"));
        // Opening the pseudo-terminal's path as the error file gives the tool a real terminal to
        // write to, while the test reads the bytes at the other end.
        if (where == QLatin1String("terminal"))
            options.errorsTo = terminal.SlavePath();
        if (where == QLatin1String("file"))
            options.errorsTo = file;
        const Run run = Cli(arguments, options);
        QCOMPARE(run.exitCode, command == QLatin1String("program") ? 0 : 4);
        QVERIFY(run.out.contains(QStringLiteral("COM2  ")));  // the result as always
        if (where == QLatin1String("quiet")) {
            QCOMPARE(run.err, QString());
            return;
        }
        if (where == QLatin1String("file")) {
            const QByteArray lines = ReadTestFile(file);
            // A carriage return would mean a line redrawn in place, which in a file only piles up.
            QVERIFY(!lines.contains('\x1b') && !lines.contains('\r'));
            for (const QString& port : {QStringLiteral("COM1"), QStringLiteral("COM2")}) {
                QStringList expected{"開啟通訊埠", "程式下載"};
                // Eleven lines, from 0/100 to 100/100. With the two before them and the two after,
                // each drive has 15 lines in the file.
                for (int sent = 0; sent <= 100; sent += 10)
                    expected << QStringLiteral("程式下載：傳送中 %1/100").arg(sent);
                expected << QStringLiteral("程式下載：已送出，等待驅動器確認") << QStringLiteral("結束：done");
                QStringList shown;
                // The two drives run side by side and their lines may mix in any order. Each
                // drive's own lines are picked out by their prefix and must be complete and in
                // order; the 2 stands for the colon and the space.
                for (const QString& line : QString::fromUtf8(lines).split(u'\n', Qt::SkipEmptyParts)) {
                    if (line.startsWith(port + QStringLiteral(": ")))
                        shown << line.mid(port.size() + 2);
                }
                QCOMPARE(shown, expected);
            }
            return;
        }
        // Everything written is there to read once the run has ended.
        QByteArray bytes;
        // The assignment inside the condition keeps the bytes of the last try, which the checks
        // below use.
        QTRY_COMPARE((bytes = terminal.Received()).count("結束："), 2);
        const QStringList screen = Screen(bytes);
        if (command == QLatin1String("program")) {
            QCOMPARE(screen, QStringList({"COM1  結束：done", "COM2  結束：done"}));
            // On a terminal every line of the program may be drawn, not just each tenth: 100
            // drawings for each of the two drives at the least.
            QVERIFY(bytes.count("程式下載：傳送中 [") >= 2 * 100);
            QCOMPARE(bytes.count('\n'), 2);  // the drives' lines, drawn once and redrawn in place
        } else {
            const QString told = LoaderWaitText();
            QCOMPARE(screen.size(), 4);
            // Compared as a set, since either drive may be the first to reach its loader's wait.
            // The drives' own lines below keep the order of the ports.
            QCOMPARE(QSet<QString>(screen.cbegin(), screen.cbegin() + 2),
                     QSet<QString>({QStringLiteral("COM1: ") + told, QStringLiteral("COM2: ") + told}));
            QCOMPARE(screen.mid(2), QStringList({"COM1  結束：no-answer", "COM2  結束：no-answer"}));
        }
    }

    // The steps worth a line of their own when no terminal shows them.
    void linesForAScript_data()
    {
        QTest::addColumn<int>("lastSent");  // -1: no step before
        QTest::addColumn<QString>("lastTask");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("task");
        QTest::addColumn<bool>("worth");
        QTest::newRow("the first") << -1 << "" << 0 << "程式下載" << true;
        // The count is the same in both steps; the change of task alone makes it worth a line.
        QTest::newRow("another task") << 0 << "參數下載" << 0 << "程式下載" << true;
        // 10 and 19 of 100 both lie in the second tenth, so a step of nine lines says nothing new.
        QTest::newRow("within a tenth") << 10 << "程式下載" << 19 << "程式下載" << false;
        // Only one line further, but 20 begins the next tenth: it is the boundary that counts and
        // not the distance from the last step.
        QTest::newRow("a tenth further") << 19 << "程式下載" << 20 << "程式下載" << true;
        QTest::newRow("the end") << 99 << "程式下載" << 100 << "程式下載" << true;
    }
    void linesForAScript()
    {
        QFETCH(int, lastSent);
        QFETCH(QString, lastTask);
        QFETCH(int, sent);
        QFETCH(QString, task);
        QFETCH(bool, worth);
        // The stage is the same in both steps, so a change of stage plays no part in the rows
        // above.
        const auto sending = DialogueHost::Stage::SendingData;
        const std::optional<ProgressStep> last =
            lastSent < 0 ? std::nullopt : std::optional(ProgressStep{lastTask, sending, lastSent, 100});
        QCOMPARE(WorthALine(last, ProgressStep{task, sending, sent, 100}), worth);
    }

    // The cases show the order of precedence: --quiet wins even on a terminal, then comes whether
    // there is a terminal, and then whether the drives' lines fit its height.
    void progressModes()
    {
        QCOMPARE(ChooseProgressMode(true, true, 2, 24), ProgressMode::Quiet);
        QCOMPARE(ChooseProgressMode(false, true, 8, 24), ProgressMode::Terminal);
        QCOMPARE(ChooseProgressMode(false, false, 1, 24), ProgressMode::Lines);
        // Lines that would scroll off the top could not be redrawn.
        QCOMPARE(ChooseProgressMode(false, true, 24, 24), ProgressMode::Lines);
        // Widths are counted in columns: "COM1" and two spaces take 6 and 程 takes 2, which makes
        // 8. The next character would reach 10, so it is left out whole and the result stays one
        // column short of 9.
        QCOMPARE(FitToColumns(QStringLiteral("COM1  程式下載"), 9), QStringLiteral("COM1  程"));
        // A text that fits comes back as it is, without being padded to the width.
        QCOMPARE(FitToColumns(QStringLiteral("COM1"), 80), QStringLiteral("COM1"));
    }

    // A transfer counted in the pieces it goes out in: a line with its line
    // feed, the bytes after the last one a piece too.
    void countsATransfer_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("linesSent");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("bytesSent");
        QTest::newRow("none of it") << QByteArray("MA 1\r\nMA 22\r\n") << 0 << 2 << 0;
        // "MA 1\r\n" has 6 bytes and "MA 22\r\n" has 7, so one line sent is 6 bytes and both are
        // 13.
        QTest::newRow("one line") << QByteArray("MA 1\r\nMA 22\r\n") << 1 << 2 << 6;
        QTest::newRow("all") << QByteArray("MA 1\r\nMA 22\r\n") << 2 << 2 << 13;
        // The last piece has no line feed but counts as a line: 5 + 4 = 9 bytes in two pieces.
        QTest::newRow("no last line feed") << QByteArray("MA 1\nMA 2") << 2 << 2 << 9;
        // A count beyond the end is cut down to what the file has, so the bytes sent cannot exceed
        // its size.
        QTest::newRow("more than there are") << QByteArray("MA 1\n") << 5 << 1 << 5;
    }
    void countsATransfer()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, linesSent);
        QFETCH(int, lines);
        QFETCH(int, bytesSent);
        const TransferCount count = CountTransfer(file, linesSent);
        QCOMPARE(count.linesSent, std::min(linesSent, lines));
        QCOMPARE(count.linesTotal, lines);
        QCOMPARE(count.bytesSent, bytesSent);
        QCOMPARE(count.bytesTotal, file.size());
    }

    void versionsOfBothTools_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("unwritten");  // the exit status when the statement cannot be written
        // The same failure has a different status in each tool, so it is a column of the table and
        // not a constant in the test.
        QTest::newRow("korvant-cli") << KORVANT_CLI << "korvant-cli" << 5;
        QTest::newRow("korvant-virtual-drive") << KORVANT_VIRTUAL_DRIVE << "korvant-virtual-drive" << 1;
    }
    void versionsOfBothTools()
    {
        QFETCH(QString, program);
        QFETCH(QString, name);
        QFETCH(int, unwritten);
        // Started directly, since Cli() runs only the one tool and always captures standard
        // output, which the second half of this test redirects.
        QProcess process;
        process.start(program, {QStringLiteral("--version")});
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
        QCOMPARE(lines.value(0), QStringLiteral("%1 (KORVANT設定器) %2").arg(name, QStringLiteral(KORVANT_VERSION)));
        QVERIFY2(lines.value(1).startsWith(QStringLiteral("License: GPL-3.0-or-later")), qPrintable(lines.value(1)));
        // A statement that cannot be written whole is no answer.
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(program, {QStringLiteral("--version")});
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), unwritten);
    }

    // The manual and --help say the same: every option either lists is in
    // the other, every command and every outcome code is in the manual, and
    // so is every field of a record.
    void theManualSaysWhatTheHelpSays()
    {
        QString manual = QString::fromUtf8(ReadTestFile(QStringLiteral(KORVANT_CLI_MANUAL)));
        // Takes the manual's roff markup away so that options read as in the help:
        // "\fB\-\-port\fR" becomes "--port". Left in place, the escaped hyphens would hide the
        // options from the search below.
        manual.replace(QStringLiteral("\\-"), QStringLiteral("-")).remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]")));
        QString help;
        // The empty list asks the tool itself, the others a command each. A new command with
        // options of its own has to be added here, or those options seem to be in the manual
        // alone.
        for (const QStringList& asked : QList<QStringList>{{}, {"ports"}, {"params"}, {"program", "load"}, {"firmware"}, {"version"},
                                                         {"send"}, {"modbus-rate"}, {"modbus"}, {"log"}})
            help += Cli(asked + QStringList{"--help"}).out;
        // An option has to end in a letter or digit, so a hyphen or full stop after it is not
        // taken along, and "--verify=all" counts as "--verify".
        static const QRegularExpression option(QStringLiteral("--[a-z][a-z0-9-]*[a-z0-9]"));
        QSet<QString> inHelp;
        for (const QRegularExpressionMatch& match : option.globalMatch(help))
            inHelp << match.captured();
        QSet<QString> inManual;
        for (const QRegularExpressionMatch& match : option.globalMatch(manual))
            inManual << match.captured();
        // Without a lower limit, a help and a manual in which nothing was found would agree with
        // each other.
        QVERIFY(inHelp.size() > 25);
        // Two one-way differences instead of one equality, so the line that fails tells which side
        // lacks an option.
        QCOMPARE(inHelp - inManual, QSet<QString>());
        QCOMPARE(inManual - inHelp, QSet<QString>());
        for (const char* command : {"ports", "params save", "params load", "params diff", "program load", "firmware", "version",
                                    "send", "modbus-rate", "modbus read", "modbus write", "modbus scan", "modbus poll", "log",
                                    "{port}"})
            QVERIFY2(manual.contains(QLatin1String(command)), command);
        // Each code must stand alone on a bold line of its own. As in CheckRecord(), Done and
        // Cancelled have to remain the ends of the enum for a new code to be covered.
        for (int code = int(OutcomeCode::Done); code <= int(OutcomeCode::Cancelled); ++code) {
            const QString name = CodeName(OutcomeCode(code));
            QVERIFY2(manual.contains(QStringLiteral(".B ") + name + u'\n'), qPrintable(name));
        }
        // A field may share its bold line with others but has to be a word of its own. The
        // underscore counts as part of a word, so "port_given" does not stand in for "port". The
        // multiline option lets the caret match at the start of every line.
        for (const QString& field : kFields)
            QVERIFY2(manual.contains(QRegularExpression(QStringLiteral("^\\.B .*\\b%1\\b").arg(field),
                                                        QRegularExpression::MultilineOption)),
                     qPrintable(field));
        // The line feed belongs to the search: without it, the entry for 130 would also satisfy
        // the search for 1.
        for (const int exit : {0, 1, 2, 3, 4, 5, 130})
            QVERIFY(manual.contains(QStringLiteral(".B %1\n").arg(exit)));
    }
};

// Gives the tests an application object without a graphical interface, so they run on a station
// with no display. The moc file has to be included after the class, as a Q_OBJECT class in a
// source file has no header to carry its generated code.
QTEST_GUILESS_MAIN(TestCliStation)
#include "tst_cli_station.moc"
