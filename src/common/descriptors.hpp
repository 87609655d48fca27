#pragma once
// The standard descriptors at start-up.

namespace quorvane::common {

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null (input for 0,
// output for 1 and 2). Called before anything else is opened: a file opened later
// would otherwise take the free number, and what the program writes to standard
// output or error would land in it (a printer report, a data file).
void OpenClosedStandardDescriptors();

}  // namespace quorvane::common
