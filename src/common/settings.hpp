#pragma once
// The settings that several subsystems read: which categories may be drawn, the
// value column, the device and the value modifier. The shell sets them (menu and
// command line); everything else only reads them.

#include <array>
#include <string_view>

#include "common/sinks.hpp"

namespace quorvane::common {

inline constexpr int CategoryCount = 8;

using CategorySwitches = std::array<bool, CategoryCount + 1>;  // [1] to [8]; [0] unused

// Every category switched on, as at start-up.
inline constexpr CategorySwitches AllCategoriesOn{false, true, true, true, true, true, true, true, true};

// The files the program uses unless the command line names others.
inline constexpr std::string_view DefaultDataFile = "quorvane.dat";
inline constexpr std::string_view DefaultPrinterPath = "Lpt1";

extern CategorySwitches IncludeFlags;
extern bool PrintValue;
extern bool ToConsole;
extern double ValueModifier;
extern TextSink* OutFile;

// The settings back to their state at program start (tests).
void ResetSettings();

}  // namespace quorvane::common
