// The whole demo played through as a player plays it, from level 1's menu
// to the win and out through the menu's Quit: the play gives only what a
// player gives (keys and the mouse, queued on the platform's input at the
// virtual clock's time) and reads the game's state each pass (through the
// title's per-pass hook) to steer, as a player reads the screen. Each step
// names itself; its checks, its frame (compared with a golden under
// golden/, "play-NN-<step>.pix") and the time it took are noted, and a
// table of the steps' times is printed at the end.
//
// The same play runs in a real window (PlayThroughWindow in the build's
// tests: the SDL back-end's scripted play, QEL_PLATFORM=sdl with
// QEL_SCRIPTED_PLAY=1), where its frames, read back from the window, must
// be the same goldens.
//
// The sounds are checked at the end: headless, on the simulated mixer's
// journal; in a window, on a recording of the real device's output
// (OpenAL Soft's wave-file back-end). For each sound it expects the play
// notes the span of virtual time in which it must be heard, and the spans
// in which no voice played (SoundMarks); the recording must be loud in
// the first and silent in the others. The dog's bite makes no sound of its own: it
// shows in the player's health.
//
// A frame that differs from its golden is written, with the golden, as
// .pix and .png files under the build tree's play-failures/ (headless) or
// play-failures-window/ (the SDL back-end's scripted play): CTest runs the
// two plays at once, and a frame each wrote to one path the other read
// back would be compared with the other's.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrTitle.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/kinds/QVDog.h"
#include "game/gem/Gem.h"
#include "game/gem/GemGrammar.h"
#include "game/gem/GemVariables.h"
#include "game/screens/InventoryInterface.h"
#include "game/screens/QVMenu.h"
#include "game/shell/RenderTickTask.h"
#include "game/shell/SaveGame.h"
#include "game/shell/SceneManager.h"
#include "game/ui/QVBackpack.h"
#include "game/world/particles/QVParticleSystemManager.h"
#include "game/world/render/QVPortalRenderer.h"
#include "platform/Backend.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/HeadlessMixer.h"
#include "platform/backend/OpenAlMixer.h"
#include "platform/backend/tests/WaveRecording.h"
#include "platform/mm/AviClip.h"
#include "platform/mm/SoundMixer.h"
#include "tools/demogen/DemoClip.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace fs = std::filesystem;

namespace {

using namespace demotest;

constexpr int KeyTurnLeft = win32::VK_LEFT, KeyTurnRight = win32::VK_RIGHT;

// ---- the player's hands ----

// The keys the play holds, so that each change is queued once.
std::map<int, bool> g_held;

void Hold(int key, bool down)
{
    if (g_held[key] == down) return;
    g_held[key] = down;
    Key(key, down);
}

void LetGo()
{
    for (auto& [key, down] : g_held)
        if (down) {
            Key(key, false);
            down = false;
        }
}

KrVector3 Facing()
{
    KrVector3 f;
    theHero->orientation.rotateVector(krForwardAxis, f);
    return f;
}

// The turn from the player's facing to the direction (dx, dz), in radians:
// positive to the left.
float TurnTowards(float dx, float dz)
{
    const KrVector3 f = Facing();
    const float cross = f.z * dx - f.x * dz;
    const float dot = f.x * dx + f.z * dz;
    return std::atan2(cross, dot);
}

// The turn still wanted the pass before, to see how fast the view turns.
float g_lastTurn = 0.0f;

// Holds the arrow that turns towards the wanted turn while the view, at
// the rate it turns now, would not coast past it once let go (a player
// lets go before he is there); true once within the given turn and still.
bool Steer(float turn, float within)
{
    const float rate = std::fabs(g_lastTurn - turn) < 1.0f ? g_lastTurn - turn : 0.0f;  // towards it, a pass
    g_lastTurn = turn;
    const bool coasting = rate * turn > 0.0f && std::fabs(rate) * 2.5f >= std::fabs(turn);
    const bool push = std::fabs(turn) > within && !coasting;
    Hold(turn > 0.0f ? KeyTurnRight : KeyTurnLeft, false);
    Hold(turn > 0.0f ? KeyTurnLeft : KeyTurnRight, push);
    return std::fabs(turn) <= within && std::fabs(rate) < 0.01f;
}

// Turns towards (dx, dz) with the arrows; true once facing it.
bool TurnTo(float dx, float dz, float within = 0.04f)
{
    Hold(KeyForward, false);
    return Steer(TurnTowards(dx, dz), within);
}

// Walks towards (x, z), turning on the spot when it lies far off to a
// side; true once within the given distance, the keys let go.
bool WalkTo(float x, float z, float within)
{
    const float dx = x - theHero->position.x, dz = z - theHero->position.z;
    if (std::hypot(dx, dz) <= within) {
        LetGo();
        return true;
    }
    const float turn = TurnTowards(dx, dz);
    Hold(KeyForward, std::fabs(turn) < 0.35f);
    Steer(turn, 0.03f);
    return false;
}

// Looks up or down with Page Up and Page Down until the view's pitch is
// about the given one; true once there.
bool LookTo(float pitch, float within = 0.03f)
{
    const float off = pitch - theHero->ActualUpLooking;
    if (std::fabs(off) <= within) {
        Hold(KeyLookUp, false);
        Hold(KeyLookDown, false);
        return true;
    }
    Hold(off > 0.0f ? KeyLookDown : KeyLookUp, false);
    Hold(off > 0.0f ? KeyLookUp : KeyLookDown, true);
    return false;
}

// The pitch that puts the point (x, y, z) in the middle of the view.
float PitchTowards(float x, float y, float z)
{
    const KrVector3& p = theHero->position;
    return std::atan2(y - (p.y + FollowCam::EyeHeight), std::hypot(x - p.x, z - p.z));
}

// The centres of the menu options on the screen, top to bottom: the
// columns of their frames' left edges in the frame (a player sees the
// buttons).
std::vector<int> OptionRows(const platform::FrameImage& image, int column)
{
    const auto edge = [](std::uint32_t c) {
        const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
                  b = static_cast<int>(c & 0xFF);
        const bool plain = std::abs(r - 110) < 12 && std::abs(g - 120) < 12 && std::abs(b - 150) < 12;
        const bool lit = std::abs(r - 250) < 12 && std::abs(g - 210) < 12 && std::abs(b - 90) < 12;
        return plain || lit;
    };
    std::vector<int> rows;
    int from = -1;
    for (int y = 0; y <= image.height; ++y) {
        const bool on = y < image.height && edge(image.pixels[static_cast<std::size_t>(y) * image.width + column]);
        if (on && from < 0) from = y;
        if (!on && from >= 0) {
            if (y - from >= 16) rows.push_back((from + y) / 2);
            from = -1;
        }
    }
    return rows;
}

// ---- the play ----

struct Timing {
    std::string step;
    std::int64_t virtualMs = 0;
    double wallMs = 0.0;
    int passes = 0;
};

struct Shot {
    std::string golden;
    platform::FrameImage image;
};

// A sound the play expects in a span of virtual time (loud), or a span in
// which nothing plays (not loud).
struct SoundMark {
    std::string name;
    std::int64_t fromMs, toMs;
    bool loud;
};

struct PlayThrough {
    std::size_t step = 0;
    int passes = 0;  // of the current step
    std::int64_t stepStartMs = 0;
    std::chrono::steady_clock::time_point stepStartWall;
    std::vector<Timing> timings;
    std::vector<Shot> shots;
    std::vector<int> levels;
    std::string failure;
    bool finished = false;  // the last step is done
    int sub = 0;            // a step's own stage
    int subAt = 0;          // the pass its stage began
    std::int64_t clickAt = 0;
    int movedAt = 0;  // the pass the player last moved, while waiting for him to stop

    // What the steps saw.
    KrVector3 startAt{0, 0, 0};
    float climbedTo = 0.0f, cameDownTo = 0.0f;
    bool onTheLedge = false;
    KrVector3 ledgeAt{0, 0, 0}, cameDownAt{0, 0, 0};
    KrVector3 lastAt{0, 0, 0};  // where the player was the pass before, while waiting for him to stop
    std::string keySaid, useSaid, gemSaid, wonSaid, carouselShows;
    bool carouselClosed = false, carouselClosedAgain = false;
    bool keyHeld = false, gemHeld = false;
    int doorFrameOpen = -1;
    std::string cellInMetalRoom;
    int healthBeforeBite = -1, healthAfterBite = -1;
    KrVector3 bittenAt{0, 0, 0}, dogAtBite{0, 0, 0};
    float dogLeastX = 1000.0f;  // the dog's westmost x, over the whole play
    bool sparkleBefore = false, sparkleAfter = true;
    int particlesBeforeGem = -1;
    int gemClicks = 1;
    // The gem's clip: how many of its pictures were shown in turn.
    int clipPictures = 0;
    // The quick save and load.
    KrVector3 savedAt{0, 0, 0}, movedTo{0, 0, 0}, loadedAt{0, 0, 0};
    int savedHealth = -1, loadedHealth = -1;
    bool savedKey = false, savedGem = false, loadedKey = false, loadedGem = false;
    int savedDoor = -1, loadedDoor = -1;
    KrVector3 savedDog{0, 0, 0}, loadedDog{0, 0, 0};
    float savedPlaced = -1.0f, loadedPlaced = -1.0f;
    bool wonPicture = false;
    // The last screen: where the player stood as it showed and at the
    // last pass in level 2, the passes and virtual times as it showed and
    // as the menu came.
    KrVector3 wonAt{0, 0, 0}, wonLastAt{0, 0, 0};
    int wonPass = -1, wonMenuPass = -1;
    std::int64_t wonMs = 0, wonMenuMs = 0;
    std::vector<int> quitRows, mainRows;

    // The sounds, headless: the journal's lines stamped with the pass's
    // virtual time; and the spans in which nothing played, on either
    // device.
    std::vector<std::pair<std::int64_t, std::string>> heard;
    std::int64_t quietFrom = -1;
    std::int64_t lastHeardMs = -1;  // when the sound was last looked at
    std::vector<std::pair<std::int64_t, std::int64_t>> quiet;
    // Each pass's virtual time and when it ran on the steady clock: in a
    // window the virtual clock may fall behind the wall clock, and the
    // recording of the output follows the wall clock.
    std::vector<std::pair<std::int64_t, std::chrono::steady_clock::time_point>> passClock;
    int voiceStarts = 0;  // the real device's count at the last pass
    std::int64_t startMs = 0;
    std::vector<std::vector<unsigned char>> samples;
    int lastHealth = -1;
    std::string biteStep;
    platform::FrameImage biteFrame;
};
PlayThrough g_play;

std::int64_t NowMs() { return static_cast<std::int64_t>(win32::timeGetTime()); }

// How long the player looks at the last screen before pressing M.
constexpr std::int64_t WonWaitMs = 1500;

void Shoot(const char* golden)
{
    const std::vector<platform::headless::CapturedFrame> frames = platform::headless::Frames(1);
    if (!frames.empty()) g_play.shots.push_back({golden, frames.back().image});
}

// The steps: each is called once a pass while it is the current one, with
// the passes it has run, and says whether it is done.
enum class Go { On, Done };

int Level() { return CurrentLevel(); }

bool HeroIn(int level) { return Level() == level && theHero != nullptr; }

// Each step's own stage, for steps of several parts.
void NextStage()
{
    ++g_play.sub;
    g_play.subAt = g_play.passes;
}
int StagePasses() { return g_play.passes - g_play.subAt; }

Go Menu1(int)
{
    PlayThrough& p = g_play;
    if (p.sub == 1 && Level() == 2) return Go::Done;
    if (Level() != 1 || !processMenu.IsOpen() || RenderTickTask::FrameCount() < 3) return Go::On;
    if (p.sub == 0) {
        Shoot("play-01-menu");
        ClickNewGameOnceTheMenuIsUp(NowMs(), &p.clickAt, 100);
        NextStage();
    }
    return Go::On;
}

Go NewGame(int)
{
    PlayThrough& p = g_play;
    if (!HeroIn(2)) return Go::On;
    if (p.sub == 0) {
        // The cursor to the middle of the view, where the crosshair picks.
        platform::headless::QueueMouseMove(320, 240, NowMs());
        NextStage();
        return Go::On;
    }
    // The move tipped the view: level again.
    if (StagePasses() < 4 || !LookTo(0.0f)) return Go::On;
    p.startAt = theHero->position;
    Shoot("play-02-level2");
    return Go::Done;
}

Go StoneWalk(int) { return WalkTo(-3.0f, 1.5f, 0.25f) ? Go::Done : Go::On; }

// The ledge (x -5.5 to -0.5, z -10 to -4.5, its top 1 above the floor)
// behind the ladder; a body standing on it is 3 up.
constexpr float LedgeFront = -4.5f, OnTheLedge = 3.0f, LadderFront = -4.25f;

bool OnTheLedgeNow()
{
    const KrVector3& at = theHero->position;
    return at.z < LedgeFront && at.x > -5.5f && at.x < -0.5f && std::fabs(at.y - OnTheLedge) < 0.05f;
}

// Up the ladder and over its top onto the ledge, then turned round to
// look out over the room from there.
Go Climb(int)
{
    PlayThrough& p = g_play;
    switch (p.sub) {
    case 0:
        if (TurnTo(0.0f, -1.0f)) NextStage();
        return Go::On;
    case 1:
        // Forward while looking up: up at the ladder, over its top, on
        // until his whole body stands on the ledge.
        Hold(KeyForward, true);
        Hold(KeyLookUp, true);
        if (theHero->position.y > p.climbedTo) p.climbedTo = theHero->position.y;
        if (OnTheLedgeNow() && theHero->position.z < LedgeFront - 2.0f) {
            LetGo();
            NextStage();
        }
        return Go::On;
    case 2:
        // Round to the room, looking down over the ledge's edge.
        if (LookTo(-0.7f) && TurnTo(0.0f, 1.0f, 0.03f)) NextStage();
        return Go::On;
    default:
        if (StagePasses() < 3) return Go::On;
        p.onTheLedge = OnTheLedgeNow();
        p.ledgeAt = theHero->position;
        Shoot("play-03-ledge");
        return Go::Done;
    }
}

// Down again the same way: facing the room, forward while looking up at
// the ladder's top, which holds him at the ledge's edge until he has
// risen above it; over it, he drops to the floor in front of the ladder.
Go ComeDown(int)
{
    PlayThrough& p = g_play;
    switch (p.sub) {
    case 0:
        Hold(KeyForward, true);
        Hold(KeyLookUp, true);
        if (theHero->position.z < LadderFront + 2.0f) return Go::On;
        LetGo();
        NextStage();
        return Go::On;
    default:
        // Landed, the view levelled, and settled on the floor.
        if (!LookTo(0.0f)) return Go::On;
        if (theHero->position != p.lastAt) {
            p.lastAt = theHero->position;
            p.movedAt = p.passes;
            return Go::On;
        }
        if (p.passes - p.movedAt < 5) return Go::On;
        p.cameDownTo = theHero->position.y;
        p.cameDownAt = theHero->position;
        return Go::Done;
    }
}

// The key lies on the stone floor at (-11, 0.05, 5): the player walks to 3
// from it, faces it, looks down on it and clicks it.
constexpr float KeyX = -11.0f, KeyY = 0.05f, KeyZ = 5.0f;
constexpr float GemX = 11.0f, GemY = 0.35f, GemZ = -5.0f;

Go TakeKey(int)
{
    PlayThrough& p = g_play;
    switch (p.sub) {
    case 0:
        if (WalkTo(KeyX + 3.0f, KeyZ, 0.25f)) NextStage();
        return Go::On;
    case 1:
        if (TurnTo(KeyX - theHero->position.x, KeyZ - theHero->position.z, 0.02f)) NextStage();
        return Go::On;
    case 2:
        if (LookTo(PitchTowards(KeyX, KeyY, KeyZ), 0.02f)) NextStage();
        return Go::On;
    case 3:
        if (StagePasses() < 3) return Go::On;
        Shoot("play-04-key-near");
        Click(0);
        NextStage();
        return Go::On;
    default:
        if (StagePasses() < 12) return Go::On;
        p.keyHeld = gameBackpack.HasItem("key");
        p.keySaid = ShownLast();
        Shoot("play-05-key-taken");
        return Go::Done;
    }
}

// The key used from the carousel: O opens it with the newest item in the
// centre slot, a click on that slot uses it.
constexpr int KeyCarousel = 'O';

Go UseKey(int)
{
    PlayThrough& p = g_play;
    switch (p.sub) {
    case 0:
        if (LookTo(0.0f)) NextStage();
        return Go::On;
    case 1:
        Hold(KeyCarousel, StagePasses() < 3);
        if (StagePasses() < 6) return Go::On;
        if (theHero->Inventory == nullptr) {
            p.failure = "O opened no carousel";
            return Go::Done;
        }
        {
            const InventoryInterface::InvSlot& slot =
                static_cast<InventoryInterface*>(theHero->Inventory)->GetSlot(InventoryInterface::CentreSlot);
            p.carouselShows = slot.GetName() != nullptr ? slot.GetName() : "";
            Shoot("play-06-carousel");
            const auto now = NowMs();
            platform::headless::QueueMouseMove(static_cast<int>((slot.X[0] + slot.X[1]) / 2),
                                               static_cast<int>((slot.Y[0] + slot.Y[1]) / 2), now + 10);
            platform::headless::QueueMouseButton(0, true, now + 150);
            platform::headless::QueueMouseButton(0, false, now + 210);
        }
        NextStage();
        return Go::On;
    case 2:
        if (StagePasses() < 12) return Go::On;
        p.useSaid = ShownLast();
        p.carouselClosed = theHero->Inventory == nullptr;
        Shoot("play-06-key-used");
        NextStage();
        return Go::On;
    default:
        // O again puts the names of clicked things away (the key shows
        // them while it opens the carousel) and opens the carousel once
        // more, which a right click closes.
        Hold(KeyCarousel, StagePasses() < 3);
        if (StagePasses() == 8) Click(1);
        if (StagePasses() < 16) return Go::On;
        p.carouselClosedAgain = theHero->Inventory == nullptr;
        return Go::Done;
    }
}

// Up to the door, which slides open as the player comes up to it.
Go Door(int)
{
    PlayThrough& p = g_play;
    switch (p.sub) {
    case 0:
        // The view level, then on, first to the middle of the room's
        // width before the doorway, so that the last stretch runs straight
        // at the door and whatever the walk runs on stops at it (not aside
        // at the ladder, which would hold him).
        if (LookTo(0.0f) && WalkTo(-5.0f, 0.0f, 0.5f)) NextStage();
        return Go::On;
    case 1:
        if (WalkTo(-2.2f, 0.0f, 0.3f)) NextStage();
        return Go::On;
    case 2:
        if (TurnTo(1.0f, 0.0f)) NextStage();
        return Go::On;
    default:
        if (DoorSlide() == nullptr || DoorSlide()->currentFrame < 15) return StagePasses() > 60 ? Go::Done : Go::On;
        p.doorFrameOpen = DoorSlide()->currentFrame;
        Shoot("play-07-door-open");
        return Go::Done;
    }
}

Go MetalRoom(int)
{
    PlayThrough& p = g_play;
    if (!WalkTo(5.0f, 0.0f, 0.3f)) return Go::On;
    const char* cell = QVPortalRenderer::GetCurrentCellName();
    p.cellInMetalRoom = cell != nullptr ? cell : "";
    return Go::Done;
}

// The dog: the player meets it on its round in the metal room. He steps
// onto its path where it walks the side x = 4, looking down to his feet,
// where it will bite him, and waits there, turned towards the dog, until
// it notices him and bites. The play notes the first bite whenever it
// comes, and the frame of its pass.
constexpr float DogPathX = 4.0f, DogLook = -1.2f;

Go Dog(int)
{
    PlayThrough& p = g_play;
    QVDog* dog = TheDog();
    if (dog == nullptr) {
        p.failure = "no dog";
        return Go::Done;
    }
    if (p.healthAfterBite < 0) {
        if (p.sub == 0) {
            if (LookTo(DogLook)) NextStage();
            return Go::On;
        }
        if (p.sub == 1) {
            if (WalkTo(DogPathX, 0.0f, 0.3f)) NextStage();
            return Go::On;
        }
        LookTo(DogLook);
        TurnTo(dog->position.x - theHero->position.x, dog->position.z - theHero->position.z, 0.1f);
        return Go::On;
    }
    LetGo();
    p.shots.push_back({"play-08-dog-bite", p.biteFrame});
    return Go::Done;
}

// How many of the gem clip's pictures, fitted to the window, are among
// the frames kept, in their order.
int ClipPicturesShown()
{
    int shown = 0;
    for (const platform::headless::CapturedFrame& frame : platform::headless::Frames()) {
        if (shown == DemoClipFrames) break;
        platform::aviclip::Picture picture;
        picture.width = DemoClipWidth;
        picture.height = DemoClipHeight;
        picture.pixels = DemoClipPicture(shown);
        if (frame.image.pixels == platform::aviclip::FitPicture(picture, frame.image.width, frame.image.height))
            ++shown;
    }
    return shown;
}

Go TakeGem(int)
{
    PlayThrough& p = g_play;
    switch (p.sub) {
    case 0:
        if (WalkTo(GemX - 3.0f, GemZ, 0.25f)) NextStage();
        return Go::On;
    case 1:
        if (TurnTo(GemX - theHero->position.x, GemZ - theHero->position.z, 0.02f)) NextStage();
        return Go::On;
    case 2:
        if (LookTo(PitchTowards(GemX, GemY, GemZ), 0.02f)) NextStage();
        return Go::On;
    case 3:
        if (StagePasses() < 4) return Go::On;
        p.particlesBeforeGem = QVParticleSystemManager::SystemCount();
        p.sparkleBefore = p.particlesBeforeGem > 0;
        Shoot("play-09-gem-sparkle");
        Click(0);
        NextStage();
        return Go::On;
    case 4:
        // A click that met a mote of the sparkle before the gem is given
        // again, as a player clicks again.
        if (gameBackpack.HasItem("gem")) {
            p.clipPictures = ClipPicturesShown();
            NextStage();
        } else if (StagePasses() % 8 == 7) {
            if (++p.gemClicks > 5) NextStage();
            Click(0);
        }
        return Go::On;
    default:
        // The sparkle, stopped, runs until its last motes are gone.
        if (StagePasses() < 20 || (QVParticleSystemManager::SystemCount() > 0 && StagePasses() < 150)) return Go::On;
        p.gemHeld = gameBackpack.HasItem("gem");
        p.sparkleAfter = QVParticleSystemManager::SystemCount() > 0;
        p.gemSaid = ShownLast();
        Shoot("play-10-gem-taken");
        return Go::Done;
    }
}

float Variable(const char* name)
{
    const GEM::Variable* v = GameEngine.GetVariable(GEM::Grammar::Letters(name));
    return v != nullptr ? v->Float : -1.0f;
}

KrVector3 DogAt()
{
    QVDog* dog = TheDog();
    return dog != nullptr ? dog->position : KrVector3{0, 0, 0};
}

int DoorFrame() { return DoorSlide() != nullptr ? DoorSlide()->currentFrame : -1; }

Go QuickSaveAndLoad(int)
{
    PlayThrough& p = g_play;
    switch (p.sub) {
    case 0:
        if (LookTo(0.0f)) NextStage();
        return Go::On;
    case 1:
        // What the game holds each pass until the save is written: the
        // last pass before the file is there is the save's.
        if (!fs::exists(SaveGameFileName)) {
            p.savedAt = theHero->position;
            p.savedHealth = theHero->Health();
            p.savedKey = gameBackpack.HasItem("key");
            p.savedGem = gameBackpack.HasItem("gem");
            p.savedDoor = DoorFrame();
            p.savedDog = DogAt();
            p.savedPlaced = Variable("PLACED");
            if (StagePasses() == 2) Shoot("play-11-quick-save");
            Hold(KeyQuickSave, StagePasses() >= 2);
            return StagePasses() > 30 ? Go::Done : Go::On;
        }
        Hold(KeyQuickSave, false);
        if (std::getenv("PLAYTHROUGH_TRACE") != nullptr) {
            std::ifstream in(SaveGameFileName);
            std::printf("%s\n", std::string(std::istreambuf_iterator<char>(in), {}).c_str());
        }
        NextStage();
        return Go::On;
    case 2:
        // Walks on, and stops: the load comes once he stands still.
        if (p.movedTo.x == 0.0f && (WalkTo(8.0f, 4.0f, 0.5f) || StagePasses() > 40)) {
            LetGo();
            p.movedTo = theHero->position;
            p.movedAt = p.passes;
        } else if (p.movedTo.x != 0.0f) {
            if (theHero->position != p.movedTo) {
                p.movedTo = theHero->position;
                p.movedAt = p.passes;
            } else if (p.passes - p.movedAt >= 3) {
                NextStage();
            }
        }
        return Go::On;
    case 3:
        // The load puts the player back where he stood: the first pass
        // that finds him there is the load's.
        Hold(KeyQuickLoad, StagePasses() < 3);
        if (!HeroIn(2) || (theHero->position != p.savedAt && StagePasses() < 40)) return Go::On;
        p.loadedAt = theHero->position;
        p.loadedHealth = theHero->Health();
        p.loadedKey = gameBackpack.HasItem("key");
        p.loadedGem = gameBackpack.HasItem("gem");
        p.loadedDoor = DoorFrame();
        p.loadedDog = DogAt();
        p.loadedPlaced = Variable("PLACED");
        NextStage();
        return Go::On;
    default:
        Hold(KeyQuickLoad, false);
        if (StagePasses() < 2) return Go::On;
        Shoot("play-12-quick-load");
        return Go::Done;
    }
}

// Back to the doorway with the key and the gem: the game is won. Once the
// last screen is drawn the game stands still behind it: W, held as it
// shows, walks nobody (nor does it answer the wait), no pass runs until M
// goes down, and M ends the game at the menu.
Go Win(int)
{
    PlayThrough& p = g_play;
    switch (p.sub) {
    case 0:
        if (WalkTo(2.2f, 0.0f, 0.3f)) NextStage();
        return Go::On;
    case 1:
        if (StagePasses() == 10) {
            p.wonSaid = ShownLast();
            Shoot("play-13-win-text");
        }
        if (ScriptPictures() == 0) return StagePasses() > 120 ? Go::Done : Go::On;
        p.wonPicture = true;
        Shoot("play-14-won");
        p.wonAt = p.wonLastAt = theHero->position;
        p.wonPass = static_cast<int>(RenderTickTask::FrameCount());
        p.wonMs = NowMs();
        Hold(KeyForward, true);
        platform::headless::QueueKey('M', true, NowMs() + WonWaitMs);
        platform::headless::QueueKey('M', false, NowMs() + WonWaitMs + 100);
        NextStage();
        return Go::On;
    default:
        if (Level() == 2) {
            p.wonLastAt = theHero->position;
            return StagePasses() > 150 ? Go::Done : Go::On;
        }
        Hold(KeyForward, false);
        if (p.wonMenuPass < 0) {
            p.wonMenuPass = static_cast<int>(RenderTickTask::FrameCount());
            p.wonMenuMs = NowMs();
        }
        if (Level() != 1 || !processMenu.IsOpen() || StagePasses() < 10) return StagePasses() > 150 ? Go::Done : Go::On;
        Shoot("play-15-main-menu");
        return Go::Done;
    }
}

// Quit from the main menu, and yes: the game ends.
Go QuitGame(int)
{
    PlayThrough& p = g_play;
    const std::vector<platform::headless::CapturedFrame> frames = platform::headless::Frames(1);
    if (frames.empty()) return Go::On;
    switch (p.sub) {
    case 0:
        p.mainRows = OptionRows(frames.back().image, 225);
        if (p.mainRows.size() != 4) {
            p.failure = "the main menu shows " + std::to_string(p.mainRows.size()) + " options";
            return Go::Done;
        }
        platform::headless::QueueMouseMove(320, p.mainRows[3], NowMs() + 20);
        platform::headless::QueueMouseButton(0, true, NowMs() + 200);
        platform::headless::QueueMouseButton(0, false, NowMs() + 260);
        NextStage();
        return Go::On;
    case 1:
        if (StagePasses() < 10) return Go::On;
        p.quitRows = OptionRows(frames.back().image, 225);
        if (p.quitRows.size() != 2) {
            p.failure = "the quit page shows " + std::to_string(p.quitRows.size()) + " options";
            return Go::Done;
        }
        Shoot("play-16-quit-page");
        platform::headless::QueueMouseMove(320, p.quitRows[0], NowMs() + 20);
        platform::headless::QueueMouseButton(0, true, NowMs() + 200);
        platform::headless::QueueMouseButton(0, false, NowMs() + 260);
        NextStage();
        return Go::On;
    default: return Go::On;  // the game ends
    }
}

struct Step {
    const char* name;
    Go (*run)(int passes);
    int passLimit;
};
const Step Steps[] = {
    {"menu", Menu1, 120},      {"new game", NewGame, 120},     {"stone room walk", StoneWalk, 150},
    {"ladder up", Climb, 150}, {"ladder down", ComeDown, 150}, {"key picked up", TakeKey, 300},
    {"key used", UseKey, 120}, {"door opens", Door, 250},      {"metal room", MetalRoom, 200},
    {"dog bites", Dog, 600},   {"gem taken", TakeGem, 300},    {"quick save and load", QuickSaveAndLoad, 200},
    {"win", Win, 300},         {"quit", QuitGame, 200},
};
constexpr std::size_t StepCount = std::size(Steps);

void EndStep()
{
    PlayThrough& p = g_play;
    const auto wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - p.stepStartWall);
    p.timings.push_back({Steps[p.step].name, NowMs() - p.stepStartMs, wall.count(), p.passes});
    LetGo();
    ++p.step;
    p.passes = 0;
    p.sub = 0;
    p.subAt = 0;
    p.stepStartMs = NowMs();
    p.stepStartWall = std::chrono::steady_clock::now();
}

// The samples of a WAVE file of the demo's media: what follows its "data".
std::vector<unsigned char> SamplesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t data = text.find("data");
    if (data == std::string::npos || data + 8 > bytes.size()) return {};
    return {bytes.begin() + static_cast<std::ptrdiff_t>(data + 8), bytes.end()};
}

// The sounds by their files, from the voices the mixer made.
struct Heard {
    const char* name;
    const char* file;  // from the data folder, where the game runs
};
const Heard Sounds[] = {
    {"stone footsteps", "../media/sounds/footstep_left_stone.wav"},
    {"stone footsteps", "../media/sounds/footstep_right_stone.wav"},
    {"metal footsteps", "../media/sounds/footstep_left_metal.wav"},
    {"metal footsteps", "../media/sounds/footstep_right_metal.wav"},
    {"pick-up", "../media/sounds/pickup.wav"},
    {"door", "../media/sounds/door.wav"},
};

// The spans of virtual time in which no voice played. A voice found
// playing (or started) now may have started anywhere since the sound was
// last looked at, as a clip's tone does in the long pass that plays the
// clip: the quiet is known only up to then.
void NoteQuiet(bool playing)
{
    PlayThrough& p = g_play;
    const std::int64_t now = NowMs();
    if (!playing && p.quietFrom < 0) p.quietFrom = now;
    if (playing && p.quietFrom >= 0) {
        if (p.lastHeardMs > p.quietFrom) p.quiet.emplace_back(p.quietFrom, p.lastHeardMs);
        p.quietFrom = -1;
    }
    p.lastHeardMs = now;
}

// Headless, the simulated mixer's journal: each voice started in the pass
// is named by the file its samples came from and stamped with the pass's
// time; and the spans in which no voice played.
void ListenHeadless()
{
    if (!platform::IsHeadless()) return;
    PlayThrough& p = g_play;
    if (p.samples.empty())
        for (const Heard& h : Sounds)
            p.samples.push_back(SamplesOf(h.file));
    const std::vector<std::string> journal = platform::headless::SoundJournal();
    const std::vector<platform::headless::SimulatedVoice> voices = platform::headless::SimulatedVoices();
    // The journal keeps only its newest lines: it is read whole and
    // emptied each pass.
    platform::headless::ClearSoundJournal();
    // The gem clip's voice lives only while the clip plays, within the
    // pass: it is known by the size of its tone.
    const std::string clipVoice = " Hz 1 ch 16 bit " + std::to_string(DemoClipSound().size() * 2) + " bytes 2d";
    std::vector<int> clipVoices;
    for (const std::string& line : journal) {
        int id = -1;
        if (std::sscanf(line.c_str(), "create %d", &id) == 1 && line.find(clipVoice) != std::string::npos)
            clipVoices.push_back(id);
    }
    for (std::size_t i = 0; i < journal.size(); ++i) {
        int id = -1;
        if (std::sscanf(journal[i].c_str(), "play %d", &id) != 1) continue;
        std::string name =
            std::find(clipVoices.begin(), clipVoices.end(), id) != clipVoices.end() ? "clip tone" : "other";
        for (const platform::headless::SimulatedVoice& v : voices)
            for (std::size_t k = 0; k < std::size(Sounds); ++k)
                if (v.id == id && !p.samples[k].empty() && v.data == p.samples[k]) name = Sounds[k].name;
        p.heard.emplace_back(NowMs(), name);
    }
    // A short sound can start and end within one pass: a voice started
    // since the last pass counts as sound too.
    bool playing = std::any_of(journal.begin(), journal.end(),
                               [](const std::string& line) { return line.rfind("play ", 0) == 0; });
    for (const platform::headless::SimulatedVoice& v : voices)
        playing = playing || v.playing;
    NoteQuiet(playing);
}

// In a window, the real device's voices tell only when something plays;
// the recording of the output tells what was heard.
void ListenInAWindow()
{
    if (platform::IsHeadless()) return;
    PlayThrough& p = g_play;
    p.passClock.emplace_back(NowMs(), std::chrono::steady_clock::now());
    const int starts = platform::OpenAlVoiceStarts();
    NoteQuiet(platform::OpenAlPlayingVoices() > 0 || starts != p.voiceStarts);
    p.voiceStarts = starts;
}

// The player's hurts: the first bite's health before and after.
void WatchTheHealth()
{
    PlayThrough& p = g_play;
    if (!HeroIn(2)) return;
    const int health = theHero->Health();
    if (p.lastHealth >= 0 && health < p.lastHealth && p.healthAfterBite < 0) {
        p.healthBeforeBite = p.lastHealth;
        p.healthAfterBite = health;
        p.biteStep = Steps[p.step].name;
        p.bittenAt = theHero->position;
        p.dogAtBite = DogAt();
        const std::vector<platform::headless::CapturedFrame> frames = platform::headless::Frames(1);
        if (!frames.empty()) p.biteFrame = frames.back().image;
    }
    p.lastHealth = health;
    if (TheDog() != nullptr) p.dogLeastX = std::min(p.dogLeastX, DogAt().x);
}

void WatchThePlayThrough()
{
    PlayThrough& p = g_play;
    if (p.levels.empty() || p.levels.back() != Level()) p.levels.push_back(Level());
    ListenHeadless();
    ListenInAWindow();
    WatchTheHealth();
    if (p.step >= StepCount || !p.failure.empty()) return;
    if (p.step == 0 && p.passes == 0 && p.timings.empty()) {
        p.stepStartMs = p.startMs;
        p.stepStartWall = std::chrono::steady_clock::now();
    }
    const Step& step = Steps[p.step];
    ++p.passes;
    if (std::getenv("PLAYTHROUGH_TRACE") != nullptr && theHero != nullptr) {
        const KrVector3 f = Facing();
        const KrVector3 dog = DogAt();
        std::printf("%s/%d %d: at %.3f %.3f %.3f facing %.3f %.3f pitch %.3f health %d dog %.3f %.3f\n", step.name,
                    p.sub, p.passes, theHero->position.x, theHero->position.y, theHero->position.z, f.x, f.z,
                    theHero->ActualUpLooking, theHero->Health(), dog.x, dog.z);
    }
    if (step.run(p.passes) == Go::Done) {
        if (!p.failure.empty()) {
            p.failure = std::string(step.name) + ": " + p.failure;
            LetGo();
            if (theTitle != nullptr) theTitle->quit = 1;
            return;
        }
        EndStep();
        return;
    }
    if (p.passes > step.passLimit) {
        p.failure = std::string(step.name) + ": not done within " + std::to_string(step.passLimit) + " passes (stage " +
                    std::to_string(p.sub) + ")";
        LetGo();
        if (theTitle != nullptr) theTitle->quit = 1;
    }
}

// ---- goldens and failures ----

std::uint32_t Crc(const std::string& bytes)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void Big(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

// The frame as a PNG picture (RGB, its deflate stream stored without
// compression), for a reviewer to look at.
bool WritePng(const platform::FrameImage& image, const fs::path& file)
{
    std::string raw;
    for (int y = 0; y < image.height; ++y) {
        raw += '\0';
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t c = image.pixels[static_cast<std::size_t>(y) * image.width + x];
            raw += static_cast<char>((c >> 16) & 0xFF);
            raw += static_cast<char>((c >> 8) & 0xFF);
            raw += static_cast<char>(c & 0xFF);
        }
    }
    std::string z = "\x78\x01";
    std::uint32_t a = 1, b = 0;
    for (unsigned char ch : raw) {
        a = (a + ch) % 65521u;
        b = (b + a) % 65521u;
    }
    for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        z += static_cast<char>(at + n >= raw.size() ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(raw, at, n);
        if (raw.empty()) break;
    }
    Big(z, (b << 16) | a);
    std::string png = "\x89PNG\r\n\x1a\n";
    const auto chunk = [&png](const char* type, const std::string& data) {
        Big(png, static_cast<std::uint32_t>(data.size()));
        const std::string body = std::string(type) + data;
        png += body;
        Big(png, Crc(body));
    };
    std::string header;
    Big(header, static_cast<std::uint32_t>(image.width));
    Big(header, static_cast<std::uint32_t>(image.height));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    chunk("IHDR", header);
    chunk("IDAT", z);
    chunk("IEND", "");
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

// The golden's pixels, read back through the engine's pixelmap loader.
bool ReadGolden(const fs::path& file, platform::FrameImage& image)
{
    vx_pixelmap* pm = VxPixelmapLoad(file.c_str());
    if (pm == nullptr) return false;
    image.width = pm->width;
    image.height = pm->height;
    image.pixels.assign(static_cast<std::size_t>(pm->width) * pm->height, 0u);
    const bool indexed = pm->type == VX_PMT_INDEX_8 && pm->map != nullptr;
    for (int y = 0; y < pm->height; ++y)
        for (int x = 0; x < pm->width; ++x) {
            const std::uint32_t v = VxPixelmapPixelQuery(pm, x, y);
            std::uint32_t c = 0;
            if (indexed) {
                std::memcpy(&c,
                            static_cast<const std::uint8_t*>(pm->map->pixels) +
                                static_cast<std::ptrdiff_t>(v) * pm->map->row_bytes,
                            4);
            } else {
                c = ((v >> 11) & 0x1F) << 19 | ((v >> 5) & 0x3F) << 10 | (v & 0x1F) << 3;
            }
            image.pixels[static_cast<std::size_t>(y) * pm->width + x] = c & 0xFFFFFF;
        }
    VxPixelmapFree(pm);
    return true;
}

// Where this play writes the frames it compares: one folder per back-end.
fs::path FailuresFolder()
{
    return fs::path(QEL_BINARY_DIR) / (platform::IsHeadless() ? "play-failures" : "play-failures-window");
}

// Compares the frame with its golden; a frame that differs is written,
// with the golden, under the failures folder as .pix and .png.
void CompareWithGolden(const Shot& shot)
{
    const fs::path golden = fs::path(QEL_SOURCE_DIR) / "tools/demogen/tests/golden" / (shot.golden + ".pix");
    const fs::path seen = FailuresFolder() / (shot.golden + ".seen.pix");
    const std::vector<char> got = GoldenBytes(shot.image, seen);
    ASSERT_FALSE(got.empty()) << "cannot write " << seen;
    if (std::getenv("DEMO_GOLDEN_UPDATE") && platform::IsHeadless()) {
        fs::copy_file(seen, golden, fs::copy_options::overwrite_existing);
        fs::remove(seen);
        std::printf("wrote %s\n", golden.c_str());
        return;
    }
    std::ifstream in(golden, std::ios::binary);
    const std::vector<char> want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (got == want) {
        fs::remove(seen);
        return;
    }
    const fs::path kept = FailuresFolder() / (shot.golden + ".golden.pix");
    std::error_code ignored;
    if (in || fs::exists(golden)) fs::copy_file(golden, kept, fs::copy_options::overwrite_existing, ignored);
    std::string pngs;
    fs::path png = seen;
    if (WritePng(shot.image, png.replace_extension(".png"))) pngs += " " + png.string();
    platform::FrameImage want_image;
    png = kept;
    if (ReadGolden(golden, want_image) && WritePng(want_image, png.replace_extension(".png")))
        pngs += " " + png.string();
    ADD_FAILURE() << shot.golden << ": the frame differs from " << golden << "; seen " << seen << ", golden " << kept
                  << (pngs.empty() ? std::string() : ", as pictures:" + pngs);
}

// Whether the named sound started within the span.
bool PlayedWithin(const std::string& name, std::int64_t from, std::int64_t to)
{
    for (const auto& [at, heard] : g_play.heard)
        if (at >= from && at <= to && heard == name) return true;
    return false;
}

// Where each step began and ended, by name.
std::pair<std::int64_t, std::int64_t> SpanOf(const char* name)
{
    std::int64_t at = 0;
    for (const Timing& t : g_play.timings) {
        if (t.step == name) return {at, at + t.virtualMs};
        at += t.virtualMs;
    }
    return {-1, -1};
}

// The sounds the play expects, in virtual ms from its start: each in the
// step it belongs to; and the quiet spans the play met that are within a
// step, a little shortened at both ends.
std::vector<SoundMark> ExpectedSounds()
{
    const struct {
        const char* sound;
        const char* step;
    } due[] = {
        {"stone footsteps", "stone room walk"}, {"pick-up", "key picked up"}, {"door", "door opens"},
        {"metal footsteps", "metal room"},      {"pick-up", "gem taken"},     {"clip tone", "gem taken"},
    };
    std::vector<SoundMark> marks;
    for (const auto& d : due) {
        const auto [from, to] = SpanOf(d.step);
        if (from >= 0) marks.push_back({d.sound, from, to, true});
    }
    const std::int64_t start = g_play.startMs;
    for (const auto& [from, to] : g_play.quiet) {
        if (to - from < 1500) continue;
        marks.push_back({"quiet", from - start + 200, to - start - 200, false});
    }
    return marks;
}

// In a window, the output is recorded here (OpenAL Soft's wave-file
// back-end).
const fs::path RecordingConfig = fs::path(QEL_BINARY_DIR) / "demo-window-play" / "playthrough.conf";
const fs::path Recording = fs::path(QEL_BINARY_DIR) / "demo-window-play" / "playthrough.wav";

// How far inside a quiet stretch its recording is checked, in ms.
constexpr double QuietMarginMs = 250.0;

// When the first pass at or after virtual time `at` ran.
std::chrono::steady_clock::time_point WallAt(std::int64_t at)
{
    for (const auto& [virtualMs, wall] : g_play.passClock)
        if (virtualMs >= at) return wall;
    return g_play.passClock.empty() ? std::chrono::steady_clock::time_point{} : g_play.passClock.back().second;
}

// The recording against the marks: loud somewhere in each span where a
// sound is due (the sound may start late in its step and play on a
// little after it), and silent in the spans where no voice played.
void CheckTheRecording(const std::vector<SoundMark>& marks, std::int64_t startMs)
{
    ASSERT_TRUE(platform::CloseOpenAlOutput()) << "the game left sound objects alive";
    const wavetest::WaveFile w = wavetest::ReadWave(Recording);
    ASSERT_TRUE(w.ok) << Recording << ": " << w.error;
    std::printf("recording: %.0f ms\n", w.DurationMs());
    for (const SoundMark& m : marks) {
        double from = wavetest::RecordingOffsetMs(WallAt(startMs + m.fromMs));
        double to = wavetest::RecordingOffsetMs(WallAt(startMs + m.toMs));
        if (!m.loud) {
            // A mixer that was kept from running mixes what it owes at once
            // when it runs again, so a sound can land a little before its
            // moment in the recording on a busy machine: a quiet stretch
            // keeps a margin at both ends.
            from += QuietMarginMs;
            to -= QuietMarginMs;
            if (to - from < 500.0) continue;
        }
        const double peak = wavetest::PeakLevel(w, from, m.loud ? to + 300.0 : to);
        std::printf("  %-16s %8.0f %8.0f peak %.4f\n", m.name.c_str(), from, to, peak);
        if (m.loud)
            EXPECT_GT(peak, 0.02) << m.name << ": not heard in the recording from " << from << " to " << to << " ms";
        else
            EXPECT_LT(peak, 0.001) << m.name << ": the recording is not silent from " << from << " to " << to << " ms";
    }
}

TEST(PlayThrough, TheDemoIsPlayedFromTheMenuToTheWinAndOut)
{
    demotest::DemoRootBoot boot("playthrough");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    const fs::path saveFile = boot.Root() / "data" / SaveGameFileName;
    std::error_code ignored;
    fs::remove(saveFile, ignored);
    if (platform::IsHeadless()) {
        boot.OfferSoundDevice();
    } else {
        // A real window: the SDL back-end's scripted play, its sound
        // recorded.
        ASSERT_TRUE(wavetest::StartWaveRecording(RecordingConfig, Recording));
        ASSERT_STREQ(platform::GetBackend().Name(), "sdl");
        ASSERT_TRUE(platform::GetBackend().VirtualClock()) << "the SDL back-end needs QEL_SCRIPTED_PLAY=1";
    }
    g_play = PlayThrough{};
    g_held.clear();
    boot.EachPass(WatchThePlayThrough);
    const std::int64_t startMs = NowMs();
    g_play.startMs = startMs;
    const auto startWall = std::chrono::steady_clock::now();
    const int result = boot.Run(300000);
    const auto wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startWall);
    fs::remove(saveFile, ignored);
    const PlayThrough& p = g_play;

    // The table of the steps' times.
    std::printf("%-22s %8s %8s %8s\n", "step", "passes", "virt ms", "wall ms");
    for (const Timing& t : p.timings)
        std::printf("%-22s %8d %8lld %8.0f\n", t.step.c_str(), t.passes, static_cast<long long>(t.virtualMs), t.wallMs);
    std::printf("%-22s %8s %8lld %8.0f\n", "whole play", "", static_cast<long long>(NowMs() - startMs), wall.count());

    EXPECT_EQ(p.failure, "");
    EXPECT_EQ(result, 0) << "WinMain's result";
    ASSERT_EQ(p.step, StepCount - 1) << "the play stopped at " << Steps[std::min(p.step, StepCount - 1)].name;
    EXPECT_EQ(p.levels, (std::vector<int>{1, 2, 1})) << "the levels the play went through";

    // What each step left.
    EXPECT_NEAR(p.startAt.x, -8.0f, 1e-3f) << "new game: the start";
    EXPECT_NEAR(p.startAt.y, 2.0f, 1e-3f) << "new game: the start";
    EXPECT_NEAR(p.startAt.z, 0.0f, 1e-3f) << "new game: the start";
    EXPECT_GT(p.climbedTo, 3.4f) << "ladder up: above the ladder's top";
    EXPECT_TRUE(p.onTheLedge) << "ladder up: on the ledge at " << p.ledgeAt.x << ", " << p.ledgeAt.y << ", "
                              << p.ledgeAt.z;
    // On the floor in front of the ledge, short of it only by the
    // collision's margin, not hanging above it.
    EXPECT_NEAR(p.cameDownTo, 2.0f, 0.03f) << "ladder down: back on the floor";
    EXPECT_GT(p.cameDownAt.z, LadderFront) << "ladder down: in front of the ladder";
    EXPECT_TRUE(p.keyHeld) << "key picked up";
    EXPECT_EQ(p.keySaid, "You take the key.") << "key picked up";
    EXPECT_EQ(p.carouselShows, "key") << "key used: the carousel's centre slot";
    EXPECT_EQ(p.useSaid, "The key fits no lock here.") << "key used";
    EXPECT_TRUE(p.carouselClosed) << "key used: the carousel closes";
    EXPECT_TRUE(p.carouselClosedAgain) << "key used: a right click closes the carousel";
    EXPECT_EQ(p.doorFrameOpen, 15) << "door opens";
    EXPECT_EQ(p.cellInMetalRoom, "cell_b") << "metal room";
    EXPECT_EQ(p.healthBeforeBite, 100) << "dog bites";
    EXPECT_EQ(p.healthAfterBite, 92) << "dog bites: a bite costs 8";
    // Met on its round: the dog keeps to the metal room all through the
    // play (its body's radius, 1.7, off the wall between the rooms), and
    // bites the player there.
    EXPECT_EQ(p.biteStep, "dog bites") << "dog bites";
    EXPECT_GT(p.bittenAt.x, 0.0f) << "dog bites: in the metal room";
    EXPECT_GT(p.dogAtBite.x, 0.0f) << "dog bites: in the metal room";
    EXPECT_GE(p.dogLeastX, 1.65f) << "the dog: in the metal room";
    EXPECT_TRUE(p.sparkleBefore) << "gem taken: the sparkle rises before";
    EXPECT_TRUE(p.gemHeld) << "gem taken after " << p.gemClicks << " clicks";
    EXPECT_EQ(p.clipPictures, DemoClipFrames) << "gem taken: the clip's pictures shown in the window";
    EXPECT_FALSE(p.sparkleAfter) << "gem taken: the sparkle stops";
    EXPECT_EQ(p.gemSaid, "You hold the key and the gem. Bring them to the door.") << "gem taken";
    EXPECT_EQ(p.loadedAt, p.savedAt) << "quick save and load: the place";
    EXPECT_NE(p.movedTo, p.savedAt) << "quick save and load: walked on";
    EXPECT_EQ(p.loadedHealth, p.savedHealth) << "quick save and load: health";
    EXPECT_LE(p.savedHealth, 92) << "quick save and load: health";
    EXPECT_TRUE(p.savedKey && p.savedGem && p.loadedKey && p.loadedGem) << "quick save and load: the backpack";
    EXPECT_EQ(p.loadedDoor, p.savedDoor) << "quick save and load: the door";
    // The dog, seen a pass after the load: back where it was saved, less
    // one pass of its walk.
    EXPECT_LT(std::hypot(p.loadedDog.x - p.savedDog.x, p.loadedDog.z - p.savedDog.z), 0.6f)
        << "quick save and load: the dog";

    EXPECT_EQ(p.savedPlaced, 1.0f) << "quick save and load: PLACED";
    EXPECT_EQ(p.loadedPlaced, 1.0f) << "quick save and load: PLACED";
    EXPECT_EQ(p.wonSaid, "You have the key and the gem.") << "win";
    EXPECT_TRUE(p.wonPicture) << "win: the last screen";
    EXPECT_EQ(p.wonLastAt.x, p.wonAt.x) << "win: W walked behind the last screen";
    EXPECT_EQ(p.wonLastAt.z, p.wonAt.z) << "win: W walked behind the last screen";
    EXPECT_LE(p.wonMenuPass - p.wonPass, 3) << "win: passes ran behind the last screen";
    EXPECT_GE(p.wonMenuMs - p.wonMs, WonWaitMs) << "win: the menu came before M";

    // The sounds: heard where they are due, headless on the simulated
    // mixer; the same spans are what a recording of a real device is
    // checked against.
    const std::vector<SoundMark> marks = ExpectedSounds();
    std::printf("sound marks (virtual ms from the play's start):\n");
    for (const SoundMark& m : marks)
        std::printf("  %-16s %7lld %7lld %s\n", m.name.c_str(), static_cast<long long>(m.fromMs),
                    static_cast<long long>(m.toMs), m.loud ? "loud" : "quiet");
    if (std::getenv("PLAYTHROUGH_TRACE") != nullptr) {
        std::printf("saved at %g %g dog %g %g; moved to %g %g; loaded at %g %g dog %g %g\n", p.savedAt.x, p.savedAt.z,
                    p.savedDog.x, p.savedDog.z, p.movedTo.x, p.movedTo.z, p.loadedAt.x, p.loadedAt.z, p.loadedDog.x,
                    p.loadedDog.z);
    }
    if (std::getenv("PLAYTHROUGH_TRACE") != nullptr)
        for (const auto& [at, name] : p.heard)
            std::printf("heard %lld %s\n", static_cast<long long>(at - startMs), name.c_str());
    if (platform::IsHeadless()) {
        for (const SoundMark& m : marks) {
            if (!m.loud) continue;
            EXPECT_TRUE(PlayedWithin(m.name, startMs + m.fromMs, startMs + m.toMs))
                << m.name << " not heard from " << m.fromMs << " to " << m.toMs;
        }
        EXPECT_FALSE(PlayedWithin("metal footsteps", startMs, SpanOf("door opens").second + startMs))
            << "metal footsteps before the metal room";
    }
    if (!platform::IsHeadless()) CheckTheRecording(marks, startMs);
    ASSERT_EQ(VxFwBegin(), VX_OK);
    for (const Shot& shot : p.shots)
        CompareWithGolden(shot);
    VxFwEnd();
}

}  // namespace
