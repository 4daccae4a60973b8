/*
 * Checks how a picture of 16 colours becomes window pixels: where its 4:3 area lies, which pixels
 * are sharp, mixed or black, and which rectangles a draw reports. A presenter remembers what it
 * drew, so the tests mostly draw once, change pixels, colours or the window, and draw again with
 * the same presenter. The window is then often held against one drawn from nothing by a new
 * presenter, so a part wrongly skipped shows as a difference. Changes are told through the frame's
 * DirtyRects, or found by the presenter when the frame has none. Drawing in two steps, prepare and
 * then draw_rect, must end as present does.
 */
#include "pc/render/presenter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using pc::Frame;
using pc::FrameLayout;
using pc::Rect;
using pc::Target;

// The area is the largest 4:3 rectangle, centred: an 800 x 1000 window gives 800 x 600 with (1000
// - 600) / 2 = 200 rows above. A scale is how often the picture fits whole into the area, but at
// least 1: 1080 / 480 = 2.25 gives 2, and 240 / 480 still gives 1.
TEST(FitFrame, LargestFourByThreeAreaAndWholeScales)
{
    // ww and wh are the window's size, sw and sh the picture's; want is the area, then the scales
    // across and down.
    struct Case {
        int ww, wh, sw, sh;
        FrameLayout want;
    } cases[] = {
        {640, 480, 640, 480, {{0, 0, 640, 480}, 1, 1}},
        {1280, 960, 640, 480, {{0, 0, 1280, 960}, 2, 2}},
        {1280, 960, 640, 350, {{0, 0, 1280, 960}, 2, 2}},  // tall pixels: 700 rows, then smooth
        {1280, 960, 640, 200, {{0, 0, 1280, 960}, 2, 4}},
        {1280, 960, 640, 400, {{0, 0, 1280, 960}, 2, 2}},  // the text screen
        {1920, 1080, 640, 480, {{240, 0, 1440, 1080}, 2, 2}},
        {800, 1000, 640, 480, {{0, 200, 800, 600}, 1, 1}},
        {320, 240, 640, 480, {{0, 0, 320, 240}, 1, 1}},  // smaller than the picture
    };
    for (const auto& c : cases) {
        const FrameLayout got = pc::fit_frame(c.ww, c.wh, c.sw, c.sh);
        EXPECT_EQ(got, c.want) << c.ww << "x" << c.wh << " " << c.sw << "x" << c.sh << ": " << got.area.x << ","
                               << got.area.y << " " << got.area.w << "x" << got.area.h << " scale " << got.scale_x
                               << "," << got.scale_y;
    }
}

// No value wraps: colour 15 is 240, 15, 75. All sixteen differ and none is black, so a picture
// pixel can't pass for a bar.
std::array<pc::Rgb, 16> some_colours()
{
    std::array<pc::Rgb, 16> c{};
    for (int i = 0; i < 16; ++i) c[i] = pc::Rgb{uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 5)};
    return c;
}

// A window in memory. It starts filled with 0xDEADBEEF, so a pixel nobody drew differs from the
// drawn one it is compared with.
struct Window {
    int w, h;
    std::vector<uint32_t> px;
    Window(int w_, int h_) : w(w_), h(h_), px(static_cast<std::size_t>(w_) * h_, 0xDEADBEEF) {}
    // The target points into px, so it holds only while this Window lives and px keeps its size.
    Target target(pc::PixelFormat f = {}) { return Target{px.data(), w, w, h, f}; }
    uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

// The bounding box of rects, which must not overlap.
Rect covered(const std::vector<Rect>& rects)
{
    // No rectangles give the empty Rect, which then fails the caller's comparison with the area it
    // expects.
    if (rects.empty()) return Rect{};
    int x0 = rects[0].x, y0 = rects[0].y, x1 = x0, y1 = y0;
    long area = 0;
    for (const Rect& r : rects) {
        x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.w), y1 = std::max(y1, r.y + r.h);
        area += long(r.w) * r.h;
    }
    // Rectangles that tile their box add up to its area: two of 640 x 240 one above the other make
    // 640 x 480. EXPECT is used because ASSERT can't return from a function that gives a value.
    EXPECT_EQ(area, long(x1 - x0) * (y1 - y0)) << "the rectangles overlap or leave gaps";
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

TEST(Presenter, WholeScaleIsSharpWithColoursInTheTargetsFormat)
{
    std::mt19937 rng(7);
    std::vector<uint8_t> src(640 * 480);
    for (auto& p : src) p = rng() % 16;
    const Frame pic{src.data(), 640, 480, some_colours()};
    for (const pc::PixelFormat format : {pc::PixelFormat{16, 8, 0, 0xFF000000u}, pc::PixelFormat{0, 8, 16, 0}}) {
        Window win(1280, 960);
        pc::Presenter p;
        // The draw isn't asked for in full, yet a new presenter has drawn nothing so far and must
        // cover the whole window.
        const auto& changed = p.present(pic, win.target(format), false);
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_EQ(changed[0], (Rect{0, 0, 1280, 960}));
        // At scale 2 window pixel (5, 3) shows source pixel (2, 1), which is src[642]. The exact
        // comparison allows no mixing at all.
        for (int y = 0; y < 960; ++y)
            for (int x = 0; x < 1280; ++x)
                ASSERT_EQ(win.at(x, y), format.pack(pic.colours[src[(y / 2) * 640 + x / 2]])) << x << "," << y;
    }
}

TEST(Presenter, TallPixelsStaySharpButForOneSmoothRowAtEachSeam)
{
    // 200 rows of alternating colours shown 480 rows high: 2 sharp rows each, then 480/400 smooth.
    std::vector<uint8_t> src(640 * 200);
    // Whole rows of one colour, neighbours as far apart as can be, so a mixed row is neither black
    // nor white.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x) src[y * 640 + x] = (y % 2) ? 15 : 0;
    std::array<pc::Rgb, 16> colours{};
    colours[15] = pc::Rgb{255, 255, 255};
    Window win(640, 480);
    pc::Presenter p;
    p.present(Frame{src.data(), 640, 200, colours}, win.target(), false);

    const pc::PixelFormat f{};
    int pure = 0, blended = 0;
    for (int y = 0; y < 480; ++y) {
        // Across, the scale is exactly 1 and a source row has one colour, so column 0 can stand
        // for its whole row below.
        for (int x = 1; x < 640; ++x) ASSERT_EQ(win.at(x, y), win.at(0, y)) << "no blending across a row";
        const uint32_t v = win.at(0, y);
        if (v == f.pack({0, 0, 0}) || v == f.pack({255, 255, 255})) ++pure;
        else ++blended;
    }
    // 200 source rows have 199 seams between them. With at most 200 mixed rows, 480 - 200 = 280
    // must be left pure.
    EXPECT_LE(blended, 200) << "at most one smooth row per seam between source rows";
    EXPECT_GE(pure, 280);
    // The outer edges have no neighbour to mix with: the top is source row 0, black, and the
    // bottom is row 199, white.
    EXPECT_EQ(win.at(0, 0), f.pack({0, 0, 0}));
    EXPECT_EQ(win.at(0, 479), f.pack({255, 255, 255}));
}

TEST(Presenter, BarsAroundTheAreaAreBlack)
{
    // One colour all over, so the smoothing that 800 / 640 = 1.25 needs has nothing different to
    // mix, and the area's edge columns can be compared exactly.
    std::vector<uint8_t> src(640 * 480, 3);
    std::array<pc::Rgb, 16> colours{};
    colours[3] = pc::Rgb{0, 0xAA, 0xAA};
    Window win(1000, 600);
    pc::Presenter p;
    p.present(Frame{src.data(), 640, 480, colours}, win.target(), false);
    const pc::PixelFormat f{};
    // A 4:3 area 600 high is 800 wide, which leaves 100 columns on either side: 99 and 900 are the
    // bars' inner columns, 100 and 899 the picture's outer ones.
    for (int y = 0; y < 600; y += 7) {
        EXPECT_EQ(win.at(0, y), f.pack({0, 0, 0}));
        EXPECT_EQ(win.at(99, y), f.pack({0, 0, 0}));
        EXPECT_EQ(win.at(100, y), f.pack(colours[3]));
        EXPECT_EQ(win.at(899, y), f.pack(colours[3]));
        EXPECT_EQ(win.at(900, y), f.pack({0, 0, 0}));
    }
}

TEST(Presenter, RedrawsOnlyWhatChangedAndEndsAsAFullDrawWould)
{
    struct Size {
        int sw, sh, ww, wh;
    } sizes[] = {{640, 480, 1280, 960}, {640, 350, 1000, 700}, {640, 200, 777, 555}, {640, 400, 640, 480}};
    for (const auto& sz : sizes) {
        std::mt19937 rng(sz.ww);
        std::vector<uint8_t> src(static_cast<std::size_t>(sz.sw) * sz.sh);
        for (auto& p : src) p = rng() % 4;
        // The frame has no DirtyRects, so the presenter has to find the changes by itself.
        const Frame pic{src.data(), sz.sw, sz.sh, some_colours()};
        Window win(sz.ww, sz.wh);
        pc::Presenter p;
        p.present(pic, win.target(), false);
        EXPECT_TRUE(p.present(pic, win.target(), false).empty()) << "nothing changed";

        for (int round = 0; round < 5; ++round) {
            // A few bug-sized blocks move.
            for (int b = 0; b < 9; ++b) {
                const int x0 = rng() % (sz.sw - 24), y0 = rng() % (sz.sh - 16);
                // The picture holds colours 0 to 3 at first, and flipping bit 3 turns them into 8
                // to 11 and back, so a block always changes its pixels. Only where two blocks of
                // one round overlap can the changes cancel.
                for (int y = y0; y < y0 + 16; ++y)
                    for (int x = x0; x < x0 + 24; ++x) src[y * sz.sw + x] ^= 8;
            }
            const auto changed = p.present(pic, win.target(), false);
            ASSERT_FALSE(changed.empty());
            long area = 0;
            for (const Rect& r : changed) {
                area += long(r.w) * r.h;
                EXPECT_GE(r.x, 0);
                EXPECT_GE(r.y, 0);
                EXPECT_LE(r.x + r.w, sz.ww);
                EXPECT_LE(r.y + r.h, sz.wh);
            }
            // Nine blocks of 24 x 16 are at most 3456 pixels, about 1% of a 640 x 480 picture and
            // under 3% of a 640 x 200 one. A third of the window leaves ample room for the margins
            // drawn around them.
            EXPECT_LT(area, long(sz.ww) * sz.wh / 3) << "only the changed parts";

            // A new presenter draws everything, bars included. win has gone through all the rounds
            // so far, so an old mistake would still show in it.
            Window fresh(sz.ww, sz.wh);
            pc::Presenter q;
            q.present(pic, fresh.target(), false);
            ASSERT_EQ(win.px, fresh.px) << sz.sw << "x" << sz.sh << " in " << sz.ww << "x" << sz.wh << " round "
                                        << round;
        }
    }
}

TEST(Presenter, AColourEveryPixelShowsOrANewSizeDrawEverything)
{
    std::vector<uint8_t> src(640 * 480, 1);
    Frame pic{src.data(), 640, 480, some_colours()};
    Window win(640, 480);
    pc::Presenter p;
    p.present(pic, win.target(), false);

    pic.colours[1] = pc::Rgb{1, 2, 3};  // a palette change recolours what is already drawn
    // The redraw may come in several rectangles; covered checks that they fill their box and gives
    // it.
    EXPECT_EQ(covered(p.present(pic, win.target(), false)), (Rect{0, 0, 640, 480}));
    EXPECT_EQ(win.at(320, 240), pc::PixelFormat{}.pack({1, 2, 3}));

    // Nothing has changed since the last draw, so the one rectangle comes from asking for a full
    // draw alone.
    EXPECT_EQ(p.present(pic, win.target(), true).size(), 1u) << "asked for in full";
    // The same presenter gets a larger window with other memory behind it: nothing it drew before
    // can be kept, though the picture is the same.
    Window bigger(800, 600);
    EXPECT_EQ(p.present(pic, bigger.target(), false).at(0), (Rect{0, 0, 800, 600}));
}

// A palette flash: one colour shown by a few small groups of pixels far apart changes, with
// pixels told of and not. Only the bands of rows that show it are drawn again (at smooth
// scales, with the neighbours mixed with it), and the window ends as a whole draw would,
// in the plain and the SIMD loops alike; a colour no pixel shows draws nothing.
TEST(Presenter, NewColoursRedrawThePixelsThatShowThemAsAWholeDrawWould)
{
    struct Size {
        int ww, wh;
    } sizes[] = {{1280, 960}, {1000, 700}, {1920, 1080}, {777, 555}};
    // A null form means the plain loops; on a CPU without SIMD forms they are the only ones run.
    std::vector<const pc::PresentKernels*> forms{nullptr};
    if (pc::best_present_kernels() != nullptr) forms.push_back(pc::best_present_kernels());
    for (const pc::PresentKernels* form : forms)
        for (const auto& sz : sizes)
            for (const bool told : {true, false}) {
                // The same seed for both values of told, so telling and comparing are tried on the
                // same picture.
                std::mt19937 rng(sz.ww);
                std::vector<uint8_t> src(640 * 480);
                // Colours 0 to 13 only: 14 comes from the small groups below, and 15 appears
                // nowhere.
                for (auto& v : src) v = rng() % 14;
                for (int k = 0; k < 5; ++k) {
                    const int x0 = rng() % 630, y0 = rng() % 470;
                    // A chequered group of 14 and 0x15. The latter's low four bits are 5, so the
                    // search for a colour's pixels must leave out the high bits here too.
                    for (int y = y0; y < y0 + 6; ++y)
                        for (int x = x0; x < x0 + 5; ++x) src[y * 640 + x] = (x + y) % 2 ? 14 : 5 | 0x10;
                }
                pc::DirtyRects changes;
                Frame pic{src.data(), 640, 480, some_colours(), told ? &changes : nullptr};
                Window win(sz.ww, sz.wh);
                pc::Presenter p(form);
                p.present(pic, win.target(), false);

                pic.colours[15] = pc::Rgb{1, 1, 1};
                EXPECT_TRUE(p.present(pic, win.target(), false).empty()) << "no pixel shows colour 15";

                // The three values serve as colour and as place: the pixels lie at (57, 399), (60,
                // 420) and (62, 434), and the palette differs from the last draw in each turn.
                for (const uint8_t red : {57, 60, 62}) {
                    pic.colours[14] = pc::Rgb{red, 200, 9};
                    // Flipping the two low bits always gives another colour, so there is a changed
                    // pixel besides the new palette entry.
                    src[(red * 7) * 640 + red] ^= 3;  // and a pixel elsewhere, told of
                    // When told is false the frame doesn't point at this list, and the presenter
                    // must find the same pixel by comparing.
                    changes.clear();
                    changes.add(Rect{red, red * 7, 1, 1});
                    long area = 0;
                    for (const Rect& r : p.present(pic, win.target(), false)) area += long(r.w) * r.h;
                    EXPECT_GT(area, 0);
                    EXPECT_LT(area, long(sz.ww) * sz.wh / 20) << "the bands that show colour 14";
                    Window fresh(sz.ww, sz.wh);
                    pc::Presenter q(form);
                    q.present(pic, fresh.target(), false);
                    ASSERT_EQ(win.px, fresh.px) << (form ? form->name : "plain") << " " << sz.ww << "x" << sz.wh
                                                << (told ? " told" : " compared") << " red " << int(red);
                }
            }
}

}  // namespace

namespace {

TEST(Presenter, NewColoursRedrawTheAreaAloneAndToldChangesAreAllThatIsDrawn)
{
    std::vector<uint8_t> src(640 * 480, 1);
    pc::DirtyRects changes;
    pc::Frame frame{src.data(), 640, 480, some_colours(), &changes};
    Window win(1000, 600);  // bars left and right of an 800 x 600 area
    pc::Presenter p;
    p.present(frame, win.target(), false);

    const uint32_t marker = 0x12345678;
    // Written behind the presenter's back: if the bars were drawn again, black would replace the
    // marker.
    win.px[10] = marker;  // in the left bar: a new colour must leave the bars alone
    frame.colours[1] = pc::Rgb{9, 8, 7};
    EXPECT_EQ(covered(p.present(frame, win.target(), false)), (Rect{100, 0, 800, 600}));
    EXPECT_EQ(win.px[10], marker);
    EXPECT_EQ(win.at(500, 300), pc::PixelFormat{}.pack({9, 8, 7}));
    // The bar gets its black back, or the comparison with a fresh window at the end would fail on
    // this pixel.
    win.px[10] = pc::PixelFormat{}.pack({0, 0, 0});

    // Changes it is not told of are not looked for; those it is told of are drawn.
    src[100 * 640 + 100] = 2;
    EXPECT_TRUE(p.present(frame, win.target(), false).empty());
    // Both pixels are told of now, the one passed over above as well, so the window can catch up
    // with the picture.
    src[200 * 640 + 300] = 3;
    changes.add(Rect{300, 200, 1, 1});
    changes.add(Rect{100, 100, 1, 1});
    const auto told = p.present(frame, win.target(), false);
    // The two pixels lie far apart and must not be joined into one box, which would take in all
    // that lies between.
    ASSERT_EQ(told.size(), 2u);
    // At scale 1.25 source column 300 lies from 375 to 376.25 and row 200 from 250 to 251.25, so
    // the pixel touches 2 x 2 window pixels.
    for (const Rect& r : told) EXPECT_LE(r.area(), 4);
    Window fresh(1000, 600);
    pc::Presenter q;
    q.present(frame, fresh.target(), false);
    EXPECT_EQ(win.px, fresh.px);
}

}  // namespace

namespace {

// Draws what prepare asks for through a buffer of at most band_rows rows of the window's
// width, band by band, each put into the window where it belongs, as a window painter does.
void present_in_bands(pc::Presenter& p, const Frame& frame, Window& win, bool full, int band_rows)
{
    const pc::PixelFormat format{};
    // The filler goes into the window along with the band, so a pixel draw_rect leaves out shows
    // up in the comparison.
    std::vector<uint32_t> band(static_cast<std::size_t>(win.w) * band_rows, 0x12345678);
    // prepare must come first: it settles what has changed since this presenter's last frame, and
    // the draw_rect calls then need the same frame, with its pixels unaltered.
    for (const Rect& r : p.prepare(frame, win.w, win.h, format, full))
        for (int y = r.y; y < r.y + r.h; y += band_rows) {
            // The last band is cut to what is left: 20 rows through a buffer of 7 go as 7, 7 and
            // 6.
            const Rect part{r.x, y, r.w, std::min(band_rows, r.y + r.h - y)};
            // The target's last two values say which window pixel the buffer starts with, while
            // part stays in the window's coordinates. So the copy below reads from column 0 of the
            // band and writes from column r.x of the window.
            p.draw_rect(frame, Target{band.data(), win.w, win.w, win.h, format, r.x, y}, part);
            for (int row = 0; row < part.h; ++row)
                std::copy_n(band.begin() + static_cast<long>(row) * win.w, part.w,
                            win.px.begin() + static_cast<long>(y + row) * win.w + r.x);
        }
}

}  // namespace

TEST(Presenter, AWindowDrawnBandByBandThroughASmallBufferIsTheWholeDraw)
{
    // Every look at whole and smooth scales, with bars across or beside: a full draw, then
    // frames with changed rectangles, each drawn through a buffer of 7 rows against a plain
    // present into the whole window.
    std::mt19937 rng(3);
    std::vector<uint8_t> src(640 * 350);
    for (auto& v : src) v = rng() % 16;
    pc::DirtyRects changes;
    const Frame frame{src.data(), 640, 350, some_colours(), &changes};
    for (const pc::Look look : {pc::Look::sharp, pc::Look::crt, pc::Look::crt_green})
        for (const auto& [w, h] : {std::pair{1280, 960}, std::pair{1500, 1000}, std::pair{900, 700}}) {
            // The 1280 x 960 window has no bars, 1500 x 1000 has them beside the picture and 900 x
            // 700, with an area 675 high, above and below it.
            Window whole(w, h), banded(w, h);
            // Two presenters, as each remembers its own last frame; one shared by both windows
            // would find nothing left to draw in the second.
            pc::Presenter a, b;
            a.set_look(look);
            b.set_look(look);
            for (int frame_no = 0; frame_no < 3; ++frame_no) {
                if (frame_no > 0)
                    for (int k = 0; k < 4; ++k) {
                        const Rect r{static_cast<int>(rng() % 600), static_cast<int>(rng() % 320), 24, 16};
                        for (int y = r.y; y < r.y + r.h; ++y)
                            for (int x = r.x; x < r.x + r.w; ++x) src[y * 640 + x] = rng() % 16;
                        changes.add(r);
                    }
                a.present(frame, whole.target(), frame_no == 0);
                present_in_bands(b, frame, banded, frame_no == 0, 7);
                // Cleared only after both presenters have read it, since they share the frame and
                // its list.
                changes.clear();
                ASSERT_EQ(whole.px, banded.px) << pc::look_name(look) << " " << w << "x" << h << " frame " << frame_no;
            }
        }
}
