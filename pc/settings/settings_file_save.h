// Writing the settings file, which happens only when the user asks (--save-config).
#pragma once

#include <string>

namespace pc {

// Writes text to path, making its folder when missing. The file is written beside it and
// then put in its place, so that a failure leaves the old file whole; a symbolic link
// stays and its target is replaced. False with the reason in error.
bool save_settings_file(const std::string& path, const std::string& text, std::string& error);

}  // namespace pc
