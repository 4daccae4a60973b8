// The video module: VideoEncoder over FFmpeg's libraries, built as zapnik-video.so, the
// only part of the program that links them.
#include "pc/formats/video/video_encoder.h"
#include "pc/formats/video/vp9_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <span>
#include <string_view>
#include <vector>

namespace pc {
namespace {

constexpr int kIoBufferBytes = 1 << 16;

// What each kind of file is made with. The encoders' settings are picked for speed on one
// core: a run renders many times faster than it plays (bench/video_bench.cpp measures it).
// The pictures are large areas of few colours that mostly stand still.
struct KindRecipe {
    const char* muxer;
    const char* video_encoder;  // FFmpeg's; none: VP9 through libvpx itself (vp9_encoder.h)
    const char* audio_encoder;
    int64_t audio_bits_per_second;
    // name=value pairs for the video encoder's own options
    std::vector<std::pair<const char*, const char*>> video_options;
    // for the muxer's
    std::vector<std::pair<const char*, const char*>> muxer_options;
};

const KindRecipe& recipe(VideoKind kind)
{
    // MP4: fragments that the writer cuts itself, each second, after a header that holds no
    // samples, so that the file plays whatever moment it ends at.
    static const KindRecipe mp4{
        .muxer = "mp4",
        .video_encoder = "libx264",
        .audio_encoder = "aac",
        .audio_bits_per_second = 96000,
        .video_options = {{"preset", "ultrafast"}, {"crf", "20"}, {"x264-params", "cabac=1"}},
        .muxer_options = {{"movflags", "+empty_moov+default_base_moof+frag_custom"}},
    };
    // WebM: a cluster a second; VP9 told which blocks changed.
    static const KindRecipe webm{
        .muxer = "webm",
        .video_encoder = nullptr,
        .audio_encoder = "libopus",
        .audio_bits_per_second = 64000,
        .video_options = {},
        .muxer_options = {{"cluster_time_limit", "1000"}},
    };
    return kind == VideoKind::mp4 ? mp4 : webm;
}

std::string av_error_text(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE]{};
    av_strerror(code, text, sizeof text);
    return text;
}

struct Encoding {
    VideoFormat format;
    VideoBytes* out = nullptr;
    int write_errno = 0;        // why the file took no more, when it did
    std::string unwritten;      // the muxer's bytes since the file was last whole
    uint64_t unwritten_at = 0;  // where they go in the file
    uint64_t position = 0;      // where the muxer writes next
    AVIOContext* io = nullptr;
    AVFormatContext* mux = nullptr;
    AVCodecContext* video = nullptr;  // FFmpeg's picture encoder, or
    std::unique_ptr<Vp9Encoder> vp9;  // libvpx's
    AVCodecContext* audio = nullptr;
    AVStream* video_stream = nullptr;
    AVStream* audio_stream = nullptr;
    AVFrame* picture = nullptr;  // yuv420p, as it is now
    AVFrame* sound = nullptr;    // one audio frame on its way to the encoder
    AVPacket* packet = nullptr;
    SwrContext* resampler = nullptr;
    // The sound in the encoder's sample format, rate and channel, not yet sent to it.
    std::vector<uint8_t> converted;
    int bytes_per_sample = 0;
    // Samples the MP4 leaves out at the start: there the AAC encoder's own lead-in takes
    // their place, so that each decoded sample is at its own time with no edit list to read.
    int64_t samples_to_skip = 0;
    // Added to the audio packets' times, so that the first is at 0.
    int64_t audio_pts_shift = 0;
    int64_t audio_pts = 0;
    uint64_t frames = 0;
    bool failed = false;
    // Why, where the failure came in a call that says nothing (update_picture): the next
    // call that can say it does.
    std::string untold_failure;
    bool finished = false;

    ~Encoding();
    bool fail(int code, const char* doing, std::string& error);
    bool fail(const std::string& why, std::string& error);
    bool open_encoders(const KindRecipe& r, std::string& error);
    bool open_video_encoder(const KindRecipe& r, bool global_header, std::string& error);
    // The picture as it is now, as frame pts; at the end (picture null) what the encoder holds.
    bool encode_picture(const AVFrame* picture, std::string& error);
    bool write_vp9_packet(std::span<const uint8_t> bytes, int64_t pts, bool key, std::string& error);
    bool encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame, int64_t pts_shift, std::string& error);
    bool send_sound_frames(bool last, std::string& error);
    bool put_out_whole(std::string& error);
    // Writes what is held to the file; false when the file takes no more.
    bool write_out();
    // The file's writes and seeks, for FFmpeg's output: the bytes are held until the file
    // can end whole after them (put_out_whole), or until the muxer goes back to a header.
    static int write_bytes(void* opaque, uint8_t* bytes, int n);
    static int64_t seek_bytes(void* opaque, int64_t offset, int whence);
};

Encoding::~Encoding()
{
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    swr_free(&resampler);
    if (mux != nullptr) avformat_free_context(mux);
    if (io != nullptr) av_freep(&io->buffer);
    avio_context_free(&io);
}

bool Encoding::fail(const std::string& why, std::string& error)
{
    failed = true;
    error = why;
    return false;
}

// A write that failed names the write's own reason ("No space left on device"), whatever
// FFmpeg made of it.
bool Encoding::fail(int code, const char* doing, std::string& error)
{
    if (write_errno != 0) return fail(std::strerror(write_errno), error);
    if (code == AVERROR(ENOMEM)) return fail(std::strerror(ENOMEM), error);
    return fail(std::string(doing) + ": " + av_error_text(code), error);
}

int Encoding::write_bytes(void* opaque, uint8_t* bytes, int n)
{
    auto* s = static_cast<Encoding*>(opaque);
    try {
        if (s->unwritten.empty()) s->unwritten_at = s->position;
        s->unwritten.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return AVERROR(ENOMEM);
    }
    s->position += static_cast<uint64_t>(n);
    return n;
}

bool Encoding::write_out()
{
    if (write_errno == 0 && !unwritten.empty() && !out->write(unwritten, unwritten_at))
        write_errno = errno != 0 ? errno : EIO;
    unwritten.clear();
    return write_errno == 0;
}

// Only a regular file is seekable, and the muxers go back in it only to write over their
// headers once the file ends.
int64_t Encoding::seek_bytes(void* opaque, int64_t offset, int whence)
{
    auto* s = static_cast<Encoding*>(opaque);
    if (!s->write_out()) return AVERROR(s->write_errno);
    const auto size = static_cast<int64_t>(s->out->size());
    int64_t at = offset;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: break;
    case SEEK_CUR: at += static_cast<int64_t>(s->position); break;
    case SEEK_END: at += size; break;
    default: return AVERROR(EINVAL);
    }
    if (at < 0 || at > size) return AVERROR(EINVAL);
    s->position = static_cast<uint64_t>(at);
    return at;
}

// The options of an encoder or muxer, as FFmpeg takes them.
AVDictionary* options_of(const std::vector<std::pair<const char*, const char*>>& pairs)
{
    AVDictionary* d = nullptr;
    for (const auto& [name, value] : pairs) av_dict_set(&d, name, value, 0);
    return d;
}

// The pictures' encoder and their stream.
bool Encoding::open_video_encoder(const KindRecipe& r, bool global_header, std::string& error)
{
    const int fps = static_cast<int>(format.fps);
    const int key_every = 4 * fps;  // a key frame each four seconds: seeking stays quick
    video_stream = avformat_new_stream(mux, nullptr);
    if (video_stream == nullptr) return fail(AVERROR(ENOMEM), "stream", error);
    video_stream->time_base = AVRational{1, fps};
    video_stream->avg_frame_rate = AVRational{fps, 1};
    video_stream->r_frame_rate = AVRational{fps, 1};
    if (r.video_encoder == nullptr) {
        vp9 = std::make_unique<Vp9Encoder>();
        if (!vp9->open(format.width, format.height, format.fps, key_every, error)) return fail(error, error);
        AVCodecParameters& p = *video_stream->codecpar;
        p.codec_type = AVMEDIA_TYPE_VIDEO;
        p.codec_id = AV_CODEC_ID_VP9;
        p.width = format.width;
        p.height = format.height;
        p.format = AV_PIX_FMT_YUV420P;
        p.profile = FF_PROFILE_VP9_0;
        p.color_range = AVCOL_RANGE_MPEG;
        p.color_primaries = AVCOL_PRI_BT709;
        p.color_trc = AVCOL_TRC_BT709;
        p.color_space = AVCOL_SPC_BT709;
        p.chroma_location = AVCHROMA_LOC_LEFT;
        return true;
    }
    const AVCodec* codec = avcodec_find_encoder_by_name(r.video_encoder);
    if (codec == nullptr) return fail(std::string("this FFmpeg has no ") + r.video_encoder + " encoder", error);
    video = avcodec_alloc_context3(codec);
    if (video == nullptr) return fail(AVERROR(ENOMEM), "encoder", error);
    video->width = format.width;
    video->height = format.height;
    video->time_base = AVRational{1, fps};
    video->framerate = AVRational{fps, 1};
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->gop_size = key_every;
    video->thread_count = 1;
    video->color_range = AVCOL_RANGE_MPEG;
    video->color_primaries = AVCOL_PRI_BT709;
    video->color_trc = AVCOL_TRC_BT709;
    video->colorspace = AVCOL_SPC_BT709;
    video->bit_rate = 0;
    if (global_header) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = options_of(r.video_options);
    int code = avcodec_open2(video, codec, &options);
    av_dict_free(&options);
    if (code < 0) return fail(code, r.video_encoder, error);
    if ((code = avcodec_parameters_from_context(video_stream->codecpar, video)) < 0) return fail(code, "stream", error);
    return true;
}

bool Encoding::open_encoders(const KindRecipe& r, std::string& error)
{
    const bool global_header = (mux->oformat->flags & AVFMT_GLOBALHEADER) != 0;
    if (!open_video_encoder(r, global_header, error)) return false;
    const AVCodec* audio_codec = avcodec_find_encoder_by_name(r.audio_encoder);
    if (audio_codec == nullptr) return fail(std::string("this FFmpeg has no ") + r.audio_encoder + " encoder", error);
    audio = avcodec_alloc_context3(audio_codec);
    if (audio == nullptr) return fail(AVERROR(ENOMEM), "encoder", error);

    // Mono at 48 kHz where the encoder takes that, else at the rate and in the format it
    // takes, through the resampler.
    audio->sample_rate = VideoFile::kSampleRate;
    if (audio_codec->supported_samplerates != nullptr) {
        audio->sample_rate = audio_codec->supported_samplerates[0];
        for (const int* rate = audio_codec->supported_samplerates; *rate != 0; ++rate)
            if (*rate == VideoFile::kSampleRate) audio->sample_rate = VideoFile::kSampleRate;
    }
    audio->sample_fmt = audio_codec->sample_fmts != nullptr ? audio_codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&audio->ch_layout, 1);
    audio->bit_rate = r.audio_bits_per_second;
    audio->time_base = AVRational{1, audio->sample_rate};
    audio->thread_count = 1;
    if (global_header) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int code = avcodec_open2(audio, audio_codec, nullptr);
    if (code < 0) return fail(code, r.audio_encoder, error);
    bytes_per_sample = av_get_bytes_per_sample(audio->sample_fmt);

    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    code = swr_alloc_set_opts2(&resampler, &audio->ch_layout, audio->sample_fmt, audio->sample_rate, &mono,
                               AV_SAMPLE_FMT_S16, VideoFile::kSampleRate, 0, nullptr);
    if (code >= 0) code = swr_init(resampler);
    if (code < 0) return fail(code, "resampler", error);

    audio_stream = avformat_new_stream(mux, nullptr);
    if (audio_stream == nullptr) return fail(AVERROR(ENOMEM), "stream", error);
    audio_stream->time_base = audio->time_base;
    if ((code = avcodec_parameters_from_context(audio_stream->codecpar, audio)) < 0) return fail(code, "stream", error);
    // The audio encoders' packets start before time 0 by their lead-in, and both files put
    // them at 0 instead, as the pictures start. The WebM says how long the lead-in is, and the
    // decoder leaves it out; in the MP4 it takes the place of the first samples.
    audio_pts_shift = audio->initial_padding;
    if (format.kind == VideoKind::mp4) {
        samples_to_skip = audio->initial_padding;
        audio_stream->codecpar->initial_padding = 0;
    }

    picture = av_frame_alloc();
    sound = av_frame_alloc();
    packet = av_packet_alloc();
    if (picture == nullptr || sound == nullptr || packet == nullptr) return fail(AVERROR(ENOMEM), "frame", error);
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = format.width;
    picture->height = format.height;
    picture->color_range = AVCOL_RANGE_MPEG;
    picture->color_primaries = AVCOL_PRI_BT709;
    picture->color_trc = AVCOL_TRC_BT709;
    picture->colorspace = AVCOL_SPC_BT709;
    if ((code = av_frame_get_buffer(picture, 0)) < 0) return fail(code, "frame", error);
    // Black until the first picture.
    for (int y = 0; y < format.height; ++y) std::memset(picture->data[0] + y * picture->linesize[0], 16, format.width);
    for (int plane = 1; plane <= 2; ++plane)
        for (int y = 0; y < format.height / 2; ++y)
            std::memset(picture->data[plane] + y * picture->linesize[plane], 128, format.width / 2);

    sound->format = audio->sample_fmt;
    sound->sample_rate = audio->sample_rate;
    sound->nb_samples = audio->frame_size > 0 ? audio->frame_size : 960;
    if ((code = av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout)) < 0 ||
        (code = av_frame_get_buffer(sound, 0)) < 0)
        return fail(code, "frame", error);
    return true;
}

// One video file, as the program asks for it through VideoFile.
class FfmpegEncoder final : public VideoEncoder {
public:
    ~FfmpegEncoder() override
    {
        std::string ignored;
        finish(ignored);
    }
    bool open(VideoBytes& out, const VideoFormat& format, std::string& error) override;
    void update_picture(const uint32_t* pixels, int pitch, std::span<const Rect> changed) override;
    bool add_frames(uint64_t count, std::string& error) override;
    bool add_sound(const int16_t* samples, std::size_t n, std::string& error) override;
    bool finish(std::string& error) override;
    uint64_t frames() const override { return state_ ? state_->frames : 0; }
    bool failed() const override { return state_ && state_->failed; }

private:
    // False, with the reason of a failure that no call has given yet.
    bool told_failure(std::string& error) const;
    std::unique_ptr<Encoding> state_;
};

bool FfmpegEncoder::open(VideoBytes& out, const VideoFormat& format, std::string& error)
{
    // FFmpeg's own words on standard error would come beside the program's one line.
    av_log_set_level(AV_LOG_QUIET);
    state_ = std::make_unique<Encoding>();
    Encoding& s = *state_;
    s.out = &out;
    s.format = format;
    if (format.width <= 0 || format.height <= 0 || format.width % 2 != 0 || format.height % 2 != 0 || format.fps == 0)
        return s.fail("no such video size or frame rate", error);
    const KindRecipe& r = recipe(format.kind);
    const bool seekable = out.seekable();  // a file: the end can go back to the header
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    if (buffer != nullptr)
        s.io = avio_alloc_context(buffer, kIoBufferBytes, 1, &s, nullptr, &Encoding::write_bytes,
                                  seekable ? &Encoding::seek_bytes : nullptr);
    if (s.io == nullptr) {
        av_free(buffer);
        return s.fail(AVERROR(ENOMEM), "output", error);
    }
    s.io->seekable = seekable ? AVIO_SEEKABLE_NORMAL : 0;
    int code = avformat_alloc_output_context2(&s.mux, nullptr, r.muxer, nullptr);
    if (code < 0) return s.fail(code, r.muxer, error);
    s.mux->pb = s.io;
    s.mux->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
    s.mux->flush_packets = 0;  // the writer says when: each second, whole
    if (!s.open_encoders(r, error)) return false;
    AVDictionary* muxer_options = options_of(r.muxer_options);
    code = avformat_write_header(s.mux, &muxer_options);
    av_dict_free(&muxer_options);
    // The header goes out with the first second of pictures, as the other streamed outputs
    // first write theirs: a file that takes nothing fails then, and the run plays on.
    if (code < 0) return s.fail(code, r.muxer, error);
    return true;
}

bool FfmpegEncoder::told_failure(std::string& error) const
{
    if (state_ && !state_->untold_failure.empty()) error = state_->untold_failure;
    return false;
}

void FfmpegEncoder::update_picture(const uint32_t* pixels, int pitch, std::span<const Rect> changed)
{
    if (!state_ || state_->failed || state_->finished || changed.empty()) return;
    Encoding& s = *state_;
    // The encoder may still hold the picture it was given last: then this is a copy.
    if (const int code = av_frame_make_writable(s.picture); code < 0) {
        s.fail(code, "copying a picture", s.untold_failure);
        return;
    }
    const VideoPlanes planes{{s.picture->data[0], s.picture->data[1], s.picture->data[2]},
                             {s.picture->linesize[0], s.picture->linesize[1], s.picture->linesize[2]}};
    to_planes(pixels, pitch, s.format.width, s.format.height, changed, planes);
    if (s.vp9)
        for (const Rect& r : changed) s.vp9->changed(r);
}

bool Encoding::encode_picture(const AVFrame* frame, std::string& error)
{
    if (!vp9) return encode(video, video_stream, frame, 0, error);
    const auto write = [this](std::span<const uint8_t> bytes, int64_t pts, bool key, std::string& why) {
        return write_vp9_packet(bytes, pts, key, why);
    };
    if (frame == nullptr) return vp9->flush(write, error) || fail(error, error);
    const VideoPlanes planes{{frame->data[0], frame->data[1], frame->data[2]},
                             {frame->linesize[0], frame->linesize[1], frame->linesize[2]}};
    return vp9->encode(planes, frame->pts, write, error) || fail(error, error);
}

bool Encoding::write_vp9_packet(std::span<const uint8_t> bytes, int64_t pts, bool key, std::string& error)
{
    av_packet_unref(packet);
    int code = av_new_packet(packet, static_cast<int>(bytes.size()));
    if (code < 0) return fail(code, "encoding", error);
    std::memcpy(packet->data, bytes.data(), bytes.size());
    packet->pts = packet->dts = pts;
    packet->duration = 1;
    if (key) packet->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(packet, AVRational{1, static_cast<int>(format.fps)}, video_stream->time_base);
    packet->stream_index = video_stream->index;
    code = av_interleaved_write_frame(mux, packet);  // takes the packet's data
    if (code < 0) return fail(code, "writing", error);
    return true;
}

bool Encoding::encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame, int64_t pts_shift,
                      std::string& error)
{
    int code = avcodec_send_frame(codec, frame);
    if (code < 0) return fail(code, "encoding", error);
    for (;;) {
        code = avcodec_receive_packet(codec, packet);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
        if (code < 0) return fail(code, "encoding", error);
        if (codec == video && packet->duration == 0) packet->duration = 1;
        if (packet->pts != AV_NOPTS_VALUE) packet->pts += pts_shift;
        if (packet->dts != AV_NOPTS_VALUE) packet->dts += pts_shift;
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        code = av_interleaved_write_frame(mux, packet);  // takes the packet's data
        if (code < 0) return fail(code, "writing", error);
    }
}

// What the muxer has so far goes out as whole fragments (clusters) and to the disk.
bool Encoding::put_out_whole(std::string& error)
{
    const int code = av_write_frame(mux, nullptr);
    if (code < 0) return fail(code, "writing", error);
    avio_flush(io);
    if (io->error < 0) return fail(io->error, "writing", error);
    if (!write_out()) return fail(0, "writing", error);
    return true;
}

bool FfmpegEncoder::add_frames(uint64_t count, std::string& error)
{
    if (!state_ || state_->failed || state_->finished) return told_failure(error);
    Encoding& s = *state_;
    for (uint64_t i = 0; i < count; ++i) {
        s.picture->pts = static_cast<int64_t>(s.frames);
        if (!s.encode_picture(s.picture, error)) return false;
        ++s.frames;
        if (s.frames % s.format.fps == 0 && !s.put_out_whole(error)) return false;
    }
    return true;
}

// Whole frames of the converted sound to the encoder; the last one filled up with silence.
bool Encoding::send_sound_frames(bool last, std::string& error)
{
    const std::size_t frame_bytes = static_cast<std::size_t>(sound->nb_samples) * bytes_per_sample;
    std::size_t at = 0;
    if (samples_to_skip > 0) {
        const auto skipped = std::min<std::size_t>(converted.size() / bytes_per_sample, samples_to_skip);
        samples_to_skip -= static_cast<int64_t>(skipped);
        at = skipped * bytes_per_sample;
    }
    if (last && converted.size() > at && (converted.size() - at) % frame_bytes != 0)
        converted.resize(converted.size() + frame_bytes - (converted.size() - at) % frame_bytes, 0);
    for (; converted.size() - at >= frame_bytes; at += frame_bytes) {
        int code = av_frame_make_writable(sound);
        if (code < 0) return fail(code, "encoding", error);
        std::memcpy(sound->data[0], converted.data() + at, frame_bytes);
        sound->pts = audio_pts;
        audio_pts += sound->nb_samples;
        if (!encode(audio, audio_stream, sound, audio_pts_shift, error)) return false;
    }
    converted.erase(converted.begin(), converted.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

bool FfmpegEncoder::add_sound(const int16_t* samples, std::size_t n, std::string& error)
{
    if (!state_ || state_->failed || state_->finished) return told_failure(error);
    Encoding& s = *state_;
    const int out_max = swr_get_out_samples(s.resampler, static_cast<int>(n));
    if (out_max < 0) return s.fail(out_max, "resampling", error);
    const std::size_t old_size = s.converted.size();
    s.converted.resize(old_size + static_cast<std::size_t>(out_max) * s.bytes_per_sample);
    uint8_t* out = s.converted.data() + old_size;
    const auto* in = reinterpret_cast<const uint8_t*>(samples);
    const int got = swr_convert(s.resampler, &out, out_max, &in, static_cast<int>(n));
    if (got < 0) return s.fail(got, "resampling", error);
    s.converted.resize(old_size + static_cast<std::size_t>(got) * s.bytes_per_sample);
    return s.send_sound_frames(false, error);
}

bool FfmpegEncoder::finish(std::string& error)
{
    if (!state_ || state_->finished) return !(state_ && state_->failed);
    Encoding& s = *state_;
    s.finished = true;
    bool ok = !s.failed && s.mux != nullptr && (s.video != nullptr || s.vp9);
    if (ok) {
        // The resampler's last samples, the encoders' last packets, then the file's end.
        const int out_max = swr_get_out_samples(s.resampler, 0);
        if (out_max > 0) {
            const std::size_t old_size = s.converted.size();
            s.converted.resize(old_size + static_cast<std::size_t>(out_max) * s.bytes_per_sample);
            uint8_t* out = s.converted.data() + old_size;
            const int got = swr_convert(s.resampler, &out, out_max, nullptr, 0);
            s.converted.resize(old_size + static_cast<std::size_t>(std::max(got, 0)) * s.bytes_per_sample);
        }
        ok = s.send_sound_frames(true, error) && s.encode(s.audio, s.audio_stream, nullptr, s.audio_pts_shift, error) &&
             s.encode_picture(nullptr, error);
        if (ok) {
            const int code = av_write_trailer(s.mux);
            avio_flush(s.io);
            if (code < 0) ok = s.fail(code, "writing", error);
            else if (s.io->error < 0) ok = s.fail(s.io->error, "writing", error);
            else if (!s.write_out()) ok = s.fail(0, "writing", error);
        }
    }
    if (!ok && !s.failed) s.failed = true;
    return ok;
}

}  // namespace
}  // namespace pc

extern "C" __attribute__((visibility("default"))) pc::VideoEncoder* zapnik_make_video_encoder(int version)
{
    return version == pc::kVideoEncoderVersion ? new pc::FfmpegEncoder() : nullptr;
}
