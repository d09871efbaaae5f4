// The scene graph an actor owns: what Kr3dSceneGraphCarrier loaded for the
// actor's media id and hung under its node. Destroying the property frees
// all of it: the names, the actors (lights switched off first, each taken
// from its parent), and the models, materials and pixelmaps it registered,
// each removed from its registry first. Entries of the value 1 stand for
// items that were already registered elsewhere and are skipped.
//
// A model's user word and a material's user block belong to the game; the
// game says how to free them with kr3dSetSceneGraphUserDeleters. Until it
// does, they are left alone.
#pragma once

#include <cstdint>

struct vx_actor;
struct vx_model;
struct vx_material;
struct vx_pixelmap;
struct vx_transform;

struct Kr3dSceneGraphProperty {
    Kr3dSceneGraphProperty() = default;
    // Tears down everything below, with its trace lines.
    ~Kr3dSceneGraphProperty();
    Kr3dSceneGraphProperty(const Kr3dSceneGraphProperty&) = delete;
    Kr3dSceneGraphProperty& operator=(const Kr3dSceneGraphProperty&) = delete;

    std::int32_t mediaId = -1;
    // Null-terminated arrays (krFree), as the carrier hands them over.
    char** names = nullptr;
    vx_actor** nodeList = nullptr;
    vx_model** geometryList = nullptr;
    vx_material** materialList = nullptr;
    vx_pixelmap** textureList = nullptr;
    // The actors' transforms (krFree).
    vx_transform** extra = nullptr;
};

// How the game frees a model's user word (its model header) and a
// material's user block; null leaves them.
void kr3dSetSceneGraphUserDeleters(void (*modelUser)(void* user), void (*materialUser)(void* user));
