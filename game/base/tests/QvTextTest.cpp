#include "game/base/QvText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/pixelmap/VxFont.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "game/base/QVScreenSpec.h"
#include "platform/CRuntime.h"

namespace {

class QvTextTest : public krtest::BackBufferTest {
protected:
    void present() { title.scheduler->runPhase(krThePresentationPhase); }

    int drawTasks(const QvText* item) const
    {
        int n = 0;
        for (const KrSchedItem* task = krThePresentationPhase->next; task != nullptr; task = task->next)
            if (task->tag == item) ++n;
        return n;
    }

    // The entry of the display's palette nearest the colour (the first of
    // the nearest), as 0x00RRGGBB.
    static std::uint32_t NearestPaletteColour(std::uint32_t r, std::uint32_t g, std::uint32_t b)
    {
        vx_pixelmap* palette = krHostPalette();
        if (palette == nullptr) return 0xDEADBEEF;
        std::uint32_t best = 0;
        long bestDistance = -1;
        for (int i = 0; i < palette->height && i < 256; ++i) {
            const std::uint32_t entry =
                VxPixelmapPixelQuery(palette, -palette->origin_x, i - palette->origin_y) & 0xFFFFFF;
            const long dr = static_cast<long>(entry >> 16) - std::min(r, 255u);
            const long dg = static_cast<long>(entry >> 8 & 255) - std::min(g, 255u);
            const long db = static_cast<long>(entry & 255) - std::min(b, 255u);
            const long distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance) bestDistance = distance, best = entry;
        }
        return best;
    }

    struct Box {
        int left, top, right, bottom;  // the lit pixels' bounds, right and bottom inclusive
        int lit;
    };
    // The bounds of every pixel of that value.
    Box litBox(vx_uint32 value) const
    {
        Box b{1 << 20, 1 << 20, -1, -1, 0};
        for (int y = 0; y < back->height; ++y)
            for (int x = 0; x < back->width; ++x) {
                const vx_uint32 v = at(x, y);
                if (v == 0) continue;
                EXPECT_EQ(v, value) << x << "," << y;
                ++b.lit;
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
        return b;
    }
};

TEST_F(QvTextTest, BuiltHiddenWhiteAndWithoutATask)
{
    QvText item;
    EXPECT_FALSE(item.IsVisible());
    EXPECT_FALSE(item.IsMarquee());
    EXPECT_FALSE(item.IsMouseOver());
    EXPECT_EQ(item.GetText(), nullptr);
    EXPECT_EQ(drawTasks(&item), 0);
    EXPECT_EQ(QvText::GetFontHeight(), 9);
    EXPECT_FLOAT_EQ(item.GetHeight(), 9.0f / static_cast<float>(back->height));
    EXPECT_EQ(item.StillColour(), 0xFFFFu);
    EXPECT_EQ(item.MarqueeColour(), 0xFFFFFFu);

    struct ColourCase {
        std::uint32_t r, g, b, still, marquee;
    };
    const ColourCase colours[] = {
        {0, 0, 0, 0, 0},
        {255, 0, 0, 31u << 11, 0xFF0000},
        {0, 255, 0, 63u << 5, 0x00FF00},
        {0, 0, 255, 31, 0x0000FF},
        {7, 3, 7, 0, 0x070307},
        {8, 4, 8, (1u << 11) | (1u << 5) | 1u, 0x080408},
        {255, 240, 200, (31u << 11) | (60u << 5) | 25u, 0xFFF0C8},
        {300, 256, 999, 0xFFFFu, (300u << 16) + (256u << 8) + 999u},
    };
    for (const ColourCase& c : colours) {
        item.SetColor(c.r, c.g, c.b);
        EXPECT_EQ(item.StillColour(), c.still) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(item.MarqueeColour(), c.marquee);
    }
}

// What the player sees: the colour the text was given, at each of the
// display's depths. 16 and 15 bits keep each channel's top bits, which the
// screen widens back (white stays white, the script's cream stays cream);
// 8 bits show the palette's nearest entry. A marquee is drawn alike.
TEST_F(QvTextTest, TextsShowTheirColourAtEveryDepth)
{
    struct Colour {
        std::uint32_t r, g, b;
        std::uint32_t at16, at15;  // the screen's 0x00RRGGBB
    };
    const Colour colours[] = {
        {255, 240, 200, 0xFFF3CE, 0xFFF7CE},  // cream
        {255, 255, 255, 0xFFFFFF, 0xFFFFFF}, {255, 0, 0, 0xFF0000, 0xFF0000},     {0, 128, 255, 0x0082FF, 0x0084FF},
        {16, 8, 8, 0x100808, 0x100808},      {300, 255, 255, 0xFFFFFF, 0xFFFFFF},
    };
    for (const int bits : {16, 15, 8}) {
        closeStage();
        useRecord(64, 48, bits, "WINDOWED");
        ASSERT_EQ(openStage(), 0);
        back = krHostBackBuffer();
        ASSERT_NE(back, nullptr);
        for (const bool marquee : {false, true}) {
            for (const Colour& c : colours) {
                SCOPED_TRACE(std::to_string(bits) + " bits, " + (marquee ? "marquee " : "") + std::to_string(c.r) +
                             " " + std::to_string(c.g) + " " + std::to_string(c.b));
                std::uint32_t want = bits == 16 ? c.at16 : c.at15;
                if (bits == 8) want = NearestPaletteColour(c.r, c.g, c.b);
                QvText item;
                item.SetText("H");
                item.SetPosition(0.25f, 0.5f);
                item.SetColor(c.r, c.g, c.b);
                item.SetMarquee(marquee);
                item.Show(true);
                VxPixelmapFill(back, 0);
                present();
                paint();
                // The 'H' has a full left stroke at the item's left edge.
                EXPECT_EQ(framePixel(back->width / 4, back->height / 2 + 4), want);
            }
        }
    }
}

// What a file gave reaches the screen as the message boxes and standard
// error show it: a byte the font has no glyph for (a control character, an
// escape sequence's ESC, a byte over 127) is drawn as \xNN, never as a
// blank. The item keeps, measures and draws that form; its marquee turns
// that form.
TEST_F(QvTextTest, BytesThatCannotBePrintedAreShownAsTheirHexForm)
{
    struct Case {
        std::string given, shown;
    };
    const Case cases[] = {
        {"\x01\x1b[31m\xff", "\\x01\\x1B[31m\\xFF"},
        {"Error opening Map file \x01\x1b[31m\xff.", "Error opening Map file \\x01\\x1B[31m\\xFF."},
        {"caf\xe9\x7f\x1f", "caf\\xE9\\x7F\\x1F"},
        {"tab\tstays ~ as \\x41", "tab\tstays ~ as \\x41"},
    };
    const vx_font* font = VxFontProportional7x9();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        QvText item;
        item.SetText(c.given.c_str());
        EXPECT_EQ(std::string(item.GetText()), c.shown);
        EXPECT_EQ(std::string(item.GetScrollText()), c.shown);
        EXPECT_FLOAT_EQ(item.GetWidth(),
                        static_cast<float>(VxFontTextWidth(font, c.shown.c_str())) / static_cast<float>(back->width));

        // Drawn pixel for pixel as the printable text itself.
        item.SetPosition(0.0f, 0.5f);
        item.Show(true);
        VxPixelmapFill(back, 0);
        present();
        std::vector<vx_uint32> drawn;
        for (int y = 0; y < back->height; ++y)
            for (int x = 0; x < back->width; ++x)
                drawn.push_back(at(x, y));
        item.Show(false);
        VxPixelmapFill(back, 0);
        VxPixelmapText(back, -back->origin_x, back->height / 2 - back->origin_y, 0xFFFF, font, c.shown.c_str());
        std::size_t differ = 0;
        for (int y = 0; y < back->height; ++y)
            for (int x = 0; x < back->width; ++x)
                differ += drawn[static_cast<std::size_t>(y * back->width + x)] != at(x, y) ? 1 : 0;
        EXPECT_EQ(differ, 0u);
    }
}

TEST_F(QvTextTest, PositionsAreClampedToTheScreen)
{
    QvText item;
    struct Case {
        float x, y, wantX, wantY;
    };
    const Case cases[] = {{1.5f, -0.2f, 1.0f, 0.0f}, {0.25f, 0.75f, 0.25f, 0.75f}, {-3, 7, 0, 1}, {1, 0, 1, 0}};
    for (const Case& c : cases) {
        item.SetPosition(c.x, c.y);
        EXPECT_FLOAT_EQ(item.GetX(), c.wantX);
        EXPECT_FLOAT_EQ(item.GetY(), c.wantY);
    }
}

TEST_F(QvTextTest, DrawsOnceInThePresentationPhaseAtItsPositionAndColour)
{
    QvText item;
    item.SetText("HI");
    item.SetPosition(0.25f, 0.5f);
    item.Show(true);
    present();
    const int width = VxFontTextWidth(VxFontProportional7x9(), "HI");
    const Box box = litBox(0xFFFF);
    ASSERT_GT(box.lit, 10);
    const int left = static_cast<int>(back->width * 0.25f), top = static_cast<int>(back->height * 0.5f);
    EXPECT_GE(box.left, left);
    EXPECT_LE(box.right, left + width - 1);
    EXPECT_GE(box.top, top);
    EXPECT_LE(box.bottom, top + 8);
    EXPECT_EQ(box.left, left);  // 'H' has a full left stroke
    EXPECT_FLOAT_EQ(item.GetWidth(), static_cast<float>(width) / static_cast<float>(back->width));
    EXPECT_FLOAT_EQ(item.GetRight(), 0.25f + item.GetWidth());
    EXPECT_FLOAT_EQ(item.GetBottom(), 0.5f + item.GetHeight());

    // Hidden, it draws nothing; a colour change shows in the next frame.
    VxPixelmapFill(back, 0);
    item.Show(false);
    present();
    EXPECT_EQ(litBox(0).lit, 0);
    item.Show(true);
    item.SetColor(255, 0, 0);
    present();
    EXPECT_GT(litBox(31u << 11).lit, 10);

    // An empty text draws nothing visible, still or as a marquee.
    VxPixelmapFill(back, 0);
    item.SetText("");
    present();
    item.SetMarquee(true);
    platform::headless::AdvanceClock(600);
    present();
    EXPECT_STREQ(item.GetScrollText(), "");
    EXPECT_EQ(litBox(0).lit, 0);
}

TEST_F(QvTextTest, AThousandTextsLeaveOneDrawTask)
{
    auto* item = new QvText;
    for (int i = 0; i < 1000; ++i)
        item->SetText(("line " + std::to_string(i)).c_str());
    EXPECT_STREQ(item->GetText(), "line 999");
    EXPECT_EQ(drawTasks(item), 1);
    item->SetText(nullptr);  // ignored
    EXPECT_STREQ(item->GetText(), "line 999");
    QvText other;
    other.SetText("x");
    EXPECT_EQ(drawTasks(&other), 1);
    delete item;
    EXPECT_EQ(drawTasks(item), 0);
    EXPECT_EQ(drawTasks(&other), 1);
}

TEST_F(QvTextTest, TheMarqueeStepsEveryHalfSecondOnOneSharedClock)
{
    platform::headless::SetClockStep(0);
    QvText a, b, one;
    a.SetText("ABC");
    b.SetText("xyz");
    one.SetText("Q");
    for (QvText* t : {&a, &b, &one}) {
        t->SetMarquee(true);
        t->Show(true);
    }
    QvText::lastRotation = crt::clock();
    present();
    EXPECT_STREQ(a.GetScrollText(), "ABC");  // not 500 ms yet
    platform::headless::AdvanceClock(500);
    present();
    EXPECT_STREQ(a.GetScrollText(), "ABC");  // exactly 500 is not past it
    platform::headless::AdvanceClock(1);
    present();
    // Within the window only the first item drawn moves on.
    EXPECT_STREQ(a.GetScrollText(), "BCA");
    EXPECT_STREQ(b.GetScrollText(), "xyz");
    EXPECT_STREQ(a.GetText(), "ABC");  // the text itself stays
    for (int i = 0; i < 2; ++i) {
        platform::headless::AdvanceClock(501);
        present();
    }
    EXPECT_STREQ(a.GetScrollText(), "ABC");
    EXPECT_STREQ(one.GetScrollText(), "Q");
    // The marquee draws in 0xRRGGBB.
    vx_uint32 seen = 0;
    for (int y = 0; y < back->height && seen == 0; ++y)
        for (int x = 0; x < back->width && seen == 0; ++x)
            seen = at(x, y);
    EXPECT_NE(seen, 0u);
    platform::headless::SetClockStep(1000);
}

TEST_F(QvTextTest, TheMouseIsOverOnlyStrictlyInsideAndClearedWhenHidden)
{
    vx_pixelmap* screen = krHostScreen();
    ASSERT_NE(screen, nullptr);
    QvText item;
    item.SetText("WWWW");
    item.SetPosition(0.25f, 0.5f);
    item.Show(true);
    const float W = back->width, H = back->height;
    const int left = static_cast<int>(0.25f * W), top = static_cast<int>(0.5f * H);
    // Mouse positions in screen pixels that map one to one when the screen
    // and the back buffer have one size.
    ASSERT_EQ(screen->width, back->width);
    ASSERT_EQ(screen->height, back->height);
    struct Case {
        int x, y;
        bool over;
    };
    const Case cases[] = {{left + 2, top + 2, true},  {left, top + 2, false},     {left + 2, top, false},
                          {left - 1, top + 2, false}, {left + 2, top + 9, false}, {left + 2, top + 8, true}};
    for (const Case& c : cases) {
        krHostSetMousePos(c.x, c.y);
        present();
        EXPECT_EQ(item.IsMouseOver(), c.over) << c.x << "," << c.y;
    }
    krHostSetMousePos(left + 2, top + 2);
    present();
    ASSERT_TRUE(item.IsMouseOver());
    item.Show(false);
    present();
    EXPECT_FALSE(item.IsMouseOver());
}

TEST_F(QvTextTest, CoordinatesBySelectorInFractionsAndPixels)
{
    QvText item;
    item.SetText("WW");
    item.SetPosition(0.5f, 0.25f);
    processScreenSpec.SetPixelMap(back);
    const float W = back->width, H = back->height;
    struct Case {
        std::uint32_t selector;
        float fraction, scale;
    };
    const Case cases[] = {{0, 0.5f, W},
                          {1, 0.25f, H},
                          {2, 0.5f + item.GetWidth(), W},
                          {3, 0.25f + item.GetHeight(), H},
                          {4, item.GetWidth(), W},
                          {5, item.GetHeight(), H},
                          {6, 0, 0},
                          {7, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(item.GetCoordinate(c.selector), c.fraction) << c.selector;
        EXPECT_FLOAT_EQ(item.GetCoordinate(c.selector | QV_COORD_PIXELS), c.fraction * c.scale) << c.selector;
    }
    processScreenSpec.SetPixelMap(nullptr);
}

}  // namespace
