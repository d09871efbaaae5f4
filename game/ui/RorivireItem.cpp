/*
 * Turns mark-up lines into panel items and runs the items themselves. ParseFromLine reads keywords
 * from a line one after another, through the stream operator and the keyword table. Each keyword
 * either changes the panel's shared state (colour, sounds, page, more-line) or records the item's
 * option, hot key, check box, slider or pictures. Whatever follows the last keyword becomes the
 * item's text. Every overlay image goes through the test-services table, so the real image manager
 * and test hooks are reached the same way, and a null handle is accepted by each call.
 */
#include "game/ui/RorivireItem.h"

#include <cmath>
#include <cstring>
#include <istream>
#include <iterator>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

#include "engine/core/VxDiag.h"
#include "game/base/QVScreenSpec.h"
#include "game/base/QvText.h"

using Kind = Rorivire::InstructionPrefix;

namespace {

struct Keyword {
    const char* text;
    Kind kind;
};

// Tried in this order: the long forms come before the one-letter forms
// they start with ("&option" before "&o", "&rgb" before "&r").
constexpr Keyword Keywords[] = {
    {"&prog", Kind::ProgrammersDoor},
    {"&clearscreen", Kind::ClearScreen},
    {"&option", Kind::SetOption},
    {"&wait", Kind::Wait},
    {"&white", Kind::White},
    {"&red", Kind::Red},
    {"&orange", Kind::Orange},
    {"&yellow", Kind::Yellow},
    {"&green", Kind::Green},
    {"&blue", Kind::Blue},
    {"&purple", Kind::Purple},
    {"&brown", Kind::Brown},
    {"&rgb", Kind::SetRGB},
    {"&pict", Kind::PlacePicture},
    {"&altpict", Kind::AlternatePicture},
    {"&hotkey", Kind::HotKey},
    {"&rollsnd", Kind::RollOverSnd},
    {"&clicksnd", Kind::ClickSnd},
    {"&center", Kind::Center},
    {"&chkpic", Kind::CheckPictures},
    {"&chkon", Kind::CheckOn},
    {"&chkoff", Kind::CheckOff},
    {"&slider", Kind::Slider},
    {"&x", Kind::ClearScreen},
    {"&o", Kind::SetOption},
    {"&r", Kind::RedColor},
    {"&g", Kind::GreenColor},
    {"&b", Kind::BlueColor},
    {"&p", Kind::PlacePicture},
};

// Indexed by the enum's value, so the order must follow the enum's declaration, which the
// static_assert below checks by count.
constexpr const char* KindNames[] = {
    "Null",        "ProgrammersDoor", "ClearScreen",   "SetOption", "Wait",         "Center",           "RedColor",
    "GreenColor",  "BlueColor",       "White",         "Red",       "Orange",       "Yellow",           "Green",
    "Blue",        "Purple",          "Brown",         "SetRGB",    "PlacePicture", "AlternatePicture", "HotKey",
    "RollOverSnd", "ClickSnd",        "CheckPictures", "CheckOn",   "CheckOff",     "Slider",
};
static_assert(std::size(KindNames) == static_cast<std::size_t>(Kind::Slider) + 1);

struct NamedColour {
    Kind kind;
    std::uint32_t red, green, blue;
};

// The colours that the named keywords set; they stay on the panel for later lines, just as the
// numeric keywords' colours do.
constexpr NamedColour NamedColours[] = {
    {Kind::White, 255, 255, 255}, {Kind::Red, 255, 0, 0},  {Kind::Orange, 255, 163, 0}, {Kind::Yellow, 255, 255, 0},
    {Kind::Green, 0, 255, 0},     {Kind::Blue, 0, 0, 255}, {Kind::Purple, 150, 0, 212}, {Kind::Brown, 156, 94, 51},
};

// Picture and sound names are kept to this many characters.
constexpr std::size_t MaxNameLength = 255;

// The same set of characters as isspace in the C locale, but without locale or sign-extension
// issues for negative chars.
bool IsWhite(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The keyword at the stream's position, white space skipped before each
// character compared. The stream is left wherever the comparison stopped.
bool MatchKeyword(std::istream& in, const char* keyword)
{
    for (const char* k = keyword; *k != '\0'; ++k) {
        int c = in.get();
        // Blanks are skipped between keyword letters too, so "& o" matches "&o".
        while (c != std::char_traits<char>::eof() && IsWhite(c))
            c = in.get();
        // The keyword's char is widened as unsigned char so it compares equal to the value
        // returned by get; eof never matches.
        if (c != static_cast<unsigned char>(*k)) return false;
    }
    return true;
}

// A word up to white space, of at most 255 characters; the rest of a longer
// word is read and dropped, so that it does not become the line's text.
// Empty, with the stream failed, when the line ends before a word.
std::string ReadName(std::istream& in)
{
    std::string word;
    int c = in.peek();
    while (c != std::char_traits<char>::eof() && IsWhite(c)) {
        in.get();
        c = in.peek();
    }
    while (c != std::char_traits<char>::eof() && !IsWhite(c)) {
        // Characters past the 255th are still consumed, so they do not show up as the line's text.
        if (word.size() < MaxNameLength) word.push_back(static_cast<char>(c));
        in.get();
        c = in.peek();
    }
    // The failbit set here ends the keyword loop in ParseFromLine, and the line then gets no text.
    if (word.empty()) in.setstate(std::ios::failbit);
    return word;
}

// A word of any length (check-box and slider names).
std::string ReadWord(std::istream& in)
{
    // Fails the stream when no word is left, which is how CheckPictures and Slider detect a
    // missing name.
    std::string word;
    in >> word;
    return word;
}

// Allocated with new[] because Item::SetOptionTo(char*) takes ownership and frees the buffer with
// delete[].
char* CopyText(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Used where two int32 pixel values are added or subtracted as int64, so an out-of-range result
// saturates instead of overflowing.
std::int32_t ClampToInt32(std::int64_t value)
{
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// A point in screen fractions as pixels of the screen spec, truncated.
void ToPixels(float x, float y, std::int32_t& px, std::int32_t& py)
{
    processScreenSpec.FractionsToPixels(x, y);
    px = RorivirePixel(x);
    py = RorivirePixel(y);
}

const RorivireTestServices& Links() { return Rorivire::TestServices(); }

// The picture file made an overlay image with its top-left corner at a
// point in screen fractions.
RorivireTestServices::Ticket PictureAt(const char* file, float x, float y)
{
    // The point is truncated to whole pixels through RorivirePixel.
    std::int32_t px = 0, py = 0;
    ToPixels(x, y, px, py);
    return Links().CreatePixelMap(file, px, py);
}

// The text shown in place of a picture that did not load: its file's name
// without folder and extension.
std::string PictureStandIn(const std::string& file)
{
    // Cuts at the last slash of either kind. For example, "art\\menu\\start.pix" becomes "start".
    const std::size_t slash = file.find_last_of("\\/");
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A leading dot is kept (".pix" stays as it is); a name ending in a slash is empty and gives
    // "?".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name.empty() ? std::string("?") : name;
}

}  // namespace

// Truncates toward zero; NaN gives 0, and values beyond the int32 range saturate. 2147483648.0f is
// exactly 2^31, the first float that would not fit.
std::int32_t RorivirePixel(float value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::ostream& operator<<(std::ostream& out, Rorivire::InstructionPrefix kind)
{
    const auto index = static_cast<std::size_t>(kind);
    // A value outside the enum prints "Null" instead of reading past the table.
    return out << (index < std::size(KindNames) ? KindNames[index] : "Null");
}

std::istream& operator>>(std::istream& in, Rorivire::InstructionPrefix& kind)
{
    kind = Kind::Null;
    // A failed stream (a number that could not be read) or one at its end
    // has no keyword left.
    if (!in.good()) return in;
    const std::istream::pos_type start = in.tellg();
    for (const Keyword& keyword : Keywords) {
        if (MatchKeyword(in, keyword.text)) {
            kind = keyword.kind;
            return in;
        }
        // The state is cleared before seeking, because a failed match that hit the end sets
        // failbit, and a failed stream ignores seekg.
        in.clear();
        in.seekg(start);
    }
    return in;
}

// ---- Rorivire::Item ----

Rorivire::Item::~Item()
{
    delete[] OptionIdentifier;
    delete Text;
    const RorivireTestServices& links = Links();
    // Delete nulls each handle, so deleting the destructor's images cannot free anything twice.
    links.Delete(Ticket);
    links.Delete(AlternateTicket);
    links.Delete(CheckBoxPicOn);
    links.Delete(CheckBoxPicOff);
    links.Delete(SliderFrameImage);
    links.Delete(SliderBoxImage);
}

void Rorivire::Item::CreateText(const char* text, float x, float y, std::uint32_t red, std::uint32_t green,
                                std::uint32_t blue)
{
    delete Text;
    Text = new QvText;
    // A null text gives an empty text object rather than none; the marquee is off, so the text
    // stays put.
    Text->SetText(text != nullptr ? text : "");
    Text->SetPosition(x, y);
    Text->SetColor(red, green, blue);
    Text->SetMarquee(false);
    Text->Show(true);
}

void Rorivire::Item::CreatePicture(const char* file, float x, float y)
{
    const RorivireTestServices& links = Links();
    links.Delete(Ticket);
    Ticket = PictureAt(file, x, y);
}

void Rorivire::Item::SetAlternatePicture(const char* file)
{
    const RorivireTestServices& links = Links();
    links.Delete(AlternateTicket);
    // The roll-over picture is placed at the main picture's top-left pixel and hidden until
    // SetLighting turns it on.
    const std::int32_t px = RorivirePixel(links.Coordinate(Ticket, QV_COORD_LEFT | QV_COORD_PIXELS));
    const std::int32_t py = RorivirePixel(links.Coordinate(Ticket, QV_COORD_TOP | QV_COORD_PIXELS));
    AlternateTicket = links.CreatePixelMap(file, px, py);
    links.Show(AlternateTicket, false);
}

void Rorivire::Item::SetLighting(bool on)
{
    if (Text != nullptr) {
        // Lighting sets the text to white (lit) or grey 200 (unlit), replacing the colour the
        // mark-up gave.
        const std::uint32_t level = on ? 255 : 200;
        Text->SetColor(level, level, level);
    } else if (Ticket != nullptr && AlternateTicket != nullptr) {
        const RorivireTestServices& links = Links();
        links.Show(AlternateTicket, on);
        links.Show(Ticket, !on);
    }
}

bool Rorivire::Item::MouseOver() const
{
    const RorivireTestServices& links = Links();
    // Tests both check-box pictures, because only one of them is shown at a time.
    if (HasCheckBox()) return links.MouseOver(CheckBoxPicOff) || links.MouseOver(CheckBoxPicOn);
    if (HasSlider()) return links.MouseOver(SliderFrameImage);
    if (Text != nullptr) return Text->IsMouseOver();
    if (Ticket != nullptr) return links.MouseOver(Ticket);
    return false;
}

// Gives the lowest edge among text, picture and check box, or -1 when the item has none of them.
// The panel uses this to place the next line.
float Rorivire::Item::GetBottomY() const
{
    const RorivireTestServices& links = Links();
    float bottom = -1.0f;
    bool any = false;
    auto consider = [&](float value) {
        if (!any || value > bottom) bottom = value;
        any = true;
    };
    if (Text != nullptr) consider(Text->GetBottom());
    if (Ticket != nullptr) consider(links.Coordinate(Ticket, QV_COORD_BOTTOM));
    if (CheckBoxPicOn != nullptr) consider(links.Coordinate(CheckBoxPicOn, QV_COORD_BOTTOM));
    return bottom;
}

float Rorivire::Item::GetCoordinate(std::uint32_t selector) const
{
    // Text takes precedence over the picture; an item with neither reports 0.
    if (Text != nullptr) return Text->GetCoordinate(selector);
    if (Ticket != nullptr) return Links().Coordinate(Ticket, selector);
    return 0.0f;
}

void Rorivire::Item::SetOptionTo(char identifier)
{
    delete[] OptionIdentifier;
    OptionIdentifier = new char[2]{identifier, '\0'};
}

// Takes ownership of a new[] buffer. Passing the buffer already held does nothing, because freeing
// it first would leave the member dangling.
void Rorivire::Item::SetOptionTo(char* identifier)
{
    if (identifier == OptionIdentifier) return;
    delete[] OptionIdentifier;
    OptionIdentifier = identifier;
}

// The on picture's visibility is the check box's only state.
bool Rorivire::Item::Checked() const { return Links().Visible(CheckBoxPicOn); }

void Rorivire::Item::SetCheckBoxState(bool checked)
{
    const RorivireTestServices& links = Links();
    links.Show(CheckBoxPicOn, checked);
    links.Show(CheckBoxPicOff, !checked);
}

void Rorivire::Item::CreateCheckBoxPicOn(float x, float y, const char* file)
{
    DestroyCheckBoxPicOn();
    CheckBoxPicOn = PictureAt(file, x, y);
    // Both check-box pictures are created hidden; SetCheckBoxState shows exactly one of them.
    Links().Show(CheckBoxPicOn, false);
}

void Rorivire::Item::CreateCheckBoxPicOff(float x, float y, const char* file)
{
    DestroyCheckBoxPicOff();
    CheckBoxPicOff = PictureAt(file, x, y);
    Links().Show(CheckBoxPicOff, false);
}

void Rorivire::Item::DestroyCheckBoxPicOn() { Links().Delete(CheckBoxPicOn); }

void Rorivire::Item::DestroyCheckBoxPicOff() { Links().Delete(CheckBoxPicOff); }

float Rorivire::Item::PercentFilled() const
{
    // A bar of no width is empty rather than 0 / 0.
    if (SliderBarMaxWidth == 0) return 0.0f;
    const float width = Links().Coordinate(SliderBoxImage, QV_COORD_WIDTH | QV_COORD_PIXELS);
    // The current bar width relative to its full width: a bar 50 pixels wide with a full width of
    // 200 gives 0.25.
    return width / static_cast<float>(SliderBarMaxWidth);
}

void Rorivire::Item::SetPercentFilled(float fraction)
{
    const RorivireTestServices& links = Links();
    const std::int32_t left = RorivirePixel(links.Coordinate(SliderBoxImage, QV_COORD_LEFT | QV_COORD_PIXELS));
    // The right edge is moved to left plus the full width times the fraction: with left 100, full
    // width 200 and 0.25, the right edge becomes 150.
    const std::int32_t fill = RorivirePixel(static_cast<float>(SliderBarMaxWidth) * fraction);
    links.SetRight(SliderBoxImage, ClampToInt32(std::int64_t{left} + fill));
}

void Rorivire::Item::CreateSliderFramePic(float x, float y, const char* file)
{
    DestroySliderFramePic();
    SliderFrameImage = PictureAt(file, x, y);
}

void Rorivire::Item::CreateSliderBarPic(std::uint32_t colour, float left, float top, float right, float bottom)
{
    DestroySliderBarPic();
    std::int32_t l = 0, t = 0, r = 0, b = 0;
    ToPixels(left, top, l, t);
    ToPixels(right, bottom, r, b);
    SliderBoxImage = Links().CreateBar(l, t, r, b, colour);
    // The full width in pixels between the two corners: fractions 0.1 and 0.3 on a 640-pixel
    // screen give 64 and 192, so 128.
    SliderBarMaxWidth = ClampToInt32(std::int64_t{r} - l);
}

void Rorivire::Item::DestroySliderFramePic() { Links().Delete(SliderFrameImage); }

void Rorivire::Item::DestroySliderBarPic()
{
    Links().Delete(SliderBoxImage);
    // Resetting the width makes PercentFilled report 0 once the bar is gone.
    SliderBarMaxWidth = 0;
}

// ---- parsing a line ----

Rorivire::Item* Rorivire::ParseFromLine(const char* line)
{
    const RorivireTestServices& links = Links();
    auto* item = new Item;
    // The layout's x starts at the box's left edge in fractions. Check boxes and sliders move it
    // right, and the line's picture or text goes where they leave it.
    float x = links.Coordinate(Window, QV_COORD_LEFT);
    std::string picture, alternate, rollover, click;
    bool centre = false;

    std::istringstream in(line != nullptr ? line : "");
    for (;;) {
        Kind kind = Kind::Null;
        in >> kind;
        if (kind == Kind::Null) break;
        switch (kind) {
        case Kind::Null:
        case Kind::ProgrammersDoor: break;
        // Clears the page's existing items; the item being built here is not yet in the list and
        // survives.
        case Kind::ClearScreen: ClearItems(); break;
        case Kind::SetOption:
            // The identifier starts right after the keyword, with no blanks skipped. "&o<start>"
            // gives "start", "&oA" gives "A". A '<' without a closing '>' takes the rest of the
            // line, which leaves no text.
            if (in.peek() == '<') {
                in.get();
                std::string identifier;
                int c = in.get();
                while (c != std::char_traits<char>::eof() && c != '>') {
                    identifier.push_back(static_cast<char>(c));
                    c = in.get();
                }
                item->SetOptionTo(CopyText(identifier));
            } else if (const int c = in.get(); c != std::char_traits<char>::eof()) {
                item->SetOptionTo(static_cast<char>(c));
            }
            break;
        // While the more-line is visible, a line without a picture gets no text below.
        case Kind::Wait: MoreLine->Show(true); break;
        case Kind::Center: centre = true; break;
        case Kind::RedColor:
        case Kind::GreenColor:
        case Kind::BlueColor: {
            std::int32_t value = 0;
            // A number that cannot be read fails the stream; the loop then stops, and the line has
            // no text.
            if (!(in >> value)) break;
            (kind == Kind::RedColor ? R : kind == Kind::GreenColor ? G : B) = static_cast<std::uint32_t>(value);
            break;
        }
        case Kind::SetRGB: {
            std::int32_t red = 0, green = 0, blue = 0;
            if (!(in >> red >> green >> blue)) break;
            R = static_cast<std::uint32_t>(red);
            G = static_cast<std::uint32_t>(green);
            B = static_cast<std::uint32_t>(blue);
            break;
        }
        case Kind::White:
        case Kind::Red:
        case Kind::Orange:
        case Kind::Yellow:
        case Kind::Green:
        case Kind::Blue:
        case Kind::Purple:
        case Kind::Brown:
            for (const NamedColour& colour : NamedColours)
                if (colour.kind == kind) R = colour.red, G = colour.green, B = colour.blue;
            break;
        // Pictures and sounds are only recorded here. They take effect after the loop, so the last
        // one named wins.
        case Kind::PlacePicture: picture = ReadName(in); break;
        case Kind::AlternatePicture: alternate = ReadName(in); break;
        case Kind::RollOverSnd: rollover = ReadName(in); break;
        case Kind::ClickSnd: click = ReadName(in); break;
        case Kind::HotKey: {
            char key = 0;
            if (!(in >> key)) break;
            // Lower-case keys are stored as upper case, so "&hotkey q" stores 'Q'.
            item->HotKey = (key >= 'a' && key <= 'z') ? static_cast<char>(key - 'a' + 'A') : key;
            break;
        }
        case Kind::CheckPictures: {
            const std::string on = ReadName(in);
            const std::string off = ReadName(in);
            const std::string name = ReadWord(in);
            // If either picture or the name is missing, nothing is created, and the failed stream
            // also suppresses the text.
            if (in.fail()) break;
            x += 0.01f;
            item->CreateCheckBoxPicOn(x, Y, on.c_str());
            item->CreateCheckBoxPicOff(x, Y, off.c_str());
            // The box starts unchecked; a later "&chkon" on the same line checks it, but one
            // placed before "&chkpic" has no box to act on yet.
            item->SetCheckBoxState(false);
            item->CheckBoxName = Word(name.c_str());
            // A gap of 0.01 on each side of the box; the next item is placed after its width.
            x += links.Coordinate(item->CheckBoxPicOn, QV_COORD_WIDTH) + 0.01f;
            break;
        }
        case Kind::CheckOn:
        case Kind::CheckOff:
            if (item->HasCheckBox()) item->SetCheckBoxState(kind == Kind::CheckOn);
            break;
        case Kind::Slider: {
            const std::string frame = ReadName(in);
            float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
            in >> left >> top >> right >> bottom;
            const std::string name = ReadWord(in);
            if (in.fail()) break;
            x += 0.01f;
            item->CreateSliderFramePic(x, Y, frame.c_str());
            // The four numbers are pixels from the frame's top-left, turned into fractions of the
            // screen. For example, 10 on a 640-wide screen adds 0.015625 to x.
            const auto width = static_cast<float>(processScreenSpec.GetWidth());
            const auto height = static_cast<float>(processScreenSpec.GetHeight());
            // Packs the panel's current colour into one value for the bar.
            const std::uint32_t colour = ((R / 16) << 11) | ((G / 8) << 5) | (B / 8);
            item->CreateSliderBarPic(colour, left / width + x, top / height + Y, right / width + x,
                                     bottom / height + Y);
            item->SliderName = Word(name.c_str());
            x += links.Coordinate(item->SliderFrameImage, QV_COORD_WIDTH) + 0.01f;
            break;
        }
        }
    }

    // The rest of the line is the text, blanks and all; a stream failed on
    // a number has none.
    std::string text;
    // The text keeps its leading blank: in "&r 200 Hello" it is " Hello".
    if (!in.fail()) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());

    if (!picture.empty()) {
        item->CreatePicture(picture.c_str(), x, Y);
        // A width of zero pixels is taken to mean the picture did not load.
        if (links.Coordinate(item->Ticket, QV_COORD_WIDTH | QV_COORD_PIXELS) > 0.0f) {
            if (!alternate.empty()) item->SetAlternatePicture(alternate.c_str());
        } else {
            // A picture that did not load would leave its option nothing
            // to show and nothing to click. Its roll-over picture, the same
            // size in the same place, stands in for it; without one, its
            // name does, as a plain text in its place.
            VxWarning("Could not load picture %s.", picture.c_str());
            links.Delete(item->Ticket);
            item->Ticket = nullptr;
            if (!alternate.empty()) {
                item->CreatePicture(alternate.c_str(), x, Y);
                if (links.Coordinate(item->Ticket, QV_COORD_WIDTH | QV_COORD_PIXELS) <= 0.0f) {
                    links.Delete(item->Ticket);
                    item->Ticket = nullptr;
                }
            }
            if (item->Ticket == nullptr) item->CreateText(PictureStandIn(picture).c_str(), x, Y, R, G, B);
        }
    } else if (!MoreLine->IsVisible()) {
        // Text is created only when no picture was named, so the rest of a picture line is not
        // shown.
        item->CreateText(text.c_str(), x, Y, R, G, B);
    }
    // Sounds change only when a line names one; otherwise the panel keeps its earlier sounds.
    if (!rollover.empty()) SetSound(rolloverSound, rollover.c_str());
    if (!click.empty()) SetSound(clickSound, click.c_str());
    if (centre) CenterItem(item);
    return item;
}

void Rorivire::CenterItem(Item* item)
{
    if (item == nullptr) return;
    const RorivireTestServices& links = Links();
    const float boxLeft = links.Coordinate(Window, QV_COORD_LEFT | QV_COORD_PIXELS);
    const float boxWidth = links.Coordinate(Window, QV_COORD_WIDTH | QV_COORD_PIXELS);
    const float itemWidth = item->Text != nullptr ? item->Text->GetCoordinate(QV_COORD_WIDTH | QV_COORD_PIXELS)
                                                  : links.Coordinate(item->Ticket, QV_COORD_WIDTH | QV_COORD_PIXELS);
    // Puts the item's middle at the box's middle: box left 100, width 400, item width 100 gives a
    // left edge of 250. The top stays where it was.
    const float left = boxLeft + boxWidth / 2.0f - itemWidth / 2.0f;
    const float top = item->GetCoordinate(QV_COORD_TOP | QV_COORD_PIXELS);
    // Both pictures move (a null handle is ignored); the text is placed in fractions. Check boxes
    // and sliders do not move.
    links.Move(item->Ticket, RorivirePixel(left), RorivirePixel(top));
    links.Move(item->AlternateTicket, RorivirePixel(left), RorivirePixel(top));
    if (item->Text != nullptr)
        item->Text->SetPosition(processScreenSpec.PixelsToFractionX(left), processScreenSpec.PixelsToFractionY(top));
}
