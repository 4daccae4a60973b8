// A folder of its own for each test: named for the process and the test, so that runs side
// by side never share one, and emptied before the test starts.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace test_folder {

// Where the running test's folder of this kind lives, e.g. /tmp/zapnik-gif-1234-TheTest.
inline std::filesystem::path path_for(const std::string& kind)
{
    return std::filesystem::temp_directory_path() /
           ("zapnik-" + kind + "-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

// That folder, made empty: whatever an earlier run left there is removed first.
inline std::filesystem::path fresh(const std::string& kind)
{
    const auto dir = path_for(kind);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace test_folder
