// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// Materials in datafiles. A material is one record chunk (the current
// vx_material, or the older vx_material_old of chunk MATERIAL_OLD)
// followed by chunks naming its colour map and its shade, blend,
// screendoor and fog tables, which are looked up in the map and table
// registries as the file is read. Files are written with the file type
// FILE_TYPE_MATERIAL_OLD and the float scalar type.
#pragma once

#include "engine/core/VxTypes.h"

struct vx_material;
struct vx_datafile;

// The first material of the file, or null.
vx_material* VxMaterialLoad(const char* name);
// Up to max materials into the array; returns how many were stored.
// Loaded materials are not registered.
vx_uint32 VxMaterialLoadMany(const char* name, vx_material** materials, vx_uint16 max);
// 1 when written, 0 when the file could not be opened.
vx_uint32 VxMaterialSave(const char* name, vx_material* material);
// Writes the n materials of the array one after another into one file,
// which VxMaterialLoadMany reads back in order; null entries are passed
// over. Returns how many were written, 0 when the file could not be opened.
vx_uint32 VxMaterialSaveMany(const char* name, vx_material** materials, vx_uint16 n);

// Frees what material chunks left on the datafile stack above the top
// datafile record (materials a file did not finish).
void VxMaterialDatafileUnwind();
