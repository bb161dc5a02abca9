#pragma once

#include <QByteArrayView>
#include <QString>

// Whether a file may go to the drive as its program. The download ends with
// "SAVE P", which stores whatever arrived over the program the drive holds:
// a file without a single line to send would store an empty program, and one
// that is not text (NUL or other control bytes) is no program at all.
struct ProgramFileCheck {
    bool ok = false;
    QString problem;  // why not, naming the line where there is one
};
ProgramFileCheck CheckProgramFile(QByteArrayView file);
