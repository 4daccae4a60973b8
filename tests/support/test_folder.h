// A folder of its own for each test: named for the process and the test, so that runs side
// by side never share one, and emptied before the test starts.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test_folder {

// Where the running test's folder of this kind lives, e.g. /tmp/zapnik-gif-1234-TheTest.
inline std::filesystem::path path_for(const std::string& kind)
{
    return std::filesystem::temp_directory_path() / ("zapnik-" + kind + "-" + std::to_string(getpid()) + "-" +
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

// A fixture whose every test has such a folder, dir, of the suite's kind; removed after it.
class Test : public ::testing::Test {
protected:
    void SetUp() override { dir = fresh(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    void write_bytes(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<uint8_t> read_bytes(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path dir;
};

}  // namespace test_folder
