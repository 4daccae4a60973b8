// The screen as an indexed PNG: pixel values are colour numbers, the palette holds what the
// 16 entries show now.
#pragma once

#include <string>

#include "pc/hardware/video/screen.h"

namespace pc {

bool write_snapshot(const Screen& screen, const std::string& path, std::string& error);

}  // namespace pc
