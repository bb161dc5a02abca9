#pragma once

#include "core/OpenFailure.h"
#include "core/PortSettings.h"

#include <QString>

class CSerialPortBase;

// Why a network port did not open, in words: `error` is what the serial port
// gives (an errno, a resolver's EAI_* code, NetworkLink's own codes, EINVAL
// for an address that is not one), `address` the port map's text, `problem`
// how the server broke the protocol when `error` is NetworkLink::kProtocolBroken.
OpenFailure DescribeNetworkFailure(int error, const QString& address, const ProtocolBreak& problem = {});
// Fills in the reason and remedy of a network kind of failure.
OpenFailure WordNetworkFailure(OpenFailure failure);

// Why an open network port went away (its LostError, and for a broken
// protocol what broke), one line; empty while it has not gone, and for a
// port that is no network port.
QString LostConnectionText(const CSerialPortBase& port);

// The settings a network server did not confirm (LineSetting bits), one
// line; empty when it confirmed them all.
QString UnconfirmedSettingsText(const PortSettings& settings, unsigned unconfirmed);
