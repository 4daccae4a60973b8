// What the program prints before play, as a terminal receives it.
#pragma once

#include <string>

const std::string kTitle =
    "\r\n\r\nZapnik  Version 1.0  by the Zapnik developers, 2026"
    "\r\n        Press any key to begin, then"
    "\r\n           Press any key to exit!";
