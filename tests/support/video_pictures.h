// What a video's pictures should be: a frame of the machine's screen as the window shows it
// in its sharp look at the video's 1280 x 960, as RGB bytes, and their luma as the video's
// colours have it; held to what ffmpeg decodes (video_reading.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/formats/video/video_file.h"
#include "pc/render/presenter.h"
#include "pc/render/shown_frame.h"

namespace video_pictures {

constexpr int kWidth = 1280, kHeight = 960;

// What the window shows of frame, in its sharp look at 1280 x 960, as RGB bytes.
inline std::string shown_rgb(const pc::Frame& frame)
{
    std::vector<uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    pc::Presenter presenter;
    presenter.present(frame, pc::Target{pixels.data(), kWidth, kWidth, kHeight, pc::PixelFormat{16, 8, 0, 0}}, true);
    std::string rgb;
    rgb.reserve(pixels.size() * 3);
    for (const uint32_t p : pixels)
        rgb += {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
    return rgb;
}

// The luma (Y') of RGB bytes, as the video's colours have it.
inline std::string luma_of(const std::string& rgb)
{
    std::string y(rgb.size() / 3, '\0');
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] =
            static_cast<char>(pc::video_colour(static_cast<uint8_t>(rgb[3 * i]), static_cast<uint8_t>(rgb[3 * i + 1]),
                                               static_cast<uint8_t>(rgb[3 * i + 2]))
                                  .y);
    return y;
}

}  // namespace video_pictures
