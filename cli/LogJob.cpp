#include "cli/LogJob.h"

#include "cli/LogFormat.h"
#include "core/NetworkFailure.h"
#include "core/Session.h"

#include <QCoreApplication>
#include <QDateTime>

#include <chrono>
#include <thread>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(LogJob)
};

} // namespace

void RunLogJob(const DriveJob& job, PortReport& report, const std::function<bool(const QString& lines)>& showLines)
{
    using Clock = std::chrono::steady_clock;
    const CliRequest& request = job.request;
    Session session;
    if (!session.Open(PortSettings{job.portNumber, request.baud, 'N', 8, 1, 1})) {
        const OpenFailure& failure = session.LastFailure();
        if (!failure.remedy.isEmpty())
            report.lines << failure.remedy;
        report.End(OutcomeCode::RefusedPort, failure.reason);
        return;
    }
    ReceivedBytes& received = session.Received();
    ValueStreamReader reader;
    LogFormat format(request.pollJson);
    qint64 position = received.Begin();
    qint64 samples = 0;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(request.seconds);
    bool written = true;
    // A last look after the time is up or the stop came takes what had come by then.
    for (bool last = false; !last && written;) {
        last = job.stop || session.DeviceLost() || (request.seconds > 0 && Clock::now() >= end);
        if (position < received.Begin()) {
            reader.Reset();
            position = received.Begin();
        }
        std::vector<ReceivedBytes::Arrival> arrivals;
        const QByteArray bytes = received.CopyFrom(position, &arrivals);
        position += bytes.size();
        // What was read is no longer needed: a log of hours holds no more than a batch.
        received.DropBefore(position);
        std::vector<ValueStreamReader::Sample> taken;
        reader.Take(bytes, arrivals, QDateTime::currentMSecsSinceEpoch(), &taken);
        QStringList lines;
        for (const ValueStreamReader::Sample& sample : taken)
            lines << format.Lines(sample);
        samples += qint64(taken.size());
        if (!lines.isEmpty())
            written = showLines(lines.join(u'\n'));
        if (!last && written)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    report.outcome = Words::tr("讀了 %1 行，%2 個樣本").arg(reader.Lines()).arg(samples);
    report.json.insert(QStringLiteral("lines"), reader.Lines());
    report.json.insert(QStringLiteral("samples"), samples);
    if (!written) {
        report.End(OutcomeCode::OutputFailed, Words::tr("無法寫入標準輸出，記錄停止；%1").arg(report.outcome));
    } else if (session.DeviceLost()) {
        report.End(OutcomeCode::DeviceLost, Words::tr("%1 已斷線；%2").arg(report.port, report.outcome));
        // A network port says why it went.
        if (const QString why = LostConnectionText(session.Port()); !why.isEmpty())
            report.outcome += Words::tr("；") + why;
    } else if (job.stop && request.seconds > 0)
        report.Worsen(OutcomeCode::Cancelled);
    session.Close();
}
