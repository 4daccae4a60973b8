// Keeps standard error quiet for a while: libraries that SDL tries (sound servers, display
// protocols) print their own complaints there, and the machine says what matters in one line.
#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace pc {

class QuietStderr {
public:
    QuietStderr() : saved_(dup(STDERR_FILENO))
    {
        const int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
        if (saved_ >= 0) quieted() = saved_;
    }
    ~QuietStderr()
    {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        quieted() = -1;
    }
    // Standard error back at once, for a program that ends while it is quiet.
    static void speak_again()
    {
        if (quieted() >= 0) dup2(quieted(), STDERR_FILENO);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    static int& quieted()
    {
        static int saved = -1;  // standard error while it is quiet
        return saved;
    }
    int saved_;
};

}  // namespace pc
