#include "pc/backends/web/page_video.h"

#include <vector>

#include "pc/backends/web/page.h"
#include "pc/formats/video/video_picture.h"

namespace pc {
namespace {

// More frames than this waiting for the page's encoder, and the program gives the browser
// its turn until they are fewer: each one holds a whole picture.
constexpr int kMostFramesWaiting = 8;

constexpr int kWidth = VideoRecording::kWidth, kHeight = VideoRecording::kHeight;

// The page's encoder, as the recording's sink.
class PageVideoSink final : public VideoSink {
public:
    PageVideoSink() : planes_(static_cast<std::size_t>(kWidth) * kHeight * 3 / 2, 0) {}

    void update_picture(const uint32_t* pixels, int pitch, std::span<const Rect> changed) override
    {
        uint8_t* const luma = planes_.data();
        uint8_t* const cb = luma + static_cast<std::size_t>(kWidth) * kHeight;
        uint8_t* const cr = cb + static_cast<std::size_t>(kWidth / 2) * (kHeight / 2);
        to_planes(pixels, pitch, kWidth, kHeight, changed,
                  VideoPlanes{{luma, cb, cr}, {kWidth, kWidth / 2, kWidth / 2}});
    }

    bool add_frames(uint64_t count, std::string&) override
    {
        waiting_ = page_video_frames(planes_.data(), kWidth, kHeight, static_cast<int>(count));
        return true;
    }

    void catch_up() override
    {
        while (waiting_ > kMostFramesWaiting) {
            page_wait(0, 0);
            waiting_ = page_video_frames(planes_.data(), kWidth, kHeight, 0);
        }
    }

    bool add_sound(const int16_t* samples, std::size_t n, std::string&) override
    {
        page_video_sound(samples, static_cast<int>(n));
        return true;
    }

    bool finish(std::string&) override
    {
        page_video_end();
        return true;
    }

private:
    std::vector<uint8_t> planes_;  // Y' then Cb then Cr, as the page's encoder takes them
    int waiting_ = 0;              // frames the encoder has yet to take
};

}  // namespace

std::shared_ptr<VideoRecording> start_page_video(Machine& machine)
{
    return VideoRecording::start(machine, std::make_unique<PageVideoSink>(), nullptr);
}

}  // namespace pc
