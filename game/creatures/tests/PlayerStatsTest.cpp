// The player's statistics: the life status over the passes of a death,
// health through the being, lives, super powers, ammunition, goals, the
// purse and the heads-up displays, seen as the image manager's images on a
// 640 by 480 screen, in front of the 3D forum's camera; the pictures' files
// do not exist, so each is noted by the engine's warning and has no size.
#include "game/creatures/CreatureClock.h"
#include "game/creatures/PlayerStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/core/VxDiag.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrForum.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVScreenSpec.h"
#include "game/base/QvText.h"
#include "game/ui/QVImageBar.h"
#include "game/ui/QVImageGeometryPixelMap.h"
#include "game/ui/QVImageManager.h"
#include "game/ui/QVImageRectBase.h"
#include "platform/Debug.h"

namespace {

std::vector<std::string> calls;     // the help screen's calls
std::vector<std::string> warnings;  // the engine's
std::uint32_t frame = 0;

// One image of the image manager, as its ticket shows it.
struct Image {
    std::int32_t x = 0, y = 0, right = -1, bottom = -1;
    std::uint32_t colour = 0;
    std::int32_t opacity = 255;  // the quad's material's; 255 for a bar
    bool visible = true;
};

QVImageRectBase* Rect(PlayerStats::Ticket ticket)
{
    return dynamic_cast<QVImageRectBase*>(processImageManager.GetImage(ticket));
}

Image Seen(PlayerStats::Ticket ticket)
{
    Image image;
    const QVImageRectBase* rect = Rect(ticket);
    if (rect == nullptr) return image;
    image.x = rect->GetX();
    image.y = rect->GetY();
    image.right = rect->GetRight();
    image.bottom = rect->GetBottom();
    image.visible = rect->IsVisible();
    if (const auto* bar = dynamic_cast<const QVImageBar*>(rect)) image.colour = bar->GetColour();
    // A quad in front of the camera shows by its actor's render style.
    if (const auto* quad = dynamic_cast<const QVImageGeometryPixelMap*>(rect)) {
        image.opacity = quad->GetMaterial() != nullptr ? quad->GetMaterial()->opacity : -1;
        image.visible = quad->GetActor() != nullptr && quad->GetActor()->render_style != VX_RSTYLE_NONE;
    }
    return image;
}

// The player's five display images, frames and fills first.
std::vector<PlayerStats::Ticket> Displays(const PlayerStats& stats)
{
    return {stats.statusBarFrame, stats.statusBarFill, stats.socialBarFrame, stats.socialBarFill, stats.pursePicture};
}

PlayerStatsServices Stand_ins()
{
    PlayerStatsServices s;
    s.suspendGame = [] { calls.push_back("suspend"); };
    s.clickToResume = [](void (*function)()) {
        calls.push_back("wait for a key");
        function();
    };
    s.clearScreen = [] { calls.push_back("clear"); };
    return s;
}

void NoteWarning(const char* message) { warnings.emplace_back(message); }
vx_diaghandler noting{"PlayerStatsTest", &NoteWarning, nullptr};

// The statistics with a hook on the way of moving, as the player has.
class Stats : public PlayerStats {
public:
    void SetState(enHERO_MOTILE_TYPE type) override
    {
        PlayerStats::SetState(type);
        states.push_back(type);
    }
    std::vector<int> states;
};

class PlayerStatsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(VxFwBegin(), VX_OK);
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
        kr3dInstallForums();
        ASSERT_NE(krRTGetForum(krRT3dForumId), nullptr);
        screen_ = VxPixelmapAllocate(VX_PMT_RGB_565, 640, 480, nullptr, 0);
        ASSERT_NE(screen_, nullptr);
        processScreenSpec.SetPixelMap(screen_);
        QVImageManagerOpen(nullptr);
        calls.clear();
        warnings.clear();
        savedDiag_ = VxDiagHandlerSet(&noting);
        frame = 100;
        const PlayerStatsServices services = Stand_ins();
        PlayerStats::SetServices(&services);
        CreatureClockServices clock;
        clock.frameCount = [] { return frame; };
        CreatureClock::SetServices(&clock);
        QVCallJournal::Clear();
    }
    void TearDown() override
    {
        CreatureClock::SetServices(nullptr);
        PlayerStats::SetServices(nullptr);
        QVImageManagerClose();
        VxDiagHandlerSet(savedDiag_);
        processScreenSpec.SetPixelMap(nullptr);
        VxPixelmapFree(screen_);
        krtest::Remove3dForums();
        VxObjDbEnd();
        VxFwEnd();
    }
    // A player put into a level, with its displays.
    static std::unique_ptr<Stats> Started()
    {
        auto stats = std::make_unique<Stats>();
        stats->InitStatusImages();
        stats->InitPlayStats();
        return stats;
    }
    vx_pixelmap* screen_ = nullptr;
    vx_diaghandler* savedDiag_ = nullptr;
};

// Made before any level starts, the player is suspended: its tick does
// nothing, and damage triggers no death, until the first start.
TEST_F(PlayerStatsTest, ANewPlayerIsSuspendedUntilItsFirstStart)
{
    Stats stats;
    for (int pass = 0; pass < 40; ++pass, ++frame)
        EXPECT_EQ(stats.GetLifeStatus(), enHERO_SUSPENDED) << "pass " << pass;
    stats.TakeDamage(100);
    EXPECT_EQ(stats.Health(), 0);
    EXPECT_EQ(stats.GetLifeStatus(), enHERO_SUSPENDED);
    EXPECT_TRUE(stats.states.empty());

    stats.InitPlayStats();
    EXPECT_EQ(stats.GetLifeStatus(), enHERO_ALIVE);
    EXPECT_EQ(stats.Health(), 100);
}

// Each death is reported as "death triggered" (3) exactly once, then reads
// as dead (2): a death by health on the next pass, a fall 37 frames after
// it (dying for 36). The report turns the powers off (walking again).
TEST_F(PlayerStatsTest, EachDeathIsReportedOnceAtItsTime)
{
    const struct {
        const char* name;
        void (*death)(Stats&);
        int dyingPasses;  // passes that read dying (1) before the report
        std::int32_t fell;
    } cases[] = {
        {"health to 0", [](Stats& s) { s.GotoHealth(0); }, 0, 0},
        {"damage past 0", [](Stats& s) { s.TakeDamage(250); }, 0, 0},
        {"damage in two blows",
         [](Stats& s) {
             s.TakeDamage(60);
             s.TakeDamage(40);
         },
         0, 0},
        {"a maximum of 0", [](Stats& s) { s.GotoMaxHealth(0); }, 0, 0},
        {"a fall", [](Stats& s) { s.FallToDeath(); }, 36, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame = 500;
        std::unique_ptr<Stats> stats = Started();
        stats->SetState(static_cast<enHERO_MOTILE_TYPE>(2));
        stats->states.clear();
        c.death(*stats);
        EXPECT_EQ(stats->fellToDeath, c.fell);
        EXPECT_EQ(stats->deadlineFrame, 536);
        std::vector<int> seen;
        for (int pass = 1; pass <= c.dyingPasses + 4; ++pass) {
            frame = 500 + static_cast<std::uint32_t>(pass);
            seen.push_back(stats->GetLifeStatus());
        }
        std::vector<int> want(static_cast<std::size_t>(c.dyingPasses), enHERO_DYING);
        want.insert(want.end(), {enHERO_DEATH_TRIGGERED, enHERO_DEAD, enHERO_DEAD, enHERO_DEAD});
        EXPECT_EQ(seen, want);
        EXPECT_EQ(stats->states, std::vector<int>{enHERO_MOTILE_WALK});
        EXPECT_EQ(stats->motileType, enHERO_MOTILE_WALK);
    }
}

// Only an alive player's health triggers a death: damage while dying,
// dead or suspended changes nothing but the health and its bar.
TEST_F(PlayerStatsTest, HealthTriggersADeathOnlyFromAlive)
{
    for (enHERO_LIFE_STATUS status : {enHERO_DYING, enHERO_DEAD, enHERO_SUSPENDED}) {
        SCOPED_TRACE(status);
        std::unique_ptr<Stats> stats = Started();
        stats->SetLifeStatus(status);
        stats->deadlineFrame = 1000;
        stats->fellToDeath = 1;
        stats->TakeDamage(100);
        EXPECT_EQ(stats->Health(), 0);
        EXPECT_EQ(stats->lifeStatus, status);
        EXPECT_EQ(stats->deadlineFrame, 1000);
        EXPECT_EQ(stats->fellToDeath, 1);
        EXPECT_EQ(Seen(stats->statusBarFill).right, 8);
    }
}

TEST_F(PlayerStatsTest, ASuperPersonTakesNoDamage)
{
    std::unique_ptr<Stats> stats = Started();
    stats->TakeDamage(30);
    EXPECT_EQ(Seen(stats->statusBarFill).right, 8 + 51);
    stats->BecomeSuperPerson();
    EXPECT_TRUE(stats->IsASuperPerson());
    Rect(stats->statusBarFill)->SetRight(-7);  // any refresh would show
    stats->TakeDamage(100);
    EXPECT_EQ(stats->Health(), 70);
    EXPECT_EQ(Seen(stats->statusBarFill).right, -7);
    EXPECT_EQ(stats->GetLifeStatus(), enHERO_ALIVE);
    // Healing still works.
    stats->Heal(10);
    EXPECT_EQ(stats->Health(), 80);
    stats->LoseSuperPowers();
    EXPECT_FALSE(stats->IsASuperPerson());
    stats->TakeDamage(100);
    EXPECT_EQ(stats->GetLifeStatus(), enHERO_DEATH_TRIGGERED);
}

// The bar's right edge: trunc(fill x 74) + the frame's left edge + 8.
TEST_F(PlayerStatsTest, TheHealthBarFollowsEveryHealthChange)
{
    const struct {
        const char* name;
        void (*change)(Stats&);
        int health;
        std::int32_t right;
    } cases[] = {
        {"full", [](Stats&) {}, 100, 82},
        {"half", [](Stats& s) { s.TakeDamage(50); }, 50, 45},
        {"a third", [](Stats& s) { s.GotoHealth(33); }, 33, 32},  // 24.42
        {"nearly full", [](Stats& s) { s.TakeDamage(1); }, 99, 81},
        {"healed past full",
         [](Stats& s) {
             s.TakeDamage(50);
             s.Heal(80);
         },
         100, 82},
        {"none", [](Stats& s) { s.GotoHealth(-5); }, 0, 8},
        {"a larger maximum",
         [](Stats& s) {
             s.GotoMaxHealth(200);
             s.TakeDamage(50);
         },
         150, 63},
        {"a smaller maximum", [](Stats& s) { s.GotoMaxHealth(40); }, 40, 82},
        {"no maximum", [](Stats& s) { s.GotoMaxHealth(0); }, 0, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Stats> stats = Started();
        c.change(*stats);
        EXPECT_EQ(stats->Health(), c.health);
        EXPECT_EQ(Seen(stats->statusBarFill).right, c.right);
    }
    // The social bar, in the other frame, is set from outside.
    const struct {
        float percent;
        std::int32_t right;
    } social[] = {{1.0f, 632}, {0.5f, 595}, {0.33f, 582}, {0.0f, 558}};
    for (const auto& c : social) {
        std::unique_ptr<Stats> stats = Started();
        stats->SetSocialBarPercent(c.percent);
        EXPECT_EQ(Seen(stats->socialBarFill).right, c.right) << c.percent;
        EXPECT_EQ(Seen(stats->statusBarFill).right, 82);
    }
    // A new start fills the bar again.
    std::unique_ptr<Stats> stats = Started();
    stats->TakeDamage(90);
    stats->InitPlayStats();
    EXPECT_EQ(stats->Health(), 100);
    EXPECT_EQ(Seen(stats->statusBarFill).right, 82);
}

// The three displays on a 640 by 480 screen: the health bar's frame at the
// bottom left, the social bar's at the bottom right, the purse in the
// middle of the bottom edge, all at opacity 180; the fills 8 pixels in.
TEST_F(PlayerStatsTest, TheDisplaysStandAtTheBottomOfTheScreen)
{
    std::unique_ptr<Stats> stats = Started();
    ASSERT_EQ(processImageManager.ImageCount(), 5u);
    // The frames share the bar picture, loaded first; the purse's is the
    // other.
    EXPECT_EQ(warnings, (std::vector<std::string>{"Warning: Could not load file ..\\Media\\ministat.pix.\n",
                                                  "Warning: Could not load file ..\\Media\\purse.pix.\n"}));
    const auto picture = [](PlayerStats::Ticket ticket) {
        const auto* quad = dynamic_cast<const QVImageGeometryPixelMap*>(processImageManager.GetImage(ticket));
        return quad != nullptr ? quad->GetPicture() : nullptr;
    };
    ASSERT_NE(picture(stats->statusBarFrame), nullptr);
    EXPECT_EQ(picture(stats->socialBarFrame), picture(stats->statusBarFrame));
    ASSERT_NE(picture(stats->pursePicture), nullptr);
    EXPECT_NE(picture(stats->pursePicture), picture(stats->statusBarFrame));
    // A picture that did not load has no size.
    const struct {
        PlayerStats::Ticket ticket;
        Image want;
    } cases[] = {
        {stats->statusBarFrame, {0, 459, 0, 459, 0, 180, true}},
        {stats->statusBarFill, {8, 467, 82, 472, 50, 255, true}},
        {stats->socialBarFrame, {550, 459, 550, 459, 0, 180, true}},
        {stats->socialBarFill, {558, 467, 632, 472, 0x4000, 255, true}},
        {stats->pursePicture, {291, 448, 291, 448, 0, 180, true}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Image got = Seen(cases[i].ticket);
        const Image& want = cases[i].want;
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.right, want.right);
        EXPECT_EQ(got.bottom, want.bottom);
        EXPECT_EQ(got.colour, want.colour);
        EXPECT_EQ(got.opacity, want.opacity);
    }
    ASSERT_NE(stats->purseText, nullptr);
    EXPECT_STREQ(stats->purseText->GetText(), "$0.00");
    EXPECT_FLOAT_EQ(stats->purseText->GetX(), 0.48f);
    EXPECT_FLOAT_EQ(stats->purseText->GetY(), 0.96f);
    EXPECT_FALSE(stats->purseText->IsVisible());
    QvText white;
    white.SetColor(255, 255, 255);
    EXPECT_EQ(stats->purseText->StillColour(), white.StillColour());
}

// Hiding and showing go over the social fill and frame, the health fill
// and frame, the purse's amount and its picture.
TEST_F(PlayerStatsTest, TheMenuHidesAndShowsEveryDisplay)
{
    std::unique_ptr<Stats> stats = Started();
    stats->HideStatusImages();
    for (PlayerStats::Ticket image : Displays(*stats)) {
        ASSERT_NE(Rect(image), nullptr);
        EXPECT_FALSE(Seen(image).visible);
    }
    EXPECT_FALSE(stats->purseText->IsVisible());
    stats->ShowStatusImages();
    for (PlayerStats::Ticket image : Displays(*stats))
        EXPECT_TRUE(Seen(image).visible);
    EXPECT_TRUE(stats->purseText->IsVisible());
    EXPECT_EQ(QVCallJournal::Lines(),
              (std::vector<std::string>{"PlayerStats::InitPlayStats", "PlayerStats::HideStatusImages",
                                        "PlayerStats::ShowStatusImages"}));

    // Without displays (the image manager not open) both only mark the
    // journal.
    stats.reset();
    QVImageManagerClose();
    Stats bare;
    bare.InitStatusImages();
    EXPECT_EQ(bare.statusBarFrame, nullptr);
    EXPECT_EQ(bare.statusBarFill, nullptr);
    bare.HideStatusImages();
    bare.ShowStatusImages();
    bare.SetStatusBarPercent(0.5f);
    EXPECT_TRUE(bare.purseText->IsVisible());
}

// Money is counted in cents and shown in dollars; unchanged money is not
// formatted again.
TEST_F(PlayerStatsTest, ThePurseShowsTheMoneyInDollars)
{
    std::unique_ptr<Stats> stats = Started();
    const struct {
        float cents;
        const char* shown;
    } cases[] = {
        {1250.0f, "$12.50"}, {5.0f, "$0.05"},  {123456.0f, "$1234.56"},
        {-250.0f, "$-2.50"}, {99.5f, "$0.99"}, {0.0f, "$0.00"},
    };
    for (const auto& c : cases) {
        stats->money = c.cents;
        stats->SetMoneyPurseAmount();
        EXPECT_STREQ(stats->purseText->GetText(), c.shown) << c.cents;
    }
    stats->money = 1250.0f;
    stats->SetMoneyPurseAmount();
    stats->purseText->SetText("untouched");
    stats->SetMoneyPurseAmount();
    EXPECT_STREQ(stats->purseText->GetText(), "untouched");
    stats->money = 1251.0f;
    stats->SetMoneyPurseAmount();
    EXPECT_STREQ(stats->purseText->GetText(), "$12.51");

    // A purse made while there is money shows it at once.
    Stats rich;
    rich.money = 700.0f;
    rich.InitStatusImages();
    EXPECT_STREQ(rich.purseText->GetText(), "$7.00");
    // Without a purse nothing is formatted.
    Stats none;
    none.money = 5.0f;
    none.SetMoneyPurseAmount();
    EXPECT_EQ(none.purseText, nullptr);
}

TEST_F(PlayerStatsTest, LivesNeverPass99)
{
    Stats stats;
    EXPECT_EQ(stats.lives, 3);
    const struct {
        std::int32_t before, after;
    } cases[] = {{3, 4}, {0, 1}, {98, 99}, {99, 99}, {150, 150}};
    for (const auto& c : cases) {
        stats.lives = c.before;
        stats.GetALife();
        EXPECT_EQ(stats.lives, c.after) << c.before;
    }
}

struct Weapons {
    std::int32_t a, b, c;
    bool operator==(const Weapons&) const = default;
};

void PrintTo(const Weapons& w, std::ostream* out) { *out << w.a << " " << w.b << " " << w.c; }

TEST_F(PlayerStatsTest, AmmunitionIsAddedAndCapped)
{
    const struct {
        const char* name;
        Weapons before;
        std::int32_t current;
        enWEAPON_TYPE type;
        int amount;
        Weapons after;
        std::int32_t currentAfter;
    } cases[] = {
        {"first weapon's pick-up from more", {150, 0, 0}, 0, enWEAPON_FIRST, -1, {99, 0, 0}, 0},
        {"first weapon's pick-up from fewer", {3, 0, 0}, 0, enWEAPON_FIRST, -1, {99, 0, 0}, 0},
        {"second weapon's pick-up", {50, 4, 0}, 0, enWEAPON_SECOND, -1, {50, 14, 0}, 1},
        {"third weapon's pick-up", {50, 0, 0}, 0, enWEAPON_THIRD, -1, {50, 0, 5}, 2},
        {"third weapon's pick-up past 8", {50, 0, 6}, 0, enWEAPON_THIRD, -1, {50, 0, 8}, 2},
        {"twenty for the third weapon", {50, 0, 0}, 0, enWEAPON_THIRD, 20, {50, 0, 8}, 2},
        {"past 99", {50, 95, 0}, 0, enWEAPON_SECOND, 10, {50, 99, 0}, 1},
        {"the third held too many", {50, 0, 12}, 0, enWEAPON_FIRST, 5, {55, 0, 8}, 0},
        {"one round, the current has rounds", {50, 0, 0}, 0, enWEAPON_SECOND, 1, {50, 1, 0}, 0},
        {"one round, the current is empty", {0, 0, 3}, 0, enWEAPON_SECOND, 1, {0, 1, 3}, 1},
        {"two rounds", {50, 0, 0}, 0, enWEAPON_THIRD, 2, {50, 0, 2}, 2},
        {"rounds taken away", {50, 7, 0}, 1, enWEAPON_SECOND, -3, {50, 4, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stats stats;
        stats.ammunition[0] = c.before.a;
        stats.ammunition[1] = c.before.b;
        stats.ammunition[2] = c.before.c;
        stats.currentWeapon = c.current;
        stats.AddWeaponToInventory(c.type, c.amount);
        EXPECT_EQ((Weapons{stats.ammunition[0], stats.ammunition[1], stats.ammunition[2]}), c.after);
        EXPECT_EQ(stats.CurrentWeaponType(), c.currentAfter);
    }
}

// Up to four steps to the next weapon with rounds; with none anywhere the
// weapon after the current one.
TEST_F(PlayerStatsTest, ChangingWeaponsFindsTheNextWithRounds)
{
    const struct {
        Weapons rounds;
        std::int32_t current, after;
    } cases[] = {
        {{0, 0, 0}, 0, 1}, {{0, 0, 0}, 2, 0}, {{50, 0, 5}, 0, 2}, {{50, 0, 0}, 0, 0},
        {{0, 3, 0}, 2, 1}, {{1, 1, 1}, 1, 2}, {{0, -2, 0}, 0, 1},
    };
    for (const auto& c : cases) {
        Stats stats;
        stats.ammunition[0] = c.rounds.a;
        stats.ammunition[1] = c.rounds.b;
        stats.ammunition[2] = c.rounds.c;
        stats.currentWeapon = c.current;
        stats.ChangeWeapon();
        EXPECT_EQ(stats.currentWeapon, c.after) << "from " << c.current;
    }
    Stats stats;
    stats.ammunition[0] = 3;
    stats.FlushWeapons();
    EXPECT_EQ((Weapons{stats.ammunition[0], stats.ammunition[1], stats.ammunition[2]}), (Weapons{50, 0, 0}));
    EXPECT_EQ(QVCallJournal::Lines(), std::vector<std::string>{"PlayerStats::FlushWeapons"});
}

bool Traced(const std::string& text)
{
    const std::vector<std::string> log = platform::TraceLog();
    return std::count(log.begin(), log.end(), text) == 1;
}

TEST_F(PlayerStatsTest, FourGoalsAndOneExit)
{
    int objects[7] = {};
    Stats stats;
    platform::ClearTraceLog();
    for (int i = 0; i < 4; ++i)
        stats.RegisterDirObj(enDIR_GOAL, &objects[i]);
    EXPECT_FALSE(Traced("PlayerStats: error: already put 4 goals\n"));
    stats.RegisterDirObj(enDIR_GOAL, &objects[4]);
    EXPECT_TRUE(Traced("PlayerStats: error: already put 4 goals\n"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stats.goals[i], &objects[i]);

    stats.RegisterDirObj(enDIR_EXIT, &objects[5]);
    EXPECT_FALSE(Traced("PlayerStats: error: already an exit registered\n"));
    stats.RegisterDirObj(enDIR_EXIT, &objects[6]);
    EXPECT_TRUE(Traced("PlayerStats: error: already an exit registered\n"));
    EXPECT_EQ(stats.exit, &objects[6]);

    stats.RegisterDirObj(static_cast<enDIR_THING>(2), &objects[0]);
    EXPECT_TRUE(Traced("PlayerStats: trying to register a strange object!\n"));

    // An object registered as a goal twice and as the exit goes from all
    // three; a freed goal slot takes the next goal.
    stats.UnRegisterDirObj(&objects[1]);
    platform::ClearTraceLog();
    stats.RegisterDirObj(enDIR_GOAL, &objects[6]);
    stats.RegisterDirObj(enDIR_GOAL, &objects[6]);
    EXPECT_TRUE(Traced("PlayerStats: error: already put 4 goals\n"));
    EXPECT_EQ(stats.goals[1], &objects[6]);
    stats.UnRegisterDirObj(&objects[6]);
    EXPECT_EQ(stats.goals[0], &objects[0]);
    EXPECT_EQ(stats.goals[1], nullptr);
    EXPECT_EQ(stats.goals[2], &objects[2]);
    EXPECT_EQ(stats.goals[3], &objects[3]);
    EXPECT_EQ(stats.exit, nullptr);
}

// The help screen stops the game until a key is pressed, then clears the
// screen.
TEST_F(PlayerStatsTest, TheHelpScreenWaitsForAKey)
{
    PlayerStats::ShowHelpScreen();
    EXPECT_EQ(calls, (std::vector<std::string>{"suspend", "wait for a key", "clear"}));
    PlayerStats::SetServices(nullptr);
    PlayerStats::ShowHelpScreen();
    PlayerStats::HideHelpScreen();
    EXPECT_EQ(calls.size(), 3u);
}

}  // namespace
