#include "game/world/render/QVLensFlare.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxMaterialDatafile.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/math/VxMatrix.h"
#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrForum.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/math/KrTransform.h"
#include "game/base/QVActorHold.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStatus.h"
#include "game/world/collision/Grf.h"
#include "game/world/scene/ActorWalk.h"

namespace {

// The one instance: the level's flares, read only here. Lifetime: the level.
QVLensFlare levelLensFlares;

constexpr const char* TextureFile = "..\\media\\flares.pct";
constexpr const char* TemplateFile = "..\\media\\flare.brm";
constexpr const char* ModelFile = "..\\media\\flare.brg";
constexpr const char* FlareActorName = "flare_act<0110>";
constexpr const char* FlareModelName = "flare_mod<0110>";

// The flare materials: a dark base colour the texture lights, opaque,
// transparent where the texture is 0, filtered maps, added to what lies
// behind without writing depth.
constexpr vx_uint32 FlareColour = 0x10000;
constexpr vx_uint32 FlareMaterialFlags = 0x222000;
constexpr vx_uint32 FlareMaterialMode = 4096;
constexpr vx_uint8 FlareBlendMode = 5;
constexpr vx_uint8 FlareZWriteMode = 3;
// The model flag that keeps a flare's model updateable.
constexpr vx_uint16 FlareModelFlags = 2;
constexpr vx_uint16 UpdateAll = 0x7FFF;
// Below this a direction has no length to speak of.
constexpr float ShortestDirection = 2.3841858e-7f;

vx_vector3 Minus(const vx_vector3& a, const vx_vector3& b)
{
    return vx_vector3{{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2]}};
}

float Length(const vx_vector3& a) { return std::sqrt(a.v[0] * a.v[0] + a.v[1] * a.v[1] + a.v[2] * a.v[2]); }

vx_matrix34 MatrixOf(const vx_transform& t)
{
    vx_matrix34 m;
    VxTransformToMatrix34(&m, &t);
    return m;
}

vx_material* MakeMaterial(vx_pixelmap* texture, const vx_material* model, QVMediaHolds& holds)
{
    vx_material* material = VxMaterialAllocate(texture->identifier);
    if (material == nullptr) return nullptr;
    material->colour = FlareColour;
    material->opacity = 255;
    // Without the template the flare keeps the default material's
    // surface values.
    if (model != nullptr) {
        material->ka = model->ka;
        material->kd = model->kd;
        material->ks = model->ks;
        material->power = model->power;
        material->map_transform = model->map_transform;
        material->index_base = model->index_base;
        material->index_range = model->index_range;
    }
    material->flags = FlareMaterialFlags;
    material->colour_map = texture;
    material->mode = FlareMaterialMode;
    material->blend_mode = FlareBlendMode;
    material->zwrite_mode = FlareZWriteMode;
    // The texture first: the material holds it as it is handed over.
    holds.Register(texture);
    holds.Register(material);
    return material;
}

// A source that can be placed: a model with a vertex.
bool HasVertices(const vx_actor* source)
{
    const vx_model* model = source->model;
    return model != nullptr && model->vertices != nullptr && model->nvertices > 0;
}

}  // namespace

QVLensFlare::~QVLensFlare() = default;

int QVLensFlare::TextureOfName(const char* identifier, int count)
{
    // The first digit that follows the first F: "Fire2" and "F2" both
    // pick texture 2, "Fence" (no digit after its F) texture 1.
    const char* f = identifier != nullptr ? std::strchr(identifier, 'F') : nullptr;
    const char* digit = f != nullptr ? std::strpbrk(f + 1, "0123456789") : nullptr;
    if (digit == nullptr) return 1;
    int texture = *digit - '0';
    if (texture > count - 1) texture = count - 1;
    // No texture loaded: none to pick.
    if (texture < 0) texture = -1;
    return texture;
}

void QVLensFlare::Init()
{
    QVCallJournal::Write("QVLensFlare::Init");
    levelLensFlares.Release();
    // Without a 3D forum there is no level to light.
    if (kr3dExistingForum() == nullptr) return;
    vx_actor* root = KrForum::currentForum();
    if (root == nullptr) return;
    levelLensFlares.flareRoot = VxActorSearch(root, "/LensFlares");
    levelLensFlares.camera = VxActorSearch(root, "camera");
    std::vector<vx_actor*> sources;
    sources.reserve(MaxFlares);
    levelLensFlares.Collect(root, sources);
    if (sources.empty()) return;
    levelLensFlares.Build(sources);
}

void QVLensFlare::Destroy()
{
    QVCallJournal::Write("QVLensFlare::Destroy");
    levelLensFlares.Release();
}

void QVLensFlare::Release()
{
    for (auto& flare : flares)
        QVActorHold::Free(flare->actor);
    flares.clear();
    for (int i = 0; i < textureCount; ++i) {
        // A texture without its material was never registered.
        if (materials[i] == nullptr && QVMediaHolds::Holders(textures[i]) == 0) VxPixelmapFree(textures[i]);
        materials[i] = nullptr;
        textures[i] = nullptr;
    }
    // The flares' models, materials and textures go with their last
    // holder: a material a script drew with a flare's texture holds it.
    holds.LetGoAll();
    textureCount = 0;
    flareRoot = nullptr;
    camera = nullptr;
}

void QVLensFlare::Collect(vx_actor* root, std::vector<vx_actor*>& sources)
{
    VisitBelowChildrenFirst(root, [&](vx_actor* actor) {
        if (actor == flareRoot || actor->identifier == nullptr || std::strchr(actor->identifier, 'F') == nullptr)
            return;
        if (sources.size() < MaxFlares) {
            sources.push_back(actor);
            return;
        }
        Status.Print("WARNING: Limit of %d Lens Flares has been reached", MaxFlares);
        VxWarning("Maximum number of flares has been reached.");
    });
}

void QVLensFlare::Build(const std::vector<vx_actor*>& sources)
{
    textureCount = static_cast<std::int32_t>(VxPixelmapLoadMany(TextureFile, textures, MaxTextures));
    vx_material* model = VxMaterialLoad(TemplateFile);
    for (int i = 0; i < textureCount; ++i)
        materials[i] = MakeMaterial(textures[i], model, holds);
    if (model != nullptr) VxMaterialFree(model);

    for (vx_actor* source : sources) {
        source->render_style = VX_RSTYLE_NONE;
        vx_actor* actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        if (actor == nullptr) return;
        if (flareRoot != nullptr) VxActorAdd(flareRoot, actor);
        // What fails with the flare's model names its file, not the map
        // the level is read from.
        const VxDiagFileScope reading(ModelFile);
        const vx_uint32 failures = VxDiagFailureCount();
        vx_model* flareModel = VxModelLoad(ModelFile);
        if (flareModel == nullptr) {
            QVActorHold::Free(actor);
            Status.Print("Couldn't load flare geometry file: %s", ModelFile);
            // A file the engine read and refused has said so already.
            if (VxDiagFailureCount() == failures) VxFailure("Couldn't load flare geometry file: %s", ModelFile);
            return;
        }
        flareModel->identifier = VxResStrDup(flareModel, FlareModelName);
        actor->identifier = VxResStrDup(actor, FlareActorName);
        actor->t.type = VX_TRANSFORM_MATRIX34;
        flareModel->flags = FlareModelFlags;
        actor->model = flareModel;

        auto flare = std::make_unique<QVFlare>();
        flare->source = source;
        flare->actor = actor;
        flare->texture = TextureOfName(source->identifier, textureCount);
        // Only a texture that was loaded has a material; otherwise the
        // model keeps the materials its file gave it.
        if (vx_material* material = TextureMaterial(flare->texture); material != nullptr)
            for (int f = 0; f < flareModel->nfaces; ++f)
                flareModel->faces[f].material = material;
        // With its faces' materials: the model holds them. A model the
        // engine refuses makes no flare, and none after it: each would
        // read the same file.
        if (!holds.RegisterOrDrop(flareModel)) {
            actor->model = nullptr;
            QVActorHold::Free(actor);
            return;
        }
        VxModelUpdate(flareModel, UpdateAll);
        flares.push_back(std::move(flare));
    }
}

void QVLensFlare::Render()
{
    for (auto& flare : levelLensFlares.flares) {
        // A source gone shows no flare any more; a source without a model
        // has no point to show: its flare keeps what it showed, and the
        // others are placed all the same.
        if (flare->source == nullptr)
            flare->actor->render_style = VX_RSTYLE_NONE;
        else if (HasVertices(flare->source))
            levelLensFlares.Place(*flare);
    }
}

void QVLensFlare::Place(QVFlare& flare) const
{
    const vx_model* model = flare.source->model;
    const vx_matrix34 own = MatrixOf(flare.source->t);
    vx_vector3 p;
    VxMatrix34ApplyP(&p, &model->vertices[0].p, &own);
    bool visible = GrPointVisible(p);
    for (int i = 1; i < 3 && !visible && i < model->nvertices; ++i)
        visible = GrPointVisible(model->vertices[i].p);
    vx_actor* actor = flare.actor;
    if (!visible || !flare.on || camera == nullptr) {
        actor->render_style = VX_RSTYLE_NONE;
        return;
    }

    const vx_matrix34 view = MatrixOf(camera->t);
    vx_transform lookUp{};
    lookUp.type = VX_TRANSFORM_LOOK_UP;
    VxTransformToTransform(&lookUp, &camera->t);
    const vx_vector3 cam{{view.m[3][0], view.m[3][1], view.m[3][2]}};
    const vx_vector3& look = lookUp.t.look_up.look;
    vx_vector3 d = Minus(vx_vector3{{cam.v[0] + look.v[0], cam.v[1] + look.v[1], cam.v[2] + look.v[2]}}, p);
    const float length = Length(d);
    if (length < ShortestDirection) {
        d = vx_vector3{{1.0f, 0.0f, 0.0f}};
    } else {
        for (float& c : d.v)
            c /= length;
    }
    const float dist = Length(Minus(cam, p));
    float scale = dist / ScaleDistance * flare.size;
    if (scale < MinScale) scale = MinScale;

    actor->render_style = VX_RSTYLE_FACES;
    actor->t.type = VX_TRANSFORM_MATRIX34;
    vx_matrix34& m = actor->t.t.mat;
    m = view;
    for (int k = 0; k < 3; ++k)
        m.m[3][k] = p.v[k] + flare.pull * d.v[k];
    ScaleMatrixAxes(m.m, scale, scale, scale);
}

void QVLensFlare::TurnOnOff(const char* sourceName, unsigned char on)
{
    if (sourceName == nullptr) return;
    for (auto& flare : levelLensFlares.flares)
        if (flare->source != nullptr && flare->source->identifier != nullptr &&
            std::strcmp(flare->source->identifier, sourceName) == 0) {
            flare->on = on;
            return;
        }
}

int QVLensFlare::FlareCount() { return static_cast<int>(levelLensFlares.flares.size()); }

int QVLensFlare::TextureCount() { return levelLensFlares.textureCount; }

const QVFlare& QVLensFlare::Flare(int i) { return *levelLensFlares.flares[static_cast<std::size_t>(i)]; }

vx_material* QVLensFlare::TextureMaterial(int i)
{
    return i >= 0 && i < levelLensFlares.textureCount ? levelLensFlares.materials[i] : nullptr;
}
