/*
 * Shows a picture as a textured quad in the 3D scene rather than drawing into the screen pixelmap:
 * the constructor builds a four-vertex, two-face model, a material whose colour map is the
 * picture's pixelmap, and a model actor added under the scene's camera. PlaceVertices maps the
 * image's pixel rectangle onto the plane just before the camera's yon distance, so the quad covers
 * the part of the view the rectangle covers on screen. MoveTo places the vertices again; Show,
 * Hide and SetOpacity change the actor or material, and DrawTo does nothing. The destructor frees
 * the actor and lets go of the model and material.
 */
#include "game/ui/QVImageGeometryPixelMap.h"

#include <cmath>

#include "engine/core/VxResource.h"
#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/base/QVActorHold.h"
#include "game/base/QVScreenSpec.h"
#include "game/ui/QVPixelMap.h"

namespace {

// Engine angle units (65536 to the turn) to radians.
constexpr double kAngleToRadians = 9.587379924285257e-5;

// Returns the forum's actor named "camera" only when it is a camera with lens data, since every
// caller reads the lens from type_data.
vx_actor* FindCamera()
{
    Kr3dForum* forum = kr3dExistingForum();
    if (forum == nullptr || forum->root == nullptr) return nullptr;
    vx_actor* camera = VxActorSearch(forum->root, "camera");
    if (camera == nullptr || camera->type != VX_ACTOR_CAMERA || camera->type_data == nullptr) return nullptr;
    return camera;
}

// The screen's size in pixels: the screen spec's, or while it has no
// pixelmap yet (before the first overlay pass), the host's back buffer's.
void ScreenSize(const QVScreenSpec* screen, double& width, double& height)
{
    const vx_pixelmap* pixelmap = screen != nullptr ? screen->GetPixelMap() : nullptr;
    if (pixelmap == nullptr) pixelmap = krHostBackBuffer();
    // With neither pixelmap the size is 0 by 0, which PlaceVertices treats as no size.
    width = pixelmap != nullptr ? pixelmap->width : 0.0;
    height = pixelmap != nullptr ? pixelmap->height : 0.0;
}

}  // namespace

QVImageGeometryPixelMap::QVImageGeometryPixelMap(QVPixelMap* picture, const QVScreenSpec* screen, std::int32_t left,
                                                 std::int32_t top, std::int32_t right, std::int32_t bottom)
    : QVImageRectBase(left, top, right, bottom), screen(screen), picture(picture)
{
    const std::int32_t pictureWidth = picture != nullptr ? picture->GetWidth() : 0;
    const std::int32_t pictureHeight = picture != nullptr ? picture->GetHeight() : 0;
    // A right or bottom of -1 takes the picture's size: left 10 with a 64-pixel-wide picture gives
    // right 74. this-> is needed because the parameters share the members' names.
    if (this->right == -1) this->right = left + pictureWidth;
    if (this->bottom == -1) this->bottom = top + pictureHeight;

    // Without a camera there is no model, material or actor, and every later call needing them
    // returns early.
    camera = FindCamera();
    if (camera == nullptr) return;
    const auto* lens = static_cast<const vx_camera*>(camera->type_data);

    model = VxModelAllocate("qvImageGeometry", 4, 2);
    if (model == nullptr) return;
    // Texture corners: vertex 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, the same
    // order as the positions PlaceVertices gives.
    static const float maps[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        model->vertices[i].map.v[0] = maps[i][0];
        model->vertices[i].map.v[1] = maps[i][1];
    }
    PlaceVertices();
    // The triangles (2, 3, 0) and (3, 0, 1) split the quad along the diagonal from vertex 0 to
    // vertex 3.
    static const vx_uint16 corners[2][3] = {{2, 3, 0}, {3, 0, 1}};
    static const vx_uint16 smoothing[2] = {2, 0};
    static const vx_uint8 faceFlags[2] = {2, 1};
    for (int f = 0; f < 2; ++f) {
        vx_face& face = model->faces[f];
        for (int c = 0; c < 3; ++c)
            face.vertices[c] = corners[f][c];
        face.smoothing = smoothing[f];
        face.flags = faceFlags[f];
        face.material = nullptr;
    }
    model->pivot = {0.0f, 0.0f, 0.0f};
    model->flags = 2;
    // Held here until the destructor lets go of every hold.
    holds.Register(model);

    material = VxMaterialAllocate("floating screen material");
    if (material != nullptr) {
        // Starts floating; SetBackdropMaterial and SetFloatingMaterial change the flags later.
        material->flags = FloatingMaterialFlags;
        material->colour = 0;
        material->ka = 0.0f;
        material->kd = 0.0f;
        material->ks = 0.0f;
        material->power = 20.0f;
        material->index_base = 10;
        material->index_range = 31;
        material->index_shade = nullptr;
        material->index_blend = nullptr;
        VxMatrix23Identity(&material->map_transform);
        // Only the picture's pixelmap pointer is stored; the picture itself is not held.
        material->colour_map = picture != nullptr ? picture->GetPixelMap() : nullptr;
        holds.Register(material);
    }

    actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    if (actor == nullptr) return;
    actor->model = model;
    actor->material = material;
    actor->render_style = VX_RSTYLE_FACES;
    actor->identifier = VxResStrDup(actor, "floating screen");
    VxActorAdd(camera, actor);
    actor->t.type = VX_TRANSFORM_TRANSLATION;
    // Translated to z = 1 - yon_z under the camera; with a yon of 1000 that is -999, matching
    // PlaceVertices' depth of 999, one unit before the yon distance.
    actor->t.t.translate.t = {0.0f, 0.0f, 1.0f - lens->yon_z};
}

QVImageGeometryPixelMap::~QVImageGeometryPixelMap()
{
    if (actor != nullptr) {
        // The actor, which points at the model and material, goes first, before their holds are
        // let go.
        QVActorHold::Free(actor);
        actor = nullptr;
    }
    // The material and the model go with their last holder.
    holds.LetGoAll();
    material = nullptr;
    model = nullptr;
}

// The quad lies on the plane one unit before the yon distance, where the
// view's half height is h; pixel (0, 0) maps to the top-left corner of the
// view there and the screen's size to its full width and height.
void QVImageGeometryPixelMap::PlaceVertices()
{
    if (model == nullptr) return;
    // Looked up afresh so a current camera's lens is used; when none is found the earlier one
    // stays.
    if (vx_actor* current = FindCamera()) camera = current;
    if (camera == nullptr) return;
    const auto* lens = static_cast<const vx_camera*>(camera->type_data);
    const double depth = static_cast<double>(lens->yon_z) - 1.0;
    const double halfAngle = static_cast<double>(lens->field_of_view) * kAngleToRadians / 2.0;
    // h is depth times the tangent of half the field of view: a quarter turn (16384 units) at
    // depth 999 gives tan 45° = 1, so h = 999.
    const double h = depth * (std::sin(halfAngle) / std::cos(halfAngle));
    const double aspect = lens->aspect;
    double width = 0.0;
    double height = 0.0;
    ScreenSize(screen, width, height);
    // A screen of no size leaves the quad a point rather than dividing by 0.
    const double sx = width > 0.0 ? 2.0 * h * aspect / width : 0.0;
    const double ox = -h * aspect;
    // Negative because pixel rows grow downward while view y grows upward: row 0 maps to +h, row
    // height to -h.
    const double sy = height > 0.0 ? -2.0 * h / height : 0.0;
    const double oy = h;
    const double xs[4] = {static_cast<double>(x), static_cast<double>(right), static_cast<double>(x),
                          static_cast<double>(right)};
    const double ys[4] = {static_cast<double>(y), static_cast<double>(y), static_cast<double>(bottom),
                          static_cast<double>(bottom)};
    for (int i = 0; i < 4; ++i) {
        vx_vertex& vertex = model->vertices[i];
        vertex.p.v[0] = static_cast<float>(xs[i] * sx + ox);
        vertex.p.v[1] = static_cast<float>(ys[i] * sy + oy);
        // Every vertex lies at z 0 in the actor's space; the actor's translation gives the depth.
        vertex.p.v[2] = 0.0f;
    }
}

void QVImageGeometryPixelMap::MoveTo(std::int32_t newX, std::int32_t newY)
{
    QVImageBase::MoveTo(newX, newY);
    if (model == nullptr) return;
    // Rebuilt from the new position, then VxModelUpdate so the engine takes the changed positions.
    PlaceVertices();
    VxModelUpdate(model, VX_MODEL_UPDATE_ALL);
}

// Nothing goes into the pixelmap: the quad is drawn with the 3D scene.
void QVImageGeometryPixelMap::DrawTo(QVScreenSpec*) {}

void QVImageGeometryPixelMap::Show(bool flag)
{
    // Visibility lives only in the actor's render style; the base visible flag is untouched, so
    // IsVisible does not follow Show or Hide here.
    if (actor != nullptr) actor->render_style = flag ? VX_RSTYLE_FACES : VX_RSTYLE_NONE;
}

void QVImageGeometryPixelMap::Hide(bool flag) { Show(!flag); }

void QVImageGeometryPixelMap::SetOpacity(std::int32_t value)
{
    if (material == nullptr) return;
    // Clamped to the material's 8-bit range: 300 becomes 255, -5 becomes 0.
    if (value < 0) value = 0;
    if (value > 255) value = 255;
    material->opacity = static_cast<vx_uint8>(value);
    VxMaterialUpdate(material, VX_MATERIAL_UPDATE_PRIMITIVE);
}

void QVImageGeometryPixelMap::SetBackdropMaterial() { SetMaterialFlags(BackdropMaterialFlags); }

void QVImageGeometryPixelMap::SetFloatingMaterial() { SetMaterialFlags(FloatingMaterialFlags); }

void QVImageGeometryPixelMap::SetMaterialFlags(std::uint32_t flags)
{
    if (material == nullptr) return;
    material->flags = flags;
    // VxMaterialUpdate makes the engine take the new flags, as with opacity.
    VxMaterialUpdate(material, VX_MATERIAL_UPDATE_PRIMITIVE);
}
