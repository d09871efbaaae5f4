/*
 * Keeps the engine's list of driver devices and finds facilities through them. Devices sit in the
 * g_slots array, each with the image it was loaded from, and are started by VxDevAdd or
 * VxDevAddStatic through Start and AddToList. Every search first runs CheckDrivers, which starts
 * the drivers named in VXENGINE_DRIVERS_STR once per list. VxDevBegin parses a "name,pairs" setup,
 * finds or starts the device and asks an output facility for a screen pixelmap, which it remembers
 * in g_lastBegin for VxDevEnd and the palette calls. Renderer, primitive and format lookups try
 * the destination's own facility first, then names among the devices, then starting a default
 * driver.
 */
#include "engine/device/VxDevice.h"

#include <cstdarg>
#include <cstring>

#include "engine/core/VxDiag.h"
#include "engine/core/VxRegistry.h"
#include "engine/core/VxResource.h"
#include "engine/core/VxStdLib.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/token/VxSysConfig.h"
#include "engine/token/VxTokenValue.h"

namespace {

// The slot array starts with 16 slots and grows by 16; a slot with a null device is empty and is
// reused before the array grows.
constexpr vx_int32 kSlotStep = 16;
constexpr vx_uint32 kDriversSize = 257;  // 256 characters of VXENGINE_DRIVERS_STR
// Size of the VXENGINE_DEVICES_STR text and of the argument buffers filled from it.
constexpr vx_uint32 kConfigSize = 512;

// Null until VxDevListBegin or the first AddToList; g_slotCount counts slots, not devices.
vx_device_slot* g_slots = nullptr;
vx_int32 g_slotCount = 0;
// Cleared by VxDevListEnd, so a new list starts the configured drivers again.
bool g_driversChecked = false;
// The screen from the last successful Begin (or VxDevLastBeginSet); VxDevEnd frees it and the
// palette calls act on it.
vx_pixelmap* g_lastBegin = nullptr;

// Null for a null object or one with no dispatch table.
const vx_object_container_dispatch* Container(vx_object* object)
{
    return object && object->dispatch ? VxObjectContainerDispatch(object) : nullptr;
}

const char* Identifier(vx_object* object)
{
    if (!object || !object->dispatch || !object->dispatch->identifier) return nullptr;
    return object->dispatch->identifier(object);
}

// VX_ERROR_FAILED when the object has no query slot.
vx_error Query(vx_object* object, vx_value* pvalue, vx_token token)
{
    if (!object || !object->dispatch || !object->dispatch->query) return VX_ERROR_FAILED;
    return object->dispatch->query(object, pvalue, token);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Cuts white space from both ends in place.
char* Trim(char* text)
{
    // Returns a pointer past the leading blanks and writes NULs over the trailing ones, so the
    // buffer itself is changed.
    while (IsBlank(*text))
        ++text;
    std::size_t n = std::strlen(text);
    while (n > 0 && IsBlank(text[n - 1]))
        text[--n] = '\0';
    return text;
}

// Splits one entry of a ";" list into its name and argument text at the
// first of the separators; both are trimmed, the arguments are "" when
// there are none.
void SplitEntry(char* entry, const char* separators, char** pname, char** parguments)
{
    // Cuts at the first character found from the separator set: with ",:" the entry " softrend :
    // x=1 " gives name "softrend" and arguments "x=1".
    char* cut = std::strpbrk(entry, separators);
    // A writable array rather than a literal, so callers may write a NUL into the arguments
    // (VxDeviceEnum does) even when there are none.
    static char kEmpty[] = "";
    *parguments = kEmpty;
    if (cut) {
        *cut = '\0';
        *parguments = Trim(cut + 1);
    }
    *pname = Trim(entry);
}

// Calls visit(name, arguments) for each entry of a ";" list, in place.
template <typename Visit>
void ForEachEntry(char* text, const char* separators, Visit visit)
{
    // Entries are split at ';' in place. Entries whose name trims to nothing are passed over, and
    // a visit returning true ends the walk: "a;;b:x" visits a with "" and then b with "x".
    char* entry = text;
    while (entry) {
        char* next = std::strchr(entry, ';');
        if (next) *next++ = '\0';
        char *name, *arguments;
        SplitEntry(entry, separators, &name, &arguments);
        if (*name && visit(name, arguments)) return;
        entry = next;
    }
}

// Creates the list on first use; false only when even the first allocation fails.
bool EnsureList()
{
    if (!g_slots) VxDevListBegin();
    return g_slots != nullptr;
}

// Starts the configured drivers, once, before the first search.
void CheckDrivers()
{
    if (g_driversChecked) return;
    // Set before the drivers start, so a driver that cannot start is not retried by later
    // searches.
    g_driversChecked = true;
    // 257 bytes holds 256 characters and the terminating NUL.
    char text[kDriversSize];
    VxSystemConfigQueryString(VX_TOKEN_VXENGINE_DRIVERS_STR, text, sizeof text);
    ForEachEntry(text, ",:", [](char* name, char* arguments) {
        vx_object* device = nullptr;
        VxDevAdd(&device, name, arguments);  // one that cannot start is skipped
        return false;
    });
}

// Takes ownership of device: it is freed on every failure. The first empty slot is reused. When
// none is free, the array is replaced by one 16 slots longer, the old slots are copied over and
// the device goes at the old count, so 16 full slots become 32 with the device at index 16.
vx_error AddToList(vx_object* device, vx_image* image)
{
    if (!EnsureList()) {
        VxObjectFree(device);
        return VX_ERROR_OUT_OF_MEMORY;
    }
    for (vx_int32 i = 0; i < g_slotCount; ++i) {
        if (g_slots[i].device) continue;
        g_slots[i] = vx_device_slot{device, image};
        return VX_OK;
    }
    const vx_int32 grown = g_slotCount + kSlotStep;
    auto* slots = static_cast<vx_device_slot*>(
        VxResAllocate(VxResAnchorQuery(), static_cast<vx_uint32>(grown * sizeof(vx_device_slot)), VX_RES_CLASS_DRIVER));
    if (!slots) {
        VxObjectFree(device);
        return VX_ERROR_OUT_OF_MEMORY;
    }
    VxMemCpy(slots, g_slots, g_slotCount * sizeof(vx_device_slot));
    VxResFree(g_slots);
    slots[g_slotCount] = vx_device_slot{device, image};
    g_slots = slots;
    g_slotCount = grown;
    return VX_OK;
}

// On success the slot owns the image reference until VxDevRemove. If begin is null or yields no
// device, or the list cannot take the device, the reference is released here. A null image (static
// drivers) is passed to VxImageDereference as it is.
vx_error Start(vx_object** pdevice, vx_driver_begin_fn begin, vx_image* image, const char* arguments)
{
    vx_object* device = begin ? begin(arguments) : nullptr;
    if (!device) {
        VxImageDereference(image);
        return VX_ERROR_FAILED;
    }
    const vx_error r = AddToList(device, image);
    if (r != VX_OK) {
        VxImageDereference(image);
        return r;
    }
    if (pdevice) *pdevice = device;
    return VX_OK;
}

// The argument text that VXENGINE_DEVICES_STR gives the device name
// (names compared without case), or "".
void DeviceArguments(const char* device, char* out, std::size_t size)
{
    // The first entry whose name matches wins; its arguments are cut to size - 1 characters.
    out[0] = '\0';
    char text[kConfigSize];
    VxSystemConfigQueryString(VX_TOKEN_VXENGINE_DEVICES_STR, text, sizeof text);
    ForEachEntry(text, ",", [&](char* name, char* arguments) {
        if (VxStrICmp(name, device) != 0) return false;
        VxStrNCpy(out, arguments, size - 1);
        out[size - 1] = '\0';
        return true;
    });
}

// A value of a VxDevBeginVar pair, read as the caller passed it.
vx_value NextValue(va_list& args, vx_token token)
{
    // Float values are read as double because variadic arguments promote float. Pointer-holding
    // types are read as void* and all other types as vx_uint32, so callers must pass each value as
    // one of these types.
    vx_value v{};
    const vx_token type = VxTokenType(token);
    if (type == VX_TOKEN_FLOAT)
        v.f = static_cast<float>(va_arg(args, double));
    else if (VxTokenTypeHoldsPointer(type))
        v.p = va_arg(args, void*);
    else
        v.u32 = va_arg(args, vx_uint32);
    return v;
}

vx_error Begin(vx_pixelmap** pscreen, const char* setup, const vx_token_value* pairs, int n_pairs)
{
    char text[VX_DEV_SETUP_SIZE];
    if (setup) {
        VxStrNCpy(text, setup, sizeof text - 1);
        text[sizeof text - 1] = '\0';
    } else {
        // A null setup takes the text of DEFAULT_DEVICE_STR; everything after the first comma is
        // token pairs.
        VxSystemConfigQueryString(VX_TOKEN_DEFAULT_DEVICE_STR, text, sizeof text);
    }
    char* rest = std::strchr(text, ',');
    if (rest) *rest++ = '\0';
    char* name = Trim(text);
    // An empty name or "*" means no one device: the output facility is looked for across all
    // devices.
    const bool any = name[0] == '\0' || std::strcmp(name, "*") == 0;

    vx_object* device = nullptr;
    // A named device not yet in the list is started with the arguments VXENGINE_DEVICES_STR gives
    // it.
    if (!any && VxDevFind(&device, name) != VX_OK) {
        char arguments[kConfigSize];
        DeviceArguments(name, arguments, sizeof arguments);
        const vx_error r = VxDevAdd(&device, name, arguments);
        if (r != VX_OK) return r;
    }

    // The setup's own pairs, then the caller's over them.
    union {
        vx_token_value pairs[VX_DEV_MAX_PAIRS];
        // The byte view sizes the buffer passed as sizeof parsed: the pair array plus
        // VX_DEV_SETUP_SIZE more bytes.
        char bytes[VX_DEV_MAX_PAIRS * sizeof(vx_token_value) + VX_DEV_SETUP_SIZE];
    } parsed;
    // An empty list for a setup with no pairs.
    parsed.pairs[0].t = 0;
    if (rest) VxStringToTokenValue(parsed.pairs, sizeof parsed, rest);

    vx_token_value list[VX_DEV_MAX_PAIRS];
    int n = 0;
    // With replace, a pair whose token is already listed only changes that value, so the caller's
    // WIDTH=800 overrides a setup's WIDTH=640. Setup pairs are added without replace, so repeats
    // in the setup are kept. The limit leaves the last slot for the terminator written below.
    const auto put = [&](const vx_token_value& pair, bool replace) {
        if (replace) {
            for (int i = 0; i < n; ++i) {
                if (list[i].t != pair.t) continue;
                list[i].v = pair.v;
                return true;
            }
        }
        if (n == VX_DEV_MAX_PAIRS - 1) {
            VxFailure("Too many token value pairs");
            return false;
        }
        list[n++] = pair;
        return true;
    };
    for (const vx_token_value* p = parsed.pairs; p->t; ++p)
        if (!put(*p, false)) return VX_ERROR_FAILED;
    for (int i = 0; i < n_pairs; ++i)
        if (!put(pairs[i], true)) return VX_ERROR_FAILED;
    list[n].t = 0;
    list[n].v = vx_value{};

    vx_object* facility = nullptr;
    vx_error r;
    // A named device is asked through its own container find; otherwise the first device whose
    // find succeeds supplies the facility.
    if (device) {
        const auto* d = Container(device);
        r = d && d->find ? d->find(device, &facility, VX_TOKEN_OUTPUT_FACILITY, nullptr, list) : VX_ERROR_FAILED;
    } else {
        r = VxDevContainedFind(&facility, VX_TOKEN_OUTPUT_FACILITY, nullptr, list);
    }
    if (r != VX_OK || !facility) return VX_ERROR_FAILED;

    const auto* fd = static_cast<const vx_output_facility_dispatch*>(facility->dispatch);
    if (!fd->pixelmapNew) return VX_ERROR_FAILED;
    vx_pixelmap* screen = nullptr;
    r = fd->pixelmapNew(facility, &screen, list);
    if (r != VX_OK) return r;
    // Overwritten on each success, whether or not an earlier screen is still remembered.
    g_lastBegin = screen;
    if (pscreen) *pscreen = screen;
    return VX_OK;
}

// The names one kind of facility is looked for by.
struct FacilityNames {
    // The facility type token the searches ask for.
    vx_token type;
    vx_token object_token;     // the destination's property naming it
    const char* name;          // "Default-Renderer"
    const char* driver;        // "softrend"
    const char* typed_name;    // "Default-Renderer-00000"
    const char* typed_driver;  // "softrnd0"
};

const FacilityNames kRenderer = {VX_TOKEN_RENDERER_FACILITY, VX_TOKEN_RENDERER_FACILITY_O,
                                 "Default-Renderer",         "softrend",
                                 "Default-Renderer-00000",   "softrnd0"};
const FacilityNames kPrimitives = {VX_TOKEN_PRIMITIVE_LIBRARY, VX_TOKEN_PRIMITIVE_LIBRARY_O,
                                   "Default-Primitives",       "softprim",
                                   "Default-Primitives-00000", "softprm0"};

// Fills the typed names for a scalar type; false when the type has none.
bool TypedNames(const FacilityNames& names, vx_token scalar, char* name, std::size_t name_size, char* driver,
                std::size_t driver_size)
{
    // Only fixed and float scalar types have typed names. For float, "Default-Renderer-00000"
    // becomes "Default-Renderer-Float" and "softrnd0" becomes "softrndf"; for fixed, they become
    // "-Fixed" and "softrndx".
    if (scalar != VX_TOKEN_FIXED && scalar != VX_TOKEN_FLOAT) return false;
    const bool fixed = scalar == VX_TOKEN_FIXED;
    VxStrNCpy(name, names.typed_name, name_size - 1);
    name[name_size - 1] = '\0';
    if (char* zeros = std::strstr(name, "00000")) VxMemCpy(zeros, fixed ? "Fixed" : "Float", 5);
    VxStrNCpy(driver, names.typed_driver, driver_size - 1);
    driver[driver_size - 1] = '\0';
    const std::size_t n = VxStrLen(driver);
    if (n > 0) driver[n - 1] = fixed ? 'x' : 'f';
    return true;
}

// A facility search once the destination names none: the typed name and
// then the plain name among the devices, then the typed driver started and
// asked for the typed name, then the default driver started and asked for
// the plain name.
vx_error FindByFallbacks(vx_object** pout, vx_token type, const FacilityNames& names, vx_token scalar)
{
    char typed_name[64], typed_driver[32];
    const bool typed = TypedNames(names, scalar, typed_name, sizeof typed_name, typed_driver, sizeof typed_driver);
    vx_object* found = nullptr;
    if (typed && VxDevContainedFind(&found, type, typed_name, nullptr) == VX_OK) return *pout = found, VX_OK;
    if (VxDevContainedFind(&found, type, names.name, nullptr) == VX_OK) return *pout = found, VX_OK;
    vx_object* device = nullptr;
    // VxDevCheckAdd returns a listed device matching the driver name or starts it. The facility is
    // then looked for across all devices, not only the new one.
    if (typed && VxDevCheckAdd(&device, typed_driver, nullptr) == VX_OK &&
        VxDevContainedFind(&found, type, typed_name, nullptr) == VX_OK)
        return *pout = found, VX_OK;
    if (VxDevCheckAdd(&device, names.driver, nullptr) == VX_OK &&
        VxDevContainedFind(&found, type, names.name, nullptr) == VX_OK)
        return *pout = found, VX_OK;
    return VX_ERROR_FAILED;
}

// A pixelmap's property, asked through its pixelmap table (whose query
// slot takes the pixelmap, not an object).
vx_error PixelmapQuery(vx_pixelmap* pixelmap, vx_value* pvalue, vx_token token)
{
    const vx_device_pixelmap* table = VxPixelmapDispatch(pixelmap);
    if (!table || !table->query) return VX_ERROR_FAILED;
    return table->query(pixelmap, pvalue, token);
}

// The facility a destination names, directly or through its output
// facility; null when it names none.
vx_object* DestinationFacility(vx_pixelmap* destination, vx_token object_token)
{
    // The destination's own property comes first, then the same property of its output facility.
    if (!destination) return nullptr;
    vx_value v{};
    if (PixelmapQuery(destination, &v, object_token) == VX_OK && v.p) return static_cast<vx_object*>(v.p);
    vx_value output{};
    if (PixelmapQuery(destination, &output, VX_TOKEN_OUTPUT_FACILITY_O) != VX_OK || !output.p) return nullptr;
    v = vx_value{};
    if (Query(static_cast<vx_object*>(output.p), &v, object_token) == VX_OK && v.p) return static_cast<vx_object*>(v.p);
    return nullptr;
}

// Gathers, without repeats and up to max, the destination's own facility and then those marked as
// alternatives to the default whose names match "*-Renderer-Float" and then "*-Renderer". The
// second pattern is used even when typed names do not apply.
vx_error ListFind(vx_object** out, vx_int32* pcount, vx_int32 max, vx_pixelmap* destination, vx_token scalar,
                  const FacilityNames& names)
{
    vx_int32 n = 0;
    bool more = false;
    const auto put = [&](vx_object* facility) {
        for (vx_int32 i = 0; i < n; ++i)
            if (out[i] == facility) return;
        if (n < max)
            out[n++] = facility;
        else
            more = true;
    };
    if (vx_object* own = DestinationFacility(destination, names.object_token)) put(own);

    // "*-Renderer-Float" from "Default-Renderer-00000", "*-Renderer" from
    // "Default-Renderer".
    char typed[64], driver[32], typed_pattern[72], plain_pattern[72];
    const bool is_typed = TypedNames(names, scalar, typed, sizeof typed, driver, sizeof driver);
    const char* typed_tail = std::strchr(typed, '-');
    const char* plain_tail = std::strchr(names.name, '-');
    VxSprintfN(typed_pattern, sizeof typed_pattern, "*%s", typed_tail ? typed_tail : "");
    VxSprintfN(plain_pattern, sizeof plain_pattern, "*%s", plain_tail ? plain_tail : "");
    vx_token_value alternative[] = {{VX_TOKEN_ALTERNATIVE_TO_DEFAULT_B, {}}, {0, {}}};
    alternative[0].v.b = 1;
    const char* patterns[] = {is_typed ? typed_pattern : nullptr, plain_pattern};
    for (const char* pattern : patterns) {
        if (!pattern) continue;
        vx_int32 found = 0;
        // Counting first sizes the scratch array that FindMany fills.
        if (VxDevContainedCount(&found, names.type, pattern, alternative) != VX_OK || found == 0) continue;
        auto* all = static_cast<vx_object**>(VxResAllocate(
            VxResAnchorQuery(), static_cast<vx_uint32>(found * sizeof(vx_object*)), VX_RES_CLASS_OBJECT_DATA));
        if (!all) return VX_ERROR_OUT_OF_MEMORY;
        vx_int32 stored = 0;
        VxDevContainedFindMany(all, found, &stored, names.type, pattern, alternative);
        // Guards against a stored count above the array's length.
        for (vx_int32 i = 0; i < stored && i < found; ++i)
            put(all[i]);
        VxResFree(all);
    }
    *pcount = n;
    // Over max, out holds the first max facilities and *pcount is max.
    if (more) return VX_ERROR_BUFFER_TOO_SMALL;
    return n > 0 ? VX_OK : VX_ERROR_FAILED;
}

vx_error FacilityFind(vx_object** pout, vx_pixelmap* destination, vx_token scalar, const FacilityNames& names)
{
    // Only when the destination names no facility are the fallbacks tried.
    if (vx_object* own = DestinationFacility(destination, names.object_token)) {
        *pout = own;
        return VX_OK;
    }
    return FindByFallbacks(pout, names.type, names, scalar);
}

// The properties of an object as queryAll lists them, in a block the
// caller frees; null when the object gives none.
vx_token_value* QueryAll(vx_object* object)
{
    // A size below one pair counts as no properties. The block comes from VxResAllocate and is
    // given back with VxResFree.
    if (!object || !object->dispatch || !object->dispatch->queryAllSize || !object->dispatch->queryAll) return nullptr;
    std::size_t size = 0;
    if (object->dispatch->queryAllSize(object, &size) != VX_OK || size < sizeof(vx_token_value)) return nullptr;
    auto* buffer = static_cast<vx_token_value*>(
        VxResAllocate(VxResAnchorQuery(), static_cast<vx_uint32>(size), VX_RES_CLASS_OBJECT_DATA));
    if (!buffer) return nullptr;
    if (object->dispatch->queryAll(object, buffer, size) != VX_OK) {
        VxResFree(buffer);
        return nullptr;
    }
    return buffer;
}

const vx_token_value* Pair(const vx_token_value* list, vx_token token)
{
    // A null list gives null, so Pair and Text work on a failed QueryAll; the walk stops at token
    // 0.
    for (const vx_token_value* p = list; p && p->t; ++p)
        if (p->t == token) return p;
    return nullptr;
}

const char* Text(const vx_token_value* list, vx_token token)
{
    const vx_token_value* p = Pair(list, token);
    return p ? p->v.s : nullptr;
}

// The device of that name from the list, else started for the caller
// (*padded tells which).
vx_error UseDevice(vx_object** pdevice, const char* name, const char* arguments, bool* padded)
{
    *padded = false;
    // *padded is true only when this call started the device, so the caller knows to remove it
    // afterwards.
    if (VxDevFind(pdevice, name) == VX_OK) return VX_OK;
    const vx_error r = VxDevAdd(pdevice, name, arguments);
    *padded = r == VX_OK;
    return r;
}

}  // namespace

vx_error VxDevListBegin()
{
    // Ends any current list first, so the old slots are dropped and the configured drivers are
    // started again at the next search.
    VxDevListEnd();
    g_slots = static_cast<vx_device_slot*>(VxResAllocate(
        VxResAnchorQuery(), static_cast<vx_uint32>(kSlotStep * sizeof(vx_device_slot)), VX_RES_CLASS_DRIVER));
    if (!g_slots) return VX_ERROR_OUT_OF_MEMORY;
    g_slotCount = kSlotStep;
    return VX_OK;
}

void VxDevListEnd()
{
    VxResFree(g_slots);
    g_slots = nullptr;
    g_slotCount = 0;
    g_driversChecked = false;
    g_lastBegin = nullptr;
}

vx_device_slot* VxDevListQuery(vx_int32* pslots)
{
    if (pslots) *pslots = g_slotCount;
    return g_slots;
}

vx_error VxDevAdd(vx_object** pdevice, const char* image, const char* arguments)
{
    // The image is loaded by name and its entry point looked up; without one, its reference is
    // given back.
    vx_image* loaded = VxImageReference(image);
    if (!loaded) return VX_ERROR_FAILED;
    auto begin = reinterpret_cast<vx_driver_begin_fn>(VxImageLookupName(loaded, VX_DRIVER_ENTRY, 0));
    if (!begin) {
        VxImageDereference(loaded);
        return VX_ERROR_FAILED;
    }
    return Start(pdevice, begin, loaded, arguments);
}

vx_error VxDevAddStatic(vx_object** pdevice, vx_driver_begin_fn begin, const char* arguments)
{
    return Start(pdevice, begin, nullptr, arguments);
}

// Returns the first listed device matching the pattern; otherwise the pattern is loaded as an
// image name.
vx_error VxDevCheckAdd(vx_object** pdevice, const char* pattern, const char* arguments)
{
    CheckDrivers();
    for (vx_int32 i = 0; i < g_slotCount; ++i) {
        vx_object* device = g_slots[i].device;
        if (device && VxNamePatternMatch(pattern, Identifier(device))) {
            if (pdevice) *pdevice = device;
            return VX_OK;
        }
    }
    return VxDevAdd(pdevice, pattern, arguments);
}

vx_error VxDevRemove(vx_object* device)
{
    // The slot is emptied for reuse. The device is freed before the image that holds its code is
    // released.
    for (vx_int32 i = 0; device && i < g_slotCount; ++i) {
        if (g_slots[i].device != device) continue;
        vx_image* image = g_slots[i].image;
        g_slots[i] = vx_device_slot{};
        // The device's code lives in the image: free it before letting go.
        VxObjectFree(device);
        VxImageDereference(image);
        return VX_OK;
    }
    return VX_ERROR_FAILED;
}

vx_error VxDevFind(vx_object** pdevice, const char* pattern)
{
    CheckDrivers();
    // The first match in slot order wins.
    for (vx_int32 i = 0; i < g_slotCount; ++i) {
        vx_object* device = g_slots[i].device;
        if (device && VxNamePatternMatch(pattern, Identifier(device))) {
            *pdevice = device;
            return VX_OK;
        }
    }
    return VX_ERROR_FAILED;
}

vx_error VxDevFindMany(vx_object** devices, vx_int32* pcount, vx_int32 max, const char* pattern)
{
    CheckDrivers();
    vx_int32 n = 0;
    for (vx_int32 i = 0; i < g_slotCount; ++i) {
        vx_object* device = g_slots[i].device;
        if (!device || !VxNamePatternMatch(pattern, Identifier(device))) continue;
        // A match beyond max fails with BUFFER_TOO_SMALL after the first max devices have been
        // stored and counted.
        if (n == max) {
            *pcount = n;
            return VX_ERROR_BUFFER_TOO_SMALL;
        }
        devices[n++] = device;
    }
    *pcount = n;
    return VX_OK;
}

vx_error VxDevCount(vx_int32* pcount, const char* pattern)
{
    CheckDrivers();
    vx_int32 n = 0;
    for (vx_int32 i = 0; i < g_slotCount; ++i) {
        vx_object* device = g_slots[i].device;
        if (device && VxNamePatternMatch(pattern, Identifier(device))) ++n;
    }
    *pcount = n;
    return VX_OK;
}

vx_error VxDevContainedFind(vx_object** pobject, vx_token type, const char* pattern, vx_token_value* tvl)
{
    CheckDrivers();
    for (vx_int32 i = 0; i < g_slotCount; ++i) {
        vx_object* device = g_slots[i].device;
        const auto* d = Container(device);
        if (d && d->find && d->find(device, pobject, type, pattern, tvl) == VX_OK) return VX_OK;
    }
    return VX_ERROR_FAILED;
}

vx_error VxDevContainedFindMany(vx_object** objects, vx_int32 max, vx_int32* pcount, vx_token type, const char* pattern,
                                vx_token_value* tvl)
{
    CheckDrivers();
    vx_int32 total = 0;
    for (vx_int32 i = 0; i < g_slotCount; ++i) {
        vx_object* device = g_slots[i].device;
        const auto* d = Container(device);
        if (!d || !d->findMany) continue;
        vx_int32 n = 0;
        // Each device gets only the room left, and its count is capped at that room. With max 10,
        // 8 already stored and a device reporting 5, the total becomes 10.
        const vx_int32 room = max - total;
        const vx_error r = d->findMany(device, objects + total, room, &n, type, pattern, tvl);
        total += n < room ? n : room;
        // An error from a device ends the walk. The count so far is kept and the error,
        // BUFFER_TOO_SMALL included, is returned.
        if (r != VX_OK) {
            *pcount = total;
            return r;
        }
    }
    *pcount = total;
    return VX_OK;
}

vx_error VxDevContainedCount(vx_int32* pcount, vx_token type, const char* pattern, vx_token_value* tvl)
{
    CheckDrivers();
    vx_int32 total = 0;
    for (vx_int32 i = 0; i < g_slotCount; ++i) {
        vx_object* device = g_slots[i].device;
        const auto* d = Container(device);
        vx_int32 n = 0;
        // Devices without a count slot, or whose count fails, add nothing, so this always returns
        // VX_OK.
        if (d && d->count && d->count(device, &n, type, pattern, tvl) == VX_OK) total += n;
    }
    *pcount = total;
    return VX_OK;
}

vx_error VxDevBegin(vx_pixelmap** pscreen, const char* setup) { return Begin(pscreen, setup, nullptr, 0); }

vx_error VxDevBeginVar(vx_pixelmap** pscreen, const char* setup, ...)
{
    vx_token_value pairs[VX_DEV_MAX_PAIRS];
    int n = 0;
    va_list args;
    va_start(args, setup);
    for (;;) {
        // The pairs end at a zero token, and each token is followed by its value.
        const vx_token token = va_arg(args, vx_token);
        if (token == 0) break;
        // Stop at the end of the array: the rest is not read, and the
        // call fails once the report is made.
        if (n == VX_DEV_MAX_PAIRS - 1) {
            va_end(args);
            VxFailure("Too many token value pairs");
            return VX_ERROR_FAILED;
        }
        pairs[n].t = token;
        pairs[n].v = NextValue(args, token);
        ++n;
    }
    va_end(args);
    return Begin(pscreen, setup, pairs, n);
}

vx_pixelmap* VxDevLastBeginQuery() { return g_lastBegin; }

void VxDevLastBeginSet(vx_pixelmap* pixelmap) { g_lastBegin = pixelmap; }

vx_pixelmap* VxDevBeginOld(const char* setup)
{
    // Refuses while a screen from an earlier Begin is still remembered.
    if (g_lastBegin) {
        VxFailure("Device already active");
        return nullptr;
    }
    vx_pixelmap* screen = nullptr;
    if (VxDevBegin(&screen, setup) != VX_OK) {
        VxFailure("Could not start driver");
        return nullptr;
    }
    return screen;
}

vx_error VxDevEnd()
{
    vx_pixelmap* screen = g_lastBegin;
    if (!screen) return VX_OK;
    // Cleared before the free, so the palette calls cannot reach a screen being freed.
    g_lastBegin = nullptr;
    return VxPixelmapFree(screen);
}

vx_error VxDevPaletteSet(vx_pixelmap* palette)
{
    // With no screen, these do nothing and report VX_OK.
    return g_lastBegin ? VxPixelmapPaletteSet(g_lastBegin, palette) : VX_OK;
}

vx_error VxDevPaletteEntrySet(vx_int32 index, vx_uint32 colour)
{
    return g_lastBegin ? VxPixelmapPaletteEntrySet(g_lastBegin, index, colour) : VX_OK;
}

vx_error VxRendererFacilityFind(vx_object** pfacility, vx_pixelmap* destination, vx_token scalar_type)
{
    return FacilityFind(pfacility, destination, scalar_type, kRenderer);
}

vx_error VxPrimitiveLibraryFind(vx_object** plibrary, vx_pixelmap* destination, vx_token scalar_type)
{
    return FacilityFind(plibrary, destination, scalar_type, kPrimitives);
}

vx_error VxRendererFacilityListFind(vx_object** facilities, vx_int32* pcount, vx_int32 max, vx_pixelmap* destination,
                                    vx_token scalar_type)
{
    return ListFind(facilities, pcount, max, destination, scalar_type, kRenderer);
}

vx_error VxPrimitiveLibraryListFind(vx_object** libraries, vx_int32* pcount, vx_int32 max, vx_pixelmap* destination,
                                    vx_token scalar_type)
{
    return ListFind(libraries, pcount, max, destination, scalar_type, kPrimitives);
}

vx_error VxFormatFacilityFind(vx_object** pformat, vx_object* renderer, vx_object* facility, vx_token scalar_type,
                              vx_token format_type)
{
    // The renderer's own formats come first, then those of the given facility or, when none is
    // given, the renderer's facility.
    if (const auto* d = Container(renderer); d && d->find) {
        if (d->find(renderer, pformat, format_type, nullptr, nullptr) == VX_OK) return VX_OK;
    }
    if (!facility && renderer) {
        vx_value v{};
        if (Query(renderer, &v, VX_TOKEN_RENDERER_FACILITY_O) == VX_OK) facility = static_cast<vx_object*>(v.p);
    }
    if (const auto* d = Container(facility); d && d->find) {
        if (d->find(facility, pformat, format_type, nullptr, nullptr) == VX_OK) return VX_OK;
    }
    // Object token 0: the fallbacks look only by name and driver.
    const FacilityNames names = {format_type, 0, "Default-Format", "softform", "Default-Format-00000", "softfrm0"};
    return FindByFallbacks(pformat, format_type, names, scalar_type);
}

vx_error VxDeviceEnum(vx_device_enum_cbfn callback, void* arg)
{
    char text[kConfigSize];
    VxSystemConfigQueryString(VX_TOKEN_VXENGINE_DEVICES_STR, text, sizeof text);
    bool with_arguments = true;
    // When VXENGINE_DEVICES_STR is blank, DEFAULT_DEVICE_STR is walked instead and its arguments
    // are cleared.
    if (Trim(text)[0] == '\0') {
        VxSystemConfigQueryString(VX_TOKEN_DEFAULT_DEVICE_STR, text, sizeof text);
        with_arguments = false;
    }
    ForEachEntry(text, ",", [&](char* name, char* arguments) {
        if (!with_arguments) arguments[0] = '\0';
        vx_object* device = nullptr;
        bool added = false;
        // A device that cannot be found or started is passed over. One started only for this call
        // is removed after its callback, and a nonzero callback result stops the walk.
        if (UseDevice(&device, name, arguments, &added) != VX_OK) return false;
        vx_token_value* all = QueryAll(device);
        const vx_token_value* version = Pair(all, VX_TOKEN_VERSION_U32);
        const vx_boolean stop =
            callback(Text(all, VX_TOKEN_IDENTIFIER_CSTR), version ? version->v.u32 : 0,
                     Text(all, VX_TOKEN_CREATOR_CSTR), Text(all, VX_TOKEN_TITLE_CSTR), Text(all, VX_TOKEN_PRODUCT_CSTR),
                     Text(all, VX_TOKEN_PRODUCT_VERSION_CSTR), arguments, arg);
        VxResFree(all);
        if (added) VxDevRemove(device);
        return stop != 0;
    });
    return VX_OK;
}

vx_error VxOutputFacilityEnum(const char* name, vx_output_facility_enum_cbfn callback, void* arg)
{
    char arguments[kConfigSize];
    // A null name looks up arguments for "" instead.
    DeviceArguments(name ? name : "", arguments, sizeof arguments);
    vx_object* device = nullptr;
    bool added = false;
    vx_error r = UseDevice(&device, name, arguments, &added);
    if (r != VX_OK) return r;
    const auto* d = Container(device);
    vx_int32 count = 0;
    if (d && d->count && d->findMany && d->count(device, &count, VX_TOKEN_OUTPUT_FACILITY, nullptr, nullptr) == VX_OK &&
        count > 0) {
        auto* facilities = static_cast<vx_object**>(VxResAllocate(
            VxResAnchorQuery(), static_cast<vx_uint32>(count * sizeof(vx_object*)), VX_RES_CLASS_OBJECT_DATA));
        vx_int32 found = 0;
        if (facilities &&
            d->findMany(device, facilities, count, &found, VX_TOKEN_OUTPUT_FACILITY, nullptr, nullptr) == VX_OK) {
            for (vx_int32 i = 0; i < found && i < count; ++i) {
                vx_object* f = facilities[i];
                vx_output_facility_mode mode{};
                vx_value v{};
                const auto i32 = [&](vx_token token) {
                    v = vx_value{};
                    return Query(f, &v, token) == VX_OK ? v.i32 : 0;
                };
                mode.width = i32(VX_TOKEN_WIDTH_I32);
                mode.min_width = i32(VX_TOKEN_WIDTH_MIN_I32);
                mode.max_width = i32(VX_TOKEN_WIDTH_MAX_I32);
                mode.height = i32(VX_TOKEN_HEIGHT_I32);
                mode.min_height = i32(VX_TOKEN_HEIGHT_MIN_I32);
                mode.max_height = i32(VX_TOKEN_HEIGHT_MAX_I32);
                mode.pixel_type = static_cast<vx_uint8>(i32(VX_TOKEN_PIXEL_TYPE_U8));
                mode.pixel_bits = i32(VX_TOKEN_PIXEL_BITS_I32);
                mode.indexed = i32(VX_TOKEN_INDEXED_B) ? 1 : 0;
                v = vx_value{};
                // Fullscreen counts as on when the facility cannot answer; the other fields fall
                // back to 0.
                mode.fullscreen = Query(f, &v, VX_TOKEN_WINDOW_FULLSCREEN_B) == VX_OK ? (v.b ? 1 : 0) : 1;
                // A nonzero callback result ends the walk over the facilities.
                if (callback(Identifier(f), &mode, arg)) break;
            }
        }
        VxResFree(facilities);
    }
    // A device started only for this call is removed again.
    if (added) VxDevRemove(device);
    return VX_OK;
}
