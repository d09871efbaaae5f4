/*
 * Keeps the player's counters and drives the three heads-up displays from them. Each health change
 * goes to the being's counter first and then through UpdateHealthStatus, which rescales the health
 * bar and, from alive, starts a death that GetLifeStatus reports once on its next call. A fall
 * takes the other path: FallToDeath sets dying with a deadline frame, and GetLifeStatus reports
 * the death once that frame has passed. InitStatusImages makes the image tickets and the purse
 * text that the bar, purse and show/hide methods work on; before it runs, the tickets are null and
 * the purse text is skipped. The help screen reaches the scene manager only through a file-wide
 * copy of the table that SetServices installs.
 */
#include "game/creatures/PlayerStats.h"

#include "game/creatures/CreatureClock.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "framework/KrTrace.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVScreenSpec.h"
#include "game/base/QVTruncate.h"
#include "game/base/QvText.h"
#include "game/base/SettingStorage.h"
#include "game/ui/QVImageGeometryPixelMap.h"
#include "game/ui/QVImageManager.h"
#include "game/ui/QVImageRectBase.h"

namespace {

// File-wide copy of the services table. Its members stay null until SetServices installs one, and
// until then ShowHelpScreen and HideHelpScreen do nothing.
PlayerStatsServices services;

// Picture files are read as the engine's PIX pixelmaps, by paths relative to the working
// directory.
constexpr const char* StatusBarPicture = "..\\Media\\ministat.pix";
constexpr const char* PursePicture = "..\\Media\\purse.pix";
// The bar frame is 90 by 21 pixels, the purse 58 by 32.
constexpr std::int32_t BarFrameWidth = 90;
// Subtracted from the screen height so the bars sit on the bottom edge: on a 480-high screen a
// frame's top is 480 - 21 = 459.
constexpr std::int32_t BarFrameHeight = 21;
// Half the purse's width, so that width / 2 - 29 centres it: on a 640-wide screen its left edge is
// 320 - 29 = 291.
constexpr std::int32_t PurseHalfWidth = 29;
constexpr std::int32_t PurseHeight = 32;
// The fills' colour values, handed to the bar as they stand.
constexpr std::uint32_t HealthBarColour = 50;
constexpr std::uint32_t SocialBarColour = 0x4000;
// Where the purse's amount is written, in screen fractions.
constexpr float PurseTextX = 0.48f;
// Unlike the pictures, the text is placed in screen fractions rather than pixels, so it keeps its
// place at any screen size.
constexpr float PurseTextY = 0.96f;

// Bounds both the type check in AddWeaponToInventory and the wrap in ChangeWeapon, and matches the
// size of the ammunition array.
constexpr int WeaponCount = 3;
// The cap on every weapon's rounds; the first weapon's own pick-up fills it to this value.
constexpr std::int32_t MostRounds = 99;
// The third weapon holds fewer rounds than the others.
constexpr std::int32_t MostThirdWeaponRounds = 8;

// The frame counter as an unsigned value; the life-status deadlines add a delay to it and cast the
// sum to int32.
std::uint32_t Now() { return CreatureClock::FrameCount(); }

// The screen's size in pixels. The player is made before the first overlay
// pass points the screen spec at the back buffer, so until then it is the
// host's back buffer that is measured; 0 without either.
void ScreenSize(float& width, float& height)
{
    // Prefers the screen spec's pixel map once the overlay pass has set it, so later calls measure
    // the real target.
    vx_pixelmap* pixels =
        processScreenSpec.GetPixelMap() != nullptr ? processScreenSpec.GetPixelMap() : krHostBackBuffer();
    const QVScreenSpec screen(pixels);
    width = 0.0f;
    height = 0.0f;
    // Without a pixel map both stay 0, so pictures are placed against the top-left corner instead,
    // e.g. a bar frame at y = 0 - 21 = -21.
    if (pixels == nullptr) return;
    // FractionsToPixels turns the unit fraction (1, 1) into the full width and height in pixels.
    width = 1.0f;
    height = 1.0f;
    screen.FractionsToPixels(width, height);
}

// Truncates the position to whole pixels. Only an image that is a pixelmap quad gets the shared
// opacity; any other image kind keeps its own.
PlayerStats::Ticket Picture(const char* file, float x, float y)
{
    PlayerStats::Ticket picture =
        PlayerStats::CreatePicture(file, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    if (auto* quad = dynamic_cast<QVImageGeometryPixelMap*>(processImageManager.GetImage(picture)))
        quad->SetOpacity(PlayerStats::ImageOpacity);
    return picture;
}

// The fill bar inside a bar frame, full.
PlayerStats::Ticket FillBar(PlayerStats::Ticket frame, std::uint32_t colour)
{
    // Reads the frame's top-left corner in pixels and offsets it by the inset, so the fill follows
    // wherever the frame landed: a frame at (0, 459) gives a bar from (8, 467) to (82, 472).
    const float left = processImageManager.GetCoordinate(frame, QV_COORD_LEFT | QV_COORD_PIXELS);
    const float top = processImageManager.GetCoordinate(frame, QV_COORD_TOP | QV_COORD_PIXELS);
    const auto x = static_cast<std::int32_t>(left) + PlayerStats::BarInset;
    const auto y = static_cast<std::int32_t>(top) + PlayerStats::BarInset;
    // Made at full length; the Init methods then call the percent setter, which moves only the
    // bar's right edge.
    return processImageManager.CreateBar(x, y, x + PlayerStats::BarLength, y + PlayerStats::BarThickness, colour);
}

void ShowImage(PlayerStats::Ticket image, bool show)
{
    // A ticket with no image behind it is ignored.
    QVImageBase* shown = processImageManager.GetImage(image);
    if (shown == nullptr) return;
    if (show)
        shown->Show(true);
    else
        shown->Hide(true);
}

}  // namespace

PlayerStats::Ticket PlayerStats::CreatePicture(const char* file, std::int32_t x, std::int32_t y)
{
    const QVPixelMap::ImageFileSpec spec(QVPixelMap::PIX, file);
    return processImageManager.CreateGeometryPixelMap(spec, x, y, -1, -1);
}

void PlayerStats::DeletePicture(Ticket& picture)
{
    // Nulls the caller's ticket after the delete, so later show, hide or bar calls on it do not
    // reach the deleted image.
    processImageManager.Delete(picture);
    picture = nullptr;
}

void PlayerStats::SetServices(const PlayerStatsServices* given)
{
    // Copies the table by value, so the caller's table need not outlive the call; a null argument
    // resets every member to null.
    services = given != nullptr ? *given : PlayerStatsServices{};
}

const PlayerStatsServices& PlayerStats::Services() { return services; }

// The being is made with GameObjID 0, the id the header gives the player.
PlayerStats::PlayerStats() : HobbinsBeing(static_cast<GameObjID>(0))
{
    // The save information starts from the new player's counts.
    SetSaveInfo(ammunition[0], ammunition[1], ammunition[2], lives + 1);
}

PlayerStats::~PlayerStats()
{
    // Only the text is owned here; the image tickets are left to the image manager.
    delete purseText;
    purseText = nullptr;
}

void PlayerStats::GotoMaxHealth(int amount)
{
    // The being updates its counter first, so UpdateHealthStatus reads the new value for both the
    // bar and the death check.
    HobbinsBeing::GotoMaxHealth(amount);
    UpdateHealthStatus();
}

void PlayerStats::GotoHealth(int amount)
{
    HobbinsBeing::GotoHealth(amount);
    UpdateHealthStatus();
}

void PlayerStats::TakeDamage(int amount)
{
    // A super person returns before the base call, so neither health nor the bar changes.
    if (superPerson) return;
    HobbinsBeing::TakeDamage(amount);
    UpdateHealthStatus();
}

void PlayerStats::Heal(int amount)
{
    HobbinsBeing::Heal(amount);
    UpdateHealthStatus();
}

// Only records the type; because the method is virtual, TurnOffPowerUps reaches any override
// through this call.
void PlayerStats::SetState(enHERO_MOTILE_TYPE type) { motileType = type; }

void PlayerStats::InitStatusImages()
{
    InitStatusBar();
    InitSocialBar();
    InitMoneyPurse();
}

void PlayerStats::InitStatusBar()
{
    float width = 0.0f, height = 0.0f;
    ScreenSize(width, height);
    statusBarFrame = Picture(StatusBarPicture, 0.0f, height - BarFrameHeight);
    statusBarFill = FillBar(statusBarFrame, HealthBarColour);
    SetStatusBarPercent(1.0f);
}

void PlayerStats::InitSocialBar()
{
    float width = 0.0f, height = 0.0f;
    ScreenSize(width, height);
    // Social bar in the bottom-right corner: on a 640 by 480 screen its frame starts at (550,
    // 459).
    socialBarFrame = Picture(StatusBarPicture, width - BarFrameWidth, height - BarFrameHeight);
    socialBarFill = FillBar(socialBarFrame, SocialBarColour);
    SetSocialBarPercent(1.0f);
}

void PlayerStats::InitMoneyPurse()
{
    float width = 0.0f, height = 0.0f;
    ScreenSize(width, height);
    pursePicture = Picture(PursePicture, width / 2.0f - PurseHalfWidth, height - PurseHeight);
    // Deleting any earlier text first lets a second call replace it.
    delete purseText;
    purseText = new QvText;
    purseText->SetPosition(PurseTextX, PurseTextY);
    purseText->SetText("$0.00");
    purseText->SetColor(255, 255, 255);
    // The text is made hidden; ShowStatusImages shows it.
    purseText->Show(false);
    // With money still 0 this makes SetMoneyPurseAmount skip formatting and leaves "$0.00"; any
    // other money value is formatted straight away.
    lastMoneyCount = 0.0f;
    SetMoneyPurseAmount();
}

void PlayerStats::InitPlayStats()
{
    QVCallJournal::Write("PlayerStats::InitPlayStats");
    // Full health is set directly on the counter rather than through GotoHealth, so the
    // UpdateHealthStatus call below is what refreshes the bar.
    health.SetValue(health.GetMaximum());
    currentWeapon = 0;
    // Set to alive before UpdateHealthStatus, so its death check applies; with a maximum above 0,
    // health is full and nothing triggers.
    lifeStatus = enHERO_ALIVE;
    TurnOffPowerUps();
    UpdateHealthStatus();
    // Counts the non-null goal slots, 0 to 4.
    UpdateGoalMeter(
        static_cast<int>(std::count_if(std::begin(goals), std::end(goals), [](void* g) { return g != nullptr; })));
    UpdateLifeMeter();
    UpdateDirArrow();
    UpdateWeaponMeter();
}

void PlayerStats::UpdateHealthStatus()
{
    // The fraction of the maximum: 25 of 100 gives 0.25, which becomes an 18-pixel fill (0.25 * 74
    // = 18.5, truncated).
    SetStatusBarPercent(static_cast<float>(Health()) / static_cast<float>(health.GetMaximum()));
    // Only an alive player starts a death here; a dying, dead or suspended player at 0 is left
    // alone, so each death triggers once.
    if (lifeStatus == enHERO_ALIVE && Health() == 0) {
        lifeStatus = enHERO_DEATH_TRIGGERED;
        deadlineFrame = static_cast<std::int32_t>(Now() + static_cast<std::uint32_t>(dyingDelay));
        fellToDeath = 0;
    }
}

void PlayerStats::FallToDeath()
{
    // Sets dying without checking the current status, so a fall overrides any status.
    lifeStatus = enHERO_DYING;
    // At frame 1000 with the default delay of 36 the deadline is 1036; the death is reported on
    // the first call at frame 1037 or later.
    deadlineFrame = static_cast<std::int32_t>(Now() + static_cast<std::uint32_t>(dyingDelay));
    fellToDeath = 1;
}

enHERO_LIFE_STATUS PlayerStats::GetLifeStatus()
{
    // A health death is reported once and turned to dead at the same time, so the next call
    // returns dead.
    if (lifeStatus == enHERO_DEATH_TRIGGERED) {
        lifeStatus = enHERO_DEAD;
        TurnOffPowerUps();
        return enHERO_DEATH_TRIGGERED;
    }
    // Compares as signed values, and strictly greater, so on the deadline frame itself the player
    // is still dying.
    if (lifeStatus == enHERO_DYING && static_cast<std::int32_t>(Now()) > deadlineFrame) {
        TurnOffPowerUps();
        lifeStatus = enHERO_DEAD;
        return enHERO_DEATH_TRIGGERED;
    }
    return lifeStatus;
}

void PlayerStats::TurnOffPowerUps() { SetState(enHERO_MOTILE_WALK); }

void PlayerStats::GetALife()
{
    // Capped at MaxLives; the meter is refreshed even when the count did not change.
    if (lives < MaxLives) ++lives;
    UpdateLifeMeter();
}

void PlayerStats::AddWeaponToInventory(enWEAPON_TYPE type, int amount)
{
    // A type outside 0 to 2 is dropped with no change.
    if (type < 0 || type >= WeaponCount) return;
    std::int32_t& rounds = ammunition[type];
    // -1 is the pick-up marker; any other amount, a negative one included, is added as it stands.
    if (amount != -1) {
        rounds += amount;
    } else if (type == enWEAPON_FIRST) {
        rounds = MostRounds;
    } else {
        rounds += type == enWEAPON_SECOND ? 10 : 5;
    }
    // The third weapon's cap applies whatever type was added, then the added weapon's own cap: 6
    // third-weapon rounds plus a pick-up of 5 gives 11, held to 8.
    if (ammunition[enWEAPON_THIRD] > MostThirdWeaponRounds) ammunition[enWEAPON_THIRD] = MostThirdWeaponRounds;
    if (rounds > MostRounds) rounds = MostRounds;
    // Switches unless exactly one round came and the current weapon still has rounds: adding 1
    // round to weapon 2 while weapon 0 has 30 keeps weapon 0.
    if (amount != 1 || ammunition[currentWeapon] == 0) currentWeapon = type;
    UpdateWeaponMeter();
}

void PlayerStats::ChangeWeapon()
{
    const std::int32_t was = currentWeapon;
    // Each step moves one place round the three weapons and stops on the first with rounds; if
    // only the current weapon has rounds, the third step returns to it and nothing changes.
    for (int step = 0; step < 4; ++step) {
        currentWeapon = (currentWeapon + 1) % WeaponCount;
        if (ammunition[currentWeapon] != 0) break;
    }
    // The meter is touched only when the index moved.
    if (currentWeapon != was) UpdateWeaponMeter();
}

void PlayerStats::FlushWeapons()
{
    QVCallJournal::Write("PlayerStats::FlushWeapons");
    // Sets the counts without touching currentWeapon or the meter.
    ammunition[0] = 50;
    ammunition[1] = 0;
    ammunition[2] = 0;
}

void PlayerStats::RegisterDirObj(enDIR_THING kind, void* object)
{
    switch (kind) {
    case enDIR_GOAL:
        // Fills the first empty slot, so a slot freed by UnRegisterDirObj is used again.
        for (void*& goal : goals) {
            if (goal == nullptr) {
                goal = object;
                return;
            }
        }
        // A fifth goal is traced and not stored.
        krTrace("PlayerStats: error: already put 4 goals\n");
        return;
    case enDIR_EXIT:
        // A second exit is traced but still replaces the first.
        if (exit != nullptr) krTrace("PlayerStats: error: already an exit registered\n");
        exit = object;
        return;
    }
    // Reached only for a kind outside the two cases; nothing is stored.
    krTrace("PlayerStats: trying to register a strange object!\n");
}

void PlayerStats::UnRegisterDirObj(void* object)
{
    // Clears every slot that holds the object, duplicates included, and the exit as well; an
    // object that was never registered changes nothing.
    for (void*& goal : goals)
        if (goal == object) goal = nullptr;
    if (exit == object) exit = nullptr;
}

void PlayerStats::SetMoneyPurseAmount()
{
    // Returns without a text, or when the float amount equals the one last formatted.
    if (purseText == nullptr || money == lastMoneyCount) return;
    char amount[64];
    // Cents to dollars: 1234 cents prints as $12.34. snprintf cuts anything longer than the
    // 64-byte buffer.
    std::snprintf(amount, sizeof amount, "$%.2f", static_cast<double>(money) / 100.0);
    purseText->SetText(amount);
    lastMoneyCount = money;
}

void PlayerStats::SetBarPercent(Ticket frame, Ticket fill, float percent)
{
    // The right edge is the frame's left + inset + percent of the bar length: a frame at x = 550
    // at 0.5 gives 550 + 8 + 37 = 595.
    const float left = processImageManager.GetCoordinate(frame, QV_COORD_LEFT | QV_COORD_PIXELS);
    // A fill of 0 / 0 (no maximum health) is not a number: empty.
    std::int64_t right = std::int64_t{QVTruncateToInt(percent * BarLength)} + QVTruncateToInt(left) + BarInset;
    // Summed in 64 bits and clamped, so a very large percent cannot overflow the 32-bit edge.
    right = std::clamp<std::int64_t>(right, INT32_MIN, INT32_MAX);
    // Only a rectangle image gets the new edge; an image of any other kind is left as it is.
    if (auto* bar = dynamic_cast<QVImageRectBase*>(processImageManager.GetImage(fill)))
        bar->SetRight(static_cast<std::int32_t>(right));
}

void PlayerStats::SetStatusBarPercent(float percent) { SetBarPercent(statusBarFrame, statusBarFill, percent); }

void PlayerStats::SetSocialBarPercent(float percent) { SetBarPercent(socialBarFrame, socialBarFill, percent); }

void PlayerStats::ShowStatusImages()
{
    QVCallJournal::Write("PlayerStats::ShowStatusImages");
    ShowImage(socialBarFill, true);
    ShowImage(socialBarFrame, true);
    ShowImage(statusBarFill, true);
    ShowImage(statusBarFrame, true);
    // The text is shown only once InitMoneyPurse has made it; each picture is shown only if the
    // manager still has it.
    if (purseText != nullptr) purseText->Show(true);
    ShowImage(pursePicture, true);
}

void PlayerStats::HideStatusImages()
{
    QVCallJournal::Write("PlayerStats::HideStatusImages");
    ShowImage(socialBarFill, false);
    ShowImage(socialBarFrame, false);
    ShowImage(statusBarFill, false);
    ShowImage(statusBarFrame, false);
    if (purseText != nullptr) purseText->Show(false);
    ShowImage(pursePicture, false);
}

void PlayerStats::ShowHelpScreen()
{
    if (services.suspendGame != nullptr) services.suspendGame();
    // HideHelpScreen is handed over as the function to run once a key ends the wait, so the clear
    // follows the resume.
    if (services.clickToResume != nullptr) services.clickToResume(&HideHelpScreen);
}

void PlayerStats::HideHelpScreen()
{
    if (services.clearScreen != nullptr) services.clearScreen();
}
