#pragma once
// Every rounding to an integer in the report runtime rounds halves to the even neighbour, the way the
// stored layouts were computed. Use these helpers, never std::round, qRound or lround.
#include <cstdint>

// Nearest integer as a double, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double RoundHalfEvenValue(double value);

// Nearest integer, halves to even. Values outside the 64-bit range saturate; NaN gives 0.
std::int64_t RoundHalfEven(double value);

// The same, for results that must fit a 32-bit field: saturates at the 32-bit limits.
std::int32_t RoundHalfEven32(double value);
