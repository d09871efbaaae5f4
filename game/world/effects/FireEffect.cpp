/*
 * Runs the level's fire. Start clears any earlier fire, sets the shared fire material's flags,
 * gives each flame its own material and a place near the base point, and schedules Update. Each
 * due step darkens, turns and lifts every live flame, or restarts it at the base. Destroy frees
 * the pool.
 */
#include "game/world/effects/FireEffect.h"

#include <algorithm>

#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "game/world/scene/QVLightManager.h"
#include "platform/CRuntime.h"

FireEffect levelFire;

void FireEffect::Start(float x, float y, float z)
{
    Destroy();
    // Seeded here so each fire's flame draws differ from the last.
    crt::srand(static_cast<unsigned int>(crt::time()));
    baseX = x;
    baseY = y;
    baseZ = z;
    flames.LoadMaterial();
    // The flags and blend mode are set before the material is added, so it goes in with them.
    if (vx_material* material = flames.Material(); material != nullptr) {
        material->flags = FireMaterialFlags;
        material->blend_mode = FireBlendMode;
        flames.AddMaterial();
    }
    flames.Build([this](vx_actor* flame) { Kindle(flame); });
    flames.Schedule(&FireEffect::Update, this);
}

void FireEffect::Kindle(vx_actor* flame)
{
    // Each flame gets its own material so its red can fade apart from the others. If allocation
    // fails, the flame keeps a null material and Step passes it by.
    vx_material* own = VxMaterialAllocate(FlameMaterialName);
    if (own != nullptr) {
        own->flags = FlameMaterialFlags;
        flames.AddSpriteMaterial(own);
        own->colour = FullRed;
    }
    flame->material = own;
    Place(flame);
}

// Within a unit of the base in x and z, at its height. The draws come in
// the order r1 (x's offset), r2 (z's), r3 (x's side), r4 (z's side).
void FireEffect::Place(vx_actor* flame) const
{
    const double r1 = SpritePool::Draw(), r2 = SpritePool::Draw(), r3 = SpritePool::Draw();
    const double x = r3 < 0.5 ? baseX + r1 : baseX - r1;
    const double r4 = SpritePool::Draw();
    const double z = r4 < 0.5 ? baseZ + r2 : baseZ - r2;
    vx_matrix34& m = flame->t.t.mat;
    VxMatrix34Identity(&m);
    m.m[3][0] = static_cast<vx_scalar>(x);
    m.m[3][1] = baseY;
    m.m[3][2] = static_cast<vx_scalar>(z);
    // The model update makes the new matrix take effect; a flame without a model is skipped.
    if (flame->model != nullptr) VxModelUpdate(flame->model, VX_MODEL_UPDATE_ALL);
}

void FireEffect::Reborn(vx_actor* flame) const
{
    if (flame->material != nullptr) flame->material->colour = FullRed;
    Place(flame);
}

void FireEffect::Update(void* fire) { static_cast<FireEffect*>(fire)->Step(); }

void FireEffect::Step()
{
    if (!flames.StepDue()) return;
    for (int i = 0; i < FlameCount; ++i) {
        vx_actor* flame = flames.Sprite(i);
        // A flame without its model or material has nothing to show.
        if (flame == nullptr || flame->model == nullptr || flame->material == nullptr) continue;
        vx_matrix34& m = flame->t.t.mat;
        vx_material* own = flame->material;
        // This is the height above the base. With LowestReach 4, a flame 5 above the base lives
        // only if 2 × draw ≥ 1.
        const double height = m.m[3][1] - baseY;
        const std::uint32_t red = (own->colour >> 16) & 0xFF;
        // Example: red 255 with fade 15 gives 240. Only the red channel is kept, so green and blue
        // stay 0.
        if (red > FadedRed && 2.0 * SpritePool::Draw() + LowestReach >= height) {
            const int fade = crt::rand() % 16;
            const std::uint32_t faded = static_cast<std::uint32_t>(std::max(static_cast<int>(red) - fade, 0));
            own->colour = faded << 16;
            // 0 to 14 degrees, in engine angle units.
            const vx_angle angle = static_cast<vx_angle>((crt::rand() % 15) * AngleUnitsPerDegree);
            QVLightManager::PreRotate(m, angle, 0);
            QVLightManager::PreRotate(m, angle, 2);
            const double dx = SpritePool::Draw() / 7.0;
            const double dy = SpritePool::Draw() / 5.0;
            const double dz = SpritePool::Draw() / 7.0;
            m.m[3][0] = static_cast<vx_scalar>(m.m[3][0] + dx);
            m.m[3][1] = static_cast<vx_scalar>(m.m[3][1] + dy);
            m.m[3][2] = static_cast<vx_scalar>(m.m[3][2] + dz);
            // A flame whose red has reached 0 is hidden, not drawn black.
            flame->render_style = faded != 0 ? VX_RSTYLE_FACES : VX_RSTYLE_NONE;
            VxMaterialUpdate(own, VX_MATERIAL_UPDATE_ALL);
            VxModelUpdate(flame->model, VX_MODEL_UPDATE_ALL);
        } else {
            Reborn(flame);
        }
    }
    // On about one step in ten, flames are reborn from index 0 upward.
    if (crt::rand() % 10 == 0)
        for (int i = 0; i < crt::rand() % 100; ++i)
            if (vx_actor* flame = flames.Sprite(i); flame != nullptr && flame->model != nullptr) Reborn(flame);
}

void FireEffect::Destroy() { flames.Destroy(); }
