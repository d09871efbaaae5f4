// The media of one scene: the game objects, creatures and projectiles each
// keep a loader that brings their textures, materials, models and actor
// tree into the engine from a media list, a comma list of kind and file
// pairs such as "sceneGraph,key.act,geometry,key.dat,materials,key.mat".
// The loader registers what is new with the engine (a name already
// registered is borrowed from whoever loaded it first), reports progress
// and problems on the status line and through the engine's warnings, hangs
// the loaded actors under a root actor and, when destroyed, frees its
// actors and lets go of everything it registered or borrowed: what no one
// else holds (QVMediaHolds.h) leaves the engine with it.
#pragma once

#include <cstdint>

#include "game/media/QVMediaHolds.h"

struct vx_actor;
struct vx_model;
struct vx_material;
struct vx_pixelmap;

class QVMediaLoader {
public:
    // Slots given to the engine's load of one registry file, and the most
    // actors one actor file may hold.
    static constexpr int RegistryLimit = 3048;
    // Pairs read from one list; the rest of a longer list is ignored.
    static constexpr int MaxPairs = 255;

    QVMediaLoader() = default;
    virtual ~QVMediaLoader();
    QVMediaLoader(const QVMediaLoader&) = delete;
    QVMediaLoader& operator=(const QVMediaLoader&) = delete;

    // Loads the list's files by kind, whatever their order in the list:
    // every "textures" file first, then "materials", "geometry" and last
    // "sceneGraph" (other kinds are ignored, kinds compare exactly). Each
    // file of a kind replaces the array of that kind held so far; what the
    // earlier file registered stays held by the loader until its release. The actors of a scene graph
    // are hung under root. False for a null list, a list without a pair,
    // and a scene graph without a root (textures, materials and models are
    // loaded by then); true otherwise, whatever the files held.
    bool LoadMediaList(const char* list, vx_actor* root);

    // Callers set it before LoadMediaList; off when built.
    void ShowProgress(unsigned char flag) { showProgress = flag; }

    // The actor file's tree flattened depth first, null-terminated: entry 0
    // is the file's own root (left without children once the others are
    // attached), entry 1 the first actor below it, which callers take as
    // the loaded object's actor. The loader's own array, not a copy.
    vx_actor** GetActors() const { return actors; }
    std::int32_t GetActorCount() const { return actorCount; }
    // Registered entries; a slot whose item was already registered, or
    // that the engine refused as it prepared it, is null.
    vx_model** GetModels() const { return models; }
    std::int32_t GetModelCount() const { return modelCount; }
    vx_material** GetMaterials() const { return materials; }
    std::int32_t GetMaterialCount() const { return materialCount; }
    vx_pixelmap** GetTextures() const { return textures; }
    std::int32_t GetTextureCount() const { return textureCount; }
    // Null-terminated copies of the attached actors' identifiers, and of
    // the identifiers of the materials the last materials file registered.
    char** GetActorNames() const { return actorNames; }
    char** GetMaterialNames() const { return materialNames; }

private:
    void LoadTextures(const char* file);
    void LoadMaterials(const char* file);
    void LoadModels(const char* file);
    void LoadActors(const char* file);
    void AttachActors(vx_actor* root);
    void Release();

    vx_actor** actors = nullptr;  // own: loaded here, freed at the gate
    std::int32_t actorCount = 0;
    vx_model** models = nullptr;
    std::int32_t modelCount = 0;
    vx_material** materials = nullptr;
    std::int32_t materialCount = 0;
    vx_pixelmap** textures = nullptr;
    std::int32_t textureCount = 0;
    char** actorNames = nullptr;
    char** materialNames = nullptr;
    unsigned char showProgress = 0;
    // What the loader registered and what it borrowed, its actors' models
    // and materials among them.
    QVMediaHolds holds;
};
