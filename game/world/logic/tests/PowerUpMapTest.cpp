// The level's power-ups: their kinds from the POWERUP records, the ring
// measured by the fast length estimate, and what each kind does to the
// player while it stands in the ring.
#include "game/world/logic/PowerUpMap.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "framework/KrForum.h"
#include "framework/KrLoad.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/tests/KrTestSupport.h"
#include "game/base/PlayerPlace.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStatus.h"
#include "game/base/QVstartMap.h"
#include "game/base/QvLevelMap.h"
#include "game/base/QvText.h"
#include "game/ui/QVBackpack.h"
#include "platform/FileSystem.h"

namespace {

// What the power-ups did to the player.
struct Player {
    // Where the power-ups see the player: SetUp hands this address to PlayerPlace::Track, so
    // moving it between updates moves him.
    KrVector3 position{0, 0, 0};
    // Counts the updraft service's calls, one for each update that lifts.
    int updrafts = 0;
    // Each strength the gravity service got, in order; the tests clear it before the update they
    // check.
    std::vector<float> gravities;
    // Each text the status recorder got, such as a model warning.
    std::vector<std::string> status;
};

// The one player of every test: SetUp resets it, and the service and recorder lambdas reach it
// through this function because they capture nothing.
Player& Hero()
{
    static Player player;
    return player;
}

class PowerUpMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(VxFwBegin(), VX_OK);
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
        kr3dInstallForums();
        forum_ = Kr3dForum::fromForum(krRTGetForum(krRT3dForumId));
        ASSERT_NE(forum_, nullptr);
        Hero() = Player{};
        gameBackpack.Reset();
        PlayerPlace::Track(&Hero().position);
        // Static, so the address given to SetServices stays valid after SetUp returns; TearDown
        // hands over null again.
        static const PowerUpServices services{
            [] { ++Hero().updrafts; },
            [](float strength) { Hero().gravities.push_back(strength); },
        };
        powerup::SetServices(&services);
        Status.SetRecorder([](const char* text) { Hero().status.emplace_back(text); });
        QVCallJournal::Clear();
        // A directory of this process's own, emptied of anything an earlier run left, becomes the
        // current directory, so relative model and map names resolve inside it.
        dir_ = std::filesystem::temp_directory_path() / ("powerup-tests-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        previousDir_ = platform::GetCurrentDirectory();
        ASSERT_TRUE(platform::SetCurrentDirectory(dir_.string()));
    }
    void TearDown() override
    {
        // The map goes first, while the forum its power-ups' actors hang from and the object
        // database still exist; the rest undoes SetUp, clearing the forum creators, viewport and
        // media creators so the next SetUp installs from nothing.
        map_.reset();
        StartMap.Release();
        powerup::SetServices(nullptr);
        Status.SetRecorder(nullptr);
        PlayerPlace::Track(nullptr);
        gameBackpack.Reset();
        krRTDeleteForums();
        for (KrRTForumEntry& entry : krRTForumTable)
            entry.creator = nullptr;
        krRT3dForumViewport = nullptr;
        krMediaTypeCreators[0] = krMediaTypeCreators[1] = nullptr;
        krHostSetRoot(nullptr);
        VxObjDbEnd();
        VxFwEnd();
        // previousDir_ is empty when an assertion ended SetUp before it was read, and then the
        // directory was never changed.
        if (!previousDir_.empty()) platform::SetCurrentDirectory(previousDir_);
        // The error_code form keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Builds a POWERUP record in code; strncpy copies at most one byte less than each field, so a
    // long text is cut and the field's last byte stays as the record had it.
    static QvLvlPowerUp Record(const char* type, KrVector3 at, float maxRad, float minRad, const char* s1 = "",
                               const char* s2 = "")
    {
        QvLvlPowerUp r;
        std::strncpy(r.Type, type, sizeof r.Type - 1);
        r.Position = at;
        r.maxRad = maxRad;
        r.minRad = minRad;
        std::strncpy(r.String1, s1, sizeof r.String1 - 1);
        std::strncpy(r.String2, s2, sizeof r.String2 - 1);
        return r;
    }

    // Level 1's power-ups read from the one map file the start-up table
    // names.
    void ReadLevelOneMap(const std::string& file)
    {
        // The start-up table is released first so each call starts from a fresh one, then made to
        // name file as the single map file that QvLevelMap(1) reads.
        StartMap.Release();
        QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
        std::strcpy(table->mapFiles[0], file.c_str());
        table->numMapFiles = 1;
        QvLevelMap map(1);
        map_ = std::make_unique<PowerUpMap>(&map);
    }

    // The new map is built before the assignment frees the old one. Null when the record's Type
    // made no power-up.
    powerup* Make(const QvLvlPowerUp& record)
    {
        map_ = std::make_unique<PowerUpMap>(std::vector<QvLvlPowerUp>{record});
        return map_->Count() > 0 ? map_->At(0) : nullptr;
    }

    Kr3dForum* forum_ = nullptr;
    std::unique_ptr<PowerUpMap> map_;
    std::filesystem::path dir_;
    std::string previousDir_;
};

struct RingCase {
    KrVector3 player;
    bool acts;
};

TEST_F(PowerUpMapTest, ThePlayerIsInTheRingByTheFastEstimate)
{
    // In these cases the estimate runs short of the true length, so 5.2 along x, estimated at
    // 4.875, is inside the maxRad of 5.
    const RingCase cases[] = {
        {{5.2f, 0, 0}, true},      // estimate 4.875
        {{5.4f, 0, 0}, false},     // estimate 5.0625
        {{0, 0, -5.2f}, true},     //
        {{3, 3, 0}, true},         // 2.8125 + 1.125 = 3.9375
        {{4, 4, 0}, false},        // 3.75 + 1.5 = 5.25
        {{0.5f, 0, 0}, false},     // inside the inner radius 1
        {{1.1f, 0, 0}, true},      // 1.03125
        {{2000000, 0, 0}, false},  // out of any level
    };
    // A ring of minRad 1 and maxRad 5 around the origin: each update inside it passes 0.05 to the
    // gravity service.
    powerup* up = Make(Record("gravityPowerUp", {0, 0, 0}, 5.0f, 1.0f, "0.05"));
    ASSERT_NE(up, nullptr);
    for (const RingCase& c : cases) {
        Hero().gravities.clear();
        Hero().position = c.player;
        powerup::update(up);
        // The ring test is restated here so each case's expected answer is checked against
        // approxLength itself; the bound on x rules out the far case.
        const float estimate = c.player.approxLength();
        const bool inRing = estimate >= 1.0f && estimate <= 5.0f && c.player.x <= 1000000.0f;
        EXPECT_EQ(inRing, c.acts) << c.player.x << " " << c.player.y << " " << c.player.z;
        // An assertion, so gravities[0] below is never read from an empty vector.
        ASSERT_EQ(Hero().gravities.size(), c.acts ? 1u : 0u) << c.player.x << " " << c.player.y;
        if (c.acts) {
            EXPECT_EQ(Hero().gravities[0], 0.05f);
        }
    }
    // Without a player nothing acts.
    PlayerPlace::Track(nullptr);
    // With no tracked place the power-up no longer sees this position, so even 2 away, inside the
    // ring, nothing acts.
    Hero().position = KrVector3(2, 0, 0);
    Hero().gravities.clear();
    powerup::update(up);
    EXPECT_TRUE(Hero().gravities.empty());
}

TEST_F(PowerUpMapTest, AnUpDraftLiftsOnlyBetweenItsBaseAndItsHeight)
{
    const RingCase cases[] = {
        {{0, 50, 0}, true},   {{3, 50, 0}, true},  {{0, 99, 0}, true}, {{0, 150, 0}, false},
        {{0, 100, 0}, false}, {{0, -1, 0}, false}, {{0, 0, 0}, false}, {{6, 50, 0}, false},
    };
    // At (10, 5, 10) with radius 5 and String1 100; the cases are offsets from there and show the
    // radius measured across the ground only: 50 up still lifts while 6 to the side does not, and
    // the height must lie above 0 and below 100.
    powerup* up = Make(Record("upDraftPowerUp", {10, 5, 10}, 5.0f, 0.0f, "100"));
    ASSERT_NE(up, nullptr);
    // String1 landed in a static member, so every power-up shares it.
    EXPECT_EQ(powerup::mThermal_Height, 100);
    for (const RingCase& c : cases) {
        Hero().updrafts = 0;
        Hero().position = KrVector3(c.player.x + 10, c.player.y + 5, c.player.z + 10);
        powerup::update(up);
        EXPECT_EQ(Hero().updrafts, c.acts ? 1 : 0) << c.player.x << " " << c.player.y;
    }
}

TEST_F(PowerUpMapTest, ATextShowsInRedOnlyWhileThePlayerIsInTheRing)
{
    // The ring is centred at (-2, 2, 0) with radius 3; the steps lie 2, 2.5, 4, 2 and 5 away, so
    // the text shows, stays, hides, shows again and hides.
    powerup* up = Make(Record("textPowerUp", {-2, 2, 0}, 3.0f, 0.0f, "Through the doorway: the metal room."));
    ASSERT_NE(up, nullptr);
    ASSERT_NE(up->textObject, nullptr);
    const QvText& text = *up->textObject;
    EXPECT_STREQ(text.GetText(), "Through the doorway: the metal room.");
    EXPECT_FLOAT_EQ(text.GetX(), 0.1f);
    EXPECT_FLOAT_EQ(text.GetY(), 0.5f);
    EXPECT_FALSE(text.IsVisible());
    EXPECT_FALSE(text.IsMarquee());
    // Red is compared through a QvText given 255, 0, 0, not through a stored colour value.
    QvText red;
    red.SetColor(255, 0, 0);
    EXPECT_EQ(text.StillColour(), red.StillColour());
    const struct {
        KrVector3 player;
        bool shown;
    } steps[] = {{{-2, 2, 2}, true}, {{-2, 2, 2.5f}, true}, {{-2, 2, 4}, false}, {{0, 2, 0}, true}, {{3, 2, 0}, false}};
    for (const auto& step : steps) {
        Hero().position = step.player;
        powerup::update(up);
        EXPECT_EQ(text.IsVisible(), step.shown) << step.player.x << " " << step.player.z;
    }
}

TEST_F(PowerUpMapTest, APickUpModelGoesIntoTheBackpackOnce)
{
    // A one-face model saved as crystal.mod in the test directory, which is the current one, so
    // the record's String1 finds it; vertex 0 keeps its allocated place.
    vx_model* model = VxModelAllocate("crystal", 3, 1);
    model->faces[0].vertices[1] = 1;
    model->faces[0].vertices[2] = 2;
    model->vertices[1].p = vx_vector3{{1, 0, 0}};
    model->vertices[2].p = vx_vector3{{0, 1, 0}};
    ASSERT_EQ(VxModelSave((dir_ / "crystal.mod").string().c_str(), model), 1u);
    VxModelFree(model);

    powerup* up = Make(Record("proximityPowerUp", {4, 0, 0}, 2.0f, 0.0f, "crystal.mod"));
    ASSERT_NE(up, nullptr);
    ASSERT_NE(up->pActor, nullptr);
    // The actor takes the file name without its extension, hangs from the forum root and carries
    // the record's x in its translation row.
    EXPECT_STREQ(up->pActor->identifier, "crystal");
    EXPECT_EQ(up->pActor->parent, forum_->root);
    EXPECT_EQ(up->pActor->t.t.mat.m[3][0], 4.0f);
    EXPECT_NE(up->pActor->model->flags & 0x2, 0);
    // 10 away is outside radius 2, so nothing is taken.
    Hero().position = KrVector3(10, 0, 0);
    powerup::update(up);
    EXPECT_EQ(gameBackpack.GetItemCount(), 0);
    // Three updates in the ring still give one item, and afterwards the actor is no longer drawn.
    for (int pass = 0; pass < 3; ++pass) {
        Hero().position = KrVector3(4.5f, 0, 0);
        powerup::update(up);
    }
    // One unit of the model's name, of size 2.
    EXPECT_EQ(gameBackpack.GetItemCount(), 1);
    EXPECT_EQ(gameBackpack.GetCount("crystal"), 1);
    EXPECT_EQ(gameBackpack.GetFreeSpace(), QVBackpack::Capacity - 2);
    EXPECT_EQ(up->pActor->render_style, VX_RSTYLE_NONE);
}

// A model that does not load gave an actor named from nothing.
TEST_F(PowerUpMapTest, APickUpWhoseModelDoesNotLoadWarnsAndDoesNothing)
{
    // No nowhere.mod exists in the fresh directory, so no actor is made, the power-up is not
    // scheduled, one warning goes to the status recorder, and an update adds nothing.
    powerup* up = Make(Record("proximityPowerUp", {0, 0, 0}, 2.0f, 0.0f, "nowhere.mod"));
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->pActor, nullptr);
    EXPECT_FALSE(up->scheduled);
    ASSERT_EQ(Hero().status.size(), 1u);
    EXPECT_EQ(Hero().status[0], "WARNING: Power-up model nowhere.mod does not load");
    powerup::update(up);
    EXPECT_EQ(gameBackpack.GetItemCount(), 0);
}

// A Type no kind has left a slot of the list unset.
TEST_F(PowerUpMapTest, OnlyTheKnownKindsAreMadeAndCounted)
{
    // magicPowerUp names no kind and textpowerup has the wrong case, so only two of the four
    // records become power-ups and Count counts only those.
    map_ = std::make_unique<PowerUpMap>(std::vector<QvLvlPowerUp>{
        Record("genericPowerUp", {0, 0, 0}, 1, 0), Record("magicPowerUp", {0, 0, 0}, 1, 0),
        Record("textpowerup", {0, 0, 0}, 1, 0), Record("gravityPowerUp", {0, 0, 0}, 1, 0, "0.3")});
    ASSERT_EQ(map_->Count(), 2);
    EXPECT_EQ(map_->At(0)->whatAmI, genericPowerUp);
    EXPECT_EQ(map_->At(1)->whatAmI, gravityPowerUp);
    EXPECT_EQ(map_->At(1)->gravityStr, 0.3f);
    // The newest first in the list of all of them.
    EXPECT_EQ(powerup::listOfPowerups, map_->At(1));
    EXPECT_EQ(powerup::listOfPowerups->next, map_->At(0));
    // Freeing the map unlinks each of its power-ups, leaving the list empty.
    map_.reset();
    EXPECT_EQ(powerup::listOfPowerups, nullptr);
}

// A gravity's strength is a number of the level's map file: one that is not
// finite is refused as the file's own GravityStr is, with a warning naming
// the file, and the power-up keeps the gravity of one without a strength.
// (A gravity of NaN made the player's place NaN at his first step in the
// ring: he died, and no save could be written.)
struct GravityCase {
    const char* string1;
    float gravity;
    bool warns;
};

TEST_F(PowerUpMapTest, AGravityThatIsNotFiniteIsRefusedWithAWarningNamingTheMapFile)
{
    // 1e39 is past the largest float and is refused like an infinity, while 3e38 fits; an empty
    // String1 reads as 0 with no warning.
    const GravityCase cases[] = {
        {"nan", 0.0f, true},    {"NAN", 0.0f, true}, {"inf", 0.0f, true},  {"-inf", 0.0f, true},   {"1e39", 0.0f, true},
        {"0.35", 0.35f, false}, {"", 0.0f, false},   {"-2", -2.0f, false}, {"3e38", 3e38f, false},
    };
    const std::string file = (dir_ / "level1.map").string();
    for (const GravityCase& c : cases) {
        // Each case overwrites the same level1.map; the temporary stream is flushed and closed at
        // the end of the statement, before the read.
        std::ofstream(file, std::ios::trunc)
            << "POWERUP\nType: gravityPowerUp\nPosition: 0, 0, 0\nminRad: 0\nmaxRad: 5\nString1: " << c.string1 << "\n";
        krtest::TraceCapture trace;
        ReadLevelOneMap(file);
        ASSERT_EQ(map_->Count(), 1) << c.string1;
        Hero().gravities.clear();
        // One unit from the centre lies inside the ring of minRad 0 and maxRad 5.
        Hero().position = {1, 0, 0};
        powerup::update(map_->At(0));
        EXPECT_EQ(Hero().gravities, std::vector<float>{c.gravity}) << c.string1;
        const std::string warning =
            "Warning: String1 in map file " + file + " holds " + c.string1 + ", which is not a finite number";
        // The warning when refused; none at all when read.
        const std::string sought = c.warns ? warning : std::string("Warning");
        EXPECT_EQ(trace.all().find(sought) != std::string::npos, c.warns) << c.string1 << ": " << trace.all();
        map_.reset();
    }
}

// The ring's radii are numbers of the map file too: one that is not finite
// is refused with a warning naming the file, and the radius keeps its
// default (0 inside, 5 outside). (A maxRad of NaN put every place in the
// ring, since both comparisons with it are false: a pick-up went into the
// backpack with the level's first pass, wherever the player stood.)
struct RadiusCase {
    const char* minRad;
    const char* maxRad;
    float actsAt;         // a distance inside the ring read
    float quietAt;        // one outside it
    const char* refused;  // the key whose number is refused; null: none
};

TEST_F(PowerUpMapTest, ARadiusThatIsNotFiniteIsRefusedWithAWarningNamingTheMapFile)
{
    // A refused maxRad keeps 5, so 4.5 acts and 5.5 does not; a refused minRad keeps 0, so 0.5
    // acts. In the last case minRad 2 makes 1.0, inside the hole, the quiet place, and 3.0 acts.
    const RadiusCase cases[] = {
        {"0", "nan", 4.5f, 5.5f, "maxRad"},  {"0", "NAN", 4.5f, 5.5f, "maxRad"},  {"0", "inf", 4.5f, 5.5f, "maxRad"},
        {"0", "-inf", 4.5f, 5.5f, "maxRad"}, {"0", "1e39", 4.5f, 5.5f, "maxRad"}, {"nan", "5", 0.5f, 5.5f, "minRad"},
        {"inf", "5", 0.5f, 5.5f, "minRad"},  {"-inf", "5", 0.5f, 5.5f, "minRad"}, {"1e39", "5", 0.5f, 5.5f, "minRad"},
        {"0", "3", 2.5f, 3.5f, nullptr},     {"2", "5", 3.0f, 1.0f, nullptr},
    };
    const std::string file = (dir_ / "level1.map").string();
    for (const RadiusCase& c : cases) {
        const std::string name = std::string("minRad ") + c.minRad + ", maxRad " + c.maxRad;
        std::ofstream(file, std::ios::trunc) << "POWERUP\nType: gravityPowerUp\nPosition: 0, 0, 0\nminRad: " << c.minRad
                                             << "\nmaxRad: " << c.maxRad << "\nString1: 0.5\n";
        krtest::TraceCapture trace;
        ReadLevelOneMap(file);
        ASSERT_EQ(map_->Count(), 1) << name;
        Hero().gravities.clear();
        // The quiet place is tried first, so a ring that holds every place fails there before the
        // acting place is checked.
        Hero().position = {c.quietAt, 0, 0};
        powerup::update(map_->At(0));
        EXPECT_TRUE(Hero().gravities.empty()) << name << ": acts " << c.quietAt << " away";
        Hero().position = {c.actsAt, 0, 0};
        powerup::update(map_->At(0));
        EXPECT_EQ(Hero().gravities, std::vector<float>{0.5f}) << name << ": " << c.actsAt << " away";
        if (c.refused != nullptr) {
            // The warning quotes the refused key's text as written in the file.
            const std::string value = std::string(c.refused) == "maxRad" ? c.maxRad : c.minRad;
            const std::string warning = std::string("Warning: ") + c.refused + " in map file " + file + " holds " +
                                        value + ", which is not a finite number";
            EXPECT_NE(trace.all().find(warning), std::string::npos) << name << ": " << trace.all();
        } else {
            EXPECT_EQ(trace.all().find("Warning"), std::string::npos) << name << ": " << trace.all();
        }
        map_.reset();
    }
}

// A ring given by code holds no place when a radius is NaN.
TEST_F(PowerUpMapTest, ARingOfNaNHoldsNoPlace)
{
    // NaN radii given in code never pass through the map file's check; each is tried at a place in
    // the hole, one in the ring and one far out.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& [maxRad, minRad] : {std::pair{nan, 0.0f}, std::pair{5.0f, nan}}) {
        powerup* up = Make(Record("gravityPowerUp", {0, 0, 0}, maxRad, minRad, "0.5"));
        ASSERT_NE(up, nullptr);
        Hero().gravities.clear();
        for (float x : {0.5f, 4.0f, 100.0f}) {
            Hero().position = {x, 0, 0};
            powerup::update(up);
        }
        EXPECT_TRUE(Hero().gravities.empty()) << maxRad << " " << minRad;
        map_.reset();
    }
    // setCollisionRadius gives every power-up of a kind the radius.
    powerup* up = Make(Record("gravityPowerUp", {0, 0, 0}, 5.0f, 0.0f, "0.5"));
    ASSERT_NE(up, nullptr);
    // A NaN radius set this way also keeps a place 100 away quiet.
    powerup::setCollisionRadius(gravityPowerUp, nan);
    Hero().gravities.clear();
    Hero().position = {100.0f, 0, 0};
    powerup::update(up);
    EXPECT_TRUE(Hero().gravities.empty());
}

TEST_F(PowerUpMapTest, TheKindsAndAnimationWordsAreMatchedExactly)
{
    const struct {
        const char* name;
        int kind;
    } kinds[] = {{"genericPowerUp", 0}, {"proximityPowerUp", 1}, {"animationPowerUp", 2},
                 {"upDraftPowerUp", 3}, {"gravityPowerUp", 4},   {"textPowerUp", 5},
                 {"renderPowerUp", 6},  {"TextPowerUp", -1},     {"", -1},
                 {nullptr, -1}};
    // Names are matched with case, so TextPowerUp gives -1, as do the empty name and null.
    for (const auto& k : kinds)
        EXPECT_EQ(powerup::KindOfName(k.name), k.kind) << (k.name ? k.name : "null");
    const struct {
        const char* word;
        int code;
    } words[] = {{"PLAY_ONCE", 4}, {"PING_PONG", 3}, {"LOOP", 2}, {"PING", 5},
                 {"PONG", 6},      {"loop", 0},      {"STOP", 0}, {nullptr, 0}};
    // Lowercase loop and an unknown word give 0, as null does.
    for (const auto& w : words)
        EXPECT_EQ(powerup::AnimationCode(w.word), w.code) << (w.word ? w.word : "null");
}

// Fewer than three words named texts that were never there.
TEST_F(PowerUpMapTest, AnAnimationOfFewerThanThreeWordsDoesNothing)
{
    // For each text, two updates in the ring leave the power-up scheduled, the last text included
    // although it has three words.
    for (const char* text : {"", "LOOP", "LOOP,lift", ",,\n", "LOOP,nodevice,rise"}) {
        powerup* up = Make(Record("animationPowerUp", {0, 0, 0}, 2.0f, 0.0f, text));
        ASSERT_NE(up, nullptr);
        Hero().position = KrVector3(1, 0, 0);
        powerup::update(up);
        powerup::update(up);
        EXPECT_TRUE(up->scheduled) << text;
    }
}

TEST_F(PowerUpMapTest, ARenderPowerUpShowsItsOnActorsAndHidesItsOffActors)
{
    // Three actors hang from the forum root: both lamps hidden and the wall drawn with faces.
    vx_actor* names[3];
    const char* ids[] = {"lampA", "lampB", "wall"};
    for (int i = 0; i < 3; ++i) {
        names[i] = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        names[i]->identifier = VxResStrDup(names[i], ids[i]);
        names[i]->render_style = i == 2 ? VX_RSTYLE_FACES : VX_RSTYLE_NONE;
        VxActorAdd(forum_->root, names[i]);
    }
    // String1 lists the actors to show and String2 those to hide; lampB is found, so the space
    // after the comma is not part of its name.
    powerup* up = Make(Record("renderPowerUp", {0, 0, 0}, 2.0f, 0.0f, "lampA, lampB", "wall"));
    ASSERT_NE(up, nullptr);
    Hero().position = KrVector3(5, 0, 0);
    // 5 away is outside radius 2, so lampA stays hidden until the player steps in.
    powerup::update(up);
    EXPECT_EQ(names[0]->render_style, VX_RSTYLE_NONE);
    Hero().position = KrVector3(1, 0, 0);
    powerup::update(up);
    EXPECT_EQ(names[0]->render_style, VX_RSTYLE_FACES);
    EXPECT_EQ(names[1]->render_style, VX_RSTYLE_FACES);
    EXPECT_EQ(names[2]->render_style, VX_RSTYLE_NONE);
}

TEST_F(PowerUpMapTest, TheMapIsJournalled)
{
    {
        // A PowerUpMap of no map counts none; SetUp cleared the journal, so its constructor and
        // destructor give the only lines.
        PowerUpMap none(nullptr);
        EXPECT_EQ(none.Count(), 0);
    }
    const std::vector<std::string> wanted = {"PowerUpMap::PowerUpMap (no map)", "PowerUpMap::~PowerUpMap"};
    EXPECT_EQ(QVCallJournal::Lines(), wanted);
}

}  // namespace
