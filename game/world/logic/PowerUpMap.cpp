/*
 * Turns a level's POWERUP records into power-up objects and runs each one as a scheduler task.
 * PowerUpMap::Make maps each record's Type name to a kind, constructs the power-up, which pushes
 * itself onto the static list, and calls init. init prepares what the kind needs (a model actor,
 * the thermal height, a gravity strength, a text or a render prop) and then schedules Update. Each
 * pass, Update measures the player's distance, and inside the ring ApplyPowerUpToHero performs the
 * kind's action; up-draft and gravity go through the installed PowerUpServices pointers. The
 * destructor unlinks and unschedules, so destroying the map's owned list removes every task.
 */
#include "game/world/logic/PowerUpMap.h"

#include <cstring>
#include <string>

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjRegistry.h"
#include "framework/KrForum.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/KrTrace.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/base/MapText.h"
#include "game/base/PlayerPlace.h"
#include "game/base/QVActorHold.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStatus.h"
#include "game/base/QvLevelMap.h"
#include "game/base/QvText.h"
#include "game/ui/QVBackpack.h"
#include "game/world/anim/QV3DAnimDevice.h"
#include "game/world/anim/QV3DAnimDispatch.h"
#include "game/world/scene/QVRendProp.h"

// One value for all up-draft power-ups: each up-draft's init overwrites it, so the last one
// initialised sets the height every up-draft tests against.
std::int32_t powerup::mThermal_Height = 0;
// Head of an intrusive singly linked list through next; AddMeTolist pushes at the head, so the
// newest power-up comes first.
powerup* powerup::listOfPowerups = nullptr;

namespace {

// Held by value; the default has both pointers null, so up-draft and gravity acts do nothing until
// SetServices installs them.
PowerUpServices g_services{};

// Null without a title; Schedule and Unschedule then touch no scheduler.
KrSched* Scheduler() { return theTitle != nullptr ? theTitle->scheduler : nullptr; }

// The Type names, by kind.
constexpr const char* KindNames[NUM_OF_POWERUPS] = {"genericPowerUp", "proximityPowerUp", "animationPowerUp",
                                                    "upDraftPowerUp", "gravityPowerUp",   "textPowerUp",
                                                    "renderPowerUp"};

constexpr vx_uint16 PickUpModelFlags = 0x2;
constexpr vx_uint16 UpdateAll = 0x7FFF;

// A heap copy including the terminator, released with delete[] in the destructor; a null text
// stays null.
char* Copy(const char* text)
{
    if (text == nullptr) return nullptr;
    const std::size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

}  // namespace

void powerup::SetServices(const PowerUpServices* services)
{
    // A null argument resets both hooks to null rather than keeping the old ones.
    g_services = services != nullptr ? *services : PowerUpServices{};
}

const PowerUpServices& powerup::Services() { return g_services; }

// Joins the list at once but gets no task until init is called.
powerup::powerup() : HobbinsObj(NumOfGameObjs) { AddMeTolist(); }

powerup::powerup(powerUpId kind, const KrVector3& where, float maxRad, float minRad, const char* s1, const char* s2)
    : HobbinsObj(NumOfGameObjs),
      whatAmI(kind),
      collisionRadiusMax(maxRad),
      collisionRadiusMin(minRad),
      position(where),
      string1(Copy(s1)),
      string2(Copy(s2))
{
    // The strings were copied, so the caller's record may go after construction.
    AddMeTolist();
}

powerup::~powerup()
{
    // Unlinking first keeps setCollisionRadius from reaching this object; removing the task then
    // keeps update from being called on freed memory.
    RemoveMeFromList();
    Unschedule();
    // The model stays registered while others (a master object that
    // borrowed it by name) hold it. The power-ups go with the level.
    QVActorHold::Free(pActor);
    // The actor that draws the model is freed before the hold lets go of the model.
    modelHold.LetGoAll();
    delete[] powerUpStr;
    delete[] string1;
    delete[] string2;
    delete textObject;
    delete rendObject;
}

void powerup::AddMeTolist()
{
    next = listOfPowerups;
    listOfPowerups = this;
}

void powerup::RemoveMeFromList()
{
    // Walking the address of each link lets the head and a middle node be unlinked the same way;
    // an object not in the list leaves it unchanged.
    for (powerup** link = &listOfPowerups; *link != nullptr; link = &(*link)->next)
        if (*link == this) {
            *link = next;
            break;
        }
    next = nullptr;
}

void powerup::Schedule()
{
    // The flag is set even when there is no scheduler or actor phase; no task is added then, but
    // Update's guard and Unschedule treat it as scheduled.
    scheduled = true;
    if (KrSched* sched = Scheduler(); sched != nullptr && krTheActorPhase != nullptr)
        sched->insertFunc(krTheActorPhase, &powerup::update, this, this, 1, 1, nullptr);
}

void powerup::Unschedule()
{
    // Makes a second call a no-op, so the destructor does not remove a task a proximity act
    // already removed.
    if (!scheduled) return;
    scheduled = false;
    if (KrSched* sched = Scheduler(); sched != nullptr) sched->remove(this);
}

int powerup::KindOfName(const char* name)
{
    if (name == nullptr) return -1;
    // The index is the kind because KindNames follows the enum order: "gravityPowerUp" matches at
    // 4, which is gravityPowerUp.
    for (int kind = 0; kind < NUM_OF_POWERUPS; ++kind)
        if (std::strcmp(name, KindNames[kind]) == 0) return kind;
    return -1;
}

int powerup::AnimationCode(const char* word)
{
    if (word == nullptr) return 0;
    static constexpr struct {
        const char* word;
        int code;
    } Codes[] = {{"PLAY_ONCE", 4}, {"PING_PONG", 3}, {"LOOP", 2}, {"PING", 5}, {"PONG", 6}};
    // Whole-string comparison, so "PING" does not match the "PING_PONG" entry and a lower-case
    // word gives 0.
    for (const auto& entry : Codes)
        if (std::strcmp(word, entry.word) == 0) return entry.code;
    return 0;
}

void powerup::init(const std::string& mapFile)
{
    switch (whatAmI) {
    case proximityPowerUp: {
        // What fails with the model names its file, not the level's map.
        const VxDiagFileScope reading(string1);
        // A missing String1 skips the load and falls into the warning below.
        vx_model* model = string1 != nullptr ? VxModelLoad(string1) : nullptr;
        vx_actor* root = kr3dExistingForum() != nullptr ? KrForum::currentForum() : nullptr;
        // Returns before Schedule: this power-up never gets a task.
        if (model == nullptr) {
            Status.Print("WARNING: Power-up model %s does not load", string1 != nullptr ? string1 : "(none)");
            return;
        }
        pActor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        if (pActor == nullptr) {
            // Nothing holds the model yet, so it is freed here directly.
            VxModelFree(model);
            return;
        }
        // Without a 3D forum the actor is made but hung in no tree.
        if (root != nullptr) VxActorAdd(root, pActor);
        pActor->identifier = VxResStrDup(pActor, model->identifier);
        pActor->t.type = VX_TRANSFORM_MATRIX34;
        model->flags |= PickUpModelFlags;
        // Identity rotation, then row 3 carries the translation to the power-up's place.
        VxMatrix34Identity(&pActor->t.t.mat);
        pActor->t.t.mat.m[3][0] = position.x;
        pActor->t.t.mat.m[3][1] = position.y;
        pActor->t.t.mat.m[3][2] = position.z;
        // A model the engine refused shows nothing: the power-up has no
        // actor to draw.
        if (!modelHold.RegisterOrDrop(model)) {
            QVActorHold::Free(pActor);
            pActor = nullptr;
            return;
        }
        // The model is attached only once the hold has taken it, so a dropped model never hangs on
        // a freed actor.
        pActor->model = model;
        VxModelUpdate(model, UpdateAll);
        break;
    }
    // A missing String1 is read as an empty string; the result overwrites the height shared by
    // every up-draft.
    case upDraftPowerUp: mThermal_Height = maptext::ToInt(string1 != nullptr ? string1 : ""); break;
    case gravityPowerUp:
        // A gravity of NaN made the player's place NaN at his first step
        // in the ring.
        QvLevelMap::ReadFiniteNumber("String1", string1 != nullptr ? string1 : "", mapFile, gravityStr);
        break;
    case textPowerUp:
        // No text object for a missing or empty String1; the text kind then shows nothing when it
        // acts.
        if (string1 != nullptr && string1[0] != '\0') {
            textObject = new QvText;
            textObject->SetPosition(0.1f, 0.5f);
            textObject->SetText(string1);
            textObject->SetColor(255, 0, 0);
            // Hidden until the player stands in the ring.
            textObject->Show(false);
            textObject->SetMarquee(false);
        }
        break;
    case renderPowerUp:
        rendObject = new QVRendProp;
        rendObject->SetOnActors(string1);
        rendObject->SetOffActors(string2);
        break;
    default: break;
    }
    // Every kind reaches this, including generic ones, whose acts do nothing.
    Schedule();
}

// The scheduler's data pointer is the this that Schedule passed.
void powerup::update(void* self) { static_cast<powerup*>(self)->Update(); }

void powerup::Update()
{
    // A proximity power-up that has already acted does nothing even if its task still fires.
    if (!scheduled) return;
    KrVector3 player;
    if (!PlayerPlace::Get(player)) return;
    // Written as a negated range test, so a NaN x also returns.
    if (!(player.x >= -PlayerBound && player.x <= PlayerBound)) return;
    // Example: player at (3, 10, 4), power-up at the origin; an up-draft keeps height 10, zeroes
    // d.y and measures about 5 horizontally.
    KrVector3 d(player.x - position.x, player.y - position.y, player.z - position.z);
    const float height = d.y;
    if (whatAmI == upDraftPowerUp) d.y = 0.0f;
    const float distance = d.approxLength();
    // Hidden every pass and shown again only by an act in the ring, so the text goes as soon as
    // the player leaves.
    if (textObject != nullptr) textObject->Show(false);
    // Written so that a ring of NaN (a radius set by code) holds no place,
    // rather than every place.
    if (!(distance >= collisionRadiusMin && distance <= collisionRadiusMax)) return;
    // The player must be above the up-draft and below the shared height, with both bounds
    // excluded.
    if (whatAmI == upDraftPowerUp && !(height > 0.0f && height < static_cast<float>(mThermal_Height))) return;
    ApplyPowerUpToHero();
}

void powerup::ApplyPowerUpToHero()
{
    switch (whatAmI) {
    case proximityPowerUp:
        // The backpack entry is keyed by the actor's identifier, the model's own name set in init.
        if (pActor != nullptr) {
            pActor->render_style = VX_RSTYLE_NONE;
            gameBackpack.AddItem(pActor->identifier, BackpackSize);
        }
        // It acts once.
        Unschedule();
        break;
    case animationPowerUp: {
        // "word, device, action", split at commas and line ends; fewer
        // than three words name nothing to play.
        std::string copy = string1 != nullptr ? string1 : "";
        const char* words[3] = {};
        int count = 0;
        for (char* token = std::strtok(copy.data(), ",\n"); token != nullptr && count < 3;
             token = std::strtok(nullptr, ",\n"))
            words[count++] = token;
        // Example: "LOOP,door,open" gives device door, action open, code 2.
        if (count < 3) break;
        // An unknown device name plays nothing.
        if (QV3DAnimDevice* device = levelAnimDispatch.FindDevice(words[1]))
            device->SetActionState(words[2], AnimationCode(words[0]));
        break;
    }
    case upDraftPowerUp:
        // Called every pass while the player is in the column, not once.
        if (g_services.applyUpdraft != nullptr) g_services.applyUpdraft();
        break;
    case gravityPowerUp:
        if (g_services.setGravity != nullptr) g_services.setGravity(gravityStr);
        break;
    case textPowerUp:
        // Shown only for this pass; Update hides it again first thing next pass.
        if (textObject != nullptr) textObject->Show(true);
        break;
    case renderPowerUp:
        // The render prop looks its actors up by name each time it updates.
        if (rendObject != nullptr) rendObject->Update();
        break;
    default: break;
    }
}

void powerup::setCollisionRadius(powerUpId kind, float value)
{
    // Reaches every live power-up of that kind, whichever map owns it; only the outer radius
    // changes.
    for (powerup* p = listOfPowerups; p != nullptr; p = p->next)
        if (p->whatAmI == kind) p->collisionRadiusMax = value;
}

PowerUpMap::PowerUpMap(QvLevelMap* map)
{
    QVCallJournal::Write("PowerUpMap::PowerUpMap%s", map ? "" : " (no map)");
    // With no map the list stays empty and Count is 0.
    if (map == nullptr) return;
    Make(map->ReadPowerUp(), map->FileName());
}

PowerUpMap::PowerUpMap(const std::vector<QvLvlPowerUp>& records, const std::string& mapFile) { Make(records, mapFile); }

void PowerUpMap::Make(const std::vector<QvLvlPowerUp>& records, const std::string& mapFile)
{
    // An upper bound: records of unknown Type are skipped.
    powerUpList.reserve(records.size());
    for (const QvLvlPowerUp& record : records) {
        const int kind = powerup::KindOfName(record.Type);
        if (kind < 0) {
            krTrace("Warning: POWERUP of unknown Type %s is ignored.\n", record.Type);
            continue;
        }
        auto made = std::make_unique<powerup>(static_cast<powerUpId>(kind), record.Position, record.maxRad,
                                              record.minRad, record.String1, record.String2);
        // A power-up whose init failed is still kept, without an actor or task.
        made->init(mapFile);
        powerUpList.push_back(std::move(made));
    }
    // Cached so Count needs no vector access.
    numPups = static_cast<std::int32_t>(powerUpList.size());
}

PowerUpMap::~PowerUpMap()
{
    QVCallJournal::Write("PowerUpMap::~PowerUpMap");
    // Each power-up's destructor unlinks it from the static list and removes its task.
    powerUpList.clear();
}
