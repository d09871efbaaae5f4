#include <gtest/gtest.h>

#include <link.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/core/VxResource.h"
#include "engine/device/VxDevice.h"
#include "engine/device/VxImage.h"
#include "engine/device/VxObject.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/tests/VxTestSupport.h"
#include "engine/token/VxSysConfig.h"

namespace fs = std::filesystem;

namespace {

// The engine with nothing configured: no drivers, no device list, and the
// test device module "testdev" from the build's bin folder as default.
class VxDevices : public ::testing::Test {
protected:
    // Collects the failure and warning reports of the test's lifetime.
    DiagRecorder rec;
    void SetUp() override
    {
        ASSERT_EQ(VxFwBegin(), VX_OK);
        // Empty settings, so no driver starts and no device list applies until a test sets one.
        VxSystemConfigSetString(VX_TOKEN_VXENGINE_DRIVERS_STR, "");
        VxSystemConfigSetString(VX_TOKEN_VXENGINE_DEVICES_STR, "");
        VxSystemConfigSetString(VX_TOKEN_DEFAULT_DEVICE_STR, "testdev");
    }
    void TearDown() override { VxFwEnd(); }

    // The check does not stop the test: a query that fails yields a zeroed value and names the
    // token.
    static vx_value Ask(vx_object* o, vx_token token)
    {
        vx_value v{};
        EXPECT_EQ(o->dispatch->query(o, &v, token), VX_OK) << token;
        return v;
    }
    // A pixelmap is asked through its own table, whose slots take the
    // pixelmap.
    static vx_value Ask(vx_pixelmap* pm, vx_token token)
    {
        vx_value v{};
        EXPECT_EQ(VxPixelmapDispatch(pm)->query(pm, &v, token), VX_OK) << token;
        return v;
    }
    static vx_int32 Count(const char* pattern = nullptr)
    {
        // Starts at -1 so an untouched count shows as a failure of its own.
        vx_int32 n = -1;
        EXPECT_EQ(VxDevCount(&n, pattern), VX_OK);
        return n;
    }
    static const char* Title(vx_object* device) { return Ask(device, VX_TOKEN_TITLE_CSTR).s; }
};

// A destination pixelmap that names a renderer facility of its own.
struct Destination {
    // The first member, so the pixelmap pointer handed to the code under test can be cast back to
    // the Destination in Query.
    vx_pixelmap pm{};
    vx_object* facility;

    explicit Destination(vx_object* named) : facility(named) { pm.dispatch = &kTable; }

    static vx_error Query(vx_pixelmap* self, vx_value* pvalue, vx_token token)
    {
        // Only the renderer facility is answered; every other token is passed back as not handled.
        if (token != VX_TOKEN_RENDERER_FACILITY_O) return VX_ERROR_TOKEN_NOT_HANDLED;
        pvalue->p = reinterpret_cast<Destination*>(self)->facility;
        return VX_OK;
    }
    // Only query is filled; every other slot stays null.
    static inline const vx_device_pixelmap kTable = [] {
        vx_device_pixelmap d{};
        d.query = Query;
        return d;
    }();
};

TEST_F(VxDevices, BeginOpensTheModeThatMatchesTheSetup)
{
    const struct {
        const char* setup;
        vx_error result;
        vx_int32 width, height, bits;
    } cases[] = {
        {"testdev,w=640", VX_OK, 640, 480, 16},
        {"  testdev  , width=320", VX_OK, 320, 200, 8},
        {"TESTDEV,w=320,h=200,b=8", VX_OK, 320, 200, 8},
        {"testdev", VX_OK, 640, 480, 16},  // the first mode
        {"testdev,w=640,window_fullscreen=false", VX_OK, 640, 480, 16},
        {"testdev,w=1024", VX_ERROR_FAILED, 0, 0, 0},
        {"testdev,w=320,indexed=false", VX_ERROR_FAILED, 0, 0, 0},
        // Setup names are base names; a full token name is unknown and dropped.
        {"testdev,WIDTH_I32=320", VX_OK, 640, 480, 16},
        {"nosuchdevice,w=640", VX_ERROR_FAILED, 0, 0, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].setup);
        vx_pixelmap* screen = nullptr;
        ASSERT_EQ(VxDevBegin(&screen, cases[i].setup), cases[i].result);
        if (cases[i].result != VX_OK) {
            EXPECT_EQ(screen, nullptr);
            continue;
        }
        ASSERT_NE(screen, nullptr);
        // Reports the screen of the current begin, and null once VxDevEnd has run.
        EXPECT_EQ(VxDevLastBeginQuery(), screen);
        EXPECT_EQ(Ask(screen, VX_TOKEN_WIDTH_I32).i32, cases[i].width);
        EXPECT_EQ(Ask(screen, VX_TOKEN_HEIGHT_I32).i32, cases[i].height);
        EXPECT_EQ(Ask(screen, VX_TOKEN_PIXEL_BITS_I32).i32, cases[i].bits);
        EXPECT_EQ(VxDevEnd(), VX_OK);
        EXPECT_EQ(VxDevLastBeginQuery(), nullptr);
    }
    // Every begin reused the one device started by the first.
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(VxImageFind("testdev")->ref_count, 1);
}

TEST_F(VxDevices, EngineEndFreesAnOpenScreenBeforeItsDevice)
{
    vx_pixelmap* screen = nullptr;
    ASSERT_EQ(VxDevBegin(&screen, "testdev,w=640"), VX_OK);
    // Ending the engine with a screen still open must free the screen and unload the device's
    // image.
    EXPECT_EQ(VxFwEnd(), VX_OK);  // the sanitizer build reports the screen if it leaks
    EXPECT_EQ(VxDevLastBeginQuery(), nullptr);
    EXPECT_EQ(VxImageFind("testdev"), nullptr);
    // Begun again so TearDown's VxFwEnd has an engine to end.
    ASSERT_EQ(VxFwBegin(), VX_OK);
}

TEST_F(VxDevices, NullSetupUsesTheDefaultDevice)
{
    vx_pixelmap* screen = nullptr;
    // A null setup takes the configured default device with its first mode.
    ASSERT_EQ(VxDevBegin(&screen, nullptr), VX_OK);
    EXPECT_EQ(Ask(screen, VX_TOKEN_WIDTH_I32).i32, 640);
    VxDevEnd();
}

TEST_F(VxDevices, AnyDeviceSearchesTheLoadedDevices)
{
    vx_pixelmap* screen = nullptr;
    // "*" or an empty name asks for any device already loaded, and none is.
    EXPECT_EQ(VxDevBegin(&screen, "*,w=320"), VX_ERROR_FAILED);  // nothing loaded
    EXPECT_EQ(VxDevBegin(&screen, ",w=320"), VX_ERROR_FAILED);
    EXPECT_EQ(Count(), 0);
    // A null first argument adds the device without handing it back.
    ASSERT_EQ(VxDevAdd(nullptr, "testdev", nullptr), VX_OK);
    ASSERT_EQ(VxDevBegin(&screen, "*,w=320"), VX_OK);
    // The 320 mode found in the loaded testdev is 200 high.
    EXPECT_EQ(Ask(screen, VX_TOKEN_HEIGHT_I32).i32, 200);
    VxDevEnd();
}

TEST_F(VxDevices, ConfiguredDeviceArguments)
{
    const struct {
        const char* devices;
        const char* title;
    } cases[] = {
        {"DDRAW,x=1;testdev", "Test Device"},  // listed without arguments: an empty text
        {"DDRAW,x=1; TestDev , title=Configured ;gdi", "Configured"},
        {"gdi,title=Other", "Test Device"},  // not listed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.devices);
        VxSystemConfigSetString(VX_TOKEN_VXENGINE_DEVICES_STR, c.devices);
        vx_pixelmap* screen = nullptr;
        ASSERT_EQ(VxDevBegin(&screen, "testdev,w=640"), VX_OK);
        EXPECT_EQ(Ask(screen, VX_TOKEN_WIDTH_I32).i32, 640);
        vx_object* device = nullptr;
        ASSERT_EQ(VxDevFind(&device, "testdev"), VX_OK);
        EXPECT_STREQ(Title(device), c.title);
        VxDevEnd();
        // Removed so the next case starts the device afresh with that case's arguments; a device
        // already started keeps its own.
        EXPECT_EQ(VxDevRemove(device), VX_OK);
    }
}

TEST_F(VxDevices, CallerPairsReplaceSetupPairs)
{
    vx_pixelmap* screen = nullptr;
    // The pairs end at token 0; the caller's width 640 replaces the setup's w=320.
    ASSERT_EQ(VxDevBeginVar(&screen, "testdev,w=320", VX_TOKEN_WIDTH_I32, 640, VX_TOKEN_HEIGHT_I32, 480, 0), VX_OK);
    EXPECT_EQ(Ask(screen, VX_TOKEN_WIDTH_I32).i32, 640);
    VxDevEnd();
    ASSERT_EQ(VxDevBeginVar(&screen, "testdev", VX_TOKEN_WINDOW_FULLSCREEN_B, 0, VX_TOKEN_WINDOW_HANDLE_H,
                            static_cast<void*>(nullptr), 0),
              VX_ERROR_FAILED);  // the device cannot answer a window handle
    // Width 640 from the setup with height 200 from the caller matches no mode, and failing to
    // match makes no report.
    ASSERT_EQ(VxDevBeginVar(&screen, "testdev,w=640", VX_TOKEN_HEIGHT_I32, 200, 0), VX_ERROR_FAILED);
    EXPECT_TRUE(rec.failures.empty());
}

#define PAIR    VX_TOKEN_WIDTH_I32, 320
#define PAIRS8  PAIR, PAIR, PAIR, PAIR, PAIR, PAIR, PAIR, PAIR
// 7 × 8 + 7 = 63 pairs.
#define PAIRS63 PAIRS8, PAIRS8, PAIRS8, PAIRS8, PAIRS8, PAIRS8, PAIRS8, PAIR, PAIR, PAIR, PAIR, PAIR, PAIR, PAIR

TEST_F(VxDevices, TooManyPairsStopAtTheLimitAndFail)
{
    // 63 pairs and the terminator fill the list exactly.
    vx_pixelmap* screen = nullptr;
    // 63 pairs plus the terminating 0 take every entry of the list.
    EXPECT_EQ(VxDevBeginVar(&screen, "testdev", PAIRS63, 0), VX_OK);
    EXPECT_TRUE(rec.failures.empty());
    VxDevEnd();

    // A 64th pair is reported, nothing past the list is written and the
    // call fails without starting anything.
    EXPECT_EQ(VxDevBeginVar(&screen, "nosuchdevice", PAIRS63, PAIR, PAIR, 0), VX_ERROR_FAILED);
    ASSERT_EQ(rec.failures.size(), 1u);
    EXPECT_EQ(rec.failures[0], "Failure: Too many token value pairs");
    EXPECT_EQ(VxDevLastBeginQuery(), nullptr);

    // The same limit holds for pairs that come from the setup text.
    std::string setup = "testdev";
    // 64 pairs from the text meet the same limit.
    for (int i = 0; i < 64; ++i)
        setup += ",w=320";
    rec.failures.clear();
    EXPECT_EQ(VxDevBegin(&screen, setup.c_str()), VX_ERROR_FAILED);
    ASSERT_EQ(rec.failures.size(), 1u);
    EXPECT_EQ(rec.failures[0], "Failure: Too many token value pairs");
}

TEST_F(VxDevices, ImageReferencesShareOneRecordAndUnload)
{
    // The suffix is dropped when the name is matched, so both calls get the same record and its
    // count rises to 2.
    vx_image* a = VxImageReference("testdev.dll");
    ASSERT_NE(a, nullptr);
    vx_image* b = VxImageReference("testdev");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->ref_count, 2);
    EXPECT_EQ(a->kind, VX_IMAGE_KIND_PLATFORM);
    EXPECT_STREQ(a->identifier, "testdev");
    EXPECT_NE(VxImageLookupName(a, "VxDrv1Begin", 0), nullptr);
    // Lookup by ordinal gives null under the platform loader.
    EXPECT_EQ(VxImageLookupOrdinal(a, 1), nullptr);  // the platform loader has no ordinals
    // A loaded image is found by pattern as well.
    EXPECT_EQ(VxImageReference("TEST*"), a);
    EXPECT_EQ(a->ref_count, 3);
    VxImageDereference(a);

    // A device holds a reference of its own; removing it gives it back.
    vx_object* device = nullptr;
    ASSERT_EQ(VxDevAdd(&device, "TESTDEV.DLL", nullptr), VX_OK);
    // The device's own reference takes the count back to 3 after the pattern reference was
    // dropped.
    EXPECT_EQ(a->ref_count, 3);
    VxImageDereference(a);
    VxImageDereference(b);
    // With both test references given back, only the device's reference keeps the image loaded.
    EXPECT_EQ(VxImageFind("testdev"), a);
    EXPECT_EQ(VxDevRemove(device), VX_OK);
    EXPECT_EQ(VxImageFind("testdev"), nullptr);
    // A device no longer in the list is not found, so a second remove fails.
    EXPECT_EQ(VxDevRemove(device), VX_ERROR_FAILED);
    EXPECT_EQ(Count(), 0);
}

TEST_F(VxDevices, AddFailures)
{
    vx_object* device = nullptr;
    EXPECT_EQ(VxDevAdd(&device, "nosuchdriver", nullptr), VX_ERROR_FAILED);
    // On failure the output is left null.
    EXPECT_EQ(device, nullptr);
    // A begin function that returns null makes the add fail and leaves nothing in the list.
    EXPECT_EQ(VxDevAddStatic(
                  &device, [](const char*) -> vx_object* { return nullptr; }, nullptr),
              VX_ERROR_FAILED);
    EXPECT_EQ(Count(), 0);
}

// 17 objects, one more than the 16 a first allocation of the list holds.
vx_object g_staticDevices[17];
int g_nextStatic = 0;
const char* StaticIdentifier(vx_object* self)
{
    // One buffer per object, so each returned identifier stays valid after the next call.
    static char names[17][8];
    // The object's index within g_staticDevices, giving identifiers s00 to s16.
    const int i = static_cast<int>(self - g_staticDevices);
    std::snprintf(names[i], sizeof names[i], "s%02d", i);
    return names[i];
}
int g_staticFrees = 0;
// Only counts calls, since the objects are static storage.
void StaticFree(vx_object*) { ++g_staticFrees; }
const vx_object_container_dispatch kStaticDispatch = [] {
    vx_object_container_dispatch d{};
    d.identifier = StaticIdentifier;
    d.free = StaticFree;
    return d;
}();
vx_object* StaticBegin(const char*)
{
    // Each call hands out the next object; resetting g_nextStatic makes a later call reuse one.
    vx_object* device = &g_staticDevices[g_nextStatic++];
    device->dispatch = &kStaticDispatch;
    return device;
}

TEST_F(VxDevices, ListGrowsBySixteenAndKeepsSlotOrder)
{
    g_nextStatic = 0;
    g_staticFrees = 0;
    for (int i = 0; i < 17; ++i)
        ASSERT_EQ(VxDevAddStatic(nullptr, StaticBegin, nullptr), VX_OK);
    vx_int32 slots = 0;
    vx_device_slot* list = VxDevListQuery(&slots);
    // 17 devices need two blocks of 16 slots.
    EXPECT_EQ(slots, 32);
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(list[i].device, &g_staticDevices[i]);
        // Static devices have no image.
        EXPECT_EQ(list[i].image, nullptr);
    }
    EXPECT_EQ(Count(), 17);
    // "s1?" matches s10 to s16, 7 names.
    EXPECT_EQ(Count("s1?"), 7);

    vx_object* found[4];
    vx_int32 n = 0;
    // More matches than the 4 places: the array is filled, n is 4 and the result is
    // VX_ERROR_BUFFER_TOO_SMALL.
    EXPECT_EQ(VxDevFindMany(found, &n, 4, "s1?"), VX_ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(found[0], &g_staticDevices[10]);
    // "s0[1]" matches no name, so brackets do not select s01 here; an empty result is still VX_OK.
    EXPECT_EQ(VxDevFindMany(found, &n, 4, "s0[1]"), VX_OK);
    EXPECT_EQ(n, 0);
    vx_object* one = nullptr;
    // Identifiers match without regard to case.
    EXPECT_EQ(VxDevFind(&one, "S05"), VX_OK);
    EXPECT_EQ(one, &g_staticDevices[5]);

    // A freed slot is the first one reused.
    EXPECT_EQ(VxDevRemove(one), VX_OK);
    EXPECT_EQ(g_staticFrees, 1);
    EXPECT_EQ(VxDevFind(&one, "s05"), VX_ERROR_FAILED);
    g_nextStatic = 5;
    // The new device goes into slot 5, the one just freed, rather than slot 17.
    ASSERT_EQ(VxDevAddStatic(nullptr, StaticBegin, nullptr), VX_OK);
    EXPECT_EQ(VxDevListQuery(nullptr)[5].device, &g_staticDevices[5]);
}

TEST_F(VxDevices, ConfiguredDriversStartBeforeTheFirstSearch)
{
    // Entries are separated by ";", and ":" separates a driver from its arguments; spaces and
    // empty entries are ignored, and a driver that cannot be found is dropped without a report.
    VxSystemConfigSetString(VX_TOKEN_VXENGINE_DRIVERS_STR, " nosuchdriver ; testdev : title=From drivers ;;");
    vx_object* device = nullptr;
    ASSERT_EQ(VxDevFind(&device, "testdev"), VX_OK);
    EXPECT_STREQ(Title(device), "From drivers");
    EXPECT_TRUE(rec.failures.empty());
    EXPECT_TRUE(rec.warnings.empty());
    // Only the first search starts them.
    EXPECT_EQ(VxDevRemove(device), VX_OK);
    // The search inside Count does not start the drivers again.
    EXPECT_EQ(Count(), 0);
}

TEST_F(VxDevices, ContainedObjectsAcrossDevices)
{
    // Two devices, each with three output facilities.
    ASSERT_EQ(VxDevAdd(nullptr, "testdev", "title=one"), VX_OK);
    ASSERT_EQ(VxDevAdd(nullptr, "testdev", "title=two"), VX_OK);
    vx_int32 n = 0;
    EXPECT_EQ(VxDevContainedCount(&n, VX_TOKEN_OUTPUT_FACILITY, nullptr, nullptr), VX_OK);
    EXPECT_EQ(n, 6);
    // "*640*" matches the full-screen and the window 640 modes of each device: 4 of 6.
    EXPECT_EQ(VxDevContainedCount(&n, VX_TOKEN_OUTPUT_FACILITY, "*640*", nullptr), VX_OK);
    EXPECT_EQ(n, 4);
    vx_object* objects[6] = {};
    EXPECT_EQ(VxDevContainedFindMany(objects, 6, &n, VX_TOKEN_OUTPUT_FACILITY, nullptr, nullptr), VX_OK);
    EXPECT_EQ(n, 6);
    // Entry 3 is the first of the second group of three.
    EXPECT_STREQ(objects[3]->dispatch->identifier(objects[3]), "640x480x16");
    EXPECT_EQ(VxDevContainedFindMany(objects, 4, &n, VX_TOKEN_OUTPUT_FACILITY, nullptr, nullptr),
              VX_ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(n, 4);
    vx_object* found = nullptr;
    // The list ends at token 0; width 320 selects the one 320x200x8 mode.
    vx_token_value w320[] = {{VX_TOKEN_WIDTH_I32, {}}, {0, {}}};
    w320[0].v.i32 = 320;
    EXPECT_EQ(VxDevContainedFind(&found, VX_TOKEN_OUTPUT_FACILITY, nullptr, w320), VX_OK);
    EXPECT_STREQ(found->dispatch->identifier(found), "320x200x8");
    // No device contains a primitive library.
    EXPECT_EQ(VxDevContainedFind(&found, VX_TOKEN_PRIMITIVE_LIBRARY, nullptr, nullptr), VX_ERROR_FAILED);
}

TEST_F(VxDevices, RendererFacilityFromLoadedDevicesOrDestination)
{
    vx_object* facility = nullptr;
    ASSERT_EQ(VxDevAdd(nullptr, "testdev", nullptr), VX_OK);
    // Taken from the loaded device; Count staying 1 shows no further device was started.
    EXPECT_EQ(VxRendererFacilityFind(&facility, nullptr, VX_TOKEN_FLOAT), VX_OK);
    EXPECT_STREQ(facility->dispatch->identifier(facility), "Default-Renderer");
    EXPECT_EQ(Count(), 1);

    // A destination that names its renderer facility is taken at its word.
    vx_object own{};
    Destination destination(&own);
    // The destination's answer is returned as is, here with scalar type 0.
    EXPECT_EQ(VxRendererFacilityFind(&facility, &destination.pm, 0), VX_OK);
    EXPECT_EQ(facility, &own);
}

TEST_F(VxDevices, RendererFacilityListTakesTheDestinationsOwnThenAlternatives)
{
    ASSERT_EQ(VxDevAdd(nullptr, "testdev", nullptr), VX_OK);
    vx_object* facilities[3] = {};
    vx_int32 n = -1;
    const auto name = [](vx_object* o) { return std::string(o->dispatch->identifier(o)); };
    // Only the alternative answers ALTERNATIVE_TO_DEFAULT_B true, and only
    // the typed pattern "*-Renderer-Float" takes its name.
    EXPECT_EQ(VxRendererFacilityListFind(facilities, &n, 3, nullptr, VX_TOKEN_FLOAT), VX_OK);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(name(facilities[0]), "Spare-Renderer-Float");
    EXPECT_EQ(VxRendererFacilityListFind(facilities, &n, 3, nullptr, VX_TOKEN_FIXED), VX_ERROR_FAILED);
    EXPECT_EQ(n, 0);

    // The screen names its output facility, which names no renderer
    // facility; a destination that names one comes first.
    vx_object* spare = facilities[0];
    vx_object* other = nullptr;
    // Finds the loaded device's Default-Renderer, which the destination then names as its own.
    ASSERT_EQ(VxDevContainedFind(&other, VX_TOKEN_RENDERER_FACILITY, "Default-Renderer", nullptr), VX_OK);
    Destination destination(other);
    vx_pixelmap* dst = &destination.pm;
    // The destination's own facility comes first, then the alternative that matches the scalar
    // type.
    EXPECT_EQ(VxRendererFacilityListFind(facilities, &n, 3, dst, VX_TOKEN_FLOAT), VX_OK);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(facilities[0], other);
    EXPECT_EQ(facilities[1], spare);
    // With one place, the destination's facility fills it and the call reports
    // VX_ERROR_BUFFER_TOO_SMALL.
    EXPECT_EQ(VxRendererFacilityListFind(facilities, &n, 1, dst, VX_TOKEN_FLOAT), VX_ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(n, 1);
    // The destination's own facility is not listed a second time.
    destination.facility = spare;
    EXPECT_EQ(VxRendererFacilityListFind(facilities, &n, 3, dst, VX_TOKEN_FLOAT), VX_OK);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(VxPrimitiveLibraryListFind(facilities, &n, 3, nullptr, VX_TOKEN_FLOAT), VX_ERROR_FAILED);
    EXPECT_EQ(n, 0);
}

// A container object over an object list, answering RENDERER_FACILITY_O.
struct Holder {
    // The first member, so a Holder can be passed where a vx_object is expected and cast back in
    // the slots.
    const vx_object_container_dispatch* dispatch;
    const char* identifier;
    // The list the stock container slots add to and search; null for a Holder that contains
    // nothing.
    vx_object_list* list;
    // Answered through query when non-null.
    vx_object* facility;
    vx_token type;
};

const vx_object_container_dispatch kHolder = [] {
    vx_object_container_dispatch d{};
    d.identifier = [](vx_object* self) -> const char* { return reinterpret_cast<Holder*>(self)->identifier; };
    d.type = [](vx_object* self) -> vx_token { return reinterpret_cast<Holder*>(self)->type; };
    d.query = [](vx_object* self, vx_value* pvalue, vx_token token) -> vx_error {
        auto* h = reinterpret_cast<Holder*>(self);
        // Leaves the token unanswered while no facility is set, as for the renderer at first.
        if (token != VX_TOKEN_RENDERER_FACILITY_O || !h->facility) return VX_ERROR_TOKEN_NOT_HANDLED;
        pvalue->p = h->facility;
        return VX_OK;
    };
    // addFront and find work on the list that listQuery returns.
    d.listQuery = [](vx_object* self) -> void* { return reinterpret_cast<Holder*>(self)->list; };
    d.addFront = _M_vx_object_container_addFront;
    d.find = _M_vx_object_container_find;
    return d;
}();

TEST_F(VxDevices, FormatFromTheRendererThenItsFacilityThenTheDevices)
{
    constexpr vx_token kFormatType = 171;  // any class token serves
    Holder format{&kHolder, "format", nullptr, nullptr, kFormatType};
    auto* fo = reinterpret_cast<vx_object*>(&format);
    // The object lists are allocated under the resource anchor.
    Holder facility{&kHolder, "facility", VxObjectListAllocate(VxResAnchorQuery()), nullptr,
                    VX_TOKEN_RENDERER_FACILITY};
    Holder renderer{&kHolder, "renderer", VxObjectListAllocate(VxResAnchorQuery()), nullptr, VX_TOKEN_RENDERER};
    auto* ro = reinterpret_cast<vx_object*>(&renderer);
    auto* fa = reinterpret_cast<vx_object*>(&facility);
    // The facility contains the format; the renderer contains nothing yet.
    ASSERT_EQ(kHolder.addFront(fa, fo), VX_OK);

    vx_object* found = nullptr;
    // The renderer holds none and names no facility; nothing else has one,
    // and there is no "softform" driver to start.
    EXPECT_EQ(VxFormatFacilityFind(&found, ro, nullptr, VX_TOKEN_FLOAT, kFormatType), VX_ERROR_FAILED);
    // The facility given is asked after the renderer.
    EXPECT_EQ(VxFormatFacilityFind(&found, ro, fa, VX_TOKEN_FLOAT, kFormatType), VX_OK);
    EXPECT_EQ(found, fo);
    // Without one given, the renderer's own facility is asked.
    renderer.facility = fa;
    found = nullptr;
    EXPECT_EQ(VxFormatFacilityFind(&found, ro, nullptr, 0, kFormatType), VX_OK);
    EXPECT_EQ(found, fo);
    // A format the renderer holds itself comes first.
    Holder own{&kHolder, "own format", nullptr, nullptr, kFormatType};
    // Put at the front of the renderer's own list, which is searched before any facility.
    ASSERT_EQ(kHolder.addFront(ro, reinterpret_cast<vx_object*>(&own)), VX_OK);
    EXPECT_EQ(VxFormatFacilityFind(&found, ro, fa, 0, kFormatType), VX_OK);
    EXPECT_EQ(found, reinterpret_cast<vx_object*>(&own));
}

// A copy of the test device named "softrend" in a folder of the search
// path, for the fall-back that starts the default renderer driver.
class VxDevicesSoftrend : public VxDevices {
protected:
    fs::path dir;
    void SetUp() override
    {
        VxDevices::SetUp();
        // A folder per process id, so concurrent runs do not share it.
        dir = fs::temp_directory_path() / ("vxdevice-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The test device's module copied under the name the renderer fall-back looks for.
        fs::copy_file(fs::path(QEL_BINARY_DIR) / "bin" / "testdev.so", dir / "softrend.so",
                      fs::copy_options::overwrite_existing);
        // Points the engine's search path at the folder holding the copy.
        VxSystemConfigSetString(VX_TOKEN_VXENGINE_PATH_STR, dir.c_str());
    }
    void TearDown() override
    {
        // The engine ends, unloading the copy, before its folder is removed.
        VxDevices::TearDown();
        fs::remove_all(dir);
    }
};

TEST_F(VxDevicesSoftrend, RendererFacilitySearchLoadsSoftrendOnce)
{
    // Float, fixed and 0, each of which must find the same renderer facility.
    const vx_token scalars[] = {VX_TOKEN_FLOAT, VX_TOKEN_FIXED, 0};
    for (vx_token scalar : scalars) {
        SCOPED_TRACE(scalar);
        vx_object* facility = nullptr;
        ASSERT_EQ(VxRendererFacilityFind(&facility, nullptr, scalar), VX_OK);
        EXPECT_STREQ(facility->dispatch->identifier(facility), "Default-Renderer");
    }
    vx_image* image = VxImageFind("softrend");
    ASSERT_NE(image, nullptr);
    // One reference and one device: only the first search started softrend, and the later two
    // found it loaded.
    EXPECT_EQ(image->ref_count, 1);
    EXPECT_EQ(Count(), 1);
    // There is no primitive library anywhere: every fall-back fails.
    vx_object* library = nullptr;
    EXPECT_EQ(VxPrimitiveLibraryFind(&library, nullptr, VX_TOKEN_FLOAT), VX_ERROR_FAILED);
    // The failed search left no further device started.
    EXPECT_EQ(Count(), 1);
}

struct Enumerated {
    std::string identifier, creator, title, product, product_version, arguments;
    vx_uint32 version;
};

vx_boolean Collect(const char* identifier, vx_uint32 version, const char* creator, const char* title,
                   const char* product, const char* product_version, const char* arguments, void* arg)
{
    auto* out = static_cast<std::vector<Enumerated>*>(arg);
    // An absent field becomes "<null>", so it is told apart from an empty text.
    const auto s = [](const char* t) { return std::string(t ? t : "<null>"); };
    out->push_back({s(identifier), s(creator), s(title), s(product), s(product_version), s(arguments), version});
    // 0 lets the enumeration go on; the stop callback further down returns 1 to end it.
    return 0;
}

TEST_F(VxDevices, DeviceEnumStartsListedDevicesForTheCall)
{
    // The device that cannot be found is left out, and testdev is started with its listed
    // arguments.
    VxSystemConfigSetString(VX_TOKEN_VXENGINE_DEVICES_STR, "nosuchdevice,x=1; testdev , title=Listed");
    std::vector<Enumerated> seen;
    EXPECT_EQ(VxDeviceEnum(Collect, &seen), VX_OK);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].identifier, "testdev");
    EXPECT_EQ(seen[0].version, 0x00010000u);
    EXPECT_EQ(seen[0].creator, "Velmorrow engine team");
    EXPECT_EQ(seen[0].title, "Listed");
    EXPECT_EQ(seen[0].product, "Test device");
    EXPECT_EQ(seen[0].product_version, "1.0");
    EXPECT_EQ(seen[0].arguments, "title=Listed");
    // Started for the call only: afterwards nothing is listed and the image is unloaded.
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(VxImageFind("testdev"), nullptr);

    // Without a device list the default device is used, without arguments;
    // a device already started is used as it is and stays.
    VxSystemConfigSetString(VX_TOKEN_VXENGINE_DEVICES_STR, "");
    // The default device is already running with a title of its own.
    ASSERT_EQ(VxDevAdd(nullptr, "testdev", "title=Running"), VX_OK);
    seen.clear();
    EXPECT_EQ(VxDeviceEnum(Collect, &seen), VX_OK);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "Running");
    // The default device is reported with no arguments, and the running device keeps its title and
    // stays listed.
    EXPECT_EQ(seen[0].arguments, "");
    EXPECT_EQ(Count(), 1);
}

TEST_F(VxDevices, OutputFacilityEnumReportsEachMode)
{
    struct Mode {
        std::string identifier;
        vx_output_facility_mode mode;
    };
    std::vector<Mode> seen;
    const auto collect = [](const char* identifier, vx_output_facility_mode* mode, void* arg) -> vx_boolean {
        static_cast<std::vector<Mode>*>(arg)->push_back({identifier, *mode});
        return 0;
    };
    EXPECT_EQ(VxOutputFacilityEnum("testdev", collect, &seen), VX_OK);
    // Three modes, in the order the device gives them.
    ASSERT_EQ(seen.size(), 3u);
    const struct {
        const char* identifier;
        vx_int32 width, height;
        vx_uint8 type;
        vx_int32 bits;
        vx_boolean indexed, fullscreen;
    } expected[] = {
        {"640x480x16", 640, 480, 5, 16, 0, 1},
        {"320x200x8", 320, 200, 3, 8, 1, 1},
        {"Window 640x480x16", 640, 480, 5, 16, 0, 0},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const vx_output_facility_mode& m = seen[i].mode;
        EXPECT_EQ(seen[i].identifier, expected[i].identifier);
        EXPECT_EQ(m.width, expected[i].width);
        // Each mode's minimum and maximum equal its size, so no mode offers a range.
        EXPECT_EQ(m.min_width, expected[i].width);
        EXPECT_EQ(m.max_width, expected[i].width);
        EXPECT_EQ(m.height, expected[i].height);
        EXPECT_EQ(m.min_height, expected[i].height);
        EXPECT_EQ(m.max_height, expected[i].height);
        EXPECT_EQ(m.pixel_type, expected[i].type);
        EXPECT_EQ(m.pixel_bits, expected[i].bits);
        EXPECT_EQ(m.indexed, expected[i].indexed);
        EXPECT_EQ(m.fullscreen, expected[i].fullscreen);
    }
    EXPECT_EQ(Count(), 0);  // started for the call only

    int calls = 0;
    const auto stop = [](const char*, vx_output_facility_mode*, void* arg) -> vx_boolean {
        ++*static_cast<int*>(arg);
        return 1;
    };
    // Returning 1 from the first callback ends the enumeration after one mode, and the call still
    // returns VX_OK.
    EXPECT_EQ(VxOutputFacilityEnum("testdev", stop, &calls), VX_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(VxOutputFacilityEnum("nosuchdevice", stop, &calls), VX_ERROR_FAILED);
}

TEST_F(VxDevices, OldBeginReportsAnActiveDeviceOrAFailedStart)
{
    // The old form returns the screen, or null after reporting why it has none.
    vx_pixelmap* screen = VxDevBeginOld("testdev,w=640");
    ASSERT_NE(screen, nullptr);
    // A second begin while a device is active is refused with "Device already active".
    EXPECT_EQ(VxDevBeginOld("testdev,w=320"), nullptr);
    EXPECT_EQ(VxDevEnd(), VX_OK);
    // No mode is 1 wide, so the start fails with "Could not start driver".
    EXPECT_EQ(VxDevBeginOld("testdev,w=1"), nullptr);
    EXPECT_EQ(rec.failures,
              (std::vector<std::string>{"Failure: Device already active", "Failure: Could not start driver"}));
    // Without a begun device there is nothing to free or to set.
    EXPECT_EQ(VxDevEnd(), VX_OK);
    EXPECT_EQ(VxDevPaletteSet(nullptr), VX_OK);
    EXPECT_EQ(VxDevPaletteEntrySet(0, 0xFFFFFF), VX_OK);
}

// A driver module runs on the program's engine, not a copy of its own:
// what it reports reaches the program's diagnostic handler, its records
// are blocks of the program's resource tree, and the process maps one
// engine library.
TEST_F(VxDevices, DriverModulesRunOnTheProgramsEngine)
{
    vx_object* device = nullptr;
    // The warn argument makes the driver report a warning, which must reach this test's recorder.
    ASSERT_EQ(VxDevAdd(&device, "testdev", "title=Bound,warn=Reported by the driver"), VX_OK);
    EXPECT_EQ(rec.warnings, (std::vector<std::string>{"Warning: Reported by the driver"}));
    EXPECT_STREQ(Title(device), "Bound");
    // The device's record is a block of the program's resource tree, with blocks of its own under
    // it.
    EXPECT_EQ(VxResClass(device), VX_RES_CLASS_OBJECT_DATA);
    EXPECT_GT(VxResSizeTotal(device), VxResSize(device));  // the title and the templates hang under it

    int engines = 0;
    // Counts the mapped objects whose path ends in the engine library's name; returning 0 lets the
    // walk go on.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* arg) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.ends_with("/libqel_engine.so")) ++*static_cast<int*>(arg);
            return 0;
        },
        &engines);
    // The driver module added no second engine library.
    EXPECT_EQ(engines, 1);
}

}  // namespace
