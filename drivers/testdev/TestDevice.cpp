// A small display device for exercising the engine's device code end to
// end. It is self-contained: the engine reaches it only through the one
// exported entry and the method tables of the objects it returns, and it
// reaches nothing of the engine but the records it is handed.
//
// The device "testdev" holds output facilities for three fixed modes, a
// renderer facility "Default-Renderer" and an alternative to it,
// "Spare-Renderer-Float". Its argument text is a comma
// separated list; "title=<text>" sets the device's title.

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/device/VxDevice.h"
#include "engine/device/VxObject.h"
#include "engine/pixelmap/VxPixelmap.h"

namespace {

constexpr vx_token kDevicePixelmap = 40;
constexpr vx_uint8 kIndex8 = VX_PMT_INDEX_8;
constexpr vx_uint8 kRgb565 = VX_PMT_RGB_565;

// The engine's name rules: "*" any run, "?" any one character, ASCII
// letters without case, "/" ends the pattern, a null pattern matches all.
int Upper(int c)
{
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

bool Match(const char* pattern, const char* name)
{
    if (!pattern) return true;
    if (!name) return false;
    for (;;) {
        if (*pattern == '\0' || *pattern == '/') return *name == '\0';
        if (*pattern == '*') {
            for (const char* rest = name;; ++rest) {
                if (Match(pattern + 1, rest)) return true;
                if (*rest == '\0') return false;
            }
        }
        if (*name == '\0') return false;
        if (*pattern != '?' && Upper(*pattern) != Upper(*name)) return false;
        ++pattern;
        ++name;
    }
}

struct Device;
struct Facility;

// The screen pixelmap an output facility opens: a pixelmap record whose
// pixels cannot be reached directly, followed by the device's own data.
struct Screen {
    vx_pixelmap pm;
    Facility* facility;
    vx_int32 bits;
};

struct Facility {
    const vx_object_container_dispatch* dispatch;  // output or renderer facility table
    Device* device;
    const char* identifier;
    vx_token type;
    vx_int32 width, height, bits;
    vx_uint8 pixel_type;
    vx_boolean indexed, fullscreen;
    vx_boolean alternative;  // renderer facilities: an alternative to the default
};

struct Device {
    const vx_object_container_dispatch* dispatch;
    std::string title;
    std::vector<Facility*> facilities;
};

vx_error AnswerFacility(Facility* f, vx_value* pvalue, vx_token token)
{
    vx_value v{};
    switch (token) {
    case VX_TOKEN_IDENTIFIER_CSTR: v.s = f->identifier; break;
    case VX_TOKEN_WIDTH_I32: case VX_TOKEN_WIDTH_MIN_I32: case VX_TOKEN_WIDTH_MAX_I32: v.i32 = f->width; break;
    case VX_TOKEN_HEIGHT_I32: case VX_TOKEN_HEIGHT_MIN_I32: case VX_TOKEN_HEIGHT_MAX_I32: v.i32 = f->height; break;
    case VX_TOKEN_PIXEL_BITS_I32: v.i32 = f->bits; break;
    case VX_TOKEN_PIXEL_TYPE_U8: v.u32 = f->pixel_type; break;
    case VX_TOKEN_INDEXED_B: v.b = f->indexed; break;
    case VX_TOKEN_WINDOW_FULLSCREEN_B: v.b = f->fullscreen; break;
    case VX_TOKEN_ALTERNATIVE_TO_DEFAULT_B:
        if (f->type != VX_TOKEN_RENDERER_FACILITY) return VX_ERROR_TOKEN_NOT_HANDLED;
        v.b = f->alternative;
        *pvalue = v;
        return VX_OK;
    default: return VX_ERROR_TOKEN_NOT_HANDLED;
    }
    if (f->type != VX_TOKEN_OUTPUT_FACILITY && token != VX_TOKEN_IDENTIFIER_CSTR) return VX_ERROR_TOKEN_NOT_HANDLED;
    *pvalue = v;
    return VX_OK;
}

// A facility matches a list when it answers every token with the value
// given.
bool PropertiesMatch(Facility* f, const vx_token_value* tvl)
{
    for (const vx_token_value* p = tvl; p && p->t; ++p) {
        vx_value v{};
        if (AnswerFacility(f, &v, p->t) != VX_OK) return false;
        if (p->t == VX_TOKEN_IDENTIFIER_CSTR) {
            if (!p->v.s || std::strcmp(p->v.s, v.s) != 0) return false;
        } else if (p->v.u32 != v.u32) {
            return false;
        }
    }
    return true;
}

// ---- screen ----
vx_error ScreenFree(vx_pixelmap* self)
{
    delete reinterpret_cast<Screen*>(self);
    return VX_OK;
}
const char* ScreenIdentifier(vx_pixelmap* self) { return self->identifier; }
vx_token ScreenType(vx_pixelmap*) { return kDevicePixelmap; }
vx_error ScreenQuery(vx_pixelmap* self, vx_value* pvalue, vx_token token)
{
    auto* s = reinterpret_cast<Screen*>(self);
    switch (token) {
    case VX_TOKEN_WIDTH_I32: pvalue->i32 = s->pm.width; return VX_OK;
    case VX_TOKEN_HEIGHT_I32: pvalue->i32 = s->pm.height; return VX_OK;
    case VX_TOKEN_PIXEL_TYPE_U8: pvalue->u32 = s->pm.type; return VX_OK;
    case VX_TOKEN_PIXEL_BITS_I32: pvalue->i32 = s->bits; return VX_OK;
    case VX_TOKEN_OUTPUT_FACILITY_O: pvalue->p = s->facility; return VX_OK;
    default: return VX_ERROR_TOKEN_NOT_HANDLED;
    }
}
const vx_device_pixelmap kScreenDispatch = [] {
    vx_device_pixelmap d{};
    d.free = ScreenFree;
    d.identifier = ScreenIdentifier;
    d.type = ScreenType;
    d.query = ScreenQuery;
    return d;
}();

// ---- facilities ----
void FacilityFree(vx_object*) {}  // owned by the device
const char* FacilityIdentifier(vx_object* self) { return reinterpret_cast<Facility*>(self)->identifier; }
vx_token FacilityType(vx_object* self) { return reinterpret_cast<Facility*>(self)->type; }
vx_error FacilityQuery(vx_object* self, vx_value* pvalue, vx_token token)
{
    return AnswerFacility(reinterpret_cast<Facility*>(self), pvalue, token);
}
vx_error FacilityQueryMany(vx_object* self, vx_token_value* list, void*, std::size_t, vx_int32* pcount)
{
    vx_int32 n = 0;
    for (vx_token_value* p = list; p && p->t; ++p)
        if (AnswerFacility(reinterpret_cast<Facility*>(self), &p->v, p->t) == VX_OK) ++n;
    *pcount = n;
    return VX_OK;
}
vx_error FacilityQueryManySize(vx_object*, std::size_t* psize, vx_token_value*)
{
    *psize = 0;
    return VX_OK;
}
vx_error PixelmapNew(vx_object* self, vx_pixelmap** ppixelmap, vx_token_value*)
{
    auto* f = reinterpret_cast<Facility*>(self);
    auto* s = new (std::nothrow) Screen{};
    if (!s) return VX_ERROR_OUT_OF_MEMORY;
    s->pm.dispatch = &kScreenDispatch;
    s->pm.identifier = "testdev screen";
    s->pm.type = f->pixel_type;
    s->pm.flags = VX_PMF_NO_ACCESS;
    s->pm.width = static_cast<vx_uint16>(f->width);
    s->pm.height = static_cast<vx_uint16>(f->height);
    s->facility = f;
    s->bits = f->bits;
    *ppixelmap = &s->pm;
    return VX_OK;
}
vx_error RendererNew(vx_object*, vx_object**, vx_token_value*)
{
    return VX_ERROR_FAILED;  // this device draws nothing
}

template <typename Table>
void FillFacility(Table& d)
{
    d.free = FacilityFree;
    d.identifier = FacilityIdentifier;
    d.type = FacilityType;
    d.query = FacilityQuery;
    d.queryMany = FacilityQueryMany;
    d.queryManySize = FacilityQueryManySize;
}
const vx_output_facility_dispatch kOutputDispatch = [] {
    vx_output_facility_dispatch d{};
    FillFacility(d);
    d.pixelmapNew = PixelmapNew;
    return d;
}();
const vx_renderer_facility_dispatch kRendererDispatch = [] {
    vx_renderer_facility_dispatch d{};
    FillFacility(d);
    d.rendererNew = RendererNew;
    return d;
}();

// ---- device ----
const char* const kCreator = "Velmorrow engine team";
const char* const kProduct = "Test device";
const char* const kProductVersion = "1.0";
constexpr vx_uint32 kVersion = 0x00010000;

void DeviceFree(vx_object* self)
{
    auto* device = reinterpret_cast<Device*>(self);
    for (Facility* f : device->facilities) delete f;
    delete device;
}
const char* DeviceIdentifier(vx_object*) { return "testdev"; }
vx_token DeviceType(vx_object*) { return VX_TOKEN_DEVICE; }

const vx_token kDeviceTokens[] = {VX_TOKEN_IDENTIFIER_CSTR, VX_TOKEN_VERSION_U32,  VX_TOKEN_CREATOR_CSTR,
                                  VX_TOKEN_TITLE_CSTR,      VX_TOKEN_PRODUCT_CSTR, VX_TOKEN_PRODUCT_VERSION_CSTR};

vx_error DeviceQuery(vx_object* self, vx_value* pvalue, vx_token token)
{
    auto* device = reinterpret_cast<Device*>(self);
    switch (token) {
    case VX_TOKEN_IDENTIFIER_CSTR: pvalue->s = "testdev"; return VX_OK;
    case VX_TOKEN_VERSION_U32: pvalue->u32 = kVersion; return VX_OK;
    case VX_TOKEN_CREATOR_CSTR: pvalue->s = kCreator; return VX_OK;
    case VX_TOKEN_TITLE_CSTR: pvalue->s = device->title.c_str(); return VX_OK;
    case VX_TOKEN_PRODUCT_CSTR: pvalue->s = kProduct; return VX_OK;
    case VX_TOKEN_PRODUCT_VERSION_CSTR: pvalue->s = kProductVersion; return VX_OK;
    default: return VX_ERROR_TOKEN_NOT_HANDLED;
    }
}
vx_error DeviceQueryAllSize(vx_object*, std::size_t* psize)
{
    *psize = (std::size(kDeviceTokens) + 1) * sizeof(vx_token_value);
    return VX_OK;
}
vx_error DeviceQueryAll(vx_object* self, vx_token_value* buffer, std::size_t size)
{
    if (size < (std::size(kDeviceTokens) + 1) * sizeof(vx_token_value)) return VX_ERROR_BUFFER_TOO_SMALL;
    std::size_t i = 0;
    for (vx_token t : kDeviceTokens) {
        buffer[i].t = t;
        DeviceQuery(self, &buffer[i].v, t);
        ++i;
    }
    buffer[i] = vx_token_value{};
    return VX_OK;
}

template <typename Visit>
void Select(Device* device, vx_token type, const char* pattern, vx_token_value* tvl, Visit visit)
{
    for (Facility* f : device->facilities) {
        if (type != 0 && f->type != type) continue;
        if (!Match(pattern, f->identifier)) continue;
        if (!PropertiesMatch(f, tvl)) continue;
        if (!visit(f)) return;
    }
}

vx_error DeviceFind(vx_object* self, vx_object** pobject, vx_token type, const char* pattern, vx_token_value* tvl)
{
    Facility* found = nullptr;
    Select(reinterpret_cast<Device*>(self), type, pattern, tvl, [&](Facility* f) {
        found = f;
        return false;
    });
    if (!found) return VX_ERROR_FAILED;
    *pobject = reinterpret_cast<vx_object*>(found);
    return VX_OK;
}
vx_error DeviceFindMany(vx_object* self, vx_object** objects, vx_int32 max, vx_int32* pcount, vx_token type,
                        const char* pattern, vx_token_value* tvl)
{
    vx_int32 n = 0;
    Select(reinterpret_cast<Device*>(self), type, pattern, tvl, [&](Facility* f) {
        if (n < max) objects[n] = reinterpret_cast<vx_object*>(f);
        ++n;
        return true;
    });
    *pcount = n;
    return n > max ? VX_ERROR_BUFFER_TOO_SMALL : VX_OK;
}
vx_error DeviceCount(vx_object* self, vx_int32* pcount, vx_token type, const char* pattern, vx_token_value* tvl)
{
    vx_int32 n = 0;
    Select(reinterpret_cast<Device*>(self), type, pattern, tvl, [&](Facility*) {
        ++n;
        return true;
    });
    *pcount = n;
    return VX_OK;
}

const vx_object_container_dispatch kDeviceDispatch = [] {
    vx_object_container_dispatch d{};
    d.free = DeviceFree;
    d.identifier = DeviceIdentifier;
    d.type = DeviceType;
    d.query = DeviceQuery;
    d.queryAll = DeviceQueryAll;
    d.queryAllSize = DeviceQueryAllSize;
    d.find = DeviceFind;
    d.findMany = DeviceFindMany;
    d.count = DeviceCount;
    return d;
}();

struct Mode {
    const char* identifier;
    vx_int32 width, height, bits;
    vx_uint8 pixel_type;
    vx_boolean indexed, fullscreen;
};
const Mode kModes[] = {
    {"640x480x16", 640, 480, 16, kRgb565, 0, 1},
    {"320x200x8", 320, 200, 8, kIndex8, 1, 1},
    {"Window 640x480x16", 640, 480, 16, kRgb565, 0, 0},
};

// "title=<text>" among comma-separated arguments.
std::string TitleFrom(const char* arguments)
{
    std::string title = "Test Device";
    if (!arguments) return title;
    std::string text = arguments;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        if (item.rfind("title=", 0) == 0) title = item.substr(6);
        start = end + 1;
    }
    return title;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) vx_object* VxDrv1Begin(const char* arguments)
{
    auto* device = new (std::nothrow) Device{&kDeviceDispatch, TitleFrom(arguments), {}};
    if (!device) return nullptr;
    for (const Mode& m : kModes) {
        device->facilities.push_back(new Facility{&kOutputDispatch, device, m.identifier, VX_TOKEN_OUTPUT_FACILITY,
                                                  m.width, m.height, m.bits, m.pixel_type, m.indexed,
                                                  m.fullscreen, 0});
    }
    device->facilities.push_back(new Facility{&kRendererDispatch, device, "Default-Renderer",
                                              VX_TOKEN_RENDERER_FACILITY, 0, 0, 0, 0, 0, 0, 0});
    device->facilities.push_back(new Facility{&kRendererDispatch, device, "Spare-Renderer-Float",
                                              VX_TOKEN_RENDERER_FACILITY, 0, 0, 0, 0, 0, 0, 1});
    return reinterpret_cast<vx_object*>(device);
}
