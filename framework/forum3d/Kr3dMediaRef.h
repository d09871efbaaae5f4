// Media references that turn a media file into 3D engine objects: the
// scene-graph reference (media type 1: a media list of texture, material,
// model and actor registry files), the animation-registry reference (media
// type 0), and the references of one model, one shade table and one
// texture that the model actors' delegate helpers read.
//
// Every read takes the file name from the first load reference, resolves
// it through the platform's path resolver and loads it only when the file
// exists; otherwise it returns null.
#pragma once

#include <cstdint>

#include "framework/KrMediaRef.h"

struct vx_actor;
struct vx_model;
struct vx_material;
struct vx_pixelmap;

// The first load reference's file name, or null.
const char* kr3dMediaFileName(const KrMediaRef* ref);
// The host path of `fileName` when that file exists, else an empty text.
bool kr3dResolveMediaFile(const char* fileName, char* path, std::size_t size);

class Kr3dSceneGraphMediaRef : public KrMediaRef {
public:
    Kr3dSceneGraphMediaRef();
    // Traces "Kr3dSceneGraphMediaRef destructor\n". The engine objects
    // read belong to the engine's registries and tree; the arrays are
    // freed.
    ~Kr3dSceneGraphMediaRef() override;

    // Loads the media list and answers the actor array (null-terminated),
    // or null with a warning trace.
    vx_actor** read();

    std::int32_t actorCount = 0;
    char** identifiers = nullptr;
    vx_actor** actors = nullptr;
    vx_model** models = nullptr;
    vx_material** materials = nullptr;
    vx_pixelmap** textures = nullptr;
};

class Kr3dAnimationRegistryMediaRef : public KrMediaRef {
public:
    ~Kr3dAnimationRegistryMediaRef() override;
    // The registry block (owned by the caller, freed with krFree), or null.
    std::uint8_t* read();

    void* registry = nullptr;
};

class Kr3dModelMediaRef : public KrMediaRef {
public:
    vx_model* read();
};

class Kr3dShadeTableMediaRef : public KrMediaRef {
public:
    // Loads the pixelmap and registers it as a table.
    vx_pixelmap* read();
};

class Kr3dTextureMediaRef : public KrMediaRef {
public:
    // Loads the pixelmap and registers it as a map.
    vx_pixelmap* read();
};

KrMediaRef* krCreateSceneGraphMediaRef();
KrMediaRef* krCreateAnimationRegistryMediaRef();
KrMediaRef* krCreateModelMediaRef();
KrMediaRef* krCreateShadeTableMediaRef();
KrMediaRef* krCreateTextureMediaRef();
