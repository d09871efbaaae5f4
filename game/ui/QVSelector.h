// What the player points at. The selector picks the nearest model face
// under a screen point with the engine's 2D scene pick, makes the
// selectable objects that scripts register glow while the view centre
// rests on them within reach, and tells the player's tick which actor a
// fresh click hit. One global instance, Selector, is initialised at the
// start of each level load and cleared as the level ends.
//
// Beside it live the crosshair-mode flag (whether picking and the pointer
// glyph are at the view centre or at the free mouse) and the cursor-clip
// helpers that the panels and the inventory use when they open and close.
#pragma once

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "game/base/LList.h"
#include "game/base/QVActorHold.h"
#include "platform/Win32Types.h"

class QvText;
struct vx_actor;
struct vx_material;
struct vx_model;
struct vx_pixelmap;

// What the nearest pick found. The model's name decides which faces count
// (see QVSelector::PickNearest); the distance is the hit's parameter along
// the pick ray, so nearer hits have smaller values.
struct QVPickRecord {
    QVActorHold actor;  // held; null when nothing was hit
    vx_model* model = nullptr;
    vx_material* material = nullptr;
    float x = 0.0f, y = 0.0f, z = 0.0f;  // hit point, in the model's frame
    float u = 0.0f, v = 0.0f;            // texture coordinates there
    std::int32_t face = 0;
    std::int32_t nearVertex = 0;  // passed through from the engine's face callback
    std::int32_t nearEdge = 0;
    float distance = FLT_MAX;
    QVActorHold testing;  // held: the actor whose model was tested last
};

// A registered selectable object: the vertex colours of its model as they
// were when it was registered, and the brightness its glow adds now.
struct QVSelectable {
    std::string name;
    // Held: null when no actor of that name exists, and once the actor
    // left the tree or was freed (it then glows no more).
    QVActorHold actor;
    std::vector<std::uint8_t> red, green, blue;
    float glow = 0.0f;
};

class QVSelector {
public:
    // Within this many units of the camera a selectable glows.
    static constexpr float GlowReach = 10.0f;
    // Added per pass while it glows; no more is added once the glow has
    // reached GlowLimit, so 150 is the most ever applied.
    static constexpr float GlowStep = 30.0f;
    static constexpr float GlowLimit = 160.0f;
    // The distance answered when a click hits nothing.
    static constexpr float NoHit = 10000.0f;
    // The camera's field of view (engine angle units) and aspect while a
    // pick runs.
    static constexpr std::uint16_t PickFieldOfView = 8190;
    static constexpr float PickAspect = 1.0f;

    QVSelector() = default;
    virtual ~QVSelector();
    QVSelector(const QVSelector&) = delete;
    QVSelector& operator=(const QVSelector&) = delete;

    // Makes the (empty) list when there is none, schedules the update in
    // the game-logic phase, and sets up the hidden "Object Selectable" hint
    // (made on the first call, reused after).
    void Init();
    // Unschedules the update and frees every entry and the list.
    void Clear();

    // A new entry at the head of the list for the actor of that name below
    // the scene's root, with its model's vertex colours saved.
    void RegisterSelectable(const char* name);

    // The nearest model face under (x, y), counted from the viewport's
    // origin, as camera shows the tree below root. Faces of models whose
    // names contain "qvImageGeometry", "portal", "flare" or "beam", and of
    // models marked as effects (the particles, QVModelHeader.h), never
    // count. The camera's field of view and aspect are changed for the
    // pick and put back.
    static QVPickRecord PickNearest(vx_actor* root, vx_actor* camera, const vx_pixelmap* viewport, int x, int y);

    // Called from the player's tick every pass: on a fresh left or right
    // press picks at the view centre (crosshair mode) or under the mouse
    // and returns the actor hit, with its distance from the camera;
    // otherwise (and when nothing is hit) null with the distance NoHit.
    vx_actor* PickObject(vx_actor* root, vx_actor* camera, float* distance);
    // Like PickObject, but answers the index of the hit face's vertex
    // nearest the hit point, or -1. Nothing in the game calls it.
    int PickVertex(vx_actor* root, vx_actor* camera, float* distance);

    // The update task (game-logic phase, every pass): the glow.
    static void Update(void* selector);

    // The pick point for a mouse position in window pixels: the position
    // scaled from the screen's size to the back buffer's (truncated), less
    // the back buffer's origin.
    static void MouseToPickPoint(const vx_pixelmap* back, const vx_pixelmap* screen, int mouseX, int mouseY, int& x,
                                 int& y);

    // The engine actor of a name below root, or null. The shell installs
    // the world's FindSelectableActor here; until it is, no name is found.
    using ActorFinder = vx_actor* (*)(vx_actor* root, const char* name);
    static void SetActorFinder(ActorFinder finder);
    static ActorFinder GetActorFinder();

    const LList<QVSelectable*>* GetList() const { return selectables; }
    std::int32_t GetCount() const { return count; }
    QvText* GetHint() const { return hint; }

private:
    // PickObject, the record of the pick into click.
    vx_actor* PickClick(vx_actor* root, vx_actor* camera, float* distance, QVPickRecord& click);
    LList<QVSelectable*>* selectables = nullptr;
    QvText* hint = nullptr;
    std::int32_t count = 0;
};

// The picking selector. Lifetime: the level (each level load clears it
// and initialises it again).
extern QVSelector levelSelector;

// The crosshair-mode flag: 1 (at start) while picking and the pointer
// glyph are at the view centre. Entering sets it, the display host's
// crosshair mode and the platform's relative mouse; leaving clears them
// and puts the system cursor at the back buffer's origin.
bool IsCrosshairMode();
void EnterCrosshairMode();
void LeaveCrosshairMode();

// The cursor clip: the current rectangle, a new one, and the active
// window's client area in screen coordinates.
void GetCursorClip(win32::RECT* rect);
void SetCursorClip(const win32::RECT* rect);
void ClipCursorToClient();
// The client area within a window rectangle: a border of half the width
// the frame adds on the left, right and bottom, and the rest of the added
// height (caption and top border) at the top.
win32::RECT ClientClipRect(const win32::RECT& window, int clientWidth, int clientHeight);
