/*
 * Keeps the game's pickable objects and named coordinates. Master objects are read as OBJECT
 * records from startup.map at Init; a master's media is loaded on its first use, and CreateObject
 * builds a copy with its own model, copied materials and an actor under /Globals/Objects. A
 * scheduled task, run at most once per UpdateIntervalMs, measures each current-level object's
 * distance to the player, shows or hides it, and raises or lowers its materials' ambient glow
 * while the player looks at it within grab range. Removed objects are hidden, unlinked and moved
 * to a leaving list, freed only by FreeLeaving or Destroy. SerializeTo and SerializeFrom write and
 * rebuild the object list as "O" records ended by "X".
 */
#include "game/world/logic/QVGameObjs.h"

#include <strings.h>
#include <cstdarg>
#include <cstring>
#include <istream>
#include <limits>
#include <locale>
#include <ostream>
#include <string>
#include <utility>

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/math/VxMatrix.h"
#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/objdb/VxSceneRender.h"
#include "framework/KrForum.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/math/KrVector.h"
#include "game/base/GameLevel.h"
#include "game/base/PlayerPlace.h"
#include "game/base/QVActorHold.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStatus.h"
#include "game/base/QVStrUtil.h"
#include "game/base/Word.h"
#include "game/media/QVMediaLoader.h"
#include "game/media/VxMaterialCopy.h"
#include "game/ui/QVSelector.h"
#include "platform/CRuntime.h"
#include "platform/Clock.h"

// The single collection; InventoryFileNameFromGameObjectName reads its masters.
QVGameObjs GameObjs;

namespace {

// Null members fall back to the engine's camera pick and view test.
QVGameObjsTestServices g_services;

// The names are duplicated with qv_strdup and owned by the object, which releases them with
// delete[] in its destructor.
std::unique_ptr<QVGameObject> MakeObject(enOBJECT_Type type, int level, float x, float y, float z, const char* name,
                                         const char* cell)
{
    auto object = std::make_unique<QVGameObject>();
    object->type = type;
    object->level = level;
    object->X = x;
    object->Y = y;
    object->Z = z;
    object->Name = qv_strdup(name);
    object->CellName = qv_strdup(cell);
    return object;
}

KrSched* Scheduler() { return theTitle != nullptr ? theTitle->scheduler : nullptr; }

// The player's camera, as the forum places it.
vx_actor* Camera()
{
    // Looked up on every call rather than kept, so a replaced camera is found.
    vx_actor* world = krHostRoot();
    return world != nullptr ? VxActorSearch(world, "/camera") : nullptr;
}

// What the player looks at among the tree below root.
vx_actor* LookedAt(vx_actor* root)
{
    // An installed test hook replaces the camera pick entirely.
    if (g_services.lookedAt != nullptr) return g_services.lookedAt(root);
    vx_actor* camera = Camera();
    if (camera == nullptr) return nullptr;
    return QVSelector::PickNearest(root, camera, krHostBackBuffer(), 0, 0).actor;
}

// The engine's view test of the actor's model, as the camera sees it.
bool InView(vx_actor* actor)
{
    if (g_services.inView != nullptr) return g_services.inView(actor);
    vx_actor* camera = Camera();
    // No camera counts as out of view; only a rejected view test is out.
    return camera != nullptr && VxActorViewTest(actor, camera) != VX_TOKEN_REJECT;
}

// "/Globals/Objects" of the 3D forum's tree, or null without one.
vx_actor* ObjectsRoot()
{
    // Requires the 3D forum; without it no masters are read and no copies hung.
    if (kr3dExistingForum() == nullptr) return nullptr;
    vx_actor* root = KrForum::currentForum();
    return root != nullptr ? VxActorSearch(root, "/Globals/Objects") : nullptr;
}

void Place(vx_actor* actor, float x, float y, float z)
{
    // The rotation is reset: only the translation is kept.
    actor->t.type = VX_TRANSFORM_MATRIX34;
    VxMatrix34Identity(&actor->t.t.mat);
    actor->t.t.mat.m[3][0] = x;
    actor->t.t.mat.m[3][1] = y;
    actor->t.t.mat.m[3][2] = z;
}

// The file of the media list's "geometry" entry (kinds compare exactly),
// or an empty text.
std::string GeometryFile(const char* list)
{
    // The list is read as kind,file pairs. Example: "textures,a.pix,geometry,b.mod" skips the
    // first pair and returns "b.mod".
    if (list == nullptr) return {};
    std::string kind, file;
    const char* p = list;
    for (;;) {
        const char* comma = std::strchr(p, ',');
        // A kind with no comma after it has no file: nothing found.
        if (comma == nullptr) return {};
        kind.assign(p, comma);
        p = comma + 1;
        comma = std::strchr(p, ',');
        // The last file runs to the end of the list.
        file = comma != nullptr ? std::string(p, comma) : std::string(p);
        if (kind == "geometry") return file;
        if (comma == nullptr) return {};
        p = comma + 1;
    }
}

// One field of an OBJECT record: the label (matched as scanf matches its
// literal text; blanks in it match any white space), then one word of at
// most MaxRecordWord characters into word (the rest of a longer word is
// skipped) and the white space after it. False when it does not match.
bool ReadField(std::FILE* map, const char* label, char (&word)[QVGameObjs::MaxRecordWord + 1])
{
    char format[48];
    // Example: label "Scene:" gives the format "Scene: %1023s"; the empty label gives " %1023s",
    // which only skips white space before the word.
    std::snprintf(format, sizeof format, "%s %%%ds", label, QVGameObjs::MaxRecordWord);
    if (std::fscanf(map, format, word) != 1) return false;
    // Drops the rest of a word longer than the width, so it is not read as the next field.
    std::fscanf(map, "%*[^ \t\n\v\f\r]");
    // Leaves the stream at the next label's first character, as the next format's literal text
    // expects.
    std::fscanf(map, " ");
    return true;
}

// Exact, case-sensitive; any other word means no procedure.
enOBJECT_Procedure ProcedureOf(const char* word)
{
    if (std::strcmp(word, "Use") == 0) return enOBJ_PROCEDURE_USE;
    if (std::strcmp(word, "Apply") == 0) return enOBJ_PROCEDURE_APPLY;
    if (std::strcmp(word, "Drop") == 0) return enOBJ_PROCEDURE_DROP;
    return enOBJ_PROCEDURE_NONE;
}

std::unique_ptr<QVGameObject> ReadMaster(std::FILE* map)
{
    auto master = std::make_unique<QVGameObject>();
    master->type = enOBJ_OBJECT;
    master->level = 0;
    master->canYouPickMeUp = true;
    master->delta = 0.07f;
    char word[QVGameObjs::MaxRecordWord + 1];
    // The fields are tried in this fixed order; one that does not match keeps the member's
    // default.
    if (ReadField(map, "", word)) master->Name = qv_strdup(word);
    if (ReadField(map, "Scene:", word)) master->fileInfo = qv_strdup(word);
    if (ReadField(map, "InventoryFilename:", word)) master->InventoryFilename = qv_strdup(word);
    int size = 0;
    // %i takes a base prefix: "Size: 0x10" gives 16 and "Size: 010" gives 8.
    if (std::fscanf(map, "Size: %i", &size) == 1) master->InventorySize = size;
    // Skips the white space left after the number so the next label's literal text matches.
    std::fscanf(map, " ");
    float radius = 0.0f;
    if (std::fscanf(map, "GrabRadius: %f", &radius) == 1) master->grabRadius = radius;
    std::fscanf(map, " ");
    if (ReadField(map, "Procedure:", word)) master->procedure = ProcedureOf(word);
    return master;
}

}  // namespace

namespace {

// The serial the next object is given. Lifetime: the process (a serial is
// never given twice).
std::uint64_t nextObjectSerial = 0;

}  // namespace

// Pre-increment from 0, so the first serial is 1 and 0 never names an object.
QVGameObject::QVGameObject() : Serial(++nextObjectSerial) {}

QVGameObject::~QVGameObject()
{
    // A copy owns its actor and holds its model and materials, which leave
    // the engine when no one else holds them; a master's actor and
    // materials are its media loader's. Whatever held the actor (a
    // particle system hung on it, a ladder, an animation) lets go of it
    // first, at the gate.
    if (model != nullptr) QVActorHold::Free(pNode);
    // The actor goes before the holds let go of the model and materials it drew with.
    holds.LetGoAll();
    objectMedia.reset();
    delete[] CellName;
    delete[] Name;
    delete[] InventoryFilename;
    delete[] fileInfo;
}

QVGameObjs::~QVGameObjs() = default;

void QVGameObjs::SetTestServices(const QVGameObjsTestServices* services)
{
    // A null argument resets both hooks to null.
    g_services = services != nullptr ? *services : QVGameObjsTestServices{};
}

const QVGameObjsTestServices& QVGameObjs::TestServices() { return g_services; }

void QVGameObjs::Init()
{
    QVCallJournal::Write("QVGameObjs::Init");
    // The masters are read only where their actors can be hung.
    if (ObjectsRoot() == nullptr) return;
    // Only reached with an objects root, where master actors can be hung.
    Status.Print("Loading Master Objects");
    // The count is not checked: a missing file leaves masters empty, and the empty check below
    // then adds no task.
    ReadMasters("startup.map");
    Status.Print("Loading Master Objects: Done");
    // A second Init adds no second task.
    if (masters.empty() || scheduled) return;
    if (KrSched* sched = Scheduler(); sched != nullptr && krTheActorPhase != nullptr) {
        sched->insertFunc(krTheActorPhase, &QVGameObjs::Update, this, this, 1, 1, nullptr);
        scheduled = true;
    }
}

int QVGameObjs::ReadMasters(const char* mapFile)
{
    // Text mode: a CR LF line end reads as LF.
    std::FILE* map = mapFile != nullptr ? crt::fopen(mapFile, "r") : nullptr;
    // -1 tells a missing file apart from a file with no records.
    if (map == nullptr) return -1;
    const int count = ReadMasters(map);
    std::fclose(map);
    return count;
}

int QVGameObjs::ReadMasters(std::FILE* map)
{
    int count = 0;
    char word[MaxRecordWord + 1];
    // Width 1023 matches MaxRecordWord, so word cannot overflow.
    while (std::fscanf(map, " %1023s", word) == 1) {
        std::fscanf(map, "%*[^ \t\n\v\f\r]");
        // Any word whose first six letters are OBJECT in any case starts a record, so "object" and
        // "OBJECTS" do too.
        if (strncasecmp(word, "OBJECT", 6) != 0) continue;
        masters.push_back(ReadMaster(map));
        ++count;
    }
    // Ties the literal scan widths to the buffer size.
    static_assert(MaxRecordWord == 1023, "the scan widths above");
    return count;
}

void QVGameObjs::ClosingLevel()
{
    QVCallJournal::Write("QVGameObjs::ClosingLevel");
    // Coordinates are destroyed here rather than retired: they have no actor for anyone to hold.
    std::erase_if(objects, [](const auto& object) { return object->type == enOBJ_COORD; });
    // Objects survive the level change, only hidden; UpdateObjects shows them again when their
    // level is current.
    for (const auto& object : objects)
        if (object->pNode != nullptr) object->pNode->render_style = VX_RSTYLE_NONE;
}

void QVGameObjs::LoadingLevel()
{
    QVCallJournal::Write("QVGameObjs::LoadingLevel");
    // Read once here; objects created until the next call are stamped with this level.
    currentLevel = GameLevel::Current();
}

void QVGameObjs::ClearGameObjects()
{
    QVCallJournal::Write("QVGameObjs::ClearGameObjects");
    // Each entry is moved out to the leaving list; the clear then drops the emptied slots.
    for (auto& object : objects)
        Retire(std::move(object));
    objects.clear();
}

void QVGameObjs::Retire(std::unique_ptr<QVGameObject> object)
{
    // Only copies (those with their own model) are hidden and unlinked; records without an actor
    // are just moved.
    if (object->pNode != nullptr && object->model != nullptr) {
        object->pNode->render_style = VX_RSTYLE_NONE;
        QVActorHold::Unlink(object->pNode);
    }
    // Kept allocated until FreeLeaving or Destroy, so a pointer taken during this pass still
    // refers to a live object.
    leaving.push_back(std::move(object));
}

void QVGameObjs::FreeLeaving() { leaving.clear(); }

void QVGameObjs::Destroy()
{
    QVCallJournal::Write("QVGameObjs::Destroy");
    // The task goes first, so Update never runs over the lists being cleared.
    if (scheduled) {
        if (KrSched* sched = Scheduler(); sched != nullptr) sched->remove(this);
        scheduled = false;
    }
    // Copies, both live and leaving, are freed before the masters whose loaders own the materials
    // they were copied from.
    objects.clear();
    leaving.clear();
    masters.clear();
}

bool QVGameObjs::LoadMaster(QVGameObject* master)
{
    vx_actor* root = ObjectsRoot();
    auto loader = std::make_unique<QVMediaLoader>();
    // A media list whose files the engine refused (its failure names the
    // file) makes no master: no copy reads it again.
    const vx_uint32 failures = VxDiagFailureCount();
    const bool read =
        root != nullptr && loader->LoadMediaList(master->fileInfo, root) && VxDiagFailureCount() == failures;
    vx_actor** actors = read ? loader->GetActors() : nullptr;
    // The master's shape is the loader's second actor, so fewer than two actors make no master.
    if (actors == nullptr || loader->GetActorCount() < 2 || actors[1] == nullptr) {
        Status.Print("WARNING: Couldn't load the media of object %s", master->Name);
        VxWarning("Couldn't load the media of object %s", master->Name);
        return false;
    }
    master->pNode = actors[1];
    // The master is never shown: it is hidden and parked at ParkedAt.
    master->pNode->render_style = VX_RSTYLE_NONE;
    master->numMaterials = loader->GetMaterialCount();
    // Pointers only; the loader kept in objectMedia owns these materials.
    master->materials.assign(loader->GetMaterials(), loader->GetMaterials() + master->numMaterials);
    master->X = master->Y = master->Z = ParkedAt;
    Place(master->pNode, ParkedAt, ParkedAt, ParkedAt);
    // The loader lives as long as the master, keeping its actors and materials alive.
    master->objectMedia = std::move(loader);
    master->loaded = true;
    return true;
}

std::unique_ptr<QVGameObject> QVGameObjs::CopyOf(const QVGameObject* master)
{
    const std::string geometry = GeometryFile(master->fileInfo);
    // What fails with the copy's model names its file.
    const VxDiagFileScope reading(geometry.c_str());
    // Each copy loads the geometry again, so its faces can point at its own materials.
    vx_model* model = geometry.empty() ? nullptr : VxModelLoad(geometry.c_str());
    if (model == nullptr) {
        Status.Print("WARNING: Couldn't load the geometry of object %s", master->Name);
        VxWarning("Couldn't load the geometry of object %s", master->Name);
        return nullptr;
    }
    auto copy = std::make_unique<QVGameObject>();
    copy->Name = qv_strdup(master->Name);
    copy->CellName = qv_strdup(master->CellName);
    copy->fileInfo = qv_strdup(master->fileInfo);
    copy->InventoryFilename = qv_strdup(master->InventoryFilename);
    copy->InventorySize = master->InventorySize;
    copy->grabRadius = master->grabRadius;
    copy->procedure = master->procedure;
    copy->delta = master->delta;
    copy->canYouPickMeUp = true;
    copy->distToHero = -1.0f;
    copy->type = enOBJ_OBJECT;
    copy->model = model;
    for (vx_material* original : master->materials) {
        if (original == nullptr) continue;
        // Example: a master material "wood" is copied as "wood_copy"; one without identifier
        // becomes "_copy".
        const std::string name = std::string(original->identifier != nullptr ? original->identifier : "") + "_copy";
        vx_material* material = VxMaterialCopy(original, name.c_str());
        if (material == nullptr) continue;
        material->flags |= VX_MATF_LIGHT;
        // origAmbient keeps the copied ka before GlowBase overwrites it.
        copy->origAmbient.push_back(material->ka);
        // curAmbient starts at GlowBase, where UpdateObjects begins raising or lowering it.
        copy->curAmbient.push_back(GlowBase);
        material->ka = GlowBase;
        material->colour = CopyColour;
        for (int f = 0; f < model->nfaces; ++f)
            if (model->faces[f].material == original) model->faces[f].material = material;
        // Registered so the copied material leaves with the copy's holds.
        copy->holds.Register(material);
        copy->materials.push_back(material);
    }
    copy->numMaterials = static_cast<int>(copy->materials.size());
    // The player clicks an object by its faces: the engine would drop them
    // once the model is prepared.
    model->flags |= VX_MODF_UPDATEABLE;
    // Handed over, the model holds the materials its faces kept: the
    // master's borrowed ones, which may be the level's. A model the engine
    // refused makes no copy.
    if (!copy->holds.RegisterOrDrop(model)) {
        // With model cleared the copy's destructor skips freeing its actor, which was never made.
        copy->model = nullptr;
        return nullptr;
    }

    const vx_actor* shape = master->pNode;
    // The actor takes the master shape's type, render style and data and transform, but the copy's
    // own model.
    vx_actor* actor = VxActorAllocate(shape->type, nullptr);
    if (actor == nullptr) return nullptr;
    if (shape->identifier != nullptr) actor->identifier = VxResStrDup(actor, shape->identifier);
    actor->render_style = shape->render_style;
    actor->render_data = shape->render_data;
    actor->t = shape->t;
    actor->model = model;
    copy->pNode = actor;
    // Without an objects root the actor hangs in no tree.
    if (vx_actor* root = ObjectsRoot(); root != nullptr) VxActorAdd(root, actor);
    // The master's parked place, until CreateObject moves the copy.
    copy->X = master->X;
    copy->Y = master->Y;
    copy->Z = master->Z;
    return copy;
}

bool QVGameObjs::CreateObject(float x, float y, float z, const char* masterName)
{
    QVGameObject* master = FindMasterObj(masterName);
    // False for an unknown master, a master whose media fails, or a copy that cannot be built.
    if (master == nullptr) return false;
    if (!master->loaded && !LoadMaster(master)) return false;
    std::unique_ptr<QVGameObject> copy = CopyOf(master);
    if (copy == nullptr) return false;
    copy->level = currentLevel;
    // Shown at once; the next update pass hides it again if the player is beyond ShowDistance.
    copy->pNode->render_style = VX_RSTYLE_FACES;
    copy->X = x;
    copy->Y = y;
    copy->Z = z;
    Place(copy->pNode, x, y, z);
    objects.push_back(std::move(copy));
    return true;
}

bool QVGameObjs::CreateCoord(float x, float y, float z, const char* name, const char* cellName)
{
    // The literal cell name "NULL" means no cell.
    const char* cell = cellName != nullptr && std::strcmp(cellName, "NULL") != 0 ? cellName : nullptr;
    // An existing coordinate of that name (or an object of type both) is moved and given the new
    // cell instead of being duplicated; its level stays as it was.
    if (QVGameObject* found = FindGameObject(name, enOBJ_COORD); found != nullptr) {
        found->X = x;
        found->Y = y;
        found->Z = z;
        delete[] found->CellName;
        found->CellName = qv_strdup(cell);
        return true;
    }
    auto coord = MakeObject(enOBJ_COORD, currentLevel, x, y, z, name, cell);
    coord->canYouPickMeUp = false;
    coord->distToHero = -1.0f;
    coord->grabRadius = -1.0f;
    // -1 markers: a coordinate is never in pickup range and has no inventory size.
    coord->InventorySize = -1;
    objects.push_back(std::move(coord));
    return true;
}

void QVGameObjs::Update(void* objects)
{
    auto* self = static_cast<QVGameObjs*>(objects);
    const unsigned now = win32::timeGetTime();
    // Unsigned subtraction survives the millisecond counter wrapping: lastUpdate 0xFFFFFFF0 and
    // now 0x10 give 32.
    if (now - self->lastUpdate < UpdateIntervalMs) return;
    self->UpdateObjects();
    // Set only after a run, so the interval counts from the last run, not the last call.
    self->lastUpdate = now;
}

void QVGameObjs::UpdateObjects()
{
    KrVector3 hero;
    // No player, no update: distances and glow keep their last values.
    if (!PlayerPlace::Get(hero)) return;
    bool picked = false;
    vx_actor* lookedAt = nullptr;
    for (const auto& object : objects) {
        // Objects of other levels are neither measured nor shown.
        if (object->level != currentLevel) continue;
        const KrVector3 apart(hero.x - object->X, hero.y - object->Y, hero.z - object->Z);
        // Coordinates also get their distance, before the object-only steps below.
        object->distToHero = apart.approxLength();
        if (object->type != enOBJ_OBJECT || object->pNode == nullptr) continue;
        // Hidden beyond ShowDistance; its glow is not touched.
        if (object->distToHero > ShowDistance) {
            object->pNode->render_style = VX_RSTYLE_NONE;
            continue;
        }
        object->pNode->render_style = VX_RSTYLE_FACES;
        // Out of the view the pick could not find it: no pick for it, and
        // its glow stays as it is until it is seen again.
        if (!InView(object->pNode)) continue;
        // One pick serves every object of the pass: the view does not
        // change within it.
        if (!picked) {
            // Done lazily, so a pass with nothing in view makes no pick at all.
            vx_actor* root = ObjectsRoot();
            lookedAt = root != nullptr ? LookedAt(root) : nullptr;
            picked = true;
        }
        // The grabRadius of -1 given to coordinates, and any distance at or past the radius, never
        // glow.
        const bool glows = lookedAt == object->pNode && object->distToHero < object->grabRadius;
        for (std::size_t i = 0; i < object->materials.size(); ++i) {
            float& ambient = object->curAmbient[i];
            if (glows) {
                // Raised while at most GlowTop, so it may end one step above it; lowered while
                // above GlowBase, so it may end up to a step below it.
                if (ambient <= GlowTop) ambient += GlowStep;
            } else if (ambient > GlowBase) {
                ambient -= GlowStep;
            }
            // Written and pushed to the engine every pass, even when unchanged.
            object->materials[i]->ka = ambient;
            VxMaterialUpdate(object->materials[i], VX_MATERIAL_UPDATE_SURFACE);
        }
    }
}

std::ostream& QVGameObjs::SerializeTo(std::ostream& out)
{
    // Each object is written as "O type level x y z name cell " and the list ends with X, the
    // layout ReadObjects expects.
    QVCallJournal::Write("QVGameObjs::SerializeTo");
    // Whatever stream it is given, positions read back to the same float
    // and with a point, never a locale's comma.
    const std::locale previous = out.imbue(std::locale::classic());
    // max_digits10 (9 for float) is enough digits for the text to read back to the same float.
    const std::streamsize precision = out.precision(std::numeric_limits<float>::max_digits10);
    const std::ios::fmtflags flags = out.flags();
    // Cleared to the default notation, not fixed or scientific.
    out.unsetf(std::ios::floatfield);
    for (const auto& object : objects) {
        out << "O " << static_cast<int>(object->type) << ' ' << object->level << ' ' << object->X << ' ' << object->Y
            << ' ' << object->Z << ' ' << Word(object->Name) << ' ' << Word(object->CellName) << ' ';
    }
    out << 'X';
    // The caller's flags, precision and locale are restored in reverse order.
    out.flags(flags);
    out.precision(precision);
    out.imbue(previous);
    return out;
}

std::istream& QVGameObjs::SerializeFrom(std::istream& in)
{
    QVCallJournal::Write("QVGameObjs::SerializeFrom");
    ObjectList read;
    // The records are read into their own list first, then replace the live objects.
    ReadObjects(in, &read);
    ReplaceObjects(std::move(read));
    return in;
}

void QVGameObjs::TakeObjects(ObjectList read)
{
    QVCallJournal::Write("QVGameObjs::TakeObjects");
    ReplaceObjects(std::move(read));
}

void QVGameObjs::ReplaceObjects(ObjectList read)
{
    // Drops coordinates, hides objects and rereads the current level before the old objects are
    // retired.
    ClosingLevel();
    LoadingLevel();
    for (auto& object : objects)
        Retire(std::move(object));
    objects.clear();
    const int level = currentLevel;
    for (auto& record : read) {
        // An object whose master builds comes back as a copy of it in the
        // level it was saved in, shown only when that is the current one.
        if (record->type == enOBJ_OBJECT && FindMasterObj(record->Name) != nullptr) {
            // CreateObject stamps copies with currentLevel, so it is set to the saved level for
            // the call and restored after.
            currentLevel = record->level;
            const bool made = CreateObject(record->X, record->Y, record->Z, record->Name);
            currentLevel = level;
            if (made) {
                QVGameObject* object = objects.back().get();
                // The copy takes the saved cell name; the record, dropped after this pass of the
                // loop, takes the copy's old one with it.
                std::swap(object->CellName, record->CellName);
                // Kept but hidden when saved in another level.
                if (object->level != level) object->pNode->render_style = VX_RSTYLE_NONE;
                continue;
            }
        }
        // Coordinates and objects whose master is unknown or fails come back as plain records with
        // no actor.
        objects.push_back(std::move(record));
    }
}

bool QVGameObjs::ReadObjects(std::istream& in, ObjectList* objects)
{
    objects->clear();
    // A save that ends early (or holds something unreadable) stops here
    // instead of looping: only a complete entry is added.
    for (;;) {
        char mark = 0;
        // A stream that ends before X returns false, but the entries read so far stay in the list.
        if (!(in >> mark)) return false;
        if (mark == 'X') return true;
        int type = 0, level = 0;
        float x = 0, y = 0, z = 0;
        Word name, cell;
        if (!(in >> type >> level >> x >> y >> z >> name >> cell)) return false;
        // A type outside the enum's range fails the stream as unreadable input would.
        if (type < enOBJ_COORD || type > enOBJ_BOTH) {
            in.setstate(std::ios::failbit);
            return false;
        }
        objects->push_back(MakeObject(static_cast<enOBJECT_Type>(type), level, x, y, z, name, cell));
    }
}

QVGameObject* QVGameObjs::FindMasterObj(const char* name) const
{
    if (name == nullptr) return nullptr;
    // The first master of that exact name wins.
    for (const auto& master : masters)
        if (master->type == enOBJ_OBJECT && master->Name != nullptr && std::strcmp(master->Name, name) == 0)
            return master.get();
    return nullptr;
}

QVGameObject* QVGameObjs::FindGameObject(const char* name, enOBJECT_Type type) const
{
    if (name == nullptr) return nullptr;
    // An object of type both matches either requested type; the first match in list order is
    // returned.
    for (const auto& object : objects)
        if ((object->type == type || object->type == enOBJ_BOTH) && object->Name != nullptr &&
            std::strcmp(object->Name, name) == 0)
            return object.get();
    return nullptr;
}

QVGameObject* QVGameObjs::FindGameObjectByActor(const vx_actor* actor) const
{
    if (actor == nullptr) return nullptr;
    for (const auto& object : objects)
        if (object->type == enOBJ_OBJECT && object->pNode == actor) return object.get();
    return nullptr;
}

QVGameObject* QVGameObjs::FindGameObjectBySerial(std::uint64_t serial) const
{
    // A linear search; records rebuilt from a save get new serials, not their old ones.
    for (const auto& object : objects)
        if (object->Serial == serial) return object.get();
    return nullptr;
}

bool QVGameObjs::InPickupRange(const QVGameObject* object)
{
    // Uses the distance from the last update pass, not the player's current place.
    return object != nullptr && object->type == enOBJ_OBJECT && object->distToHero < object->grabRadius;
}

bool QVGameObjs::CanYouPickMeUp(const QVGameObject* object) { return object != nullptr && object->canYouPickMeUp; }

void QVGameObjs::SetPickMeUpState(QVGameObject* object, bool flag)
{
    if (object != nullptr) object->canYouPickMeUp = flag;
}

enOBJECT_Procedure QVGameObjs::GetProcedureType(const QVGameObject* object)
{
    return object != nullptr ? object->procedure : enOBJ_PROCEDURE_NONE;
}

bool QVGameObjs::PickUp(QVGameObject* object)
{
    // Refuses null, coordinates and objects marked as not pickable.
    if (object == nullptr || object->type != enOBJ_OBJECT || !object->canYouPickMeUp) return false;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        if (it->get() != object) continue;
        // Moved out before the erase so erasing does not destroy it; retired so it stays allocated
        // until FreeLeaving.
        std::unique_ptr<QVGameObject> taken = std::move(*it);
        objects.erase(it);
        Retire(std::move(taken));
        return true;
    }
    // An object not in the list, such as a master, is not picked up.
    return false;
}

const char* InventoryFileNameFromGameObjectName(const char* name)
{
    const QVGameObject* master = GameObjs.FindMasterObj(name);
    // Null for an unknown master or one without an inventory file.
    return master != nullptr ? master->InventoryFilename : nullptr;
}
