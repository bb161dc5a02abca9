/*
 * Reads the rows in turn through the master, keeps a state for each, and writes a cycle as a line
 * of comma-separated values. Rows, states and replies share one index. A cycle cut short has fewer
 * replies than rows, and CsvLine leaves the missing columns empty so that the line still fits
 * CsvHeading.
 */
#include "modbus/PollTable.h"

#include "modbus/ModbusMaster.h"

#include <QStringList>

// The states are sized from m_rows, as the parameter is already moved from; m_rows must stay
// declared before m_states.
PollTable::PollTable(QList<PollRow> rows) : m_rows(std::move(rows)), m_states(std::size_t(m_rows.size())) {}

PollCycle PollTable::Poll(ModbusMaster& master, const std::function<bool()>& beforeEach)
{
    PollCycle cycle{QDateTime::currentDateTime(), {}};
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (beforeEach && !beforeEach())
            break;
        const PollRow& row = m_rows[i];
        ModbusReply reply = master.Read(row.id, row.function, row.address, row.count);
        RowState& state = m_states[std::size_t(i)];
        state.counters.Count(reply);
        // A failed request leaves the last good values and their time in place, while the counters
        // and last take in the failure.
        if (reply.Answered()) {
            state.values = reply.values;
            state.answeredAt = std::chrono::steady_clock::now();
        }
        state.last = reply;
        cycle.replies.push_back(std::move(reply));
    }
    return cycle;
}

QString CsvHeading(const QList<PollRow>& rows)
{
    QStringList cells{QStringLiteral("time")};
    for (const PollRow& row : rows) {
        // A row of id 1, function 3 and address 100 with two 32-bit values gives the columns
        // 1/03/100 and 1/03/102.
        for (int i = 0; i < ValueCount(row); ++i)
            cells << QStringLiteral("%1/%2/%3").arg(row.id).arg(row.function, 2, 10, QLatin1Char('0')).arg(ValueAddress(row, i));
    }
    return cells.join(u',');
}

QString CsvLine(const QList<PollRow>& rows, const PollCycle& cycle)
{
    QStringList cells{cycle.began.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ModbusReply* reply = std::size_t(i) < cycle.replies.size() ? &cycle.replies[std::size_t(i)] : nullptr;
        const QStringList values = reply && reply->Answered() ? RowValueTexts(rows[i], reply->values) : QStringList();
        for (int value = 0; value < ValueCount(rows[i]); ++value)
            cells << values.value(value);
    }
    return cells.join(u',');
}
