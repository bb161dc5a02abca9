#pragma once

#include <QByteArrayView>
#include <QString>

// The verdict on a firmware file before any of it goes to the drive.
struct IntelHexCheck {
    bool ok = false;
    int line = 0;     // 1-based number of the first bad line; 0 when ok or when the fault is the file as a whole
    QString problem;  // what is wrong, for the technician, naming the line
    int records = 0;  // records up to and including the end record; the file's progress total when ok
};

// Checks a whole Intel-HEX file. Each line ends with LF or CR LF (the last
// one may have no line end) and is one record: ':' and an even number of hex
// digits in either case, nothing else, not even blanks. The byte count must
// match the data, the type must be 00 to 05 with the data length its type
// demands, and the checksum must be right. Empty lines are refused before the
// end record, since the loader would be sent a line it does not expect; after
// the end record only empty lines may follow.
IntelHexCheck CheckIntelHex(QByteArrayView file);
