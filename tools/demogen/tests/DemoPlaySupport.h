// What the scripted plays of the demo share: the goldens' form and their
// comparison, the keys and clicks a player gives, the menu's "New Game",
// the texts shown, the simulated mixer's voices and the level's door, dog
// and game objects as the plays read them.
//
// A golden is the whole 640x480 frame as the engine's pixelmap file
// (.pix): 8-bit indexed with its own palette (the frame's colours in
// ascending order) when the frame has at most 256 colours, else RGB 565
// (the display's own depth, so nothing is lost either way). The frame is
// written in that form under the build tree and compared with the golden
// byte for byte. With DEMO_GOLDEN_UPDATE set in the environment the
// goldens are written instead. The engine's framework must be begun
// (VxFwBegin) around a comparison.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrTitle.h"
#include "framework/math/KrVector.h"
#include "game/base/GameLevel.h"
#include "game/base/QVScreenSpec.h"
#include "game/base/QvText.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/kinds/QVDog.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/shell/RenderTickTask.h"
#include "game/shell/SceneManager.h"
#include "game/ui/QVBackpack.h"
#include "game/ui/Rorivire.h"
#include "game/ui/RorivireItem.h"
#include "game/world/anim/QV3DAnimAction.h"
#include "game/world/anim/QV3DAnimDevice.h"
#include "game/world/anim/QV3DAnimDispatch.h"
#include "game/world/logic/QVGameObjs.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/HeadlessMixer.h"

namespace demotest {

// The middle of the main page's "New Game" option at 640x480 (the menu's
// panel spans the middle half of the width and 0.2 to 0.8 of the height).
inline constexpr int NewGameX = 320;
inline constexpr int NewGameY = 176;

// A few frames with the menu open, then the mouse goes to "New Game" and
// clicks there at clickAt; false, with nothing queued, until then.
inline bool ClickNewGameOnceTheMenuIsUp(std::int64_t now, std::int64_t* clickAt, int holdMs = 300)
{
    if (!processMenu.IsOpen() || RenderTickTask::FrameCount() < 3) return false;
    platform::headless::QueueMouseMove(NewGameX, NewGameY, now + 100);
    *clickAt = now + 400;
    platform::headless::QueueMouseButton(0, true, *clickAt);
    platform::headless::QueueMouseButton(0, false, *clickAt + holdMs);
    return true;
}

// What a play from the menu to level 2 saw, filled by the eye that the
// title calls at the start of every pass (its test hook).
struct Play {
    // How long the click on "New Game" holds the button down; 0 releases
    // it at the moment it is pressed, so both come between two passes.
    int holdMs = 300;
    std::vector<int> levels;  // the current level, each time it changes
    bool clickQueued = false;
    std::int64_t clickAt = 0;
    platform::FrameImage menu;      // level 1, the menu open, before any input
    platform::FrameImage rollOver;  // the mouse on "New Game", before the click
    platform::FrameImage level2;    // the first frame drawn after level 2 started
    bool done = false;
};

inline Play g_play;

inline void WatchThePlay()
{
    Play& p = g_play;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (p.levels.empty() || p.levels.back() != level) p.levels.push_back(level);
    const std::vector<platform::headless::CapturedFrame> frames = platform::headless::Frames(1);
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    if (level == 1 && !frames.empty()) {
        if (!p.clickQueued && ClickNewGameOnceTheMenuIsUp(now, &p.clickAt, p.holdMs)) {
            p.menu = frames.back().image;
            p.clickQueued = true;
        } else if (p.clickQueued && now < p.clickAt) {
            p.rollOver = frames.back().image;
        }
    }
    // The level starts inside the menu's task, later in the pass this eye
    // starts; the frames the status line presents while it loads come
    // first, and the frame that pass ends with is the level's first: the
    // newest frame when this eye first sees level 2.
    if (level == 2 && !p.done && !frames.empty()) {
        p.level2 = frames.back().image;
        p.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
    }
}

// The frame in its golden form (see the top of the file): the .pix bytes.
inline std::vector<char> GoldenBytes(const platform::FrameImage& image, const std::filesystem::path& file)
{
    std::vector<std::uint32_t> colours(image.pixels);
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    vx_pixelmap* pm = nullptr;
    vx_pixelmap* palette = nullptr;
    if (colours.size() <= 256) {
        palette = VxPixelmapAllocate(VX_PMT_RGBX_888, 1, 256, nullptr, 0);
        pm = VxPixelmapAllocate(VX_PMT_INDEX_8, image.width, image.height, nullptr, 0);
        if (palette == nullptr || pm == nullptr) return {};
        std::map<std::uint32_t, std::uint8_t> index;
        for (std::size_t i = 0; i < 256; ++i) {
            const std::uint32_t entry = i < colours.size() ? colours[i] : 0u;
            std::memcpy(
                static_cast<std::uint8_t*>(palette->pixels) + static_cast<std::ptrdiff_t>(i) * palette->row_bytes,
                &entry, 4);
            if (i < colours.size()) index[entry] = static_cast<std::uint8_t>(i);
        }
        // The palette goes into the file with the pixels (the writer saves
        // a pixelmap's map), so a colour change is a change of the file.
        VxPixelmapPaletteSet(pm, palette);
        pm->map = palette;
        for (int y = 0; y < image.height; ++y) {
            auto* row = static_cast<std::uint8_t*>(pm->pixels) + static_cast<std::ptrdiff_t>(y) * pm->row_bytes;
            for (int x = 0; x < image.width; ++x)
                row[x] = index[image.pixels[static_cast<std::size_t>(y) * image.width + x]];
        }
    } else {
        pm = VxPixelmapAllocate(VX_PMT_RGB_565, image.width, image.height, nullptr, 0);
        if (pm == nullptr) return {};
        for (int y = 0; y < image.height; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(pm->pixels) +
                                                         static_cast<std::ptrdiff_t>(y) * pm->row_bytes);
            for (int x = 0; x < image.width; ++x) {
                const std::uint32_t c = image.pixels[static_cast<std::size_t>(y) * image.width + x];
                row[x] =
                    static_cast<std::uint16_t>(((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F));
            }
        }
    }
    pm->identifier = VxResStrDup(pm, file.stem().c_str());
    std::filesystem::create_directories(file.parent_path());
    const bool written = VxPixelmapSave(file.c_str(), pm) != 0;
    pm->map = nullptr;
    VxPixelmapFree(pm);
    if (palette != nullptr) VxPixelmapFree(palette);
    if (!written) return {};
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compares the frame with the golden `name`, writing it under the build
// tree's `folder` first (beside which a failure names it). With
// DEMO_GOLDEN_UPDATE set, an `updatable` comparison writes the golden
// instead.
inline void ExpectGolden(const platform::FrameImage& image, const char* name, const char* folder = "demo-play",
                         bool updatable = true)
{
    ASSERT_EQ(image.width, 640) << name;
    ASSERT_EQ(image.height, 480) << name;
    const std::filesystem::path golden =
        std::filesystem::path(QEL_SOURCE_DIR) / "tools/demogen/tests/golden" / (std::string(name) + ".pix");
    const std::filesystem::path actual = std::filesystem::path(QEL_BINARY_DIR) / folder / (std::string(name) + ".pix");
    const std::vector<char> got = GoldenBytes(image, actual);
    ASSERT_FALSE(got.empty()) << "cannot write " << actual;
    if (updatable && std::getenv("DEMO_GOLDEN_UPDATE")) {
        std::filesystem::copy_file(actual, golden, std::filesystem::copy_options::overwrite_existing);
        std::printf("wrote %s\n", golden.c_str());
        return;
    }
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << golden;
    const std::vector<char> want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(got.size(), want.size()) << name << ": the frame differs from " << golden << " (see " << actual << ")";
    const auto first = std::mismatch(got.begin(), got.end(), want.begin());
    EXPECT_TRUE(first.first == got.end()) << name << ": first difference at byte " << (first.first - got.begin())
                                          << " of " << golden << " (the frame is in " << actual << ")";
}

// The script engine's live texts, newest first.
inline const GEM::TextDataSTRUCT& LiveTexts()
{
    struct Texts : GEM {
        using GEM::TextData;
    };
    return GameEngine.*(&Texts::TextData);
}

inline std::string ShownLast()
{
    const GEM::TextDataSTRUCT& data = LiveTexts();
    return data.Text.GetHead() != nullptr ? data.Text.GetHead()->GetItem()->Text->GetText() : "";
}

// How many of the live script texts read the text.
inline int TextsShown(const std::string& text)
{
    const GEM::TextDataSTRUCT& data = LiveTexts();
    int shown = 0;
    for (auto* cell = data.Text.GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
        if (cell->GetItem()->Text->GetText() == text) ++shown;
    return shown;
}

// How many pictures the scripts show (SHOWPICT).
inline std::size_t ScriptPictures()
{
    struct Pictures : GEM {
        using GEM::ImagesSustaining;
    };
    return (GameEngine.*(&Pictures::ImagesSustaining)).GetEntryList().GetSize();
}

inline constexpr int KeyForward = 'W', KeyRun = win32::VK_SHIFT, KeyJump = win32::VK_SPACE, KeyLookUp = 33,
                     KeyCentreView = 101, KeyLookDown = 34;

inline void Key(int key, bool down)
{
    platform::headless::QueueKey(key, down, static_cast<std::int64_t>(win32::timeGetTime()));
}

// The voice ids the mixer made for the named WAVE file of the demo's
// media: those whose data is the file's samples.
inline std::vector<int> VoicesOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t data = text.find("data");
    std::vector<int> ids;
    if (data == std::string::npos || data + 8 > bytes.size()) return ids;
    const std::vector<unsigned char> samples(bytes.begin() + static_cast<std::ptrdiff_t>(data + 8), bytes.end());
    for (const platform::headless::SimulatedVoice& voice : platform::headless::SimulatedVoices())
        if (voice.data == samples) ids.push_back(voice.id);
    return ids;
}

inline int PlaysOf(const std::vector<std::string>& journal, const std::vector<int>& ids)
{
    int plays = 0;
    for (const std::string& line : journal)
        for (int id : ids)
            if (line.rfind("play " + std::to_string(id) + " ", 0) == 0) ++plays;
    return plays;
}

inline QV3DAnimAction* DoorSlide()
{
    QV3DAnimDevice* door = levelAnimDispatch.FindDevice("door");
    return door != nullptr ? door->FindAction("slide") : nullptr;
}

inline int ObjectsNamed(const char* name, enOBJECT_Type type, KrVector3* at)
{
    int n = 0;
    for (int i = 0; i < GameObjs.GameObjectCount(); ++i) {
        const QVGameObject* o = GameObjs.GameObjectAt(i);
        if (o->type != type || o->Name == nullptr || std::strcmp(o->Name, name) != 0) continue;
        if (at != nullptr) *at = KrVector3{o->X, o->Y, o->Z};
        ++n;
    }
    return n;
}

inline void Click(int button)
{
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    platform::headless::QueueMouseButton(button, true, now + 10);
    platform::headless::QueueMouseButton(button, false, now + 60);
}

// The option of the open item panel (or of the given panel) with that
// letter, clicked.
inline bool ChooseOption(char letter, Rorivire* panel = nullptr)
{
    if (panel == nullptr) panel = theHero->RightClickRorivire;
    if (panel == nullptr) return false;
    const Rorivire::Item* option = nullptr;
    for (auto* cell = panel->GetItemList().GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
        const char* id = cell->GetItem()->GetOptionIdentifier();
        if (id != nullptr && id[0] == letter) option = cell->GetItem();
    }
    if (option == nullptr) return false;
    const auto centre = [option](std::uint32_t low, std::uint32_t high) {
        return static_cast<int>(
            (option->GetCoordinate(low | QV_COORD_PIXELS) + option->GetCoordinate(high | QV_COORD_PIXELS)) / 2.0f);
    };
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    platform::headless::QueueMouseMove(centre(QV_COORD_LEFT, QV_COORD_RIGHT), centre(QV_COORD_TOP, QV_COORD_BOTTOM),
                                       now + 5);
    platform::headless::QueueMouseButton(0, true, now + 150);
    platform::headless::QueueMouseButton(0, false, now + 200);
    return true;
}

inline constexpr int KeyQuickSave = 117, KeyQuickLoad = 118;

// The script's entries (WHEN traps a test raises with GameEngine.Other)
// added to the level's, through a file of their own that goes again;
// false when they were not added.
inline bool AddScriptEntries(const char* entries)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qel-entries-" + std::to_string(::getpid()) + ".gem");
    std::ofstream(file) << entries;
    const bool added = GameEngine.AddEntriesFromFile(GEM::Local, file.c_str());
    std::filesystem::remove(file);
    return added;
}

// A flip-book file of `frames` frames for the actor: models named after it
// with 8 characters more (the actor's name, then `mark`, four characters,
// then four digits: "door_panel" and "_frm" give "door_panel_frm0000"),
// written with the engine's writer. Each frame is a copy of the model
// `shape` of the geometry file `from` when one is named, else a triangle.
// False when it could not be made.
inline bool WriteFlipBook(const std::filesystem::path& file, const std::string& actor, const std::string& mark,
                          int frames, const std::filesystem::path& from = {}, const std::string& shape = {})
{
    if (mark.size() != 4 || frames < 1 || frames > 99) return false;
    if (VxFwBegin() != VX_OK) return false;
    if (VxObjDbBegin() != VX_OK) {
        VxFwEnd();
        return false;
    }
    std::vector<vx_model*> made;
    for (int i = 0; i < frames; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%s%04d", mark.c_str(), i);
        vx_model* frame = nullptr;
        if (!from.empty()) {
            vx_model* models[64] = {};
            const vx_uint32 n = VxModelLoadMany(from.string().c_str(), models, 64);
            for (vx_uint32 m = 0; m < n; ++m) {
                if (frame == nullptr && models[m]->identifier != nullptr && shape == models[m]->identifier)
                    frame = models[m];
                else
                    VxModelFree(models[m]);
            }
            if (frame != nullptr) frame->identifier = VxResStrDup(frame, (actor + name).c_str());
        } else if ((frame = VxModelAllocate((actor + name).c_str(), 3, 1)) != nullptr) {
            frame->vertices[1].p = vx_vector3{{1.0f, 0.0f, 0.0f}};
            frame->vertices[2].p = vx_vector3{{0.0f, 0.0f, 1.0f}};
            frame->faces[0].vertices[1] = 1;
            frame->faces[0].vertices[2] = 2;
        }
        if (frame != nullptr) made.push_back(frame);
    }
    const auto count = static_cast<vx_uint32>(made.size());
    const bool written =
        count == static_cast<vx_uint32>(frames) && VxModelSaveMany(file.string().c_str(), made.data(), count) == count;
    for (vx_model* frame : made)
        VxModelFree(frame);
    VxObjDbEnd();
    VxFwEnd();
    return written;
}

inline int CurrentLevel() { return SceneManager::current != nullptr ? GameLevel::Current() : -1; }

// The level's one dog, or null.
inline QVDog* TheDog()
{
    if (levelCreatureManager == nullptr || levelCreatureManager->count[CreatureManager::DogList] != 1) return nullptr;
    return dynamic_cast<QVDog*>(levelCreatureManager->creatures[CreatureManager::DogList].GetHead()->GetItem());
}

// Straight from the menu to level 2, as "New Game" goes.
inline void StartLevelTwo()
{
    processMenu.Close();
    GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
}

// What a play of numbered steps keeps: its passes, its step, the pass the
// step began on and whether the play is over.
struct Steps {
    int passes = 0;
    int step = 0;
    int at = 0;
    bool done = false;
    // False once the play is over or while there is no hero; else the
    // pass is counted.
    bool CountPass()
    {
        if (done || theHero == nullptr) return false;
        ++passes;
        return true;
    }
    // The passes since the step began.
    int Since() const { return passes - at; }
    // On to the next step, from this pass.
    void Next()
    {
        ++step;
        at = passes;
    }
    // Step 0 of a play from the menu: on its third pass, level 2 starts
    // and the play goes on to step 1.
    void StartLevelTwoOnTheThirdPass()
    {
        if (CurrentLevel() != 1 || passes < 3) return;
        StartLevelTwo();
        Next();
    }
    // The play is over: the game ends with this pass.
    void Finish()
    {
        done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
    }
};

// True while level 1, the menu, is current; on its third pass there,
// level 2 starts.
inline bool AtTheMenuStartingLevelTwo(int passes)
{
    if (CurrentLevel() != 1) return false;
    if (passes == 3) StartLevelTwo();
    return true;
}

// The level's object of that name taken into the backpack; false when
// there is none or it could not be taken.
inline bool TakeFromTheLevel(const char* name)
{
    for (int i = 0; i < GameObjs.GameObjectCount(); ++i) {
        QVGameObject* o = GameObjs.GameObjectAt(i);
        if (o->type != enOBJ_OBJECT || o->Name == nullptr || std::string(o->Name) != name) continue;
        return gameBackpack.AddItem(o->Name, o->InventorySize) && GameObjs.PickUp(o);
    }
    return false;
}

// Level 2's key and gem taken and the hero put just before the doorway,
// inside its range; false when either could not be taken.
inline bool TakeKeyAndGemToTheDoorway()
{
    if (!TakeFromTheLevel("key") || !TakeFromTheLevel("gem")) return false;
    KrVector3 doorway(-1.0f, theHero->position.y, 0.0f);
    KrRotation facing = theHero->orientation;
    theHero->SetWhere(doorway, facing);
    return true;
}

}  // namespace demotest
