/*
 * Builds the --version text around a version fixed at compile time.
 */
#include "cli/ToolVersion.h"

#include "Version.h"

QString ToolVersion()
{
    // KORVANT_VERSION_TEXT has to be a string literal, as QStringLiteral lays out its data at
    // compile time.
    return QStringLiteral(KORVANT_VERSION_TEXT);
}

QString VersionStatement()
{
    return QStringLiteral("korvant-cli (KORVANT設定器) %1\n"
                          "License: GPL-3.0-or-later, the GNU General Public License version 3 or later\n"
                          "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n")
        .arg(ToolVersion());
}
