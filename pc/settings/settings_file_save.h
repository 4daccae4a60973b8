// Writing the settings file, which happens only when the user asks (--save-config).
#pragma once

#include <string>

namespace pc {

// Writes text to path, making its folder when missing. The file is written beside it under
// a name of its own and then put in its place, so that a failure leaves the old file whole
// and savers at the same time each put a whole file there. A symbolic link stays and its
// target is replaced; a dangling one gets its target made. A path that leads to anything
// but a regular file (a device, a FIFO, a folder) is refused and left as it is. False with
// the reason in error.
bool save_settings_file(const std::string& path, const std::string& text, std::string& error);

}  // namespace pc
