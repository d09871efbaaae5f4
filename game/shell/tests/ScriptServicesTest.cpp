// The script engine's services, level by level: each level's pair offers
// exactly its own members and withdraws only them, the levels together
// offer every member but the clock, and the wiring offers them all and
// withdraws them all.
#include "game/shell/Wiring.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "game/creatures/CreatureScriptServices.h"
#include "game/gem/Gem.h"
#include "game/shell/ShellScriptServices.h"
#include "game/ui/UiScriptServices.h"
#include "game/world/WorldScriptServices.h"

namespace {

using Names = std::set<std::string>;

// Every member of the table, by name: whether it is set, and whether two
// tables hold the same function in it.
struct Member {
    const char* name;
    bool (*set)(const GEM::GameServices& services);
    bool (*same)(const GEM::GameServices& one, const GEM::GameServices& other);
};

template <auto Field>
bool IsSet(const GEM::GameServices& services)
{
    return services.*Field != nullptr;
}

template <auto Field>
bool Same(const GEM::GameServices& one, const GEM::GameServices& other)
{
    return one.*Field == other.*Field;
}

// clang-format off
#define M(member) Member{#member, &IsSet<&GEM::GameServices::member>, &Same<&GEM::GameServices::member>}
constexpr Member kMembers[] = {
    M(startGameLevel), M(resetGameObjects), M(initShellVariables),
    M(initPlayerVariables), M(clearCreatureStore), M(storeLevelState), M(restoreLevelState),
    M(writeLevelStores), M(readLevelStores), M(itemNameForOption), M(gameObjectAt),
    M(panelUpdate), M(panelDelete), M(panelAddText), M(registerSelectable),
    M(coordinatePosition), M(addFlowSource), M(changeFlowSource), M(removeFlowSource), M(spawnCreature),
    M(deviceExists), M(setDeviceActionState), M(jumpDeviceToFrame), M(setDevicePauseFrame),
    M(isDeviceActionPlaying), M(showDeviceAction), M(animMeshExists), M(setAnimMeshAction), M(setAnimMeshDirection),
    M(showAnimMesh), M(jumpAnimMeshToFrame), M(setBeastData), M(setBeastDisabled), M(setBeastPath), M(placePlayer),
    M(setPlayerOrientation), M(setPlayerGravity), M(coordinateCell), M(setCurrentCell), M(createParticleSystem),
    M(loadParticleSystem), M(attachParticleSystem), M(moveParticleSystem), M(destroyParticleSystem),
    M(makeFogPulse), M(makeTexturePulse), M(turnFlareOnOff), M(changeTexture), M(addInventory), M(removeInventory),
    M(hasInventoryItem), M(inventoryMenu), M(allowPickup), M(destroyObject), M(createObject), M(createCoordinate),
    M(gameObjectDistance), M(panelCreate), M(panelClearItems), M(hibernatePlayer), M(wakePlayer), M(createPicture),
    M(deletePicture), M(textBand), M(playSoundAtPos), M(play2DSound), M(pauseSound), M(resumeSound), M(stopSound),
    M(cdMusicPlay), M(cdMusicPause), M(cdMusicResume), M(cdMusicStop), M(releaseDisplay), M(takeBackDisplay)
};
// clang-format on
#undef M
// Every member is a function pointer: a member missing from the list
// above makes the table larger than the list.
static_assert(sizeof(GEM::GameServices) == std::size(kMembers) * sizeof(void (*)()),
              "a member of GEM::GameServices is missing from kMembers");

Names SetMembers(const GEM::GameServices& services)
{
    Names names;
    for (const Member& member : kMembers)
        if (member.set(services)) names.insert(member.name);
    return names;
}

// Each level that answers script commands, with the members it answers.
struct Level {
    const char* name;
    void (*offer)();
    void (*withdraw)();
    Names members;
};

const Level kLevels[] = {
    {"ui",
     &OfferUiScriptServices,
     &WithdrawUiScriptServices,
     {"removeInventory", "hasInventoryItem", "inventoryMenu",   "itemNameForOption",  "panelCreate",   "panelUpdate",
      "panelDelete",     "panelAddText",     "panelClearItems", "registerSelectable", "createPicture", "deletePicture",
      "textBand",        "playSoundAtPos",   "play2DSound",     "pauseSound",         "resumeSound",   "stopSound",
      "cdMusicPlay",     "cdMusicPause",     "cdMusicResume",   "cdMusicStop"}},
    {"world",
     &OfferWorldScriptServices,
     &WithdrawWorldScriptServices,
     {"resetGameObjects",    "addInventory",          "gameObjectAt",          "gameObjectDistance",
      "allowPickup",         "destroyObject",         "createObject",          "createCoordinate",
      "coordinatePosition",  "coordinateCell",        "setCurrentCell",        "addFlowSource",
      "changeFlowSource",    "removeFlowSource",      "deviceExists",          "setDeviceActionState",
      "jumpDeviceToFrame",   "setDevicePauseFrame",   "isDeviceActionPlaying", "showDeviceAction",
      "animMeshExists",      "setAnimMeshAction",     "setAnimMeshDirection",  "showAnimMesh",
      "jumpAnimMeshToFrame", "createParticleSystem",  "loadParticleSystem",    "attachParticleSystem",
      "moveParticleSystem",  "destroyParticleSystem", "makeFogPulse",          "makeTexturePulse",
      "turnFlareOnOff",      "changeTexture"}},
    {"creatures",
     &OfferCreatureScriptServices,
     &WithdrawCreatureScriptServices,
     {"clearCreatureStore", "storeLevelState", "restoreLevelState", "writeLevelStores", "readLevelStores",
      "spawnCreature", "setBeastData", "setBeastDisabled", "setBeastPath", "initPlayerVariables", "placePlayer",
      "setPlayerOrientation", "setPlayerGravity", "hibernatePlayer", "wakePlayer"}},
    {"shell",
     &OfferShellScriptServices,
     &WithdrawShellScriptServices,
     {"startGameLevel", "initShellVariables", "releaseDisplay", "takeBackDisplay"}},
};

class ScriptServicesTest : public ::testing::Test {
protected:
    void SetUp() override { GEM::SetGameServices(nullptr); }
    void TearDown() override { GEM::SetGameServices(nullptr); }
};

// Offering sets exactly the level's members and keeps a member someone
// else set; withdrawing from a table of every level clears exactly the
// level's members and leaves the other levels' functions as they were.
TEST_F(ScriptServicesTest, EachLevelOffersAndWithdrawsOnlyItsOwnMembers)
{
    for (const Level& level : kLevels) {
        SCOPED_TRACE(level.name);
        // Someone else's member: another level's.
        GEM::GameServices own{};
        const bool shell = level.members.count("startGameLevel") != 0;
        if (shell)
            own.placePlayer = [](const KrVector3&) {};
        else
            own.startGameLevel = [](int) {};
        GEM::SetGameServices(&own);
        level.offer();
        Names expected = level.members;
        expected.insert(shell ? "placePlayer" : "startGameLevel");
        EXPECT_EQ(SetMembers(GEM::Services()), expected);

        GEM::SetGameServices(&own);
        OfferScriptServices();
        const GEM::GameServices all = GEM::Services();
        level.withdraw();
        Names left = SetMembers(all);
        for (const std::string& name : level.members)
            left.erase(name);
        EXPECT_EQ(SetMembers(GEM::Services()), left);
        for (const Member& member : kMembers) {
            if (level.members.count(member.name) == 0) {
                EXPECT_TRUE(member.same(GEM::Services(), all)) << member.name;
            }
        }
    }
}

// A member of the level's that someone else replaced is theirs: the
// level's withdrawal leaves it.
TEST_F(ScriptServicesTest, WithdrawingLeavesAMemberSomeoneElseReplaced)
{
    OfferScriptServices();
    GEM::GameServices services = GEM::Services();
    services.startGameLevel = [](int) {};
    services.placePlayer = [](const KrVector3&) {};
    services.addFlowSource = [](const char*, const KrVector3&, const KrVector3&, float, float, float) {};
    GEM::SetGameServices(&services);
    const GEM::GameServices replaced = GEM::Services();
    WithdrawScriptServices();
    EXPECT_EQ(SetMembers(GEM::Services()), (Names{"startGameLevel", "placePlayer", "addFlowSource"}));
    EXPECT_EQ(GEM::Services().startGameLevel, replaced.startGameLevel);
    EXPECT_EQ(GEM::Services().placePlayer, replaced.placePlayer);
    EXPECT_EQ(GEM::Services().addFlowSource, replaced.addFlowSource);
}

// No member is offered by two levels, and together the levels, offered by
// the wiring, answer every member; the wiring's withdrawal clears them all
// again.
TEST_F(ScriptServicesTest, TheLevelsTogetherOfferEveryMemberOnce)
{
    Names every;
    for (const Member& member : kMembers)
        every.insert(member.name);
    Names offered;
    for (const Level& level : kLevels)
        for (const std::string& name : level.members)
            EXPECT_TRUE(offered.insert(name).second) << name << " is offered twice";
    EXPECT_EQ(offered, every);

    OfferScriptServices();
    EXPECT_EQ(SetMembers(GEM::Services()), every);
    WithdrawScriptServices();
    EXPECT_EQ(SetMembers(GEM::Services()), Names{});
}

}  // namespace
