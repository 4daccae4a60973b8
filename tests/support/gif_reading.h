// Reads an animated GIF frame by frame through giflib's decoder and puts each frame over the
// ones before, as a viewer does: what the animation shows after each frame, in RGB.
#pragma once

#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gif_reading {

struct Colour {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Colour&) const = default;
};

struct Frame {
    int x = 0, y = 0, w = 0, h = 0;
    unsigned delay_cs = 0;
    int see_through = -1;          // the transparent index, -1: none
    bool own_colours = false;      // has a local colour table
    std::vector<Colour> colours;   // the table the frame's pixels index
    std::vector<uint8_t> indices;  // w * h
};

struct Animation {
    int width = 0, height = 0;
    bool loops = false;          // has the application extension that loops it
    std::vector<Frame> frames;   // without their pixels, once each has been seen
    std::vector<Colour> canvas;  // what shows after the last frame
};

// Reads path; see(frame, canvas) is told of each frame with its pixels, and what shows once
// it is drawn. False with the reason when giflib cannot read the file.
inline bool read(const std::string& path, Animation& out, std::string& error,
                 const std::function<void(const Frame&, const std::vector<Colour>&)>& see = {})
{
    int err = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
    if (gif == nullptr) {
        error = GifErrorString(err);
        return false;
    }
    const auto table = [](const ColorMapObject* map) {
        std::vector<Colour> colours;
        if (map != nullptr)
            for (int i = 0; i < map->ColorCount; ++i)
                colours.push_back(Colour{map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
        return colours;
    };
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    out.canvas.assign(static_cast<std::size_t>(out.width) * out.height, Colour{});
    const std::vector<Colour> global = table(gif->SColorMap);
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    bool ok = true;
    for (GifRecordType type = UNDEFINED_RECORD_TYPE; ok && type != TERMINATE_RECORD_TYPE;) {
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            ok = false;
            break;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
                ok = false;
                break;
            }
            bool first = true;
            while (block != nullptr) {
                if (code == GRAPHICS_EXT_FUNC_CODE) DGifExtensionToGCB(block[0], block + 1, &control);
                if (code == APPLICATION_EXT_FUNC_CODE && first && block[0] == 11 &&
                    std::string(reinterpret_cast<char*>(block + 1), 11) == "NETSCAPE2.0")
                    out.loops = true;
                first = false;
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                    ok = false;
                    break;
                }
            }
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                ok = false;
                break;
            }
            Frame f;
            f.x = gif->Image.Left, f.y = gif->Image.Top, f.w = gif->Image.Width, f.h = gif->Image.Height;
            f.delay_cs = static_cast<unsigned>(control.DelayTime);
            f.see_through = control.TransparentColor;
            f.own_colours = gif->Image.ColorMap != nullptr;
            f.colours = f.own_colours ? table(gif->Image.ColorMap) : global;
            f.indices.resize(static_cast<std::size_t>(f.w) * f.h);
            if (f.indices.empty() || DGifGetLine(gif, f.indices.data(), f.w * f.h) == GIF_ERROR) {
                ok = false;
                break;
            }
            for (int r = 0; r < f.h; ++r)
                for (int c = 0; c < f.w; ++c) {
                    const uint8_t v = f.indices[static_cast<std::size_t>(r) * f.w + c];
                    const int px = f.x + c, py = f.y + r;
                    if (v == f.see_through || px >= out.width || py >= out.height) continue;
                    out.canvas[static_cast<std::size_t>(py) * out.width + px] =
                        v < f.colours.size() ? f.colours[v] : Colour{};
                }
            if (see) see(f, out.canvas);
            f.indices.clear();
            f.indices.shrink_to_fit();
            out.frames.push_back(std::move(f));
            control = GraphicsControlBlock{};
            control.TransparentColor = NO_TRANSPARENT_COLOR;
        }
    }
    if (!ok) error = GifErrorString(gif->Error);
    const bool read_whole = ok;
    DGifCloseFile(gif, &err);
    return read_whole;
}

}  // namespace gif_reading
