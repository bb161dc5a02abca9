/*
 * Runs the drive dialogues (parameters, program, motor setup, firmware, version query) through a
 * DialogueRunner and checks both the ending they report and the exact bytes that reached the far
 * side. Most tests are data-driven: a row carries the dialogue as a function, the options of a
 * VirtualDrive and what is expected. The test then maps COM1 to the drive's link, opens a Session
 * on it, runs the dialogue and reads the drive's received.bin. Tests of a single wait or of
 * sending a file use a PtyPeer instead, or a ScriptedHost that needs no port. The port map is
 * shared by the whole process, so a test that opens a port sets it first.
 */
#include "core/Commands.h"
#include "core/Dialogue.h"
#include "core/MissingPrompt.h"
#include "core/DurationText.h"
#include "core/FirmwareUpdate.h"
#include "core/MotorSetup.h"
#include "core/ParameterDownload.h"
#include "core/ProgramDownload.h"
#include "core/Session.h"
#include "core/DialogueRunner.h"
#include "core/VersionQuery.h"
#include "serial/PortMap.h"

#include "PtyPeer.h"
#include "DriveFiles.h"
#include "VirtualDrive.h"

#include <QtTest>

#include <functional>
#include <map>
#include <thread>

// The drive dialogues as a program without a window runs them: on the
// calling thread, through the runner, which sends, sleeps and counts the
// lines sent. Each runs against the virtual drive, whose record shows the
// bytes on the line.
namespace {

// Steps past one '\n' per line, so the result keeps its line ends. FirstLines(kBlock, 2) moves
// `end` from 0 to 3 to 14 and returns "{\r\nPN10=1500\r\n". The text must hold at least `count`
// line ends: indexOf gives -1 when none is left, which puts `end` back to 0.
QByteArray FirstLines(const QByteArray& text, int count)
{
    qsizetype end = 0;
    for (int line = 0; line < count; ++line)
        end = text.indexOf('\n', end) + 1;
    return text.left(end);
}

// Five lines with the braces counted, which is where the "5/5" of the never-finished row below
// comes from.
const QByteArray kBlock = "{\r\nPN10=1500\r\nPN11=300\r\nPN23=200\r\n}\r\n";
const QByteArray kProgram = Lines("MA %d00", 20);
const QByteArray kFirmware = HexFile(10);

using RunDialogue = std::function<DialogueEnding(Session&, DialogueHost&)>;

// Runs the dialogue on the session; `progress` hears where it stands.
DialogueEnding RunOn(Session& session, const RunDialogue& dialogue, DialogueRunner::ProgressShown progress = {})
{
    // A runner of its own for each call. Run hands back the outcome itself, so the job may capture
    // the caller's objects by reference.
    DialogueRunner runner(session);
    DialogueRunner::Request request;
    request.job = [&](DialogueHost& host) { return dialogue(session, host); };
    request.progress = std::move(progress);
    return runner.Run(request).ending;
}

// This function and the three after it share the signature of RunDialogue, so a data row can carry
// any of them.
DialogueEnding Parameters(Session& session, DialogueHost& host)
{
    return ParameterDownload(session, host, kBlock).Run();
}

DialogueEnding Program(Session& session, DialogueHost& host)
{
    return ProgramDownload(session, host, kProgram).Run();
}

DialogueEnding Motor(Session& session, DialogueHost& host)
{
    // The number 42 goes out padded to three digits, as SU=042 in kMotorBytes.
    return MotorSetup(session, host, 42, QStringLiteral("MT=H350A"), QStringLiteral("IMD=0")).Run();
}

DialogueEnding Firmware(Session& session, DialogueHost& host)
{
    // Gives no wait for the loader; theLoaderIsWaitedForAsLongAsAsked passes that as a further
    // argument.
    return FirmwareUpdate(session, host, kFirmware, 3000).Run();
}

// What happens after which slice of a wait: bytes that come from the drive,
// or "empty", the dialogue's own emptying of what was received.
using Script = std::map<int, QByteArray>;

// A host whose waits play a script, slice by slice.
struct ScriptedHost : DialogueHost {
    // Keeps a reference only, so the session has to outlive the host.
    explicit ScriptedHost(Session& session) : session(session) {}

    void SendCommand(QByteArrayView) override {}
    // Ignores the deadline and returns at once, so a scripted wait is measured in slices and not
    // in time. The count goes up before the lookup, which makes the first slice number 1. A step
    // whose bytes are exactly "empty" clears the buffer instead of being appended.
    void WaitSlice(std::chrono::steady_clock::time_point) override
    {
        if (const auto step = script.find(++slices); step != script.end())
            step->second == "empty" ? EmptyReceived() : session.Received().Append(step->second);
    }
    void EmptyReceived() override { session.Received().Clear(); }
    void Progress(Stage, qsizetype, qsizetype) override {}
    // With no stop ever asked for, a scripted wait can end only by finding its prompt or by
    // reaching its limit.
    bool StopRequested() override { return false; }
    bool Reopen(int) override { return false; }
    bool PromptMissing(const MissingPrompt&) override { return false; }

    Session& session;
    Script script;
    // Counts on over every wait made with the same host, so a script's numbers hold from the
    // host's creation.
    int slices = 0;
};

// The complete traffic of each dialogue, in order. Tests compare it with the drive's whole record,
// so a command added to a dialogue, dropped or moved has to be changed here too.
const QByteArray kParameterBytes = "DLC\r\n" + kBlock + "SAVE C\r\n";
const QByteArray kProgramBytes = "MD=5\r\nEXIT\r\nDPI\r\nDLP\r\nY\r\n" + kProgram + "SAVE P\r\n";
const QByteArray kMotorBytes = "SU=042\r\nMD=5\r\nMT=H350A\r\nY\r\nIMD=0\r\nDF\r\nSI\r\nSAVE C\r\nRESET H\r\n";
// One empty line is enough here because the loader answers; a drive outside its loader is sent
// empty lines until the wait is over.
const QByteArray kFirmwareBytes = "\r\nY\r\nY\r\n" + kFirmware;

}  // namespace

// QTest columns and QFETCH pass values through the meta-type system, which has to know these
// types. The macro must stand outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(RunDialogue)
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(DialogueEnding)

class TestDialogues : public QObject {
    Q_OBJECT

private slots:
    // Every dialogue against a drive that answers, slowly, in pieces, under
    // a flood of other text, or not at all; what goes on the line never
    // changes, only the ending does.
    void dialoguesAgainstTheDrivesFaults_data()
    {
        // The values of a row are matched to the columns by position and exact type. That is why
        // the rows write RunDialogue(Parameters): a bare function name would not have the column's
        // type.
        QTest::addColumn<RunDialogue>("dialogue");
        QTest::addColumn<QStringList>("drive");
        QTest::addColumn<DialogueEnding>("ending");
        QTest::addColumn<QByteArray>("line");
        const QStringList pieces{"--fault", "pieces"};
        const QStringList late{"--fault", "late=400"};
        const QStringList flood{"--fault", "flood=20000"};
        QTest::newRow("parameters") << RunDialogue(Parameters) << QStringList() << DialogueEnding::Confirmed << kParameterBytes;
        QTest::newRow("parameters, answers in pieces") << RunDialogue(Parameters) << pieces << DialogueEnding::Confirmed << kParameterBytes;
        QTest::newRow("parameters, flood") << RunDialogue(Parameters) << flood << DialogueEnding::Confirmed << kParameterBytes;
        // The drive takes the whole block but does not report the end, so the bytes equal those of
        // a confirmed download and only the ending differs.
        QTest::newRow("parameters, never finished") << RunDialogue(Parameters) << QStringList{"--never-finish"}
                                                    << DialogueEnding::Unconfirmed << kParameterBytes;
        QTest::newRow("program") << RunDialogue(Program) << QStringList() << DialogueEnding::Confirmed << kProgramBytes;
        QTest::newRow("program, answers late") << RunDialogue(Program) << late << DialogueEnding::Confirmed << kProgramBytes;
        QTest::newRow("program, answers in pieces") << RunDialogue(Program) << pieces << DialogueEnding::Confirmed << kProgramBytes;
        QTest::newRow("motor setup") << RunDialogue(Motor) << QStringList() << DialogueEnding::Confirmed << kMotorBytes;
        // Prompts that cannot be recognised do not hold the dialogue back: RunOn leaves
        // stopsAtMissingPrompt at its default, and the full sequence still goes out.
        QTest::newRow("motor setup, garbled prompts") << RunDialogue(Motor) << QStringList{"--fault", "garbled"}
                                                      << DialogueEnding::Unconfirmed << kMotorBytes;
        QTest::newRow("firmware") << RunDialogue(Firmware) << QStringList{"--loader"} << DialogueEnding::Confirmed << kFirmwareBytes;
        QTest::newRow("firmware, in pieces") << RunDialogue(Firmware) << QStringList{"--loader", "--fault", "pieces"}
                                             << DialogueEnding::Confirmed << kFirmwareBytes;
        QTest::newRow("firmware, never finished") << RunDialogue(Firmware) << QStringList{"--loader", "--never-finish"}
                                                  << DialogueEnding::Unconfirmed << kFirmwareBytes;
    }
    void dialoguesAgainstTheDrivesFaults()
    {
        QFETCH(RunDialogue, dialogue);
        QFETCH(QStringList, drive);
        QFETCH(DialogueEnding, ending);
        QFETCH(QByteArray, line);
        // The order matters: the drive's link path is needed for the map, and the session looks up
        // COM1 in the map when it opens.
        VirtualDrive virtualDrive(drive);
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + virtualDrive.LinkPath(), {}, nullptr);
        Session session;
        QVERIFY(session.Open(PortSettings{1, 9600, 'N', 8, 1, 1}));
        QCOMPARE(RunOn(session, dialogue), ending);
        // Retried, because the dialogue can be over before the drive has written the last bytes to
        // its record.
        QTRY_COMPARE(virtualDrive.ReadRecord(QStringLiteral("received.bin")), line);
    }

    // A prompt that does not come: a host that stops there gets nothing more
    // sent, the prompt named with what had gone out before it and whether
    // anything else came; a host that goes on (the window) gets every byte
    // as ever, the prompts that never came named.
    void aPromptThatDoesNotComeIsNamed_data()
    {
        QTest::addColumn<RunDialogue>("dialogue");
        QTest::addColumn<QStringList>("drive");
        QTest::addColumn<bool>("stops");
        QTest::addColumn<DialogueEnding>("ending");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("sentBefore");  // the last prompt's
        QTest::addColumn<bool>("answered");           // bytes came while the last one was waited for
        // No byte comes back, so the dialogue stops after its first command and the block stays
        // unsent.
        QTest::newRow("parameters, silent, stopping") << RunDialogue(Parameters) << QStringList{"--silent"} << true
                                                      << DialogueEnding::PromptMissing << QByteArray("DLC\r\n")
                                                      << QStringList{"Please download the data now"} << QStringList{"DLC"}
                                                      << false;
        // Bytes do come, only not as "Ok", hence `answered` is true although the prompt counts as
        // missing.
        QTest::newRow("program, garbled, stopping") << RunDialogue(Program) << QStringList{"--fault", "garbled"} << true
                                                    << DialogueEnding::PromptMissing << QByteArray("MD=5\r\n")
                                                    << QStringList{"Ok"} << QStringList{"MD=5"} << true;
        // The first prompt did arrive here, yet `answered` is false: only bytes received during
        // the wait for the last missing prompt count.
        QTest::newRow("parameters, never finished, stopping")
            << RunDialogue(Parameters) << QStringList{"--never-finish"} << true << DialogueEnding::PromptMissing
            << "DLC\r\n" + kBlock << QStringList{"Download Finished"} << QStringList{"DLC", "參數區塊 5/5 行"} << false;
        // Two prompts are missed on the way. The steps listed belong to the second one, and by
        // then all nine commands had gone out.
        QTest::newRow("motor setup, garbled, going on")
            << RunDialogue(Motor) << QStringList{"--fault", "garbled"} << false << DialogueEnding::Unconfirmed << kMotorBytes
            << QStringList{"Are you sure? (Y/N)", "System standby"}
            << QStringList{"SU=042", "MD=5", "MT=H350A", "Y", "IMD=0", "DF", "SI", "SAVE C", "RESET H"} << true;
    }
    void aPromptThatDoesNotComeIsNamed()
    {
        QFETCH(RunDialogue, dialogue);
        QFETCH(QStringList, drive);
        QFETCH(bool, stops);
        QFETCH(DialogueEnding, ending);
        QFETCH(QByteArray, line);
        QFETCH(QStringList, missing);
        QFETCH(QStringList, sentBefore);
        QFETCH(bool, answered);
        VirtualDrive virtualDrive(drive);
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + virtualDrive.LinkPath(), {}, nullptr);
        Session session;
        QVERIFY(session.Open(PortSettings{1, 9600, 'N', 8, 1, 1}));
        DialogueRunner runner(session);
        DialogueRunner::Request request;
        // The kind chooses the words for lines of data, here "參數區塊". Rows with another dialogue
        // can share it because they list commands only.
        request.kind = DialogueKind::ParameterDownload;
        request.job = [&](DialogueHost& host) { return dialogue(session, host); };
        // The switch between the two kinds of host: true ends the dialogue at the first missing
        // prompt, false lets it run on and collect them.
        request.stopsAtMissingPrompt = stops;
        const DialogueOutcome outcome = runner.Run(request);
        QCOMPARE(outcome.ending, ending);
        QStringList prompts;
        for (const MissingPrompt& each : outcome.missing)
            prompts << QString::fromLatin1(each.prompt);
        // Also guards the calls to last() below: each row expects at least one prompt, so an empty
        // list fails here and leaves the test.
        QCOMPARE(prompts, missing);
        QStringList sent;
        for (const SentStep& step : outcome.missing.last().sent)
            sent << SentStepText(request.kind, step);
        QCOMPARE(sent, sentBefore);
        QCOMPARE(outcome.missing.last().received > 0, answered);
        // The user-facing text has to quote the last missing prompt in corner brackets.
        QVERIFY2(outcome.text.contains(QStringLiteral("「%1」").arg(missing.last())), qPrintable(outcome.text));
        session.Send("?VER\r\n");  // a barrier: everything sent before it has arrived once it has
        QTRY_COMPARE(virtualDrive.ReadRecord(QStringLiteral("received.bin")), line + "?VER\r\n");
    }

    // What a dialogue had sent, in the words of an ending: a line sent again
    // right after itself counted, data as its lines, commands after data a
    // step of their own.
    void whatWasSentInWords_data()
    {
        QTest::addColumn<QList<QByteArray>>("commands");  // "data N/M": lines of data
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("one command") << QList<QByteArray>{"DLC\r\n"} << QStringList{"DLC"};
        QTest::newRow("several in one text") << QList<QByteArray>{"SU=042\r\nMD=5\r\nMT=H350A\r\n"}
                                             << QStringList{"SU=042", "MD=5", "MT=H350A"};
        // Repeats are folded only when they directly follow each other, and an empty line gets a
        // name of its own so that it stays visible.
        QTest::newRow("the loader's calls") << QList<QByteArray>{"\r\n", "\r\n", "\r\n", "Y\r\n", "Y\r\n"}
                                            << QStringList{"空行 ×3", "Y ×2"};
        // Two reports of data become one step with the latest count, 10/10. The second Y follows
        // data, so it starts a new step and does not turn the first into "Y ×2".
        QTest::newRow("data, then the same command again")
            << QList<QByteArray>{"Y\r\n", "data 3/10", "data 10/10", "Y\r\n"} << QStringList{"Y", "程式 10/10 行", "Y"};
    }
    void whatWasSentInWords()
    {
        QFETCH(QList<QByteArray>, commands);
        QFETCH(QStringList, steps);
        QList<SentStep> sent;
        for (const QByteArray& command : commands) {
            // Splits the test's own notation: "data 3/10" gives 3 from the part after "data " and
            // 10 from the part after the slash.
            if (command.startsWith("data "))
                NoteSentData(sent, command.mid(5).split('/')[0].toInt(), command.split('/')[1].toInt());
            else
                NoteSentCommands(sent, command);
        }
        QStringList words;
        for (const SentStep& step : sent)
            words << SentStepText(DialogueKind::ProgramDownload, step);
        QCOMPARE(words, steps);
    }

    // Once the line is gone, nothing more of a dialogue is sent; what went
    // out before is whole lines.
    void hangUpEndsADialogueAtOnce_data()
    {
        QTest::addColumn<RunDialogue>("dialogue");
        QTest::addColumn<QStringList>("drive");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QByteArray>("line");
        // The line count given to the drive covers lines of the file only: with 2, the record
        // holds DLC and then two lines of the block.
        QTest::newRow("parameters") << RunDialogue(Parameters) << QStringList() << 2 << "DLC\r\n" + FirstLines(kBlock, 2);
        QTest::newRow("program") << RunDialogue(Program) << QStringList() << 5
                                 << "MD=5\r\nEXIT\r\nDPI\r\nDLP\r\nY\r\n" + FirstLines(kProgram, 5);
        QTest::newRow("firmware") << RunDialogue(Firmware) << QStringList{"--loader"} << 3
                                  << "\r\nY\r\nY\r\n" + FirstLines(kFirmware, 3);
    }
    void hangUpEndsADialogueAtOnce()
    {
        QFETCH(RunDialogue, dialogue);
        QFETCH(QStringList, drive);
        QFETCH(int, lines);
        QFETCH(QByteArray, line);
        // The hang-up is added to the row's own options, so the firmware row keeps its --loader.
        VirtualDrive virtualDrive(drive + QStringList{"--fault", QStringLiteral("hangup-after-lines=%1").arg(lines)});
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + virtualDrive.LinkPath(), {}, nullptr);
        Session session;
        QVERIFY(session.Open(PortSettings{1, 9600, 'N', 8, 1, 1}));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(RunOn(session, dialogue), DialogueEnding::DeviceLost);
        // The generous bound tells an ending caused by the lost line from one reached by sitting
        // out long waits for prompts.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // Read once without retrying, so the record must already be complete when the dialogue has
        // ended.
        QCOMPARE(virtualDrive.ReadRecord(QStringLiteral("received.bin")), line);
        // The device comes back: the session opens it again, and the drive
        // hears nothing of the dialogue that ended.
        QVERIFY(virtualDrive.Command(QStringLiteral("plug")));
        // The session still knows its settings after the loss, and they are enough to open the
        // port again.
        QVERIFY(session.Open(session.Settings()));
        session.Send("?VER\r\n");
        // The record carries on across the hang-up, so anything left over from the dialogue would
        // show up between `line` and the query.
        QTRY_COMPARE(virtualDrive.ReadRecord(QStringLiteral("received.bin")), line + "?VER\r\n");
    }

    // Asked to stop, a download sends no more than the line on its way; the
    // lines paced out while the stop was on its way to the dialogue are whole.
    void cancelledDownloadStopsAtALineAndSavesNothing()
    {
        VirtualDrive virtualDrive;
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + virtualDrive.LinkPath(), {}, nullptr);
        Session session;
        QVERIFY(session.Open(PortSettings{1, 9600, 'N', 8, 1, 1}));
        DialogueRunner runner(session);
        const QByteArray program = Lines("MA %d00", 100);
        DialogueRunner::Request request;
        request.job = [&](DialogueHost& host) { return ProgramDownload(session, host, program).Run(); };
        // Cancels from inside the progress report, while Run has not yet returned. Further reports
        // may still come before the dialogue notices, and each one asks again, hence >= and not
        // ==.
        request.progress = [&](DialogueHost::Stage stage, qsizetype sent, qsizetype) {
            if (stage == DialogueHost::Stage::SendingData && sent >= 7)
                runner.Cancel();
        };
        QCOMPARE(runner.Run(request).ending, DialogueEnding::Cancelled);
        session.Send("?VER\r\n");  // a barrier: everything sent before it has arrived once it has
        QTRY_VERIFY(virtualDrive.ReadRecord(QStringLiteral("received.bin")).endsWith("?VER\r\n"));
        const QByteArray received = virtualDrive.ReadRecord(QStringLiteral("received.bin"));
        const QByteArray start = "MD=5\r\nEXIT\r\nDPI\r\nDLP\r\nY\r\n";
        // Seven lines are the least that must have arrived, since the stop was asked for only
        // after seven were reported.
        QVERIFY(received.startsWith(start + FirstLines(program, 7)));
        // Cuts off the opening commands in front and the six bytes of "?VER\r\n" behind, which
        // leaves what was sent of the file.
        const QByteArray sentOfTheFile = received.mid(start.size()).chopped(6);
        // Three things at once: the file was not sent to its end, nothing in it was skipped or
        // changed, and the last line sent is whole.
        QVERIFY2(sentOfTheFile.size() < program.size() && program.startsWith(sentOfTheFile) &&
                     sentOfTheFile.endsWith("\r\n"),
                 sentOfTheFile.constData());
        // A program cut short must not be saved on the drive.
        QVERIFY(!received.contains("SAVE P"));
    }

    // A wait for a prompt looks at every byte received since the buffer was
    // emptied, the wait's own start included, a NUL among them; its time
    // limit is rounded down to 100 ms, plus one look.
    void aWaitLooksAtEveryReceivedByte_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("during");
        QTest::addColumn<QByteArray>("prompt");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("found");
        QTest::newRow("already there") << QByteArray("xxOk\r\n") << QByteArray() << QByteArray("Ok") << 10000 << true;
        QTest::newRow("arrives during the wait") << QByteArray() << QByteArray("Ok\r\n") << QByteArray("Ok") << 10000 << true;
        QTest::newRow("inside a longer text") << QByteArray("Please download the program now\r\n") << QByteArray()
                                              << QByteArray("Please download the program") << 10000 << true;
        // The length is given because a QByteArray made from a plain literal ends at the first
        // NUL. The two NULs and 17 letters and spaces make 19.
        QTest::newRow("after a NUL byte") << QByteArray("\0\0Download finished", 19) << QByteArray()
                                          << QByteArray("Download finished") << 10000 << true;
        // The wait has to run out here, so the limit is short. The difference is a single capital
        // F.
        QTest::newRow("case matters") << QByteArray("Download finished") << QByteArray()
                                      << QByteArray("Download Finished") << 300 << false;
        QTest::newRow("limit 0 looks once") << QByteArray("Enter Y/N please") << QByteArray()
                                            << QByteArray("Enter Y/N please") << 0 << true;
        QTest::newRow("negative limit does not look") << QByteArray("Ok") << QByteArray() << QByteArray("Ok") << -1 << false;
    }
    void aWaitLooksAtEveryReceivedByte()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, during);
        QFETCH(QByteArray, prompt);
        QFETCH(int, timeoutMs);
        QFETCH(bool, found);
        PtyPeer peer;
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + peer.SlavePath(), {}, nullptr);
        Session session;
        QVERIFY(session.Open(PortSettings{1, 9600, 'N', 8, 1, 1}));
        peer.Send(before);
        // The bytes must be in the session's buffer before the wait starts, or the row would test
        // arrival during the wait instead.
        QTRY_COMPARE(session.Received().Size(), before.size());
        bool seen = false;
        // Declared outside the job so that it can be joined after the run; a std::thread destroyed
        // while still joinable ends the program.
        std::thread later;
        QCOMPARE(RunOn(session,
                       [&](Session& s, DialogueHost& host) {
                           if (!during.isEmpty())
                               later = std::thread([&] {
                                   // With looks about 100 ms apart, the bytes land after the wait
                                   // has already looked in vain.
                                   std::this_thread::sleep_for(std::chrono::milliseconds(250));
                                   peer.Send(during);
                               });
                           // The job confirms whatever the wait found, so the result is judged by
                           // `seen` alone.
                           Dialogue(s, host).Await(prompt, timeoutMs, &seen);
                           return DialogueEnding::Confirmed;
                       }),
                 DialogueEnding::Confirmed);
        if (later.joinable())
            later.join();
        QCOMPARE(seen, found);
    }

    void aWaitTimesOut_data()
    {
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("shortest");
        QTest::addColumn<int>("longest");
        // 10000 / 100 gives 100 looks, plus one makes 101, or about 10.1 s. The lower bound sits
        // just above 10 s, so a wait that left out the extra look would fail.
        QTest::newRow("10 s: 101 looks") << 10000 << 10050 << 11500;
        // Even a limit of 0 waits about 100 ms before its one look.
        QTest::newRow("0: one look") << 0 << 95 << 400;
        QTest::newRow("negative: none") << -5 << 0 << 50;
    }
    void aWaitTimesOut()
    {
        QFETCH(int, timeoutMs);
        QFETCH(int, shortest);
        QFETCH(int, longest);
        PtyPeer peer;
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + peer.SlavePath(), {}, nullptr);
        Session session;
        QVERIFY(session.Open(PortSettings{1, 9600, 'N', 8, 1, 1}));
        // Starts as true, so the test also shows that Await writes false, even for a negative
        // limit where it does not look.
        bool seen = true;
        QElapsedTimer clock;
        clock.start();
        RunOn(session, [&](Session& s, DialogueHost& host) {
            Dialogue(s, host).Await("Ok", timeoutMs, &seen);
            return DialogueEnding::Confirmed;
        });
        QVERIFY(!seen);
        QVERIFY2(clock.elapsed() >= shortest && clock.elapsed() <= longest, qPrintable(QString::number(clock.elapsed())));
    }

    // A file goes out a line at a time, a long line whole, the last one
    // without a line end too; each line is reported as it goes.
    void aFileGoesOutLineByLine()
    {
        PtyPeer peer;
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + peer.SlavePath(), {}, nullptr);
        Session session;
        QVERIFY(session.Open(PortSettings{1, 9600, 'N', 8, 1, 1}));
        // Three lines: a short one, one of 3000 characters that must not be split, and one that
        // must go out without a line end being added.
        const QByteArray content = "first\r\n" + QByteArray(3000, 'x') + "\r\nlast without a line end";
        QList<qsizetype> progress;
        QCOMPARE(RunOn(session,
                       [&](Session& s, DialogueHost& host) {
                           return Dialogue(s, host).SendFile(content) ? DialogueEnding::Confirmed : DialogueEnding::Cancelled;
                       },
                       [&](DialogueHost::Stage stage, qsizetype sent, qsizetype total) {
                           // Leaves out other stages and reports made before the first line, so
                           // that `progress` holds one entry per line sent.
                           if (stage == DialogueHost::Stage::SendingData && sent > 0) {
                               // A failed compare returns from this lambda only; the test is
                               // marked as failed, but the dialogue runs on.
                               QCOMPARE(total, 3);
                               progress << sent;
                           }
                       }),
                 DialogueEnding::Confirmed);
        QCOMPARE(progress, (QList<qsizetype>{1, 2, 3}));
        QVERIFY(peer.WaitForReceived(content.size(), 5000));
        QCOMPARE(peer.Received(), content);
    }


    // A wait looks at what came since its last look, by position: an
    // emptying during the wait (a dialogue's own step) neither hides what
    // came after it nor makes the wait take what came before it. Looks come
    // after slices 10, 20, 30, ...
    void aWaitSeesWhatCameAfterAnEmptying_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<bool>("found");
        const QByteArray noise("0123456789");
        // The look after slice 10 has seen 26 bytes, 16 from before the wait and 10 of noise.
        // After the emptying the buffer grows to 32, with "Ok" at its very start: a wait that
        // simply went on from offset 26 would miss it.
        QTest::newRow("refilled past the last look")
            << Script{{5, noise}, {12, "empty"}, {13, "Ok" + noise.repeated(3)}} << true;
        // Now the buffer is shorter than the 26 bytes already looked at, so the old offset points
        // past its end.
        QTest::newRow("refilled short of the last look") << Script{{5, noise}, {12, "empty"}, {13, "Ok"}}
                                                         << true;
        // The "O" is the last byte at look 20 and the "k" comes before look 30, so a look has to
        // reach back far enough to join them.
        QTest::newRow("split across two looks") << Script{{5, noise}, {12, "empty"}, {13, noise + "O"}, {25, "k"}}
                                                << true;
        // The prompt comes and goes between two looks, which a wait cannot notice.
        QTest::newRow("emptied before the first look") << Script{{5, "Ok"}, {6, "empty"}, {7, noise}} << false;
        // The reverse of the split prompt: "O" was seen at look 20 but then emptied away, and must
        // not be joined to the "k" that came later.
        QTest::newRow("emptied between two halves") << Script{{15, "O"}, {22, "empty"}, {23, "k"}} << false;
    }
    void aWaitSeesWhatCameAfterAnEmptying()
    {
        QFETCH(Script, script);
        QFETCH(bool, found);
        // No port is opened; the wait works on the session's buffer, which the script fills.
        Session session;
        session.Received().Append("before the wait ");
        ScriptedHost host(session);
        host.script = script;
        bool seen = false;
        // Await returns true even when the prompt did not come: its result says whether the
        // dialogue may go on, `seen` whether the prompt was found. A limit of 500 gives six looks,
        // or 60 slices, well past the last step of the scripts at 25.
        QVERIFY(Dialogue(session, host).Await("Ok", 500, &seen));
        QCOMPARE(seen, found);
    }

    // With a wait for the loader, an update on a drive that never enters it
    // ends once the wait is over, having sent nothing but the calls; one whose
    // loader answers within it runs as ever.
    void theLoaderIsWaitedForAsLongAsAsked_data()
    {
        QTest::addColumn<QStringList>("drive");
        QTest::addColumn<DialogueEnding>("ending");
        QTest::addColumn<bool>("reached");
        QTest::newRow("never in its loader") << QStringList() << DialogueEnding::Unconfirmed << false;
        QTest::newRow("in its loader") << QStringList{"--loader"} << DialogueEnding::Confirmed << true;
    }
    void theLoaderIsWaitedForAsLongAsAsked()
    {
        QFETCH(QStringList, drive);
        QFETCH(DialogueEnding, ending);
        QFETCH(bool, reached);
        VirtualDrive virtualDrive(drive);
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + virtualDrive.LinkPath(), {}, nullptr);
        Session session;
        QVERIFY(session.Open(PortSettings{1, 9600, 'N', 8, 1, 1}));
        // Starts as the opposite of what is expected, so the compare fails if the job does not get
        // as far as setting it.
        bool loaderReached = !reached;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(RunOn(session,
                       [&](Session& s, DialogueHost& host) {
                           // The last argument is the wait for the loader in milliseconds, the
                           // same 1000 that the elapsed time and the text are checked against
                           // below.
                           FirmwareUpdate update(s, host, kFirmware, 3000, 1000);
                           const DialogueEnding result = update.Run();
                           // Has to be read inside the job, as the update is gone once the job
                           // returns.
                           loaderReached = update.LoaderReached();
                           return result;
                       }),
                 ending);
        QCOMPARE(loaderReached, reached);
        if (reached) {
            QTRY_COMPARE(virtualDrive.ReadRecord(QStringLiteral("received.bin")), kFirmwareBytes);
            return;
        }
        QVERIFY(clock.elapsed() >= 1000);
        const QByteArray received = virtualDrive.ReadRecord(QStringLiteral("received.bin"));
        // Without this the next check would also pass for an update that had not called the loader
        // at all.
        QVERIFY(!received.isEmpty());
        // Nothing remains once the line ends are taken out, so only empty lines were sent: no Y
        // and no firmware.
        QCOMPARE(QByteArray(received).replace("\r\n", ""), QByteArray());
        QCOMPARE(LoaderSilentText(1000), QStringLiteral("驅動器的載入程式在 1 秒內沒有回應，韌體沒有更新"));
    }

    void durationsInWords_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("text");
        // The unit is the largest that divides the time evenly: 1,200,000 ms is 20 whole minutes,
        // 90,000 ms is no whole number of minutes but 90 seconds, and 1500 ms is not even whole
        // seconds.
        QTest::newRow("the window's 20 minutes") << qint64(1'200'000) << "20 分鐘";
        QTest::newRow("seconds") << qint64(90'000) << "90 秒";
        QTest::newRow("a second and a half") << qint64(1500) << "1500 ms";
        // Zero would divide evenly by any unit, yet it is given in milliseconds.
        QTest::newRow("none") << qint64(0) << "0 ms";
    }
    void durationsInWords()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(QString, text);
        QCOMPARE(DurationText(milliseconds), text);
    }

    void nothingIsSentWithoutAPortOrABlock()
    {
        Session session;
        // The session is closed here as well, so this also fixes the order of the checks: an empty
        // block is reported before the missing port.
        QCOMPARE(RunOn(session, [](Session& s, DialogueHost& host) { return ParameterDownload(s, host, {}).Run(); }),
                 DialogueEnding::NothingToSend);
        QCOMPARE(RunOn(session, Parameters), DialogueEnding::NotOpen);
        QCOMPARE(RunOn(session, Program), DialogueEnding::NotOpen);
        QCOMPARE(RunOn(session, Motor), DialogueEnding::NotOpen);
        QCOMPARE(RunOn(session, [](Session& s, DialogueHost& host) { return VersionQuery(s, host).Run(); }),
                 DialogueEnding::NotOpen);
    }
};

// Runs the tests on a QCoreApplication, which gives the retrying checks an event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestDialogues)
#include "tst_dialogues.moc"
