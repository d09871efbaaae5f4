// What one part of the game frees is never used by another after it went:
// a power-up's or the level scene's model borrowed by a master object made
// later in the level, the models of a media list's geometry file given
// twice, an object's actor that a render power-up switches when the object
// is taken, and the back buffer a clip's suspension frees while the screen
// is still measured in the same pass; and what is no longer used is freed:
// a lasting material drawn with pictures that come and go keeps only the
// map it shows. All on edited copies of the demo's root.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/QVScreenSpec.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/gem/GemGrammar.h"
#include "game/gem/GemVariables.h"
#include "game/media/QVMediaHolds.h"
#include "game/screens/QVMenu.h"
#include "game/shell/SaveGame.h"
#include "game/shell/SceneManager.h"
#include "game/ui/QVImageManager.h"
#include "game/world/logic/PowerUpMap.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/scene/ActorWalk.h"
#include "game/world/scene/QVRendProp.h"
#include "tools/demogen/KitLevels.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

using demotest::CurrentLevel;
using demotest::Key;

// Whether the object is in its registry (VxModelEnum, VxMaterialEnum):
// a freed one leaves it as it goes. Addresses are only compared.
template <class T>
bool Registered(const T* object, vx_uint32 (*enumerate)(const char*, vx_uint32 (*)(T*, void*), void*))
{
    struct Look {
        const T* object;
        bool found;
    } look{object, false};
    enumerate(
        "*",
        [](T* item, void* arg) -> vx_uint32 {
            auto* l = static_cast<Look*>(arg);
            if (item == l->object) l->found = true;
            return 0;
        },
        &look);
    return look.found;
}

// The registered models with a face drawn with a material that is no
// longer registered: one freed under them.
int ModelsOnFreedMaterials()
{
    int count = 0;
    VxModelEnum(
        "*",
        [](vx_model* m, void* arg) -> vx_uint32 {
            for (int f = 0; f < m->nfaces && m->faces != nullptr; ++f)
                if (m->faces[f].material != nullptr && !Registered(m->faces[f].material, VxMaterialEnum)) {
                    ++*static_cast<int*>(arg);
                    break;
                }
            return 0;
        },
        &count);
    return count;
}

// The models the masters' actors show that are no longer registered: a
// model freed under them (a freed model leaves the registry as it goes).
int MasterModelsGone()
{
    int gone = 0;
    const auto check = [&gone](vx_actor* actor) {
        if (actor->model != nullptr && !Registered(actor->model, VxModelEnum)) ++gone;
    };
    for (int i = 0; i < GameObjs.MasterCount(); ++i) {
        vx_actor* node = GameObjs.MasterAt(i)->pNode;
        if (node == nullptr) continue;
        check(node);
        VisitBelowChildrenFirst(node, check);
    }
    return gone;
}

// ---- a power-up showing the key's model ----

struct BorrowPlay : demotest::Steps {
    int keyMasterLoaded = -1;
    int goneAfterLoad = -1;
    int onFreedMaterialsAfterLoad = -1;
    int passesAfterLoad = 0;
};
BorrowPlay g_borrow;

// Level 2 with the power-up, F6, F7, then a few passes of the reloaded
// level, each of which picks through the master objects' models.
void WatchTheBorrow()
{
    BorrowPlay& p = g_borrow;
    if (!p.CountPass()) return;
    const int since = p.Since();
    switch (p.step) {
    case 0: p.StartLevelTwoOnTheThirdPass(); return;
    case 1:
        if (since < 5) return;
        if (const QVGameObject* key = GameObjs.FindMasterObj("key")) p.keyMasterLoaded = key->loaded ? 1 : 0;
        Key(demotest::KeyQuickSave, true);
        p.Next();
        return;
    case 2:
        if (since == 2) Key(demotest::KeyQuickSave, false);
        if (since < 5) return;
        Key(demotest::KeyQuickLoad, true);
        p.Next();
        return;
    case 3:
        if (since == 2) Key(demotest::KeyQuickLoad, false);
        if (since < 8) return;
        p.goneAfterLoad = MasterModelsGone();
        p.onFreedMaterialsAfterLoad = ModelsOnFreedMaterials();
        p.Next();
        return;
    default:
        ++p.passesAfterLoad;
        if (since < 10) return;
        p.Finish();
        return;
    }
}

// Level 2 with a proximity power-up of the key's model: the power-up
// registers the model under its name, the key's master (made by the
// level's CREATEOBJ) borrows it, and the level's teardown at the load
// freed it under the master, whose model every pass's picking then
// walked.
TEST(FreedMediaPlay, APowerUpsModelBorrowedByAMasterObjectOutlivesTheLevel)
{
    demotest::RootCopy demo("qel-freed-powerup");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    demo.Append(demo.Data("demo2.map"),
                "\nPOWERUP\nType: proximityPowerUp\nPosition: -6, 2, 2\nminRad: 0\nmaxRad: "
                "4\nString1: ..\\media\\Objects\\key.mod\n\n");
    demotest::DemoRootBoot boot("qel-freed-powerup", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_borrow = BorrowPlay{};
    boot.EachPass(WatchTheBorrow);
    EXPECT_EQ(boot.Run(60000), 0);
    const BorrowPlay& p = g_borrow;
    ASSERT_TRUE(p.done) << "stopped at step " << p.step;
    EXPECT_EQ(p.keyMasterLoaded, 1);
    EXPECT_EQ(p.goneAfterLoad, 0) << "a master object shows a model freed under it";
    EXPECT_EQ(p.passesAfterLoad, 10);
}

// Level 2, a save and its load, on a level map changed as given.
void PlayTheBorrow(const char* tag, const std::string& sceneList)
{
    demotest::RootCopy demo(tag);
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    demo.ReplaceLine(
        demo.Data("demo2.map"),
        "Scene: materials,..\\media\\demo2.mat,geometry,..\\media\\demo2.mod,sceneGraph,..\\media\\demo2.act",
        "Scene: " + sceneList);
    demotest::DemoRootBoot boot(tag, demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_borrow = BorrowPlay{};
    boot.EachPass(WatchTheBorrow);
    EXPECT_EQ(boot.Run(60000), 0);
    const BorrowPlay& p = g_borrow;
    ASSERT_TRUE(p.done) << "stopped at step " << p.step;
    EXPECT_EQ(p.keyMasterLoaded, 1);
    EXPECT_EQ(p.goneAfterLoad, 0) << "a master object shows a model freed under it";
    EXPECT_EQ(p.onFreedMaterialsAfterLoad, 0) << "a registered model is drawn with freed materials";
    EXPECT_EQ(p.passesAfterLoad, 10);
}

// The level's scene holds a piece named like the key's model (its
// geometry is the key's file): the key's master borrows the scene's
// model, and the level's teardown at the load freed it under the master.
TEST(FreedMediaPlay, ASceneModelBorrowedByAMasterObjectOutlivesTheLevel)
{
    PlayTheBorrow(
        "qel-freed-scene",
        "materials,..\\media\\demo2.mat,geometry,..\\media\\Objects\\key.mod,sceneGraph,..\\media\\demo2.act");
}

// The scene names its geometry file twice: the second file's models are
// the first's, borrowed. The teardown freed the level's materials but
// left the first file's models registered, drawn with them, and the next
// load of the level took those.
TEST(FreedMediaPlay, AGeometryFileNamedTwiceLeavesNoModelOnFreedMaterials)
{
    PlayTheBorrow("qel-freed-twice",
                  "materials,..\\media\\demo2.mat,geometry,..\\media\\demo2.mod,geometry,..\\media\\demo2.mod,"
                  "sceneGraph,..\\media\\demo2.act");
}

// ---- a render power-up over an object taken ----

struct TakenKeyPlay {
    int passes = 0;
    // The key's actor in the level entered again, and whether the render
    // power-up held it there.
    std::uintptr_t key = 0;
    bool heldKey = false;
    int passesSinceTaken = 0;
    // After the pick-up: whether the power-up still held the key's actor.
    bool stillHeld = false;
    bool done = false;
};
TakenKeyPlay g_takenKey;

// Set as the script enters the level again.
bool EnteredAgain()
{
    const GEM::Variable* again = GameEngine.GetVariable(GEM::Grammar::Letters("AGAIN"));
    return again != nullptr && again->Float == 1.0f;
}

// Whether a render power-up's lists hold that actor.
bool RenderPowerUpHolds(std::uintptr_t actor)
{
    for (const powerup* p = powerup::listOfPowerups; p != nullptr; p = p->next) {
        if (p->whatAmI != renderPowerUp || p->rendObject == nullptr) continue;
        const QVRendProp& prop = *p->rendObject;
        for (int i = 0; i < prop.numOnActors; ++i)
            if (reinterpret_cast<std::uintptr_t>(prop.pListOnActors[i].Get()) == actor) return true;
        for (int i = 0; i < prop.numOffActors; ++i)
            if (reinterpret_cast<std::uintptr_t>(prop.pListOffActors[i].Get()) == actor) return true;
    }
    return false;
}

// New Game; the level's script then enters the level again and takes the
// key. The player stands in the power-up's ring throughout.
void WatchTheTakenKey()
{
    TakenKeyPlay& p = g_takenKey;
    if (p.done || theHero == nullptr) return;
    ++p.passes;
    if (demotest::AtTheMenuStartingLevelTwo(p.passes)) return;
    if (!EnteredAgain()) return;
    if (const QVGameObject* key = GameObjs.FindGameObject("key", enOBJ_OBJECT); key != nullptr) {
        p.key = reinterpret_cast<std::uintptr_t>(key->pNode);
        p.heldKey = p.heldKey || RenderPowerUpHolds(p.key);
        return;
    }
    if (p.key == 0) return;
    // The pass that took the key may have run the power-up before it;
    // from the next one on it acts on what is there.
    if (++p.passesSinceTaken < 2) return;
    p.stillHeld = p.stillHeld || RenderPowerUpHolds(p.key);
    if (p.passesSinceTaken < 10) return;
    p.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

// A render power-up that shows the key and hides the gem, and a script
// that places them once, enters the level again and then takes the key as
// its pick-up does: the power-up looked its actors up at the level's load,
// the objects outlive the level, and the pick-up freed the key's actor
// under the power-up's list, which wrote to it on every pass after.
TEST(FreedMediaPlay, ARenderPowerUpActsOnlyOnTheObjectsStillThere)
{
    demotest::RootCopy demo("qel-freed-render");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    demo.Append(demo.Data("demo2.map"),
                "\nPOWERUP\nType: renderPowerUp\nPosition: -8, 2, 0\nminRad: 0\nmaxRad: 50\n"
                "String1: Globals/Objects/key\nString2: Globals/Objects/gem\n\n");
    demo.ReplaceLine(demo.Data("demo2.GEM"), "    DEFINE PLACED 1", "    DEFINE PLACED 1\n    SCHEDULE \"again\" 1");
    demo.ReplaceLine(demo.Data("demo2.GEM"), "  PASSDOWN", "  IF AGAIN = 1 SCHEDULE \"take\" 1\n  PASSDOWN");
    demo.Append(demo.Data("demo2.GEM"),
                "\nWHEN SCHEDULED \"again\"\nBEGIN\n  DEFINE AGAIN 1\n  LOADLEVEL demo2\nEND\n"
                "\nWHEN SCHEDULED \"take\"\nBEGIN\n  DESTROYOBJ key\nEND\n");
    demotest::DemoRootBoot boot("qel-freed-render", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_takenKey = TakenKeyPlay{};
    boot.EachPass(WatchTheTakenKey);
    EXPECT_EQ(boot.Run(60000), 0);
    const TakenKeyPlay& p = g_takenKey;
    ASSERT_TRUE(p.done) << "the key was not taken in the level entered again (pass " << p.passes << ")";
    EXPECT_TRUE(p.heldKey) << "the power-up showed the key while it was there";
    EXPECT_FALSE(p.stillHeld) << "the power-up kept the taken key's actor";
}

// ---- what a flip-book, a flare or a picture lends ----

// Whether the map is in the map registry (a freed one leaves it as it
// goes); null counts as registered: a material drawn plain.
bool MapRegistered(const vx_pixelmap* map) { return map == nullptr || Registered(map, VxMapEnum); }

// The registered materials of that name drawing with a map that is no
// longer registered: one freed under them.
int MaterialsOnFreedMaps(const char* name)
{
    struct Look {
        int count = 0;
    } look;
    VxMaterialEnum(
        name,
        [](vx_material* m, void* arg) -> vx_uint32 {
            if (!MapRegistered(m->colour_map)) ++static_cast<Look*>(arg)->count;
            return 0;
        },
        &look);
    return look.count;
}

struct LentPlay {
    // The level entered first, as a new game.
    int level = 0;
    int passes = 0;
    bool entered = false;
    // Passes since the script said DONE.
    int passesAfterDone = 0;
    int endLevel = -1;
    bool masterLoaded = false;
    int mastersGone = -1;
    int materialsOnFreedMaps = -1;
    const char* material = nullptr;
    bool done = false;
};
LentPlay g_lent;

bool ScriptSaysDone()
{
    const GEM::Variable* done = GameEngine.GetVariable(GEM::Grammar::Letters("DONE"));
    return done != nullptr && done->Float == 1.0f;
}

// Into the level as a new game from the first one; once the level's
// script has said DONE, ten passes, each of which picks through the
// master objects' models and draws the materials; then what they show.
void WatchTheLending()
{
    LentPlay& p = g_lent;
    if (p.done || theHero == nullptr) return;
    ++p.passes;
    if (!p.entered) {
        if (CurrentLevel() != 1 || p.passes < 3) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(p.level, GEM::LoadNew);
        p.entered = true;
        return;
    }
    if (!ScriptSaysDone() || ++p.passesAfterDone < 10) return;
    p.endLevel = CurrentLevel();
    if (const QVGameObject* key = GameObjs.FindMasterObj("key")) p.masterLoaded = key->loaded;
    p.mastersGone = MasterModelsGone();
    if (p.material != nullptr) p.materialsOnFreedMaps = MaterialsOnFreedMaps(p.material);
    p.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

LentPlay PlayTheLending(const char* tag, const std::filesystem::path& root, int level, const char* material)
{
    demotest::DemoRootBoot boot(tag, root);
    if (!boot.Ready()) return {};
    g_lent = LentPlay{};
    g_lent.level = level;
    g_lent.material = material;
    boot.EachPass(WatchTheLending);
    EXPECT_EQ(boot.Run(60000), 0);
    return g_lent;
}

// Replaces the first place the text stands in the file after the first
// line that begins with from (from the start for an empty one).
void ReplaceText(const std::filesystem::path& file, const std::string& text, const std::string& with,
                 const std::string& from = "")
{
    std::string all = demotest::RootCopy::Read(file);
    const std::size_t line = from.empty() ? 0 : all.find("\n" + from);
    ASSERT_NE(line, std::string::npos) << from;
    const std::size_t at = all.find(text, line);
    ASSERT_NE(at, std::string::npos) << text;
    all.replace(at, text.size(), with);
    std::ofstream(file, std::ios::trunc) << all;
}

// The kit's key level, its post guard on a clip list of its own whose
// second clip is the key object's model file; the script makes the key
// once the guards are there and then leaves the level. The clip set
// registered the model "key", the key's master borrowed it, and the
// guard's end at the teardown freed it under the master, whose model
// every pass's picking then walked.
TEST(FreedMediaPlay, AModelAClipListRegisteredOutlivesItsCreatureForTheMasterThatBorrowedIt)
{
    demotest::RootCopy kit("qel-freed-clips", demotest::GameRoot::Kit);
    if (!kit.Ready()) GTEST_SKIP() << "no kit root in the build";
    std::ofstream(kit.Root() / "media" / "creatures" / "keyclips.vtl")
        << "..\\media\\creatures\\guard_s0.mod\n..\\media\\Objects\\key.mod\n";
    ReplaceText(kit.Data("kit5.map"), "creatures\\guardpath.vtl", "creatures\\keyclips.vtl", "BEAST guard_post ");
    ReplaceText(kit.Data("kit5.GEM"), "  PASSDOWN", "  SCHEDULE \"make\" 1\n  PASSDOWN");
    kit.Append(kit.Data("kit5.GEM"),
               "\nWHEN SCHEDULED \"make\"\nBEGIN\n  CREATEOBJ key 0 1 0\n"
               "  SCHEDULE \"leave\" 1\nEND\n"
               "\nWHEN SCHEDULED \"leave\"\nBEGIN\n  DEFINE DONE 1\n  LOADLEVEL kit1\nEND\n");
    const LentPlay p = PlayTheLending("qel-freed-clips", kit.Root(), KitKeyLevel, nullptr);
    ASSERT_TRUE(p.done) << "the script did not finish (pass " << p.passes << ")";
    EXPECT_EQ(p.endLevel, KitPlainLevel);
    EXPECT_TRUE(p.masterLoaded);
    EXPECT_EQ(p.mastersGone, 0) << "a master object shows a model freed under it";
}

// The kit's lights room: the script makes the key once, draws its copy's
// material with a flare's texture and enters the level again. The flares'
// release freed the texture under the copy's material, which outlives
// the level, and the next level's start updated every material.
TEST(FreedMediaPlay, AFlaresTextureOnAnObjectsMaterialOutlivesTheFlares)
{
    demotest::RootCopy kit("qel-freed-flare", demotest::GameRoot::Kit);
    if (!kit.Ready()) GTEST_SKIP() << "no kit root in the build";
    ReplaceText(kit.Data("kit3.GEM"), "  PASSDOWN",
                "  IF PLACED = 0 BEGIN\n    CREATEOBJ key 0 1 0\n    DEFINE PLACED 1\n    SCHEDULE \"swap\" 1\n"
                "  END\n  PASSDOWN");
    kit.Append(kit.Data("kit3.GEM"),
               "\nWHEN SCHEDULED \"swap\"\nBEGIN\n  CHANGETEXTURE \"p brass_copy\" \"kit_flare1\"\n"
               "  DEFINE DONE 1\n  LOADLEVEL kit3\nEND\n");
    const LentPlay p = PlayTheLending("qel-freed-flare", kit.Root(), KitLightsLevel, "p brass_copy");
    ASSERT_TRUE(p.done) << "the script did not finish (pass " << p.passes << ")";
    EXPECT_EQ(p.endLevel, KitLightsLevel);
    EXPECT_EQ(p.materialsOnFreedMaps, 0) << "the copy's material draws with a freed map";
}

// Level 2: the sparkle's particles' material drawn with a picture's map,
// the picture taken off, and a clip two seconds later. The picture freed
// its map under the particles' material, which the display's return
// after the clip updated.
TEST(FreedMediaPlay, APicturesMapOnAParticlesMaterialOutlivesThePicture)
{
    demotest::RootCopy demo("qel-freed-particle");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    demo.ReplaceLine(demo.Data("demo2.GEM"), "  IF HASITEM = 0 CREATEPARTICLESYS sparkle.pef sparkle 1 \"NULL\"",
                     "  IF HASITEM = 0 CREATEPARTICLESYS sparkle.pef sparkle 1 \"NULL\"\n"
                     "  SHOWPICT \"youwon.pix\" 0 0\n  CHANGETEXTURE \"particle\" \"youwon\"\n"
                     "  REMOVEPICT \"youwon.pix\" 0 0\n  SCHEDULE \"clip\" 2");
    demo.Append(demo.Data("demo2.GEM"),
                "\nWHEN SCHEDULED \"clip\"\nBEGIN\n  PLAYVIDEO gem.avi\n  DEFINE DONE 1\nEND\n");
    const LentPlay p = PlayTheLending("qel-freed-particle", demo.Root(), 2, "particle");
    ASSERT_TRUE(p.done) << "the script did not finish (pass " << p.passes << ")";
    EXPECT_EQ(p.endLevel, 2);
    EXPECT_EQ(p.materialsOnFreedMaps, 0) << "a particle's material draws with a freed map";
}

// ---- a clip as the level loads, then a picture ----

struct ClipPlay {
    bool clickQueued = false;
    std::int64_t clickAt = 0;
    int passesInLevel2 = 0;
    std::size_t imagesShown = 0;
    bool followsAfterRelease = false;
    bool followsAfterRestore = false;
    bool done = false;
};
ClipPlay g_clip;

void WatchTheClip()
{
    ClipPlay& p = g_clip;
    if (p.done) return;
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    if (CurrentLevel() == 1 && !p.clickQueued) p.clickQueued = demotest::ClickNewGameOnceTheMenuIsUp(now, &p.clickAt);
    if (CurrentLevel() != 2) return;
    if (++p.passesInLevel2 < 5) return;
    p.imagesShown = processImageManager.ImageCount();
    // The release and the retake the clip makes, once more between two
    // passes: the screen is measured on the buffer of the moment.
    SceneManager::dominateTheSubversiveParadigm();
    p.followsAfterRelease = processScreenSpec.GetPixelMap() == nullptr && processScreenSpec.GetWidth() == 0;
    SceneManager::restoreTheEvilHegemony();
    p.followsAfterRestore = krHostBackBuffer() != nullptr && processScreenSpec.GetPixelMap() == krHostBackBuffer();
    p.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

// A LOADING trap that plays a clip and then shows a picture: the clip's
// suspension frees the host's buffers and the restore makes new ones, and
// SHOWPICT measured the screen on the freed back buffer.
TEST(FreedMediaPlay, APictureShownAfterAClipInTheSameTrapMeasuresTheNewBackBuffer)
{
    demotest::RootCopy demo("qel-freed-clip");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    std::ofstream(demo.Data("demo2.GEM"), std::ios::trunc)
        << "WHEN LOADING\nBEGIN\n  PLAYVIDEO gem.avi\n  SHOWPICT \"youwon.pix\" 0 0\nEND\n";
    demotest::DemoRootBoot boot("qel-freed-clip", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_clip = ClipPlay{};
    boot.EachPass(WatchTheClip);
    EXPECT_EQ(boot.Run(60000), 0);
    const ClipPlay& p = g_clip;
    ASSERT_TRUE(p.done) << "level 2 was not reached";
    EXPECT_GE(p.imagesShown, 1u) << "the picture after the clip";
    EXPECT_TRUE(p.followsAfterRelease);
    EXPECT_TRUE(p.followsAfterRestore);
}

// ---- a lasting material drawn with pictures that come and go ----

struct PictureCyclePlay {
    int passes = 0;
    int cycles = 0;
    // Cycles after which the key's material drew with the picture's map.
    int drawnWithPicture = 0;
    // The registered maps and the counted objects after the first cycles
    // and after the last.
    int maps[2] = {-1, -1};
    std::size_t counted[2] = {};
    bool done = false;
};
PictureCyclePlay g_pictureCycles;

constexpr int FirstCycles = 5, LastCycles = 45;

// New Game; once the key's master is loaded, one cycle a pass: the
// picture shown, put on the key's material, and taken away.
void WatchThePictureCycles()
{
    PictureCyclePlay& p = g_pictureCycles;
    if (p.done || theHero == nullptr) return;
    ++p.passes;
    if (demotest::AtTheMenuStartingLevelTwo(p.passes)) return;
    const QVGameObject* key = GameObjs.FindMasterObj("key");
    if (CurrentLevel() != 2 || key == nullptr || !key->loaded) return;
    GameEngine.Scheduled("cycle");
    ++p.cycles;
    const vx_material* brass = VxMaterialFind("p brass");
    if (brass != nullptr && brass->colour_map != nullptr && brass->colour_map->identifier != nullptr &&
        std::string(brass->colour_map->identifier) == "youwon")
        ++p.drawnWithPicture;
    if (p.cycles != FirstCycles && p.cycles != LastCycles) return;
    const int at = p.cycles == LastCycles ? 1 : 0;
    p.maps[at] = VxMapCount("*");
    p.counted[at] = QVMediaHolds::Counted();
    if (at == 0) return;
    p.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

// The key's material, which lasts with its master object, drawn in turn
// with the maps of pictures shown and taken away again (SHOWPICT,
// CHANGETEXTURE, REMOVEPICT): it held every map it was ever drawn with,
// so each cycle left one more registered for the life of the process.
// It holds the one it draws with now: what is registered and counted
// after many cycles is what it was after a few.
TEST(FreedMediaPlay, ALastingMaterialDrawnWithPicturesThatGoKeepsOnlyTheOneItShows)
{
    demotest::RootCopy demo("qel-freed-cycles");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    demo.Append(demo.Data("demo2.GEM"),
                "\nWHEN SCHEDULED \"cycle\"\nBEGIN\n  SHOWPICT \"youwon.pix\" 0 0\n"
                "  CHANGETEXTURE \"p brass\" \"youwon\"\n  REMOVEPICT \"youwon.pix\" 0 0\nEND\n");
    demotest::DemoRootBoot boot("qel-freed-cycles", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_pictureCycles = PictureCyclePlay{};
    boot.EachPass(WatchThePictureCycles);
    EXPECT_EQ(boot.Run(60000), 0);
    const PictureCyclePlay& p = g_pictureCycles;
    ASSERT_TRUE(p.done) << "stopped after " << p.cycles << " cycles";
    EXPECT_EQ(p.drawnWithPicture, LastCycles) << "the key's material drew with the picture after every cycle";
    EXPECT_EQ(p.maps[1], p.maps[0]) << "registered maps after " << FirstCycles << " and " << LastCycles << " cycles";
    EXPECT_EQ(p.counted[1], p.counted[0])
        << "counted objects after " << FirstCycles << " and " << LastCycles << " cycles";
}

}  // namespace
