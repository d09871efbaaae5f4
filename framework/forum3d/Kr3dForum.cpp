/*
 * Builds and owns a 3D scene graph of engine actors: a root with a camera and Globals and
 * LensFlares groups, with Objects, Creatures and Anims under Globals. It attaches delegate nodes
 * under a parent delegate's node or under the root. Camera setters and getters work directly on
 * the camera actor's transform and camera record. Rendering runs as a stage draw task; depending
 * on kr3dRenderMode it draws once unbounded, or clears and draws each pass while an engine bounds
 * callback collects screen rectangles into the forum. File-level pointers name the living forum
 * and the forum being collected into.
 */
#include "framework/forum3d/Kr3dForum.h"

#include <cstring>
#include <initializer_list>

#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxEnable.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxSceneRender.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrActor.h"
#include "framework/KrLoad.h"
#include "framework/KrTrace.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/display/KrStage.h"
#include "framework/forum3d/Kr2dForum.h"
#include "framework/forum3d/Kr3dMediaRef.h"
#include "framework/forum3d/Kr3dModelActor.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "framework/forum3d/Kr3dWorldServices.h"

// Render mode read by render: 0 draws nothing, 1 draws once without collecting bounds and then
// becomes 2, and 2 clears, draws and collects bounds on every pass.
std::int32_t kr3dRenderMode = 0;

namespace {

constexpr const char* kForumSource = "...\\parts\\forums\\vxengine\\vx3dfrm";
constexpr const char* kDelegateSource = "...\\parts\\delegs\\vxengine\\vx3dd";

// Evaluates expr once and reports failure with the line where the macro is used; execution
// continues, so callers test the value again.
#define KR3D_ASSERT(source, expr, text) ((expr) ? (void)0 : krAssertFailed(source, __LINE__, text))

Kr3dForum* g_collectorTarget = nullptr;
// Set by each constructed forum and cleared by its destructor; render draws only when its task's
// forum is this one.
Kr3dForum* g_forum = nullptr;

// The camera record lives in the actor's type-data word, so this is null for a missing camera.
vx_camera* cameraData(vx_actor* camera) { return camera ? static_cast<vx_camera*>(camera->type_data) : nullptr; }

vx_actor* group(const char* identifier)
{
    vx_actor* actor = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    if (actor) {
        actor->identifier = const_cast<char*>(identifier);
        actor->t.type = VX_TRANSFORM_MATRIX34;
    }
    return actor;
}

// Takes the pointer by reference and nulls it, so a second call on the same member does nothing.
void unlinkAndFree(vx_actor*& actor)
{
    if (!actor) return;
    if (actor->parent) VxActorRemove(actor);
    actor->identifier = nullptr;  // a static text, not the engine's
    VxActorFree(actor);
    actor = nullptr;
}

// Widens a {left, top, right, bottom} rectangle to cover bounds, exactly as in the 2D forum.
void grow(std::int32_t target[4], const std::int32_t bounds[4])
{
    if (bounds[0] < target[0]) target[0] = bounds[0];
    if (bounds[1] < target[1]) target[1] = bounds[1];
    if (bounds[2] > target[2]) target[2] = bounds[2];
    if (bounds[3] > target[3]) target[3] = bounds[3];
}

KrDisplaySurface* stageSurface()
{
    auto* stage = dynamic_cast<KrWindowStage*>(theStage);
    return stage ? &stage->surface : nullptr;
}

}  // namespace

// Delegates.

Kr3dDelegate::Kr3dDelegate(KrActor* owner, int kind) : KrDelegate(owner), node(nullptr)
{
    // The engine reads the camera, light, bounds or clip-plane record of
    // those kinds from the type-data word, so they get the engine's default
    // records there; only the transform node carries the delegate.
    struct Kind {
        vx_uint8 type;
        const char* identifier;
    };
    static const Kind kinds[] = {
        {VX_ACTOR_NONE, "Transforms(delegate)"},       {VX_ACTOR_CAMERA, "Cameras(delegate)"},
        {VX_ACTOR_LIGHT, "Lights(delegate)"},          {VX_ACTOR_MODEL, "Geometry(delegate)"},
        {VX_ACTOR_BOUNDS, "Bounding Box's(delegate)"}, {VX_ACTOR_CLIP_PLANE, "Clipping Plane's(delegate)"},
    };
    // Kinds 0 to 5 index the table; kind 3, for example, makes a model node named
    // "Geometry(delegate)" with null type data.
    if (kind >= 0 && kind < 6) {
        node = VxActorAllocate(kinds[kind].type, kinds[kind].type == VX_ACTOR_NONE ? this : nullptr);
        if (node) node->identifier = const_cast<char*>(kinds[kind].identifier);
    } else {
        node = VxActorAllocate(VX_ACTOR_NONE, this);
    }
    if (!node) {
        krTrace("Kr3dDelegate::Error--could not create delegate node.\n");
        return;
    }
    node->t.type = VX_TRANSFORM_MATRIX34;
    // Starts every node as a 3×4 matrix holding the identity transform.
    kr3dSetTransform(this, KrTransform::identity());
}

Kr3dDelegate::~Kr3dDelegate()
{
    if (node) {
        if (node->parent) VxActorRemove(node);
        // The identifier points at a static table text, so it is detached before the engine frees
        // the actor.
        node->identifier = nullptr;
        VxActorFree(node);
        node = nullptr;
    }
}

void Kr3dDelegate::addChild(Kr3dDelegate* child)
{
    KR3D_ASSERT(kDelegateSource, node, "root");
    KR3D_ASSERT(kDelegateSource, child, "child");
    if (!node || !child) return;
    KR3D_ASSERT(kDelegateSource, child->node, "childRoot");
    if (!child->node) return;
    // The child's node goes under this delegate's node; a missing root or child is reported and
    // skipped.
    VxActorAdd(node, child->node);
}

KrDelegate* kr3dCreateDelegate(KrActor* actor) { return new Kr3dDelegate(actor, 0); }

// The forum.

Kr3dForum::Kr3dForum()
    : origin(),
      size(),
      root(nullptr),
      lensFlares(nullptr),
      globals(nullptr),
      objects(nullptr),
      creatures(nullptr),
      anims(nullptr),
      camera(nullptr),
      dirtyRects{},
      dirtyCount(0),
      dirtyBounds{},
      previousBounds{}
{
    root = group("Root");
    // The host gets the root even if allocating it failed and it is null.
    krHostSetRoot(reinterpret_cast<vx_object*>(root));
    camera = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
    if (camera) {
        camera->identifier = const_cast<char*>("camera");
        if (root) VxActorAdd(root, camera);
        // An aspect of 0 asks setCameraAspect to derive one from the stage size.
        setCameraAspect(0.0f);
        camera->t.type = VX_TRANSFORM_TRANSLATION;
        camera->t.t.translate.t = {0.0f, 0.0f, 3.0f};
    }
    // The root becomes the engine's environment only if it was allocated.
    if (root) VxEnvironmentSet(root);
    globals = group("Globals");
    lensFlares = group("LensFlares");
    if (root && globals) VxActorAdd(root, globals);
    if (root && lensFlares) VxActorAdd(root, lensFlares);
    objects = group("Objects");
    creatures = group("Creatures");
    anims = group("Anims");
    // Objects, Creatures and Anims hang under Globals, so rendering Globals draws all three.
    for (vx_actor* child : {objects, creatures, anims})
        if (globals && child) VxActorAdd(globals, child);
    dirtyCount = 0;
    g_forum = this;
    kr3dInstallModelActorHelpers();
    // The draw task is added only for a window stage; any other stage leaves the forum unrendered.
    if (auto* stage = dynamic_cast<KrWindowStage*>(theStage)) stage->insertDrawTask(&Kr3dForum::render, this);
}

Kr3dForum::~Kr3dForum()
{
    if (g_collectorTarget == this) g_collectorTarget = nullptr;
    if (g_forum == this) g_forum = nullptr;
    // Model-actor helpers installed by the constructor are cleared, so nothing calls back into a
    // deleted forum.
    kr3dSetModelActorHelpers(nullptr);
    unlinkAndFree(lensFlares);
    unlinkAndFree(objects);
    unlinkAndFree(creatures);
    unlinkAndFree(anims);
    unlinkAndFree(globals);
    // The root and the camera stay: the host and the game's camera keep
    // pointing at them.
}

vx_actor* Kr3dForum::addDelegate(KrDelegate* parent, KrDelegate* child)
{
    KR3D_ASSERT(kForumSource, child, "c");
    auto* c = dynamic_cast<Kr3dDelegate*>(child);
    if (!c) return nullptr;
    // With a 3D parent the child goes under the parent's node and that node is answered; with a
    // null or non-3D parent it goes under the root.
    if (auto* p = dynamic_cast<Kr3dDelegate*>(parent)) {
        p->addChild(c);
        return c->getNode();
    }
    KR3D_ASSERT(kForumSource, c->getNode(), "childRoot");
    if (!c->getNode() || !root) return nullptr;
    return VxActorAdd(root, c->getNode());
}

int Kr3dForum::setCameraTransform(const KrTransform& transform)
{
    // Camera setters and getters answer 0 on success and 1 when there is no camera.
    if (!camera) return 1;
    camera->t.type = VX_TRANSFORM_MATRIX34;
    std::memcpy(camera->t.t.mat.m, transform.m, sizeof transform.m);
    return 0;
}

int Kr3dForum::getCameraTransform(KrTransform& transform)
{
    if (!camera) return 1;
    vx_matrix34 m;
    VxTransformToMatrix34(&m, &camera->t);
    std::memcpy(transform.m, m.m, sizeof transform.m);
    return 0;
}

int Kr3dForum::setCameraPosition(const KrVector3& position)
{
    if (!camera) return 1;
    // An identity camera becomes a translation; any other transform type is kept and only row 3 of
    // the matrix words is written.
    if (camera->t.type == VX_TRANSFORM_IDENTITY) camera->t.type = VX_TRANSFORM_TRANSLATION;
    camera->t.t.mat.m[3][0] = position.x;
    camera->t.t.mat.m[3][1] = position.y;
    camera->t.t.mat.m[3][2] = position.z;
    return 0;
}

int Kr3dForum::getCameraPosition(KrVector3& position)
{
    if (!camera) return 1;
    // An identity camera reports the origin whatever its matrix words hold.
    if (camera->t.type == VX_TRANSFORM_IDENTITY)
        position.setValue(0, 0, 0);
    else
        position.setValue(camera->t.t.mat.m[3][0], camera->t.t.mat.m[3][1], camera->t.t.mat.m[3][2]);
    return 0;
}

int Kr3dForum::setCameraRotation(const KrRotation& rotation)
{
    if (!camera) return 1;
    // An identity camera has its translation row zeroed before becoming a matrix, so the rotation
    // is about the origin.
    if (camera->t.type == VX_TRANSFORM_IDENTITY) {
        camera->t.t.mat.m[3][0] = camera->t.t.mat.m[3][1] = camera->t.t.mat.m[3][2] = 0;
    }
    camera->t.type = VX_TRANSFORM_MATRIX34;
    KrTransform t = KrTransform::identity();
    t.setRotate(rotation);
    // Only the upper 3×3 is replaced; the translation row in row 3 is kept.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            camera->t.t.mat.m[row][col] = t.m[row][col];
    return 0;
}

int Kr3dForum::getCameraRotation(KrRotation& rotation)
{
    if (!camera) return 1;
    // Reads the upper 3×3 words whatever the transform type, so the value read depends on how the
    // camera was last set.
    KrTransform t = KrTransform::identity();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            t.m[row][col] = camera->t.t.mat.m[row][col];
    rotation.setValue(t);
    return 0;
}

int Kr3dForum::setCameraFocalDepth(float depth)
{
    vx_camera* c = cameraData(camera);
    if (!c) return 1;
    const double y = c->yon_z;
    // Sets hither to y·d/(2y − d): yon 100 and depth 50 give hither 100·50/150 ≈ 33.3; depth equal
    // to twice the yon leaves hither unchanged.
    const double divisor = 2.0 * y - depth;
    if (divisor != 0.0) c->hither_z = static_cast<vx_scalar>(y * depth / divisor);
    return 0;
}

float Kr3dForum::getCameraFocalDepth()
{
    vx_camera* c = cameraData(camera);
    if (!c || c->yon_z + c->hither_z == 0.0f) return 0.0f;
    // The inverse of setCameraFocalDepth: hither 33.3 and yon 100 give 2·33.3·100/133.3 = 50.
    return 2.0f * c->hither_z * c->yon_z / (c->yon_z + c->hither_z);
}

int Kr3dForum::setCameraYon(float yon)
{
    vx_camera* c = cameraData(camera);
    if (!c) return 1;
    c->yon_z = yon;
    return 0;
}

float Kr3dForum::getCameraYon()
{
    vx_camera* c = cameraData(camera);
    return c ? c->yon_z : 0.0f;
}

int Kr3dForum::setCameraAspect(float aspect)
{
    vx_camera* c = cameraData(camera);
    if (!c) return 1;
    if (aspect == 0.0f) {
        // Without a stage, or with a zero height, the aspect stays as it was yet success is
        // answered.
        if (!theStage) return 0;
        int width = 0, height = 0;
        theStage->getSize(width, height);
        if (height == 0) return 0;
        // Example: a 640 by 480 stage gives 640/480 ≈ 1.333.
        aspect = static_cast<float>(width) / static_cast<float>(height);
    }
    c->aspect = aspect;
    return 0;
}

float Kr3dForum::getCameraAspect()
{
    vx_camera* c = cameraData(camera);
    return c ? c->aspect : 0.0f;
}

// Unlike the other camera setters, answers 1 when the camera changed and 0 when the actor has no
// camera node.
int Kr3dForum::setCamera(KrActor* actor)
{
    auto* d = actor ? dynamic_cast<Kr3dDelegate*>(actor->getDelegate()) : nullptr;
    if (!d || !d->getNode() || d->getNode()->type != VX_ACTOR_CAMERA) return 0;
    // The forum's own camera stays in the scene; only the one rendered from changes.
    camera = d->getNode();
    return 1;
}

void Kr3dForum::collectBounds(vx_actor*, vx_model*, vx_material*, vx_order_table*, std::uint8_t, vx_matrix4*,
                              std::int32_t bounds[4])
{
    Kr3dForum* f = g_collectorTarget;
    if (!f || !bounds) return;
    // Bounds are taken as the engine passes them, already in screen coordinates, and merged as in
    // the 2D forum.
    grow(f->dirtyBounds, bounds);
    if (f->dirtyCount < MaxDirtyRects) {
        std::memcpy(f->dirtyRects[f->dirtyCount], bounds, sizeof f->dirtyRects[0]);
        ++f->dirtyCount;
    } else {
        grow(f->dirtyRects[MaxDirtyRects - 1], bounds);
    }
}

void Kr3dForum::render(void* data)
{
    auto* f = static_cast<Kr3dForum*>(data);
    // The task outlives a deleted forum in the scheduler (its tag is the
    // stage's): only the living forum renders.
    if (f != g_forum) return;
    const Kr3dWorldServices& world = kr3dWorldServices();
    vx_actor* cell = world.getCurrentCell ? world.getCurrentCell() : nullptr;
    // In mode 0 nothing is drawn and no bounds change.
    if (kr3dRenderMode == 0 || !f) return;
    vx_pixelmap* back = krHostBackBuffer();
    vx_pixelmap* depth = krHostDepthBuffer();
    if (!back || !depth) return;
    // Mode 1 draws without clearing buffers or collecting bounds, then switches itself to 2 for
    // later passes.
    if (kr3dRenderMode == 1) {
        if (cell && world.renderPortal)
            world.renderPortal(cell, back, depth, f->camera, f->root, 0);
        else
            VxZbSceneRender(f->root, f->camera, back, depth);
        kr3dRenderMode = 2;
        return;
    }
    vx_render_bounds_cbfn previous = VxZbSetRenderBoundsCallback(&Kr3dForum::collectBounds);
    std::memcpy(f->previousBounds, f->dirtyBounds, sizeof f->dirtyBounds);
    // The union starts from a fixed box rather than empty, so grow can only widen it and the
    // reported area always includes that box.
    f->dirtyCount = 0;
    f->dirtyBounds[0] = 100;
    f->dirtyBounds[1] = 100;
    f->dirtyBounds[2] = 400;
    f->dirtyBounds[3] = 400;
    // Target set before any rendering call, so every bounds callback in this pass lands in this
    // forum.
    g_collectorTarget = f;
    if (world.renderLensFlares) world.renderLensFlares();
    VxPixelmapFill(back, 0);
    VxPixelmapFill(depth, 0xFFFFFFFF);
    // The portal renderer is used when the world has a current cell; otherwise this forum's scene
    // is rendered directly.
    if (cell && world.renderPortal) {
        world.renderPortal(cell, back, depth, f->camera, f->root, 0);
    } else if (VxZbSceneRenderBegin(f->root, f->camera, back, depth) == 0) {
        // Actors are added in order: fixed elements, Globals, lens flares, then the camera.
        if (vx_actor* fixed = world.fixedElementActor ? world.fixedElementActor() : nullptr) VxZbSceneRenderAdd(fixed);
        if (f->globals) VxZbSceneRenderAdd(f->globals);
        if (world.renderLensFlares) world.renderLensFlares();
        if (f->lensFlares) VxZbSceneRenderAdd(f->lensFlares);
        VxZbSceneRenderAdd(f->camera);
        VxZbSceneRenderEnd();
    }
    // The collector stays installed only for this forum's render.
    VxZbSetRenderBoundsCallback(previous);
    // Both unions go to the surface, so the area drawn last pass is refreshed even when nothing
    // covers it now.
    if (KrDisplaySurface* surface = stageSurface()) {
        surface->addDirtyRect(f->dirtyBounds);
        surface->addDirtyRect(f->previousBounds);
    }
}

void Kr3dForum::lightSubtree(vx_actor* actor, vx_actor* world)
{
    // Siblings iteratively, children recursively: the depth of the tree
    // bounds the recursion, not the number of siblings.
    for (vx_actor* a = actor; a; a = reinterpret_cast<vx_actor*>(a->node.next)) {
        if (a->model && a->material) {
            // Only actors with both a model and a material are lit and updated.
            VxModelLightVertices(a->model, a->material, world, a);
            VxModelUpdate(a->model, 0x7FFF);
            VxMaterialUpdate(a->material, 0x7FFF);
        }
        lightSubtree(reinterpret_cast<vx_actor*>(a->children.head), world);
    }
}

KrForum* kr3dCreateForum() { return new Kr3dForum; }

// Null when no forum exists or the last constructed one was deleted.
Kr3dForum* kr3dExistingForum() { return g_forum; }

vx_actor* KrForum::Current::operator()() const
{
    // The game's geometry code has always reported this one under its own
    // source name.
    Kr3dForum* forum = Kr3dForum::fromForum(kr3dExistingForum());
    if (!forum) {
        // Reported under the "grf" source name, and null is answered when no 3D forum exists.
        krAssertFailed("grf", __LINE__, "KrForum::currentForum");
        return nullptr;
    }
    return forum->root;
}

namespace {

void setViewport(KrForum* forum, const KrVector2& origin, const KrVector2& size)
{
    // Viewports for forums other than the 3D one are ignored.
    if (auto* f = dynamic_cast<Kr3dForum*>(forum)) {
        f->origin = origin;
        f->size = size;
    }
}

}  // namespace

void kr3dInstallForums()
{
    // Registers the 3D forum at its table id and the 2D forum at id 1, plus the two
    // media-reference creators.
    krRTForumTable[krRT3dForumId].creator = &kr3dCreateForum;
    krRTForumTable[1].creator = &kr2dCreateForum;
    krRT3dForumViewport = &setViewport;
    krMediaTypeCreators[0] = &krCreateAnimationRegistryMediaRef;
    krMediaTypeCreators[1] = &krCreateSceneGraphMediaRef;
}
