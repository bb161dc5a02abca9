#pragma once

#include <QString>

// The tool's version: the program's file version, four numbers.
QString ToolVersion();

// What --version prints: the name, the version and the licence, as the
// window's --version says them.
QString VersionStatement();
