// A seeded random play of the demo's level 2: the game boots headless,
// starts a new game in level 2 and then, pass after pass, holds random
// keys (walk, back, strafe, turn, run, jump, duck, look), moves the mouse
// and clicks, as a player who leaves the scripted path would. Left alone
// such noise stays near the start, so the play is steered too: it picks
// places of the level one after another (the lift's corner and its deck,
// both sides of the doorway and its edges, the ladder, the dog's room, the
// key and the gem) and turns and walks towards each, with the noise laid
// over the walk.
//
// After every pass it checks what the pass left: the player's position,
// orientation and velocity finite; the body above the floor, within the
// rooms and in no wall, ledge, lift deck or door (both spheres, by the
// level's own collision geometry, with a margin for the sweeps' rounding);
// the health changed only by a dog's bite (8, with the dog at hand) or by
// the falling damage of a fall the player made; the player alive while his
// health is above 0; and, every so often, that the player can still move:
// with the keys let go, one of forward, back, the two strafes and a turn
// while walking carries him away from where he stands. The seed of a
// failing play is in the failure, so a play can be run again as it was.
//
// The CI runs a few seeds of some twelve hundred passes each (in about a
// minute under the sanitizers, all told). More under
// QEL_RANDOM_PLAY_SEEDS (the number of seeds, from 1) and
// QEL_RANDOM_PLAY_PASSES (passes per seed); QEL_RANDOM_PLAY_TRACE prints
// each pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "framework/KrTitle.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/kinds/QVDog.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/shell/RenderTickTask.h"
#include "game/shell/SceneManager.h"
#include "game/world/anim/QV3DAnimAction.h"
#include "game/world/anim/QV3DAnimDevice.h"
#include "game/world/anim/QV3DAnimDispatch.h"
#include "game/world/collision/Grf.h"
#include "game/world/collision/QV3DAnimPoly.h"
#include "game/world/collision/QV3DCollDispatch.h"
#include "game/world/collision/QV3DCollMoveSphere.h"
#include "game/world/collision/QV3DCollMover.h"
#include "game/world/collision/QV3DCollTerrain.h"
#include "platform/Clock.h"
#include "platform/backend/HeadlessBackend.h"
#include "tools/demogen/DemoLevel2.h"
#include "tools/demogen/DemoMenuLevel.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

using demotest::CurrentLevel;
using demotest::TheDog;

int EnvNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    const int n = std::atoi(text);
    return n > 0 ? n : fallback;
}

// The CI's share: a few seeds of a few thousand passes.
constexpr int CiSeeds = 3;
constexpr int CiPasses = 1200;
int SeedCount() { return EnvNumber("QEL_RANDOM_PLAY_SEEDS", CiSeeds); }
int PassCount() { return EnvNumber("QEL_RANDOM_PLAY_PASSES", CiPasses); }

// A small generator of its own (xorshift), so a seed plays the same on
// every library and machine.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) { Next(); }
    std::uint32_t Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // 0 .. n-1.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }

private:
    std::uint32_t state_;
};

// The places the walk is steered to, on the floor plan (x, z), each where
// the body fits (2 from walls, the ledge's ladder, the lift's deck; within
// 1 of the middle line in the doorway, which is 6 wide).
struct Place {
    const char* name;
    float x, z;
};
const Place kPlaces[] = {
    {"the lift's corner", -8.28f, -5.55f},
    {"the lift's deck", -12.0f, -6.0f},
    {"beside the lift, towards the start", -12.0f, -1.8f},
    {"the doorway's stone side", -2.3f, 0.0f},
    {"the doorway", 0.0f, 0.0f},
    {"the doorway by its +z side", 0.5f, 0.9f},
    {"the doorway by its -z side", -0.5f, -0.9f},
    {"the metal room off the doorway's middle", 2.07f, 1.81f},
    {"the metal room beside the doorway", 2.56f, -1.11f},
    {"the dog's room", 8.0f, 0.0f},
    {"the gem", 11.0f, -3.0f},
    {"the key", -11.0f, 5.0f},
    {"the ladder", -3.0f, -2.2f},
    {"the start", -8.0f, 0.0f},
};

// The keys a player uses (the demo's bindings, README "how to play").
constexpr int KeyBack = 'S', KeyStrafeLeft = 'A', KeyStrafeRight = 'D', KeyDuck = 'C';
constexpr int KeyTurnLeft = win32::VK_LEFT, KeyTurnRight = win32::VK_RIGHT;
constexpr int kKeys[] = {demotest::KeyForward,
                         KeyBack,
                         KeyStrafeLeft,
                         KeyStrafeRight,
                         KeyTurnLeft,
                         KeyTurnRight,
                         demotest::KeyRun,
                         demotest::KeyJump,
                         KeyDuck,
                         demotest::KeyLookUp,
                         demotest::KeyLookDown,
                         demotest::KeyCentreView};
constexpr int kKeyCount = static_cast<int>(std::size(kKeys));

// How close to a wall or a part a sphere may come: the sweeps stop a body
// short of a face, but meet an edge at the radius itself, give or take
// their rounding.
constexpr float Margin = 0.05f;
// The lower sphere's centre when the body stands on the floor.
constexpr float StandingY = DemoBodyRadius;
// The stuck probe: every so many passes, each way in turn for so many
// passes, until one carries the player this far.
constexpr int ProbeEvery = 250;
constexpr int ProbePasses = 8;
constexpr float ProbeDistance = 0.2f;
constexpr int DogBite = 8;
constexpr float DogReach = 6.0f;

enum class Mode { Starting, Playing, Probing, Ending };

struct RandomPlay {
    std::uint32_t seed = 1;
    int passes = 0;  // passes to play in level 2
    Random random{1};
    Mode mode = Mode::Starting;
    int levelPasses = 0;
    int played = 0;
    bool keyDown[kKeyCount] = {};
    // The walk: the place steered to, how long it is tried.
    int place = 0;
    int placeUntil = 0;
    std::vector<int> placesReached;
    // The noise: the keys it holds and until when.
    bool noise[kKeyCount] = {};
    int noiseUntil = 0;
    // What the last pass left.
    int health = 100;
    float fallSpeed = 0.0f;
    KrVector3 at;
    // The stuck probe.
    int probeWay = 0;
    int probePass = 0;
    KrVector3 probeFrom;
    int probes = 0;
    // The first fault, with the pass and the seed.
    std::string fault;
    std::vector<std::string> recent;  // the last passes, for the failure message
    bool done = false;
};
RandomPlay g_play;

bool Finite(const KrVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const KrRotation& r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::isfinite(r.w);
}

vx_vector3 Vx(const KrVector3& v)
{
    vx_vector3 out;
    krVector3ToVx(out, v);
    return out;
}

// The terrain piece of the actor's subtree (ghosts aside) that a sphere of
// radius r at centre cuts, or null.
const vx_actor* TerrainCut(const vx_actor* actor, const vx_vector3& centre, float r)
{
    if (actor->model != nullptr && (actor->identifier == nullptr || std::strchr(actor->identifier, 'G') == nullptr) &&
        GrSphereOverlapsModel(centre, r, actor))
        return actor;
    for (vx_simple_node* child = actor->children.head; child != nullptr; child = child->next)
        if (const vx_actor* cut = TerrainCut(reinterpret_cast<const vx_actor*>(child), centre, r)) return cut;
    return nullptr;
}

// Whether a sphere cuts the box of a part (the demo's parts are boxes).
bool CutsBox(const vx_vector3* vertices, int count, const KrVector3& centre, float r)
{
    if (vertices == nullptr || count <= 0) return false;
    vx_vector3 low = vertices[0], high = vertices[0];
    for (int i = 1; i < count; ++i)
        for (int k = 0; k < 3; ++k) {
            low.v[k] = std::min(low.v[k], vertices[i].v[k]);
            high.v[k] = std::max(high.v[k], vertices[i].v[k]);
        }
    const float c[3] = {centre.x, centre.y, centre.z};
    float gap = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float d = c[k] < low.v[k] ? low.v[k] - c[k] : (c[k] > high.v[k] ? c[k] - high.v[k] : 0.0f);
        gap += d * d;
    }
    return gap < r * r;
}

// What the body cuts into, "" for nothing: the level's terrain, then the
// devices' collidable parts at their current frames. A ducked player is
// no taller than his lower sphere's top and the ducking (the collision
// lets the upper sphere pass under a ceiling then): his upper sphere is
// not asked.
std::string WhatTheBodyCuts(const QV3DCollMover& body, bool ducked)
{
    const float r = body.GetRadius() - Margin;
    const KrVector3 spheres[] = {body.position, body.raisedPosition};
    for (const KrVector3& centre : spheres) {
        if (ducked && &centre != &spheres[0]) break;
        for (int i = 0; processCollDispatch != nullptr && i < processCollDispatch->TerrainCount(); ++i) {
            const QV3DCollTerrain* terrain = processCollDispatch->TerrainAt(i);
            if (terrain->node == nullptr) continue;
            if (const vx_actor* cut = TerrainCut(terrain->node, Vx(centre), r))
                return cut->identifier != nullptr ? cut->identifier : "terrain";
        }
        for (int d = 0; d < levelAnimDispatch.DeviceCount(); ++d)
            for (const QV3DAnimPoly* part : levelAnimDispatch.DeviceAt(d)->CollidableParts())
                if (part != nullptr && part->collidable != 0 &&
                    CutsBox(part->TransformedVertices(part->currentFrame), part->vertexCount, centre, r))
                    return part->node != nullptr && part->node->identifier != nullptr ? part->node->identifier
                                                                                      : "a part";
    }
    return "";
}

std::string Where(const KrVector3& v)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%.3f, %.3f, %.3f)", v.x, v.y, v.z);
    return text;
}

void Fail(RandomPlay& p, const std::string& what)
{
    if (!p.fault.empty()) return;
    std::ostringstream out;
    out << "seed " << p.seed << ", pass " << p.played << ": " << what << "\nthe last passes:\n";
    for (const std::string& line : p.recent)
        out << "  " << line << "\n";
    p.fault = out.str();
}

void Hold(RandomPlay& p, const bool (&want)[kKeyCount])
{
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    for (int k = 0; k < kKeyCount; ++k)
        if (want[k] != p.keyDown[k]) {
            platform::headless::QueueKey(kKeys[k], want[k], now);
            p.keyDown[k] = want[k];
        }
}

int KeyIndex(int key)
{
    for (int k = 0; k < kKeyCount; ++k)
        if (kKeys[k] == key) return k;
    return 0;
}

// The checks of what the last pass left.
void Check(RandomPlay& p, FollowCam& hero)
{
    const KrVector3 at = hero.position;
    const QV3DCollMover& body = *hero.collisionObj;
    if (!Finite(at) || !Finite(hero.orientation) || !Finite(hero.vehicle.velocity) || !Finite(body.position))
        return Fail(p, "the position, orientation or velocity is not finite: " + Where(at));
    // The rooms span x -16 to 16, z -10 to 10, y 0 to 10.
    if (at.y < StandingY - Margin) return Fail(p, "the body is below the floor at " + Where(at));
    if (std::fabs(at.x) > 16.0f || std::fabs(at.z) > 10.0f || at.y > 10.0f)
        return Fail(p, "the body left the rooms: " + Where(at));
    if (const std::string cut = WhatTheBodyCuts(body, hero.ducking != 0); !cut.empty())
        return Fail(p, "the body at " + Where(at) + " is inside " + cut);

    const int health = hero.Health();
    if (health != p.health) {
        const QVDog* dog = TheDog();
        const bool bitten = health == p.health - DogBite && dog != nullptr && (dog->position - at).length() < DogReach;
        const bool fell = health == std::max(0, p.health - QV3DCollFallingDamage(p.fallSpeed));
        if (!bitten && !fell)
            return Fail(p, "the health went from " + std::to_string(p.health) + " to " + std::to_string(health) +
                               " at " + Where(at) + " with no bite or fall");
    }
    if (hero.lifeStatus != enHERO_ALIVE && health > 0)
        return Fail(p, "the player died (life status " + std::to_string(hero.lifeStatus) + ") at health " +
                           std::to_string(health) + " at " + Where(at));
    // A long stay with the dog: the play goes on with the health back, so
    // that the net looks for faults rather than for the dog's legitimate
    // kill.
    if (health < 40) hero.GotoHealth(100);
    p.health = hero.Health();
    p.fallSpeed = hero.vehicle.velocity.y;
}

// Turns and walks towards the place, with the noise laid over.
void Steer(RandomPlay& p, FollowCam& hero, bool (&want)[kKeyCount])
{
    Random& r = p.random;
    const KrVector3 at = hero.position;
    const Place& place = kPlaces[p.place];
    const float dx = place.x - at.x, dz = place.z - at.z;
    if (std::sqrt(dx * dx + dz * dz) < 1.0f || p.played >= p.placeUntil) {
        if (std::sqrt(dx * dx + dz * dz) < 1.0f) p.placesReached.push_back(p.place);
        p.place = r.Below(static_cast<int>(std::size(kPlaces)));
        p.placeUntil = p.played + 150 + r.Below(150);
    }
    // A place in the other room is reached through the doorway: first
    // before its middle on this side, then through it.
    float toX = place.x, toZ = place.z;
    if ((place.x < 0.0f) != (at.x < 0.0f)) {
        const float side = at.x < 0.0f ? -1.0f : 1.0f;
        toZ = 0.0f;
        toX = std::fabs(at.z) > 0.6f && std::fabs(at.x) > 1.0f ? side * 2.3f : -side * 3.0f;
    }
    const float tx = toX - at.x, tz = toZ - at.z;
    KrVector3 ahead;
    hero.orientation.rotateVector(KrVector3{0.0f, 0.0f, -1.0f}, ahead);
    // How far the place lies to the right of ahead (seen from above, with
    // y up, the right of ahead (x, z) is (-z, x)).
    const float right = ahead.x * tz - ahead.z * tx;
    const float dot = ahead.x * tx + ahead.z * tz;
    const float off = std::atan2(right, dot);
    if (off > 0.25f)
        want[KeyIndex(KeyTurnRight)] = true;
    else if (off < -0.25f)
        want[KeyIndex(KeyTurnLeft)] = true;
    if (std::fabs(off) < 1.0f) want[KeyIndex(demotest::KeyForward)] = true;
    if (r.Chance(10)) want[KeyIndex(demotest::KeyRun)] = true;

    // The noise: a fresh set of held keys every few passes, often none.
    if (p.played >= p.noiseUntil) {
        for (bool& held : p.noise)
            held = false;
        const int keys = r.Chance(50) ? 0 : 1 + r.Below(3);
        for (int i = 0; i < keys; ++i)
            p.noise[r.Below(kKeyCount)] = true;
        p.noiseUntil = p.played + 1 + r.Below(r.Chance(80) ? 8 : 40);
    }
    for (int k = 0; k < kKeyCount; ++k)
        want[k] = want[k] || p.noise[k];
    // Both ways at once: one of them.
    if (want[KeyIndex(KeyTurnLeft)] && want[KeyIndex(KeyTurnRight)]) want[KeyIndex(KeyTurnLeft)] = r.Chance(50);

    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    if (r.Chance(15)) platform::headless::QueueMouseMove(r.Below(640), r.Below(480), now);
    if (r.Chance(3)) {
        platform::headless::QueueMouseButton(0, true, now);
        platform::headless::QueueMouseButton(0, false, now + 20 + r.Below(80));
    }
}

// One way of the stuck probe in turn: forward, back, strafe left, right,
// and last turning while walking forward. At a ladder ahead the step gives
// no forward thrust and strafes at a quarter (the player climbs by
// looking up): a player there turns away from it to walk on.
void Probe(RandomPlay& p, FollowCam& hero, bool (&want)[kKeyCount])
{
    static constexpr struct {
        int keys[2];
        int passes;
    } kWays[] = {{{demotest::KeyForward, 0}, ProbePasses},
                 {{KeyBack, 0}, ProbePasses},
                 {{KeyStrafeLeft, 0}, ProbePasses},
                 {{KeyStrafeRight, 0}, ProbePasses},
                 {{KeyTurnLeft, demotest::KeyForward}, 3 * ProbePasses}};
    const KrVector3 moved = hero.position - p.probeFrom;
    if (p.probePass > 0 && std::sqrt(moved.x * moved.x + moved.z * moved.z) >= ProbeDistance) {
        p.mode = Mode::Playing;
        ++p.probes;
        return;
    }
    if (p.probePass == kWays[p.probeWay].passes) {
        p.probePass = 0;
        // Let go between ways, so that the sliders come back.
        if (++p.probeWay == static_cast<int>(std::size(kWays)))
            return Fail(p, "the player cannot move from " + Where(p.probeFrom));
        return;
    }
    if (p.probePass == 0) p.probeFrom = hero.position;
    ++p.probePass;
    for (int key : kWays[p.probeWay].keys)
        if (key != 0) want[KeyIndex(key)] = true;
}

void PlayAPass()
{
    RandomPlay& p = g_play;
    if (p.done || theHero == nullptr) return;
    FollowCam& hero = *theHero;
    const int level = CurrentLevel();
    if (p.mode == Mode::Starting) {
        if (level == 1 && processMenu.IsOpen() && RenderTickTask::FrameCount() >= 3) {
            processMenu.Close();
            GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        }
        if (level != 2 || ++p.levelPasses < 3) return;
        p.mode = Mode::Playing;
        p.health = hero.Health();
        p.fallSpeed = hero.vehicle.velocity.y;
        p.placeUntil = 0;
    } else {
        if (level != 2) Fail(p, "the play left level 2 for level " + std::to_string(level));
        Check(p, hero);
    }
    char line[160];
    std::string keys;
    for (int k = 0; k < kKeyCount; ++k)
        if (p.keyDown[k]) keys += std::to_string(kKeys[k]) + " ";
    const QV3DAnimDevice* door = levelAnimDispatch.FindDevice("door");
    const QV3DAnimDevice* lift = levelAnimDispatch.FindDevice("lift");
    const auto frame = [](const QV3DAnimDevice* d) {
        return d != nullptr && d->currentAction != nullptr ? d->currentAction->currentFrame : -1;
    };
    std::snprintf(line, sizeof line, "%d %s health %d status %d door %d lift %d%s keys %s", p.played,
                  Where(hero.position).c_str(), hero.Health(), hero.lifeStatus, frame(door), frame(lift),
                  p.mode == Mode::Probing ? " probing" : "", keys.c_str());
    if (std::getenv("QEL_RANDOM_PLAY_TRACE") != nullptr) std::printf("%s to %s\n", line, kPlaces[p.place].name);
    p.recent.emplace_back(line);
    if (p.recent.size() > 8) p.recent.erase(p.recent.begin());
    if (!p.fault.empty() || p.played >= p.passes) {
        // The keys let go a pass before the game ends: a key still down
        // would be held in the next play.
        const bool none[kKeyCount] = {};
        Hold(p, none);
        if (p.mode == Mode::Ending) {
            p.done = true;
            if (theTitle != nullptr) theTitle->quit = 1;
        }
        p.mode = Mode::Ending;
        return;
    }

    bool want[kKeyCount] = {};
    if (p.mode == Mode::Playing && p.played > 0 && p.played % ProbeEvery == 0) {
        p.mode = Mode::Probing;
        p.probeWay = 0;
        p.probePass = 0;
    }
    if (p.mode == Mode::Probing) Probe(p, hero, want);
    if (p.mode == Mode::Playing) Steer(p, hero, want);
    Hold(p, want);
    ++p.played;
}

class RandomPlayOfLevelTwo : public ::testing::TestWithParam<int> {};

TEST_P(RandomPlayOfLevelTwo, KeepsThePlayerWholeAliveAndFree)
{
    demotest::DemoRootBoot boot("randomplay");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_play = RandomPlay{};
    g_play.seed = static_cast<std::uint32_t>(GetParam());
    g_play.random = Random(g_play.seed);
    g_play.passes = PassCount();
    boot.EachPass(PlayAPass);
    // About 15 passes a second of virtual time, with room to spare.
    EXPECT_EQ(boot.Run(static_cast<std::int64_t>(g_play.passes) * 200 + 60000), 0);
    EXPECT_TRUE(g_play.fault.empty()) << g_play.fault;
    ASSERT_TRUE(g_play.done) << "the play stopped after " << g_play.played << " passes (seed " << g_play.seed << ")";
    EXPECT_TRUE(platform::headless::MessageBoxes().empty()) << platform::headless::MessageBoxes().front().text;
    // The net was cast where it should be: the steering reached places,
    // and the probes ran.
    if (g_play.fault.empty()) {
        EXPECT_GE(g_play.placesReached.size(), static_cast<std::size_t>(g_play.passes / 600)) << "seed " << g_play.seed;
        EXPECT_GE(g_play.probes, g_play.passes / ProbeEvery - 1) << "seed " << g_play.seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPlayOfLevelTwo, ::testing::Range(1, SeedCount() + 1));

}  // namespace
