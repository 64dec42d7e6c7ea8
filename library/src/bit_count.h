// The number of set bits of every byte value, fixed at compile time: the row passes of the
// peeling count a row one byte at a time with it.
#ifndef TRIMORA_BIT_COUNT_H
#define TRIMORA_BIT_COUNT_H

#include <array>
#include <cstdint>

constexpr std::array<uint8_t, 256> MakeBitCountTable() {
    std::array<uint8_t, 256> table{};
    for (unsigned value = 1; value < 256; ++value)
        table[value] = static_cast<uint8_t>((value & 1u) + table[value >> 1]);
    return table;
}

inline constexpr std::array<uint8_t, 256> kBitCount = MakeBitCountTable();

static_assert(kBitCount[0x00] == 0 && kBitCount[0x81] == 2 && kBitCount[0xFF] == 8);

#endif
