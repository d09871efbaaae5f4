// One line of text drawn over the 3D view: placed in screen fractions,
// coloured by red, green and blue bytes, optionally scrolling as a
// marquee, and aware of whether the mouse is over it. Each item draws
// itself from one task of its own in the presentation phase, after the
// overlay images, once it has a text and while it is shown. It draws in
// the colour it was given, whatever the back buffer's pixel format: each
// channel's top bits at 16 and 15 bits, the palette's nearest entry at 8.
#pragma once

#include <cstdint>

struct vx_pixelmap;

class QvText {
public:
    // Hidden, white, at (0, 0), without text and without a draw task.
    QvText();
    // Removes the item's draw task and frees its texts.
    virtual ~QvText();
    QvText(const QvText&) = delete;
    QvText& operator=(const QvText&) = delete;

    // Stores the text in its printable form (platform::PrintableText: a
    // control character, an ESC or a byte over 127 stands as \xNN, as in
    // the message boxes and on standard error; a null text is ignored) and
    // makes sure the item has its one draw task; setting a text again
    // reuses that task. GetText gives the text as it is drawn.
    void SetText(const char* text);
    // Clamped to [0, 1] each.
    void SetPosition(float x, float y);
    void SetColor(std::uint32_t red, std::uint32_t green, std::uint32_t blue);
    bool Show(bool flag);
    void SetMarquee(bool flag);

    const char* GetText() const { return text; }
    const char* GetScrollText() const { return scroll; }
    bool IsVisible() const { return visible != 0; }
    bool IsMarquee() const { return marquee != 0; }
    float GetX() const { return x; }
    float GetY() const { return y; }
    float GetHeight() const { return height; }
    float GetRight() const { return x + GetWidth(); }
    float GetBottom() const { return y + height; }
    bool IsMouseOver() const { return mouseOver != 0; }
    // The text's width in the font on the host's back buffer, as a
    // fraction of its width; 0 without a back buffer.
    float GetWidth() const;
    // Left, top, right, bottom, width or height by selector, in screen
    // fractions, or in pixels of the screen spec with the pixel bit.
    float GetCoordinate(std::uint32_t selector) const;

    // The item's colour as a 16-bit 5-6-5 value, and as 0xRRGGBB.
    std::uint32_t StillColour() const;
    std::uint32_t MarqueeColour() const;
    // The value the text is drawn with into target (still or marquee).
    std::uint32_t ColourFor(const vx_pixelmap* target) const;

    // The pixel value of a colour in target's format: 5-6-5 and 5-5-5 keep
    // each channel's top bits (as the display widens them back, white stays
    // white); an 8-bit target takes the nearest entry of the display's
    // palette (0 without one); any other format 0xRRGGBB. Channels above
    // 255 count as 255.
    static std::uint32_t PixelValue(const vx_pixelmap* target, std::uint32_t red, std::uint32_t green,
                                    std::uint32_t blue);

    // Updates the mouse-over flag and, when shown, draws into the host's
    // back buffer at once. The draw task calls it every pass.
    void Draw();
    static void DrawTask(void* item);

    // The glyph height of the font all text items share, in pixels.
    static int GetFontHeight();

    // The last time (run-time clock, ms) any marquee moved on; shared by
    // all items. Exposed so that tests can start from a known clock.
    static long lastRotation;

private:
    void UpdateMouseOver();

    char* text = nullptr;
    char* scroll = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    std::uint8_t visible = 0;
    std::uint8_t marquee = 0;
    std::uint8_t mouseOver = 0;
    std::uint32_t red = 255;
    std::uint32_t green = 255;
    std::uint32_t blue = 255;
    float height = 0.0f;
};
