#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Rows laid out in columns for a terminal, the first row the heading. A
// Chinese character takes two columns of a terminal, so widths are counted
// the way a terminal draws them.
QString TextTable(const QList<QStringList>& rows);

// How many terminal columns a text takes.
int DisplayWidth(const QString& text);
