#pragma once

#include <QString>

// The drive's command language is bytes, and a character of the command line
// goes out as the byte of its code, which only U+0000 to U+00FF have: any
// other would leave its low byte alone on the line ("中" as "-"). The reason
// the first other character of `text` (given as `what`: TEXT, --expect) is
// refused; empty when there is none.
QString ByteCharacterProblem(const QString& text, const QString& what);
