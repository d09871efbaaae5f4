// Lens flares: glowing sprites on the level's light sources.
//
// Every actor of the 3D forum's tree whose identifier holds a capital F is
// a flare source (walked children first, siblings in list order, at most
// MaxFlares). The source itself is hidden; a flare model, facing the
// camera and growing with distance, stands at the source's first vertex
// whenever that point (or the model's second or third vertex) can be seen.
// The flare textures come from one pixelmap file; the first digit after
// the identifier's first F picks the texture, clamped to the textures
// loaded ("Fire2" texture 2), and a name without a digit there texture 1.
//
// The world's services installer (WorldServices.h) puts Render in the
// framework's world services: the 3D forum calls it while its scene is
// open, after the level's geometry went in, so the point test reads the
// depth the level drew. Init and Destroy are written to the call journal
// (QVCallJournal.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/base/QVActorHold.h"
#include "game/media/QVMediaHolds.h"

struct vx_actor;
struct vx_material;
struct vx_pixelmap;

// One flare: its source and the model actor that shows it.
struct QVFlare {
    // Held: null once the source left the tree or was freed, and then
    // the flare is hidden.
    QVActorHold source;
    // own: under "/LensFlares", freed at the gate; its model is held by the
    // flares.
    vx_actor* actor = nullptr;
    // The texture the naming rule picked; its material is on the flare's
    // faces only when that texture was loaded.
    std::int32_t texture = 0;
    float size = 32.0f;
    // How far the flare stands from the source towards the view.
    float pull = 0.2f;
    std::uint32_t reserved = 0x10000;
    unsigned char on = 1;
};

class QVLensFlare {
public:
    static constexpr int MaxFlares = 100;
    static constexpr int MaxTextures = 20;
    // Below this the flare keeps its size however near it is.
    static constexpr float MinScale = 5.0f;
    // The distance at which a flare is drawn at its own size.
    static constexpr float ScaleDistance = 150.0f;

    QVLensFlare() = default;
    QVLensFlare(const QVLensFlare&) = delete;
    QVLensFlare& operator=(const QVLensFlare&) = delete;
    virtual ~QVLensFlare();

    // Per level load: finds the sources and, when there is one, loads the
    // flare files and builds a flare for each. A level still held is let
    // go first.
    static void Init();
    // Frees every flare's actor and lets go of its model and of every
    // texture and its material.
    static void Destroy();
    // Places or hides every flare for the current camera. It sets the
    // flares' state from the sources and the camera alone, so a second
    // call in one frame changes nothing.
    static void Render();
    // Switches the flare of the first source named exactly so; nothing
    // when no source has the name.
    static void TurnOnOff(const char* sourceName, unsigned char on);

    // The texture a source's identifier picks with count textures loaded.
    static int TextureOfName(const char* identifier, int count);

    static int FlareCount();
    static int TextureCount();
    static const QVFlare& Flare(int i);
    // The material of a loaded texture; null for any other index.
    static vx_material* TextureMaterial(int i);

private:
    void Release();
    void Collect(vx_actor* root, std::vector<vx_actor*>& sources);
    void Build(const std::vector<vx_actor*>& sources);
    void Place(QVFlare& flare) const;

    std::vector<std::unique_ptr<QVFlare>> flares;
    std::int32_t textureCount = 0;
    vx_actor* flareRoot = nullptr;  // forum: "/LensFlares"
    vx_actor* camera = nullptr;     // forum: the 3D forum's camera
    vx_material* materials[MaxTextures] = {};
    vx_pixelmap* textures[MaxTextures] = {};
    // The textures, their materials and the flares' models, registered by
    // name: each leaves the engine with its last holder.
    QVMediaHolds holds;
};
