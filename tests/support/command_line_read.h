// The command line read as the program reads it, given its arguments (without the program's
// name) and an environment to look settings up in.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pc/settings/command_line.h"

namespace command_line_read {

using Env = std::map<std::string, std::string>;

inline pc::CommandLine read(std::vector<std::string> args, const Env& env = {})
{
    args.insert(args.begin(), "zapnik");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    return pc::read_command_line(static_cast<int>(argv.size()), argv.data(), [&](const char* name) {
        const auto it = env.find(name);
        return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
}

}  // namespace command_line_read
