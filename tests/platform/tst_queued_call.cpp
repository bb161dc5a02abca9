#include "platform/QueuedCall.h"

#include <QTimer>
#include <QtTest>

#include <memory>
#include <thread>
#include <vector>

// Calls handed from a thread of the program's own to a thread's event loop:
// each arrives there, after the ones posted before it, carrying what it was
// given. Under ThreadSanitizer this is also the check that the sanitizer
// sees the hand-over, while the owner's thread queues calls of its own as
// the window does.
class TestQueuedCall : public QObject {
    Q_OBJECT

private slots:
    void callsArriveInOrderOnTheOwnersThread()
    {
        constexpr int kCalls = 5000;
        QObject owner;
        const std::thread::id ownerThread = std::this_thread::get_id();
        QStringList heard;
        std::vector<int> sums;
        bool everyOnTheOwnersThread = true;
        QTimer busy;
        QObject::connect(&busy, &QTimer::timeout, &owner, [&] {
            for (int k = 0; k < 3; ++k)
                QMetaObject::invokeMethod(
                    &owner, [] {}, Qt::QueuedConnection);
        });
        busy.start(0);
        std::thread poster([&] {
            for (int i = 0; i < kCalls; ++i) {
                const QString text = QString::number(i);
                const std::vector<int> values(4, i);
                const std::function<void(int)> note = [&sums, values](int extra) { sums.push_back(values[2] + extra); };
                PostCall(owner, [&, text, note] {
                    everyOnTheOwnersThread = everyOnTheOwnersThread && std::this_thread::get_id() == ownerThread;
                    heard << text;
                    note(1);
                });
            }
        });
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), kCalls, 60000);
        poster.join();
        QVERIFY(everyOnTheOwnersThread);
        QStringList expected;
        std::vector<int> expectedSums;
        for (int i = 0; i < kCalls; ++i) {
            expected << QString::number(i);
            expectedSums.push_back(i + 1);
        }
        QCOMPARE(heard, expected);
        QVERIFY(sums == expectedSums);
    }

    // A call still queued when its owner goes never runs, and lets go of
    // what it carried.
    void aCallWhoseOwnerWentIsDropped()
    {
        auto carried = std::make_shared<int>(7);
        bool ran = false;
        {
            QObject owner;
            std::thread poster([&] { PostCall(owner, [&ran, carried] { ran = *carried == 7; }); });
            poster.join();
            QCOMPARE(carried.use_count(), 2L);
        }
        QCOMPARE(carried.use_count(), 1L);
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }
};

QTEST_GUILESS_MAIN(TestQueuedCall)
#include "tst_queued_call.moc"
