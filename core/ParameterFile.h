#pragma once

#include <QByteArray>

// The parameter block of a parameter file (a saved upload, say, with other
// text around it): from its "{" line to its "}" line, keeping only the
// parameters the drive takes from a file (1 to 51, 66 and 76; the number is
// read from a line's third character on), each line ended by CR LF. CR LF and
// LF files give the same block. The bytes are kept as they are.
QByteArray ParameterBlockFromFile(const QByteArray& file);

// Whether the download takes parameter n from a file (1 to 51, 66 and 76);
// the drive keeps the others as they are.
bool IsDownloadedParameter(int number);
