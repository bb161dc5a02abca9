#pragma once

#include <QByteArray>
#include <QString>

// The parameter block of a parameter file (a saved upload, say, with other
// text around it): from its "{" line to its "}" line, keeping only the
// parameters the drive takes from a file (1 to 51, 66 and 76; the number is
// read from a line's third character on), each line ended by CR LF. CR LF and
// LF files give the same block. The bytes are kept as they are.
QByteArray ParameterBlockFromFile(const QByteArray& file);

// Whether the download takes parameter n from a file (1 to 51, 66 and 76);
// the drive keeps the others as they are.
bool IsDownloadedParameter(int number);
// What a comparison says beside a parameter the download does not write;
// empty for the others.
QString DownloadNote(int number);
// The ending of a save of the drive's parameters to a file.
QString SavedParametersText(qsizetype count, const QString& path);
