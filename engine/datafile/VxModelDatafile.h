// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// Models in datafiles. The current chunk set builds a model top-down: a
// MODEL record, then its VERTICES, VERTEX_UV, FACES, a MATERIAL_INDEX of
// material names and FACE_MATERIAL numbering each face's material in it,
// and PIVOT. Older files build one bottom-up (OLD_MATERIAL_INDEX,
// OLD_VERTICES or OLD_VERTICES_UV, OLD_FACES, OLD_MODEL) or give faces
// with byte smoothing groups (OLD_MODEL_1, OLD_FACES_1). Materials are
// looked up by name in the material registry as the file is read. Files
// are written with the file type FILE_TYPE_MODEL and the float scalar
// type.
#pragma once

#include "engine/core/VxTypes.h"

struct vx_model;

// The first model of the file, or null.
vx_model* VxModelLoad(const char* name);
// Up to max models into the array; returns how many were stored. Loaded
// models are not registered.
vx_uint32 VxModelLoadMany(const char* name, vx_model** models, vx_uint16 max);
// 1 when written; 0 when the file could not be opened or the model has no
// vertices or no faces to write (reported).
vx_uint32 VxModelSave(const char* name, vx_model* model);
// Writes the n models of the array one after another into one file, which
// VxModelLoadMany reads back in order; null entries are passed over and
// models with no vertices or no faces reported and passed over. Returns how many were written, 0
// when the file could not be opened.
vx_uint32 VxModelSaveMany(const char* name, vx_model** models, vx_uint16 n);
// Stores the number of models in the file in *count (at most 0xFFFF) and
// returns 0; the models read while counting are freed. VX_ERROR_FAILED
// (and a count of 0) when the file cannot be opened. A null count opens
// and closes the file without reading.
vx_error VxModelFileCount(const char* name, vx_uint16* count);

// Frees what model chunks left on the datafile stack above the top
// datafile record (models, arrays and material indexes a file did not
// finish).
void VxModelDatafileUnwind();
