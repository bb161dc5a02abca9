/*
 * Checks the timing, stopping and replacing of a worker thread that calls a function over and
 * over. What the function returns sets the pause before the next call: none at all, or a wait made
 * up of 50 ms slices, between which a stop is noticed. Closing returns false when the worker ended
 * or there was none, and true when it was given up after the timeout. Most tests hand the thread a
 * recorder, which notes the time of each call under a lock so that the test can read it from
 * outside.
 */
#include "serial/CStdThread.h"

#include "DebugCapture.h"
#include "NoNewThreads.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// Records when each call came and answers with a fixed delay.
struct Recorder {
    // Set, like the clock, before the thread starts; the worker reads both at each call.
    CStdThread::Next result;
    std::mutex lock;
    std::vector<qint64> calls;
    QElapsedTimer clock;

    // The function returned keeps a pointer to this recorder, so the recorder must outlive the
    // worker; the tests declare it before the thread.
    CStdThread::Callback Callback()
    {
        return [this] {
            const std::lock_guard guard(lock);
            calls.push_back(clock.nsecsElapsed());
            return result;
        };
    }
    std::vector<qint64> Calls()
    {
        const std::lock_guard guard(lock);
        return calls;
    }
};

// Runs the default cycle and counts it.
class CountingThread : public CStdThread {
public:
    std::atomic<int> runs = 0;
    // Counts first and then hands over to the base class, whose result sets the pause.
    CStdThread::Next m_F_n_Run() override
    {
        ++runs;
        return CStdThread::m_F_n_Run();
    }
};

}  // namespace

Q_DECLARE_METATYPE(CStdThread::Next)

class TestStdThread : public QObject {
    Q_OBJECT

private slots:
    void withoutCallbackRunsOnceASecond()
    {
        CountingThread thread;
        thread.m_F_n_CreaetThread({});
        // 2.5 s lies midway between the third run and a fourth at about 3 s, which leaves half a
        // second of slack on either side.
        QTest::qWait(2500);
        QVERIFY(!thread.m_F_n_CloseThread(3000));
        QCOMPARE(thread.runs.load(), 3);  // at 0, about 1 and about 2 s
    }

    // Waits are rounded up to whole slices of 50 ms: 51 takes two, or 100 ms, and 120 takes three,
    // or 150 ms. A negative wait still takes one slice, while 0 takes none. The upper bounds leave
    // 40 to 50 ms for late wake-ups.
    void delayBetweenCalls_data()
    {
        QTest::addColumn<CStdThread::Next>("result");
        QTest::addColumn<int>("shortestMs");
        QTest::addColumn<int>("longestMs");
        QTest::newRow("at once") << CStdThread::kAtOnce << 0 << 5;
        QTest::newRow("0 only yields") << CStdThread::Wait(0) << 0 << 5;
        QTest::newRow("50: one sleep") << CStdThread::Wait(50) << 50 << 90;
        QTest::newRow("51: two slices") << CStdThread::Wait(51) << 100 << 150;
        QTest::newRow("-1: one slice") << CStdThread::Wait(-1) << 50 << 90;
        QTest::newRow("120: three slices") << CStdThread::Wait(120) << 150 << 200;
    }
    void delayBetweenCalls()
    {
        QFETCH(CStdThread::Next, result);
        QFETCH(int, shortestMs);
        QFETCH(int, longestMs);
        Recorder recorder;
        recorder.result = result;
        recorder.clock.start();
        CStdThread thread;
        thread.m_F_n_CreaetThread(recorder.Callback());
        // Even the slowest row, with 150 ms between calls, gets past the three calls needed below.
        QTest::qWait(600);
        QVERIFY(!thread.m_F_n_CloseThread(3000));
        const std::vector<qint64> calls = recorder.Calls();
        QVERIFY(calls.size() >= 3);
        // The median gap: one late wake-up of a busy machine does not decide.
        std::vector<qint64> gaps;
        for (size_t i = 1; i < calls.size(); ++i)
            gaps.push_back(calls[i] - calls[i - 1]);
        // Only the middle element has to be in its place, so a full sort is not needed. The gaps
        // are in nanoseconds, hence the division by 1e6.
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        const double median = gaps[gaps.size() / 2] / 1e6;
        QVERIFY2(median >= shortestMs && median <= longestMs, qPrintable(QString::number(median)));
        if (result.atOnce)
            QVERIFY(calls.size() > 1000);
    }

    void stopDuringALongWaitEndsWithinASlice()
    {
        Recorder recorder;
        recorder.result = CStdThread::Wait(1000);
        recorder.clock.start();
        CStdThread thread;
        thread.m_F_n_CreaetThread(recorder.Callback());
        QVERIFY(thread.vm_nThreadID() != 0);
        QVERIFY(thread.vm_hThread() != 0);
        QVERIFY(!thread.vm_bStop());
        // Long enough for the first call to be over and the worker to be inside its 1000 ms wait.
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!thread.m_F_n_CloseThread(10000));
        // A stop is noticed at the end of the current 50 ms slice; 150 ms leaves room for a busy
        // machine but is far below the 700 ms still to wait.
        QVERIFY2(clock.elapsed() < 150, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(recorder.Calls().size(), size_t(1));
        QCOMPARE(thread.vm_nThreadID(), 0u);
        QCOMPARE(thread.vm_hThread(), std::uintptr_t(0));
        QVERIFY(thread.vm_bStop());
    }

    void workerStuckPastTheTimeoutIsGivenUp()
    {
        // Static, because the worker goes on reading and setting these flags after its thread
        // object has gone.
        static std::atomic<bool> entered = false;
        static std::atomic<bool> release = false;
        static std::atomic<bool> left = false;
        // The function takes over the only owning pointer, so the weak one expires exactly when
        // the function itself is destroyed.
        auto held = std::make_shared<int>(0);
        const std::weak_ptr<int> watched = held;
        auto stuck = [held = std::move(held)] {
            entered = true;
            while (!release)
                QThread::msleep(5);
            left = true;
            return CStdThread::kAtOnce;
        };
        DebugCapture debug;
        {
            CStdThread thread;
            thread.m_F_n_CreaetThread(std::move(stuck));
            QTRY_VERIFY(entered.load());
            // The worker ignores the stop while it loops, so the close gives up after 100 ms and
            // returns true. The object then looks as if it had no thread.
            QVERIFY(thread.m_F_n_CloseThread(100));
            QCOMPARE(thread.vm_nThreadID(), 0u);
            QCOMPARE(thread.vm_hThread(), std::uintptr_t(0));
            QVERIFY(thread.vm_bStop());
        }
        QCOMPARE(debug.Lines().size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^m_F_n_CloseThread force vm_hThread = 0x[0-9a-f]{8}, TIMEOUT = 100$"))
                     .match(debug.Lines().constFirst())
                     .hasMatch(),
                 qPrintable(debug.Lines().constFirst()));
        // The worker given up on still ends on its own, after its object has
        // gone, and holds what its function holds until then.
        QVERIFY(!watched.expired());
        release = true;
        // The flag is set just before the function returns, and its data is let go a moment later,
        // so the two are awaited one after the other.
        QTRY_VERIFY(left.load());
        QTRY_VERIFY(watched.expired());
    }

    // A thread the system refuses: the error comes back, nothing runs, and
    // the data handed over is let go; the next start works.
    void aThreadTheSystemRefusesIsReported()
    {
        Recorder recorder;
        recorder.result = CStdThread::kAtOnce;
        recorder.clock.start();
        auto keep = std::make_shared<int>(0);
        CStdThread thread;
        DebugCapture debug;
        {
            const NoNewThreads refused;
            // The refusal lasts only for this block; the start after it runs under normal
            // conditions.
            QVERIFY(bool(thread.m_F_n_CreaetThread([keep, call = recorder.Callback()] { return call(); })));
        }
        // Just the test's own pointer is left, so the failed start has not kept its copy of the
        // function.
        QCOMPARE(keep.use_count(), 1L);
        QCOMPARE(thread.vm_hThread(), std::uintptr_t(0));
        QCOMPARE(thread.vm_nThreadID(), 0u);
        QVERIFY(recorder.Calls().empty());
        QVERIFY(debug.Lines().value(0).startsWith(QStringLiteral("m_F_n_CreaetThread error: ")));
        QVERIFY(!thread.m_F_n_CreaetThread([keep, call = recorder.Callback()] { return call(); }));
        QTRY_VERIFY(!recorder.Calls().empty());
        QVERIFY(!thread.m_F_n_CloseThread(3000));
    }

    // Closing with nothing running succeeds, and still leaves the stop flag set.
    void closeWithoutThread()
    {
        CStdThread thread;
        QVERIFY(!thread.m_F_n_CloseThread(1000));
        QVERIFY(thread.vm_bStop());
        QCOMPARE(thread.vm_hThread(), std::uintptr_t(0));
    }

    void creatingAgainStopsTheRunningWorkerFirst()
    {
        Recorder first;
        first.result = CStdThread::Wait(1000);
        first.clock.start();
        Recorder second;
        second.result = CStdThread::kAtOnce;
        second.clock.start();
        CStdThread thread;
        thread.m_F_n_CreaetThread(first.Callback());
        const std::uint32_t firstId = thread.vm_nThreadID();
        // The first worker must have made its call before it is replaced; otherwise it might be
        // stopped before calling at all and the count below would be 0.
        QTRY_COMPARE(first.Calls().size(), size_t(1));  // now in its 1000 ms wait
        thread.m_F_n_CreaetThread(second.Callback());
        QVERIFY(thread.vm_nThreadID() != 0);
        QVERIFY(thread.vm_nThreadID() != firstId);
        // The stop meant for the first worker must not carry over to the second.
        QVERIFY(!thread.vm_bStop());
        QTest::qWait(100);
        // Still one call, so the old worker did not go on beside the new one.
        QCOMPARE(first.Calls().size(), size_t(1));
        QVERIFY(second.Calls().size() > 10);
        QVERIFY(!thread.m_F_n_CloseThread(3000));
    }
};

QTEST_GUILESS_MAIN(TestStdThread)
#include "tst_std_thread.moc"
