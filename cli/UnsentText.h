#pragma once

#include "serial/CSerialPortBase.h"

#include <QByteArrayView>
#include <QString>

// Bytes shown in one line of text: printable ASCII as it is, a backslash as
// "\\", CR, LF and tab as "\r", "\n" and "\t", any other byte as "\xNN".
QString VisibleBytes(QByteArrayView bytes);

// One line saying which bytes did not go out; empty when all did.
QString UnsentText(const CSerialPortBase::Unsent& unsent);
