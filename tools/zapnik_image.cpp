// zapnik-image: encode, decode and describe the game's data files.
#include <iostream>
#include <string>
#include <vector>

#include "tools/image_tool.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return zapnik::run_image_tool(args, std::cout, std::cerr);
}
