/*
 * Tests the parts of the virtual drive without a terminal, a process or a real clock: bytes go in
 * as strings, times are made by at(), and answers, records and due times are compared exactly.
 * Most tests come in pairs, where the _data function fills a table of steps and the test plays
 * each row against a fresh object. Because time moves only when a step says so, a limit can be
 * tried one millisecond before it and on it. The prompts, the factory parameter block and the
 * download openings are constants that the tables put together into expected answers.
 */
#include "ControlCommand.h"
#include "DriveLogic.h"
#include "FaultMode.h"
#include "DriveMotion.h"
#include "FloodStream.h"
#include "ValueStream.h"
#include "Garbling.h"
#include "LineAssembler.h"
#include "LineCountdown.h"
#include "LineIntake.h"
#include "LinePacer.h"
#include "RegisterWrite.h"
#include "ReplyQueue.h"
#include "RtuFramer.h"
#include "RtuRequest.h"
#include "SlaveMap.h"
#include "Transmitter.h"

#include <QByteArrayList>
#include <QMap>
#include <QTest>

#include <algorithm>
#include <array>
#include <chrono>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>

namespace {

// One exchange with the drive: the bytes sent (none: only time passes) and the exact
// answer. atMs is when it happens; a time earlier than the step before means "right after
// it", so most steps leave it out.
struct Step
{
    // In dialogues() an empty `sent` becomes a tick() of the drive instead of a receive(), so a
    // step cannot stand for an empty piece.
    QByteArray sent;
    QByteArray answer;
    int atMs = 0;
};

// The transfers the drive ended, under the names of their record files.
using Records = QMap<QString, QByteArray>;

// Bytes sent to a drive that is to hang up, the exact answer, and how many of the bytes
// it takes before it hangs up (-1: it does not).
struct HangUpStep
{
    QByteArray sent;
    QByteArray answer;
    // Counted from the start of this step's bytes, not of the transfer: "{\r\nPN10=5\r\n}\r\n"
    // hung up on at its third line gives 3 + 8 + 3 = 14.
    int hungUpAfter = -1;
};

// One thing done to a Transmitter at a time: an answer pushed, the bytes taken then with
// the writer idle or busy, or everything on its way dropped.
struct Transmission
{
    // The two takes differ in the flag that takeDue() gets: true for an idle writer, false for a
    // busy one, which holds a flood back.
    enum What { Push, Take, TakeWhileBusy, Clear };

    What what;
    int atMs;
    // What is pushed, or exactly what is taken.
    QByteArray bytes;
};

// One thing done to a LineIntake at a time: bytes found waiting, the allowance read, or
// `count` of `allowed` bytes taken.
struct IntakeStep
{
    enum What { Start, Allowance, Took };

    What what;
    int atMs = 0;
    // For Allowance this is the number expected back; for Took it is the number of bytes read, and
    // `allowed` how many could have been.
    qsizetype count = 0;
    qsizetype allowed = 0;
};

// One thing done to an RtuFramer: bytes received, the first beginning at atMs; a look at
// atMs for the frame that has ended; or the line lost. `frame` is exactly the frame that
// receive or take returns (empty: none), endedMs when it ended.
struct FramerStep {
    enum What { Receive, Take, Clear };

    What what;
    int atMs = 0;
    QByteArray bytes{};
    QByteArray frame{};
    // This is the time the silence ran out, not the time of the look: a frame that ended at 21 and
    // is taken at 25 has 21 here.
    int endedMs = 0;
};

// The motor brought up to `atMs` with the coils and set speed it had since the step
// before.
struct MotionStep
{
    // The speed and coils of a step apply to the stretch of time that ends at atMs, so a row reads
    // as "until then, this was set".
    int atMs = 0;
    bool servoOn = false;
    bool run = false;
    int speedRpm = 0;
};

}

// The macro specialises a template of Qt's and has to stand at global scope, which is why the
// unnamed namespace closes before these lines and opens again after them.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(HangUpStep)
Q_DECLARE_METATYPE(Transmission)
Q_DECLARE_METATYPE(IntakeStep)
Q_DECLARE_METATYPE(FramerStep)
Q_DECLARE_METATYPE(MotionStep)

namespace {

// The prompts are compared byte for byte, line ends included, so a change in the drive's wording
// has to be repeated here.
const QByteArray dataPrompt = "Please download the data now\r\n";
const QByteArray downloadFinished = "Download Finished\r\n";
const QByteArray ok = "Ok\r\n";
const QByteArray continueQuestion = "Continue? (Y/N)\r\n";
const QByteArray programPrompt = "Please download the program now\r\n";
const QByteArray confirmQuestion = "Are you sure? (Y/N)\r\n";
const QByteArray standby = "System standby\r\n";
const QByteArray version = "Ver.1.05\r\nNDR-4 KORVANT drive\r\nBuild 2026-11\r\n";
const QByteArray loaderQuestion = "Enter Y/N please\r\n";
const QByteArray firmwarePrompt = "Please download the program\r\n";
// Differs from downloadFinished by the small "f" alone. The loader ends with this one and the
// drive's own downloads with the other, so the two cannot stand in for each other.
const QByteArray firmwareFinished = "Download finished\r\n";

// The whole answer to ULC before any write, PN1 to PN82. The values are text: the zeros in front
// of 01000 belong to the answer, and a write replaces the text as it was sent.
const QByteArray defaultBlock =
    "{\r\n"
    "PN1=01000\r\nPN2=00000\r\nPN3=00201\r\nPN4=00000\r\n"
    "PN5=00000\r\nPN6=00000\r\nPN7=00120\r\nPN8=0\r\n"
    "PN9=0\r\nPN10=1000\r\nPN11=500\r\nPN12=10000\r\n"
    "PN13=10000\r\nPN14=300\r\nPN15=0\r\nPN16=0\r\n"
    "PN17=0\r\nPN18=0\r\nPN19=3000\r\nPN20=0\r\n"
    "PN21=0\r\nPN22=0\r\nPN23=200\r\nPN24=0\r\n"
    "PN25=4000\r\nPN26=200\r\nPN27=300\r\nPN28=200\r\n"
    "PN29=0\r\nPN30=100\r\nPN31=50\r\nPN32=10\r\n"
    "PN33=0\r\nPN34=0\r\nPN35=0\r\nPN36=0\r\n"
    "PN37=0\r\nPN38=0\r\nPN39=0\r\nPN40=0\r\n"
    "PN41=0\r\nPN42=0\r\nPN43=0\r\nPN44=1\r\n"
    "PN45=1\r\nPN46=0\r\nPN47=00001\r\nPN48=0\r\n"
    "PN49=0\r\nPN50=00000\r\nPN51=0\r\nPN52=0\r\n"
    "PN53=0\r\nPN54=0\r\nPN55=0\r\nPN56=0\r\n"
    "PN57=0\r\nPN58=0\r\nPN59=0\r\nPN60=0\r\n"
    "PN61=0\r\nPN62=0\r\nPN63=0\r\nPN64=0\r\n"
    "PN65=0\r\nPN66=150\r\nPN67=0\r\nPN68=100\r\n"
    "PN69=50\r\nPN70=10\r\nPN71=0\r\nPN72=0\r\n"
    "PN73=0\r\nPN74=0\r\nPN75=0\r\nPN76=300\r\n"
    "PN77=0\r\nPN78=0\r\nPN79=0\r\nPN80=0\r\n"
    "PN81=0\r\nPN82=00000\r\n"
    "}\r\n";

// Builds the block that ULC must give after the writes listed. Numbers must lie within 1 to 82:
// for another one indexOf() would give -1 and the replacement would land near the front of the
// block.
QByteArray blockWith(std::initializer_list<std::pair<int, QByteArray>> values)
{
    QByteArray block = defaultBlock;
    for (const auto &[number, value] : values) {
        // The "=" at the end of the key keeps PN1 from being found in PN10 to PN19.
        const QByteArray key = "\nPN" + QByteArray::number(number) + '=';
        const qsizetype start = block.indexOf(key) + key.size();
        // The old value reaches from behind the "=" to the CR. For { 10, "1500" } the four
        // characters "1000" are replaced, and a longer or shorter value moves the rest of the
        // block.
        block.replace(start, block.indexOf('\r', start) - start, value);
    }
    return block;
}


// Counts from the clock's epoch and reads no clock, so two calls with the same number give equal
// times and QCOMPARE can be exact.
DriveClock::time_point at(int ms)
{
    return DriveClock::time_point {} + std::chrono::milliseconds(ms);
}

// The options as the drive's command line spells them.
DriveBehaviour behaviourFrom(const QStringList &options)
{
    // Starts from the drive's defaults, so a row names just what differs. An unknown option aborts
    // the run, as a misspelt one would otherwise leave a row testing the default behaviour.
    DriveBehaviour behaviour;
    for (const QString &option : options) {
        if (option == "--loader")
            behaviour.startInLoader = true;
        else if (option == "--silent")
            behaviour.silent = true;
        else if (option == "--never-finish")
            behaviour.neverFinish = true;
        else if (option.startsWith("--idle-ms="))
            behaviour.idle = std::chrono::milliseconds(option.section('=', 1).toInt());
        else if (option != "--fault=garbled")
            qFatal("unknown option %s", qPrintable(option));
    }
    return behaviour;
}

// Garbling is switched on through a call on the finished drive and is not part of DriveBehaviour;
// behaviourFrom() therefore lets that option pass without acting on it.
DriveLogic driveFrom(const QStringList &options)
{
    DriveLogic drive(behaviourFrom(options));
    drive.setGarbled(options.contains("--fault=garbled"));
    return drive;
}

// Keeps the length of the string, so zero bytes in program data survive the conversion.
QByteArray bytes(const std::string &text)
{
    return QByteArray::fromStdString(text);
}

// A later transfer of the same kind replaces the earlier one, as a record file written anew would
// be.
void keep(const DriveLogic::Output &output, Records &records)
{
    for (const Transfer &transfer : output.transfers)
        records[recordName(transfer.kind)] = bytes(transfer.bytes);
}

// Feeds the pieces one after the other; every piece but the last must get no answer.
QByteArray lastAnswer(DriveLogic &drive, const QByteArrayList &pieces)
{
    // An early answer is turned into a message that equals no expected answer, so the caller's one
    // comparison fails and shows which piece was answered.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        const std::string early = drive.receive(pieces[i].toStdString(), at(0)).reply;
        if (!early.empty())
            return "answered early, after piece " + QByteArray::number(i) + ": " + bytes(early);
    }
    return bytes(drive.receive(pieces.last().toStdString(), at(0)).reply);
}

// The start of a program download, up to the drive's request for the data.
const QList<Step> programOpening {
    { "MD=5\r\n", ok },
    { "EXIT\r\n", ok },
    { "DPI\r\n", ok },
    { "DLP\r\n", continueQuestion },
    { "Y\r\n", programPrompt },
};

// The loader's opening, up to its request for the firmware.
const QList<Step> loaderOpening {
    { "\r\n", loaderQuestion },
    { "Y\r\n", "" },
    { "Y\r\n", firmwarePrompt },
};

// Two Intel HEX records with valid checksums: in the first, the length 0x10 and the data 0 to 15
// add up to 0x88, and 0x100 - 0x88 is the 0x78 at its end. Neither is the end record, so a
// firmware download stays open after them.
const QByteArray hexLines = ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
                            ":020000040800F2\r\n";

}

// QtTest calls each private slot, filling the rows from the slot of the same name ending in _data
// where there is one. No state is kept in the class, so the tests can run in any order or alone.
class tst_DriveLogic : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void writes_data();
    void writes();
    void dialogues_data();
    void dialogues();
    void splitAnywhere_data();
    void splitAnywhere();
    void programDeadline();
    void replyQueue_data();
    void replyQueue();
    void linePacer_data();
    void linePacer();
    void byteTime_data();
    void byteTime();
    void confirmedWrite_data();
    void confirmedWrite();
    void rtuSilence_data();
    void rtuSilence();
    void rtuFramer_data();
    void rtuFramer();
    void judgeRequest_data();
    void judgeRequest();
    void faultModes_data();
    void faultModes();
    void controlCommands_data();
    void controlCommands();
    void garbling_data();
    void garbling();
    void lineCountdown_data();
    void lineCountdown();
    void hangUp_data();
    void hangUp();
    void holdSendsXoffOnce();
    void lineLost_data();
    void lineLost();
    void transmitter_data();
    void transmitter();
    void floodNumbersGoRound();
    void valuesCommands_data();
    void valuesCommands();
    void motionFollowsMoves();
    void motionJogsAndStops();
    void valueStreamKeepsItsRate();
    void lineIntake_data();
    void lineIntake();
    void motorMotion_data();
    void motorMotion();
};

void tst_DriveLogic::answers_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QByteArray>("expected");

    // One byte more than a line may have, so that the ULC behind it belongs to a line already
    // given up.
    const QByteArray overlong(LineAssembler::maxLineLength + 1, 'A');
    // One half fits into a line, two together do not, whether the limit is even or odd: the
    // overflow has to be noticed across pieces.
    const QByteArray half(LineAssembler::maxLineLength / 2 + 1, 'A');

    QTest::newRow("ULC with CR LF") << QByteArrayList { "ULC\r\n" } << defaultBlock;
    QTest::newRow("ULC with LF") << QByteArrayList { "ULC\n" } << defaultBlock;
    QTest::newRow("ULC split, CR and LF apart") << QByteArrayList { "U", "LC\r", "\n" } << defaultBlock;
    // Writing 1000 to PN10 gives it the value it already has, so the untouched block is still the
    // right answer.
    QTest::newRow("ULC after other commands in one piece")
        << QByteArrayList { "HON\r\nPN10=1000\r\nULC\r\n" } << defaultBlock;
    QTest::newRow("two ULC in one piece") << QByteArrayList { "ULC\r\nULC\n" } << defaultBlock + defaultBlock;
    QTest::newRow("ULC without line end") << QByteArrayList { "ULC" } << QByteArray();
    // A line ends at LF, with one CR before it taken off. A CR elsewhere is part of the line's
    // text, and here no LF ever comes.
    QTest::newRow("lone CR ends no line") << QByteArrayList { "ULC\rULC\r" } << QByteArray();
    QTest::newRow("two CRs") << QByteArrayList { "ULC\r\r\n" } << QByteArray();
    QTest::newRow("lower case") << QByteArrayList { "ulc\r\n" } << QByteArray();
    QTest::newRow("blank before") << QByteArrayList { " ULC\r\n" } << QByteArray();
    QTest::newRow("blank after") << QByteArrayList { "ULC \r\n" } << QByteArray();
    QTest::newRow("empty line") << QByteArrayList { "\r\n" } << QByteArray();
    QTest::newRow("other command") << QByteArrayList { "STOP\r\n" } << QByteArray();
    QTest::newRow("parameter write") << QByteArrayList { "PN10=1500\r\n" } << QByteArray();
    QTest::newRow("overlong line ending in ULC is dropped")
        << QByteArrayList { overlong + "ULC\r\n" } << QByteArray();
    // The overlong line is skipped up to its own LF and no further; the next line is read as
    // usual.
    QTest::newRow("line after an overlong one is answered")
        << QByteArrayList { half, half + "ULC\r\n", "ULC\r\n" } << defaultBlock;
}

void tst_DriveLogic::answers()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QByteArray, expected);

    DriveLogic drive;
    // The drive is left at its default behaviour, and all pieces arrive at the same instant.
    QCOMPARE(lastAnswer(drive, pieces), expected);
}

void tst_DriveLogic::writes_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("decimal") << QByteArrayList { "PN10=1500\r\n" } << blockWith({ { 10, "1500" } });
    QTest::newRow("LF only") << QByteArrayList { "PN11=300\n" } << blockWith({ { 11, "300" } });
    QTest::newRow("negative") << QByteArrayList { "PN13=-5\r\n" } << blockWith({ { 13, "-5" } });
    QTest::newRow("zero") << QByteArrayList { "PN19=0\r\n" } << blockWith({ { 19, "0" } });
    // The text is stored as sent: reading it as a number and printing it again would turn 0050
    // into 50.
    QTest::newRow("leading zeros kept") << QByteArrayList { "PN14=0050\r\n" } << blockWith({ { 14, "0050" } });
    QTest::newRow("split inside the number")
        << QByteArrayList { "PN1", "0=15", "00\r", "\n" } << blockWith({ { 10, "1500" } });
    QTest::newRow("byte by byte")
        << QByteArrayList { "P", "N", "2", "3", "=", "8", "0", "\r", "\n" } << blockWith({ { 23, "80" } });
    QTest::newRow("character value") << QByteArrayList { "PN7=00121\r\n" } << blockWith({ { 7, "00121" } });
    // PN47 takes letters where a decimal parameter such as PN10 refuses them, as "PN10=abc" among
    // the malformed lines shows.
    QTest::newRow("character value with hex digits")
        << QByteArrayList { "PN47=0031A\r\n" } << blockWith({ { 47, "0031A" } });
    QTest::newRow("first parameter") << QByteArrayList { "PN1=02000\r\n" } << blockWith({ { 1, "02000" } });
    QTest::newRow("last parameter") << QByteArrayList { "PN82=01000\r\n" } << blockWith({ { 82, "01000" } });
    QTest::newRow("later write wins") << QByteArrayList { "PN7=00121\r\nPN7=00221\r\n" }
                                      << blockWith({ { 7, "00221" } });
    // The H between the writes gets no answer and leaves both parameters alone.
    QTest::newRow("writes accumulate") << QByteArrayList { "PN23=300\r\nH\r\n", "PN50=01000\r\n" }
                                       << blockWith({ { 23, "300" }, { 50, "01000" } });
    // DF puts PN10 back to 1000, and the write to PN11 that follows it stands.
    QTest::newRow("factory values undo writes")
        << QByteArrayList { "PN10=1500\r\n", "DF\r\n", "PN11=300\r\n" } << blockWith({ { 11, "300" } });

    // Three kinds of line that must change nothing: a number outside 1 to 82 or not a number, a
    // decimal value that is more than digits with an optional minus, and a character value that is
    // empty or holds a blank, a tab or a brace.
    const QByteArrayList malformed {
        "PN0=5",      "PN83=5",    "PN-1=5",      "PN=5",        "PN10=",        "PN10",
        "PN10=abc",   "PN10=12x",  "PN10=-",      "PN10=+5",     "PN10=1 5",     "PNx=5",
        "PN1x=5",     "pn10=5",    " PN10=5",     "PN 10=5",     "PN99999999999=5",
        "PN1=",       "PN1=00 00", "PN1=0{000",   "PN1=0}000",   "PN1=\t0000",   "PN10=1500\rX",
    };
    // Percent encoding keeps tabs and CRs out of the row names: the tab in "PN1=\t0000" shows as
    // %09.
    for (const QByteArray &line : malformed)
        QTest::addRow("malformed: %s", line.toPercentEncoding().constData())
            << QByteArrayList { line + "\r\n" } << defaultBlock;
}

void tst_DriveLogic::writes()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QByteArray, expected);

    DriveLogic drive;
    // No write is confirmed, good or bad, so its effect shows only in the block that ULC prints
    // afterwards.
    for (const QByteArray &piece : pieces)
        QCOMPARE(bytes(drive.receive(piece.toStdString(), at(0)).reply), QByteArray());
    QCOMPARE(bytes(drive.receive("ULC\r\n", at(0)).reply), expected);
}

void tst_DriveLogic::dialogues_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<Records>("records");

    const QByteArray block = "{\r\nPN10=1500\r\nPN7=00121\r\n}\r\n";
    // The length is given because the text holds a zero byte, at which a plain string would stop:
    // 12 bytes of the first line, then "20 ", the bytes 00 and FF, CR, X and LF make 20.
    const QByteArray programData = QByteArray("10 MA 1000\r\n20 \x00\xff\rX\n", 20) + "30 END\r\n";
    const QByteArray endRecord = ":00000001FF\r\n";

    // The record runs from the line "{" to the line "}", both included, and the writes inside take
    // effect as they come.
    QTest::newRow("parameter download")
        << QStringList {}
        << QList<Step> {
               { "DLC\r\n", dataPrompt },
               { "{\r\n", "" },
               { "PN10=1500\r\nPN7=00121\r\n", "" },
               { "}\r\n", downloadFinished },
               { "SAVE C\r\n", "" },
               { "ULC\r\n", blockWith({ { 7, "00121" }, { 10, "1500" } }) },
           }
        << Records { { "parameters.bin", block } };
    QTest::newRow("parameter block in lines ending in LF")
        << QStringList {} << QList<Step> { { "DLC\r\n", dataPrompt }, { "{\nPN10=1500\n}\n", downloadFinished } }
        << Records { { "parameters.bin", "{\nPN10=1500\n}\n" } };
    // The second "{" neither restarts the block nor the record: the write before it counts and
    // both lines are recorded.
    QTest::newRow("parameter block with a repeated opening line")
        << QStringList {}
        << QList<Step> {
               { "DLC\r\n", dataPrompt },
               { "{\r\nPN1=02000\r\n{\r\nPN66=3\r\n}\r\n", downloadFinished },
               { "ULC\r\n", blockWith({ { 1, "02000" }, { 66, "3" } }) },
           }
        << Records { { "parameters.bin", "{\r\nPN1=02000\r\n{\r\nPN66=3\r\n}\r\n" } };
    // The two bad lines are recorded like the rest, since the record holds what was received and
    // not what was accepted.
    QTest::newRow("parameter block passes over malformed writes")
        << QStringList {}
        << QList<Step> {
               { "DLC\r\n", dataPrompt },
               { "{\r\nPN99=1\r\nPN10=abc\r\nPN11=7\r\n}\r\n", downloadFinished },
               { "ULC\r\n", blockWith({ { 11, "7" } }) },
           }
        << Records { { "parameters.bin", "{\r\nPN99=1\r\nPN10=abc\r\nPN11=7\r\n}\r\n" } };
    // A line that is no part of a block ends the download without a record. PN10 was already
    // written and keeps its value, and the "}" that comes later closes nothing.
    QTest::newRow("parameter block given up for a command")
        << QStringList {}
        << QList<Step> {
               { "DLC\r\n", dataPrompt },
               { "{\r\nPN10=1500\r\n", "" },
               { "SAVE C\r\n", "" },
               { "}\r\n", "" },
               { "ULC\r\n", blockWith({ { 10, "1500" } }) },
           }
        << Records {};
    // ULC is answered as a command and ends the wait for the block. The block sent after that is a
    // row of plain lines, so its write works but no closing answer comes.
    QTest::newRow("parameter download given up before its block")
        << QStringList {}
        << QList<Step> {
               { "DLC\r\n", dataPrompt },
               { "ULC\r\n", defaultBlock },
               { "{\r\nPN10=5\r\n}\r\n", "" },
               { "ULC\r\n", blockWith({ { 10, "5" } }) },
           }
        << Records {};
    QTest::newRow("closing line alone is no block")
        << QStringList {} << QList<Step> { { "DLC\r\n", dataPrompt }, { "}\r\n", "" } } << Records {};
    QTest::newRow("the record holds the last parameter block")
        << QStringList {}
        << QList<Step> {
               { "DLC\r\n", dataPrompt },
               { "{\r\nPN10=1\r\n}\r\n", downloadFinished },
               { "DLC\r\n", dataPrompt },
               { "{\r\nPN10=2\r\n}\r\n", downloadFinished },
           }
        << Records { { "parameters.bin", "{\r\nPN10=2\r\n}\r\n" } };

    // The last bytes come at 30 ms and the quiet time is 300 ms by default, so the download is
    // still open at 329 and ends at 330.
    QTest::newRow("program download ended by a quiet line")
        << QStringList {}
        << programOpening + QList<Step> {
               { programData.left(12), "", 10 },
               { programData.mid(12), "", 30 },
               { "", "", 329 },
               { "", downloadFinished, 330 },
               { "SAVE P\r\n", "" },
               { "ULC\r\n", defaultBlock },
           }
        << Records { { "program.bin", programData } };
    // Lines that would be commands, and an empty one, are recorded untouched and unanswered; after
    // the end at 300 ms the drive listens to commands again.
    QTest::newRow("program data are not commands")
        << QStringList {}
        << programOpening + QList<Step> {
               { "ULC\r\nDLC\r\n?VER\r\nDLP\r\n\r\n", "" },
               { "", downloadFinished, 300 },
               { "?VER\r\n", version },
           }
        << Records { { "program.bin", "ULC\r\nDLC\r\n?VER\r\nDLP\r\n\r\n" } };
    // Each byte starts the quiet time afresh: with B at 49 ms the end moves from 50 to 49 + 50 =
    // 99.
    QTest::newRow("program download with a shorter quiet time")
        << QStringList { "--idle-ms=50" }
        << programOpening + QList<Step> {
               { "A\r\n", "" },
               { "B\r\n", "", 49 },
               { "", "", 98 },
               { "", downloadFinished, 99 },
           }
        << Records { { "program.bin", "A\r\nB\r\n" } };
    // The bytes come exactly when the quiet time is over. The drive must end the download before
    // it looks at them, so both answers are in one output, the closing line first.
    QTest::newRow("bytes after the quiet time are commands again")
        << QStringList {} << programOpening + QList<Step> { { "A\r\n", "" }, { "ULC\r\n", downloadFinished + defaultBlock, 300 } }
        << Records { { "program.bin", "A\r\n" } };
    // The quiet time starts with the first data byte; until then the drive waits, here a whole
    // minute, and the end comes 300 ms after the A.
    QTest::newRow("program download waits for its first byte")
        << QStringList {}
        << programOpening + QList<Step> {
               { "", "", 60000 },
               { "A\r\n", "" },
               { "", downloadFinished, 60300 },
           }
        << Records { { "program.bin", "A\r\n" } };
    // What follows the yes in the same piece is already program data, and the B without a line end
    // is recorded too.
    QTest::newRow("program data in the piece of the yes")
        << QStringList {}
        << QList<Step> { { "DLP\r\n", continueQuestion }, { "Y\r\nA\r\nB", programPrompt }, { "", downloadFinished, 300 } }
        << Records { { "program.bin", "A\r\nB" } };
    // The no withdraws the question, so a yes that comes later starts nothing and ULC is a
    // command.
    QTest::newRow("program question answered no")
        << QStringList {}
        << QList<Step> { { "DLP\r\n", continueQuestion }, { "N\r\n", "" }, { "Y\r\n", "" }, { "ULC\r\n", defaultBlock } }
        << Records {};
    QTest::newRow("program question answered by a command")
        << QStringList {} << QList<Step> { { "DLP\r\n", continueQuestion }, { "ULC\r\n", defaultBlock } } << Records {};

    // Of the first three lines MD=5 and MT are answered, of the last five RESET H alone; the yes
    // to the question gets no answer either.
    QTest::newRow("motor setup")
        << QStringList {}
        << QList<Step> {
               { "SU=000\r\nMD=5\r\nMT=H8610\r\n", ok + confirmQuestion },
               { "Y\r\n", "" },
               { "IMD=0\r\nDF\r\nSI\r\nSAVE C\r\nRESET H\r\n", standby },
               { "?VER\r\n", version },
           }
        << Records {};
    // A code is H and four letters or digits. The second line also shows that a new MT asks again
    // while the question of the first is still open.
    QTest::newRow("motor type codes")
        << QStringList {}
        << QList<Step> {
               { "MT=H350A\r\n", confirmQuestion },
               { "MT=H2390\n", confirmQuestion },
               { "MT=H86\r\n", "" },
               { "MT=H86100\r\n", "" },
               { "MT=H 861\r\n", "" },
               { "mt=h8610\r\n", "" },
               { "MT=8610\r\n", "" },
           }
        << Records {};
    // The whole line must be MD=5: a blank after it or a second 5 makes it another line, which
    // stays unanswered.
    QTest::newRow("only mode 5 is confirmed")
        << QStringList {}
        << QList<Step> { { "MD=1\r\nDF\r\n", "" }, { "MD=5\r\nDF\r\n", ok }, { "MD=5 \r\n", "" }, { "MD=55\r\n", "" } }
        << Records {};
    QTest::newRow("version and reboot")
        << QStringList {}
        << QList<Step> {
               { "?VER\r\n", version },
               { "?VER\n", version },
               { "?ver\r\n", "" },
               { "VER\r\n", "" },
               { "RESET H\r\n", standby },
               { "RESET\r\n", "" },
               { "RESET C\r\n", "" },
           }
        << Records {};

    // After the end record the loader is left for good and ULC is answered with the parameters.
    QTest::newRow("firmware loader")
        << QStringList { "--loader" }
        << loaderOpening + QList<Step> { { hexLines, "" }, { endRecord, firmwareFinished }, { "ULC\r\n", defaultBlock } }
        << Records { { "firmware.hex", hexLines + endRecord } };
    QTest::newRow("end record in lower case, lines ending in LF")
        << QStringList { "--loader" }
        << QList<Step> {
               { "\n", loaderQuestion },
               { "Y\n", "" },
               { "Y\n", firmwarePrompt },
               { ":020000040800F2\n:00000001ff\n", firmwareFinished },
           }
        << Records { { "firmware.hex", ":020000040800F2\n:00000001ff\n" } };
    // Each line differs from the end record by little: more digits, another checksum, a blank
    // before or after, a second CR. All of them stay in the record.
    QTest::newRow("lines like the end record do not end the firmware")
        << QStringList { "--loader" }
        << loaderOpening + QList<Step> {
               { ":00000001FF00\r\n:00000001FE\r\n :00000001FF\r\n:00000001FF \r\n:00000001FF\r\r\n", "" },
               { endRecord, firmwareFinished },
           }
        << Records { { "firmware.hex", ":00000001FF00\r\n:00000001FE\r\n :00000001FF\r\n:00000001FF \r\n"
                                       ":00000001FF\r\r\n" + endRecord } };
    // Longer than a line may be, yet it must be in the record whole: the bytes are recorded apart
    // from the lines cut out of them.
    const QByteArray overlong = QByteArray(LineAssembler::maxLineLength + 10, 'A') + "\r\n";
    QTest::newRow("an overlong line stays in the firmware")
        << QStringList { "--loader" } << loaderOpening + QList<Step> { { overlong + endRecord, firmwareFinished } }
        << Records { { "firmware.hex", overlong + endRecord } };
    // An empty line puts the count of yeses back to none, so after the third question two more are
    // needed.
    QTest::newRow("loader asks on every empty line")
        << QStringList { "--loader" }
        << QList<Step> {
               { "\r\n", loaderQuestion },
               { "\r\n", loaderQuestion },
               { "Y\r\n", "" },
               { "\r\n", loaderQuestion },
               { "Y\r\n", "" },
               { "Y\r\n", firmwarePrompt },
           }
        << Records {};
    // A yes before the question counts for nothing, and after the no further ones do not help
    // until an empty line brings the question again.
    QTest::newRow("loader wants two yes in a row after its question")
        << QStringList { "--loader" }
        << QList<Step> {
               { "Y\r\nY\r\n", "" },
               { "\r\n", loaderQuestion },
               { "Y\r\n", "" },
               { "N\r\n", "" },
               { "Y\r\n", "" },
               { "Y\r\n", "" },
               { "\r\n", loaderQuestion },
           }
        << Records {};
    QTest::newRow("loader ignores the drive's commands")
        << QStringList { "--loader" } << QList<Step> { { "ULC\r\n", "" }, { "?VER\r\n", "" }, { "DLC\r\n", "" } }
        << Records {};
    QTest::newRow("the drive does not answer an empty line")
        << QStringList {} << QList<Step> { { "\r\n", "" }, { "Y\r\n", "" }, { "Y\r\n", "" } } << Records {};

    // A silent drive still does the work: the block is recorded although nothing is ever answered.
    QTest::newRow("silent: parameter download")
        << QStringList { "--silent" }
        << QList<Step> { { "DLC\r\n", "" }, { block, "" }, { "ULC\r\n", "" }, { "?VER\r\n", "" } }
        << Records { { "parameters.bin", block } };
    // The download must end at 300 ms without a word, which shows in the record; the commands
    // after it are again met with silence.
    QTest::newRow("silent: program download")
        << QStringList { "--silent" }
        << QList<Step> {
               { "MD=5\r\nEXIT\r\nDPI\r\nDLP\r\nY\r\n", "" },
               { "A\r\n", "" },
               { "", "", 300 },
               { "MT=H8610\r\nRESET H\r\n", "" },
           }
        << Records { { "program.bin", "A\r\n" } };
    QTest::newRow("silent: firmware loader")
        << QStringList { "--silent", "--loader" } << QList<Step> { { "\r\nY\r\nY\r\n", "" }, { hexLines + endRecord, "" } }
        << Records { { "firmware.hex", hexLines + endRecord } };
    // The prompts come as usual and just the closing line is left out, so a client waits at the
    // very end while writes and record are complete.
    QTest::newRow("never finish: parameter download")
        << QStringList { "--never-finish" }
        << QList<Step> {
               { "DLC\r\n", dataPrompt },
               { block, "" },
               { "ULC\r\n", blockWith({ { 7, "00121" }, { 10, "1500" } }) },
           }
        << Records { { "parameters.bin", block } };
    QTest::newRow("never finish: program download")
        << QStringList { "--never-finish" }
        << programOpening + QList<Step> { { "A\r\n", "" }, { "", "", 300 }, { "ULC\r\n", defaultBlock } }
        << Records { { "program.bin", "A\r\n" } };
    QTest::newRow("never finish: firmware loader")
        << QStringList { "--never-finish", "--loader" }
        << loaderOpening + QList<Step> { { hexLines + endRecord, "" }, { "?VER\r\n", version } }
        << Records { { "firmware.hex", hexLines + endRecord } };

    // In each prompt the last letter of the first line is one too high, N to O or w to x.
    // Parameter blocks and records must stay as they are, and in the version text the lines after
    // the first do too.
    QTest::newRow("garbled: every prompt of the drive, the block intact")
        << QStringList { "--fault=garbled", "--idle-ms=50" }
        << QList<Step> {
               { "DLC\r\n", "Please download the data nox\r\n" },
               { block, "Download Finishee\r\n" },
               { "ULC\r\n", blockWith({ { 7, "00121" }, { 10, "1500" } }) },
               { "MD=5\r\nEXIT\r\nDPI\r\n", "Ol\r\nOl\r\nOl\r\n" },
               { "DLP\r\n", "Continue? (Y/O)\r\n" },
               { "Y\r\n", "Please download the program nox\r\n" },
               { "A\r\n", "" },
               { "", "Download Finishee\r\n", 50 },
               { "MT=H8610\r\n", "Are you sure? (Y/O)\r\n" },
               { "RESET H\r\n", "System standbz\r\n" },
               { "?VER\r\n", "Ves.1.05\r\nNDR-4 KORVANT drive\r\nBuild 2026-11\r\n" },
           }
        << Records { { "parameters.bin", block }, { "program.bin", "A\r\n" } };
    QTest::newRow("garbled: every prompt of the loader")
        << QStringList { "--fault=garbled", "--loader" }
        << QList<Step> {
               { "\r\n", "Enter Y/N pleasf\r\n" },
               { "Y\r\n", "" },
               { "Y\r\n", "Please download the progran\r\n" },
               { hexLines + endRecord, "Download finishee\r\n" },
           }
        << Records { { "firmware.hex", hexLines + endRecord } };
}

void tst_DriveLogic::dialogues()
{
    QFETCH(QStringList, options);
    QFETCH(QList<Step>, steps);
    QFETCH(Records, records);

    DriveLogic drive = driveFrom(options);
    QByteArrayList expected;
    QByteArrayList answers;
    Records kept;
    int now = 0;
    for (const Step &step : steps) {
        // Time is never allowed to run back: a step that leaves atMs at 0 happens at the time of
        // the step before.
        now = std::max(now, step.atMs);
        const DriveLogic::Output output =
            step.sent.isEmpty() ? drive.tick(at(now)) : drive.receive(step.sent.toStdString(), at(now));
        expected << step.answer;
        answers << bytes(output.reply);
        keep(output, kept);
    }
    // Compared as whole lists at the end, so that a failure gives the index of the first step that
    // differs.
    QCOMPARE(answers, expected);
    QCOMPARE(kept, records);
}

void tst_DriveLogic::splitAnywhere_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<Records>("records");

    const QByteArray block = "{\r\nPN10=1500\r\nPN7=00121\r\n}\r\n";
    QTest::newRow("parameter download")
        << QStringList {} << "DLC\r\n" + block + "ULC\r\n"
        << dataPrompt + downloadFinished + blockWith({ { 7, "00121" }, { 10, "1500" } })
        << Records { { "parameters.bin", block } };
    // Nothing may follow the program in this stream, as it would be program data too; the end
    // comes from the tick() in splitAnywhere().
    const QByteArray program = "10 MA 1000\r\n20 WAIT 5\r\n30 END\r\n";
    QTest::newRow("program download")
        << QStringList {} << "MD=5\r\nEXIT\r\nDPI\r\nDLP\r\nY\r\n" + program
        << ok + ok + ok + continueQuestion + programPrompt + downloadFinished << Records { { "program.bin", program } };
    const QByteArray firmware = hexLines + ":00000001FF\r\n";
    // The ?VER at the end is answered only if the loader was left at the end record, wherever the
    // cut falls.
    QTest::newRow("firmware loader")
        << QStringList { "--loader" } << "\r\nY\r\nY\r\n" + firmware + "?VER\r\n"
        << loaderQuestion + firmwarePrompt + firmwareFinished + version << Records { { "firmware.hex", firmware } };
    QTest::newRow("motor setup")
        << QStringList {} << QByteArray("SU=000\r\nMD=5\r\nMT=H8610\r\nY\r\nIMD=0\r\nDF\r\nSI\r\nSAVE C\r\nRESET H\r\n?VER\r\n")
        << ok + confirmQuestion + standby + version << Records {};
}

// However the line cuts the bytes into pieces, the drive answers and records the same.
void tst_DriveLogic::splitAnywhere()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, answer);
    QFETCH(Records, records);

    // Plays the whole stream into a new drive at time 0, then looks once more a minute later,
    // which ends a program download still open. Replies are joined, since the cuts decide which
    // call gives which part.
    const auto run = [&](const QByteArrayList &pieces) {
        DriveLogic drive(behaviourFrom(options));
        QByteArray answered;
        Records kept;
        for (const QByteArray &piece : pieces) {
            const DriveLogic::Output output = drive.receive(piece.toStdString(), at(0));
            answered += bytes(output.reply);
            keep(output, kept);
        }
        const DriveLogic::Output output = drive.tick(at(60000));
        answered += bytes(output.reply);
        keep(output, kept);
        return std::pair { answered, kept };
    };

    QList<QByteArrayList> cuts;
    // The first and last of these cuts leave one piece empty, so receiving nothing must also
    // change nothing.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut)
        cuts << QByteArrayList { stream.left(cut), stream.mid(cut) };
    QByteArrayList single;
    for (const char byte : stream)
        single << QByteArray(1, byte);
    // Besides all cuts in two, each byte alone, where every state of the line reader lasts over a
    // call.
    cuts << single;

    for (const QByteArrayList &pieces : cuts) {
        const auto [answered, kept] = run(pieces);
        // Tested before comparing so that the warning with the place of the cut comes out first;
        // QCOMPARE leaves the function.
        if (answered != answer || kept != records) {
            qWarning("first piece of %lld bytes", qlonglong(pieces.first().size()));
            QCOMPARE(answered, answer);
            QCOMPARE(kept, records);
        }
    }
}

// The time the I/O loop must wake the drive at to end a program download.
void tst_DriveLogic::programDeadline()
{
    DriveLogic drive;
    QVERIFY(!drive.deadline());
    drive.receive("DLP\r\nY\r\n", at(0));
    // The download is open but has no data yet, so there is nothing to wake up for.
    QVERIFY(!drive.deadline());
    drive.receive("A", at(100));
    // The deadline is the last byte's time plus 300 ms: 400 after the A at 100, and 550 after the
    // B at 250.
    QVERIFY(drive.deadline() == at(400));
    drive.receive("B", at(250));
    QVERIFY(drive.deadline() == at(550));
    QCOMPARE(bytes(drive.tick(at(549)).reply), QByteArray());
    QCOMPARE(bytes(drive.tick(at(550)).reply), downloadFinished);
    // A deadline left standing after the end would make a loop that sleeps until it wake without
    // end.
    QVERIFY(!drive.deadline());
}

void tst_DriveLogic::replyQueue_data()
{
    QTest::addColumn<int>("delayMs");
    // A step that sends something puts it in the queue; one that sends nothing takes
    // what is due then.
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<int>("nextDueMs");

    QTest::newRow("no delay") << 0 << QList<Step> { { "a", "", 0 }, { "", "a", 0 }, { "b", "", 5 }, { "", "b", 5 } }
                              << -1;
    // Taken once, an answer is gone: the look at 400 finds nothing.
    QTest::newRow("held for the delay")
        << 200 << QList<Step> { { "a", "", 0 }, { "", "", 199 }, { "", "a", 200 }, { "", "", 400 } } << -1;
    // The delay counts from each push: a is due at 0 + 200 and b at 50 + 200, and taking a does
    // not move b.
    QTest::newRow("each held from its own time, in order")
        << 200 << QList<Step> { { "a", "", 0 }, { "b", "", 50 }, { "", "a", 200 }, { "", "", 249 }, { "", "b", 250 } }
        << -1;
    QTest::newRow("all that are due at once")
        << 200 << QList<Step> { { "a", "", 0 }, { "b", "", 50 }, { "", "ab", 300 } } << -1;
    // After a is taken at 210, b is left, due at 60 + 200 = 260.
    QTest::newRow("next due") << 200 << QList<Step> { { "a", "", 10 }, { "b", "", 60 }, { "", "a", 210 } } << 260;
}

void tst_DriveLogic::replyQueue()
{
    QFETCH(int, delayMs);
    QFETCH(QList<Step>, steps);
    QFETCH(int, nextDueMs);

    ReplyQueue queue { std::chrono::milliseconds(delayMs) };
    QByteArrayList expected;
    QByteArrayList taken;
    for (const Step &step : steps) {
        if (!step.sent.isEmpty()) {
            queue.push(step.sent.toStdString(), at(step.atMs));
        } else {
            expected << step.answer;
            taken << bytes(queue.takeDue(at(step.atMs)));
        }
    }
    QCOMPARE(taken, expected);
    const std::optional<DriveClock::time_point> next = queue.nextDue();
    // No due time is written as -1, which no row can reach otherwise, since all times are at 0 or
    // later.
    QCOMPARE(next ? int((*next - at(0)) / std::chrono::milliseconds(1)) : -1, nextDueMs);
}

void tst_DriveLogic::linePacer_data()
{
    QTest::addColumn<int>("byteMs");
    // A step that sends something hands it to the line at its time; one that sends
    // nothing takes what is through by then.
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<int>("nextDueMs");

    // With a byte time of zero the bytes are through at the instant they are pushed.
    QTest::newRow("unpaced") << 0 << QList<Step> { { "abc", "", 5 }, { "", "abc", 5 } } << -1;
    // The first byte takes its time as well: pushed at 0, it is through at 10 and not at once. The
    // b, through at 20, waits for the taker at 25.
    QTest::newRow("one byte per byte time")
        << 10
        << QList<Step> { { "abc", "", 0 }, { "", "", 9 }, { "", "a", 10 }, { "", "", 19 }, { "", "b", 25 }, { "", "c", 30 } }
        << -1;
    QTest::newRow("a late taker finds all that is through") << 10 << QList<Step> { { "abcd", "", 0 }, { "", "abc", 39 } }
                                                            << 40;
    // Times come from the line and not from the taker: after a look at 15 the other three are
    // still through at 20, 30 and 40.
    QTest::newRow("a late taker does not slow the line")
        << 10 << QList<Step> { { "abcd", "", 0 }, { "", "a", 15 }, { "", "bcd", 40 } } << -1;
    // The line is busy with "ab" until 20, so the c that came at 5 begins then and is through at
    // 30.
    QTest::newRow("bytes that come while the line is busy wait for it")
        << 10 << QList<Step> { { "ab", "", 0 }, { "c", "", 5 }, { "", "ab", 20 }, { "", "", 29 }, { "", "c", 30 } } << -1;
    // The time the line lay idle is not credited: b starts at 100, when it was pushed.
    QTest::newRow("a quiet line starts afresh")
        << 10 << QList<Step> { { "a", "", 0 }, { "", "a", 10 }, { "b", "", 100 }, { "", "", 109 }, { "", "b", 110 } }
        << -1;
    // Looking before the first byte is through gives nothing; with a taken at 60, b is next at 70.
    QTest::newRow("bytes that come ahead wait for their time")
        << 10 << QList<Step> { { "ab", "", 50 }, { "", "", 59 }, { "", "a", 60 } } << 70;
}

void tst_DriveLogic::linePacer()
{
    QFETCH(int, byteMs);
    QFETCH(QList<Step>, steps);
    QFETCH(int, nextDueMs);

    LinePacer pacer { std::chrono::milliseconds(byteMs) };
    QByteArrayList expected;
    QByteArrayList taken;
    for (const Step &step : steps) {
        if (!step.sent.isEmpty()) {
            pacer.push(step.sent.toStdString(), at(step.atMs));
        } else {
            expected << step.answer;
            taken << bytes(pacer.takeDue(at(step.atMs)));
        }
    }
    QCOMPARE(taken, expected);
    const std::optional<DriveClock::time_point> next = pacer.nextDue();
    QCOMPARE(next ? int((*next - at(0)) / std::chrono::milliseconds(1)) : -1, nextDueMs);
}

void tst_DriveLogic::byteTime_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<qint64>("nanoseconds");

    QTest::newRow("10000") << 10000 << qint64(1'000'000);
    // Ten bits a byte: 10 s / 9600 is 1'041'666.67 ns. Rounding up keeps the line from ever being
    // faster than its baud rate.
    QTest::newRow("9600, rounded up") << 9600 << qint64(1'041'667);
    QTest::newRow("115200, rounded up") << 115200 << qint64(86'806);
    // Ten thousand million nanoseconds do not fit into 32 bits, so this row also tests the width
    // of the arithmetic.
    QTest::newRow("1") << 1 << qint64(10'000'000'000);
}

void tst_DriveLogic::byteTime()
{
    QFETCH(int, baud);
    QFETCH(qint64, nanoseconds);

    QCOMPARE(qint64(LinePacer::byteTimeAt(baud).count()), nanoseconds);
}

void tst_DriveLogic::confirmedWrite_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("slaveId");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("line");

    // The frame is slave 01, function 06, address 9dd0, value 0001 and two bytes of CRC; 0x9dd0 is
    // 40400, and the record line has both numbers in decimal.
    QTest::newRow("write to the drive") << QByteArray("01069dd00001665f") << 1 << true << 40400 << 1 << QByteArray("40400 1\n");
    QTest::newRow("whole range") << QByteArray("1106ffffffff0000") << 17 << true << 65535 << 65535
                                 << QByteArray("65535 65535\n");
    QTest::newRow("zero") << QByteArray("0706000000000000") << 7 << true << 0 << 0 << QByteArray("0 0\n");
    QTest::newRow("write to another slave") << QByteArray("02069dd00001666c") << 1 << false << 0 << 0 << QByteArray();
    // Slave 0 addresses all slaves at once. Modbus has no answer to that, so it does not count as
    // confirmed.
    QTest::newRow("write to all slaves") << QByteArray("000600050007d9d8") << 1 << false << 0 << 0 << QByteArray();
    QTest::newRow("read") << QByteArray("01039dd00001aa5f") << 1 << false << 0 << 0 << QByteArray();
    // Function 10 writes registers too, but only the single write, function 06, is picked out.
    QTest::newRow("write of several registers")
        << QByteArray("01109dd000010200010000") << 1 << false << 0 << 0 << QByteArray();
}

void tst_DriveLogic::confirmedWrite()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, slaveId);
    QFETCH(bool, confirmed);
    QFETCH(int, address);
    QFETCH(int, value);
    QFETCH(QByteArray, line);

    const QByteArray bytes = QByteArray::fromHex(frame);
    // The leading colons are needed: inside the class the name means the test slot, not the
    // function under test.
    const std::optional<RegisterWrite> write = ::confirmedWrite(
        { reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()) }, slaveId);
    QCOMPARE(write.has_value(), confirmed);
    // For a frame that is not confirmed the row's address, value and line are placeholders and are
    // not looked at.
    if (write) {
        QCOMPARE(write->address, address);
        QCOMPARE(write->value, value);
        QCOMPARE(QByteArray::fromStdString(recordLine(*write)), line);
    }
}

void tst_DriveLogic::rtuSilence_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<qint64>("nanoseconds");

    QTest::newRow("unpaced") << 0 << qint64(1'750'000);
    // Built on the byte time already rounded up: 8'333'334 ns times 3.5 is 29'166'669. At 9600,
    // 1'041'667 times 3.5 is 3'645'834.5 and goes up to 3'645'835.
    QTest::newRow("1200: 3.5 characters, rounded up") << 1200 << qint64(29'166'669);
    QTest::newRow("9600") << 9600 << qint64(3'645'835);
    QTest::newRow("19200") << 19200 << qint64(1'822'919);
    // Above 19200 baud the silence no longer shrinks with the character but stays at 1.75 ms, as
    // Modbus over a serial line has it; an unpaced line gets the same.
    QTest::newRow("19201: fixed") << 19201 << qint64(1'750'000);
    QTest::newRow("115200: fixed") << 115200 << qint64(1'750'000);
}

void tst_DriveLogic::rtuSilence()
{
    QFETCH(int, baud);
    QFETCH(qint64, nanoseconds);

    QCOMPARE(qint64(RtuFramer::silenceAt(baud).count()), nanoseconds);
}

void tst_DriveLogic::rtuFramer_data()
{
    QTest::addColumn<int>("byteMs");
    QTest::addColumn<int>("silenceMs");
    QTest::addColumn<QList<FramerStep>>("steps");

    using F = FramerStep;
    const QByteArray longest(int(RtuFramer::maxFrameLength), 'x');
    // Three bytes of 2 ms are through at 6, and 7 ms of silence later, at 13, the frame is over;
    // at 12 it is not.
    QTest::newRow("a frame ends once the silence after its last byte is over")
        << 2 << 7 << QList<F>{{F::Receive, 0, "abc"}, {F::Take, 12}, {F::Take, 13, "", "abc", 13}};
    // "ab" is through at 4 and would end at 11, so bytes beginning at 10 still join it. The end
    // moves to 10 + 4 + 7 = 21, and this is reported though the look comes at 25.
    QTest::newRow("bytes before the silence is over belong to the frame")
        << 2 << 7
        << QList<F>{{F::Receive, 0, "ab"}, {F::Receive, 10, "cd"}, {F::Take, 20}, {F::Take, 25, "", "abcd", 21}};
    // Bytes at exactly 11 come too late for the first frame. receive() hands that one out and
    // begins the next, which ends at 11 + 4 + 7 = 22.
    QTest::newRow("bytes after the silence end the frame before them and start one")
        << 2 << 7
        << QList<F>{
               {F::Receive, 0, "ab"}, {F::Receive, 11, "cd", "ab", 11}, {F::Take, 21}, {F::Take, 22, "", "cd", 22}};
    // Once taken, a frame is not given again: the look at 10 finds none.
    QTest::newRow("unpaced")
        << 0 << 2
        << QList<F>{{F::Receive, 0, "a"}, {F::Receive, 1, "b"}, {F::Take, 2}, {F::Take, 3, "", "ab", 3}, {F::Take, 10}};
    QTest::newRow("the longest frame") << 0 << 2 << QList<F>{{F::Receive, 0, longest}, {F::Take, 2, "", longest, 2}};
    // With y the frame is over its limit. Neither its front nor the late z may come out as a
    // frame, and after the silence, over at 4, "ab" starts clean.
    QTest::newRow("a frame longer than any is dropped whole, the next one is not")
        << 0 << 2 << QList<F>{{F::Receive, 0, longest}, {F::Receive, 1, "y"},     {F::Receive, 2, "z"}, {F::Take, 4},
                              {F::Receive, 6, "ab"},    {F::Take, 8, "", "ab", 8}};
    // What came before the loss neither comes out at 50 nor joins the c, which ends at 60 + 2 + 7
    // = 69.
    QTest::newRow("the line lost, the frame coming is gone")
        << 2 << 7
        << QList<F>{
               {F::Receive, 0, "ab"}, {F::Clear}, {F::Take, 50}, {F::Receive, 60, "c"}, {F::Take, 69, "", "c", 69}};
}

void tst_DriveLogic::rtuFramer()
{
    QFETCH(int, byteMs);
    QFETCH(int, silenceMs);
    QFETCH(QList<FramerStep>, steps);

    RtuFramer framer{std::chrono::milliseconds(byteMs), std::chrono::milliseconds(silenceMs)};
    // Turns no frame into an empty one that ended at 0, the defaults of FramerStep, so rows
    // without a frame can leave both fields out.
    const auto shown = [](const std::optional<RtuFramer::Frame>& frame) {
        return frame ? std::pair(bytes(frame->bytes), int((frame->ended - at(0)) / std::chrono::milliseconds(1)))
                     : std::pair(QByteArray(), 0);
    };
    for (const FramerStep& step : steps) {
        switch (step.what) {
        case FramerStep::Receive:
            QCOMPARE(shown(framer.receive(step.bytes.toStdString(), at(step.atMs))),
                     std::pair(step.frame, step.endedMs));
            break;
        case FramerStep::Take:
            QCOMPARE(shown(framer.take(at(step.atMs))), std::pair(step.frame, step.endedMs));
            break;
        case FramerStep::Clear:
            framer.clear();
            break;
        }
    }
}

void tst_DriveLogic::judgeRequest_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("verdict");
    // The exception answer for a frame not served or malformed.
    QTest::addColumn<QByteArray>("answer");

    // The verdict goes into the table as an int, for which Qt needs no declared type; the empty
    // answer means that none is checked.
    const auto row = [](const char* name, const char* frame, RequestVerdict verdict, const char* answer = "") {
        QTest::newRow(name) << QByteArray(frame) << int(verdict) << QByteArray(answer);
    };
    row("read holding registers", "010300640001c5d5", RequestVerdict::Served);
    row("write single register", "01069dd00001665f", RequestVerdict::Served);
    // A write to slave 0 is meant for each slave, so this one must carry it out as well.
    row("write to every slave", "000600050007d9d8", RequestVerdict::Served);
    // Ten coils need two data bytes: ff for the first eight and 03 for the other two.
    row("write multiple coils", "010f0000000a02ff03e4c9", RequestVerdict::Served);
    row("write multiple registers", "011000000002040001000223ae", RequestVerdict::Served);
    row("mask write register", "0116000400f2002567ee", RequestVerdict::Served);
    row("write and read registers", "011700000001001000010212345b49", RequestVerdict::Served);
    row("report slave id", "0111c02c", RequestVerdict::Served);
    row("another slave", "02069dd00001666c", RequestVerdict::Ignored);
    // A frame damaged on the way is not answered, not even by an exception, as its slave number
    // may be the damaged part.
    row("a bad CRC", "01069dd000010000", RequestVerdict::Ignored);
    row("shorter than any request", "0107", RequestVerdict::Ignored);
    // The exception answer repeats the function with its top bit set, 07 to 87, then gives code 01
    // and a CRC of its own.
    row("read exception status", "010741e2", RequestVerdict::NotServed, "0187018230");
    row("diagnostics, with data", "010800001234ed7c", RequestVerdict::NotServed, "01880187c0");
    // The top bit is set already, so the function stays 83 in the answer; adding 80 instead of
    // setting the bit would give 03.
    row("a function with its top bit set", "01834181", RequestVerdict::NotServed, "01830180f0");
    row("read, a byte too long", "010300640001001553", RequestVerdict::Malformed, "0183030131");
    // Two registers and four bytes are announced, but only the two bytes 0001 follow. The CRC
    // fits, so it is the request that is wrong and not the line: code 03.
    row("write multiple registers, fewer values than counted", "01100000000204000187d5", RequestVerdict::Malformed,
        "0190030c01");
    row("report slave id with data", "0111002c50", RequestVerdict::Malformed, "0191030d91");
}

void tst_DriveLogic::judgeRequest()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, verdict);
    QFETCH(QByteArray, answer);

    const QByteArray raw = QByteArray::fromHex(frame);
    const std::span request(reinterpret_cast<const std::uint8_t*>(raw.constData()), std::size_t(raw.size()));
    // The drive under test is slave 1, the address most of the frames carry.
    QCOMPARE(int(::judgeRequest(request, 1)), verdict);
    if (!answer.isEmpty()) {
        // The code follows from the verdict: 01 for a function that is not served, 03 for one that
        // is served but whose data do not fit.
        const std::uint8_t code = verdict == int(RequestVerdict::NotServed) ? illegalFunction : illegalDataValue;
        QCOMPARE(bytes(exceptionAnswer(request, code)).toHex(), answer);
    }
}

void tst_DriveLogic::faultModes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("argument");
    // What the reason for refusing it says, in part.
    QTest::addColumn<QByteArray>("why");

    using Kind = FaultMode::Kind;
    // The text doubles as the row's name. The refused rows below need names of their own, since
    // the texts can be empty or hold control characters.
    const auto mode = [](const char *text, Kind kind, int argument) {
        QTest::newRow(text) << QByteArray(text) << true << int(kind) << argument << QByteArray();
    };
    const auto refused = [](const char *name, const QByteArray &text, const char *why) {
        QTest::newRow(name) << text << false << 0 << 0 << QByteArray(why);
    };
    mode("none", Kind::None, 0);
    // Without its argument the mode takes a default: 5 ms between pieces here, 50000 bytes a
    // second for a flood.
    mode("pieces", Kind::Pieces, 5);
    mode("pieces=1", Kind::Pieces, 1);
    mode("pieces=250", Kind::Pieces, 250);
    // A delay of zero is allowed, whereas pieces, lines and a flood's rate start at 1.
    mode("late=0", Kind::Late, 0);
    mode("late=300", Kind::Late, 300);
    mode("garbled", Kind::Garbled, 0);
    mode("hangup-after-lines=3", Kind::HangUpAfterLines, 3);
    mode("hold-after-lines=2", Kind::HoldAfterLines, 2);
    mode("flood", Kind::Flood, 50000);
    mode("flood=1200", Kind::Flood, 1200);
    mode("flood=2147483647", Kind::Flood, std::numeric_limits<int>::max());

    // The tail of the message, held here in full: a new mode has to be added to this list as well
    // as to the parser.
    const char *modes = "; the modes are pieces[=MS], late=MS, garbled, hangup-after-lines=N, hold-after-lines=N, flood[=BYTES_PER_S], none";
    refused("nothing", "", "no fault mode named");
    refused("argument without a name", "=5", "no fault mode named");
    refused("unknown", "bogus", "unknown fault mode 'bogus'");
    refused("unknown, with the modes", "bogus", modes);
    refused("names are lower case", "Pieces", "unknown fault mode 'Pieces'");
    refused("blank before the argument", "pieces =5", "unknown fault mode 'pieces '");
    // The escape character is shown as "?", so that a refused text printed on a terminal cannot
    // steer it.
    refused("control characters are not quoted", "\x1b[2J=1", "unknown fault mode '?[2J'");
    refused("pieces zero", "pieces=0", "pieces[=MS]: MS must be a whole number of milliseconds, at least 1");
    refused("pieces empty", "pieces=", "pieces[=MS]: MS must be");
    refused("pieces with a unit", "pieces=5ms", "pieces[=MS]: MS must be");
    refused("pieces negative", "pieces=-5", "pieces[=MS]: MS must be");
    refused("late without its argument", "late", "late=MS: MS must be a whole number of milliseconds");
    refused("late with a sign", "late=+3", "late=MS");
    // More than an int holds; it has to be refused rather than wrapped round into some other
    // delay.
    refused("late beyond range", "late=99999999999", "late=MS");
    refused("garbled with an argument", "garbled=1", "garbled takes no argument");
    refused("none with an argument", "none=0", "none takes no argument");
    refused("hang-up without its argument", "hangup-after-lines",
            "hangup-after-lines=N: N must be a whole number of lines, at least 1");
    refused("hang-up at zero lines", "hangup-after-lines=0", "hangup-after-lines=N");
    refused("flood zero", "flood=0", "flood[=BYTES_PER_S]: BYTES_PER_S must be a whole number, at least 1");
}

void tst_DriveLogic::faultModes()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(int, kind);
    QFETCH(int, argument);
    QFETCH(QByteArray, why);

    std::string reason;
    const std::optional<FaultMode> mode = parseFaultMode(text.toStdString(), reason);
    QCOMPARE(mode.has_value(), valid);
    if (mode) {
        QCOMPARE(int(mode->kind), kind);
        QCOMPARE(mode->argument, argument);
    } else {
        // Checks a part of the reason only, so rows can look at its beginning, its end or a single
        // phrase.
        QVERIFY2(QByteArray::fromStdString(reason).contains(why), reason.c_str());
    }
}

void tst_DriveLogic::controlCommands_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("why");

    using Kind = ControlCommand::Kind;
    QTest::newRow("fault") << QByteArray("fault garbled") << true << int(Kind::Fault) << QByteArray("garbled")
                           << QByteArray();
    QTest::newRow("fault none") << QByteArray("fault none") << true << int(Kind::Fault) << QByteArray("none") << QByteArray();
    // Blanks and tabs around and between the words do not matter, and the CR of a line ended by CR
    // LF is dropped with them.
    QTest::newRow("blanks and a CR") << QByteArray("  fault\t pieces=7 \r") << true << int(Kind::Fault)
                                     << QByteArray("pieces=7") << QByteArray();
    QTest::newRow("unplug") << QByteArray("unplug") << true << int(Kind::Unplug) << QByteArray() << QByteArray();
    QTest::newRow("plug with a CR") << QByteArray("plug\r") << true << int(Kind::Plug) << QByteArray() << QByteArray();

    const auto refused = [](const char *name, const QByteArray &line, const char *why) {
        QTest::newRow(name) << line << false << 0 << QByteArray() << QByteArray(why);
    };
    const char *commands = "; the commands are fault NAME[=ARG], unplug, plug, values BYTES_PER_S|off";
    refused("empty", "", "empty command");
    refused("blanks only", " \t\r", "empty command");
    refused("unknown", "frobnicate", "unknown command 'frobnicate'");
    refused("unknown, with the commands", "faults garbled", commands);
    refused("commands are lower case", "Unplug", "unknown command 'Unplug'");
    refused("control characters are not quoted", "\x1b[2Jx", "unknown command '?[2Jx'");
    // A long word is quoted by its beginning and dots, which keeps the one-line answer short.
    refused("long words are cut short", QByteArray(100, 'x'), "unknown command 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'");
    refused("fault without a mode", "fault", "fault takes one mode: pieces[=MS]");
    refused("fault with two modes", "fault pieces late=3", "fault takes one mode");
    // The reason is the mode parser's own, passed on, so the user is told what is wrong with the
    // argument and not merely with the command.
    refused("fault with a bad mode", "fault pieces=0", "pieces[=MS]: MS must be");
    refused("unplug with an argument", "unplug now", "unplug takes no argument");
    refused("plug with an argument", "plug /dev/pts/9", "plug takes no argument");
}

void tst_DriveLogic::controlCommands()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, valid);
    QFETCH(int, kind);
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, why);

    std::string reason;
    const std::optional<ControlCommand> command = parseControlCommand(line.toStdString(), reason);
    QCOMPARE(command.has_value(), valid);
    if (command) {
        QCOMPARE(int(command->kind), kind);
        std::string unused;
        // The expected mode comes from parseFaultMode(), which faultModes() tests by itself.
        // Commands that have no mode must carry the default one. The table's modes are all valid,
        // so the result can be dereferenced.
        const FaultMode expected = mode.isEmpty() ? FaultMode {} : *parseFaultMode(mode.toStdString(), unused);
        QVERIFY(command->fault == expected);
    } else {
        QVERIFY2(QByteArray::fromStdString(reason).contains(why), reason.c_str());
    }
}

void tst_DriveLogic::garbling_data()
{
    QTest::addColumn<QByteArray>("prompt");
    QTest::addColumn<QByteArray>("garbled");

    // The last letter moves on by one, wherever it stands: in "Continue? (Y/N)" that is the N
    // before the bracket, in "Ver." the r. Z and z go round to A and a, and a text without letters
    // stays as it is.
    const QList<std::pair<QByteArray, QByteArray>> prompts {
        { "Please download the data now", "Please download the data nox" },
        { "Download Finished", "Download Finishee" },
        { "Ok", "Ol" },
        { "Continue? (Y/N)", "Continue? (Y/O)" },
        { "Please download the program now", "Please download the program nox" },
        { "Enter Y/N please", "Enter Y/N pleasf" },
        { "Please download the program", "Please download the progran" },
        { "Download finished", "Download finishee" },
        { "Are you sure? (Y/N)", "Are you sure? (Y/O)" },
        { "System standby", "System standbz" },
        { "Ver.", "Ves." },
        { "lazy", "lazz" },
        { "Z.", "A." },
        { "z", "a" },
        { "1.05", "1.05" },
        { "", "" },
    };
    for (const auto &[prompt, garbled] : prompts)
        QTest::newRow(prompt.isEmpty() ? "empty" : prompt.constData()) << prompt << garbled;
}

void tst_DriveLogic::garbling()
{
    QFETCH(QByteArray, prompt);
    QFETCH(QByteArray, garbled);

    // The colons reach the function, as the local variable of the same name hides it here.
    QCOMPARE(QByteArray::fromStdString(::garbled(prompt.toStdString())), garbled);
}

void tst_DriveLogic::lineCountdown_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QByteArrayList>("pieces");
    // For each piece, how much of it comes before the hang-up; -1: all of it.
    QTest::addColumn<QList<int>>("taken");

    QTest::newRow("one line") << 1 << QByteArrayList { "abc\n" } << QList<int> { 4 };
    // The count ends behind the LF of the last line: "ab\n" is 3 bytes, and the second line is not
    // taken.
    QTest::newRow("the rest of the piece is not taken") << 1 << QByteArrayList { "ab\ncd\n" } << QList<int> { 3 };
    // The first piece spends one of the two lines. The number given for the second is counted
    // within that piece, "c\n" being 2.
    QTest::newRow("counted across pieces") << 2 << QByteArrayList { "a\nb", "c\nd\n" } << QList<int> { -1, 2 };
    // The countdown fires once; lines after it are let through in full.
    QTest::newRow("over after the last line") << 1 << QByteArrayList { "a\n", "b\n" } << QList<int> { 2, -1 };
    QTest::newRow("no line end") << 1 << QByteArrayList { "abc", "" } << QList<int> { -1, -1 };
    // The LF alone at the start of the next piece completes the line, so one byte of that piece is
    // taken.
    QTest::newRow("a CR ends no line") << 1 << QByteArrayList { "a\r", "\n" } << QList<int> { -1, 1 };
    QTest::newRow("empty lines count") << 3 << QByteArrayList { "\n\n\nX" } << QList<int> { 3 };
}

void tst_DriveLogic::lineCountdown()
{
    QFETCH(int, lines);
    QFETCH(QByteArrayList, pieces);
    QFETCH(QList<int>, taken);

    LineCountdown countdown(lines);
    QList<int> counted;
    for (const QByteArray &piece : pieces) {
        // The result is a number of bytes to take, so it can be 0 for no piece that holds the last
        // line end; no value means that the whole piece passes.
        const std::optional<std::size_t> last = countdown.count(piece.toStdString());
        counted << (last ? int(*last) : -1);
    }
    QCOMPARE(counted, taken);
}

void tst_DriveLogic::hangUp_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("lines");
    // The mode is set before this step.
    QTest::addColumn<int>("setBefore");
    QTest::addColumn<QList<HangUpStep>>("steps");
    QTest::addColumn<Records>("records");

    const QByteArray block = "{\r\nPN10=1500\r\nPN11=7\r\nPN12=9\r\n}\r\n";
    // The lines "{", PN10 and PN11 are counted, and the third one is received but not acted on:
    // ULC shows PN10 written and PN11 at its old value.
    QTest::newRow("parameter block: the hang-up comes before the drive acts on the last line")
        << QStringList {} << 3 << 0
        << QList<HangUpStep> {
               { "DLC\r\n", dataPrompt },
               { block, "", int(qstrlen("{\r\nPN10=1500\r\nPN11=7\r\n")) },
               { "}\r\n", "" },
               { "ULC\r\n", blockWith({ { 10, "1500" } }) },
           }
        << Records {};
    // DLC comes before the transfer and is not counted; "DLC\r\n{\r\n" is 8 bytes. The prompt it
    // had earned is lost, as it was still in the same output.
    QTest::newRow("parameter block: the opening line counts")
        << QStringList {} << 1 << 0
        << QList<HangUpStep> { { "DLC\r\n{\r\nPN10=5\r\n}\r\n", "", 8 }, { "ULC\r\n", defaultBlock } } << Records {};
    // The third line is the "}", which would have ended the download. It brings neither a closing
    // line nor a record, while PN10 stays written.
    QTest::newRow("parameter block: the closing line ends nothing")
        << QStringList {} << 3 << 0
        << QList<HangUpStep> {
               { "DLC\r\n", dataPrompt },
               { "{\r\nPN10=5\r\n}\r\n", "", 14 },
               { "ULC\r\n", blockWith({ { 10, "5" } }) },
           }
        << Records {};
    QTest::newRow("parameter block in pieces")
        << QStringList {} << 2 << 0
        << QList<HangUpStep> { { "DLC\r\n", dataPrompt }, { "{\r\nPN1", "" }, { "0=5\r\nPN11=6\r\n", "", 5 } }
        << Records {};
    // Lines of a program end at LF alone. The CR at the end of the second step ends none, so the
    // second line is over after "X\n", 2 bytes into the third step.
    QTest::newRow("program: lines of raw data")
        << QStringList {} << 2 << 0
        << QList<HangUpStep> {
               { "DLP\r\n", continueQuestion },
               { "Y\r\n10 MA\r\n20 \x01\r", programPrompt },
               { "X\n30 END\r\n", "", 2 },
               { "?VER\r\n", version },
           }
        << Records {};
    // The first 3 bytes are the yes that opens the transfer. Afterwards two yeses are not enough,
    // as the loader wants its empty line first.
    QTest::newRow("firmware: the loader waits again")
        << QStringList { "--loader" } << 1 << 0
        << QList<HangUpStep> {
               { "\r\n", loaderQuestion },
               { "Y\r\n", "" },
               { "Y\r\n" + hexLines, "", 3 + int(qstrlen(":10000000000102030405060708090A0B0C0D0E0F78\r\n")) },
               { "Y\r\nY\r\n", "" },
               { "\r\n", loaderQuestion },
           }
        << Records {};
    // The first block has three lines and the count is four, so it ends normally. The second has
    // exactly four and would be hit if the mode had been carried over.
    QTest::newRow("a transfer shorter than the count spends the mode")
        << QStringList {} << 4 << 0
        << QList<HangUpStep> {
               { "DLC\r\n", dataPrompt },
               { "{\r\nPN10=5\r\n}\r\n", downloadFinished },
               { "DLC\r\n", dataPrompt },
               { "{\r\nPN10=6\r\nPN11=7\r\n}\r\n", downloadFinished },
           }
        << Records { { "parameters.bin", "{\r\nPN10=6\r\nPN11=7\r\n}\r\n" } };
    // The count began with the "{" of the block given up. The next block has four lines, more than
    // the three asked for, and still goes through.
    QTest::newRow("a transfer given up spends the mode")
        << QStringList {} << 3 << 0
        << QList<HangUpStep> {
               { "DLC\r\n", dataPrompt },
               { "{\r\nSAVE C\r\n", "" },
               { "DLC\r\n", dataPrompt },
               { "{\r\nPN10=6\r\nPN11=7\r\n}\r\n", downloadFinished },
           }
        << Records { { "parameters.bin", "{\r\nPN10=6\r\nPN11=7\r\n}\r\n" } };
    // Set while a block is open, the mode leaves this one alone. In the program that follows,
    // "Y\r\n" and the first data line make 6 bytes.
    QTest::newRow("not in the transfer under way, in the next one")
        << QStringList {} << 1 << 2
        << QList<HangUpStep> {
               { "DLC\r\n", dataPrompt },
               { "{\r\n", "" },
               { "PN10=5\r\n}\r\n", downloadFinished },
               { "DLP\r\n", continueQuestion },
               { "Y\r\nA\r\nB\r\n", "", 6 },
           }
        << Records { { "parameters.bin", "{\r\nPN10=5\r\n}\r\n" } };
    QTest::newRow("commands are no transfer")
        << QStringList {} << 1 << 0
        << QList<HangUpStep> { { "ULC\r\nPN10=5\r\n?VER\r\n", defaultBlock + version } } << Records {};
}

// The drive hangs up at the line asked for; what it would have answered is lost with the
// line, the transfer is dropped, and the drive takes commands again.
void tst_DriveLogic::hangUp()
{
    QFETCH(QStringList, options);
    QFETCH(int, lines);
    QFETCH(int, setBefore);
    QFETCH(QList<HangUpStep>, steps);
    QFETCH(Records, records);

    DriveLogic drive = driveFrom(options);
    QList<QPair<QByteArray, int>> expected;
    QList<QPair<QByteArray, int>> seen;
    Records kept;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        // The mode is set on the drive itself between two steps, as it would be from outside while
        // the drive is running.
        if (i == setBefore)
            drive.hangUpInNextTransfer(lines);
        const DriveLogic::Output output = drive.receive(steps[i].sent.toStdString(), at(0));
        expected << qMakePair(steps[i].answer, steps[i].hungUpAfter);
        seen << qMakePair(bytes(output.reply), output.hungUpAfter ? int(*output.hungUpAfter) : -1);
        keep(output, kept);
    }
    // A program download that was dropped must not be ended by the quiet time later; if it were, a
    // record would turn up here.
    keep(drive.tick(at(60000)), kept);
    QCOMPARE(seen, expected);
    QCOMPARE(kept, records);
}

// The line held: XOFF once, as the Nth line end of the next transfer comes, and the drive
// takes the rest of it.
void tst_DriveLogic::holdSendsXoffOnce()
{
    DriveLogic drive;
    drive.holdInNextTransfer(2);
    // A command and its answer are no transfer, so the hold is still to come after this.
    QCOMPARE(bytes(drive.receive("ULC\r\n", at(0)).reply), defaultBlock);
    QCOMPARE(bytes(drive.receive("DLC\r\n", at(0)).reply), dataPrompt);
    // The second line end is that of PN10, so the XOFF, 0x13, is due there. The third line in the
    // same piece must not bring another.
    QCOMPARE(bytes(drive.receive("{\r\nPN10=5\r\nPN11=6\r\n", at(0)).reply), QByteArray("\x13"));
    QVERIFY(!bytes(drive.receive("}\r\n", at(0)).reply).contains('\x13'));
    // Both writes arrived, the one after the XOFF included: the drive asks for a pause but goes on
    // reading.
    QCOMPARE(bytes(drive.receive("ULC\r\n", at(0)).reply), blockWith({ { 10, "5" }, { 11, "6" } }));
}

void tst_DriveLogic::lineLost_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("parameter block: the writes so far stay")
        << QStringList {} << QByteArray("DLC\r\n{\r\nPN10=5\r\n") << QByteArray("}\r\nULC\r\n")
        << blockWith({ { 10, "5" } });
    // Had the program still been open, ?VER would have become data and got no answer.
    QTest::newRow("program: its data end") << QStringList {} << QByteArray("DLP\r\nY\r\nA\r\n")
                                           << QByteArray("?VER\r\n") << version;
    // Were the "UL" kept, the C would complete the command and the block would be printed.
    QTest::newRow("a line begun is forgotten") << QStringList {} << QByteArray("UL") << QByteArray("C\r\n?VER\r\n")
                                               << version;
    QTest::newRow("program question") << QStringList {} << QByteArray("DLP\r\n") << QByteArray("Y\r\nULC\r\n")
                                      << defaultBlock;
    // One yes had been given. The next one must not count as the second, and the empty line brings
    // the question as at the beginning.
    QTest::newRow("loader asked: it waits again") << QStringList { "--loader" } << QByteArray("\r\nY\r\n")
                                                  << QByteArray("Y\r\n\r\n") << loaderQuestion;
    QTest::newRow("firmware: the loader waits again")
        << QStringList { "--loader" } << "\r\nY\r\nY\r\n" + hexLines << QByteArray(":00000001FF\r\n\r\n")
        << loaderQuestion;
    // The firmware was complete before the line went, so the drive does not fall back into its
    // loader.
    QTest::newRow("after the loader, commands") << QStringList { "--loader" } << QByteArray("\r\nY\r\nY\r\n:00000001FF\r\n")
                                                << QByteArray("?VER\r\n") << version;
}

void tst_DriveLogic::lineLost()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, answer);

    DriveLogic drive = driveFrom(options);
    drive.receive(before.toStdString(), at(0));
    drive.lineLost();
    // With the transfer gone there is nothing left to wait for, whichever state the line was lost
    // in.
    QVERIFY(!drive.deadline());
    const DriveLogic::Output output = drive.receive(after.toStdString(), at(0));
    // The tick a minute later would bring a closing line if a download had survived; its reply is
    // added so that it cannot go unnoticed.
    QCOMPARE(bytes(output.reply + drive.tick(at(60000)).reply), answer);
    QVERIFY(output.transfers.empty());
}

void tst_DriveLogic::transmitter_data()
{
    QTest::addColumn<int>("byteMs");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("pieceGapMs");  // -1: answers whole
    QTest::addColumn<int>("floodRate");   // -1: no flood
    QTest::addColumn<QList<Transmission>>("steps");
    QTest::addColumn<int>("nextDueMs");   // -1: nothing due

    using T = Transmission;
    // Gives the flood lines numbered `from` to `to`, both included, each 14 bytes long with its
    // line end.
    const auto flood = [](int from, int to) {
        QByteArray lines;
        for (int n = from; n <= to; ++n)
            lines += QByteArray::fromStdString(FloodStream::line(n));
        return lines;
    };
    // At 1400 bytes a second, a flood line every 10 ms.
    const int floodRate = 1400;

    QTest::newRow("whole answers, as they come")
        << 0 << 0 << -1 << -1
        << QList<T> { { T::Push, 0, "Ok\r\n" }, { T::Push, 0, "Ok\r\n" }, { T::Take, 0, "Ok\r\nOk\r\n" } }
        << -1;
    // Each answer is late by itself: the first is due at 100, the A pushed at 99 at 199.
    QTest::newRow("late")
        << 0 << 100 << -1 << -1
        << QList<T> { { T::Push, 0, "Ok\r\n" }, { T::Take, 99, "" }, { T::Push, 99, "A" }, { T::Take, 100, "Ok\r\n" } }
        << 199;
    // The sizes go 1, 2, 3 and start over: the 10 bytes come as 1 + 2 + 3 + 1 + 2 and the last one
    // alone, cutting even between CR and LF.
    QTest::newRow("pieces of 1, 2, 3 bytes, the gap apart")
        << 0 << 0 << 5 << -1
        << QList<T> {
               { T::Push, 0, "Ver.1.05\r\n" },
               { T::Take, 0, "V" },
               { T::Take, 4, "" },
               { T::Take, 5, "er" },
               { T::Take, 10, ".1." },
               { T::Take, 15, "0" },
               { T::Take, 20, "5\r" },
               { T::Take, 25, "\n" },
               { T::Take, 30, "" },
           }
        << -1;
    // However late the look, one piece comes out; the next is due 5 ms after it was taken, at 105,
    // not 5 ms after it had been due.
    QTest::newRow("pieces: a late taker gets one piece and the gap starts then")
        << 0 << 0 << 5 << -1
        << QList<T> { { T::Push, 0, "Ver." }, { T::Take, 0, "V" }, { T::Take, 100, "er" }, { T::Take, 104, "" } } << 105;
    // The gap after B runs to 10 although the next answer is there at 6. That answer begins with a
    // piece of 1 byte again, not with the 2 or 3 the pattern had come to.
    QTest::newRow("pieces: each answer starts the pattern afresh, after the gap")
        << 0 << 0 << 5 << -1
        << QList<T> {
               { T::Push, 0, "AB" },
               { T::Take, 0, "A" },
               { T::Take, 5, "B" },
               { T::Push, 6, "CDE" },
               { T::Take, 6, "" },
               { T::Take, 10, "C" },
               { T::Take, 15, "DE" },
           }
        << -1;
    // At 35 the lines due at 20 and 30 come out together, and the next is due at 40: a late look
    // does not shift the schedule.
    QTest::newRow("flood at its rate")
        << 0 << 0 << -1 << floodRate
        << QList<T> {
               { T::Take, 0, flood(0, 0) },
               { T::Take, 9, "" },
               { T::Take, 10, flood(1, 1) },
               { T::Take, 35, flood(2, 3) },
           }
        << 40;
    // At 12 the answer and the line due at 10 are both waiting. The answer goes first and the line
    // needs a second take, so that neither is cut by the other.
    QTest::newRow("flood: answers between whole lines")
        << 0 << 0 << -1 << floodRate
        << QList<T> {
               { T::Take, 0, flood(0, 0) },
               { T::Push, 5, "Ok\r\n" },
               { T::Take, 5, "Ok\r\n" },
               { T::Push, 12, "Ok\r\n" },
               { T::Take, 12, "Ok\r\n" },
               { T::Take, 12, flood(1, 1) },
           }
        << 20;
    QTest::newRow("flood: held back by a busy writer, it goes on without making up")
        << 0 << 0 << -1 << floodRate
        << QList<T> {
               { T::Take, 0, flood(0, 0) },
               { T::TakeWhileBusy, 30, "" },
               { T::Take, 1000, flood(1, FloodStream::burst) },
               { T::Take, 1009, "" },
               { T::Take, 1010, flood(FloodStream::burst + 1, FloodStream::burst + 1) },
           }
        << 1020;
    // The last piece goes at 10 and its gap lasts until 15. Only then do the lines due at 0 and 10
    // follow, and the next keeps its time at 20.
    QTest::newRow("flood: held back by an answer in pieces and its gap")
        << 0 << 0 << 5 << floodRate
        << QList<T> {
               { T::Push, 0, "Ok\r\n" },
               { T::Take, 0, "O" },
               { T::Take, 5, "k\r" },
               { T::Take, 10, "\n" },
               { T::Take, 14, "" },
               { T::Take, 15, flood(0, 1) },
           }
        << 20;
    // The pacer comes last: the answer is ready at 0, but each byte needs its millisecond, so at 3
    // the second and third are through and the LF follows at 4.
    QTest::newRow("paced line")
        << 1 << 0 << -1 << -1
        << QList<T> { { T::Push, 0, "Ok\r\n" }, { T::Take, 0, "" }, { T::Take, 1, "O" }, { T::Take, 3, "k\r" } } << 4;
    // One line of 14 bytes takes 70 ms at 5 ms a byte, so at 69 its LF is still missing. The next
    // line enters when the line is free at 70, and its first byte is through at 75.
    QTest::newRow("paced line: no flood while it is busy")
        << 5 << 0 << -1 << floodRate
        << QList<T> {
               { T::Take, 0, "" },
               { T::Take, 69, flood(0, 0).left(13) },
               { T::Take, 70, "\n" },
               { T::Take, 70, "" },
           }
        << 75;
    // The answer due at 100 is gone. The flood restarts with number 0 at 50, so the look at 150
    // finds the eleven lines due from 50 to 150.
    QTest::newRow("cleared: nothing on its way is left, the flood starts afresh")
        << 0 << 100 << 5 << floodRate
        << QList<T> {
               { T::Push, 0, "Ok\r\n" },
               { T::Take, 0, flood(0, 0) },
               { T::Clear, 50, "" },
               { T::Take, 150, flood(0, 10) },
           }
        << 160;
}

void tst_DriveLogic::transmitter()
{
    QFETCH(int, byteMs);
    QFETCH(int, delayMs);
    QFETCH(int, pieceGapMs);
    QFETCH(int, floodRate);
    QFETCH(QList<Transmission>, steps);
    QFETCH(int, nextDueMs);

    Transmitter transmitter { std::chrono::milliseconds(byteMs) };
    transmitter.setDelay(std::chrono::milliseconds(delayMs));
    // A table value of -1 skips the call, so these rows test the transmitter as it is made and not
    // one set to a gap of zero.
    if (pieceGapMs >= 0)
        transmitter.setPieceGap(std::chrono::milliseconds(pieceGapMs));
    if (floodRate > 0)
        transmitter.setFlood(floodRate, at(0));
    QByteArrayList expected;
    QByteArrayList taken;
    for (const Transmission &step : steps) {
        switch (step.what) {
        case Transmission::Push:
            transmitter.push(step.bytes.toStdString(), at(step.atMs));
            break;
        case Transmission::Take:
        case Transmission::TakeWhileBusy:
            expected << step.bytes;
            taken << bytes(transmitter.takeDue(at(step.atMs), step.what == Transmission::Take));
            break;
        case Transmission::Clear:
            transmitter.clear(at(step.atMs));
            break;
        }
    }
    QCOMPARE(taken, expected);
    // Asked for an idle writer, whatever the last step was, since for a busy one the flood would
    // not count.
    const std::optional<DriveClock::time_point> next = transmitter.nextDue(true);
    QCOMPARE(next ? int((*next - at(0)) / std::chrono::milliseconds(1)) : -1, nextDueMs);
}

void tst_DriveLogic::floodNumbersGoRound()
{
    QCOMPARE(bytes(FloodStream::line(0)), QByteArray("FLOOD 000000\r\n"));
    QCOMPARE(bytes(FloodStream::line(4711)), QByteArray("FLOOD 004711\r\n"));

    // The first line at 0, then a burst every millisecond.
    FloodStream stream(std::numeric_limits<int>::max(), at(0));
    QByteArray around;
    std::size_t lines = 0;
    bool wrapped = false;
    // The limit on the loop makes a stream that never goes round fail the test instead of running
    // on.
    for (int ms = 0; ms < 20'000 && !wrapped; ++ms) {
        const QByteArray due = bytes(stream.takeDue(at(ms)));
        lines += std::size_t(due.size()) / FloodStream::lineLength;
        // The last line of the burst before is kept in front, so the step from 999999 to 000000 is
        // found even when it falls between two bursts.
        around = around.right(FloodStream::lineLength) + due;
        wrapped = around.contains("FLOOD 999999\r\nFLOOD 000000\r\n");
    }
    QVERIFY(wrapped);
    // The numbers 0 to 999999 and the 0 after them. The sum is exact because one line and then
    // whole bursts add up to it; a burst size that does not divide 1'000'000 would need another
    // number here.
    QCOMPARE(lines, std::size_t(1'000'001));
}

void tst_DriveLogic::lineIntake_data()
{
    QTest::addColumn<int>("byteMs");
    QTest::addColumn<QList<IntakeStep>>("steps");

    using I = IntakeStep;
    const qsizetype unlimited = std::numeric_limits<qsizetype>::max();
    // Without pacing there is no limit before bytes are seen, while they come or after they were
    // read.
    QTest::newRow("unpaced") << 0
                             << QList<I> { { I::Allowance, 0, unlimited }, { I::Start, 0 }, { I::Took, 0, 3, unlimited },
                                           { I::Allowance, 0, unlimited } };
    // The byte time runs from when bytes were first seen, at 500; the idle time before gives no
    // allowance.
    QTest::newRow("a quiet line brings nothing until bytes are seen")
        << 10
        << QList<I> { { I::Allowance, 500, 0 }, { I::Start, 500 }, { I::Allowance, 509, 0 }, { I::Allowance, 510, 1 } };
    // At 45 four bytes have come since 0 and two were taken, so two are left.
    QTest::newRow("a byte time apart")
        << 10
        << QList<I> {
               { I::Start, 0 },
               { I::Allowance, 10, 1 },
               { I::Took, 0, 1, 1 },
               { I::Allowance, 19, 0 },
               { I::Allowance, 20, 1 },
               { I::Took, 0, 1, 1 },
               { I::Allowance, 45, 2 },
           };
    // The half byte time left over at 55 is kept: the sixth byte comes at 60, not at 65.
    QTest::newRow("a late reader finds all that came")
        << 10
        << QList<I> {
               { I::Start, 0 },
               { I::Allowance, 55, 5 },
               { I::Took, 0, 5, 5 },
               { I::Allowance, 59, 0 },
               { I::Allowance, 60, 1 },
           };
    // The second start falls into a busy line. Taking it as a new beginning would allow none at
    // 20.
    QTest::newRow("seeing bytes again while busy changes nothing")
        << 10 << QList<I> { { I::Start, 0 }, { I::Start, 15 }, { I::Allowance, 20, 2 } };
    // Only 1 byte was there where 3 were allowed, so the sender has paused. The allowance stays at
    // 0 until bytes are seen again, and then counts from that time.
    QTest::newRow("running dry, the line falls quiet")
        << 10
        << QList<I> {
               { I::Start, 0 },
               { I::Allowance, 30, 3 },
               { I::Took, 0, 1, 3 },
               { I::Allowance, 100, 0 },
               { I::Start, 100 },
               { I::Allowance, 109, 0 },
               { I::Allowance, 110, 1 },
           };
    // The reader took all it was allowed, so nothing says that the line is empty, and the count
    // goes on: five by 50, less two.
    QTest::newRow("a read cut short by its buffer leaves the line busy")
        << 10 << QList<I> { { I::Start, 0 }, { I::Took, 0, 2, 2 }, { I::Allowance, 50, 3 } };
}

void tst_DriveLogic::lineIntake()
{
    QFETCH(int, byteMs);
    QFETCH(QList<IntakeStep>, steps);

    LineIntake intake { std::chrono::milliseconds(byteMs) };
    QList<qsizetype> expected;
    QList<qsizetype> allowed;
    for (const IntakeStep &step : steps) {
        switch (step.what) {
        case IntakeStep::Start:
            intake.start(at(step.atMs));
            break;
        case IntakeStep::Allowance:
            expected << step.count;
            // The allowance is unsigned and without pacing can be larger than qsizetype holds; it
            // is cut to the largest value first so that it does not turn negative.
            allowed << qsizetype(
                std::min<std::size_t>(intake.allowance(at(step.atMs)), std::numeric_limits<qsizetype>::max()));
            break;
        case IntakeStep::Took:
            intake.took(std::size_t(step.count), std::size_t(step.allowed));
            break;
        }
    }
    QCOMPARE(allowed, expected);
}

void tst_DriveLogic::motorMotion_data()
{
    QTest::addColumn<QList<MotionStep>>("steps");
    // Input registers 0 to 6 and discrete inputs 0 to 2 as a master reads them after the
    // last step; the others are zero.
    QTest::addColumn<QList<int>>("registers");
    QTest::addColumn<QList<int>>("inputs");

    // 1000 rpm of 10000 counts a turn is 10000 counts in 60 ms; 36.5 degrees is the float
    // 0x42120000; the current ripples by a hundredth of an ampere each 100 ms, over five.
    QList<MotionStep> slowly;
    // At 1 rpm a millisecond is a sixth of a count, so sixty looks make 10 counts only if the
    // fractions are carried from one to the next.
    for (int ms = 1; ms <= 60; ++ms)
        slowly << MotionStep { ms, true, true, 1 };
    // Registers 0 and 1 are the position, high word first, 2 the speed and 3 the current. The
    // temperature fills 5 and 6, also high word first: 0x4212 is 16914, and the low word is 0.
    QTest::newRow("at rest") << QList<MotionStep> {} << QList<int> { 0, 0, 0, 0, 3105, 16914, 0 } << QList<int> { 1, 0, 0 };
    QTest::newRow("the run coil without the servo") << QList<MotionStep> { { 100, false, true, 1000 } }
                                                    << QList<int> { 0, 0, 0, 0, 3105, 16914, 0 } << QList<int> { 1, 0, 0 };
    // Standing still, the current is 5 and the ripple: at 250 ms two steps of 100 ms have passed,
    // which gives 7.
    QTest::newRow("the servo holding") << QList<MotionStep> { { 250, true, false, 1000 } }
                                       << QList<int> { 0, 0, 0, 7, 3105, 16914, 0 } << QList<int> { 1, 1, 0 };
    // The current while running is 150 and a twentieth of the speed: 1000 rpm adds 50, 2000 rpm in
    // a later row 100.
    QTest::newRow("running at 1000 rpm") << QList<MotionStep> { { 60, true, true, 1000 } }
                                         << QList<int> { 0, 10000, 1000, 200, 3105, 16914, 0 } << QList<int> { 1, 1, 1 };
    QTest::newRow("1 rpm looked at every millisecond keeps its fractions")
        << slowly << QList<int> { 0, 10, 1, 150, 3105, 16914, 0 } << QList<int> { 1, 1, 1 };
    // As 32 bits -10000 is 65535 and 55536, and -1000 rpm as 16 bits is 64536. The current goes by
    // the size of the speed and is 200 as in the forward direction.
    QTest::newRow("backwards below zero, in two's complement")
        << QList<MotionStep> { { 60, true, true, -1000 } } << QList<int> { 65535, 55536, 64536, 200, 3105, 16914, 0 }
        << QList<int> { 1, 1, 1 };
    // Each run of 3 ms makes half a count. Kept over the stop, the halves would add up to 1; the
    // expected position is 0.
    QTest::newRow("stopped, what was not yet a count is dropped")
        << QList<MotionStep> { { 3, true, true, 1 }, { 4, true, false, 1 }, { 7, true, true, 1 } }
        << QList<int> { 0, 0, 1, 150, 3105, 16914, 0 } << QList<int> { 1, 1, 1 };
    // Thirty milliseconds at each speed: 5000 counts and then 10000. The new speed must not be
    // applied to the time before it.
    QTest::newRow("the set speed changed while running")
        << QList<MotionStep> { { 30, true, true, 1000 }, { 60, true, true, 2000 } }
        << QList<int> { 0, 15000, 2000, 250, 3105, 16914, 0 } << QList<int> { 1, 1, 1 };
    // Seven minutes at 32767 rpm are 2'293'690'000 counts, past the largest signed 32-bit number.
    // The two registers hold 34998 * 65536 + 61072, and position() reads the same bits as a
    // negative number.
    QTest::newRow("the position goes round as a 32-bit counter")
        << QList<MotionStep> { { 7 * 60'000, true, true, 32767 } } << QList<int> { 34998, 61072, 32767, 1788, 3105, 16914, 0 }
        << QList<int> { 1, 1, 1 };
    QTest::newRow("the ripple's last step") << QList<MotionStep> { { 499, true, false, 0 } }
                                            << QList<int> { 0, 0, 0, 9, 3105, 16914, 0 } << QList<int> { 1, 1, 0 };
    QTest::newRow("the ripple starting again") << QList<MotionStep> { { 500, true, false, 0 } }
                                               << QList<int> { 0, 0, 0, 5, 3105, 16914, 0 } << QList<int> { 1, 1, 0 };
    // Without the servo the speed and the current drop to 0 while the position stays where the
    // motor was.
    QTest::newRow("the servo off again") << QList<MotionStep> { { 60, true, true, 1000 }, { 120, false, true, 1000 } }
                                         << QList<int> { 0, 10000, 0, 0, 3105, 16914, 0 } << QList<int> { 1, 0, 0 };
}

void tst_DriveLogic::motorMotion()
{
    QFETCH(QList<MotionStep>, steps);
    QFETCH(QList<int>, registers);
    QFETCH(QList<int>, inputs);

    MotorMotion motor { at(0) };
    for (const MotionStep &step : steps)
        motor.advance(at(step.atMs), step.servoOn, step.run, static_cast<std::int16_t>(step.speedRpm));
    std::array<std::uint16_t, slavemap::inputRegisters> held;
    // Filled with ones beforehand, so that a register left unwritten shows up instead of passing
    // for a zero.
    held.fill(0xFFFF);
    motor.inputRegisters(held);
    std::array<std::uint8_t, slavemap::discreteInputs> bits;
    bits.fill(0xFF);
    motor.discreteInputs(bits);
    QList<int> registersRead(held.begin(), held.end());
    QList<int> inputsRead(bits.begin(), bits.end());
    // The rows name just the leading values; the rest of the map is filled up with zeros here, so
    // each register is checked.
    QCOMPARE(registersRead, registers + QList<int>(slavemap::inputRegisters - registers.size(), 0));
    QCOMPARE(inputsRead, inputs + QList<int>(slavemap::discreteInputs - inputs.size(), 0));
    // Puts the position together again from the expected registers, so position() is held to the
    // same value as the map the master reads.
    const auto position = static_cast<std::uint32_t>(registers[0]) << 16 | static_cast<std::uint32_t>(registers[1]);
    QCOMPARE(motor.position(), static_cast<std::int32_t>(position));
    QCOMPARE(motor.running(), inputs[2] == 1);
}

// None of the tests needs an event loop, so no application object is made. The slots defined below
// belong to the class declared above and are run as well.
QTEST_APPLESS_MAIN(tst_DriveLogic)

#include "tst_drive_logic.moc"

void tst_DriveLogic::valuesCommands_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("rate");  // -1: off
    QTest::newRow("on") << QByteArray("values 92160") << true << 92160;
    // A command without a rate stands for off, which the table writes as -1.
    QTest::newRow("off, blanks and a CR") << QByteArray(" values  off \r") << true << -1;
    QTest::newRow("no rate") << QByteArray("values") << false << 0;
    QTest::newRow("zero") << QByteArray("values 0") << false << 0;
    QTest::newRow("not a number") << QByteArray("values fast") << false << 0;
    QTest::newRow("two words") << QByteArray("values 10 20") << false << 0;
}

void tst_DriveLogic::valuesCommands()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, valid);
    QFETCH(int, rate);
    std::string why;
    const std::optional<ControlCommand> command = parseControlCommand(line.toStdString(), why);
    QCOMPARE(command.has_value(), valid);
    if (!command) {
        // All rows that are refused share one reason, so the table has no column for it.
        QVERIFY2(QByteArray::fromStdString(why).contains("values takes BYTES_PER_S"), why.c_str());
        return;
    }
    QCOMPARE(int(command->kind), int(ControlCommand::Kind::Values));
    QCOMPARE(command->valuesRate.value_or(-1), rate);
}

// A move is a step response: the position overshoots its target a little, then
// settles on it, and the speed and the current go back to 0.
void tst_DriveLogic::motionFollowsMoves()
{
    DriveMotion motion(at(0));
    QCOMPARE(motion.valuesLine(), std::string("pos:0,vel:0,cur:0\r\n"));
    motion.command("MA 10000", at(0));
    long long highest = 0;
    int fastest = 0;
    // Looked at each millisecond, as a coarser step could miss the peak of the overshoot.
    for (int ms = 1; ms <= 1000; ++ms) {
        motion.advance(at(ms));
        highest = std::max(highest, motion.position());
        fastest = std::max(fastest, motion.speed());
    }
    // The peak must lie between 5 and 25 per cent above the target of 10000: a motion that merely
    // creeps up to it fails, and so does a wild one.
    QVERIFY2(highest > 10500 && highest < 12500, std::to_string(highest).c_str());
    QVERIFY(fastest > 100);
    QCOMPARE(motion.position(), 10000);
    QCOMPARE(motion.speed(), 0);
    QCOMPARE(motion.current(), 0);
    // A relative move: 10000 - 4000 is 6000. The H after it brings the motor to 0.
    motion.command("MR -4000", at(1000));
    motion.advance(at(2000));
    QCOMPARE(motion.position(), 6000);
    motion.command("H", at(2000));
    motion.advance(at(3000));
    QCOMPARE(motion.valuesLine(), std::string("pos:0,vel:0,cur:0\r\n"));
    // Looked at less often, the motor is where it would have been.
    DriveMotion seldom(at(0));
    seldom.command("MA 10000", at(0));
    motion = DriveMotion(at(0));
    motion.command("MA 10000", at(0));
    for (int ms = 1; ms <= 120; ++ms)
        motion.advance(at(ms));
    seldom.advance(at(120));
    // One advance over 120 ms must equal 120 advances of 1 ms, so the result may not depend on how
    // often the motion is looked at.
    QCOMPARE(seldom.valuesLine(), motion.valuesLine());
}

void tst_DriveLogic::motionJogsAndStops()
{
    DriveMotion motion(at(0));
    // Sets the jog speed, which JGR then takes with a minus sign.
    motion.command("PN14=600", at(0));
    motion.command("JGR", at(0));
    motion.advance(at(2000));
    QCOMPARE(motion.speed(), -600);
    motion.command("STOP", at(2000));
    motion.advance(at(3000));
    const long long stopped = motion.position();
    // 600 rpm are 10 turns a second, 20 turns in the two seconds; at 10000 counts a turn that is
    // about -200000. The margin leaves room for speeding up and slowing down.
    QVERIFY(stopped < -190000 && stopped > -210000);
    motion.advance(at(4000));
    QCOMPARE(motion.position(), stopped);
    QCOMPARE(motion.speed(), 0);
    // The argument is no number, so the motor must stay where it stopped instead of moving to 0.
    motion.command("MA x", at(4000));  // not a move
    motion.advance(at(5000));
    QCOMPARE(motion.position(), stopped);
}

// Lines of any length at no more than the rate, each asked for when it is due; a
// stream held back goes on at its rate without a rush.
void tst_DriveLogic::valueStreamKeepsItsRate()
{
    std::vector<DriveClock::time_point> asked;
    // The stream asks for each line's text when that line is due. The lines are 10 and 30 bytes
    // long in turn, and the times of asking are kept for the checks below.
    ValueStream stream(1000, at(0), [&](DriveClock::time_point when) {
        asked.push_back(when);
        return std::string(asked.size() % 2 ? 10 : 30, 'x');
    });
    std::size_t bytes = 0;
    for (int ms = 0; ms <= 2000; ++ms)
        bytes += stream.takeDue(at(ms)).size();
    // 10 + 30 bytes every 40 ms: 51 pairs begun by 2 s.
    QCOMPARE(stream.lines(), 101);
    QCOMPARE(bytes, std::size_t(51 * 10 + 50 * 30));
    // At 1000 bytes a second a byte lasts a millisecond: the 10 bytes of the first line put the
    // second at 10, and its 30 bytes the third at 40.
    QCOMPARE(asked[1], at(10));
    QCOMPARE(asked[2], at(40));
    const std::string late = stream.takeDue(at(60'000));
    // After a long pause a burst of lines comes and no more. Half of them are 10 and half 30 bytes
    // long, hence 40 for each pair.
    QCOMPARE(late.size(), std::size_t(ValueStream::burst / 2 * 40));
    // The next line is due after the late look, so what was missed is not sent later on.
    QVERIFY(stream.nextDue() > at(60'000));
}
