// The 3D forum (forum id 0): the engine actor tree the game shows - a root
// "Root" with the camera "camera", the groups "LensFlares" and "Globals",
// and under "Globals" the groups "Objects", "Creatures" and "Anims" - and
// the phase-5 task that renders it every pass into the host's back and
// depth buffers. The first pass of a level draws the whole frame without
// clearing; later passes clear, render while collecting the screen
// rectangles the render touched, and hand this pass's and the last pass's
// bounds to the stage's display surface.
//
// A 3D delegate links a framework actor to a node of that tree.
#pragma once

#include <cstdint>

#include "framework/KrDelegate.h"
#include "framework/KrForum.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrTransform.h"
#include "framework/math/KrVector.h"

struct vx_actor;
struct vx_model;
struct vx_material;
struct vx_order_table;
struct vx_matrix4;

// 0 draws nothing, 1 draws one whole frame (then becomes 2), 2 draws with
// dirty-rectangle tracking. The scene manager sets it.
extern std::int32_t kr3dRenderMode;

class Kr3dDelegate : public KrDelegate {
public:
    // Node kinds: 0 transform only, 1 camera, 2 light, 3 model, 4 bounds,
    // 5 clip plane; 6 and above an unnamed actor of type none.
    Kr3dDelegate(KrActor* owner, int kind);
    // Removes the node from its tree and frees it.
    ~Kr3dDelegate() override;

    // Links the child's node as the first child of this node.
    virtual void addChild(Kr3dDelegate* child);

    vx_actor* getNode() const { return node; }
    vx_actor* getVxActor() const override { return node; }

protected:
    vx_actor* node;
};

KrDelegate* kr3dCreateDelegate(KrActor* actor);

class Kr3dForum : public KrForum {
public:
    static constexpr int MaxDirtyRects = 16;

    Kr3dForum();
    ~Kr3dForum() override;

    // The forum as the 3D forum it is; null for any other forum.
    static Kr3dForum* fromForum(KrForum* forum) { return dynamic_cast<Kr3dForum*>(forum); }

    vx_actor* addDelegate(KrDelegate* parent, KrDelegate* child) override;
    virtual int setCameraTransform(const KrTransform& transform);
    virtual int getCameraTransform(KrTransform& transform);
    virtual int setCameraPosition(const KrVector3& position);
    virtual int getCameraPosition(KrVector3& position);
    virtual int setCameraRotation(const KrRotation& rotation);
    virtual int getCameraRotation(KrRotation& rotation);
    virtual int setCameraFocalDepth(float depth);
    virtual float getCameraFocalDepth();
    virtual int setCameraYon(float yon);
    virtual float getCameraYon();
    // 0.0 takes the stage's width / height (unchanged without a stage).
    virtual int setCameraAspect(float aspect);
    virtual float getCameraAspect();
    // 1 when the actor's delegate node is a camera, which becomes the
    // forum's camera; else 0.
    virtual int setCamera(KrActor* actor);

    // The render task (phase 5); data is the forum.
    static void render(void* forum);
    // The engine's render-bounds callback: grows the target forum's bounds.
    static void collectBounds(vx_actor* actor, vx_model* model, vx_material* material, vx_order_table* table,
                              std::uint8_t style, vx_matrix4* modelToScreen, std::int32_t bounds[4]);
    // Lights the prepared vertices of every actor of the subtree that has a
    // model and a material.
    static void lightSubtree(vx_actor* actor, vx_actor* world);

    KrVector2 origin;
    KrVector2 size;
    vx_actor* root;
    vx_actor* lensFlares;
    vx_actor* globals;
    vx_actor* objects;
    vx_actor* creatures;
    vx_actor* anims;
    vx_actor* camera;
    std::int32_t dirtyRects[MaxDirtyRects][4];
    std::int32_t dirtyCount;
    std::int32_t dirtyBounds[4];
    std::int32_t previousBounds[4];
};

KrForum* kr3dCreateForum();
// Registers the 3D and 2D forums' creators (forum ids 0 and 1), the 3D
// forum's viewport setter, and the animation-registry and scene-graph media
// types (0 and 1). The title's start-up calls it once.
void kr3dInstallForums();
// The 3D forum when it has been made (no creation), else null.
Kr3dForum* kr3dExistingForum();
