/*
 * Turns the version macro into a QString at compile time.
 */
#include "app/VersionText.h"

#include "Version.h"

QString GetVersionText()
{
    return QStringLiteral(KORVANT_VERSION_TEXT);
}
