/*
 * Sends each line, unquoted, through Qt's categorized logging, whose rules can switch it off.
 */
#include "platform/DebugOutput.h"

Q_LOGGING_CATEGORY(lcKorvantDebug, "korvant.debug")

void DebugOutput(const QString& line)
{
    qCDebug(lcKorvantDebug).noquote() << line;
}
