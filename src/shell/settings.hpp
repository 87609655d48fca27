#pragma once
// The settings' defaults and the report device.

#include <string>

#include "common/settings.hpp"

namespace quorvane::shell {

// The settings the menu starts with, applied right after the defaults: what the
// command line gives.
struct StartSettings {
  common::CategorySwitches IncludeFlags = common::AllCategoriesOn;
  bool PrintValue = true;
  double ValueModifier = 1.0;
};
extern StartSettings StartingSettings;

// Where the printer device is reached: a file, appended to.
extern std::string PrinterPath;

// Every setting to its default; OutFile opened on the printer.
void SetDefaults();

// The settings that StartSettings holds.
void ApplyStartSettings(const StartSettings& settings);

// Switches OutFile between the printer and the console and flips ToConsole.
void ToggleDevice();

// Closes the printer and forgets the settings' streams (tests, program end).
void ResetDevices();

}  // namespace quorvane::shell
