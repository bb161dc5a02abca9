#include "core/Dialogue.h"
#include "core/DialogueRunner.h"
#include "core/Session.h"
#include "serial/PortMap.h"

#include "PtyPeer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <thread>

// The runner as the window uses it: dialogues started on its own thread,
// their progress and endings heard on the thread that started them, one at
// a time, a query giving way to a dialogue, a cancel that ends a wait at once.
namespace {

struct OnAPort {
    PtyPeer peer;
    Session session;
    DialogueRunner runner{session};

    OnAPort()
    {
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + peer.SlavePath(), {}, nullptr);
        session.Open(PortSettings{1, 9600, 'N', 8, 1, 1});
    }

    // A dialogue that sends `text` and waits for `prompt` up to `timeoutMs`.
    DialogueRunner::Request Asking(const QByteArray& text, const QByteArray& prompt, int timeoutMs,
                                   DialogueRunner::Done done)
    {
        DialogueRunner::Request request;
        request.kind = DialogueKind::ParameterDownload;
        request.port = QStringLiteral("COM1");
        request.job = [this, text, prompt, timeoutMs](DialogueHost& host) {
            Dialogue dialogue(session, host);
            bool found = false;
            if (!dialogue.Command(text) || !dialogue.Await(prompt, timeoutMs, &found))
                return dialogue.Stopped();
            return found ? DialogueEnding::Confirmed : DialogueEnding::Unconfirmed;
        };
        request.done = std::move(done);
        return request;
    }
};

}  // namespace

class TestDialogueRunner : public QObject {
    Q_OBJECT

private slots:
    void aStartedDialogueEndsOnTheStartingThread()
    {
        OnAPort port;
        port.peer.SetResponder([](const QByteArray& piece) { return piece == "DLC\r\n" ? QByteArray("Ok\r\n") : QByteArray(); });
        const std::thread::id starter = std::this_thread::get_id();
        std::thread::id ranOn;
        std::thread::id heardOn;
        QStringList heard;
        DialogueRunner::Request request = port.Asking("DLC\r\n", "Ok", 10000, [&](const DialogueOutcome& outcome) {
            heardOn = std::this_thread::get_id();
            heard << QStringLiteral("done %1").arg(outcome.text);
            QVERIFY(!port.runner.Running());  // free again for whoever heard it
        });
        const DialogueRunner::Job job = request.job;
        request.job = [&, job](DialogueHost& host) {
            ranOn = std::this_thread::get_id();
            host.Progress(DialogueHost::Stage::SendingData, 1, 2);
            return job(host);
        };
        request.progress = [&](DialogueHost::Stage, qsizetype sent, qsizetype total) {
            QCOMPARE(std::this_thread::get_id(), starter);
            heard << QStringLiteral("%1/%2").arg(sent).arg(total);
        };
        QVERIFY(port.runner.Start(std::move(request)));
        QVERIFY(port.runner.Running());
        QTRY_COMPARE(heard, (QStringList{"1/2", "done 參數下載完成"}));
        QVERIFY(ranOn != starter);
        QCOMPARE(heardOn, starter);
    }

    // A second dialogue does not start while one runs; a query gives way to
    // a dialogue, which runs once the query has ended.
    void oneAtATime()
    {
        OnAPort port;
        QStringList endings;
        const auto note = [&](const char* who) {
            return [&endings, who](const DialogueOutcome& outcome) { endings << QStringLiteral("%1: %2").arg(QLatin1String(who), outcome.text); };
        };
        QVERIFY(port.runner.Start(port.Asking("A\r\n", "never", 10000, note("first"))));
        QVERIFY(!port.runner.Start(port.Asking("B\r\n", "never", 0, note("refused"))));
        QVERIFY(port.peer.WaitForReceived(3, 5000));
        port.runner.Cancel();
        QTRY_VERIFY(!port.runner.Running());

        DialogueRunner::Request query = port.Asking("?VER\r\n", "never", 10000, note("query"));
        query.kind = DialogueKind::VersionQuery;
        query.yields = true;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(port.runner.Start(std::move(query)));
        QVERIFY(port.peer.WaitForReceived(3 + 6, 5000));
        QVERIFY(port.runner.Start(port.Asking("DLC\r\n", "never", 0, note("dialogue"))));
        QVERIFY(!port.runner.Start(port.Asking("C\r\n", "never", 0, note("refused"))));
        QTRY_VERIFY(!port.runner.Running());
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(endings, (QStringList{"first: 已取消", "query: 已取消", "dialogue: 驅動器沒有回應（沒有收到任何位元組）"}));
        QCOMPARE(port.peer.Received(), QByteArray("A\r\n?VER\r\nDLC\r\n"));
    }

    // A cancel asked for while a dialogue waited behind a query stops it too.
    void aCancelReachesTheDialogueThatWaits()
    {
        OnAPort port;
        DialogueRunner::Request query = port.Asking("?VER\r\n", "never", 10000, {});
        query.yields = true;
        QVERIFY(port.runner.Start(std::move(query)));
        DialogueEnding ending = DialogueEnding::Confirmed;
        QVERIFY(port.runner.Start(port.Asking("DLC\r\n", "never", 10000, [&](const DialogueOutcome& outcome) { ending = outcome.ending; })));
        port.runner.Cancel();
        QTRY_VERIFY(!port.runner.Running());
        QCOMPARE(ending, DialogueEnding::Cancelled);
        QVERIFY(!port.peer.Received().contains("DLC"));
    }

    // An answer that did not confirm is another ending than no answer at
    // all; the note goes after either.
    void theEndingSaysWhetherTheDriveAnswered_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("silent") << QByteArray() << "驅動器沒有回應（沒有收到任何位元組）（參數已備份到 x）";
        QTest::newRow("answered, not confirmed") << QByteArray("?\r\n") << "參數下載未確認（參數已備份到 x）";
    }
    void theEndingSaysWhetherTheDriveAnswered()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, text);
        OnAPort port;
        port.peer.SetResponder([answer](const QByteArray&) { return answer; });
        DialogueRunner::Request request = port.Asking("DLC\r\n", "Ok", 300, {});
        request.note = QStringLiteral("參數已備份到 x");
        const DialogueOutcome outcome = port.runner.Run(request);
        QCOMPARE(outcome.ending, DialogueEnding::Unconfirmed);
        QCOMPARE(outcome.answered, !answer.isEmpty());
        QCOMPARE(outcome.text, text);
    }

    // The loader's line: opened from the settings the request names, at the
    // loader's speed with XON/XOFF, and said on the starting thread.
    void theLoadersLineIsOpenedFromTheRequest()
    {
        OnAPort port;
        port.session.Close();
        QSignalSpy reopened(&port.runner, &DialogueRunner::PortReopened);
        DialogueRunner::Request request;
        request.kind = DialogueKind::FirmwareUpdate;
        request.reopenFrom = PortSettings{1, 9600, 'N', 8, 2, 0};
        request.job = [&](DialogueHost& host) {
            Dialogue dialogue(port.session, host);
            return dialogue.Reopen(38400) ? DialogueEnding::Confirmed : dialogue.Stopped();
        };
        bool ended = false;
        request.done = [&](const DialogueOutcome&) { ended = true; };
        QVERIFY(port.runner.Start(std::move(request)));
        QTRY_VERIFY(ended);
        QCOMPARE(reopened.count(), 1);
        QCOMPARE(reopened.at(0).at(0).toBool(), true);
        QCOMPARE(port.session.Settings(), (PortSettings{1, 38400, 'N', 8, 2, 1}));
        const termios device = port.peer.DeviceSettings();
        QCOMPARE(cfgetospeed(&device), speed_t(B38400));
    }
};

QTEST_GUILESS_MAIN(TestDialogueRunner)
#include "tst_dialogue_runner.moc"
