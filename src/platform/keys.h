// The codes of the PC keyboard that the program tests or that the terminal's keys are read as:
// ordinary characters, and the scan codes of the extended keys, which the keyboard reports as 0
// followed by the scan code.
#pragma once

#include <cstdint>

namespace temporia {

inline constexpr std::uint8_t ExtendedKeyPrefix = 0;

inline constexpr std::uint8_t KeyBackspace = 8;
inline constexpr std::uint8_t KeyEnter = 13;
inline constexpr std::uint8_t KeyEsc = 27;

inline constexpr std::uint8_t ScanF1 = 59;
inline constexpr std::uint8_t ScanF2 = 60;
inline constexpr std::uint8_t ScanF3 = 61;
inline constexpr std::uint8_t ScanF4 = 62;
inline constexpr std::uint8_t ScanF5 = 63;
inline constexpr std::uint8_t ScanF6 = 64;
inline constexpr std::uint8_t ScanF7 = 65;
inline constexpr std::uint8_t ScanF8 = 66;
inline constexpr std::uint8_t ScanF9 = 67;
inline constexpr std::uint8_t ScanF10 = 68;
inline constexpr std::uint8_t ScanHome = 71;
inline constexpr std::uint8_t ScanUp = 72;
inline constexpr std::uint8_t ScanPgUp = 73;
inline constexpr std::uint8_t ScanLeft = 75;
inline constexpr std::uint8_t ScanRight = 77;
inline constexpr std::uint8_t ScanEnd = 79;
inline constexpr std::uint8_t ScanDown = 80;
inline constexpr std::uint8_t ScanPgDn = 81;
inline constexpr std::uint8_t ScanIns = 82;
inline constexpr std::uint8_t ScanDel = 83;
inline constexpr std::uint8_t ScanShiftTab = 15;
inline constexpr std::uint8_t ScanCtrlLeft = 115;
inline constexpr std::uint8_t ScanCtrlRight = 116;
inline constexpr std::uint8_t ScanCtrlEnd = 117;
inline constexpr std::uint8_t ScanCtrlPgDn = 118;
inline constexpr std::uint8_t ScanCtrlHome = 119;
inline constexpr std::uint8_t ScanCtrlPgUp = 132;
// Shift, Ctrl and Alt with F1 to F10 give ten codes each, in the keys' order, as F1 to F10 do.
inline constexpr std::uint8_t ScanShiftF1 = 84;
inline constexpr std::uint8_t ScanCtrlF1 = 94;
inline constexpr std::uint8_t ScanAltF1 = 104;

}  // namespace temporia
