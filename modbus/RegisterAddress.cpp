/*
 * Turns an address into a zero-based register number by testing three disjoint ranges.
 */
#include "modbus/RegisterAddress.h"

std::optional<int> RegisterAddress(int address)
{
    if (address >= 0 && address <= 40000)
        return address;
    if (address >= 40001 && address <= 49999)
        return address - 40001;
    if (address >= 400001 && address <= 465536)
        return address - 400001;
    // Negatives, 50000 to 400000, and anything above 465536 end here.
    return std::nullopt;
}
