#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// How one request of the master ended.
enum class ModbusOutcome {
    Answered,      // the device answered as asked
    Exception,     // the device answered with an exception (see ExceptionName)
    TimedOut,      // no answer within the time limit
    BadCrc,        // an answer whose CRC is wrong
    BadAnswer,     // an answer that is not one to the request (another id, function or length)
    PortFailed,    // the port or connection failed under the request, or could not be opened for it
};

struct ModbusReply {
    ModbusOutcome outcome = ModbusOutcome::TimedOut;
    int exception = 0;  // the exception code, for Exception
    int error = 0;      // the system's error number, for PortFailed
    // What a read brought: registers, or coils and inputs as 0 and 1.
    std::vector<std::uint16_t> values;

    bool Answered() const { return outcome == ModbusOutcome::Answered; }
    // The device is there: it answered, also with an exception.
    bool DeviceAnswered() const { return outcome == ModbusOutcome::Answered || outcome == ModbusOutcome::Exception; }
};

// The name of an exception code ("不合法的資料位址" for 02, ...).
QString ExceptionName(int code);
// How a request ended, in words: "例外 02：不合法的資料位址", "逾時", ...
QString OutcomeText(const ModbusReply& reply);
