/*
 * Tests the line parser of the Rorivire panel. A keyword reader pulls instruction kinds off a
 * stream. ParseFromLine turns one line into an Item carrying text, colour, hot key, option
 * identifier, pictures, a check box or a slider. The PanelTest fixture from the support header
 * supplies fake pictures with set sizes, a mouse host and an image list the tests inspect. Colour,
 * sounds and the paging marker live on the panel rather than on the item, so they carry from one
 * parsed line to the next. Cases that need a known colour therefore parse "&white" first.
 */
#include "game/ui/RorivireItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/ui/tests/RorivireTestSupport.h"

namespace {

using Kind = Rorivire::InstructionPrefix;
using namespace rorivire_test;

// The keywords a line starts with, and the text left behind them.
struct KeywordCase {
    const char* line;
    // Kinds in the order they are read; empty when the line does not start with a keyword.
    std::vector<Kind> kinds;
    // What the stream still holds after the reader stops, so the cases show that an unmatched '&'
    // and any text are left unread.
    const char* rest;
};

// Reads until extraction yields Kind::Null. Null marks both the end of the keywords and a failed
// stream (see AFailedStreamYieldsNoKeyword), so the loop ends in either case. The comma operator
// reads first and tests second.
std::vector<Kind> ReadKinds(std::istream& in)
{
    std::vector<Kind> kinds;
    for (Kind kind; in >> kind, kind != Kind::Null;)
        kinds.push_back(kind);
    return kinds;
}

// The cases pin the matching order. A longer keyword wins over a shorter one sharing its start:
// "&rgb" and "&red" come before "&r", and "&altpict" and "&pict" before "&p". A keyword needs no
// separator after it, so "&redish" leaves "ish". Blanks are skipped before the '&' and between the
// compared characters. Matching is case sensitive, and an unknown or bare '&' leaves the line
// untouched.
TEST(RorivireKeywords, AreTriedInTheTablesOrderSkippingWhiteSpace)
{
    const KeywordCase cases[] = {
        {"&option", {Kind::SetOption}, ""},
        {"&o", {Kind::SetOption}, ""},
        {"&rgb", {Kind::SetRGB}, ""},
        {"&red", {Kind::Red}, ""},
        {"&redish", {Kind::Red}, "ish"},  // no separator needed after a keyword
        {"&r", {Kind::RedColor}, ""},
        {"&x&center", {Kind::ClearScreen, Kind::Center}, ""},
        {"&clearscreen", {Kind::ClearScreen}, ""},
        {"&altpict", {Kind::AlternatePicture}, ""},
        {"&pict", {Kind::PlacePicture}, ""},
        {"&p", {Kind::PlacePicture}, ""},
        {"&prog&wait", {Kind::ProgrammersDoor, Kind::Wait}, ""},
        {"&chkpic&chkon&chkoff&slider", {Kind::CheckPictures, Kind::CheckOn, Kind::CheckOff, Kind::Slider}, ""},
        {"&hotkey&rollsnd&clicksnd", {Kind::HotKey, Kind::RollOverSnd, Kind::ClickSnd}, ""},
        {"&white&orange&yellow&green&blue&purple&brown",
         {Kind::White, Kind::Orange, Kind::Yellow, Kind::Green, Kind::Blue, Kind::Purple, Kind::Brown},
         ""},
        {"&g&b", {Kind::GreenColor, Kind::BlueColor}, ""},
        {"&center &red text", {Kind::Center, Kind::Red}, " text"},  // the blank stays with the text
        {"  &center", {Kind::Center}, ""},
        {"& c e n t e r!", {Kind::Center}, "!"},  // blanks between the compared characters too
        {"text &red", {}, "text &red"},
        {" plain", {}, " plain"},
        {"&Red", {}, "&Red"},  // case matters
        {"&q", {}, "&q"},
        {"&", {}, "&"},
        {"", {}, ""},
    };
    for (const KeywordCase& c : cases) {
        std::istringstream in(c.line);
        EXPECT_EQ(ReadKinds(in), c.kinds) << c.line;
        // The extraction that returned Null may have set eof or fail; clearing resets the flags
        // before the leftover text is read.
        in.clear();
        // Reads the buffer directly from its current position, giving exactly the characters the
        // keyword reader did not consume.
        std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(rest, c.rest) << c.line;
    }
}

TEST(RorivireKeywords, AFailedStreamYieldsNoKeyword)
{
    std::istringstream in("&red");
    in.setstate(std::ios::failbit);
    Kind kind = Kind::Red;
    in >> kind;
    // A stream already in a failed state overwrites the old value with Null, so callers only need
    // to test for Null.
    EXPECT_EQ(kind, Kind::Null);
}

TEST(RorivireKeywords, KindsWriteTheirNames)
{
    std::ostringstream out;
    // The output operator writes each kind's enumerator name.
    out << Kind::Null << ' ' << Kind::SetOption << ' ' << Kind::AlternatePicture << ' ' << Kind::Slider;
    EXPECT_EQ(out.str(), "Null SetOption AlternatePicture Slider");
}

class RorivireItemTest : public PanelTest {
protected:
    // The parse panel's box: 32, 24 to 288, 216 pixels.
    std::unique_ptr<Rorivire> panel;

    void SetUp() override
    {
        PanelTest::SetUp();
        // The fractions 0.1 to 0.9 on the 320 by 240 screen the tests use give the box 32, 24 to
        // 288, 216. No selection callback is given.
        panel = std::make_unique<Rorivire>(0.1f, 0.1f, 0.9f, 0.9f, nullptr);
    }
    void TearDown() override
    {
        panel.reset();
        PanelTest::TearDown();
    }
    std::unique_ptr<Rorivire::Item> parse(const char* line)
    {
        // ParseFromLine hands back a new Item the caller owns; wrapping it frees each case's item.
        return std::unique_ptr<Rorivire::Item>(panel->ParseFromLine(line));
    }
    // Measures text the same way the parser's QvText does. The centring formula multiplies the
    // result by 320, so it is a fraction of the screen width.
    static float textWidth(const char* text)
    {
        QvText probe;
        probe.SetText(text);
        return probe.GetWidth();
    }
};

struct LineCase {
    const char* line;
    const char* identifier;  // null: not an option
    const char* text;        // null: no text item
    // Packed 0xRRGGBB, compared against MarqueeColour.
    std::uint32_t colour;    // 0xRRGGBB of the text
    // Zero means no hot key; letters come back upper case, as "&hotkey q" gives 'Q'.
    char hotKey;
    bool centred;
};

TEST_F(RorivireItemTest, LinesBecomeItems)
{
    // Worked colour cases: "&r 10&g20 &b 30x" sets red 10, green 20 and blue 30, which is
    // 0x0A141E, and leaves "x". "&r abc" lacks a number, so the line yields no text and the colour
    // stays white. "&rgb" needs all three numbers or it changes nothing. After "&o" the identifier
    // is the single next character, even a blank; "&option<...>" takes the text up to '>' or the
    // end of the line.
    const LineCase cases[] = {
        {"&oa&center hello", "a", " hello", 0xFFFFFF, 0, true},
        {"&option<yes>Go on", "yes", "Go on", 0xFFFFFF, 0, false},
        {"&option<>x", "", "x", 0xFFFFFF, 0, false},
        {"&o<unclosed", "unclosed", "", 0xFFFFFF, 0, false},
        {"&o", nullptr, "", 0xFFFFFF, 0, false},
        {"&o b", " ", "b", 0xFFFFFF, 0, false},  // the identifier is the very next character
        {"&redletters", nullptr, "letters", 0xFF0000, 0, false},
        {"&hotkey q Quit", nullptr, " Quit", 0xFFFFFF, 'Q', false},
        {"&hotkey1", nullptr, "", 0xFFFFFF, '1', false},
        {"&hotkey?x", nullptr, "x", 0xFFFFFF, '?', false},
        {"&center &green two", nullptr, " two", 0x00FF00, 0, true},
        {"starts with text &red", nullptr, "starts with text &red", 0xFFFFFF, 0, false},
        {"", nullptr, "", 0xFFFFFF, 0, false},
        {"&prog door", nullptr, " door", 0xFFFFFF, 0, false},
        {"&r 10&g20 &b 30x", nullptr, "x", 0x0A141E, 0, false},
        {"&rgb 1 2 3 rgb", nullptr, " rgb", 0x010203, 0, false},
        {"&r abc", nullptr, "", 0xFFFFFF, 0, false},         // no number: no text either
        {"&rgb 1 2 &red", nullptr, "", 0xFFFFFF, 0, false},  // all three or nothing
        {"&orange o", nullptr, " o", 0xFFA300, 0, false},
        {"&yellow", nullptr, "", 0xFFFF00, 0, false},
        {"&blue", nullptr, "", 0x0000FF, 0, false},
        {"&purple", nullptr, "", 0x9600D4, 0, false},
        {"&brown", nullptr, "", 0x9C5E33, 0, false},
        {"&red&white", nullptr, "", 0xFFFFFF, 0, false},
        {"&o<a>&hotkey a&purple&center Pick", "a", " Pick", 0x9600D4, 'A', true},
        {"&pict title.pix caption", nullptr, nullptr, 0, 0, false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Colour is panel state that persists between lines, so parsing and freeing "&white"
        // resets it before each case.
        delete panel->ParseFromLine("&white");  // every case starts white
        auto item = parse(c.line);
        if (c.identifier == nullptr) {
            EXPECT_EQ(item->GetOptionIdentifier(), nullptr);
        } else {
            ASSERT_NE(item->GetOptionIdentifier(), nullptr);
            EXPECT_STREQ(item->GetOptionIdentifier(), c.identifier);
        }
        EXPECT_EQ(item->HotKey, c.hotKey);
        // A null text means a picture line, which has no text item to check.
        if (c.text == nullptr) {
            EXPECT_EQ(item->Text, nullptr);
            continue;
        }
        ASSERT_NE(item->Text, nullptr);
        EXPECT_STREQ(item->Text->GetText(), c.text);
        EXPECT_EQ(item->Text->MarqueeColour(), c.colour);
        EXPECT_TRUE(item->Text->IsVisible());
        EXPECT_FALSE(item->Text->IsMarquee());
        EXPECT_FLOAT_EQ(item->Text->GetY(), 0.1f);
        // Centred text starts at the box's left 32 plus half its 256-pixel width, minus half the
        // text's pixel width, converted back to a fraction of 320. A 64-pixel text gives (32 + 128
        // - 32) / 320 = 0.4. Uncentred text starts at the box's left, 0.1.
        const float left = c.centred ? (32.0f + 128.0f - textWidth(c.text) * 320.0f / 2.0f) / 320.0f : 0.1f;
        EXPECT_NEAR(item->Text->GetX(), left, 1e-6f);
    }
}

TEST_F(RorivireItemTest, AColourStaysForLaterLines)
{
    delete panel->ParseFromLine("&blue first");
    auto second = parse("second");
    EXPECT_EQ(second->Text->MarqueeColour(), 0x0000FFu);
    EXPECT_EQ(panel->GetB(), 255u);
    EXPECT_EQ(panel->GetR(), 0u);
    delete panel->ParseFromLine("&r 7");
    // "&r 7" changes red only; the blue 0xFF from the first line stays, giving 0x0700FF.
    EXPECT_EQ(parse("third")->Text->MarqueeColour(), 0x0700FFu);
}

TEST_F(RorivireItemTest, PicturesTakeThePlaceOfTheText)
{
    pictureSizes["menu1.pix"] = {60, 10};
    pictureSizes["menu2.pix"] = {60, 10};
    auto item = parse("&option<a> &center&pict menu1.pix &center&altpict menu2.pix");
    EXPECT_EQ(item->Text, nullptr);
    ASSERT_NE(item->Ticket, nullptr);
    ASSERT_NE(item->AlternateTicket, nullptr);
    const Image* main = Of(item->Ticket);
    const Image* alternate = Of(item->AlternateTicket);
    EXPECT_EQ(main->file, "menu1.pix");
    EXPECT_EQ(alternate->file, "menu2.pix");
    // Centred in the 256-pixel box that starts at 32: 32 + 128 - 30.
    EXPECT_EQ(main->x, 130);
    EXPECT_EQ(main->y, 24);
    EXPECT_EQ(alternate->x, 130);
    EXPECT_EQ(alternate->y, 24);
    EXPECT_TRUE(main->visible);
    EXPECT_FALSE(alternate->visible);
    // Bottom of the shown picture: 24 + 10 = 34 pixels.
    EXPECT_FLOAT_EQ(item->GetBottomY(), 34.0f / 240.0f);

    // Lighting swaps which of the two pictures is visible.
    item->SetLighting(true);
    EXPECT_FALSE(main->visible);
    EXPECT_TRUE(alternate->visible);
    item->SetLighting(false);
    EXPECT_TRUE(main->visible);
    EXPECT_FALSE(alternate->visible);

    // The picture spans x 130 to 190; its bottom-left corner counts as over it, while x 191 lies
    // past its right edge.
    krHostSetMousePos(130, 34);  // the corner counts
    EXPECT_TRUE(item->MouseOver());
    krHostSetMousePos(191, 34);
    EXPECT_FALSE(item->MouseOver());

    item.reset();
    // Freeing the item frees both of its pictures.
    EXPECT_EQ(images.size(), 1u) << "only the panel's box is left";
}

TEST_F(RorivireItemTest, TextLightsWhiteAndDimsGrey)
{
    // Lit and dimmed colours replace the parsed colour: red here still lights white.
    auto item = parse("&red&o<a>Apple");
    item->SetLighting(true);
    EXPECT_EQ(item->Text->MarqueeColour(), 0xFFFFFFu);
    item->SetLighting(false);
    EXPECT_EQ(item->Text->MarqueeColour(), 0xC8C8C8u);
}

TEST_F(RorivireItemTest, LongPictureAndSoundNamesAreCutAndTheRestOfTheWordSkipped)
{
    const std::string longName(300, 's');
    // Each name is cut to 255 characters, and the rest of its word, including the trailing "x", is
    // skipped, so only " after" remains as text. The sound names are stored on the panel, not the
    // item.
    auto item = parse(("&rollsnd" + longName + " &clicksnd " + longName + "x after").c_str());
    ASSERT_NE(panel->GetRolloverSound(), nullptr);
    EXPECT_EQ(std::string(panel->GetRolloverSound()), std::string(255, 's'));
    EXPECT_EQ(std::string(panel->GetClickSound()), std::string(255, 's'));
    EXPECT_STREQ(item->Text->GetText(), " after");

    // The cap holds whether or not a blank separates the keyword from the name.
    auto picture = parse(("&pict " + std::string(400, 'p') + " &altpict" + std::string(256, 'q')).c_str());
    EXPECT_EQ(Of(picture->Ticket)->file, std::string(255, 'p'));
    EXPECT_EQ(Of(picture->AlternateTicket)->file, std::string(255, 'q'));
}

TEST_F(RorivireItemTest, ALaterSoundNameReplacesTheEarlierOne)
{
    delete panel->ParseFromLine("&rollsndSND_rollover &clicksndSND_click");
    EXPECT_STREQ(panel->GetRolloverSound(), "SND_rollover");
    EXPECT_STREQ(panel->GetClickSound(), "SND_click");
    delete panel->ParseFromLine("&rollsnd other");
    EXPECT_STREQ(panel->GetRolloverSound(), "other");
    EXPECT_STREQ(panel->GetClickSound(), "SND_click");
    // A sound keyword with no word after it keeps the name set earlier.
    delete panel->ParseFromLine("&rollsnd");  // no word: nothing changes
    EXPECT_STREQ(panel->GetRolloverSound(), "other");
}

TEST_F(RorivireItemTest, CheckBoxesShowOnePictureAndPushTheTextRight)
{
    pictureSizes["on.pix"] = {16, 16};
    pictureSizes["off.pix"] = {16, 16};
    // "&chkpic" takes the on picture, the off picture and the box's name; "&chkon" then starts it
    // checked.
    auto item = parse("&chkpic on.pix off.pix sound &chkon Sound effects");
    ASSERT_TRUE(item->HasCheckBox());
    EXPECT_STREQ(item->CheckBoxName, "sound");
    EXPECT_TRUE(item->Checked());
    EXPECT_FALSE(item->UnChecked());
    EXPECT_TRUE(Of(item->CheckBoxPicOn)->visible);
    EXPECT_FALSE(Of(item->CheckBoxPicOff)->visible);
    // Both pictures at the box's left + 0.01; the text after them + 0.01.
    EXPECT_EQ(Of(item->CheckBoxPicOn)->x, int((0.1f + 0.01f) * 320.0f));
    EXPECT_EQ(Of(item->CheckBoxPicOff)->x, Of(item->CheckBoxPicOn)->x);
    // 0.11 + 16 / 320 + 0.01 = 0.17: the text starts one gap after the 16-pixel picture.
    EXPECT_NEAR(item->Text->GetX(), 0.1f + 0.01f + 16.0f / 320.0f + 0.01f, 1e-6f);
    EXPECT_STREQ(item->Text->GetText(), " Sound effects");
    // The checked picture's bottom counts.
    EXPECT_FLOAT_EQ(item->GetBottomY(), 40.0f / 240.0f);

    item->SetCheckBoxState(false);
    EXPECT_FALSE(item->Checked());
    EXPECT_TRUE(item->UnChecked());
    EXPECT_TRUE(Of(item->CheckBoxPicOff)->visible);

    // Over the box, not the text.
    krHostSetMousePos(Of(item->CheckBoxPicOff)->x + 3, 30);
    EXPECT_TRUE(item->MouseOver());

    auto plain = parse("&chkon text");
    EXPECT_FALSE(plain->HasCheckBox());
    // Without a check box an item is neither checked nor unchecked; UnChecked is not the negation
    // of Checked.
    EXPECT_FALSE(plain->UnChecked());
    auto unchecked = parse("&chkpic on.pix off.pix other");
    // A box not followed by "&chkon" starts unchecked.
    EXPECT_TRUE(unchecked->UnChecked());
}

TEST_F(RorivireItemTest, SlidersFillInThePanelsColour)
{
    pictureSizes["frame.pix"] = {60, 12};
    // After the frame picture come four numbers: the bar's left, top, right and bottom as offsets
    // from the frame's corner. Here that is 2, 3 to 52, 9, so the bar is 50 wide and 6 high.
    auto item = parse("&white&slider frame.pix 2 3 52 9 volume Volume");
    ASSERT_TRUE(item->HasSlider());
    EXPECT_STREQ(item->SliderName, "volume");
    const Image* frameImage = Of(item->SliderFrameImage);
    const Image* bar = Of(item->SliderBoxImage);
    EXPECT_EQ(frameImage->file, "frame.pix");
    EXPECT_EQ(frameImage->x, int((0.1f + 0.01f) * 320.0f));
    EXPECT_EQ(bar->kind, "bar");
    // The bar's colour is 565: red / 16 at bit 11, green / 8 at bit 5 and blue / 8. White 255,
    // 255, 255 gives 15, 31, 31, which is 0x7BFF.
    EXPECT_EQ(bar->colour, 0x7BFFu) << "red / 16 keeps white at 0x7BFF";
    EXPECT_NEAR(bar->x, frameImage->x + 2, 1);
    EXPECT_NEAR(bar->y, 24 + 3, 1);
    EXPECT_NEAR(bar->bottom, 24 + 9, 1);
    EXPECT_EQ(item->SliderBarMaxWidth, bar->right - bar->x);
    EXPECT_NEAR(item->SliderBarMaxWidth, 50, 1);
    // A new slider starts full.
    EXPECT_FLOAT_EQ(item->PercentFilled(), 1.0f) << "made full";
    EXPECT_NEAR(item->Text->GetX(), 0.1f + 0.01f + 60.0f / 320.0f + 0.01f, 1e-6f);

    item->SetPercentFilled(0.5f);
    // Half of the 50-pixel bar: right = x + 25.
    EXPECT_EQ(bar->right, bar->x + item->SliderBarMaxWidth / 2);
    EXPECT_NEAR(item->PercentFilled(), 0.5f, 0.02f);

    struct ColourCase {
        const char* line;
        std::uint32_t colour;
    };
    // "&rgb 16 8 8" is the least colour that reaches 1 in each field (16 / 16, 8 / 8); 15, 7, 7
    // truncates to 0 in all three.
    const ColourCase colours[] = {
        {"&red&slider frame.pix 0 0 10 5 s", 15u << 11},
        {"&green&slider frame.pix 0 0 10 5 s", 31u << 5},
        {"&blue&slider frame.pix 0 0 10 5 s", 31u},
        {"&rgb 16 8 8&slider frame.pix 0 0 10 5 s", (1u << 11) | (1u << 5) | 1u},
        {"&rgb 15 7 7&slider frame.pix 0 0 10 5 s", 0u},
    };
    for (const ColourCase& c : colours)
        EXPECT_EQ(Of(parse(c.line)->SliderBoxImage)->colour, c.colour) << c.line;

    // A non-number among the four offsets gives no slider and no frame picture.
    auto broken = parse("&slider frame.pix 1 2 x name");
    EXPECT_FALSE(broken->HasSlider());
    EXPECT_EQ(broken->SliderFrameImage, nullptr);
}

TEST_F(RorivireItemTest, ASliderWithoutAScreenHasNoWidthAndNoNaN)
{
    // With no screen pixel map the slider below has nothing to measure. The fill read must still
    // be a number, and setting it must still go through.
    processScreenSpec.SetPixelMap(nullptr);
    auto item = parse("&slider frame.pix 2 3 52 9 volume");
    ASSERT_TRUE(item->HasSlider());
    const float filled = item->PercentFilled();
    EXPECT_FALSE(std::isnan(filled));
    item->SetPercentFilled(0.5f);
}

TEST_F(RorivireItemTest, ClearScreenAndWaitActOnThePanel)
{
    delete panel->ParseFromLine("&wait");
    // "&wait" shows the more marker on the panel.
    EXPECT_TRUE(panel->GetMoreLine()->IsVisible());
    auto hidden = parse("no text while the marker shows");
    // While the marker shows, a parsed line gets no text item, and its bottom reads -1.
    EXPECT_EQ(hidden->Text, nullptr);
    EXPECT_FLOAT_EQ(hidden->GetBottomY(), -1.0f);

    // "&x" hides the marker and moves the panel back to the top of the box before the line's own
    // text is made.
    auto fresh = parse("&x fresh page");
    EXPECT_FALSE(panel->GetMoreLine()->IsVisible());
    ASSERT_NE(fresh->Text, nullptr);
    EXPECT_FLOAT_EQ(panel->GetY(), 0.1f);
}

TEST_F(RorivireItemTest, CoordinatesComeFromTheTextThenThePicture)
{
    auto text = parse("abc");
    // The text supplies the coordinates when there is one; QV_COORD_PIXELS asks for pixels instead
    // of screen fractions.
    EXPECT_FLOAT_EQ(text->GetCoordinate(QV_COORD_LEFT), 0.1f);
    EXPECT_FLOAT_EQ(text->GetCoordinate(QV_COORD_TOP | QV_COORD_PIXELS), 24.0f);
    auto picture = parse("&pict p.pix");
    // With no text the picture supplies them: it starts at the box's left 32 and ends at 72.
    EXPECT_FLOAT_EQ(picture->GetCoordinate(QV_COORD_RIGHT | QV_COORD_PIXELS), 72.0f);
    // An item with neither text nor picture reads coordinate 0 and bottom -1, and is never under
    // the mouse.
    Rorivire::Item empty;
    EXPECT_EQ(empty.GetCoordinate(QV_COORD_LEFT), 0.0f);
    EXPECT_EQ(empty.GetBottomY(), -1.0f);
    EXPECT_FALSE(empty.MouseOver());
    empty.SetOptionTo('z');
    EXPECT_STREQ(empty.GetOptionIdentifier(), "z");
}

TEST(RorivirePixel, TruncatesAndSaturates)
{
    // Truncation toward zero: 12.9 gives 12 and -3.7 gives -3. NaN gives 0, and the infinities
    // clamp to the int32 limits.
    EXPECT_EQ(RorivirePixel(12.9f), 12);
    EXPECT_EQ(RorivirePixel(-3.7f), -3);
    EXPECT_EQ(RorivirePixel(NAN), 0);
    EXPECT_EQ(RorivirePixel(INFINITY), 2147483647);
    EXPECT_EQ(RorivirePixel(-INFINITY), -2147483647 - 1);
}

}  // namespace
