// A fresh folder for one test's files, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zapnik::testing {

// Gives each test an empty folder under the system's temporary directory. SetUp names and creates
// it, the helpers resolve file names against it through path(), and TearDown deletes it with all
// it holds. A derived fixture that overrides SetUp must call this one before using a helper, since
// dir_ is empty until then.
class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("zapnik-image-" + std::string(info->test_suite_name()) + "-" + info->name());
        std::filesystem::remove_all(dir_);
        // Value-parameterised tests have a slash in their names, so the path can be several
        // folders deep.
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    void write_bytes(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<uint8_t> read_bytes(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        // A file that cannot be opened gives an empty vector, with no failure of its own.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // A non-indexed fixture written by libpng: format is a PNG_FORMAT_* value, pixels
    // hold its channels row after row.
    void write_plain_png(const std::string& name, int width, int height, uint32_t format,
                         const std::vector<uint8_t>& pixels) const
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(width);
        image.height = static_cast<png_uint_32>(height);
        image.format = format;
        // The size is in bytes: 4 x 2 pixels of PNG_FORMAT_RGB need 24. A failed ASSERT leaves
        // this helper but not the calling test.
        ASSERT_EQ(pixels.size(), PNG_IMAGE_SIZE(image));
        ASSERT_NE(png_image_write_to_file(&image, path(name).c_str(), 0, pixels.data(), 0, nullptr), 0)
            << image.message;
    }

private:
    std::filesystem::path dir_;
};

}  // namespace zapnik::testing
