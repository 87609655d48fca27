#pragma once
// The settings' defaults and the report device.

#include <string>

#include "common/settings.hpp"
#include "report/run_settings.hpp"
#include "shell/options.hpp"

namespace quorvane::shell {

// The menu's settings, which options 1 to 9 and 11 change and every run from
// the menu takes (with its count or value).
extern report::RunSettings MenuSettings;

// The settings the menu starts with, applied right after the defaults: what the
// command line gives.
extern report::RunSettings StartingSettings;

// Where the printer device is reached: a file, appended to.
extern std::string PrinterPath;

// What a run starts from, as the command line gives it: the data file (none named:
// loading looks for the default file in the current and the data folders), the
// printer, the seed and the starting settings.
void StartFrom(const CommandLine& line);

// Every setting to its default; OutFile opened on the printer.
void SetDefaults();

// The menu's settings (switches, value column, modifier) from these.
void ApplyStartSettings(const report::RunSettings& settings);

// Switches OutFile between the printer and the console and flips ToConsole.
void ToggleDevice();

// Closes the printer and forgets the settings' streams (tests, program end).
void ResetDevices();

}  // namespace quorvane::shell
