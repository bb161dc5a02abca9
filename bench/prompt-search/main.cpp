// What a wait for a prompt costs against how much the session holds: N
// megabytes of a drive's stream arrive and a first look takes them in (a
// dialogue's earlier waits would have, as they came); then a dialogue waits
// a second (ten looks) for a prompt that does not come while the stream goes
// on at 92,160 bytes a second. The program prints the CPU time the waiting
// thread spent in that wait, and per look, beside what one search of every
// byte held costs (what each wait cost when its first look read the whole
// buffer). Flat is the goal: a wait costs what arrived meanwhile, not what
// is held.

#include "BenchEnvironment.h"
#include "core/Dialogue.h"
#include "core/DialogueRunner.h"
#include "core/Session.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <time.h>

namespace {

double ThreadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

QByteArray StreamOf(qsizetype size)
{
    QByteArray stream;
    stream.reserve(size);
    for (int line = 0; stream.size() < size; ++line)
        stream += "pos:" + QByteArray::number(line * 7) + ",vel:" + QByteArray::number(line % 300) + "\r\n";
    stream.truncate(size);
    return stream;
}

// A host's sleeps, with the time spent looking counted apart: the looks are
// what runs between two slices.
void Measure(qsizetype heldMegabytes)
{
    Session session;
    const QByteArray held = StreamOf(heldMegabytes << 20);
    for (qsizetype at = 0; at < held.size(); at += 1 << 20)
        session.Received().Append(QByteArrayView(held).sliced(at, std::min<qsizetype>(1 << 20, held.size() - at)));

    std::atomic<bool> streaming{true};
    std::thread stream([&] {
        // 92,160 bytes a second, in the pieces a reader takes every 20 ms.
        const QByteArray piece = StreamOf(92160 / 50);
        auto next = std::chrono::steady_clock::now();
        while (streaming) {
            session.Received().Append(piece);
            next += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(next);
        }
    });

    const double wholeStart = ThreadCpuMicroseconds();
    const bool anywhere = session.Received().Contains("Download Finished");
    const double whole = ThreadCpuMicroseconds() - wholeStart;

    double caughtUp = 0;
    double waited = 0;
    DialogueRunner runner(session);
    DialogueRunner::Request request;
    request.job = [&](DialogueHost& host) {
        Dialogue dialogue(session, host);
        bool found = false;
        // The wait's own sleeps cost nothing of the thread's time.
        double start = ThreadCpuMicroseconds();
        dialogue.Await("Download Finished", 0, &found);
        caughtUp = ThreadCpuMicroseconds() - start;
        start = ThreadCpuMicroseconds();
        dialogue.Await("Download Finished", 900, &found);
        waited = ThreadCpuMicroseconds() - start;
        return found ? DialogueEnding::Confirmed : DialogueEnding::Unconfirmed;
    };
    runner.Run(request);
    streaming = false;
    stream.join();
    std::printf("held %4lld MB | a wait (10 looks) %8.1f us, %7.1f us a look | a search of everything held %10.1f us | "
                "the look that took the %lld MB in %10.1f us%s\n",
                qlonglong(heldMegabytes), waited, waited / 10, whole, qlonglong(heldMegabytes), caughtUp,
                anywhere ? " (found!)" : "");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareBenchmarkEnvironment();
    QCoreApplication app(argc, argv);
    std::printf("prompt-search: the cost of a wait against the bytes the session holds, a 92,160 B/s stream going on\n");
    for (const qsizetype megabytes : {0, 1, 16, 64, 256})
        Measure(megabytes);
    return 0;
}
