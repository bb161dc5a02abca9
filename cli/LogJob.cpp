#include "cli/LogJob.h"

#include "cli/LogFormat.h"
#include "core/NetworkFailure.h"
#include "core/Session.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>

#include <chrono>
#include <limits>
#include <thread>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(LogJob)
};

// The received bytes the log holds at most: a port faster than the log can
// write waits in the device, the kernel or the TCP connection, not in the
// memory.
constexpr qsizetype kQueueBytes = qsizetype(256) << 10;
// How much is taken at a time, so that the samples and lines of one batch
// stay small and the time and the stop are looked at between batches.
constexpr qsizetype kBatchBytes = qsizetype(64) << 10;

// The log of one port's received bytes, taken by position.
class StreamLog {
public:
    StreamLog(ReceivedBytes& received, bool json, const std::function<bool(const QString&)>& showLines)
        : m_received(received), m_format(json), m_showLines(showLines), m_position(received.Begin())
    {
    }

    // Takes what came from where the log stands, up to `until` and at most
    // a batch, and shows its lines; the number of bytes taken.
    qsizetype Take(qint64 until)
    {
        if (m_position < m_received.Begin()) {
            m_reader.Reset();
            m_position = m_received.Begin();
        }
        std::vector<ReceivedBytes::Arrival> arrivals;
        const QByteArray bytes = m_received.Copy(m_position, std::min(until, m_position + kBatchBytes), &arrivals);
        m_position += bytes.size();
        // What was read is no longer needed, and its room lets the port read on.
        m_received.DropBefore(m_position);
        std::vector<ValueStreamReader::Sample> taken;
        m_reader.Take(bytes, arrivals, QDateTime::currentMSecsSinceEpoch(), &taken);
        QStringList lines;
        for (const ValueStreamReader::Sample& sample : taken)
            lines << m_format.Lines(sample);
        if (!lines.isEmpty())
            m_written = m_showLines(lines.join(u'\n'));
        return bytes.size();
    }

    qint64 Position() const { return m_position; }
    // False once a batch's lines could not be written: the log stops there.
    bool Written() const { return m_written; }

    // What the log came to, in the record; `notLogged`: the bytes received
    // that it ended without.
    void Report(PortReport& report, qint64 notLogged) const
    {
        report.outcome = Words::tr("讀了 %1 行，%2 個樣本").arg(m_reader.Lines()).arg(m_format.Rows());
        report.json.insert(QStringLiteral("lines"), m_reader.Lines());
        report.json.insert(QStringLiteral("samples"), m_format.Rows());
        report.json.insert(QStringLiteral("series_left_out"), QJsonArray::fromStringList(m_format.LeftOut()));
        report.json.insert(QStringLiteral("bytes_not_logged"), notLogged);
        if (!m_format.LeftOut().isEmpty()) {
            const QString names = m_format.LeftOut().join(QStringLiteral(", ")) +
                                  (m_format.MoreLeftOut() ? QStringLiteral(", …") : QString());
            report.lines << Words::tr("最多 %1 個數列：略過 %2").arg(LogFormat::kMostSeries).arg(names);
        }
        if (notLogged > 0)
            report.lines << Words::tr("結束時還有 %1 個收到的位元組沒有記錄").arg(notLogged);
    }

private:
    ReceivedBytes& m_received;
    ValueStreamReader m_reader;
    LogFormat m_format;
    const std::function<bool(const QString&)>& m_showLines;
    qint64 m_position;
    bool m_written = true;
};

}  // namespace

void RunLogJob(const DriveJob& job, PortReport& report, const std::function<bool(const QString& lines)>& showLines)
{
    using Clock = std::chrono::steady_clock;
    const CliRequest& request = job.request;
    Session session;
    session.Received().SetLimit(kQueueBytes);
    if (!session.Open(PortSettings{job.portNumber, request.baud, 'N', 8, 1, 1})) {
        const OpenFailure& failure = session.LastFailure();
        if (!failure.remedy.isEmpty())
            report.lines << failure.remedy;
        report.End(OutcomeCode::RefusedPort, failure.reason);
        return;
    }
    StreamLog log(session.Received(), request.pollJson, showLines);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(request.seconds);
    // Once the time is up or the stop came, the log takes what had come by
    // then, no more (what the port reads meanwhile is after the end), and of
    // that a batch at most, so that it ends on time: the rest, a queue kept
    // full by a stream faster than the log, is said as not logged. A device
    // gone sends nothing more; what it sent is taken whole.
    qint64 until = std::numeric_limits<qint64>::max();
    qint64 notLogged = 0;
    bool ending = false;
    while (log.Written()) {
        if (!ending && (job.stop || session.DeviceLost() || (request.seconds > 0 && Clock::now() >= end))) {
            ending = true;
            const qint64 received = session.Received().End();
            until = session.DeviceLost() ? received : std::min(received, log.Position() + kBatchBytes);
            notLogged = received - until;
        }
        const qsizetype taken = log.Take(until);
        if (ending && taken == 0)
            break;
        if (taken < kBatchBytes && !ending)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    log.Report(report, notLogged);
    if (!log.Written()) {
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
