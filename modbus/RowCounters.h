#pragma once

#include "modbus/ModbusReply.h"

#include <QString>

#include <map>

// What became of a polled row's requests. Every request is counted once, as
// an answer, a time-out (a port that failed or did not open is one: nothing
// answered) or an error, so requests = answers + time-outs + errors.
struct RowCounters {
    long long requests = 0;
    long long answers = 0;
    long long timeouts = 0;
    long long crcErrors = 0;
    long long badAnswers = 0;
    std::map<int, long long> exceptions;  // by code

    void Count(const ModbusReply& reply);
    long long Exceptions() const;
    long long Errors() const { return crcErrors + badAnswers + Exceptions(); }
    // The exceptions by name, "02 不合法的資料位址 ×3"; empty when none came.
    QString ExceptionsText() const;
};
