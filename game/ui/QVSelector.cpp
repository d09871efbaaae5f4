/*
 * Picks the nearest model face under a point of the back buffer and makes registered selectables
 * glow. PickNearest narrows the camera lens and runs the engine's 2D scene pick: OnActor skips
 * unpickable models and hands the rest to a face pick, where OnFace keeps the hit with the
 * smallest ray parameter in one QVPickRecord. Update runs every pass as a scheduled task between
 * Init and Clear; it picks at the viewport origin and raises or restores each entry's vertex
 * colours through Light, starting from the colours RegisterSelectable saved. PickClick counts
 * button passes so that only a fresh press picks. The crosshair flag and cursor-clip helpers live
 * here too.
 */
#include "game/ui/QVSelector.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxPick.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QvText.h"
#include "game/media/QVDirectInput.h"
#include "game/media/QVModelHeader.h"
#include "platform/Input.h"
#include "platform/Window.h"

// The one instance behind the extern in the header; Init and Clear bound the life of its list and
// its update task.
QVSelector levelSelector;

namespace {

// Stays null until SetActorFinder installs one; while it is null, RegisterSelectable stores
// entries with no actor.
QVSelector::ActorFinder actorFinder = nullptr;

// Consecutive passes with the left and right button down; a pick happens
// on the pass one of them becomes 1.
std::int32_t leftPasses = 0;
// Both counters are shared by every QVSelector, since they live at file scope.
std::int32_t rightPasses = 0;

// Starts at 1, so picking begins at the view centre until LeaveCrosshairMode runs.
std::uint8_t crosshairMode = 1;

// Null both when there is no title and when the title has no scheduler; Init and Clear then leave
// scheduling alone.
KrSched* Scheduler() { return theTitle != nullptr ? theTitle->scheduler : nullptr; }

void CountPasses(std::int32_t& passes, bool down)
{
    // A released button resets to 0. A held one counts up and stops at INT32_MAX, so a very long
    // hold can never wrap back to 1 and pick again.
    if (!down)
        passes = 0;
    else if (passes < INT32_MAX)
        ++passes;
}

// Models that are never what the player points at: overlay pictures,
// portals between cells, lens flares, light beams and the models the game
// marks as effects (the particles).
bool Unpickable(const vx_model* model)
{
    // Effect models are tested first, so an effect whose name matches nothing below is still
    // skipped.
    if (IsEffectModel(model)) return true;
    const char* name = model != nullptr ? model->identifier : nullptr;
    if (name == nullptr) return false;
    // A plain, case-sensitive substring test anywhere in the identifier: "doorportal2" is skipped,
    // "Portal" is not.
    for (const char* part : {"qvImageGeometry", "portal", "flare", "beam"}) {
        if (std::strstr(name, part)) return true;
    }
    return false;
}

vx_int32 OnFace(vx_model* model, vx_material* material, const vx_vector3*, const vx_vector3*, vx_scalar t,
                vx_int32 face, vx_int32 nearVertex, vx_int32 nearEdge, const vx_vector3* hit, const vx_vector2* map,
                void* arg)
{
    auto* record = static_cast<QVPickRecord*>(arg);
    // Ties keep the earlier hit, because an equal t fails the strict less-than.
    if (!(t < record->distance)) return 0;
    // testing was set by OnActor just before this model's faces were tested, so the hit is
    // credited to that actor.
    record->actor = record->testing;
    record->model = model;
    record->material = material;
    record->x = hit->v[0];
    record->y = hit->v[1];
    record->z = hit->v[2];
    record->u = map->v[0];
    record->v = map->v[1];
    record->face = face;
    record->nearVertex = nearVertex;
    record->nearEdge = nearEdge;
    record->distance = t;
    return 0;
}

vx_int32 OnActor(vx_actor* actor, vx_model* model, vx_material* material, const vx_vector3* position,
                 const vx_vector3* direction, vx_scalar tNear, vx_scalar tFar, void* arg)
{
    auto* record = static_cast<QVPickRecord*>(arg);
    record->testing = actor;
    // Unpickable models are skipped, but testing is still moved to their actor; only OnFace can
    // change actor.
    if (!Unpickable(model)) VxModelPick2D(model, material, position, direction, tNear, tFar, OnFace, arg);
    return 0;
}

// The world-space distance from the camera to the hit point of a record
// with a hit actor. "World" is the pick's root, whose own placement the
// pick does not apply either.
float CameraDistance(vx_actor* root, vx_actor* camera, const QVPickRecord& record)
{
    vx_matrix34 toWorld;
    // The hit point is in the model's frame, so it is carried to root's frame first.
    VxActorToRoot(record.actor, root, &toWorld);
    vx_vector3 local{{record.x, record.y, record.z}};
    vx_vector3 hit;
    VxMatrix34ApplyP(&hit, &local, &toWorld);
    vx_matrix34 cameraToWorld;
    VxActorToRoot(camera, root, &cameraToWorld);
    // Row 3 of the camera's root-relative matrix is taken as its position, so this is a plain
    // Euclidean distance in root's frame.
    const float dx = hit.v[0] - cameraToWorld.m[3][0];
    const float dy = hit.v[1] - cameraToWorld.m[3][1];
    const float dz = hit.v[2] - cameraToWorld.m[3][2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

std::uint8_t Brightened(std::uint8_t saved, float glow)
{
    // The glow is added in floating point, then truncated and clamped. For example, saved 200 with
    // glow 90 gives 290, which becomes 255; a negative result becomes 0.
    const float value = std::trunc(float(saved) + glow);
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

// Sets the model's vertex colours to the saved ones plus glow (0 puts
// them back) and rebuilds the model.
void Light(QVSelectable& entry, float glow)
{
    vx_model* model = entry.actor->model;
    // A model whose arrays the engine has already dropped cannot change
    // colour, and updating it would only report a failure.
    if (model == nullptr || model->vertices == nullptr || model->faces == nullptr || entry.red.empty()) return;
    // Only as many vertices as both the model and the saved colours cover are written, in case the
    // vertex count changed after registration.
    const std::size_t n = std::min<std::size_t>(model->nvertices, entry.red.size());
    for (std::size_t i = 0; i < n; ++i) {
        vx_vertex& vertex = model->vertices[i];
        vertex.red = Brightened(entry.red[i], glow);
        vertex.grn = Brightened(entry.green[i], glow);
        vertex.blu = Brightened(entry.blue[i], glow);
    }
    // Without this update the prepared model would keep showing the old colours.
    VxModelUpdate(model, VX_MODEL_UPDATE_ALL);  // colours feed the prepared model
}

}  // namespace

// ---- selector ----

QVSelector::~QVSelector()
{
    // The list and its entries go first; the hint survives Clear and is freed only here.
    Clear();
    delete hint;
}

void QVSelector::SetActorFinder(ActorFinder finder) { actorFinder = finder; }

QVSelector::ActorFinder QVSelector::GetActorFinder() { return actorFinder; }

void QVSelector::Init()
{
    QVCallJournal::Write("QVSelector::Init");
    if (selectables == nullptr) {
        selectables = new LList<QVSelectable*>;
        count = 0;
    }
    // Without an actor phase no task is inserted, and the glow never runs.
    if (KrSched* scheduler = Scheduler(); scheduler != nullptr && krTheActorPhase != nullptr) {
        // One update task however often Init runs without a Clear.
        scheduler->remove(this);
        scheduler->insertFunc(krTheActorPhase, &QVSelector::Update, this, this, 1, 1, "QVSelector::Update");
    }
    // One hint for the game: each level used to make a new one and leave
    // the old one behind.
    if (hint == nullptr) hint = new QvText;
    // Position, text, colour and hidden state are set again on every Init, even when the hint is
    // reused.
    hint->SetPosition(0.3f, 0.6f);
    hint->SetText("Object Selectable");
    hint->SetColor(255, 255, 255);
    hint->Show(false);
}

void QVSelector::Clear()
{
    QVCallJournal::Write("QVSelector::Clear");
    // With no list there is nothing to free, and the scheduler is not touched.
    if (selectables == nullptr) return;
    // The task is removed before the entries are deleted. Update also returns early once
    // selectables is null.
    if (KrSched* scheduler = Scheduler(); scheduler != nullptr) scheduler->remove(this);
    for (auto* cell = selectables->GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
        delete cell->GetItem();
    delete selectables;
    selectables = nullptr;
    count = 0;
}

void QVSelector::RegisterSelectable(const char* name)
{
    if (name == nullptr) return;
    // Registering before Init still works: the list is made here, but no update task is scheduled.
    if (selectables == nullptr) selectables = new LList<QVSelectable*>;
    auto* entry = new QVSelectable;
    entry->name = name;
    vx_actor* root = krHostRoot();
    // An entry is added even when no actor is found, and it counts toward count; Update skips it.
    entry->actor = actorFinder != nullptr && root != nullptr ? actorFinder(root, name) : nullptr;
    if (entry->actor != nullptr && entry->actor->model != nullptr && entry->actor->model->vertices != nullptr) {
        vx_model* model = entry->actor->model;
        // The glow updates the model again and again; without this flag
        // the engine would drop its vertices and faces at the first update,
        // leaving nothing to restore the colours to and nothing to pick.
        model->flags |= VX_MODF_UPDATEABLE;
        // The three colour arrays are filled in step, one value per vertex, so Light can index
        // them together.
        for (int i = 0; i < model->nvertices; ++i) {
            entry->red.push_back(model->vertices[i].red);
            entry->green.push_back(model->vertices[i].grn);
            entry->blue.push_back(model->vertices[i].blu);
        }
    }
    ++count;
    selectables->AddAtHead(entry);
}

QVPickRecord QVSelector::PickNearest(vx_actor* root, vx_actor* camera, const vx_pixelmap* viewport, int x, int y)
{
    QVPickRecord record;
    // An empty record has a null actor and FLT_MAX distance, which callers read as no hit.
    if (root == nullptr || camera == nullptr || viewport == nullptr) return record;
    auto* lens = static_cast<vx_camera*>(camera->type_data);
    if (lens == nullptr) return record;
    const vx_angle fieldOfView = lens->field_of_view;
    const vx_scalar aspect = lens->aspect;
    // The lens is changed only for the pick and restored right after. The record returned is the
    // only result of the pick.
    lens->field_of_view = PickFieldOfView;
    lens->aspect = PickAspect;
    VxScenePick2D(root, camera, viewport, x, y, OnActor, &record);
    lens->field_of_view = fieldOfView;
    lens->aspect = aspect;
    return record;
}

void QVSelector::MouseToPickPoint(const vx_pixelmap* back, const vx_pixelmap* screen, int mouseX, int mouseY, int& x,
                                  int& y)
{
    // A screen with no size yet falls back to the back buffer's size, and the max below guards
    // against a divisor of 0.
    const std::int64_t screenWidth = screen->width > 0 ? screen->width : back->width;
    const std::int64_t screenHeight = screen->height > 0 ? screen->height : back->height;
    // The product is formed in 64 bits before dividing. For example, back width 640, screen width
    // 1280, mouseX 1000 and origin_x 320 give 1000*640/1280 - 320 = 180.
    x = static_cast<int>(std::int64_t(mouseX) * back->width / std::max<std::int64_t>(screenWidth, 1)) - back->origin_x;
    y = static_cast<int>(std::int64_t(mouseY) * back->height / std::max<std::int64_t>(screenHeight, 1)) -
        back->origin_y;
}

vx_actor* QVSelector::PickObject(vx_actor* root, vx_actor* camera, float* distance)
{
    // The record is local and dropped, so only the actor and distance reach the caller.
    QVPickRecord click;
    return PickClick(root, camera, distance, click);
}

vx_actor* QVSelector::PickClick(vx_actor* root, vx_actor* camera, float* distance, QVPickRecord& click)
{
    // The distance is set to NoHit before any early return, so every null answer comes with NoHit.
    if (distance != nullptr) *distance = NoHit;
    int dx = 0, dy = 0, buttons = 0;
    krHostGetMouseDelta(dx, dy, buttons);
    // Bit 0 is counted as the left button and bit 1 as the right. The counters advance on every
    // call, even on passes that do not pick.
    CountPasses(leftPasses, (buttons & 1) != 0);
    CountPasses(rightPasses, (buttons & 2) != 0);
    if (leftPasses != 1 && rightPasses != 1) return nullptr;

    vx_pixelmap* back = krHostBackBuffer();
    vx_pixelmap* screen = krHostScreen();
    if (back == nullptr || screen == nullptr) return nullptr;
    // In crosshair mode the point stays at (0, 0), the viewport origin, which is the same point
    // Update uses.
    int x = 0, y = 0;
    if (!IsCrosshairMode()) {
        int mouseX = 0, mouseY = 0;
        krHostGetMousePos(mouseX, mouseY);
        MouseToPickPoint(back, screen, mouseX, mouseY, x, y);
    }
    click = PickNearest(root, camera, back, x, y);
    if (click.actor == nullptr) return nullptr;
    if (distance != nullptr) *distance = CameraDistance(root, camera, click);
    return click.actor;
}

int QVSelector::PickVertex(vx_actor* root, vx_actor* camera, float* distance)
{
    QVPickRecord click;
    if (PickClick(root, camera, distance, click) == nullptr) return -1;
    const vx_model* model = click.model;
    // A face index outside the model's face count gives -1 instead of indexing faces.
    if (model == nullptr || click.face < 0 || click.face >= model->nfaces) return -1;
    const vx_face& face = model->faces[click.face];
    int nearest = -1;
    float best = FLT_MAX;
    // Vertex indices past the model's vertex count are skipped; if every index is skipped the
    // answer stays -1.
    for (vx_uint16 index : face.vertices) {
        if (index >= model->nvertices) continue;
        const vx_vector3& p = model->vertices[index].p;
        const float dx = p.v[0] - click.x, dy = p.v[1] - click.y, dz = p.v[2] - click.z;
        const float squared = dx * dx + dy * dy + dz * dz;
        if (squared < best) {
            best = squared;
            nearest = index;
        }
    }
    return nearest;
}

void QVSelector::Update(void* data)
{
    auto* self = static_cast<QVSelector*>(data);
    if (self == nullptr || self->selectables == nullptr) return;
    vx_actor* root = krHostRoot();
    // The camera is looked up by the name "camera" on every pass; without it the glow does
    // nothing.
    vx_actor* camera = root != nullptr ? VxActorSearch(root, "camera") : nullptr;
    if (camera == nullptr) return;
    const QVPickRecord record = PickNearest(root, camera, krHostBackBuffer(), 0, 0);
    const float distance = record.actor != nullptr ? CameraDistance(root, camera, record) : NoHit;
    for (auto* cell = self->selectables->GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
        QVSelectable& entry = *cell->GetItem();
        if (entry.actor == nullptr) continue;
        // Only the actor nearest the view centre, and nearer than GlowReach, glows; every other
        // glowing entry is reset to its saved colours.
        if (record.actor != nullptr && entry.actor == record.actor && distance < GlowReach) {
            if (entry.glow < GlowLimit) {
                // The glow applied is the value before the step is added. The sequence is 0, 30,
                // ... 150, and then glow reaches 180, which stops further brightening.
                Light(entry, entry.glow);
                entry.glow += GlowStep;
            }
        } else if (entry.glow != 0.0f) {
            Light(entry, 0.0f);
            entry.glow = 0.0f;
        }
    }
    // The hint is hidden on every pass; nothing here shows it.
    if (self->hint != nullptr) self->hint->Show(false);
}

// ---- crosshair mode ----

bool IsCrosshairMode() { return crosshairMode != 0; }

// The pointer and the view change hands: the movement made for the one
// (a move to click the carousel, a turn under way) is not the other's.
void EnterCrosshairMode()
{
    crosshairMode = 1;
    krHostSetCrosshairMode(1);
    platform::input::SetRelativeMouse(true);
    // Motion collected before the switch is discarded so it is not applied in the new mode.
    processDirectInput.DiscardMotion();
}

void LeaveCrosshairMode()
{
    crosshairMode = 0;
    krHostSetCrosshairMode(0);
    platform::input::SetRelativeMouse(false);
    processDirectInput.DiscardMotion();
    // With no back buffer the cursor is left where it is.
    if (const vx_pixelmap* back = krHostBackBuffer(); back != nullptr)
        win32::SetCursorPos(back->origin_x, back->origin_y);
}

// ---- cursor clip ----

void GetCursorClip(win32::RECT* rect) { win32::GetClipCursor(rect); }

// A null rect is passed straight through to ClipCursor.
void SetCursorClip(const win32::RECT* rect) { win32::ClipCursor(rect); }

win32::RECT ClientClipRect(const win32::RECT& window, int clientWidth, int clientHeight)
{
    // Half the added width is taken as the side border, and whatever height remains is the top.
    // For example, a window 810×630 with a client of 800×600 gives border 5 and caption 25, so the
    // result is {left+5, top+25, right-5, bottom-5}.
    const int border = ((window.right - window.left) - clientWidth) / 2;
    const int caption = (window.bottom - window.top) - clientHeight - border;
    return win32::RECT{window.left + border, window.top + caption, window.right - border, window.bottom - border};
}

void ClipCursorToClient()
{
    win32::HWND window = win32::GetActiveWindow();
    // With no active window, or if either rectangle query fails, the current clip is left
    // unchanged.
    if (window == nullptr) return;
    win32::RECT frame{}, client{};
    if (!win32::GetWindowRect(window, &frame) || !win32::GetClientRect(window, &client)) return;
    const win32::RECT clip = ClientClipRect(frame, client.right - client.left, client.bottom - client.top);
    win32::ClipCursor(&clip);
}
