// A line for each service call the program makes, written as it happens so that a run that
// dies keeps its trace.
#pragma once

#include <string>

namespace pc {

class Trace {
public:
    // Opens (truncates) the file; false with errno set when it cannot.
    bool open(const std::string& path);
    void close();
    bool enabled() const { return fd_ >= 0; }
    // Writes one line (the newline is added); costs one test when tracing is off.
    template <typename... Args>
    void line(const char* format, Args... args)
    {
        if (fd_ >= 0) write_line(format, args...);
    }

private:
    void write_line(const char* format, ...);

    int fd_ = -1;
};

}  // namespace pc
