// A line for each service call the program makes, written as it happens so that a run that
// dies keeps its trace; a line is in the file whole or not at all, so a trace that the disk
// has no room for ends with its last whole line.
#pragma once

#include <string>

#include "util/streamed_file.h"

namespace pc {

class Trace {
public:
    // Opens (truncates) the file without blocking; false with the reason in error. Messages
    // call it name (as the user gave it: "--trace", "ZAPNIK_TRACE").
    bool open(const std::string& path, const std::string& name, std::string& error);
    void close();
    bool enabled() const { return file_.is_open(); }
    // A line could not be written: the trace is not complete.
    bool failed() const { return failed_; }
    // Writes one line (the newline is added); costs one test when tracing is off. When the
    // file cannot take it, says so once on standard error and traces no further.
    template <typename... Args>
    void line(const char* format, Args... args)
    {
        if (file_.is_open()) write_line(format, args...);
    }

private:
    void write_line(const char* format, ...);

    StreamedFile file_;
    bool failed_ = false;
    std::string path_, name_;
};

}  // namespace pc
