// What a person meets in the first minutes with the window, started as a desktop launcher
// starts it (standard input and output not terminals): the title as window managers read
// it, the keys shown on F1, the first window's size on common desktops, and the window
// remembered from one run to the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/window_session.h"
#include "tools/harness/x_session.h"

namespace {

namespace fs = std::filesystem;
using window_session::Program;
using xsession::wait_until;

class FirstMinutes : public window_session::WindowSession {
protected:
    // Waits until both of the window's names are title, each as UTF8_STRING; says what they
    // were when they do not become it.
    ::testing::AssertionResult titled(Window w, const std::string& title)
    {
        std::string net, net_type, old, old_type;
        const bool ok = wait_until([&] {
            return x.property(w, "_NET_WM_NAME", net, net_type) && x.property(w, "WM_NAME", old, old_type) &&
                   net == title && old == title && net_type == "UTF8_STRING" && old_type == "UTF8_STRING";
        }, 10);
        if (ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "_NET_WM_NAME(" << net_type << ") = '" << net << "', WM_NAME("
                                             << old_type << ") = '" << old << "', not '" << title << "'";
    }
};

// The C locale (LC_ALL=C, or none at all) and a UTF-8 one alike: both names carry the em
// dash as UTF-8, during a hold and on the last screen.
TEST_F(FirstMinutes, TheTitleIsUtf8InWhateverLocale)
{
    for (const char* locale : {"LC_ALL=C", "LANG=C.UTF-8"}) {
        SCOPED_TRACE(locale);
        const std::string setting = locale;
        const auto eq = setting.find('=');
        Program p = quiet_program({}, {{"ZAPNIK_SCALE", "1"}, {setting.substr(0, eq), setting.substr(eq + 1)}});
        Window w = 0;
        ASSERT_TRUE(title_in_window(p, w));
        ASSERT_TRUE(titled(w, "Zapnik"));
        ASSERT_TRUE(x.key(w, "Pause"));
        EXPECT_TRUE(titled(w, "Zapnik \xE2\x80\x94 Paused"));
        ASSERT_TRUE(x.key(w, "a"));
        ASSERT_TRUE(titled(w, "Zapnik"));
        ASSERT_TRUE(x.key(w, "space"));
        ASSERT_TRUE(x.key(w, "q"));
        ASSERT_TRUE(p.out_has("bugs!")) << p.out();
        EXPECT_TRUE(titled(w, "Zapnik \xE2\x80\x94 press a key to close"));
        ASSERT_TRUE(x.key(w, "x"));
        EXPECT_EQ(p.wait(10), 0) << p.err();
    }
}

}  // namespace
