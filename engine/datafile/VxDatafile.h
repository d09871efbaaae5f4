// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// Datafiles: the chunked container in which the engine keeps models,
// materials, actors and pixelmaps, in a binary and a text encoding. A
// datafile record carries its open file and the table of encoding
// primitives (chunk headers, element counts, names, raw blocks, skipping
// and structures, VxDfStruct.h); the chunk interpreter hands each chunk
// to a handler from an object family's table, and handlers build their
// objects on the engine-wide datafile stack.
//
// Binary framing: every number is a big-endian 32-bit unsigned integer; a
// file starts with the chunk FILE_INFO, bytes 00 00 00 12 00 00 00 08. Text
// framing: one item per line, a chunk header "*NAME length" (length in
// lines); a file starts with "*FILE_INFO".
#pragma once

#include <cstdint>

#include "engine/core/VxFile.h"
#include "engine/core/VxTypes.h"

struct vx_df_template;
struct vx_datafile;

// Write modes (the encodings).
constexpr int VX_DF_MODE_BINARY = 0;
constexpr int VX_DF_MODE_TEXT = 1;

// The table of encoding primitives.
struct vx_df_primitives {
    const char* identifier;
    void (*skip)(vx_datafile* df, vx_uint32 length);
    void (*chunk_write)(vx_datafile* df, vx_uint32 id, vx_uint32 length);
    // The chunk id, or -1 at the end of the file.
    vx_int32 (*chunk_read)(vx_datafile* df, vx_uint32* length);
    void (*count_write)(vx_datafile* df, vx_uint32 count);
    vx_uint32 (*count_read)(vx_datafile* df);
    vx_uint32 (*count_size)(vx_datafile* df);
    int (*struct_write)(vx_datafile* df, const vx_df_template* t, const void* base);
    int (*struct_read)(vx_datafile* df, const vx_df_template* t, void* base);
    vx_uint32 (*struct_size)(vx_datafile* df, const vx_df_template* t, const void* base);
    // block_count runs of block_size elements of element_size bytes, the
    // runs block_stride bytes apart, written as one block.
    void (*block_write)(vx_datafile* df, const void* base, vx_uint32 block_size, vx_int32 block_stride,
                        vx_uint32 block_count, vx_uint32 element_size);
    // With base, *count is its capacity in elements; without, the block is
    // allocated (class res_class under the resource parent). *count
    // receives the number of elements stored. Null when refused.
    void* (*block_read)(vx_datafile* df, void* base, vx_uint32* count, vx_uint32 element_size, vx_uint8 res_class);
    vx_uint32 (*block_size)(vx_datafile* df, const void* base, vx_uint32 block_size, vx_int32 block_stride,
                            vx_uint32 block_count, vx_uint32 element_size);
    void (*name_write)(vx_datafile* df, const char* name);
    // Reads into a buffer of VX_DF_NAME_BUFFER bytes; returns it.
    char* (*name_read)(vx_datafile* df, char* buffer);
    vx_uint32 (*name_size)(vx_datafile* df, const char* name);
};

constexpr vx_uint32 VX_DF_NAME_BUFFER = 256;
constexpr vx_uint32 VX_DF_NAME_MAX = 255;
// Longest text line kept; the rest of a longer line is passed over.
constexpr vx_uint32 VX_DF_LINE_MAX = 256;

struct vx_datafile {
    vx_file* file;
    const vx_df_primitives* prims;
    vx_int32 scalar_type;  // VX_TOKEN_FIXED or VX_TOKEN_FLOAT
    // Parent of strings and blocks read from the file; null is the anchor.
    void* res_parent;

    // Reading state: what has been consumed (bytes in binary, lines in
    // text), where the current chunk ends and whether a read came short.
    std::uint64_t pos;
    std::uint64_t chunk_end;
    int short_read;
    // The current text line and its two words.
    char line[VX_DF_LINE_MAX + 1];
    char* word1;
    char* word2;
};

// The datafile stack.
constexpr vx_uint32 VX_DF_STACK_MAX = 1024;
enum : vx_uint32 {
    VX_DF_STACK_PIXELMAP = 2,
    VX_DF_STACK_MATERIAL = 3,
    VX_DF_STACK_ACTOR = 4,
    VX_DF_STACK_MATERIAL_INDEX = 5,
    VX_DF_STACK_OLD_VERTICES = 6,
    VX_DF_STACK_OLD_FACES = 7,
    VX_DF_STACK_MODEL = 8,
    VX_DF_STACK_TRANSFORM = 16,
    VX_DF_STACK_LIGHT = 17,
    VX_DF_STACK_CAMERA = 18,
    VX_DF_STACK_BOUNDS = 19,
    VX_DF_STACK_CLIP_PLANE = 20,
    VX_DF_STACK_DATAFILE = 21,
};

// Chunk ids.
enum : vx_uint32 {
    VX_DF_CHUNK_END = 0,
    VX_DF_CHUNK_PIXELMAP_OLD = 3,
    VX_DF_CHUNK_MATERIAL_OLD = 4,
    VX_DF_CHUNK_FILE_INFO = 18,
    VX_DF_CHUNK_PIXELS = 33,
    VX_DF_CHUNK_MATERIAL = 60,
    VX_DF_CHUNK_PIXELMAP = 61,
};
// Ids below this have a name in the text form; the others are written as
// numbers.
constexpr vx_uint32 VX_DF_CHUNK_NAMED = 60;
// The text name of a chunk id, or null.
const char* DfChunkName(vx_uint32 id);

// File types of the file_info structure.
enum : vx_uint32 {
    VX_DF_FILE_TYPE_NONE = 0,
    VX_DF_FILE_TYPE_ACTORS = 1,
    VX_DF_FILE_TYPE_PIXELMAP = 2,
    VX_DF_FILE_TYPE_LIGHT = 3,
    VX_DF_FILE_TYPE_CAMERA = 4,
    VX_DF_FILE_TYPE_MATERIAL_OLD = 5,
    VX_DF_FILE_TYPE_MATERIAL = 6,
    VX_DF_FILE_TYPE_MODEL = 0xFACE,
    VX_DF_FILE_TYPE_ANIMATION = 0x0A11,
    VX_DF_FILE_TYPE_TREE = 0x5EED,
};
struct vx_df_file_info {
    vx_uint32 type;
    vx_uint32 version;
};
extern const vx_df_template g_df_file_info_template;

// A chunk handler returns 0 to go on reading, anything else to stop.
using vx_df_chunk_cbfn = int (*)(vx_datafile* df, vx_uint32 id, vx_uint32 length, vx_uint32 count);
struct vx_df_chunk_info {
    vx_uint32 id;
    vx_uint8 has_count;
    vx_df_chunk_cbfn handler;
};
struct vx_df_chunks {
    vx_uint32 count;
    const vx_df_chunk_info* info;
};

// Opens for writing (in the current write mode) or for reading (the first
// bytes decide the encoding) and pushes the record on the stack. Null when
// the file cannot be opened, is of neither encoding, or the stack is full.
// A file opened for reading is named for the failures reported while it
// is open (VxDiagFilePush), until DfClose; one opened for writing hides
// the names around it as long.
vx_datafile* DfOpen(const char* name, int write, vx_int32 scalar_type);
// Discards the stack entries above the record, pops it, closes the file
// and frees the record.
void DfClose(vx_datafile* df);
// Sets the encoding of later writing opens; returns the previous one.
int DfWriteModeSet(int mode);

// 1 when pushed; a full stack reports and refuses.
int DfPush(vx_uint32 type, void* value, vx_uint32 count);
// The top entry's value when its type is the one asked for, else null
// (after a report); pop removes it only then. count may be null.
void* DfPop(vx_uint32 type, vx_uint32* count);
void* DfTop(vx_uint32 type, vx_uint32* count);
// The top entry's type, 0 when the stack is empty.
vx_uint32 DfTopType();
// The number of entries in use.
vx_uint32 DfStackDepth();

// Reads chunks and hands them to their handlers; unknown chunks are
// skipped. Returns 0 at the end of the file, else the first non-zero
// handler result. A chunk whose length runs past the end of the file is a
// failure ("DfChunksInterpret: chunk END runs past the end of the file"),
// unless its own read reported one or the file ends inside a record left
// open on the stack: the record's reader names that (VxModelLoadMany).
int DfChunksInterpret(vx_datafile* df, const vx_df_chunks* chunks);
// The handler of chunk END in every family's table: stops the interpreter.
int DfEndChunkRead(vx_datafile* df, vx_uint32 id, vx_uint32 length, vx_uint32 count);
// Passes over what is left of the current chunk.
void DfChunkSkipRest(vx_datafile* df);
// What is left of the current chunk, in bytes (binary) or lines (text);
// UINT64_MAX outside a chunk.
std::uint64_t DfChunkRoom(const vx_datafile* df);

void DfFileInfoWrite(vx_datafile* df, vx_uint32 file_type);
void DfEndWrite(vx_datafile* df);

int DfStructWriteArray(vx_datafile* df, const vx_df_template* t, const void* base, int n);
int DfStructReadArray(vx_datafile* df, const vx_df_template* t, void* base, int n);

// Shared by the encodings (VxDfStruct.cpp): reading raw bytes in binary
// (short reads set short_read, the rest is zero), and reading the next
// non-empty text line split into word1 and word2 (0 at the end of the file).
std::size_t DfBinaryRead(vx_datafile* df, void* buffer, std::size_t n);
int DfTextLineRead(vx_datafile* df);
// The parent under which strings and blocks read from df go.
void* DfResParent(vx_datafile* df);
