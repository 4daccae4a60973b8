/*
 * Codes pictures to VP9 with libvpx, telling it which blocks changed. A successful open comes
 * first, as it sizes the block map; changed then gathers marks over any number of calls, and
 * encode spends them on one picture and clears them. Coded frames leave encode and flush through
 * the caller's packet function, whose refusal ends the call with its error.
 */
#include "pc/formats/video/vp9_encoder.h"

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <vector>

namespace pc {
namespace {

constexpr int kBlock = 16;  // the active map's blocks
// Picked for speed on one core (bench/video_bench.cpp): the fastest real-time speed, a
// quality that keeps the pictures' edges (the page's encoder is held to these pictures), and
// the screen's static blocks skipped.
constexpr int kSpeed = 8;
constexpr unsigned kQuality = 30;

}  // namespace

struct Vp9Encoder::State {
    vpx_codec_ctx_t codec{};
    bool initialised = false;
    int width = 0, height = 0;
    int rows = 0, cols = 0;
    std::vector<unsigned char> active;  // 1 for each block changed since the frame coded last
    // While this holds no map is sent, so the first picture is coded whole whatever has been
    // marked.
    bool all_changed = true;

    ~State()
    {
        // Only a codec that was set up may be destroyed; an encoder never opened, or refused by
        // the set-up, has none.
        if (initialised) vpx_codec_destroy(&codec);
    }
    // Always false, so that a caller can return it directly; the detail may be null and is then
    // left out.
    bool fail(std::string& error)
    {
        const char* detail = vpx_codec_error_detail(&codec);
        error =
            std::string("libvpx: ") + vpx_codec_error(&codec) + (detail != nullptr ? std::string(": ") + detail : "");
        return false;
    }
    bool take_packets(const Vp9Encoder::Packet& packet, std::string& error)
    {
        // The iterator starts null and libvpx moves it on until no packet is left. Packets of
        // other kinds, such as statistics, are passed over. The bytes are libvpx's own buffer, not
        // a copy, so packet has to use them during its call.
        vpx_codec_iter_t at = nullptr;
        while (const vpx_codec_cx_pkt_t* p = vpx_codec_get_cx_data(&codec, &at)) {
            if (p->kind != VPX_CODEC_CX_FRAME_PKT) continue;
            const auto* bytes = static_cast<const uint8_t*>(p->data.frame.buf);
            if (!packet(std::span<const uint8_t>(bytes, p->data.frame.sz), p->data.frame.pts,
                        (p->data.frame.flags & VPX_FRAME_IS_KEY) != 0, error))
                return false;
        }
        return true;
    }
};

Vp9Encoder::Vp9Encoder() : state_(std::make_unique<State>()) {}
Vp9Encoder::~Vp9Encoder() = default;

bool Vp9Encoder::open(int width, int height, unsigned fps, int key_every, std::string& error)
{
    State& s = *state_;
    vpx_codec_enc_cfg_t cfg{};
    if (vpx_codec_enc_config_default(vpx_codec_vp9_cx(), &cfg, 0) != VPX_CODEC_OK) {
        error = "libvpx has no VP9 encoder";
        return false;
    }
    cfg.g_w = static_cast<unsigned>(width);
    cfg.g_h = static_cast<unsigned>(height);
    // One tick is one frame, so pts is a plain frame number and each picture is coded below with a
    // duration of 1.
    cfg.g_timebase = vpx_rational{1, static_cast<int>(fps)};
    cfg.g_threads = 1;
    // With no look-ahead, a picture's packet is there to be taken as soon as the picture is coded.
    cfg.g_lag_in_frames = 0;
    cfg.rc_end_usage = VPX_Q;
    cfg.kf_mode = VPX_KF_AUTO;
    cfg.kf_max_dist = static_cast<unsigned>(key_every);
    if (vpx_codec_enc_init(&s.codec, vpx_codec_vp9_cx(), &cfg, 0) != VPX_CODEC_OK) return s.fail(error);
    // Set before the controls, which need a live codec: if one of them fails, the destructor still
    // frees it.
    s.initialised = true;
    if (vpx_codec_control(&s.codec, VP8E_SET_CPUUSED, kSpeed) != VPX_CODEC_OK ||
        vpx_codec_control(&s.codec, VP8E_SET_CQ_LEVEL, kQuality) != VPX_CODEC_OK ||
        vpx_codec_control(&s.codec, VP8E_SET_STATIC_THRESHOLD, 1u) != VPX_CODEC_OK ||
        vpx_codec_control(&s.codec, VP9E_SET_AQ_MODE, 0u) != VPX_CODEC_OK ||
        vpx_codec_control(&s.codec, VP9E_SET_TUNE_CONTENT, static_cast<int>(VP9E_CONTENT_SCREEN)) != VPX_CODEC_OK ||
        vpx_codec_control(&s.codec, VP9E_SET_TILE_COLUMNS, 0) != VPX_CODEC_OK ||
        vpx_codec_control(&s.codec, VP9E_SET_COLOR_SPACE, static_cast<int>(VPX_CS_BT_709)) != VPX_CODEC_OK ||
        vpx_codec_control(&s.codec, VP9E_SET_COLOR_RANGE, static_cast<int>(VPX_CR_STUDIO_RANGE)) != VPX_CODEC_OK)
        return s.fail(error);
    s.width = width;
    s.height = height;
    // Rounded up, so that a partial block at the edge has its own entry: a height of 1080 gives
    // 1095 / 16 = 68 rows, the last one half filled.
    s.rows = (height + kBlock - 1) / kBlock;
    s.cols = (width + kBlock - 1) / kBlock;
    s.active.assign(static_cast<std::size_t>(s.rows) * s.cols, 0);
    return true;
}

void Vp9Encoder::changed(const Rect& r)
{
    State& s = *state_;
    if (s.active.empty() || r.w <= 0 || r.h <= 0) return;
    // The last pixel, not the one past it, picks the last block: x 30 with w 4 ends at pixel 33
    // and marks blocks 1 and 2, while x 0 with w 16 marks block 0 alone. The limits keep the marks
    // inside the map.
    const int x0 = std::max(r.x, 0) / kBlock, x1 = std::min((r.x + r.w - 1) / kBlock, s.cols - 1);
    const int y0 = std::max(r.y, 0) / kBlock, y1 = std::min((r.y + r.h - 1) / kBlock, s.rows - 1);
    for (int y = y0; y <= y1; ++y)
        std::fill_n(s.active.begin() + static_cast<std::ptrdiff_t>(y) * s.cols + x0, std::max(x1 - x0 + 1, 0), 1);
}

bool Vp9Encoder::encode(const VideoPlanes& picture, int64_t pts, const Packet& packet, std::string& error)
{
    State& s = *state_;
    vpx_image_t image{};
    image.fmt = VPX_IMG_FMT_I420;
    image.cs = VPX_CS_BT_709;
    image.range = VPX_CR_STUDIO_RANGE;
    image.w = image.d_w = static_cast<unsigned>(s.width);
    image.h = image.d_h = static_cast<unsigned>(s.height);
    image.x_chroma_shift = image.y_chroma_shift = 1;
    image.bit_depth = 8;
    // Bits per pixel on average: a 2 x 2 square holds four Y' bytes, one Cb and one Cr, 48 bits
    // for 4 pixels.
    image.bps = 12;
    for (int plane = 0; plane < 3; ++plane) {
        // The image borrows the caller's planes without copying them, so they must stay in place
        // through the encode call.
        image.planes[plane] = picture.data[plane];
        image.stride[plane] = picture.stride[plane];
    }
    // The first picture is all new; after it, what did not change is coded as it was.
    if (!s.all_changed) {
        vpx_active_map_t map{s.active.data(), static_cast<unsigned>(s.rows), static_cast<unsigned>(s.cols)};
        if (vpx_codec_control(&s.codec, VP8E_SET_ACTIVEMAP, &map) != VPX_CODEC_OK) return s.fail(error);
    }
    if (vpx_codec_encode(&s.codec, &image, pts, 1, 0, VPX_DL_REALTIME) != VPX_CODEC_OK) return s.fail(error);
    // Reached only when the picture was coded: after a failure the marks stay, and with them the
    // changes not yet coded.
    s.all_changed = false;
    std::fill(s.active.begin(), s.active.end(), 0);
    return s.take_packets(packet, error);
}

bool Vp9Encoder::flush(const Packet& packet, std::string& error)
{
    State& s = *state_;
    // A null picture tells libvpx that no more are coming, so that it gives up whatever it still
    // holds.
    if (vpx_codec_encode(&s.codec, nullptr, 0, 1, 0, VPX_DL_REALTIME) != VPX_CODEC_OK) return s.fail(error);
    return s.take_packets(packet, error);
}

}  // namespace pc
