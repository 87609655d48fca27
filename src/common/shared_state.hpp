#pragma once
// The settings and the run state that several subsystems read. The shell sets
// the settings (menu and command line); the report run owns the run state.

#include <array>
#include <cstdint>

#include "common/sinks.hpp"

namespace quorvane::common {

inline constexpr int CategoryCount = 8;

// Settings.
extern std::array<bool, CategoryCount + 1> IncludeFlags;  // [1] to [8]
extern bool PrintValue;
extern bool ToConsole;
extern double ValueModifier;
extern TextSink* OutFile;

// Run state. The counts are 32-bit, so long runs are counted and stopped right.
extern std::int32_t ItemCount;
extern std::int32_t CountTarget;
extern double TotalValue;   // hundreds of gold pieces
extern double ValueTarget;  // gold pieces

// Everything above back to its state at program start (tests).
void ResetSharedState();

}  // namespace quorvane::common
