// A level script driving the world, the creatures and the player in the
// real game. The game boots headless in-process, as qel does, on a copy of
// the build's test level kit (build/kit-root) in the scratch folder; the
// input's script is one kit level's script, and the level is played from
// its map file and media, its creatures and its player real.
//
// The input: its first byte chooses the kit level (its value mod 5, plus
// 1: the plain room with its flip-book and obstacles, the collision room
// with its flyers, the lights room with its flares and bat, one creature
// of each kind, or the dog and the two guards beside the key), the second
// the passes played in it (16 more than its value), the third the events
// raised (one bit each), the fourth the object they name (its low seven
// bits; with its top bit set, the level's first pass raises every trap in
// that one pass: LOADING again, the five-second and picked-object traps,
// every object event, a scheduled "s", the object taken (DESTROYOBJ, as a
// pick-up takes it), the level loaded again over itself (a LOADLEVEL of
// the current level) and the object taken again, and the player's death,
// so that what a clip, a picture, a level's teardown or a death in one
// trap does meets the others; the kit's copy holds the demo's clip,
// "gem.avi", and its pictures), the fifth the
// pass at which the player opens the inventory carousel (O) and, six
// passes later, clicks its centre slot (0: never); the rest is the level's
// script ("kit<N>.GEM") up to the line "====", if the input has one. After
// that line, the texture pass: a trap the harness adds to the script and
// raises (TextureChoice below), which changes the textures of the level's,
// the objects', a particle system's and a flare's materials (CHANGETEXTURE)
// to the flares' and the creatures' textures and a picture's map, with the
// picture shown before and taken away after (SHOWPICT, REMOVEPICT), and
// then a clip or a level change; the kit's copy holds the demo's particle
// effect, "sparkle.pef", for it and for the script. An input without that
// line has no texture pass. The title's test hook closes the menu over
// level 1, starts the level as a new game, raises the events on the level's
// first pass and on every sixteenth after it, and quits when the passes
// are played, wherever the script took the game (another level, the player
// dead, the game over screen). A quit queued far ahead in virtual time
// ends every wait the script may start. After every pass nothing placed
// may be non-finite (FuzzPlaces.h), no game object may show a model freed
// under it and no registered material draw with a map freed under it
// (FuzzObjectModels.h), and the game must end cleanly: WinMain returns 0.
#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "framework/KrTitle.h"
#include "framework/forum3d/Kr3dForum.h"
#include "fuzz/FuzzGemEvents.h"
#include "fuzz/FuzzObjectModels.h"
#include "fuzz/FuzzPlaces.h"
#include "fuzz/FuzzSupport.h"
#include "game/base/GameLevel.h"
#include "game/base/QVCallJournal.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/screens/InventoryInterface.h"
#include "game/screens/QVMenu.h"
#include "game/shell/Main.h"
#include "game/shell/SceneManager.h"
#include "platform/CRuntime.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/HeadlessMixer.h"

namespace fs = std::filesystem;

namespace {

// The kit's levels a script is played in, and its menu level.
constexpr int LevelCount = 5;
constexpr int MenuLevel = 1;
// Passes are counted from the level's start; the quit comes this much
// virtual time after the boot whatever happens.
constexpr int EventEvery = 16;
constexpr int CarouselKey = 'O';
// The carousel's key is held for three passes; the click comes after six.
constexpr int KeyHeld = 3, ClickAfter = 6;
constexpr std::int64_t BoundMs = 120000;

const char* const Names[] = {"key", "gem", "dog",  "guard_path", "guard_post", "tv",
                             "mac", "bat", "beat", "flitter",    "post",       "x"};

// The line that ends the script and begins the texture pass's choices.
const char TextureSeparator[] = "\n====\n";

// The texture pass, the input's part after the script:
//   byte 0   the pass it is raised at, counted from the level's start;
//   byte 1   one bit each (TextureChoice);
//   byte 2   the kit level a level change after it loads (its value mod 5,
//            plus 1);
//   then pairs of bytes, a material (Materials) and a texture (Textures),
//            one CHANGETEXTURE each.
enum TextureChoice : std::uint8_t {
    MakeObjects = 0x01,    // the key and the gem made first (CREATEOBJ): the masters' materials and the copies'
    MakeSparkle = 0x02,    // a particle system made first (CREATEPARTICLESYS of the demo's sparkle)
    ShowPicture = 0x04,    // SHOWPICT "youwon.pix" before the changes, REMOVEPICT after them
    PlayClip = 0x08,       // a clip after them (PLAYVIDEO): the display released and taken back
    LoadLevel = 0x10,      // then LOADLEVEL of byte 2's level
    LoadItAgain = 0x20,    // then LOADLEVEL of the level played (over itself)
    EveryEvent = 0x40,     // raised again with every sixteenth pass's events after its first
    PictureLeftUp = 0x80,  // the picture taken away only after the clip and the level changes
};
// The materials a CHANGETEXTURE names: the masters' and their copies', the
// particle systems', the flares' (named after their textures), the
// creatures', and the level's own ("%s" is the kit level's word).
const char* const Materials[] = {"p brass",  "p brass_copy", "p opal",      "p opal_copy",
                                 "particle", "kit_flare0",   "kit_flare1",  "kit_flare2",
                                 "cu guard", "cu %s wall",   "cu %s floor", "cu lights source"};
// The textures: the picture's map, the flares', the creatures' and their
// bullets'.
const char* const Textures[] = {"youwon", "kit_flare0", "kit_flare1", "kit_flare2", "guard_cloth", "bullet_skin"};
// The kit levels' words in their materials' names.
const char* const LevelWords[] = {"plain", "kit", "lights", "guards", "key"};
// The message of the texture pass's trap.
const char TextureMessage[] = "texture";

struct Play {
    int level = 0;
    int passes = 0;
    std::uint8_t events = 0;
    const char* name = "";
    bool everyTrap = false;  // every trap raised on the first pass
    int carousel = 0;        // the pass the carousel opens at, 0 never
    int texturePass = -1;    // the pass the texture pass is raised at, -1 never
    bool textureEvery = false;
    bool started = false;
    int played = 0;
    bool done = false;
};
Play g_play;

fs::path g_data;  // the copied root's data/

void RaiseEvents(std::uint8_t events, const char* name)
{
    fuzz::RaiseObjectEvents(events, name);
    if (events & 0x80) GameEngine.Mouse_Apply(name, "x");
}

// The first object of that name taken from the level, as DESTROYOBJ
// does.
void DestroyObject(const char* name)
{
    if (GEM::Services().destroyObject != nullptr) GEM::Services().destroyObject(name);
}

// Every trap the script may hold, raised in one pass, the object taken
// before and after the level is loaded again over itself (what borrowed
// from the level's media meets its teardown), and the player's death in
// it.
void RaiseEveryTrap(const char* name)
{
    GameEngine.Loading();
    GameEngine.Five_Second();
    GameEngine.Object_Picked();
    RaiseEvents(0xFF, name);
    GameEngine.Scheduled("s");
    DestroyObject(name);
    GameEngine.Load_Level_By_Number(GameLevel::Current(), GEM::LoadContinue);
    DestroyObject(name);
    if (theHero != nullptr) theHero->TakeDamage(1000000);
}

std::int64_t NowMs() { return static_cast<std::int64_t>(win32::timeGetTime()); }

// The player's O, then a click on the centre slot of the carousel it
// opened (none: nothing); step counts passes from the key going down.
void UseTheCarousel(int step)
{
    if (step == 0 || step == KeyHeld) platform::headless::QueueKey(CarouselKey, step == 0, NowMs());
    if (step != ClickAfter || theHero == nullptr || theHero->Inventory == nullptr) return;
    const InventoryInterface::InvSlot& slot =
        static_cast<InventoryInterface*>(theHero->Inventory)->GetSlot(InventoryInterface::CentreSlot);
    platform::headless::QueueMouseMove(static_cast<int>((slot.X[0] + slot.X[1]) / 2),
                                       static_cast<int>((slot.Y[0] + slot.Y[1]) / 2), NowMs() + 10);
    platform::headless::QueueMouseButton(0, true, NowMs() + 150);
    platform::headless::QueueMouseButton(0, false, NowMs() + 210);
}

void EachPass()
{
    Play& p = g_play;
    // The world is not drawn (the renderer has harnesses of its own): a
    // pass then costs the game's logic only.
    kr3dRenderMode = 0;
    if (p.done || theTitle == nullptr) return;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (!p.started) {
        if (level != MenuLevel) return;
        p.started = true;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(p.level, GEM::LoadNew);
        return;
    }
    fuzz::CheckPlacesFinite();
    fuzz::CheckObjectModelsRegistered();
    fuzz::CheckMaterialMapsRegistered();
    if (p.played == 0 && p.everyTrap) RaiseEveryTrap(p.name);
    if (p.played % EventEvery == 0) RaiseEvents(p.events, p.name);
    if (p.texturePass >= 0 && (p.played == p.texturePass || (p.textureEvery && p.played > p.texturePass &&
                                                             (p.played - p.texturePass) % EventEvery == 0)))
        GameEngine.Scheduled(TextureMessage);
    if (p.carousel != 0) UseTheCarousel(p.played - p.carousel);
    if (++p.played < p.passes) return;
    p.done = true;
    theTitle->quit = 1;
}

// The texture pass's trap from its choices (see TextureChoice) for the
// kit level played.
std::string TextureTrap(const std::string& choices, int level)
{
    const auto byte = [&choices](std::size_t at) {
        return at < choices.size() ? static_cast<std::uint8_t>(choices[at]) : std::uint8_t{0};
    };
    const std::uint8_t c = byte(1);
    const std::string word = LevelWords[(level - 1) % LevelCount];
    std::string t = std::string("\nWHEN SCHEDULED \"") + TextureMessage + "\"\nBEGIN\n";
    if (c & MakeObjects) t += "  CREATEOBJ key 1 1 1\n  CREATEOBJ gem -1 1 -1\n";
    if (c & MakeSparkle) t += "  CREATEPARTICLESYS sparkle.pef x 7 \"NULL\"\n";
    if (c & ShowPicture) t += "  SHOWPICT \"youwon.pix\" 0 0\n";
    for (std::size_t at = 3; at + 1 < choices.size(); at += 2) {
        std::string material = Materials[byte(at) % (sizeof Materials / sizeof Materials[0])];
        if (const std::size_t mark = material.find("%s"); mark != std::string::npos) material.replace(mark, 2, word);
        t += "  CHANGETEXTURE \"" + material + "\" \"" +
             Textures[byte(at + 1) % (sizeof Textures / sizeof Textures[0])] + "\"\n";
    }
    const std::string remove = (c & ShowPicture) ? "  REMOVEPICT \"youwon.pix\" 0 0\n" : "";
    if (!(c & PictureLeftUp)) t += remove;
    if (c & PlayClip) t += "  PLAYVIDEO gem.avi\n";
    if (c & LoadLevel) t += "  LOADLEVEL kit" + std::to_string(1 + byte(2) % LevelCount) + "\n";
    if (c & LoadItAgain) t += "  LOADLEVEL kit" + std::to_string(level) + "\n";
    if (c & PictureLeftUp) t += remove;
    return t + "END\n";
}

// The kit's root copied into the scratch folder (its scripts are the
// input's to overwrite), with the build's bin/ beside it where the
// start-up map's driver path ("../../bin" from data/) looks.
void CopyTheKit()
{
    const fs::path kit = fs::path(QEL_BINARY_DIR) / "kit-root";
    const std::string& scratch = fuzz::ScratchFolder("level_script");
    const fs::path root = fs::path(scratch) / "root";
    std::error_code error;
    fs::copy(kit, root, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error || !fs::exists(root / "data" / "startup.map")) fuzz::Broken("the kit's root cannot be copied");
    fs::create_directory_symlink(fs::path(QEL_BINARY_DIR) / "bin", fs::path(scratch) / "bin", error);
    if (error) fuzz::Broken("the build's bin folder cannot be linked");
    // The demo's clip, which the kit has not, for a script's PLAYVIDEO.
    const fs::path clips = fs::path(QEL_BINARY_DIR) / "demo-root" / "media" / "avi";
    fs::create_directories(root / "media" / "avi", error);
    fs::copy(clips, root / "media" / "avi", fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error) fuzz::Broken("the demo's clip cannot be copied");
    // The demo's particle effect, which the kit has not either, for a
    // script's CREATEPARTICLESYS.
    fs::copy(fs::path(QEL_BINARY_DIR) / "demo-root" / "data" / "sparkle.pef", root / "data" / "sparkle.pef",
             fs::copy_options::overwrite_existing, error);
    if (error) fuzz::Broken("the demo's particle effect cannot be copied");
    // The game loads its display driver modules at every boot and frees
    // them at its end; held here for the process's life, they keep their
    // place (libFuzzer keeps counting coverage in the code it first saw).
    for (const char* module : {"3dfx_win.so", "headless.so", "softrend.so", "DDRAW.so"})
        ::dlopen((fs::path(QEL_BINARY_DIR) / "bin" / module).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    g_data = root / "data";
    // The table of running windows is the scratch folder's own, so that
    // no other game is taken for a running copy.
    ::setenv("XDG_RUNTIME_DIR", scratch.c_str(), 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("level_script");
    fuzz::QuietDiagnostics();
    fuzz::FailedChecksAreBroken();
    CopyTheKit();
    RegisterMainResources();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    g_play = Play{};
    g_play.level = 1 + in.Byte() % LevelCount;
    g_play.passes = EventEvery + in.Byte();
    g_play.events = in.Byte();
    const std::uint8_t named = in.Byte();
    g_play.name = Names[(named & 0x7F) % (sizeof Names / sizeof Names[0])];
    g_play.everyTrap = (named & 0x80) != 0;
    g_play.carousel = in.Byte();
    const std::string script = "kit" + std::to_string(g_play.level) + ".GEM";
    std::string text = in.Rest();
    if (const std::size_t end = text.find(TextureSeparator); end != std::string::npos) {
        const std::string choices = text.substr(end + sizeof TextureSeparator - 1);
        text.resize(end);
        text += TextureTrap(choices, g_play.level);
        g_play.texturePass = choices.empty() ? 0 : static_cast<std::uint8_t>(choices[0]);
        g_play.textureEvery = choices.size() > 1 && (static_cast<std::uint8_t>(choices[1]) & EveryEvent) != 0;
    }
    fuzz::WriteFile((g_data / script).string(), reinterpret_cast<const std::uint8_t*>(text.data()), text.size());

    // The game's entry as qel runs it, from the root's data/ (the working
    // folder given back after), with a seeded rand, no sound device and the
    // hook on every pass.
    const std::string previous = platform::GetCurrentDirectory();
    platform::SetCurrentDirectory(g_data.string());
    platform::headless::Reset();
    platform::headless::SetSoundDevicePresent(false);
    crt::srand(1);
    KrTitleTestServices hook;
    hook.beforePass = &EachPass;
    krTitleSetTestServices(&hook);
    platform::headless::QueueCloseRequest(static_cast<std::int64_t>(win32::timeGetTime()) + BoundMs);
    const int result = WinMain(platform::ProgramInstance(), nullptr, nullptr, win32::SW_SHOW);
    krTitleSetTestServices(nullptr);
    platform::headless::Reset();
    platform::SetCurrentDirectory(previous);
    QVCallJournal::Clear();
    if (result != 0) fuzz::Broken("the game did not end cleanly");
    return 0;
}
