// The command line read as the program reads it, given its arguments (without the program's
// name) and an environment to look settings up in: each setting as given (read), or the
// run's settings as every main decides them (decide).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pc/settings/run_settings.h"

namespace command_line_read {

using Env = std::map<std::string, std::string>;

template <typename Reader>
pc::CommandLine with_args(Reader reader, std::vector<std::string> args, const Env& env)
{
    args.insert(args.begin(), "zapnik");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    return reader(static_cast<int>(argv.size()), argv.data(), [&](const char* name) {
        const auto it = env.find(name);
        return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
}

inline pc::CommandLine read(std::vector<std::string> args, const Env& env = {})
{
    return with_args([](int argc, const char* const* argv,
                        const pc::Lookup& e) { return pc::read_command_line(argc, argv, e); },
                     std::move(args), env);
}

inline pc::CommandLine decide(std::vector<std::string> args, const Env& env = {})
{
    return with_args([](int argc, const char* const* argv,
                        const pc::Lookup& e) { return pc::decide_settings(argc, argv, e); },
                     std::move(args), env);
}

}  // namespace command_line_read
