#include "tools/demogen/DemoPictures.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/pixelmap/VxFont.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "game/ui/QVPixelMap.h"
#include "tools/demogen/DemoFiles.h"

namespace fs = std::filesystem;

namespace {

// ---- the pictures ----

// How a picture is drawn.
enum class Look {
    Title,      // a menu page's title: a large label on a dark band
    Option,     // a menu option: a framed button
    OptionLit,  // its roll-over twin: the same button lit
    Meter,      // the status bars' frame, with the track the fill runs in
    Purse,      // the purse behind the money text
    Screen,     // a whole-screen message
    Won,        // the last screen of a won game
    Badge,      // the super mode's badge
    LeftArrow,
    RightArrow,
    Key,
    Gem,
};

struct Picture {
    std::string file;  // as the game names it, relative to data/
    Look look;
    std::string label;
    int width, height;
};

// Option pictures come in twins: stem + "1" and its roll-over stem + "2".
struct Option {
    const char* stem;
    const char* label;
};

constexpr const char* MenuFolder = "..\\Media\\Menus\\";
constexpr int OptionWidth = 192, OptionHeight = 32, TitleWidth = 256, TitleHeight = 40;

// The menu pages' pictures, and the quit menu's that the player opens with
// escape.
const Option Titles[] = {
    {"mainm", "Velmorrow"}, {"optionsm", "Options"}, {"cntrlsm", "Controls"},
    {"audiom", "Audio"},    {"videom", "Video"},     {"quitm", "Quit?"},
};
const Option Options[] = {
    {"new", "New Game"},
    {"load", "Load Game"},
    {"options", "Options"},
    {"quit", "Quit"},
    {"control", "Controls"},
    {"audio", "Audio"},
    {"video", "Video"},
    {"done", "Done"},
    {"keybrd", "Keyboard"},
    {"mouse", "Mouse"},
    {"quality", "Quality"},
    {"volume", "Volume"},
    {"cdmusic", "CD Music"},
    {"vidopts", "Options"},
    {"vidmode", "Mode"},
    {"yes", "Yes"},
    {"no", "No"},
    {"mainmen", "Main Menu"},
    {"exitg", "Exit Game"},
    {"cancel", "Cancel"},
};

// The carousel's slots are a tenth of the 640-pixel screen square, its
// arrows half as wide; the backpack's menu shows its pictures smaller.
constexpr int SlotSize = 64, ArrowWidth = 32, MenuIconSize = 32;

std::vector<Picture> Pictures()
{
    std::vector<Picture> all;
    for (const Option& t : Titles)
        all.push_back({std::string(MenuFolder) + t.stem + ".pix", Look::Title, t.label, TitleWidth, TitleHeight});
    for (const Option& o : Options) {
        all.push_back({std::string(MenuFolder) + o.stem + "1.pix", Look::Option, o.label, OptionWidth, OptionHeight});
        all.push_back(
            {std::string(MenuFolder) + o.stem + "2.pix", Look::OptionLit, o.label, OptionWidth, OptionHeight});
    }
    all.push_back({"..\\Media\\ministat.pix", Look::Meter, "", 90, 21});
    all.push_back({"..\\Media\\purse.pix", Look::Purse, "", 58, 32});
    all.push_back({"..\\media\\youdied.pix", Look::Screen, "You died", 640, 480});
    all.push_back({"..\\media\\gameover.pix", Look::Screen, "Game over", 640, 480});
    all.push_back({"..\\media\\youwon.pix", Look::Won, "You won", 640, 480});
    all.push_back({"..\\media\\SuperMan.pix", Look::Badge, "S", 64, 64});
    all.push_back({"LeftArrow.pix", Look::LeftArrow, "", ArrowWidth, SlotSize});
    all.push_back({"RightArrow.pix", Look::RightArrow, "", ArrowWidth, SlotSize});
    for (const char* folder : {"..\\Media\\Objects\\Inventory\\", "..\\Media\\Objects\\Inventory2\\"}) {
        const int size = std::strstr(folder, "Inventory2") ? SlotSize : MenuIconSize;
        all.push_back({std::string(folder) + "key.pix", Look::Key, "", size, size});
        all.push_back({std::string(folder) + "gem.pix", Look::Gem, "", size, size});
    }
    return all;
}

std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
}

// Draws the label in the engine's proportional font, enlarged by the
// largest whole factor up to scale that fits the width, centred on (cx, cy).
void DrawLabel(vx_pixelmap* pm, const std::string& text, int scale, std::uint32_t colour, int cx, int cy)
{
    const vx_font* font = VxFontProportional7x9();
    const int width = VxFontTextWidth(font, text.c_str()) + 2;
    const int height = font->glyph_height * 3;
    vx_pixelmap* glyphs = VxPixelmapAllocate(VX_PMT_RGB_565, width, height, nullptr, 0);
    if (!glyphs) return;
    VxPixelmapFill(glyphs, 0);
    VxPixelmapText(glyphs, 1, font->glyph_height, 1, font, text.c_str());
    // The lit pixels' box, wherever the font puts its rows.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (VxPixelmapPixelQuery(glyphs, x, y)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    while (scale > 1 && ((x1 - x0 + 1) * scale > pm->width - 8 || (y1 - y0 + 1) * scale > pm->height - 4))
        --scale;
    const int left = cx - (x1 - x0 + 1) * scale / 2, top = cy - (y1 - y0 + 1) * scale / 2;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (VxPixelmapPixelQuery(glyphs, x, y))
                VxPixelmapRectangleFill(pm, left + (x - x0) * scale, top + (y - y0) * scale, scale, scale, colour);
    VxPixelmapFree(glyphs);
}

void Frame(vx_pixelmap* pm, std::uint32_t fill, std::uint32_t edge)
{
    VxPixelmapFill(pm, fill);
    VxPixelmapRectangle(pm, 0, 0, pm->width, pm->height, edge);
    VxPixelmapRectangle(pm, 1, 1, pm->width - 2, pm->height - 2, edge);
}

// The key: a ring, a shaft and two teeth, scaled to the picture.
void DrawKey(vx_pixelmap* pm)
{
    const int s = pm->width;
    const std::uint32_t gold = Rgb(230, 190, 60);
    VxPixelmapFill(pm, Rgb(24, 28, 40));
    const int cx = s * 5 / 16, cy = s / 2, outer = s / 5, inner = s / 10;
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d <= outer * outer && d > inner * inner) VxPixelmapPixelSet(pm, x, y, gold);
        }
    VxPixelmapRectangleFill(pm, cx + outer - 1, cy - s / 32 - 1, s * 7 / 8 - cx - outer, s / 16 + 2, gold);
    VxPixelmapRectangleFill(pm, s * 5 / 8, cy, s / 16 + 1, s / 6, gold);
    VxPixelmapRectangleFill(pm, s * 25 / 32, cy, s / 16 + 1, s / 8, gold);
}

// A gem: a diamond of radius r about (cx, cy) whose four faces catch the
// light differently.
void DrawGem(vx_pixelmap* pm, int cx, int cy, int r)
{
    const std::uint32_t faces[4] = {Rgb(120, 230, 200), Rgb(60, 180, 160), Rgb(40, 130, 120), Rgb(90, 200, 180)};
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            if (std::abs(dx) + std::abs(dy) > r) continue;
            VxPixelmapPixelSet(pm, cx + dx, cy + dy, faces[(dx >= 0 ? 1 : 0) + (dy >= 0 ? 2 : 0)]);
        }
}

// The gem's picture: the diamond filling the picture's middle.
void DrawGem(vx_pixelmap* pm)
{
    const int s = pm->width;
    VxPixelmapFill(pm, Rgb(24, 28, 40));
    DrawGem(pm, s / 2, s / 2, s * 7 / 16);
}

// An arrow head pointing left or right, filling the picture's middle.
void DrawArrow(vx_pixelmap* pm, bool left)
{
    const int w = pm->width, h = pm->height;
    VxPixelmapFill(pm, 0);
    for (int y = h / 4; y < h * 3 / 4; ++y) {
        const int reach = (h / 4 - std::abs(y - h / 2)) * (w - 4) / (h / 4);
        for (int x = 0; x < reach; ++x)
            VxPixelmapPixelSet(pm, left ? w - 2 - reach + x : 2 + x, y, Rgb(240, 220, 140));
    }
}

void Draw(vx_pixelmap* pm, const Picture& p)
{
    const int w = p.width, h = p.height;
    switch (p.look) {
    case Look::Title:
        VxPixelmapFill(pm, Rgb(16, 18, 28));
        VxPixelmapLine(pm, 8, h - 3, w - 9, h - 3, Rgb(200, 160, 60));
        DrawLabel(pm, p.label, 3, Rgb(240, 210, 120), w / 2, h / 2 - 1);
        break;
    case Look::Option:
        Frame(pm, Rgb(30, 34, 48), Rgb(110, 120, 150));
        DrawLabel(pm, p.label, 2, Rgb(210, 212, 222), w / 2, h / 2);
        break;
    case Look::OptionLit:
        Frame(pm, Rgb(72, 60, 24), Rgb(250, 210, 90));
        DrawLabel(pm, p.label, 2, Rgb(255, 232, 120), w / 2, h / 2);
        break;
    case Look::Meter:
        Frame(pm, Rgb(40, 44, 56), Rgb(150, 150, 170));
        VxPixelmapRectangleFill(pm, 8, 8, 74, 5, Rgb(8, 8, 12));
        break;
    case Look::Purse: Frame(pm, Rgb(70, 50, 30), Rgb(170, 130, 70)); break;
    case Look::Screen:
        VxPixelmapFill(pm, Rgb(40, 6, 10));
        DrawLabel(pm, p.label, 6, Rgb(240, 200, 190), w / 2, h / 2 - 20);
        DrawLabel(pm, "Click to go on", 2, Rgb(200, 170, 160), w / 2, h / 2 + 40);
        break;
    case Look::Won:
        VxPixelmapFill(pm, Rgb(10, 30, 28));
        DrawGem(pm, w / 2, h / 2 - 120, 40);
        DrawLabel(pm, p.label, 6, Rgb(250, 226, 140), w / 2, h / 2);
        DrawLabel(pm, "The key and the gem are yours", 2, Rgb(200, 220, 210), w / 2, h / 2 + 60);
        DrawLabel(pm, "Press M for the menu", 2, Rgb(160, 180, 170), w / 2, h / 2 + 100);
        break;
    case Look::Badge:
        Frame(pm, Rgb(30, 60, 160), Rgb(240, 220, 80));
        DrawLabel(pm, p.label, 5, Rgb(240, 220, 80), w / 2, h / 2);
        break;
    case Look::LeftArrow: DrawArrow(pm, true); break;
    case Look::RightArrow: DrawArrow(pm, false); break;
    case Look::Key: DrawKey(pm); break;
    case Look::Gem: DrawGem(pm); break;
    }
}

// Where the generator writes a game path: the media folder is media/ under
// the root, whatever letter case the game writes it in.
fs::path WritePath(const fs::path& data, const std::string& file)
{
    std::string relative = file;
    for (char& c : relative)
        if (c == '\\') c = '/';
    if (relative.compare(0, 9, "../Media/") == 0 || relative.compare(0, 9, "../media/") == 0)
        return data.parent_path() / "media" / relative.substr(9);
    return data / relative;
}

std::string Stem(const std::string& file)
{
    const std::size_t slash = file.find_last_of('\\');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    return name.substr(0, name.find('.'));
}

// ---- palettes and tables ----

constexpr int PaletteSize = 256;

// Palette entry i as the RGBX word the pixelmap holds. The standard
// palette: a 6 x 6 x 6 colour cube, then a ramp of 40 greys ending at
// white. The intro palette: a warm ramp from black to pale gold.
std::uint32_t PaletteEntry(bool intro, int i)
{
    std::uint32_t r, g, b;
    if (intro) {
        r = static_cast<std::uint32_t>(i);
        g = static_cast<std::uint32_t>(i * 220 / 255);
        b = static_cast<std::uint32_t>(i * 140 / 255);
    } else if (i < 216) {
        r = (i / 36) * 51;
        g = (i / 6 % 6) * 51;
        b = (i % 6) * 51;
    } else {
        r = g = b = static_cast<std::uint32_t>((i - 216) * 255 / 39);
    }
    return r << 16 | g << 8 | b;
}

struct PaletteFile {
    const char* file;  // relative to data/
    const char* identifier;
    bool intro;
};
const PaletteFile Palettes[] = {
    {"winstd.pal", "winstd", false},
    {"..\\media\\intro.pal", "intro", true},
    {"..\\media\\dummy.pal", "dummy", false},
};

// The 8-bit lookup tables: each leaves a colour index as it is, whatever
// the shade level, fog depth or colour blended over.
struct TableFile {
    const char* file;
    const char* identifier;
    int width, height;
};
const TableFile Tables[] = {
    {"..\\media\\dummy.tab", "dummy_shade", 256, 32},
    {"..\\media\\dummy.fog", "dummy_fog", 256, 32},
    {"..\\media\\dummy.bld", "dummy_blend", 256, 256},
};

bool SavePixelmap(vx_pixelmap* pm, const fs::path& path, std::string& error)
{
    const bool written = VxPixelmapSave(path.string().c_str(), pm) == 1;
    VxPixelmapFree(pm);
    if (!written) error = "cannot write " + path.string();
    return written;
}

vx_pixelmap* NewPixelmap(vx_uint8 type, int width, int height, const std::string& identifier)
{
    vx_pixelmap* pm = VxPixelmapAllocate(type, width, height, nullptr, 0);
    if (pm) pm->identifier = VxResStrDup(pm, identifier.c_str());
    return pm;
}

bool WritePalette(const fs::path& data, const PaletteFile& p, std::string& error)
{
    vx_pixelmap* pal = NewPixelmap(VX_PMT_RGBX_888, 1, PaletteSize, p.identifier);
    if (!pal) {
        error = std::string("cannot allocate the palette ") + p.file;
        return false;
    }
    auto* row = static_cast<std::uint8_t*>(pal->pixels);
    for (int i = 0; i < PaletteSize; ++i) {
        const std::uint32_t entry = PaletteEntry(p.intro, i);
        std::memcpy(row + static_cast<std::ptrdiff_t>(i) * pal->row_bytes, &entry, 4);
    }
    return SavePixelmap(pal, WritePath(data, p.file), error);
}

bool WriteTable(const fs::path& data, const TableFile& t, std::string& error)
{
    vx_pixelmap* table = NewPixelmap(VX_PMT_INDEX_8, t.width, t.height, t.identifier);
    if (!table) {
        error = std::string("cannot allocate the table ") + t.file;
        return false;
    }
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            VxPixelmapPixelSet(table, x, y, static_cast<vx_uint32>(x));
    return SavePixelmap(table, WritePath(data, t.file), error);
}

const char* CheckPalette(const fs::path& data, const PaletteFile& p)
{
    vx_pixelmap* pal = VxPixelmapLoad(DemoGamePath(data, p.file).string().c_str());
    bool good = pal && pal->type == VX_PMT_RGBX_888 && pal->width == 1 && pal->height == PaletteSize &&
                pal->identifier && std::strcmp(pal->identifier, p.identifier) == 0;
    for (int i = 0; good && i < PaletteSize; ++i) {
        std::uint32_t entry;
        std::memcpy(&entry, static_cast<const std::uint8_t*>(pal->pixels) + std::ptrdiff_t(i) * pal->row_bytes, 4);
        good = (entry & 0xFFFFFF) == PaletteEntry(p.intro, i);
    }
    if (pal) VxPixelmapFree(pal);
    return good ? nullptr : "its entries";
}

const char* CheckTable(const fs::path& data, const TableFile& t)
{
    vx_pixelmap* table = VxPixelmapLoad(DemoGamePath(data, t.file).string().c_str());
    bool good = table && table->type == VX_PMT_INDEX_8 && table->width == t.width && table->height == t.height;
    for (int y = 0; good && y < t.height; y += 7)
        for (int x = 0; good && x < t.width; x += 5)
            good = VxPixelmapPixelQuery(table, x, y) == static_cast<vx_uint32>(x);
    if (table) VxPixelmapFree(table);
    return good ? nullptr : "its size or entries";
}

// A picture through the game's own loader: the engine's pixelmap file,
// 16-bit, of the size drawn. A roll-over twin must differ from its
// picture where the frame is.
const char* CheckPicture(const fs::path& data, const Picture& p, std::uint32_t& corner)
{
    const std::string path = DemoGamePath(data, p.file).string();
    QVPixelMap picture(QVPixelMap::ImageFileSpec(QVPixelMap::PIX, path.c_str()));
    vx_pixelmap* pm = picture.GetPixelMap();
    if (!pm) return "it does not load";
    if (pm->type != VX_PMT_RGB_565 || picture.GetWidth() != p.width || picture.GetHeight() != p.height)
        return "its type or size";
    if (!pm->identifier || Stem(p.file) != pm->identifier) return "its identifier";
    const std::uint32_t here = VxPixelmapPixelQuery(pm, 0, 0);
    if (p.look == Look::OptionLit && here == corner) return "it looks like its twin";
    corner = here;
    return nullptr;
}

}  // namespace

bool DemoWritePictures(const fs::path& data, const fs::path& media, std::string& error)
{
    std::error_code ec;
    for (const char* folder : {"Menus", "Objects/Inventory", "Objects/Inventory2"})
        fs::create_directories(media / folder, ec);
    if (ec) {
        error = "cannot make the picture folders under " + media.string();
        return false;
    }
    for (const Picture& p : Pictures()) {
        vx_pixelmap* pm = NewPixelmap(VX_PMT_RGB_565, p.width, p.height, Stem(p.file));
        if (!pm) {
            error = "cannot allocate the picture " + p.file;
            return false;
        }
        Draw(pm, p);
        if (!SavePixelmap(pm, WritePath(data, p.file), error)) return false;
    }
    for (const PaletteFile& p : Palettes)
        if (!WritePalette(data, p, error)) return false;
    for (const TableFile& t : Tables)
        if (!WriteTable(data, t, error)) return false;
    return true;
}

bool DemoCheckPictures(const fs::path& data, std::string& error)
{
    std::uint32_t corner = 0;
    for (const Picture& p : Pictures()) {
        if (const char* fault = CheckPicture(data, p, corner)) {
            error = "the picture " + p.file + " does not read back: " + fault;
            return false;
        }
    }
    for (const PaletteFile& p : Palettes) {
        if (const char* fault = CheckPalette(data, p)) {
            error = std::string("the palette ") + p.file + " does not read back: " + fault;
            return false;
        }
    }
    for (const TableFile& t : Tables) {
        if (const char* fault = CheckTable(data, t)) {
            error = std::string("the colour table ") + t.file + " does not read back: " + fault;
            return false;
        }
    }
    return true;
}
