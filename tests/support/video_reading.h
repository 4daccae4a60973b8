// Reads a video file back with the ffprobe and ffmpeg programs, as any player would decode
// it: its streams, chosen frames as RGB pixels, a digest of every frame, and the sound as
// 48 kHz mono samples.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace video_reading {

struct Output {
    int status = -1;
    std::string bytes;  // what the program wrote to standard output
};

// Runs /usr/bin/NAME with args, standard error thrown away, and gives its output.
inline Output run_tool(const std::string& name, const std::vector<std::string>& args)
{
    const std::string path = "/usr/bin/" + name;
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fds[1], 1);
        const int null = ::open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 2);
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        char* env[] = {nullptr};
        execve(path.c_str(), argv.data(), env);
        _exit(121);
    }
    ::close(pipe_fds[1]);
    Output out;
    char chunk[1 << 16];
    for (ssize_t n; (n = ::read(pipe_fds[0], chunk, sizeof chunk)) > 0;)
        out.bytes.append(chunk, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int raw = 0;
    waitpid(pid, &raw, 0);
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return out;
}

// Each stream's fields as ffprobe gives them (codec_type, codec_name, width, r_frame_rate, ...);
// empty when ffprobe cannot read the file.
inline std::vector<std::map<std::string, std::string>> streams(const std::string& file)
{
    const Output out = run_tool("ffprobe", {"-v", "error", "-show_streams", "-of", "compact", file});
    std::vector<std::map<std::string, std::string>> found;
    if (out.status != 0) return found;
    std::istringstream lines(out.bytes);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("stream|", 0) != 0) continue;
        std::map<std::string, std::string> fields;
        std::istringstream parts(line.substr(7));
        for (std::string part; std::getline(parts, part, '|');)
            if (const auto eq = part.find('='); eq != std::string::npos)
                fields[part.substr(0, eq)] = part.substr(eq + 1);
        found.push_back(fields);
    }
    return found;
}

// The file's own fields as ffprobe gives them (format_name, duration, size, ...); empty when
// ffprobe cannot read the file.
inline std::map<std::string, std::string> format_of(const std::string& file)
{
    const Output out = run_tool("ffprobe", {"-v", "error", "-show_format", "-of", "compact", file});
    std::map<std::string, std::string> fields;
    if (out.status != 0 || out.bytes.rfind("format|", 0) != 0) return fields;
    std::istringstream parts(out.bytes.substr(7, out.bytes.find('\n') - 7));
    for (std::string part; std::getline(parts, part, '|');)
        if (const auto eq = part.find('='); eq != std::string::npos) fields[part.substr(0, eq)] = part.substr(eq + 1);
    return fields;
}

// The stream of that type ("video", "audio"), or no fields.
inline std::map<std::string, std::string> stream_of(const std::string& file, const std::string& type)
{
    for (const auto& s : streams(file))
        if (s.count("codec_type") && s.at("codec_type") == type) return s;
    return {};
}

// Frames first to first + count - 1 of the file's pictures as 8-bit RGB (width * height * 3
// bytes each), decoded from BT.709 studio range, as the file is marked.
inline std::vector<std::string> rgb_frames(const std::string& file, int first, int count, int width, int height)
{
    const std::string select = "select=between(n\\," + std::to_string(first) + "\\," +
                               std::to_string(first + count - 1) +
                               "),scale=in_color_matrix=bt709:in_range=tv:out_range=pc:flags=neighbor+accurate_rnd";
    const Output out = run_tool("ffmpeg", {"-v", "error", "-i", file, "-map", "0:v", "-vf", select, "-vsync", "0", "-f",
                                           "rawvideo", "-pix_fmt", "rgb24", "-"});
    std::vector<std::string> frames;
    const std::size_t size = static_cast<std::size_t>(width) * height * 3;
    for (std::size_t at = 0; out.status == 0 && at + size <= out.bytes.size(); at += size)
        frames.push_back(out.bytes.substr(at, size));
    return frames;
}

// The same frames' luma (Y') planes as the file holds them, width * height bytes each.
inline std::vector<std::string> luma_frames(const std::string& file, int first, int count, int width, int height)
{
    const std::string select =
        "select=between(n\\," + std::to_string(first) + "\\," + std::to_string(first + count - 1) + ")";
    const Output out = run_tool("ffmpeg", {"-v", "error", "-i", file, "-map", "0:v", "-vf", select, "-vsync", "0", "-f",
                                           "rawvideo", "-pix_fmt", "yuv420p", "-"});
    std::vector<std::string> frames;
    const std::size_t luma = static_cast<std::size_t>(width) * height, size = luma * 3 / 2;
    for (std::size_t at = 0; out.status == 0 && at + size <= out.bytes.size(); at += size)
        frames.push_back(out.bytes.substr(at, luma));
    return frames;
}

// A digest of each decoded picture, in order: two files with the same list show the same
// frames. Empty when the file cannot be decoded.
inline std::vector<std::string> frame_digests(const std::string& file)
{
    const Output out = run_tool("ffmpeg", {"-v", "error", "-i", file, "-map", "0:v", "-f", "framemd5", "-"});
    std::vector<std::string> digests;
    if (out.status != 0) return digests;
    std::istringstream lines(out.bytes);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#') digests.push_back(line.substr(line.rfind(',') + 1));
    return digests;
}

// The file's sound as 48 kHz mono 16-bit samples.
inline std::vector<int16_t> samples(const std::string& file)
{
    const Output out =
        run_tool("ffmpeg", {"-v", "error", "-i", file, "-map", "0:a", "-f", "s16le", "-ac", "1", "-ar", "48000", "-"});
    std::vector<int16_t> s(out.status == 0 ? out.bytes.size() / 2 : 0);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(static_cast<uint8_t>(out.bytes[2 * i]) | static_cast<uint8_t>(out.bytes[2 * i + 1])
                                                                                 << 8);
    return s;
}

// The peak signal-to-noise ratio of b against a, in dB, over bytes of the same size.
inline double psnr(const std::string& a, const std::string& b)
{
    if (a.size() != b.size() || a.empty()) return 0;
    double squares = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(static_cast<uint8_t>(a[i])) - static_cast<uint8_t>(b[i]);
        squares += d * d;
    }
    if (squares == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 * a.size() / squares);
}

}  // namespace video_reading
