// What the window's recording hotkeys share (Ctrl+F6's GIF, Ctrl+F8's video): a press starts
// a recording into the next free zapnik-NNN.EXT of a folder, made when missing, and the user
// is told the same way for each where it goes, where it went, or why not.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "pc/capture/screenshots.h"
#include "util/host_path.h"

namespace pc {

struct HotkeyRecordingWords {
    const char* kind;          // as the messages name it: "GIF", "video"
    const char* kind_capital;  // at a line's start: "GIF", "Video"
    const char* key;           // the key that stops it: "Ctrl+F6"
    const char* extension;     // of its files: "gif"
};

// Told what to show the user.
using SayToUser = std::function<void(const std::string& line)>;

// A recording that could not start, and why.
inline void say_not_recorded(const HotkeyRecordingWords& words, const std::string& error, const SayToUser& say)
{
    std::fprintf(stderr, "zapnik: %s recording failed: %s\n", words.kind, error.c_str());
    say(std::string(words.kind_capital) + " not recorded: " + error);
}

// Starts a Recording into folder through start(name, ended, error), which gives it or null
// with error; ended(ok, why) is told when it ends. Null, said, when it cannot.
template <class Recording, class Start>
std::shared_ptr<Recording> start_hotkey_recording(const HotkeyRecordingWords& words, const std::string& folder,
                                                  const SayToUser& say, Start start)
{
    std::error_code ec;
    std::filesystem::create_directories(host_path(folder), ec);
    if (ec) {
        say_not_recorded(words, "cannot make the folder " + folder + ": " + ec.message(), say);
        return nullptr;
    }
    const std::string name = next_screenshot_name(folder, words.extension);
    std::string error;
    std::shared_ptr<Recording> recording = start(
        name,
        [words, say, name](bool ok, const std::string& why) {
            if (ok) std::fprintf(stderr, "zapnik: %s %s\n", words.kind, name.c_str());
            else std::fprintf(stderr, "zapnik: %s %s not complete: %s\n", words.kind, name.c_str(), why.c_str());
            say(std::string(words.kind_capital) + (ok ? " saved: " + name : " not complete: " + why));
        },
        error);
    if (!recording) {
        say_not_recorded(words, error, say);
        return nullptr;
    }
    std::fprintf(stderr, "zapnik: recording %s %s\n", words.kind, name.c_str());
    say("Recording " + std::string(words.kind) + " (" + words.key + " stops): " + name);
    return recording;
}

}  // namespace pc
