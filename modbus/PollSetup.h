#pragma once

#include "modbus/ModbusLink.h"
#include "modbus/PollRow.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What the master window keeps between runs and saves to a file: the
// connection, the period of the poll and the rows of its table.
struct PollSetup {
    ModbusLink link;
    int periodMs = 1000;
    QList<PollRow> rows;

    bool operator==(const PollSetup&) const = default;
};

inline constexpr int kLongestPeriodMs = 3'600'000;
inline constexpr int kMostRows = 100;

// The setup as JSON text.
QByteArray SetupJson(const PollSetup& setup);
// A setup read from JSON text; nothing, and in `why` the reason, for a text
// that is not one. A row is taken as it is written, also when it cannot be
// polled (RowProblem says why); a value of the wrong kind, an unknown
// format or too many rows refuse the whole text.
std::optional<PollSetup> ReadSetup(const QByteArray& json, QString* why);
