// Scene-graph media: the reader of a media list ("kind,file,kind,file,...",
// at most 255 pairs, kinds "textures", "materials", "geometry" and
// "sceneGraph") that loads the engine's texture, material, model and actor
// registry files in that order and registers what is new; the carrier that
// hangs the loaded actors under a delegate's node; the records of media
// loaded per level; and the helpers that set render style, transforms,
// camera values and model, shade-table and texture media on the engine
// objects behind delegates and forums.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/math/KrRotation.h"
#include "framework/math/KrTransform.h"
#include "framework/math/KrVector.h"

class KrDelegate;
class KrForum;
class Kr3dSceneGraphMediaRef;
struct vx_actor;
struct vx_model;
struct vx_material;
struct vx_pixelmap;
struct vx_transform;

// Most items one registry file may hold, and most pairs of a media list.
constexpr int kr3dRegistryLimit = 3048;
constexpr int kr3dMediaListPairs = 255;
// The entry of an item that was already registered (and was freed).
inline constexpr std::uintptr_t kr3dRegisteredMarker = 1;

// One "kind,file" pair of a media list.
struct Kr3dMediaPair {
    std::string kind, file;
};
// Splits a media list at commas into kind and file pairs, at most
// kr3dMediaListPairs of them; a kind with no file after it ends the list.
// The game's loader keeps an empty text between two commas as a field
// (`keepEmptyFields`); the scene reader skips it. A null list or one with
// no pair warns "No media files found for scene." and gives no pairs.
std::vector<Kr3dMediaPair> kr3dReadMediaList(const char* mediaList, bool keepEmptyFields);

// Reads the media list into the reference's arrays; the actor array, or
// null. Pairs past the 255th are ignored.
vx_actor** kr3dReadSceneMedia(Kr3dSceneGraphMediaRef* ref, const char* mediaList);
// Frees the reference's arrays (not the engine objects they name).
void kr3dFreeSceneMediaArrays(Kr3dSceneGraphMediaRef* ref);

// Result arrays, null-terminated, freed with krFree; null on failure.
vx_actor** kr3dLoadActorRegistry(const char* file);
vx_model** kr3dLoadModelRegistry(const char* file);
vx_material** kr3dLoadMaterialRegistry(const char* file);
vx_pixelmap** kr3dLoadTextureRegistry(const char* file);

// The status line that shows loading progress; null shows nothing.
void kr3dSetStatusLine(void (*show)(const char* text));

// Records of loaded media by kind (0 to 2).
void kr3dAddLevelMedia(const char* name, void* const* entries, int kind, int count);
int kr3dFindLevelMedia(const char* name, void** entries, int kind);
void kr3dPurgeLevelMedia();
void kr3dFreeGlobalMedia();

// The model-name prefix and the prefixed model lookup.
void kr3dSetModelPrefix(const char* prefix);
vx_model* kr3dFindPrefixedModel(const char* name);

class Kr3dSceneGraphCarrier {
public:
    // Attaches the actors of media `mediaId` under the delegate's node;
    // the number of actors. The outputs get the reference's arrays and a
    // new null-terminated array of the actors' transforms (krFree).
    static int set(KrDelegate* delegate, int mediaId, char**& identifiers, vx_actor**& actors, vx_model**& models,
                   vx_material**& materials, vx_pixelmap**& textures, vx_transform**& transforms);
    // The same for a reference given by the caller, which is deleted.
    static int set(KrDelegate* delegate, Kr3dSceneGraphMediaRef* ref, char**& identifiers, vx_actor**& actors,
                   vx_model**& models, vx_material**& materials, vx_pixelmap**& textures, vx_transform**& transforms);
    // The media id last: a new scene-graph reference of that id; moves
    // under the node only the actors whose parent is the first actor.
    static int set(KrDelegate* delegate, char**& identifiers, vx_actor**& actors, vx_model**& models,
                   vx_material**& materials, vx_pixelmap**& textures, int mediaId);
    static int set(KrDelegate* delegate, int mediaId);
};

// Delegate helpers: 1, or 0 when the delegate has no engine node.
int kr3dSetRenderStyle(KrDelegate* delegate, int style);
int kr3dGetRenderStyle(KrDelegate* delegate, int& style);
int kr3dSetTransform(KrDelegate* delegate, const KrTransform& transform);
int kr3dGetTransform(KrDelegate* delegate, KrTransform& transform);

// Camera helpers on the 3D forum.
int kr3dSetPosition(KrForum* forum, const KrVector3& position);
int kr3dGetPosition(KrForum* forum, KrVector3& position);
int kr3dSetRotation(KrForum* forum, const KrRotation& rotation);
int kr3dGetRotation(KrForum* forum, KrRotation& rotation);
int kr3dSetCameraHither(KrForum* forum, float hither);
float kr3dGetCameraFocalDepth(KrForum* forum);
int kr3dSetCameraYon(KrForum* forum, float yon);
float kr3dGetCameraYon(KrForum* forum);
int kr3dSetCameraAspect(KrForum* forum, float aspect);
float kr3dGetCameraAspect(KrForum* forum);
// Makes the camera perspective with the angle in 16 bits of a turn
// (radians x 65536 / 2 pi, truncated); a value that is not a number or
// beyond about 8.8e14 radians is refused with a warning and changes
// nothing.
int kr3dSetCameraFieldOfView(KrForum* forum, float radians);
float kr3dGetCameraFieldOfView(KrForum* forum);
int kr3dSetCameraParallelHeight(KrForum* forum, float height);
float kr3dGetCameraParallelHeight(KrForum* forum);

// Media on a delegate by media id (-1 for none).
int kr3dSetModelMedia(KrDelegate* delegate, int id);
int kr3dSetShadeMedia(KrDelegate* delegate, int id);
int kr3dSetTextureMedia(KrDelegate* delegate, int id);
// How a media id finds its media reference: kind 0 scene graph, 1 model,
// 2 shade table, 3 texture. This system keeps no title media store, so the
// default finds none; a lookup that returns a reference hands it over.
enum Kr3dMediaKind { Kr3dMedia_SceneGraph, Kr3dMedia_Model, Kr3dMedia_ShadeTable, Kr3dMedia_Texture };
class KrMediaRef;
void kr3dSetMediaLookup(KrMediaRef* (*lookup)(int id, int kind));
// Installs the helpers above into the model actors.
void kr3dInstallModelActorHelpers();
