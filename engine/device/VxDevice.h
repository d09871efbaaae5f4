// Driver-visible: the facility tables and the tokens drivers answer; the device list and
// its searches are exported too. VxDevListBegin and VxDevListEnd are the engine's own.
//
// Devices and facilities. A device is a driver that has been started: an
// object container (VxObject.h) returned by a driver image's "VxDrv1Begin"
// entry and kept in the engine's device list with the image it came from.
// Devices contain facilities: output facilities open screen modes,
// renderer facilities create renderers, primitive libraries and formats
// serve the renderers. This file holds the facility tables and the
// property tokens that drivers answer, the device list, the searches over
// it, the facility lookups with their built-in fall-backs, and the
// opening of an output mode from a setup text such as "DDRAW,w=640,h=480".
#pragma once

#include <cstddef>

#include "engine/core/VxTypes.h"
#include "engine/device/VxImage.h"
#include "engine/device/VxObject.h"
#include "engine/token/VxToken.h"
#include "engine/token/VxTokenValue.h"

struct vx_pixelmap;

// Property tokens the device code reads (numbers shared with the drivers).
constexpr vx_token VX_TOKEN_IDENTIFIER_CSTR = 54;
constexpr vx_token VX_TOKEN_VERSION_U32 = 55;
constexpr vx_token VX_TOKEN_CREATOR_CSTR = 56;
constexpr vx_token VX_TOKEN_PRODUCT_CSTR = 57;
constexpr vx_token VX_TOKEN_PRODUCT_VERSION_CSTR = 58;
constexpr vx_token VX_TOKEN_WIDTH_MIN_I32 = 70;
constexpr vx_token VX_TOKEN_WIDTH_MAX_I32 = 71;
constexpr vx_token VX_TOKEN_HEIGHT_MIN_I32 = 73;
constexpr vx_token VX_TOKEN_HEIGHT_MAX_I32 = 74;
constexpr vx_token VX_TOKEN_PIXEL_TYPE_U8 = 75;
constexpr vx_token VX_TOKEN_INDEXED_B = 86;
constexpr vx_token VX_TOKEN_PRIMITIVE_LIBRARY_O = 88;
constexpr vx_token VX_TOKEN_OUTPUT_FACILITY_O = 95;
constexpr vx_token VX_TOKEN_RENDERER_FACILITY_O = 108;
constexpr vx_token VX_TOKEN_TITLE_CSTR = 358;
constexpr vx_token VX_TOKEN_WINDOW_HANDLE_H = 405;
constexpr vx_token VX_TOKEN_WINDOW_FULLSCREEN_B = 406;
constexpr vx_token VX_TOKEN_ALTERNATIVE_TO_DEFAULT_B = 434;

// A driver's entry, "VxDrv1Begin": takes the argument text (may be null)
// and returns its device, or null when it cannot start.
using vx_driver_begin_fn = vx_object* (*)(const char* arguments);
constexpr const char* VX_DRIVER_ENTRY = "VxDrv1Begin";

// The slots an output facility adds after the container slots.
enum vx_output_facility_slot : int {
    VX_OUTPUT_FACILITY_SLOT_VALID_DESTINATION = 27,
    VX_OUTPUT_FACILITY_SLOT_PIXELMAP_NEW = 28,
    VX_OUTPUT_FACILITY_SLOT_CLUT_NEW = 29,
    VX_OUTPUT_FACILITY_SLOT_QUERY_CAPABILITY = 30,
    VX_OUTPUT_FACILITY_SLOTS = 31,
};

// An output facility's table: the container slots, then its own.
struct vx_output_facility_dispatch : vx_object_container_dispatch {
    vx_error (*validDestination)(vx_object* self, vx_boolean* pvalid, vx_object* destination);
    // Opens the facility's mode and returns its screen pixelmap.
    vx_error (*pixelmapNew)(vx_object* self, vx_pixelmap** ppixelmap, vx_token_value* tvl);
    vx_error (*clutNew)(vx_object* self, vx_object** pclut, vx_token_value* tvl);
    vx_error (*queryCapability)(vx_object* self, vx_token_value* in, vx_token_value* out, std::size_t size);
};

// The slots a renderer facility adds after the container slots.
enum vx_renderer_facility_slot : int {
    VX_RENDERER_FACILITY_SLOT_VALID_DESTINATION = 27,
    VX_RENDERER_FACILITY_SLOT_RENDERER_NEW = 28,
    VX_RENDERER_FACILITY_SLOTS = 29,
};

// A renderer facility's table: the container slots, then its own.
struct vx_renderer_facility_dispatch : vx_object_container_dispatch {
    vx_error (*validDestination)(vx_object* self, vx_boolean* pvalid, vx_object* destination);
    vx_error (*rendererNew)(vx_object* self, vx_object** prenderer, vx_token_value* tvl);
};

static_assert(sizeof(vx_output_facility_dispatch) == VX_OUTPUT_FACILITY_SLOTS * sizeof(void*));
static_assert(sizeof(vx_renderer_facility_dispatch) == VX_RENDERER_FACILITY_SLOTS * sizeof(void*));
VX_SLOT_CHECKS_BEGIN
VX_SLOT_AT(vx_output_facility_dispatch, validDestination, VX_OUTPUT_FACILITY_SLOT_VALID_DESTINATION);
VX_SLOT_AT(vx_output_facility_dispatch, pixelmapNew, VX_OUTPUT_FACILITY_SLOT_PIXELMAP_NEW);
VX_SLOT_AT(vx_output_facility_dispatch, clutNew, VX_OUTPUT_FACILITY_SLOT_CLUT_NEW);
VX_SLOT_AT(vx_output_facility_dispatch, queryCapability, VX_OUTPUT_FACILITY_SLOT_QUERY_CAPABILITY);
VX_SLOT_AT(vx_renderer_facility_dispatch, validDestination, VX_RENDERER_FACILITY_SLOT_VALID_DESTINATION);
VX_SLOT_AT(vx_renderer_facility_dispatch, rendererNew, VX_RENDERER_FACILITY_SLOT_RENDERER_NEW);
VX_SLOT_CHECKS_END

// One slot of the device list; an empty slot has a null device.
struct vx_device_slot {
    vx_object* device;
    vx_image* image;  // null for a device begun from a linked-in entry
};
static_assert(offsetof(vx_device_slot, image) == sizeof(void*) && sizeof(vx_device_slot) == 2 * sizeof(void*));

// The device list: 16 slots at first (a block of class DRIVER under the
// anchor), 16 more each time it is full. Engine begin and end call these.
vx_error VxDevListBegin();
void VxDevListEnd();
// The slots and their number, for inspection.
vx_device_slot* VxDevListQuery(vx_int32* pslots);

// References the image, calls its "VxDrv1Begin" with arguments and puts
// the device into the first empty slot. VX_ERROR_FAILED when the image or
// its entry is missing or the entry returns null; VX_ERROR_OUT_OF_MEMORY
// when the list cannot grow (the device is freed).
vx_error VxDevAdd(vx_object** pdevice, const char* image, const char* arguments);
// The same with an entry linked into the program.
vx_error VxDevAddStatic(vx_object** pdevice, vx_driver_begin_fn begin, const char* arguments);
// The first device whose identifier matches pattern, else VxDevAdd of the
// image that pattern names.
vx_error VxDevCheckAdd(vx_object** pdevice, const char* pattern, const char* arguments);
// Frees the device, dereferences its image and empties its slot;
// VX_ERROR_FAILED for a device not in the list.
vx_error VxDevRemove(vx_object* device);

// Searches over the list in slot order by identifier pattern. The first
// search of all (and the other list operations) first starts the drivers
// named by the configuration's VXENGINE_DRIVERS_STR.
vx_error VxDevFind(vx_object** pdevice, const char* pattern);
// Matches from devices[0] on, at most max; VX_ERROR_BUFFER_TOO_SMALL when
// there are more (*pcount is then max).
vx_error VxDevFindMany(vx_object** devices, vx_int32* pcount, vx_int32 max, const char* pattern);
vx_error VxDevCount(vx_int32* pcount, const char* pattern);

// Objects of a type contained in the devices, asked in slot order.
vx_error VxDevContainedFind(vx_object** pobject, vx_token type, const char* pattern, vx_token_value* tvl);
vx_error VxDevContainedFindMany(vx_object** objects, vx_int32 max, vx_int32* pcount, vx_token type, const char* pattern,
                                vx_token_value* tvl);
vx_error VxDevContainedCount(vx_int32* pcount, vx_token type, const char* pattern, vx_token_value* tvl);

// The most token-value pairs a device begin takes (the terminator counts).
constexpr int VX_DEV_MAX_PAIRS = 64;
// The longest setup text used; a longer one is cut.
constexpr int VX_DEV_SETUP_SIZE = 512;

// Opens an output mode from setup ("name" or "name,token=value,..."; an
// empty name or "*" takes any device; null uses DEFAULT_DEVICE_STR) and
// returns the screen pixelmap, also remembered as the last-begun one.
vx_error VxDevBegin(vx_pixelmap** pscreen, const char* setup);
// The same with (token, value) pairs after setup, ended by token 0. Each
// value is passed as its token's type: a double for FLOAT, a pointer for
// pointer, text, object, handle and list types, an int otherwise. Pairs
// replace setup pairs of the same token. More than VX_DEV_MAX_PAIRS - 1
// pairs report "Too many token value pairs" and fail the call.
vx_error VxDevBeginVar(vx_pixelmap** pscreen, const char* setup, ...);
vx_pixelmap* VxDevLastBeginQuery();
void VxDevLastBeginSet(vx_pixelmap* pixelmap);
// The one-argument form: the screen pixelmap, or null after reporting
// "Device already active" or "Could not start driver".
vx_pixelmap* VxDevBeginOld(const char* setup);
// Frees the last-begun pixelmap and forgets it; the free's result, 0
// without one.
vx_error VxDevEnd();
// Forward to the last-begun pixelmap's palette; 0 without one.
vx_error VxDevPaletteSet(vx_pixelmap* palette);
vx_error VxDevPaletteEntrySet(vx_int32 index, vx_uint32 colour);

// Facility lookups with their fall-backs (scalar type VX_TOKEN_FIXED or
// VX_TOKEN_FLOAT adds the typed names; 0 for none). VX_ERROR_FAILED when
// nothing is found. The destination is the pixelmap to be drawn into (or
// null): it is asked through its own pixelmap table, so that each query
// slot is called as the type it was made with.
vx_error VxRendererFacilityFind(vx_object** pfacility, vx_pixelmap* destination, vx_token scalar_type);
vx_error VxPrimitiveLibraryFind(vx_object** plibrary, vx_pixelmap* destination, vx_token scalar_type);
// Several facilities for a destination: the destination's own first, then
// those that the devices hold as alternatives to the default
// (ALTERNATIVE_TO_DEFAULT_B true) under the typed names ("*-Renderer-Float")
// and then the plain names ("*-Renderer"), each once. *pcount receives the
// number stored; VX_ERROR_BUFFER_TOO_SMALL when there were more than max,
// VX_ERROR_FAILED when there were none.
vx_error VxRendererFacilityListFind(vx_object** facilities, vx_int32* pcount, vx_int32 max, vx_pixelmap* destination,
                                    vx_token scalar_type);
vx_error VxPrimitiveLibraryListFind(vx_object** libraries, vx_int32* pcount, vx_int32 max, vx_pixelmap* destination,
                                    vx_token scalar_type);
vx_error VxFormatFacilityFind(vx_object** pformat, vx_object* renderer, vx_object* facility, vx_token scalar_type,
                              vx_token format_type);

// Called for each configured device; non-zero stops the walk.
using vx_device_enum_cbfn = vx_boolean (*)(const char* identifier, vx_uint32 version, const char* creator,
                                           const char* title, const char* product, const char* product_version,
                                           const char* arguments, void* arg);
vx_error VxDeviceEnum(vx_device_enum_cbfn callback, void* arg);

// One output mode as VxOutputFacilityEnum reports it; unset fields are 0.
struct vx_output_facility_mode {
    vx_int32 width, min_width, max_width;
    vx_int32 height, min_height, max_height;
    vx_uint8 pixel_type;
    vx_int32 pixel_bits;
    vx_boolean indexed;
    vx_boolean fullscreen;  // 1 when the facility does not say
};
using vx_output_facility_enum_cbfn = vx_boolean (*)(const char* identifier, vx_output_facility_mode* mode, void* arg);
// The output facilities of the named device; non-zero stops the walk.
vx_error VxOutputFacilityEnum(const char* device, vx_output_facility_enum_cbfn callback, void* arg);
