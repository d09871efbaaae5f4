// A small display device for exercising the engine's device code end to
// end. The engine reaches it only through the one exported entry and the
// method tables of the objects it returns; it imports from the engine its
// resource blocks, its name matching, its diagnostics and the generic
// query and property-match bodies, which answer from the token-value
// templates below.
//
// The device "testdev" holds output facilities for three fixed modes, a
// renderer facility "Default-Renderer" and an alternative to it,
// "Spare-Renderer-Float". Its argument text is a comma separated list;
// "title=<text>" sets the device's title, and "warn=<text>" reports the
// text as a warning through the engine's diagnostics when it begins.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "engine/core/VxDiag.h"
#include "engine/core/VxRegistry.h"
#include "engine/core/VxResource.h"
#include "engine/device/VxDevice.h"
#include "engine/device/VxObject.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/pixelmap/VxPixelmapGeneric.h"

namespace {

struct Device;
struct Facility;

// The screen pixelmap an output facility opens: a pixelmap record whose
// pixels cannot be reached directly, followed by the device's own data. A
// resource block of its own; freeing it frees the screen.
struct Screen {
    vx_pixelmap pm;
    Facility* facility;
    vx_object* facility_object;  // the same, as the object it answers
    vx_int32 bits;
};

struct Facility {
    vx_object head;  // the output or renderer facility table
    Device* device;
    const char* identifier;
    vx_token type;
    vx_int32 width, height, bits;
    vx_uint8 pixel_type;
    vx_boolean indexed, fullscreen;
    vx_boolean alternative;  // renderer facilities: an alternative to the default
};

constexpr int kFacilities = 5;

// A resource block; the title and the templates are blocks under it.
struct Device {
    vx_object head;
    char* title;
    Facility facilities[kFacilities];
    vx_tv_template* device_template;
    vx_tv_template* output_template;
    vx_tv_template* renderer_template;
    vx_tv_template* screen_template;
};

const char* const kName = "testdev";
const char* const kCreator = "Velmorrow engine team";
const char* const kProduct = "Test device";
const char* const kProductVersion = "1.0";
constexpr vx_uint32 kVersion = 0x00010000;

// ---- property templates ----

std::uintptr_t Word(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

vx_tv_template_entry g_deviceEntries[] = {
    {VX_TOKEN_IDENTIFIER_CSTR, nullptr, Word(kName), VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_VERSION_U32, nullptr, kVersion, VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_CREATOR_CSTR, nullptr, Word(kCreator), VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_TITLE_CSTR, nullptr, offsetof(Device, title), VX_TV_QUERY_LISTED, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_PRODUCT_CSTR, nullptr, Word(kProduct), VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_PRODUCT_VERSION_CSTR, nullptr, Word(kProductVersion), VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
};

// Output facilities answer their mode; the size limits are the size.
vx_tv_template_entry g_outputEntries[] = {
    {VX_TOKEN_IDENTIFIER_CSTR, nullptr, offsetof(Facility, identifier), VX_TV_QUERY, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_WIDTH_I32, nullptr, offsetof(Facility, width), VX_TV_QUERY, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_WIDTH_MIN_I32, nullptr, offsetof(Facility, width), VX_TV_QUERY, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_WIDTH_MAX_I32, nullptr, offsetof(Facility, width), VX_TV_QUERY, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_HEIGHT_I32, nullptr, offsetof(Facility, height), VX_TV_QUERY, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_HEIGHT_MIN_I32, nullptr, offsetof(Facility, height), VX_TV_QUERY, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_HEIGHT_MAX_I32, nullptr, offsetof(Facility, height), VX_TV_QUERY, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_PIXEL_BITS_I32, nullptr, offsetof(Facility, bits), VX_TV_QUERY, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_PIXEL_TYPE_U8, nullptr, offsetof(Facility, pixel_type), VX_TV_QUERY, VX_TV_CONV_U8, 0, 0},
    {VX_TOKEN_INDEXED_B, nullptr, offsetof(Facility, indexed), VX_TV_QUERY, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_WINDOW_FULLSCREEN_B, nullptr, offsetof(Facility, fullscreen), VX_TV_QUERY, VX_TV_CONV_COPY, 0, 0},
};

vx_tv_template_entry g_rendererEntries[] = {
    {VX_TOKEN_IDENTIFIER_CSTR, nullptr, offsetof(Facility, identifier), VX_TV_QUERY, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_ALTERNATIVE_TO_DEFAULT_B, nullptr, offsetof(Facility, alternative), VX_TV_QUERY, VX_TV_CONV_COPY, 0, 0},
};

vx_tv_template_entry g_screenEntries[] = {
    {VX_TOKEN_WIDTH_I32, nullptr, offsetof(vx_pixelmap, width), VX_TV_QUERY, VX_TV_CONV_U16, 0, 0},
    {VX_TOKEN_HEIGHT_I32, nullptr, offsetof(vx_pixelmap, height), VX_TV_QUERY, VX_TV_CONV_U16, 0, 0},
    {VX_TOKEN_PIXEL_TYPE_U8, nullptr, offsetof(vx_pixelmap, type), VX_TV_QUERY, VX_TV_CONV_U8, 0, 0},
    {VX_TOKEN_PIXEL_BITS_I32, nullptr, offsetof(Screen, bits), VX_TV_QUERY, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_OUTPUT_FACILITY_O, nullptr, offsetof(Screen, facility_object), VX_TV_QUERY, VX_TV_CONV_COPY, 0, 0},
};

template <std::size_t N>
vx_tv_template* TemplateOver(Device* device, vx_tv_template_entry (&entries)[N])
{
    return VxTVTemplateAllocate(device, entries, static_cast<vx_int32>(N));
}

Facility* AsFacility(vx_object* self) { return reinterpret_cast<Facility*>(self); }

Device* AsDevice(vx_object* self) { return reinterpret_cast<Device*>(self); }

// ---- screen ----

vx_error ScreenFree(vx_pixelmap* self)
{
    VxResFree(self);
    return VX_OK;
}
const char* ScreenIdentifier(vx_pixelmap* self) { return self->identifier; }
vx_token ScreenType(vx_pixelmap*) { return VX_TOKEN_DEVICE_PIXELMAP; }
vx_tv_template* ScreenTemplate(vx_pixelmap* self)
{
    return reinterpret_cast<Screen*>(self)->facility->device->screen_template;
}

const vx_device_pixelmap kScreenTable = [] {
    vx_device_pixelmap t{};
    t.free = ScreenFree;
    t.identifier = ScreenIdentifier;
    t.type = ScreenType;
    t.templateQuery = ScreenTemplate;
    VxDevicePixelmapQuerySlotsFill(t);
    return t;
}();

// ---- facilities ----

void FacilityFree(vx_object*) {}  // a part of the device
const char* FacilityIdentifier(vx_object* self) { return AsFacility(self)->identifier; }
vx_token FacilityType(vx_object* self) { return AsFacility(self)->type; }
vx_tv_template* FacilityTemplate(vx_object* self)
{
    Facility* f = AsFacility(self);
    return f->type == VX_TOKEN_OUTPUT_FACILITY ? f->device->output_template : f->device->renderer_template;
}

vx_error PixelmapNew(vx_object* self, vx_pixelmap** ppixelmap, vx_token_value*)
{
    Facility* f = AsFacility(self);
    auto* s = static_cast<Screen*>(VxResAllocate(nullptr, sizeof(Screen), VX_RES_CLASS_OBJECT_DATA));
    if (!s) return VX_ERROR_OUT_OF_MEMORY;
    s->pm.dispatch = &kScreenTable;
    s->pm.identifier = "testdev screen";
    s->pm.type = f->pixel_type;
    s->pm.flags = VX_PMF_NO_ACCESS;
    s->pm.width = static_cast<vx_uint16>(f->width);
    s->pm.height = static_cast<vx_uint16>(f->height);
    s->facility = f;
    s->facility_object = &f->head;
    s->bits = f->bits;
    *ppixelmap = &s->pm;
    return VX_OK;
}
vx_error RendererNew(vx_object*, vx_object**, vx_token_value*)
{
    return VX_ERROR_FAILED;  // this device draws nothing
}

template <typename Table>
void FillFacility(Table& t)
{
    t.free = FacilityFree;
    t.identifier = FacilityIdentifier;
    t.type = FacilityType;
    t.templateQuery = FacilityTemplate;
    VxObjectQuerySlotsFill(t);
}
const vx_output_facility_dispatch kOutputTable = [] {
    vx_output_facility_dispatch t{};
    FillFacility(t);
    t.pixelmapNew = PixelmapNew;
    return t;
}();
const vx_renderer_facility_dispatch kRendererTable = [] {
    vx_renderer_facility_dispatch t{};
    FillFacility(t);
    t.rendererNew = RendererNew;
    return t;
}();

// ---- device ----

void DeviceFree(vx_object* self) { VxResFree(self); }
const char* DeviceIdentifier(vx_object*) { return kName; }
vx_token DeviceType(vx_object*) { return VX_TOKEN_DEVICE; }
vx_tv_template* DeviceTemplate(vx_object* self) { return AsDevice(self)->device_template; }

// Visits, in the device's order, each facility of the type (0: any) whose
// identifier matches the pattern and which answers every pair of tvl with
// the same value; stops when visit returns false.
template <typename Visit>
void Select(vx_object* self, vx_token type, const char* pattern, vx_token_value* tvl, Visit visit)
{
    Device* device = AsDevice(self);
    void* state = _M_vx_object_container_tokensMatchBegin(self, type, tvl);
    for (Facility& f : device->facilities) {
        if (type != 0 && f.type != type) continue;
        if (!VxNamePatternMatch(pattern, f.identifier)) continue;
        if (!_M_vx_object_container_tokensMatch(self, &f.head, state)) continue;
        if (!visit(&f.head)) break;
    }
    _M_vx_object_container_tokensMatchEnd(self, state);
}

vx_error DeviceFind(vx_object* self, vx_object** pobject, vx_token type, const char* pattern, vx_token_value* tvl)
{
    vx_object* found = nullptr;
    Select(self, type, pattern, tvl, [&](vx_object* f) {
        found = f;
        return false;
    });
    if (!found) return VX_ERROR_FAILED;
    *pobject = found;
    return VX_OK;
}
vx_error DeviceFindMany(vx_object* self, vx_object** objects, vx_int32 max, vx_int32* pcount, vx_token type,
                        const char* pattern, vx_token_value* tvl)
{
    vx_int32 n = 0;
    Select(self, type, pattern, tvl, [&](vx_object* f) {
        if (n < max) objects[n] = f;
        ++n;
        return true;
    });
    *pcount = n;
    return n > max ? VX_ERROR_BUFFER_TOO_SMALL : VX_OK;
}
vx_error DeviceCount(vx_object* self, vx_int32* pcount, vx_token type, const char* pattern, vx_token_value* tvl)
{
    vx_int32 n = 0;
    Select(self, type, pattern, tvl, [&](vx_object*) {
        ++n;
        return true;
    });
    *pcount = n;
    return VX_OK;
}

const vx_object_container_dispatch kDeviceTable = [] {
    vx_object_container_dispatch t{};
    t.free = DeviceFree;
    t.identifier = DeviceIdentifier;
    t.type = DeviceType;
    t.templateQuery = DeviceTemplate;
    VxObjectQuerySlotsFill(t);
    t.find = DeviceFind;
    t.findMany = DeviceFindMany;
    t.count = DeviceCount;
    return t;
}();

struct Mode {
    const char* identifier;
    vx_int32 width, height, bits;
    vx_uint8 pixel_type;
    vx_boolean indexed, fullscreen;
};
const Mode kModes[] = {
    {"640x480x16", 640, 480, 16, VX_PMT_RGB_565, 0, 1},
    {"320x200x8", 320, 200, 8, VX_PMT_INDEX_8, 1, 1},
    {"Window 640x480x16", 640, 480, 16, VX_PMT_RGB_565, 0, 0},
};
static_assert(static_cast<int>(std::size(kModes)) + 2 == kFacilities);

// The value of "name=<text>" among comma-separated arguments (the last
// one given), or the fallback.
std::string Argument(const char* arguments, const std::string& name, const char* fallback)
{
    std::string value = fallback;
    if (!arguments) return value;
    const std::string text = arguments;
    const std::string key = name + "=";
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        if (item.rfind(key, 0) == 0) value = item.substr(key.size());
        start = end + 1;
    }
    return value;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) vx_object* VxDrv1Begin(const char* arguments)
{
    auto* device = static_cast<Device*>(VxResAllocate(nullptr, sizeof(Device), VX_RES_CLASS_OBJECT_DATA));
    if (!device) return nullptr;
    device->head.dispatch = &kDeviceTable;
    device->title = VxResStrDup(device, Argument(arguments, "title", "Test Device").c_str());
    device->device_template = TemplateOver(device, g_deviceEntries);
    device->output_template = TemplateOver(device, g_outputEntries);
    device->renderer_template = TemplateOver(device, g_rendererEntries);
    device->screen_template = TemplateOver(device, g_screenEntries);
    if (!device->title || !device->device_template || !device->output_template || !device->renderer_template ||
        !device->screen_template) {
        VxResFree(device);
        return nullptr;
    }
    int i = 0;
    for (const Mode& m : kModes) {
        device->facilities[i++] = Facility{{&kOutputTable},
                                           device,
                                           m.identifier,
                                           VX_TOKEN_OUTPUT_FACILITY,
                                           m.width,
                                           m.height,
                                           m.bits,
                                           m.pixel_type,
                                           m.indexed,
                                           m.fullscreen,
                                           0};
    }
    device->facilities[i++] =
        Facility{{&kRendererTable}, device, "Default-Renderer", VX_TOKEN_RENDERER_FACILITY, 0, 0, 0, 0, 0, 0, 0};
    device->facilities[i++] =
        Facility{{&kRendererTable}, device, "Spare-Renderer-Float", VX_TOKEN_RENDERER_FACILITY, 0, 0, 0, 0, 0, 0, 1};
    const std::string warning = Argument(arguments, "warn", "");
    if (!warning.empty()) VxWarning("%s", warning.c_str());
    return &device->head;
}
