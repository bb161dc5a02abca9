#pragma once

#include "modbus/ModbusReply.h"
#include "modbus/PollRow.h"
#include "modbus/RowCounters.h"

#include <QDateTime>
#include <QList>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class ModbusMaster;

// What became of one polled row: its counters, the outcome of its last
// request, and the values of its last answer with the time they came.
struct RowState {
    RowCounters counters;
    ModbusReply last;
    std::vector<std::uint16_t> values;
    std::optional<std::chrono::steady_clock::time_point> answeredAt;
};

// One round of requests, a request for each row in turn: when it began, and
// each row's reply.
struct PollCycle {
    QDateTime began;
    std::vector<ModbusReply> replies;
};

// The rows a poll reads, each checked (RowProblem) before it gets here, and
// their states.
class PollTable {
public:
    explicit PollTable(QList<PollRow> rows);

    // One request for each row, one after the other. `beforeEach` runs
    // before each of them (the window's writes go out there); when it
    // answers false the cycle ends there, its other rows not asked.
    PollCycle Poll(ModbusMaster& master, const std::function<bool()>& beforeEach = {});

    const QList<PollRow>& Rows() const { return m_rows; }
    const std::vector<RowState>& States() const { return m_states; }

private:
    QList<PollRow> m_rows;
    std::vector<RowState> m_states;
};

// The log of a poll as comma-separated values: a heading, then a line for
// each cycle, its time with milliseconds and a column for each value of
// each row (a row that was not answered leaves its columns empty).
QString CsvHeading(const QList<PollRow>& rows);
QString CsvLine(const QList<PollRow>& rows, const PollCycle& cycle);
