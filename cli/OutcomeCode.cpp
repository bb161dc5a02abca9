/*
 * Turns an outcome code into its two outward forms: the fixed word for records and the process
 * exit status. Several codes share one status, so the word tells more than the number; the status
 * also serves as the rank by which PortReport and the Modbus poll decide which of two endings is
 * worse.
 */
#include "cli/OutcomeCode.h"

#include "cli/PortReport.h"

using namespace exitcode;

QString CodeName(OutcomeCode code)
{
    // No default label, so a compiler that warns about unhandled enumerators can point at a code
    // added without a word.
    switch (code) {
    case OutcomeCode::Done:
        return QStringLiteral("done");
    case OutcomeCode::Differences:
        return QStringLiteral("differences");
    case OutcomeCode::Unconfirmed:
        return QStringLiteral("unconfirmed");
    case OutcomeCode::Exception:
        return QStringLiteral("exception");
    case OutcomeCode::Usage:
        return QStringLiteral("usage");
    case OutcomeCode::RefusedFile:
        return QStringLiteral("refused-file");
    case OutcomeCode::RefusedPort:
        return QStringLiteral("refused-port");
    case OutcomeCode::NoAnswer:
        return QStringLiteral("no-answer");
    case OutcomeCode::BadAnswer:
        return QStringLiteral("bad-answer");
    case OutcomeCode::DeviceLost:
        return QStringLiteral("device-lost");
    case OutcomeCode::NotSent:
        return QStringLiteral("not-sent");
    case OutcomeCode::OutputFailed:
        return QStringLiteral("output-failed");
    case OutcomeCode::Cancelled:
        return QStringLiteral("cancelled");
    }
    // A value outside the enumeration gives a null string.
    return {};
}

int ExitStatus(OutcomeCode code)
{
    // Changing a status here also changes which code wins in PortReport::Worsen.
    switch (code) {
    case OutcomeCode::Done:
        return kDone;
    case OutcomeCode::Differences:
    case OutcomeCode::Unconfirmed:
    case OutcomeCode::Exception:
        return kDifference;
    case OutcomeCode::Usage:
    case OutcomeCode::RefusedFile:
        return kUsage;
    case OutcomeCode::RefusedPort:
        return kNotOpened;
    case OutcomeCode::NoAnswer:
    case OutcomeCode::BadAnswer:
    case OutcomeCode::DeviceLost:
    case OutcomeCode::NotSent:
        return kNoAnswer;
    case OutcomeCode::OutputFailed:
        return kOutputFailed;
    case OutcomeCode::Cancelled:
        return kInterrupted;
    }
    // A value outside the enumeration must not pass for success.
    return kUsage;
}
