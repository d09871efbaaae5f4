// A power-up of the level's map file acts only in its ring. Level 2 with a
// proximity power-up in the metal room whose maxRad is "nan": the radius
// keeps its default with a warning naming the map file, and the pick-up
// goes into the backpack only once the player comes within it. (With the
// radius of NaN both of the ring's comparisons were false, and the
// backpack held the item from the level's first pass, the player still in
// the stone room.)
#include <gtest/gtest.h>

#include <string>

#include "engine/objdb/VxActor.h"
#include "framework/KrTitle.h"
#include "framework/tests/KrTestSupport.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/ui/QVBackpack.h"
#include "game/world/logic/PowerUpMap.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

using demotest::CurrentLevel;

// In the metal room, well away from the player's start (-8, 2, 0).
const KrVector3 PowerUpAt{8.0f, 2.0f, 3.0f};

struct RingPlay : demotest::Steps {
    std::string item;  // the pick-up's name in the backpack
    int passesAway = 0;
    bool heldAway = false;
    bool heldInRange = false;
};
RingPlay g_ring;

// The level's proximity power-up, or null.
powerup* ThePickUp()
{
    for (powerup* p = powerup::listOfPowerups; p != nullptr; p = p->next)
        if (p->whatAmI == proximityPowerUp) return p;
    return nullptr;
}

void WatchTheRing()
{
    RingPlay& p = g_ring;
    if (!p.CountPass()) return;
    const int since = p.Since();
    if (p.passes > 2000) return p.Finish();
    switch (p.step) {
    case 0: p.StartLevelTwoOnTheThirdPass(); return;
    case 1: {
        // Two seconds standing at the start.
        if (CurrentLevel() != 2) return since > 100 ? p.Finish() : void();
        const powerup* pickUp = ThePickUp();
        if (pickUp == nullptr || pickUp->pActor == nullptr || pickUp->pActor->identifier == nullptr) return p.Finish();
        p.item = pickUp->pActor->identifier;
        if (gameBackpack.HasItem(p.item.c_str())) p.heldAway = true;
        ++p.passesAway;
        if (since < 30) return;
        // Into the ring: three units from it.
        KrVector3 inRing(PowerUpAt.x - 3.0f, theHero->position.y, PowerUpAt.z);
        KrRotation facing = theHero->orientation;
        theHero->SetWhere(inRing, facing);
        p.Next();
        return;
    }
    default:
        if (since < 10) return;
        p.heldInRange = gameBackpack.HasItem(p.item.c_str());
        p.Finish();
        return;
    }
}

TEST(PowerUpPlay, APickUpWhoseRadiusIsNaNActsOnlyInTheDefaultRing)
{
    demotest::RootCopy demo("qel-powerup-nan");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    demo.Append(demo.Data("demo2.map"),
                "\nPOWERUP\nType: proximityPowerUp\nPosition: 8, 2, 3\nminRad: 0\nmaxRad: "
                "nan\nString1: ..\\media\\Objects\\key.mod\n\n");
    demotest::DemoRootBoot boot("qel-powerup-nan", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_ring = RingPlay{};
    boot.EachPass(WatchTheRing);
    krtest::TraceCapture trace;
    EXPECT_EQ(boot.Run(60000), 0);
    const RingPlay& p = g_ring;
    ASSERT_TRUE(p.done) << "stopped at step " << p.step;
    ASSERT_GE(p.step, 2) << "stopped at step " << p.step;
    EXPECT_GE(p.passesAway, 30);
    EXPECT_FALSE(p.heldAway) << p.item << " in the backpack without a step";
    EXPECT_TRUE(p.heldInRange) << p.item << " within the default ring of 5";
    // The map file as the level table names it.
    EXPECT_NE(trace.all().find("Warning: maxRad in map file demo2.map holds nan, which is not a finite number"),
              std::string::npos)
        << trace.all();
}

}  // namespace
