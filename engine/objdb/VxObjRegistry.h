// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// The object registries: models, materials, maps (texture pixelmaps) and
// tables (shade, blend, screendoor and fog pixelmaps). Everything the
// renderer draws with is registered in one of them. Adding makes the item
// ready for the renderer; removing first releases what the renderer holds
// for it. Finds use name patterns, newest first; enumeration runs oldest
// first. A registry holds only links: the items stay their owners'.
//
// Every operation needs the object database to be begun; before that,
// adds and finds return null and counts 0.
#pragma once

#include "engine/core/VxRegistry.h"
#include "engine/core/VxTypes.h"

struct vx_model;
struct vx_material;
struct vx_pixelmap;

using vx_model_enum_cbfn = vx_uint32 (*)(vx_model* model, void* arg);
using vx_material_enum_cbfn = vx_uint32 (*)(vx_material* material, void* arg);
using vx_pixelmap_enum_cbfn = vx_uint32 (*)(vx_pixelmap* pixelmap, void* arg);

// Models: added models are prepared with every update flag.
vx_model* VxModelAdd(vx_model* model);
vx_int32 VxModelAddMany(vx_model** models, vx_int32 n);
// Null when the model was not registered (its prepared data is released
// either way).
vx_model* VxModelRemove(vx_model* model);
vx_int32 VxModelRemoveMany(vx_model** models, vx_int32 n);
vx_model* VxModelFind(const char* pattern);
vx_int32 VxModelFindMany(const char* pattern, vx_model** items, vx_int32 max);
vx_int32 VxModelCount(const char* pattern);
vx_uint32 VxModelEnum(const char* pattern, vx_model_enum_cbfn callback, void* arg);
vx_find_failed_cbfn VxModelFindHook(vx_find_failed_cbfn hook);

// Materials: removal releases the renderer state.
vx_material* VxMaterialAdd(vx_material* material);
vx_int32 VxMaterialAddMany(vx_material** materials, vx_int32 n);
vx_material* VxMaterialRemove(vx_material* material);
vx_int32 VxMaterialRemoveMany(vx_material** materials, vx_int32 n);
vx_material* VxMaterialFind(const char* pattern);
vx_int32 VxMaterialFindMany(const char* pattern, vx_material** items, vx_int32 max);
vx_int32 VxMaterialCount(const char* pattern);
vx_uint32 VxMaterialEnum(const char* pattern, vx_material_enum_cbfn callback, void* arg);
vx_find_failed_cbfn VxMaterialFindHook(vx_find_failed_cbfn hook);

// Maps: removal releases the renderer buffer. AddMany returns the number
// of non-null entries.
vx_pixelmap* VxMapAdd(vx_pixelmap* map);
vx_int32 VxMapAddMany(vx_pixelmap** maps, vx_int32 n);
vx_pixelmap* VxMapRemove(vx_pixelmap* map);
vx_int32 VxMapRemoveMany(vx_pixelmap** maps, vx_int32 n);
vx_pixelmap* VxMapFind(const char* pattern);
vx_int32 VxMapFindMany(const char* pattern, vx_pixelmap** items, vx_int32 max);
vx_int32 VxMapCount(const char* pattern);
vx_uint32 VxMapEnum(const char* pattern, vx_pixelmap_enum_cbfn callback, void* arg);
vx_find_failed_cbfn VxMapFindHook(vx_find_failed_cbfn hook);

// Tables: as maps.
vx_pixelmap* VxTableAdd(vx_pixelmap* table);
vx_int32 VxTableAddMany(vx_pixelmap** tables, vx_int32 n);
vx_pixelmap* VxTableRemove(vx_pixelmap* table);
vx_int32 VxTableRemoveMany(vx_pixelmap** tables, vx_int32 n);
vx_pixelmap* VxTableFind(const char* pattern);
vx_int32 VxTableFindMany(const char* pattern, vx_pixelmap** items, vx_int32 max);
vx_int32 VxTableCount(const char* pattern);
vx_uint32 VxTableEnum(const char* pattern, vx_pixelmap_enum_cbfn callback, void* arg);
vx_find_failed_cbfn VxTableFindHook(vx_find_failed_cbfn hook);
