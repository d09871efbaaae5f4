// A level played in the real game, saved, loaded and saved again. The
// game runs from its entry on the headless platform over a copy of the
// build's demo root (its demo-root folder beside bin/), made once in the
// scratch folder; the input replaces files of the demo's level 2 (its map
// file, its script and its media) and says how long and how to play it:
//   byte 0   the passes of level 2 played before the save;
//   byte 1   the keys held through them, one bit each: forward, run,
//            jump, look up, look down, turn left, turn right, and the
//            mouse's left button (a click on what is ahead);
//   the rest the level's files, in the order of LevelFiles below,
//            separated by the line "====" (a file's text ends at the line
//            end before it); the files the input does not reach keep the
//            demo's own. After the last of them, one part more: the play's
//            choices, its first byte one bit each (Choice below), its
//            second the pass at which the middle of the play begins, its
//            third one bit each again (MoreChoice), its fourth to sixth
//            the names the named nodes take (NodeNames below), its
//            seventh and eighth the actor types the key's and the gem's
//            actor files give their objects' actors (ObjectTypes below).
//            An input without it chooses nothing. After it, one part more again:
//            the text of the creature clip list the choices may give a
//            guard (an input without it gives the harness's own, below).
// The map file, the input's or the demo's, gets a power-up of every kind
// after its own records, unless the choices say otherwise: two proximity
// power-ups showing the level's object models (the key's and the gem's,
// which the level's master objects load too), an animation, an up-draft,
// a gravity, a text, a render and a generic one, round the start.
// What the level's scene, its creature and its power-ups load is
// registered by name, and the master objects its script makes later
// borrow a piece of a name already there (the power-ups' models are the
// key's and the gem's; without them the masters find another lender's).
// The choices let the scene and the dog lend too: their geometry files
// (the demo's "demo2.mod" and "dog.dat") then hold the key's and the gem's
// pieces after their own; and every "Scene:" line of the map file (the
// FIXELEM's media list, and the COLOR's tables) may give its list twice,
// so that a kind's second file replaces what its first loaded. The scene's
// geometry may also come without the vertices of its doorway's portal
// model, its faces kept, which the engine refuses as the scene registers
// it: the level's load then ends the game with that failure. A guard may
// join the level with a creature clip list of its own, whose slot 1 names
// the key's model file (its clips register the models they read by name),
// and a flip-book (ANIMMESH) may take the key's and the gem's model files
// as its frames (after a first frame, the key's model named after the
// lift's deck with eight characters more, which binds the flip-book to an
// actor of the level so that it registers its frames); the guard's media
// are the test level kit's (its kit-root folder beside bin/), copied in
// beside the demo's. The middle
// of the play then takes the level down and up again while the borrowers
// live: a LOADLEVEL of level 2, or the level-step keys (N to level 3,
// which the start-up map's level table makes level 2's map file again,
// then B back), then a key picked up (DESTROYOBJ, and a key made ahead of
// the player and clicked), then a save, a load and a save again, checked
// as at the end. The choices may give the level a creature whose animation
// file names two actors and a flip-book (ANIMMESH) whose frames name one,
// each name drawn from every actor of the tree: the game's own groups, the
// portal renderer's, the status line's root, the particles, the objects,
// the rooms, the moving parts and the creatures' parts. Whatever the names,
// no file moves what the game made: after every pass the game's groups
// stand where the game put them and every cell group keeps its four.
// The menu that opens over level 1 is closed and level 2 started as a new
// game; after the passes (and the middle of the play, when chosen) the
// game is saved to "SaveGame.txt", loaded from it and saved again. The
// load must succeed and the two saves be equal (the scheduled entries
// come back in reverse order, so with two or more of them the save after
// a second round must equal the first); then the loaded level plays a few
// passes more and the game is closed. After every pass nothing placed may
// be non-finite (FuzzPlaces.h), no game object may show a model freed
// under it and no registered material draw with a map freed under it
// (FuzzObjectModels.h), and every actor a part holds (QVActorHold) must
// be in the tree. A choice lets a dog whose animation binds the node
// "particle" join as the level loads, after the sparkle's particle system
// (where the script makes it), and that system end a second later, while
// the dog's animation moves one of its particles. Another makes the key's
// and the gem's actors (their actor files' own) of any actor type, a
// light, a camera, a clip plane among them, and has the level's script
// make a second key as the level loads, once a game, and enter the level
// again, so that the copies are in the tree when the level's parts gather
// what they keep; a second later it destroys a key and the gem, a second
// after that the other key, and enters the level once more. A game that
// does not reach level 2 (a map
// file the level load gives up on), or leaves it other than by the
// level-step keys, ends with nothing more checked.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "fuzz/FuzzObjectModels.h"
#include "fuzz/FuzzPlaces.h"
#include "fuzz/FuzzSupport.h"
#include "game/base/GameLevel.h"
#include "game/base/QVActorHold.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/shell/Main.h"
#include "game/shell/SaveGame.h"
#include "game/shell/SceneManager.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/scene/QVPortalCells.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/HeadlessMixer.h"

namespace fs = std::filesystem;

namespace {

// Level 2's files, relative to the game root, in the input's order.
const char* const LevelFiles[] = {
    "data/demo2.map", "data/demo2.GEM", "media/door_slide.3da", "media/lift_rise.3da", "data/sparkle.pef",
};
constexpr std::size_t LevelFileCount = sizeof LevelFiles / sizeof LevelFiles[0];

// The geometry files of the level's scene and of its dog, which may lend
// the objects' pieces, and the objects' own.
const char SceneGeometry[] = "media/demo2.mod";
const char DogGeometry[] = "media/creatures/dog.dat";
const char* const ObjectGeometry[] = {"media/Objects/key.mod", "media/Objects/gem.mod"};

const char Separator[] = "\n====\n";

// The level table of the demo's start-up map.
const char DemoLevels[] = "SCENEMANAGER\nmenu.map\ndemo2.map\n";

// The power-ups added to every map file, one of each kind.
const char PowerUps[] =
    "\nPOWERUP\nType: proximityPowerUp\nPosition: -6, 2, 2\nminRad: 0\nmaxRad: 4\n"
    "String1: ..\\media\\Objects\\key.mod\n\n"
    "POWERUP\nType: proximityPowerUp\nPosition: 6, 2, -2\nminRad: 0\nmaxRad: 4\n"
    "String1: ..\\media\\Objects\\gem.mod\n\n"
    "POWERUP\nType: animationPowerUp\nPosition: 0, 2, 0\nminRad: 0\nmaxRad: 3\nString1: PING,door,slide\n\n"
    "POWERUP\nType: upDraftPowerUp\nPosition: -3, 0, -3\nminRad: 0\nmaxRad: 2\nString1: 4\n\n"
    "POWERUP\nType: gravityPowerUp\nPosition: 3, 2, 3\nminRad: 0\nmaxRad: 2\nString1: 0.5\n\n"
    "POWERUP\nType: textPowerUp\nPosition: 0, 2, 3\nminRad: 1\nmaxRad: 5\nString1: A power-up.\n\n"
    "POWERUP\nType: renderPowerUp\nPosition: 0, 2, -3\nminRad: 0\nmaxRad: 6\nString1: key\nString2: gem\n\n"
    "POWERUP\nType: genericPowerUp\nPosition: 1, 2, 1\nminRad: 0\nmaxRad: 1\n\n";

// The play's choices, the first byte of the input's part after the level
// files.
enum Choice : std::uint8_t {
    SceneLends = 0x01,   // the scene's geometry file holds the key's and the gem's pieces after its own
    DogLends = 0x02,     // so does the dog's
    ListsTwice = 0x04,   // every "Scene:" list of the map file is given twice
    ReloadLevel = 0x08,  // the middle begins with a LOADLEVEL of level 2
    StepLevels = 0x10,   // and with N (to level 3, level 2's files again), then B (back)
    DestroyKey = 0x20,   // a DESTROYOBJ of the key after the re-entry
    ClickKey = 0x40,     // a key made ahead of the player, then clicked
    SaveMidway = 0x80,   // a save, a load and a save again after them
};
constexpr std::uint8_t MiddleChoices = ReloadLevel | StepLevels | DestroyKey | ClickKey | SaveMidway;
// The third byte of the part: more choices.
enum MoreChoice : std::uint8_t {
    NoPowerUps = 0x01,     // the map file gets none of the power-ups above
    GuardClips = 0x02,     // the map file gets a guard with a clip list of its own (ClipList)
    ObjectFlips = 0x04,    // and a flip-book whose frames are the key's and the gem's models (FlipBook)
    NamedNodes = 0x08,     // a creature's animation and a flip-book naming actors of the tree (NodeNames)
    EndingSparkle = 0x10,  // a dog animating a particle joins, and the sparkle's system ends (ParticleProbe)
    PortalBare = 0x20,     // the scene's doorway portal model (PortalModel) comes without its vertices
    ObjectTypes = 0x40,    // the objects' actors of the types the seventh and eighth bytes pick (TypedObjects)
};

// Every actor of level 2's tree by its name (the game's groups, the portal
// renderer's, the status line's root, the particles, the objects and their
// masters, the rooms, the moving parts, the creatures' parts); the
// choices' fourth to sixth bytes pick the names, modulo their count.
const char* const NodeNames[] = {
    "camera",       "Globals",      "Objects",    "Creatures", "Anims",   "LensFlares", "Status Root",
    "cell_a",       "cell_b",       "portals",    "static",    "dynamic", "ghost",      "portal_a_cell_b",
    "stone_room_a", "metal_room_b", "door_panel", "lift_deck", "lamp_a",  "lamp_b",     "key",
    "gem",          "particle",     "dog",        "rex",       "probe",   "top_clip",   "portal_b_cell_a",
};
constexpr std::size_t NodeNameCount = sizeof NodeNames / sizeof NodeNames[0];
// The creature and the flip-book the names go to, and their files.
const char NamedRecords[] =
    "\nBEAST dog -6 0 2\n-Iprobe -Mcreatures\\dog -3probe.3da\n\nANIMMESH named ..\\media\\named.mod\n";
const char NamedAnimation[] = "media/probe.3da";
const char NamedFlipBook[] = "media/named.mod";

// The guard's record, its clip list (the input's, or by default the kit's
// guard clips with the key's model file in slot 1), the flip-book's
// record and its file (its first frame, then the objects' geometry, the
// key's and the gem's).
const char GuardRecord[] = "\nBEAST guard_post -6 2 -3 -Iguard_post -3creatures\\keyclips.vtl\n";
const char ClipList[] = "media/creatures/keyclips.vtl";
const char DefaultClips[] =
    "..\\media\\creatures\\guard_s0.mod\n..\\media\\Objects\\key.mod\n"
    "..\\media\\creatures\\guard_s2.mod\n..\\media\\creatures\\guard_s3.mod\n"
    "..\\media\\creatures\\guard_s4.mod\n..\\media\\creatures\\guard_s5.mod\n"
    "..\\media\\creatures\\guard_s6.mod\n..\\media\\creatures\\guard_s7.mod\n"
    "..\\media\\creatures\\guard_s8.mod\n..\\media\\creatures\\guard_s9.mod\n";
const char FlipRecord[] = "\nANIMMESH objflip ..\\media\\objflip.mod\n";
const char FlipBook[] = "media/objflip.mod";
// The portal model that PortalBare leaves without its vertices chunks, its
// faces kept: the engine refuses the model as the scene registers it.
const char PortalModel[] = "portal_a_cell_b";
constexpr std::uint32_t ModelChunk = 54, VerticesChunk = 0x17, VertexUvChunk = 0x18;

// The flip-book's first frame: an actor of level 2's scene with the eight
// characters of a frame's name after it.
const char FlipFrame[] = "lift_deck_frm0000";

// The script's line that makes the sparkle's particle system, what the
// choice puts after it, the scheduled entry that ends the system and the
// dog's animation, whose one node is a particle.
const char SparkleLine[] = "CREATEPARTICLESYS sparkle.pef sparkle 1 \"NULL\"";
const char ParticleProbe[] =
    "\n  BEAST dog pup -6 0 2 \"probe.3da\" \"creatures\\dog\" \"NULL\" \"NULL\"\n"
    "  SCHEDULE \"sparkle_end\" 1\n";
const char SparkleEnd[] = "\nWHEN SCHEDULED \"sparkle_end\"\nBEGIN\n  DESTROYPARTICLESYS 1\nEND\n";
const char ProbeFile[] = "media/probe.3da";
const char ProbeAnimation[] =
    "PELORA_3DA_A_001\nframecount 2\nnodecount 1\nframe 0\ntransform \"particle\" 1 0 0 0 1 0 0 0 1 0 0 0\n"
    "frame 1\ntransform \"particle\" 1 0 0 0 1 0 0 0 1 0 0 0\n";

// The objects' actor files and the actors in them whose type the choices
// set: every type an actor file may give, picked modulo their count.
const char* const ObjectActorFiles[] = {"media/Objects/key.act", "media/Objects/gem.act"};
const char* const ObjectActors[] = {"key", "gem"};
constexpr std::size_t ActorTypeCount = VX_ACTOR_CLIP_PLANE + 1;
constexpr std::uint32_t ActorChunk = 35;
// What the script does with them: the line its LOADING ends with, what
// the choice puts before it, and the scheduled entries that destroy the
// objects and enter the level once more.
const char LoadingEnd[] = "\n  PASSDOWN\n";
const char TypedLoading[] =
    "\n  IF TYPED = 1 BEGIN\n    DEFINE TYPED 2\n    SCHEDULE \"typed_gone\" 1\n  END\n"
    "  IF TYPED = 0 BEGIN\n    DEFINE TYPED 1\n    CREATEOBJ key -5.58 0.5 0\n    LOADLEVEL demo2\n  END";
const char TypedObjects[] =
    "\nWHEN SCHEDULED \"typed_gone\"\nBEGIN\n  DESTROYOBJ key\n  DESTROYOBJ gem\n  SCHEDULE \"typed_again\" 1\nEND\n"
    "\nWHEN SCHEDULED \"typed_again\"\nBEGIN\n  DESTROYOBJ key\n  LOADLEVEL demo2\nEND\n";

// The middle of the play, in passes from its first: the level-step keys
// (each down for one pass), the pick-ups once level 2 is up again (the
// objects' update measures the made key's distance before the click),
// the save; the end's save comes no earlier than after it.
constexpr int NextDown = 0, NextUp = 1, BackDown = 6, BackUp = 7, StepsEnd = 12;
constexpr int PickUp = 16, ClickDown = 20, ClickUp = 22, SaveAt = 28, MiddleEnd = 30;
constexpr int NextKey = 'N', BackKey = 'B';
// The level the level-step keys go to: the start-up map's level table
// names level 2's map file again after it.
constexpr int StepLevel = 3;
// The made key lies this far ahead of the player, a unit above its feet.
constexpr float KeyAhead = 2.5f;

// Passes the loaded game plays before the game is closed.
constexpr int PassesAfterLoad = 4;

// The keys of byte 1's bits 0 to 6 (bit 7 is the left mouse button).
const int HeldKeys[] = {'W', win32::VK_SHIFT, win32::VK_SPACE, 33, 34, win32::VK_LEFT, win32::VK_RIGHT};

fs::path root;
std::vector<std::string> demoFiles;
// The objects' actor files as the demo has them.
std::vector<std::string> objectActorFiles;
// The scene's and the dog's geometry, as the demo has them and with the
// objects' pieces after them; the flip-book's frames.
std::string sceneGeometry, dogGeometry, objectGeometry, flipBook;

// The scheduled entries, for their count.
struct Schedule : GEM {
    using GEM::ScheduleList;
};

std::size_t ScheduledCount() { return (GameEngine.*(&Schedule::ScheduleList)).GetSize(); }

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) fuzz::Broken("a file of the game root cannot be read");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PutFile(const fs::path& file, const std::string& bytes)
{
    fuzz::WriteFile(file.string(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The map file's "Scene:" lists each followed by themselves: in a media
// list every pair, so every kind, is given twice.
std::string ListsGivenTwice(const std::string& map)
{
    std::string out;
    std::size_t at = 0;
    while (at < map.size()) {
        std::size_t end = map.find('\n', at);
        if (end == std::string::npos) end = map.size();
        std::string line = map.substr(at, end - at);
        const std::size_t key = line.find_first_not_of(" \t");
        if (key != std::string::npos && line.compare(key, 6, "Scene:") == 0) {
            const std::size_t first = line.find_first_not_of(" \t", key + 6);
            const std::size_t last = line.find_last_not_of(" \t\r");
            if (first != std::string::npos && last != std::string::npos && last >= first)
                line.insert(last + 1, "," + line.substr(first, last + 1 - first));
        }
        out += line;
        if (end < map.size()) out += '\n';
        at = end + 1;
    }
    return out;
}

// Each chunk of a binary datafile (id, length, body; big-endian words) in
// turn: visit(id, at, end) with the chunk's first byte and the byte after
// it (the file's end for a chunk cut short).
template <class Visit>
void VisitChunks(const std::string& bytes, Visit visit)
{
    const auto word = [&bytes](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        const std::size_t end = std::min(bytes.size(), at + 8 + word(at + 4));
        visit(word(at), at, end);
        at = end;
    }
}

// A binary model file's chunks but the vertices (and their map
// coordinates) of the model of the name given.
std::string WithoutVertices(const std::string& bytes, const std::string& model)
{
    std::string out;
    bool named = false;
    VisitChunks(bytes, [&](std::uint32_t id, std::size_t at, std::size_t end) {
        // A model chunk's body: its flags (two bytes), then its name.
        if (id == ModelChunk) named = bytes.compare(at + 10, model.size() + 1, model + '\0') == 0;
        if (!(named && (id == VerticesChunk || id == VertexUvChunk))) out.append(bytes, at, end - at);
    });
    return out;
}

// An actor file with the actor of the name given made of the type given.
std::string WithActorType(std::string bytes, const std::string& actor, std::uint8_t type)
{
    VisitChunks(bytes, [&](std::uint32_t id, std::size_t at, std::size_t end) {
        // An actor chunk's body: its type, its render style, its name.
        if (id == ActorChunk && end >= at + 11 + actor.size() &&
            bytes.compare(at + 10, actor.size() + 1, actor + '\0') == 0)
            bytes[at + 8] = static_cast<char>(type);
    });
    return bytes;
}

// The first model of the file under the frame's name, written to the file
// given and read back.
std::string FlipBookFrame(const fs::path& model, const fs::path& file, const std::string& name = FlipFrame)
{
    if (VxBegin() != VX_OK) fuzz::Broken("the engine does not begin");
    vx_model* frame = VxModelLoad(model.string().c_str());
    bool written = false;
    if (frame != nullptr) {
        frame->identifier = VxResStrDup(frame, name.c_str());
        written = VxModelSave(file.string().c_str(), frame) == 1;
        VxModelFree(frame);
    }
    VxEnd();
    if (!written) fuzz::Broken("the flip-book's first frame cannot be written");
    return ReadFile(file);
}

// A creature's animation of two frames naming two actors, each moved a
// little in its second frame.
std::string NamedAnimationText(const char* first, const char* second)
{
    std::string text = "framecount 2\nnodecount 2\n";
    for (int frame = 0; frame < 2; ++frame) {
        text += "frame " + std::to_string(frame) + "\n";
        for (const char* name : {first, second})
            text +=
                std::string("transform \"") + name + "\" 1 0 0 0 1 0 0 0 1 0 " + (frame == 0 ? "0" : "0.5") + " 0\n";
    }
    return text;
}

// The game's own groups where the game put them, and every cell group
// with its four groups: no file's name moved them.
void CheckGamesGroupsInPlace()
{
    vx_actor* world = krHostRoot();
    if (world == nullptr || VxActorSearch(world, "/Globals") == nullptr) return;
    for (const char* path : {"/camera", "/Globals/Objects", "/Globals/Creatures", "/Globals/Anims"})
        if (VxActorSearch(world, path) == nullptr) fuzz::Broken("a file's name moved one of the game's groups");
    for (vx_actor* a = reinterpret_cast<vx_actor*>(world->children.head); a != nullptr;
         a = reinterpret_cast<vx_actor*>(a->node.next))
        if (a->identifier != nullptr && std::strncmp(a->identifier, "cell_", 5) == 0 && a->model == nullptr &&
            !IsCellGroup(a))
            fuzz::Broken("a file's name took a cell group apart");
}

// One play: what the eye on every pass does and saw.
struct Play {
    int passes = 0;
    std::uint8_t keys = 0;
    std::uint8_t choices = 0;
    int middle = 0;  // the pass the middle begins at
    std::uint8_t more = 0;
    bool levelStarted = false;
    int played = 0;
    int afterLoad = -1;  // passes played since the load; -1 before it
    bool done = false;
} play;

std::int64_t Now() { return static_cast<std::int64_t>(win32::timeGetTime()); }

void HoldKeys(bool down)
{
    for (std::size_t bit = 0; bit < sizeof HeldKeys / sizeof HeldKeys[0]; ++bit)
        if (play.keys & (1u << bit)) platform::headless::QueueKey(HeldKeys[bit], down, Now());
    if (play.keys & 0x80) platform::headless::QueueMouseButton(0, down, Now());
}

// Saves to the file and gives its text.
std::string Save(const std::string& file)
{
    if (!SaveGameToFile(file.c_str())) fuzz::Broken("a game cannot be saved");
    return ReadFile(file);
}

// A running game can always be saved, and the game loaded is saved as the
// game saved.
void SaveLoadAndSaveAgain()
{
    const std::string file = (root / "data" / SaveGameFileName).string();
    const std::string first = Save(file);
    const bool reversible = ScheduledCount() < 2;
    if (!LoadGameFromFile(file.c_str())) fuzz::Broken("a game saved does not load");
    const std::string second = Save(file);
    if (reversible) {
        if (second != first) fuzz::Broken("a game loaded is saved otherwise");
        return;
    }
    if (!LoadGameFromFile(file.c_str())) fuzz::Broken("a game saved and loaded does not load again");
    if (Save(file) != first) fuzz::Broken("a game loaded twice is saved otherwise");
}

// A key made ahead of the player where it looks, and the look lowered
// onto it; nothing without a player.
void MakeKeyAhead()
{
    if (theHero == nullptr) return;
    KrVector3 eye, view;
    theHero->GetCamera(eye, view);
    const float length = std::sqrt(view.x * view.x + view.z * view.z);
    if (!(length > 0.0f)) return;
    const KrVector3 at = theHero->position;
    GameObjs.CreateObject(at.x + view.x / length * KeyAhead, at.y + 1.0f, at.z + view.z / length * KeyAhead, "key");
    theHero->ActualUpLooking = std::atan2(1.0f - FollowCam::EyeHeight, KeyAhead);
}

// The middle of the play, step passes after its first.
void PlayTheMiddle(int step)
{
    const std::uint8_t c = play.choices;
    if (step == 0 && (c & ReloadLevel)) GameEngine.Load_Level_By_Number(2, GEM::LoadContinue);
    if (c & StepLevels) {
        if (step == NextDown || step == NextUp) platform::headless::QueueKey(NextKey, step == NextDown, Now());
        if (step == BackDown || step == BackUp) platform::headless::QueueKey(BackKey, step == BackDown, Now());
    }
    if (step == PickUp && (c & DestroyKey) && GEM::Services().destroyObject != nullptr)
        GEM::Services().destroyObject("key");
    if (c & ClickKey) {
        if (step == PickUp) MakeKeyAhead();
        if (step == ClickDown || step == ClickUp) platform::headless::QueueMouseButton(0, step == ClickDown, Now());
    }
    if (step == SaveAt && (c & SaveMidway)) SaveLoadAndSaveAgain();
}

// Every actor a part holds is in the tree: one freed or taken out under
// its hold would be named here.
void CheckHeldActorsInTree()
{
    if (!QVActorHold::NotBelow(krHostRoot()).empty()) fuzz::Broken("an actor held is not in the tree");
}

void WatchThePlay()
{
    Play& p = play;
    // Only the newest frames are kept; none is looked at.
    platform::headless::ClearFrames();
    if (p.done) return;
    fuzz::CheckPlacesFinite();
    fuzz::CheckObjectModelsRegistered();
    fuzz::CheckMaterialMapsRegistered();
    CheckHeldActorsInTree();
    CheckGamesGroupsInPlace();
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (!p.levelStarted) {
        if (level != 1 || !processMenu.IsOpen()) return;
        processMenu.Close();
        p.levelStarted = true;
        if (!GameEngine.Load_Level_By_Number(2, GEM::LoadNew)) p.done = true;
        return;
    }
    const bool middle = (p.choices & MiddleChoices) != 0;
    const int step = p.played - p.middle;
    const bool stepping = middle && (p.choices & StepLevels) && step > NextDown && step < StepsEnd;
    if (level != 2 && !(stepping && level == StepLevel)) {
        // The level gave up (or the game quits): nothing to check.
        p.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
        return;
    }
    if (p.afterLoad >= 0) {
        if (++p.afterLoad < PassesAfterLoad) return;
        p.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
        return;
    }
    if (p.played == 0) HoldKeys(true);
    if (middle && step >= 0 && step < MiddleEnd) PlayTheMiddle(step);
    if (p.played++ < p.passes || (middle && step < MiddleEnd)) return;
    HoldKeys(false);
    SaveLoadAndSaveAgain();
    p.afterLoad = 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("level_play");
    fuzz::FailedChecksAreBroken();
    const fs::path scratch = fuzz::ScratchFolder("level_play");
    // The harness sits in the build's bin/, beside the driver modules; the
    // demo root the build writes is beside bin/. Its start-up map finds the
    // drivers at "../../bin" from data/: the copy goes one folder down in
    // the scratch folder, beside a link to bin/.
    std::error_code error;
    const fs::path bin = fs::read_symlink("/proc/self/exe", error).parent_path();
    const fs::path demo = bin.parent_path() / "demo-root";
    if (error || !fs::exists(demo / "data" / "startup.map")) fuzz::Broken("no demo root beside the harness's bin/");
    root = scratch / "root";
    fs::create_directories(root);
    fs::copy(demo, root, fs::copy_options::recursive, error);
    if (error) fuzz::Broken("the demo root cannot be copied");
    fs::create_directory_symlink(bin, scratch / "bin", error);
    if (error) fuzz::Broken("the link to bin/ cannot be made");
    // The driver modules the game loads (the device its start-up map
    // names, and those the device loads) carry the fuzzer's counters:
    // unloaded at the end of a play, they would be written to after. Each
    // is held loaded here for the whole run.
    for (const auto& entry : fs::directory_iterator(bin, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".so" || name.rfind("lib", 0) == 0) continue;
        if (::dlopen((scratch / "bin" / name).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) == nullptr)
            fuzz::Broken("a driver module cannot be loaded");
    }
    // A quarter of the demo's window: the frames are drawn and presented
    // in software, and most of a play's time goes there.
    const fs::path startup = root / "data" / "startup.map";
    std::string map = ReadFile(startup);
    const std::size_t resolution = map.find("Resolution: 640, 480");
    if (resolution == std::string::npos) fuzz::Broken("the demo's start-up map has no 640x480 resolution");
    map.replace(resolution, std::strlen("Resolution: 640, 480"), "Resolution: 320, 240");
    // Level 2's map file again as level 3, where the level-step keys go.
    const std::size_t levels = map.find(DemoLevels);
    if (levels == std::string::npos) fuzz::Broken("the demo's start-up map has not its two levels");
    map.insert(levels + std::strlen(DemoLevels), "demo2.map\n");
    PutFile(startup, map);
    for (const char* file : LevelFiles)
        demoFiles.push_back(ReadFile(root / file));
    for (const char* file : ObjectActorFiles)
        objectActorFiles.push_back(ReadFile(root / file));
    // The guards' media and their bullets', from the test level kit.
    const fs::path kit = bin.parent_path() / "kit-root" / "media";
    for (const auto& entry : fs::directory_iterator(kit / "creatures", error)) {
        if (entry.path().filename().string().rfind("guard", 0) != 0) continue;
        fs::copy(entry.path(), root / "media" / "creatures", fs::copy_options::overwrite_existing, error);
        if (error) break;
    }
    if (!error) fs::copy(kit / "objects", root / "media" / "objects", fs::copy_options::overwrite_existing, error);
    if (error) fuzz::Broken("the kit's guard media cannot be copied");
    // A geometry file read on to its end: the pieces of a second file
    // after it are read as its own.
    sceneGeometry = ReadFile(root / SceneGeometry);
    dogGeometry = ReadFile(root / DogGeometry);
    for (const char* file : ObjectGeometry)
        objectGeometry += ReadFile(root / file);
    flipBook = FlipBookFrame(root / ObjectGeometry[0], scratch / "frame.mod") + objectGeometry;
    const fs::path windows = scratch / "windows";
    fs::create_directories(windows);
    ::setenv("XDG_RUNTIME_DIR", windows.c_str(), 1);
    ::setenv("QEL_PLATFORM", "headless", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    play = Play{};
    play.passes = in.Byte();
    play.keys = in.Byte();

    // The level's files: the input's, then the demo's own; then the
    // choices.
    const std::string rest = in.Rest();
    std::size_t at = rest.empty() ? std::string::npos : 0;
    const auto nextPart = [&rest, &at](std::string& bytes) {
        if (at > rest.size()) return;
        const std::size_t end = rest.find(Separator, at);
        bytes = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? rest.size() + 1 : end + sizeof Separator - 1;
    };
    std::vector<std::string> files = demoFiles;
    for (std::string& bytes : files)
        nextPart(bytes);
    std::string choices;
    nextPart(choices);
    std::string clips = DefaultClips;
    nextPart(clips);
    play.choices = choices.size() > 0 ? static_cast<std::uint8_t>(choices[0]) : 0;
    play.middle = choices.size() > 1 ? static_cast<std::uint8_t>(choices[1]) : 0;
    play.more = choices.size() > 2 ? static_cast<std::uint8_t>(choices[2]) : 0;
    const auto nodeName = [&choices](std::size_t at) {
        return NodeNames[(choices.size() > at ? static_cast<std::uint8_t>(choices[at]) : 0) % NodeNameCount];
    };
    if (play.choices & ListsTwice) files[0] = ListsGivenTwice(files[0]);
    if (!(play.more & NoPowerUps)) files[0] += PowerUps;
    if (play.more & GuardClips) files[0] += GuardRecord;
    if (play.more & ObjectFlips) files[0] += FlipRecord;
    for (std::size_t i = 0; i < objectActorFiles.size(); ++i) {
        const std::uint8_t type = static_cast<std::uint8_t>(
            (choices.size() > 6 + i ? static_cast<std::uint8_t>(choices[6 + i]) : 0) % ActorTypeCount);
        PutFile(root / ObjectActorFiles[i], play.more & ObjectTypes
                                                ? WithActorType(objectActorFiles[i], ObjectActors[i], type)
                                                : objectActorFiles[i]);
    }
    if (const std::size_t loading = files[1].find(LoadingEnd);
        (play.more & ObjectTypes) && loading != std::string::npos) {
        files[1].insert(loading, TypedLoading);
        files[1] += TypedObjects;
    }
    if (const std::size_t sparkle = files[1].find(SparkleLine);
        (play.more & EndingSparkle) && sparkle != std::string::npos) {
        files[1].insert(sparkle + std::strlen(SparkleLine), ParticleProbe);
        files[1] += SparkleEnd;
    }
    PutFile(root / ProbeFile, ProbeAnimation);
    if (play.more & NamedNodes) {
        files[0] += NamedRecords;
        PutFile(root / NamedAnimation, NamedAnimationText(nodeName(3), nodeName(4)));
        const fs::path frame = root / NamedFlipBook;
        PutFile(frame, FlipBookFrame(root / ObjectGeometry[0], frame, std::string(nodeName(5)) + "_frm0000") +
                           FlipBookFrame(root / ObjectGeometry[1], frame, std::string(nodeName(5)) + "_frm0001"));
    }
    PutFile(root / ClipList, clips);
    PutFile(root / FlipBook, flipBook);
    for (std::size_t i = 0; i < LevelFileCount; ++i)
        PutFile(root / LevelFiles[i], files[i]);
    const std::string scene = play.more & PortalBare ? WithoutVertices(sceneGeometry, PortalModel) : sceneGeometry;
    PutFile(root / SceneGeometry, scene + (play.choices & SceneLends ? objectGeometry : ""));
    PutFile(root / DogGeometry, dogGeometry + (play.choices & DogLends ? objectGeometry : ""));
    std::error_code ignored;
    fs::remove(root / "data" / SaveGameFileName, ignored);

    // The game moves into its data folder; whoever runs the harness finds
    // its own folder again afterwards.
    const std::string previous = platform::GetCurrentDirectory();
    platform::SetCurrentDirectory(root.string());
    platform::headless::Reset();
    platform::headless::SetSoundDevicePresent(false);
    RegisterMainResources();
    KrTitleTestServices hook;
    hook.beforePass = WatchThePlay;
    krTitleSetTestServices(&hook);
    // A bound on the play: the passes take well under a minute of the
    // virtual clock.
    platform::headless::QueueCloseRequest(Now() + 120000);
    WinMain(platform::ProgramInstance(), nullptr, nullptr, win32::SW_SHOW);
    krTitleSetTestServices(nullptr);
    platform::headless::Reset();
    platform::SetCurrentDirectory(previous);
    return 0;
}
