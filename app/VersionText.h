#pragma once

#include <QString>

// The program's file version, four decimal numbers joined by dots.
QString GetVersionText();
