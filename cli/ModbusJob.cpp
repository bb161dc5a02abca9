/*
 * Runs one Modbus command on one port and leaves its result in the caller's PortReport.
 * RunModbusJob opens a ModbusMaster from the job's settings and hands it to Read, Write, Scan or
 * Poll, which share that one open connection. Each of them turns the replies into report lines,
 * JSON fields and an outcome; CodeFor maps a reply to the outcome code, and Fail ends a read or a
 * write that got no usable answer. Poll also streams its lines through the callback while it runs.
 * The job's stop flag is looked at during the open, the scan and the poll.
 */
#include "cli/ModbusJob.h"

#include "core/OpenFailure.h"
#include "modbus/BusScan.h"
#include "modbus/ModbusMaster.h"
#include "modbus/PollTable.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <optional>
#include <thread>

namespace {

// This file's texts, in the program's language.
struct Words {
    // Gives Words a static tr() whose translation context is "ModbusJob", so free functions can
    // translate without a QObject.
    Q_DECLARE_TR_FUNCTIONS(ModbusJob)
};

// An answer is done; an exception is a device that answered and refused; no
// answer, a broken one or a port that failed under the request is none.
OutcomeCode CodeFor(const ModbusReply& reply)
{
    switch (reply.outcome) {
    case ModbusOutcome::Answered:
        return OutcomeCode::Done;
    case ModbusOutcome::Exception:
        return OutcomeCode::Exception;
    case ModbusOutcome::TimedOut:
        return OutcomeCode::NoAnswer;
    case ModbusOutcome::BadCrc:
    case ModbusOutcome::BadAnswer:
        return OutcomeCode::BadAnswer;
    case ModbusOutcome::PortFailed:
        return OutcomeCode::DeviceLost;
    }
    // Reached only by a value outside the enumeration; it then counts as no answer rather than as
    // success.
    return OutcomeCode::NoAnswer;
}

// Fields of ModbusLink that are not set here keep the defaults of its own definition.
ModbusLink LinkFor(const DriveJob& job)
{
    const CliRequest& request = job.request;
    ModbusLink link;
    link.port = job.portNumber;
    link.baud = request.baud;
    link.parity = request.parity;
    link.dataBits = request.dataBits;
    link.stopBits = request.stopBits;
    link.responseMs = request.timeoutMs;
    return link;
}

// Numbers as JSON numbers; hex and binary as their texts.
QJsonValue ValueJson(const PollRow& row, const QString& text)
{
    // The format counts only for register functions: a row with a bit function gives numbers even
    // when its format says Hex or Binary.
    if (!IsBitFunction(row.function) && (row.format == ValueFormat::Hex || row.format == ValueFormat::Binary))
        return text;
    return text.toDouble();
}

// Built from the same RowValueTexts as the printed lines of a read, so the JSON and the lines
// agree in number and order of values.
QJsonArray ValuesJson(const PollRow& row, const std::vector<std::uint16_t>& values)
{
    QJsonArray array;
    for (const QString& text : RowValueTexts(row, values))
        array.append(ValueJson(row, text));
    return array;
}

QJsonObject RowJson(const PollRow& row)
{
    return {{QStringLiteral("id"), row.id},
            {QStringLiteral("function"), row.function},
            {QStringLiteral("address"), row.address},
            {QStringLiteral("count"), row.count},
            {QStringLiteral("format"), FormatName(row.format)}};
}

// Adds to report.json instead of replacing it, so the request fields the caller stored beforehand
// stay in the record. The exception number goes in only when the device sent one.
void Fail(PortReport& report, const ModbusReply& reply)
{
    report.End(CodeFor(reply), OutcomeText(reply));
    if (reply.outcome == ModbusOutcome::Exception)
        report.json.insert(QStringLiteral("exception"), reply.exception);
}

void Read(ModbusMaster& master, const PollRow& row, PortReport& report)
{
    const ModbusReply reply = master.Read(row.id, row.function, row.address, row.count);
    // Set before the reply is looked at, so that the record of a failed read still says what was
    // asked. It replaces the whole object, so anything inserted earlier would be lost.
    report.json = RowJson(row);
    if (!reply.Answered())
        return Fail(report, reply);
    const QStringList texts = RowValueTexts(row, reply.values);
    for (int i = 0; i < texts.size(); ++i)
        report.lines << QStringLiteral("%1 %2").arg(ValueAddress(row, i)).arg(texts[i]);
    report.json.insert(QStringLiteral("values"), ValuesJson(row, reply.values));
    QJsonArray raw;
    for (const std::uint16_t value : reply.values)
        raw.append(value);
    // The values as they came in the reply, before the row's format is applied; "values" holds the
    // same data formatted.
    report.json.insert(QStringLiteral("registers"), raw);
    // The count is that of the formatted values, not of the registers asked for. The function is
    // padded to two decimal digits: 3 shows as "03".
    report.outcome =
        Words::tr("已讀取 %1 個值（功能 %2）").arg(texts.size()).arg(row.function, 2, 10, QLatin1Char('0'));
}

void Write(ModbusMaster& master, const CliRequest& request, PortReport& report)
{
    QString why;
    // The request is built and checked before anything goes to the device: when BuildWrite gives
    // nothing, the run ends as a usage error with its reason and no write is sent.
    const std::optional<ModbusWrite> write =
        BuildWrite(request.row.id, request.address, request.coils, request.values, request.row.format, request.multiple, &why);
    if (!write) {
        report.End(OutcomeCode::Usage, why);
        return;
    }
    const ModbusReply reply = master.Write(*write);
    // Taken from the built write, not from the command line, so the record shows what was really
    // requested. It is filled in before the reply is checked, so a refused or unanswered write is
    // recorded too.
    report.json.insert(QStringLiteral("id"), write->id);
    report.json.insert(QStringLiteral("function"), write->Function());
    report.json.insert(QStringLiteral("address"), write->address);
    report.json.insert(QStringLiteral("count"), int(write->values.size()));
    if (!reply.Answered())
        return Fail(report, reply);
    report.outcome = Words::tr("已寫入 %1 個%2（功能 %3），裝置已確認")
                         .arg(write->values.size())
                         .arg(write->coils ? Words::tr("線圈") : Words::tr("暫存器"))
                         .arg(write->Function(), 2, 10, QLatin1Char('0'));
}

void Scan(ModbusMaster& master, const DriveJob& job, PortReport& report)
{
    const CliRequest& request = job.request;
    const BusScan scan{request.scanFrom, request.scanTo, std::chrono::milliseconds(request.limitMs)};
    // Blocks until the scan ends by itself, by the stop or by a failed port; in each case `found`
    // holds the IDs that answered up to then.
    const BusScan::Found found = scan.Run(master, job.stop);
    QJsonArray ids;
    QStringList listed;
    for (const int id : found.ids) {
        ids.append(id);
        listed << QString::number(id);
        report.lines << QString::number(id);
    }
    report.json.insert(QStringLiteral("ids"), ids);
    report.json.insert(QStringLiteral("scanned"), found.scanned);
    // The order matters: a scan cut short may also have found no ID, and must not be reported as a
    // full range without an answer. The IDs found before the break are already in the lines and
    // the JSON.
    if (found.portFailed) {
        report.End(OutcomeCode::DeviceLost, Words::tr("%1 已斷線（%2）；問了 %3 個 ID")
                                                .arg(report.port, OutcomeText(*found.portFailed))
                                                .arg(found.scanned));
    } else if (found.cancelled) {
        report.End(OutcomeCode::Cancelled, Words::tr("掃描被中斷（問了 %1 個 ID）").arg(found.scanned));
    } else if (found.ids.empty()) {
        report.End(OutcomeCode::NoAnswer, Words::tr("ID %1 到 %2 沒有裝置回應").arg(scan.first).arg(scan.last));
    } else {
        report.outcome = Words::tr("ID %1 到 %2 有 %3 個裝置回應：%4")
                             .arg(scan.first)
                             .arg(scan.last)
                             .arg(found.ids.size())
                             .arg(listed.join(QStringLiteral(", ")));
    }
}

// Pairs rows and replies by position, and stops at the shorter of the two, since a cycle that was
// cut short has fewer replies than rows.
QJsonObject CycleJson(const QList<PollRow>& rows, const PollCycle& cycle)
{
    QJsonArray array;
    for (qsizetype i = 0; i < rows.size() && std::size_t(i) < cycle.replies.size(); ++i) {
        const ModbusReply& reply = cycle.replies[std::size_t(i)];
        QJsonObject row = RowJson(rows[i]);
        // Each row carries its outcome text; "values" is absent, not empty, when the row was not
        // answered.
        row.insert(QStringLiteral("outcome"), OutcomeText(reply));
        if (reply.Answered())
            row.insert(QStringLiteral("values"), ValuesJson(rows[i], reply.values));
        array.append(row);
    }
    return {{QStringLiteral("time"), cycle.began.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))},
            {QStringLiteral("rows"), array}};
}

QJsonObject CountersJson(const PollRow& row, const RowCounters& counters)
{
    QJsonObject exceptions;
    // JSON keys must be text, so the exception code becomes a string: code 2 seen three times
    // gives {"2": 3}.
    for (const auto& [code, times] : counters.exceptions)
        exceptions.insert(QString::number(code), times);
    QJsonObject object = RowJson(row);
    object.insert(QStringLiteral("requests"), counters.requests);
    object.insert(QStringLiteral("answers"), counters.answers);
    object.insert(QStringLiteral("timeouts"), counters.timeouts);
    object.insert(QStringLiteral("crcErrors"), counters.crcErrors);
    object.insert(QStringLiteral("badAnswers"), counters.badAnswers);
    object.insert(QStringLiteral("exceptions"), exceptions);
    return object;
}

// Waits until `when`, looking at the stop every 20 ms.
void WaitUntil(std::chrono::steady_clock::time_point when, const std::atomic<bool>& stop)
{
    // The last sleep is shortened to what is left: with 5 ms to go it sleeps 5 ms, not 20. If
    // `when` passes between the two looks at the clock, the length is negative and sleep_for
    // returns at once.
    while (!stop && std::chrono::steady_clock::now() < when)
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(when - std::chrono::steady_clock::now(),
                                                                                  std::chrono::milliseconds(20)));
}

void Poll(ModbusMaster& master, const DriveJob& job, PortReport& report,
          const std::function<bool(const QString&)>& showLine)
{
    using Clock = std::chrono::steady_clock;
    const CliRequest& request = job.request;
    PollTable table(request.rows);
    // Only CSV has a heading. If it cannot be written the loop never starts, and the report says
    // so with zero polls.
    bool written = request.pollJson || showLine(CsvHeading(table.Rows()));
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::seconds(request.seconds);
    Clock::time_point next = start;
    int polls = 0;
    OutcomeCode worst = OutcomeCode::Done;
    std::optional<ModbusReply> lost;
    // A poll count, when given, decides alone and the seconds are ignored; otherwise the time
    // decides.
    while (written && !job.stop && (request.polls > 0 ? polls < request.polls : Clock::now() < end)) {
        WaitUntil(next, job.stop);
        // Looked at again because the stop or the end may have come during the wait. With a period
        // of 1000 ms and 3 seconds, cycles start at about 0, 1000 and 2000 ms; the wait for 3000
        // reaches the end, so no fourth cycle starts.
        if (job.stop || (request.polls == 0 && Clock::now() >= end))
            break;
        const Clock::time_point began = Clock::now();
        // A port that failed under a request ends the poll there, its cycle
        // unfinished: the device is gone, and opening it again for every
        // further request would only wait (a network server) or fail the same way.
        const PollCycle cycle = table.Poll(master, [&] { return !job.stop && master.IsOpen(); });
        // The last reply is enough to look at: the callback ends the cycle once the port is no
        // longer open, so a failed request is the last one.
        if (!cycle.replies.empty() && cycle.replies.back().outcome == ModbusOutcome::PortFailed) {
            lost = cycle.replies.back();
            break;
        }
        // A cycle with fewer replies than rows was interrupted; it is neither counted in `polls`
        // nor shown.
        if (cycle.replies.size() != std::size_t(table.Rows().size()))
            break;
        ++polls;
        for (const ModbusReply& reply : cycle.replies) {
            // Ranked by exit status, and only a strictly higher one replaces the worst so far:
            // after a NoAnswer (4), a BadAnswer (4) changes nothing.
            if (ExitStatus(CodeFor(reply)) > ExitStatus(worst))
                worst = CodeFor(reply);
        }
        written = showLine(
            request.pollJson
                ? QString::fromUtf8(QJsonDocument(CycleJson(table.Rows(), cycle)).toJson(QJsonDocument::Compact))
                : CsvLine(table.Rows(), cycle));
        // Periods run from start to start. With 1000 ms, a cycle that took 300 ms is followed by a
        // wait of 700; one that took 1500 ms is followed at once, and missed periods are not made
        // up for.
        next = std::max(began + std::chrono::milliseconds(request.periodMs), Clock::now());
    }
    QJsonArray rows;
    long long requests = 0;
    long long answers = 0;
    for (qsizetype i = 0; i < table.Rows().size(); ++i) {
        // States() runs parallel to Rows(), so the same index gives a row and its counters.
        const RowCounters& counters = table.States()[std::size_t(i)].counters;
        rows.append(CountersJson(table.Rows()[i], counters));
        requests += counters.requests;
        answers += counters.answers;
    }
    report.json.insert(QStringLiteral("polls"), polls);
    report.json.insert(QStringLiteral("rows"), rows);
    const QString counted = Words::tr("輪詢 %1 次：%2 個要求，%3 個回應").arg(polls).arg(requests).arg(answers);
    // Failed output comes first, then a lost port, then the stop; only a poll that ended on its
    // own terms gets the worst code of its replies.
    if (!written)
        report.End(OutcomeCode::OutputFailed, Words::tr("無法寫入標準輸出，輪詢停止；%1").arg(counted));
    else if (lost)
        report.End(OutcomeCode::DeviceLost, Words::tr("%1 已斷線（%2）；%3").arg(report.port, OutcomeText(*lost), counted));
    else
        report.End(job.stop ? OutcomeCode::Cancelled : worst, counted);
}

}  // namespace

void RunModbusJob(const DriveJob& job, PortReport& report, const std::function<bool(const QString& line)>& showLine)
{
    ModbusMaster master;
    // Has to be set before Open, so that a stop can end an open that is still waiting. The lambda
    // holds `job` by reference, which outlives `master`.
    master.SetOpenPump([&job] { return !job.stop; });
    if (const int error = master.Open(LinkFor(job))) {
        const OpenFailure failure = DescribeOpenFailure(error, job.target.device, master.OpenProblem());
        // An open that failed after the stop came is reported as cancelled, not as a port that
        // refused.
        report.End(job.stop ? OutcomeCode::Cancelled : OutcomeCode::RefusedPort, failure.reason);
        if (!failure.remedy.isEmpty())
            report.lines << failure.remedy;
        return;
    }
    switch (job.request.command) {
    case CliCommand::ModbusRead:
        Read(master, job.request.row, report);
        break;
    case CliCommand::ModbusWrite:
        Write(master, job.request, report);
        break;
    case CliCommand::ModbusScan:
        Scan(master, job, report);
        break;
    case CliCommand::ModbusPoll:
        Poll(master, job, report, showLine);
        break;
    // A command that is not a Modbus one leaves the report as it was, after the port has been
    // opened.
    default:
        break;
    }
}
