// The panel mark-up and what one line of it becomes. A mark-up line is a
// run of keywords ("&option<a>", "&center", "&red", "&pict file", ...)
// followed by the line's text; Rorivire::ParseFromLine reads it into one
// Rorivire::Item: a text or a picture, optionally an option with an
// identifier and a hot key, a check box or a slider, in the panel's
// current colour, optionally centred. Pictures are engine pixelmap files
// placed at a point given in screen fractions and converted to pixels.
#pragma once

#include <cstdint>

#include "game/base/Word.h"
#include "game/ui/Rorivire.h"

class Rorivire::Item {
public:
    Item() = default;
    // Frees the identifier and deletes the text and every picture and bar.
    ~Item();
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    // A shown, still text at (x, y) in screen fractions.
    void CreateText(const char* text, float x, float y, std::uint32_t red, std::uint32_t green, std::uint32_t blue);
    // The picture at (x, y) in screen fractions (pixels truncated).
    void CreatePicture(const char* file, float x, float y);
    // The roll-over picture, hidden, at the main picture's pixel position.
    void SetAlternatePicture(const char* file);

    // Lit: a text turns white, a picture with an alternate shows the
    // alternate; unlit: light grey text, the main picture.
    void SetLighting(bool on);
    bool MouseOver() const;
    // The lowest bottom of text, picture and checked picture in screen
    // fractions; -1.0 with none of them.
    float GetBottomY() const;
    // Of the text, else of the picture, else 0.0 (selector: QVCoordinate).
    float GetCoordinate(std::uint32_t selector) const;

    void SetOptionTo(char identifier);
    // Takes the owned text (from new[]).
    void SetOptionTo(char* identifier);
    const char* GetOptionIdentifier() const { return OptionIdentifier; }

    bool HasCheckBox() const { return !CheckBoxName.IsNull() && CheckBoxName[0] != '\0'; }
    bool Checked() const;
    bool UnChecked() const { return HasCheckBox() && !Checked(); }
    void SetCheckBoxState(bool checked);
    void CreateCheckBoxPicOn(float x, float y, const char* file);
    void CreateCheckBoxPicOff(float x, float y, const char* file);
    void DestroyCheckBoxPicOn();
    void DestroyCheckBoxPicOff();

    bool HasSlider() const { return !SliderName.IsNull() && SliderName[0] != '\0'; }
    float PercentFilled() const;
    void SetPercentFilled(float fraction);
    void CreateSliderFramePic(float x, float y, const char* file);
    // The bar over (left, top) to (right, bottom) in screen fractions.
    void CreateSliderBarPic(std::uint32_t colour, float left, float top, float right, float bottom);
    void DestroySliderFramePic();
    void DestroySliderBarPic();

    QvText* Text = nullptr;
    Rorivire::Ticket Ticket = nullptr;
    Rorivire::Ticket AlternateTicket = nullptr;
    char HotKey = 0;
    Word CheckBoxName{0};
    Rorivire::Ticket CheckBoxPicOn = nullptr;
    Rorivire::Ticket CheckBoxPicOff = nullptr;
    Word SliderName{0};
    Rorivire::Ticket SliderFrameImage = nullptr;
    Rorivire::Ticket SliderBoxImage = nullptr;
    std::int32_t SliderBarMaxWidth = 0;
    char* OptionIdentifier = nullptr;
};

// Screen fractions to a pixel, truncated; NaN gives 0 and values beyond the
// 32-bit range its ends (fractions of a screen of size 0 are not numbers).
std::int32_t RorivirePixel(float value);
