// The animated textures: the ANIMATEDTEXTURES section read from a level's
// map file (its errors and warnings, CR LF files, a list given twice), the
// update task and its timing on the virtual clock (flip-books by their own
// delay, sky, hell and spin behind the 6 ms gate), and the helpers the
// texture pulse, the script and the sky effect use.
#include "game/world/effects/AnimatedTextureSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVstartMap.h"
#include "game/base/QvLevelMap.h"
#include "game/base/tests/MapFileTestSupport.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

namespace hl = platform::headless;
using Lines = std::vector<std::string>;

Lines& Reports()
{
    static Lines reports;
    return reports;
}

void Note(const char* message) { Reports().emplace_back(message); }

const char* const kReadError = "Failure: Error reading AnimatedTexture section of MAP file";

class AnimatedTextureSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hl::Reset();
        hl::SetClockStep(0);
        // Well past the zero that the timers start from.
        hl::AdvanceClock(1000);
        ASSERT_EQ(VxBegin(), VX_OK);
        Reports().clear();
        previous_ = VxDiagHandlerSet(&handler_);
        sched_.createStandardPhases();
        title_.scheduler = &sched_;
        theTitle = &title_;
        StartMap.Release();
        QVCallJournal::Clear();
        for (const char* name : {"sky", "sky2", "sky3", "lava", "fan", "fan2", "water"})
            materials_.push_back(Material(name));
        for (const char* name : {"w1", "w2", "w3", "other"})
            textures_.push_back(Texture(name));
    }
    void TearDown() override
    {
        AnimatedTextureSet::Clear();
        theTitle = nullptr;
        StartMap.Release();
        VxDiagHandlerSet(previous_);
        win32::MSG msg{};
        while (win32::PeekMessageA(&msg, nullptr, 0, 0, win32::PM_REMOVE)) {}
        VxEnd();
        hl::Reset();
    }
    static vx_material* Material(const char* name)
    {
        vx_material* material = VxMaterialAllocate(name);
        VxMaterialAdd(material);
        return material;
    }
    static vx_pixelmap* Texture(const char* name)
    {
        vx_pixelmap* texture = VxPixelmapAllocate(VX_PMT_INDEX_8, 4, 4, nullptr, 0);
        texture->identifier = VxResStrDup(texture, name);
        VxMapAdd(texture);
        return texture;
    }
    // Writes the text as the next level's map file and loads the set from it.
    void Load(const std::string& text)
    {
        QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
        const int level = table->numMapFiles + 1;
        const std::string path = folder_.write("level" + std::to_string(level) + ".map", text);
        std::strcpy(table->mapFiles[level - 1], path.c_str());
        table->numMapFiles = level;
        QvLevelMap map(level);
        AnimatedTextureSet::Load(&map);
    }
    // The update tasks registered in the game-logic phase.
    static int Tasks()
    {
        int n = 0;
        for (KrSchedItem* item = krTheActorPhase->next; item; item = item->next)
            if (item->tag == AnimatedTextureSet::Tag() && item->callback == &AnimatedTextureSet::Update) ++n;
        return n;
    }
    // One pass of the game-logic phase, ms milliseconds after the last.
    void Pass(std::uint32_t ms)
    {
        hl::AdvanceClock(ms);
        sched_.runPhase(krTheActorPhase);
    }
    static vx_material* Find(const char* name) { return VxMaterialFind(name); }
    static vx_pixelmap* Map(const char* name) { return VxMapFind(name); }

    KrSched sched_{6, 16};
    KrTitleEnv title_{};
    maptest::ScratchFolder folder_;
    vx_diaghandler handler_{"test", &Note, &Note};
    vx_diaghandler* previous_ = nullptr;
    std::vector<vx_material*> materials_;
    std::vector<vx_pixelmap*> textures_;
};

const char* const kWater = "ANIMATEDTEXTURES\nMulti: 1\nwater, 100, 3\nw1\nw2\nw3\n";

// Three textures at 100 ms: 0, 1, 2, 0, each change more than 100 ms after
// the one before. A negative delay counts as its size.
TEST_F(AnimatedTextureSetTest, AFlipBookShowsItsTexturesInTurnByItsDelay)
{
    for (const char* text : {kWater, "ANIMATEDTEXTURES\nMulti: 1\nwater, -100, 3\nw1\nw2\nw3\n"}) {
        SCOPED_TRACE(text);
        Load(text);
        ASSERT_EQ(Tasks(), 1);
        ASSERT_EQ(AnimatedTextureSet::Multi().size(), 1u);
        EXPECT_EQ(AnimatedTextureSet::Multi()[0]->Delay(), 100);
        vx_material* water = Find("water");
        water->colour_map = nullptr;
        const struct {
            std::uint32_t ms;
            const char* shown;
        } steps[] = {{0, "w1"}, {50, "w1"},  {50, "w1"},  {1, "w2"}, {100, "w2"},
                     {1, "w3"}, {101, "w1"}, {500, "w2"}, {6, "w2"}};
        for (const auto& step : steps) {
            Pass(step.ms);
            EXPECT_EQ(water->colour_map, Map(step.shown)) << step.ms;
        }
    }
    EXPECT_TRUE(Reports().empty());
}

// A sky entry of speed 0.25 from u offset 0: 0.75, 0.5, 0.25, 0 and, 0
// not being above 0, 0.75 again. It moves at most once every 6 ms.
TEST_F(AnimatedTextureSetTest, TheSkyScrollsInUAndStartsAgainFromOne)
{
    Load("ANIMATEDTEXTURES\nSky: 1\nsky, 0.25\n");
    vx_material* sky = Find("sky");
    sky->map_transform.m[2][1] = 0.5f;
    const struct {
        std::uint32_t ms;
        float u;
    } steps[] = {{6, 0.75f}, {5, 0.75f}, {1, 0.5f}, {6, 0.25f}, {100, 0.0f}, {6, 0.75f}, {0, 0.75f}};
    for (const auto& step : steps) {
        Pass(step.ms);
        EXPECT_EQ(sky->map_transform.m[2][0], step.u) << step.ms;
    }
    EXPECT_EQ(sky->map_transform.m[2][1], 0.5f);
    EXPECT_EQ(sky->map_transform.m[0][0], 1.0f);
}

// Spin entries share one angle: speeds 1 and 2 turn it by 3 degrees (546
// units) per advance, and each material shows the angle after its own step.
TEST_F(AnimatedTextureSetTest, TwoSpinsShareOneAngle)
{
    Load("ANIMATEDTEXTURES\nSpin: 2\nfan, 1\nfan2, 2\n");
    const vx_angle want[][2] = {{182, 546}, {728, 1092}, {1274, 1638}};
    for (const auto& angles : want) {
        Pass(6);
        for (int i = 0; i < 2; ++i) {
            vx_matrix23 rotation;
            VxMatrix23Rotate(&rotation, angles[i]);
            const vx_material* fan = Find(i == 0 ? "fan" : "fan2");
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 2; ++c)
                    EXPECT_EQ(fan->map_transform.m[r][c], rotation.m[r][c]) << angles[i] << " " << r << c;
        }
    }
}

// A hell surface breathes: its phase grows by speed x 182 units, the u
// scale is sin / 4 + 0.25 and the v scale cos / 2 + 0.45 of it; the rest of
// the map transform stays.
TEST_F(AnimatedTextureSetTest, HellScalesByTheSharedPhase)
{
    Load("ANIMATEDTEXTURES\nHell: 1\nlava, 45.5\n");
    vx_material* lava = Find("lava");
    lava->map_transform.m[2][0] = 0.3f;
    for (int advance = 1; advance <= 3; ++advance) {
        Pass(6);
        const double angle = (8281.0 * advance) * 0.00009587379924285257;
        EXPECT_FLOAT_EQ(lava->map_transform.m[0][0], float(std::sin(angle) / 4 + 0.25)) << advance;
        EXPECT_FLOAT_EQ(lava->map_transform.m[1][1], float(std::cos(angle) / 2 + 0.45)) << advance;
        EXPECT_EQ(lava->map_transform.m[2][0], 0.3f);
    }
    // A quarter turn: u scale 0.5, v scale 0.45.
    Load("ANIMATEDTEXTURES\nHell: 1\nlava, 90\n");
    Pass(6);
    EXPECT_NEAR(lava->map_transform.m[0][0], 0.5f, 1e-6);
    EXPECT_NEAR(lava->map_transform.m[1][1], 0.45f, 1e-3);
}

// The section may stand anywhere and in any letter case, its lists in any
// order; unknown lines are skipped. Without the section nothing is
// registered.
TEST_F(AnimatedTextureSetTest, ReadsEveryListAndRegistersOneTask)
{
    Load(
        "FIXELEM\nScene: a.pp\nanimatedTextures\nnote this\nspin: 1\nfan, 4\nMULTI: 1\nwater 250 2\nw2\nw1\n"
        "Sky: 2\nsky, 0.5\nsky2, -1.5\nHell: 1\nlava, 2\n");
    EXPECT_EQ(Tasks(), 1);
    EXPECT_TRUE(AnimatedTextureSet::IsScheduled());
    ASSERT_EQ(AnimatedTextureSet::Sky().size(), 2u);
    EXPECT_EQ(AnimatedTextureSet::Sky()[1].material, Find("sky2"));
    EXPECT_EQ(AnimatedTextureSet::Sky()[1].speed, -1.5f);
    ASSERT_EQ(AnimatedTextureSet::Hell().size(), 1u);
    EXPECT_EQ(AnimatedTextureSet::Hell()[0].speed, 2.0f);
    ASSERT_EQ(AnimatedTextureSet::Spin().size(), 1u);
    EXPECT_EQ(AnimatedTextureSet::Spin()[0].material, Find("fan"));
    ASSERT_EQ(AnimatedTextureSet::Multi().size(), 1u);
    const AnimMultiTexture& water = *AnimatedTextureSet::Multi()[0];
    EXPECT_EQ(water.Material(), Find("water"));
    EXPECT_EQ(water.Delay(), 250);
    ASSERT_EQ(water.TextureCount(), 2);
    EXPECT_EQ(water.Texture(0), Map("w2"));
    EXPECT_EQ(water.Texture(1), Map("w1"));
    EXPECT_EQ(water.EndIndex(), 2);
    EXPECT_TRUE(Reports().empty());

    // A second load starts from nothing: still one task.
    Load("FIXELEM\nScene: b.pp\n");
    EXPECT_EQ(Tasks(), 0);
    EXPECT_FALSE(AnimatedTextureSet::IsScheduled());
    EXPECT_TRUE(AnimatedTextureSet::Multi().empty());
    EXPECT_TRUE(AnimatedTextureSet::Sky().empty());
    Load("ANIMATEDTEXTURES\nnothing here\n");
    EXPECT_EQ(Tasks(), 0);
    Load(kWater);
    Load(kWater);
    EXPECT_EQ(Tasks(), 1);
    AnimatedTextureSet::Clear();
    EXPECT_EQ(Tasks(), 0);
    EXPECT_TRUE(AnimatedTextureSet::Multi().empty());
    AnimatedTextureSet::Load(nullptr);
    EXPECT_EQ(Tasks(), 0);
    const Lines journal = QVCallJournal::Lines();
    ASSERT_GE(journal.size(), 3u);
    EXPECT_EQ(journal[journal.size() - 3], "QvLevelMap::~QvLevelMap");
    EXPECT_EQ(journal[journal.size() - 2], "AnimatedTextureSet::Clear");
    EXPECT_EQ(journal.back(), "AnimatedTextureSet::Load (no map)");
    EXPECT_EQ(journal[1], "AnimatedTextureSet::Load");
}

// A missing token, a negative count or a list that ends early is the
// engine failure; what was read before it stays.
TEST_F(AnimatedTextureSetTest, AMalformedSectionIsTheReadFailure)
{
    const struct {
        const char* text;
        std::size_t sky, multi;
    } cases[] = {
        {"ANIMATEDTEXTURES\nSky:\n", 0, 0},
        {"ANIMATEDTEXTURES\nSky: -1\nsky, 1\n", 0, 0},
        {"ANIMATEDTEXTURES\nSky: 2\nsky, 0.5\n", 1, 0},
        {"ANIMATEDTEXTURES\nSky: 2\nsky, 0.5\nsky2\n", 1, 0},
        {"ANIMATEDTEXTURES\nSky: 1\n\nSky: 1\nsky, 1\n", 0, 0},
        {"ANIMATEDTEXTURES\nSky: 1\nsky 1\nMulti: 1\nwater\n", 1, 0},
        {"ANIMATEDTEXTURES\nMulti: 1\nwater, 100\n", 0, 0},
        {"ANIMATEDTEXTURES\nMulti: 1\nwater, 100, -2\n", 0, 0},
        {"ANIMATEDTEXTURES\nMulti: 2\nwater, 100, 1\nw1\nwater, 100, 2\nw1\n", 0, 1},
        {"ANIMATEDTEXTURES\nSky: 3000000000\nsky, 1\n", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Reports().clear();
        Load(c.text);
        EXPECT_EQ(Reports(), Lines{kReadError});
        EXPECT_EQ(AnimatedTextureSet::Sky().size(), c.sky);
        EXPECT_EQ(AnimatedTextureSet::Multi().size(), c.multi);
        EXPECT_EQ(Tasks(), c.sky + c.multi > 0 ? 1 : 0);
    }
}

// A missing material or texture is a warning and a null slot: a sky without
// its material is passed by, a flip-book still shows a null texture.
TEST_F(AnimatedTextureSetTest, MissingMaterialsAndTexturesAreWarnings)
{
    Load("ANIMATEDTEXTURES\nSky: 2\nnowhere, 0.5\nsky, 0.5\nMulti: 2\nlost, 10, 1\nw1\nwater, 10, 2\nw1\ngone\n");
    EXPECT_EQ(Reports(), (Lines{"Warning: Could not find material lost, to animate",
                                "Warning: Could not find texture gone, to animate"}));
    ASSERT_EQ(AnimatedTextureSet::Sky().size(), 2u);
    EXPECT_EQ(AnimatedTextureSet::Sky()[0].material, nullptr);
    ASSERT_EQ(AnimatedTextureSet::Multi().size(), 2u);
    EXPECT_EQ(AnimatedTextureSet::Multi()[0]->Material(), nullptr);
    EXPECT_EQ(AnimatedTextureSet::Multi()[1]->Texture(1), nullptr);
    vx_material* water = Find("water");
    Pass(20);
    EXPECT_EQ(water->colour_map, Map("w1"));
    EXPECT_EQ(Find("sky")->map_transform.m[2][0], 0.5f);
    Pass(20);
    EXPECT_EQ(water->colour_map, nullptr);
}

// A Multi entry without textures is passed by; before, the update showed a
// texture from past the end of its empty list.
TEST_F(AnimatedTextureSetTest, AFlipBookWithoutTexturesIsPassedBy)
{
    Load("ANIMATEDTEXTURES\nMulti: 2\nwater, 10, 0\nsky, 10, 1\nw3\n");
    EXPECT_TRUE(Reports().empty());
    vx_material* water = Find("water");
    water->colour_map = Map("other");
    for (int i = 0; i < 3; ++i)
        Pass(20);
    EXPECT_EQ(water->colour_map, Map("other"));
    EXPECT_EQ(AnimatedTextureSet::Multi()[0]->CurrentIndex(), 0);
    EXPECT_EQ(Find("sky")->colour_map, Map("w3"));
    AnimMultiTexture* bare = AnimatedTextureSet::FindMulti("water");
    ASSERT_NE(bare, nullptr);
    bare->SetLoopStart(3);
    EXPECT_EQ(bare->LoopStart(), 0);
    EXPECT_FALSE(bare->Step());
}

// A loop start past the textures is held to the last one, a negative one
// to the first; before, the index ran off the list.
TEST_F(AnimatedTextureSetTest, TheLoopStartStaysWithinTheTextures)
{
    Load(kWater);
    AnimMultiTexture* water = AnimatedTextureSet::FindMulti("water");
    ASSERT_NE(water, nullptr);
    const struct {
        int given, start;
    } cases[] = {{1, 1}, {2, 2}, {3, 2}, {50, 2}, {-4, 0}, {0, 0}};
    for (const auto& c : cases) {
        water->SetLoopStart(c.given);
        EXPECT_EQ(water->LoopStart(), c.start) << c.given;
        EXPECT_EQ(water->CurrentIndex(), c.start) << c.given;
    }
    water->SetLoopStart(7);
    vx_material* material = Find("water");
    const char* shown[] = {"w3", "w3", "w3"};
    for (const char* name : shown) {
        Pass(101);
        EXPECT_EQ(material->colour_map, Map(name));
        EXPECT_EQ(water->CurrentIndex(), 2);
    }
}

// An end index set below the current index wraps at once; before, the
// index passed the end without meeting it and ran off the list. An end
// above the texture count is not taken.
TEST_F(AnimatedTextureSetTest, AnEndBelowTheCurrentIndexWraps)
{
    Load(kWater);
    AnimMultiTexture* water = AnimatedTextureSet::FindMulti("water");
    vx_material* material = Find("water");
    Pass(101);
    Pass(101);
    ASSERT_EQ(water->CurrentIndex(), 2);
    water->SetEndIndex(4);
    EXPECT_EQ(water->EndIndex(), 3);
    water->SetEndIndex(1);
    EXPECT_EQ(water->EndIndex(), 1);
    const char* shown[] = {"w3", "w1", "w1", "w1"};
    for (const char* name : shown) {
        Pass(101);
        EXPECT_EQ(material->colour_map, Map(name));
        EXPECT_GE(water->CurrentIndex(), 0);
        EXPECT_LT(water->CurrentIndex(), 3);
    }
    water->SetLoopStart(1);
    water->SetEndIndex(3);
    const char* looped[] = {"w2", "w3", "w2", "w3"};
    for (const char* name : looped) {
        Pass(101);
        EXPECT_EQ(material->colour_map, Map(name));
    }
}

// A second list of a kind replaces the first, which is freed (the leak
// check of the sanitizer build sees it): only the second list moves.
TEST_F(AnimatedTextureSetTest, ASecondListReplacesTheFirst)
{
    Load(
        "ANIMATEDTEXTURES\nSky: 2\nsky, 0.1\nsky2, 0.1\nSky: 1\nsky3, 0.25\n"
        "Multi: 1\nwater, 10, 1\nw1\nMulti: 1\nsky, 10, 1\nw2\n");
    ASSERT_EQ(AnimatedTextureSet::Sky().size(), 1u);
    EXPECT_EQ(AnimatedTextureSet::Sky()[0].material, Find("sky3"));
    ASSERT_EQ(AnimatedTextureSet::Multi().size(), 1u);
    Pass(20);
    EXPECT_EQ(Find("sky3")->map_transform.m[2][0], 0.75f);
    EXPECT_EQ(Find("sky2")->map_transform.m[2][0], 0.0f);
    EXPECT_EQ(Find("sky")->colour_map, Map("w2"));
    EXPECT_EQ(Find("water")->colour_map, nullptr);
    EXPECT_EQ(AnimatedTextureSet::FindMulti("water"), nullptr);
}

// A CR LF file is read through text mode: the texture names carry no CR
// and are all found.
TEST_F(AnimatedTextureSetTest, ACrLfFileFindsItsTextures)
{
    Load(maptest::WithCrLf(std::string("FIXELEM\nScene: a.pp\n") + kWater + "Sky: 1\nsky, 0.25\n"));
    EXPECT_TRUE(Reports().empty());
    ASSERT_EQ(AnimatedTextureSet::Multi().size(), 1u);
    const AnimMultiTexture& water = *AnimatedTextureSet::Multi()[0];
    EXPECT_EQ(water.Texture(0), Map("w1"));
    EXPECT_EQ(water.Texture(2), Map("w3"));
    EXPECT_EQ(AnimatedTextureSet::Sky().size(), 1u);
    // A stray CR before the line end goes too.
    Load("ANIMATEDTEXTURES\nMulti: 1\nwater, 10, 1\nw2\r\r\n");
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(AnimatedTextureSet::Multi()[0]->Texture(0), Map("w2"));
}

// Paused and held flip-books are left alone by the update; a held one is
// driven by its own steps (the texture pulse), a rewind goes back to the
// loop start.
TEST_F(AnimatedTextureSetTest, PausedAndHeldFlipBooksWaitForTheirOwner)
{
    Load(kWater);
    AnimMultiTexture* water = AnimatedTextureSet::FindMulti("water");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(AnimatedTextureSet::FindMulti("sky"), nullptr);
    EXPECT_EQ(AnimatedTextureSet::FindMulti(nullptr), nullptr);
    vx_material* material = Find("water");
    water->SetPaused(true);
    Pass(200);
    EXPECT_EQ(material->colour_map, nullptr);
    water->SetPaused(false);
    water->SetHeld(true);
    Pass(200);
    EXPECT_EQ(material->colour_map, nullptr);
    EXPECT_TRUE(water->Step());
    EXPECT_EQ(material->colour_map, Map("w1"));
    EXPECT_FALSE(water->Step());
    hl::AdvanceClock(101);
    EXPECT_TRUE(water->Step());
    EXPECT_EQ(water->CurrentIndex(), 2);
    water->Rewind();
    EXPECT_EQ(water->CurrentIndex(), 0);
}

// The script's texture change, the sky effect's scale and v scroll.
TEST_F(AnimatedTextureSetTest, TheHelpersChangeTheMaterial)
{
    vx_material* sky = Find("sky");
    AnimatedTextureSet::ChangeTexture("sky", "w2");
    EXPECT_EQ(sky->colour_map, Map("w2"));
    AnimatedTextureSet::ChangeTexture("sky", "none");
    AnimatedTextureSet::ChangeTexture("none", "w1");
    AnimatedTextureSet::ChangeTexture(nullptr, nullptr);
    EXPECT_EQ(sky->colour_map, Map("w2"));

    sky->map_transform.m[2][0] = 0.4f;
    AnimatedTextureSet::ScaleTexture(sky, 0.5f, 0.25f);
    EXPECT_EQ(sky->map_transform.m[0][0], 0.5f);
    EXPECT_EQ(sky->map_transform.m[1][1], 0.25f);
    EXPECT_EQ(sky->map_transform.m[2][0], 0.0f);
    for (float v : {0.75f, 0.5f, 0.25f, 0.0f, 0.75f}) {
        AnimatedTextureSet::ScrollTextureV(sky, 0.25f);
        EXPECT_EQ(sky->map_transform.m[2][1], v);
    }
    AnimatedTextureSet::ScaleTexture(nullptr, 1.0f, 1.0f);
    AnimatedTextureSet::ScrollTextureV(nullptr, 1.0f);
}

}  // namespace
