#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The drive's parameters as a list: what a parameter file or an upload holds,
// read strictly, so that a file that is not one is refused with its reason
// rather than half read.

struct DriveParameter {
    int number;
    QByteArray value;

    bool operator==(const DriveParameter&) const = default;
};

struct ParameterListReading {
    bool ok = false;
    QList<DriveParameter> parameters;  // in the order of the block
    int line = 0;                      // the first bad line (1-based); 0 for the file as a whole
    QString problem;                   // why the text holds no parameter list
};

// The block of a text (a saved upload, a capture of the receive view, the
// drive's answer): from its first "{" line to the "}" line after it, CR LF or
// LF line ends. Text around the block is left alone. Inside it, every line
// that is not empty is "PN<n>=<value>", n from 1 to 999 and each number once,
// the value one or more printable characters. A text with NUL or other
// control bytes is refused as binary.
ParameterListReading ReadParameterList(QByteArrayView text);

// The drive's answer to "ULC" read as its parameters: as above, and a block
// without a single parameter is refused too. No drive has none; kept in a
// file, such a block would restore nothing.
ParameterListReading ReadDriveParameters(QByteArrayView block);

// The block as the drive sends it: "{", one "PN<n>=<value>" line each, "}",
// every line ended by CR LF. Read back, it gives the same list.
QByteArray ParameterBlockText(const QList<DriveParameter>& parameters);

// One parameter that differs between the drive and a file.
struct ParameterDifference {
    int number;
    QString names;      // the pages' settings of the characters that differ; may be empty
    QByteArray drive;   // empty when the drive has no such parameter
    QByteArray file;
};

// Every parameter of `file` whose value on the drive differs (or that the
// drive lacks), in the file's order.
QList<ParameterDifference> CompareParameters(const QList<DriveParameter>& drive, const QList<DriveParameter>& file);
