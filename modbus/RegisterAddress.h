#pragma once

#include <optional>

// The holding register an address on the Modbus page stands for:
//   40001 to 49999     registers 0 to 9998 (the five-digit 4xxxx form)
//   400001 to 465536   registers 0 to 65535 (the six-digit form)
//   0 to 40000         the register with that number
// Anything else stands for no register.
std::optional<int> RegisterAddress(int address);
