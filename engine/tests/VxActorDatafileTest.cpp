/*
 * Checks that actor trees survive the actor datafile loader and writer in both the binary and the
 * text encoding. ActorFiles opens an object database holding the model "tri" and the material
 * "red" that files name, and FreeLoaded releases what a load handed out, including type records
 * the loader hangs off the database root rather than off the actor. The parameterised suites cover
 * hand-written files that must load into a known tree and save back byte for byte, a round trip of
 * every transform kind and type record, files cut short, and files with a chunk that is refused or
 * mended. Each suite checks the reports, the datafile stack depth and the total size held under
 * the database root.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/datafile/VxActorDatafile.h"
#include "engine/datafile/VxDatafile.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/tests/VxDatafileFixture.h"
#include "engine/tests/VxTestSupport.h"

namespace {

using namespace vxdf;

// The binary file-info chunk: id 18 with an 8-byte body of two 32-bit fields, the counterparts of
// the text form's type and version lines.
const std::string kBinaryInfo = Chunk(18, 8) + B32(1) + B32(2);
// The second argument of TextChunk counts the lines that follow in the chunk: here the struct line
// and two field lines make 3.
const std::string kTextInfo = TextChunk("FILE_INFO", 3) + Struct("file_info") +
                              Line("enum_32", "FILE_TYPE_ACTORS", "type") + Line("uint_32", "2", "version");

// An ACTOR text chunk of 4 lines, the struct line and three fields; the identifier is written
// inside double quotes, as every asciz value here is.
std::string TextActor(const char* type, const char* style, const char* name)
{
    return TextChunk("ACTOR", 4) + Struct("vx_actor") + Line("enum_8", type, "type") +
           Line("enum_8", style, "render_style") + Line("asciz", std::string("\"") + name + "\"", "identifier");
}

// A root "world" with the children "light" (translated, a viewer-space
// directional light "sun"), "cam" (Euler angles, a perspective camera
// "lens") and "box" (model "tri", material "red", drawn as faces), in
// that order, as the writer must produce them in each encoding.
struct Fixture {
    // Names the test instance and is what PrintTo shows.
    const char* label;
    // The encoding handed to DfWriteModeSet before saving.
    int mode;
    // The exact bytes a load reads and a save must reproduce.
    std::string file;
};

// Chunk(id, size) takes the body size in bytes, which must match what follows: the root's chunk 35
// holds two bytes and "world" with its terminator, 1 + 1 + 6 = 8, and the light record 51 holds 1
// + 3 + 12 + 4 + 4 = 24. A loaded tree lists the newest child first, so the file order box, cam,
// light loads as the children light, cam, box. Angles are in units of 65536 per turn: 16384 is the
// text form's 90, 8192 its 45.
const Fixture kFixtures[] = {
    {"binary", VX_DF_MODE_BINARY,
     kBinaryInfo + Chunk(35, 8) + B8(0) + B8(0) + Z("world") +                                                  // root
         Chunk(35, 6) + B8(1) + B8(4) + Z("box") + Chunk(38, 4) + Z("red") + Chunk(36, 4) + Z("tri") +          // box
         Chunk(42, 0) +                                                                                         //
         Chunk(35, 6) + B8(3) + B8(0) + Z("cam") +                                                              // cam
         Chunk(46, 19) + B8(22) + B16(16384) + B16(0) + B16(32768) + F(1) + F(2) + F(3) + Chunk(37, 0) +        //
         Chunk(52, 20) + B8(1) + B16(8192) + F(0.5f) + F(100) + F(1.5f) + Z("lens") + Chunk(40, 0) +            //
         Chunk(42, 0) +                                                                                         //
         Chunk(35, 8) + B8(2) + B8(0) + Z("light") +                                                            // light
         Chunk(48, 12) + F(0) + F(10) + F(0) + Chunk(37, 0) +                                                   //
         Chunk(51, 24) + B8(5) + B8(255) + B8(255) + B8(200) + F(1) + F(0) + F(0.5f) + B16(4096) + B16(8192) +  //
         Z("sun") + Chunk(39, 0) + Chunk(42, 0) +                                                               //
         Chunk(0, 0)},
    {"text", VX_DF_MODE_TEXT,
     kTextInfo + TextActor("VX_ACTOR_NONE", "VX_RSTYLE_DEFAULT", "world") +
         TextActor("VX_ACTOR_MODEL", "VX_RSTYLE_FACES", "box") + TextChunk("ACTOR_MATERIAL", 1) + "  name \"red\"\n" +
         TextChunk("ACTOR_MODEL", 1) + "  name \"tri\"\n" + TextChunk("ACTOR_ADD_CHILD", 0) +
         TextActor("VX_ACTOR_CAMERA", "VX_RSTYLE_DEFAULT", "cam") + TextChunk("TRANSFORM_EULER", 6) +
         Struct("vx_transform_euler") + Line("enum_8", "VX_EULER_XYZ_R", "t.euler.e.order") +
         Line("angle", "90", "t.euler.e.a") + Line("angle", "0", "t.euler.e.b") + Line("angle", "180", "t.euler.e.c") +
         Line("vector3", "1,2,3", "t.euler.t") + TextChunk("ACTOR_TRANSFORM", 0) + TextChunk("CAMERA", 7) +
         Struct("vx_camera") + Line("enum_8", "VX_CAMERA_PERSPECTIVE", "type") + Line("angle", "45", "field_of_view") +
         Line("scalar", "0.5", "hither_z") + Line("scalar", "100", "yon_z") + Line("scalar", "1.5", "aspect") +
         Line("asciz", "\"lens\"", "identifier") + TextChunk("ACTOR_CAMERA", 0) + TextChunk("ACTOR_ADD_CHILD", 0) +
         TextActor("VX_ACTOR_LIGHT", "VX_RSTYLE_DEFAULT", "light") + TextChunk("TRANSFORM_TRANSLATION", 2) +
         Struct("vx_transform_translation") + Line("vector3", "0,10,0", "t.translate.t") +
         TextChunk("ACTOR_TRANSFORM", 0) + TextChunk("LIGHT", 9) + Struct("vx_light") +
         Line("enum_8", "VX_LIGHT_VIEW|VX_LIGHT_DIRECT", "type") + Line("colour", "255,255,200", "colour") +
         Line("scalar", "1", "attenuation_c") + Line("scalar", "0", "attenuation_l") +
         Line("scalar", "0.5", "attenuation_q") + Line("angle", "22.5", "cone_inner") +
         Line("angle", "45", "cone_outer") + Line("asciz", "\"sun\"", "identifier") + TextChunk("ACTOR_LIGHT", 0) +
         TextChunk("ACTOR_ADD_CHILD", 0) + TextChunk("END", 0)},
};

// Lets gtest print a fixture by its label instead of dumping the struct's bytes.
void PrintTo(const Fixture& f, std::ostream* os) { *os << f.label; }

class ActorFiles : public Datafiles {
protected:
    vx_model* tri = nullptr;
    vx_material* red = nullptr;
    void SetUp() override
    {
        Datafiles::SetUp();
        // The database must be open before the model and material below can be allocated; without
        // one every allocation returns null.
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
        // A model with zero counts and no geometry, registered so that the name "tri" in a file
        // resolves to this pointer.
        tri = VxModelAllocate("tri", 0, 0);
        VxModelAdd(tri);
        // Registered so that the name "red" in a file resolves to this pointer.
        red = VxMaterialAdd(VxMaterialAllocate("red"));
        // The registry's report on a model without geometry.
        DiagRecorder::failures.clear();
    }
    void TearDown() override
    {
        // Closes the database before the base teardown, the reverse of SetUp.
        VxObjDbEnd();
        Datafiles::TearDown();
    }
    // Walks the child list from its head, so newest first; the cast takes each list node's address
    // as its actor's address.
    static std::vector<vx_actor*> Children(vx_actor* a)
    {
        std::vector<vx_actor*> out;
        for (vx_simple_node* n = a->children.head; n; n = n->next)
            out.push_back(reinterpret_cast<vx_actor*>(n));
        return out;
    }
    // Frees a loaded tree with the type records the file gave it.
    static void FreeLoaded(vx_actor* a)
    {
        // Children go first, so each record below is released before anything above it is freed.
        for (vx_actor* c : Children(a))
            FreeLoaded(c);
        // A record that is a resource child of the actor goes with the actor; one hung elsewhere,
        // such as under the database root by the loader, needs its own free.
        if (a->type_data && !VxResIsChild(a, a->type_data)) VxResFree(a->type_data);
        a->type_data = nullptr;
        // Only the parentless root is passed to VxActorFree; descendants are not freed one by one
        // here.
        if (!a->parent) VxActorFree(a);
    }
};

class ActorFixtures : public ActorFiles, public ::testing::WithParamInterface<Fixture> {};

TEST_P(ActorFixtures, HandWrittenTreeLoadsInOrderAndSavesAlike)
{
    const Fixture& f = GetParam();
    Write("in.act", f.file);
    vx_actor* world = VxActorLoad(Path("in.act").c_str());
    ASSERT_NE(world, nullptr);
    // The report about "tri" having no geometry was cleared in SetUp, so any failure here comes
    // from the load.
    EXPECT_EQ(DiagRecorder::failures, std::vector<std::string>{});
    EXPECT_STREQ(world->identifier, "world");
    // The root carries no transform chunk and loads with the identity kind, not the full matrix
    // kind a newly allocated actor gets.
    EXPECT_EQ(world->t.type, VX_TRANSFORM_IDENTITY);
    EXPECT_EQ(world->type_data, nullptr);
    const std::vector<vx_actor*> kids = Children(world);
    ASSERT_EQ(kids.size(), 3u);
    // Newest first: light was added last in the file.
    EXPECT_STREQ(kids[0]->identifier, "light");
    EXPECT_STREQ(kids[1]->identifier, "cam");
    EXPECT_STREQ(kids[2]->identifier, "box");
    for (vx_actor* k : kids) {
        EXPECT_EQ(k->parent, world);
        EXPECT_EQ(k->depth, 1);
    }

    vx_actor* light = kids[0];
    EXPECT_EQ(light->type, VX_ACTOR_LIGHT);
    EXPECT_EQ(light->t.type, VX_TRANSFORM_TRANSLATION);
    ExpectNear3(light->t.t.translate.t, 0, 10, 0);
    const auto* sun = static_cast<const vx_light*>(light->type_data);
    ASSERT_NE(sun, nullptr);
    // The light's record belongs to the database root, not to the actor, which is why FreeLoaded
    // frees it separately.
    EXPECT_TRUE(VxResIsChild(VxObjDbRoot(), light->type_data));
    EXPECT_EQ(sun->type, VX_LIGHT_VIEW | VX_LIGHT_DIRECT);
    // The colour 255,255,200 packed as 0xFFFFC8.
    EXPECT_EQ(sun->colour, 0xFFFFC8u);
    EXPECT_EQ(sun->attenuation_c, 1.0f);
    EXPECT_EQ(sun->attenuation_q, 0.5f);
    // 4096 and 8192 units are the text form's 22.5 and 45 degrees.
    EXPECT_EQ(sun->cone_inner, 4096);
    EXPECT_EQ(sun->cone_outer, 8192);
    EXPECT_STREQ(sun->identifier, "sun");

    vx_actor* cam = kids[1];
    EXPECT_EQ(cam->type, VX_ACTOR_CAMERA);
    EXPECT_EQ(cam->t.type, VX_TRANSFORM_EULER);
    EXPECT_EQ(cam->t.t.euler.e.order, 22);
    // 16384 and 32768 units are the text form's 90 and 180 degrees.
    EXPECT_EQ(cam->t.t.euler.e.a, 16384);
    EXPECT_EQ(cam->t.t.euler.e.b, 0);
    EXPECT_EQ(cam->t.t.euler.e.c, 32768);
    ExpectNear3(cam->t.t.euler.t, 1, 2, 3);
    const auto* lens = static_cast<const vx_camera*>(cam->type_data);
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(lens->type, VX_CAMERA_PERSPECTIVE);
    EXPECT_EQ(lens->field_of_view, 8192);
    EXPECT_EQ(lens->hither_z, 0.5f);
    EXPECT_EQ(lens->yon_z, 100.0f);
    EXPECT_EQ(lens->aspect, 1.5f);
    EXPECT_STREQ(lens->identifier, "lens");

    vx_actor* box = kids[2];
    EXPECT_EQ(box->render_style, VX_RSTYLE_FACES);
    // Resolved by name to the model and material SetUp registered.
    EXPECT_EQ(box->model, tri);
    EXPECT_EQ(box->material, red);
    EXPECT_EQ(box->t.type, VX_TRANSFORM_IDENTITY);

    DfWriteModeSet(f.mode);
    EXPECT_EQ(VxActorSave(Path("out.act").c_str(), world), 1u);
    // The writer must reproduce the hand-written file byte for byte, chunk order and sizes
    // included.
    EXPECT_EQ(ReadText("out.act"), f.file);
    FreeLoaded(world);
}

INSTANTIATE_TEST_SUITE_P(ActorDatafile, ActorFixtures, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.label); });

// Every transform type and type record comes back from each encoding.
class ActorRoundTrips : public ActorFiles, public ::testing::WithParamInterface<int> {};

TEST_P(ActorRoundTrips, EveryTransformAndTypeRecordComesBack)
{
    vx_actor* root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    ASSERT_NE(root, nullptr);
    root->t.type = VX_TRANSFORM_IDENTITY;
    std::vector<vx_actor*> kids;
    // One actor per transform kind, so kids[type] holds kind type.
    for (vx_uint16 type = 0; type < VX_TRANSFORM_MAX; ++type) {
        vx_actor* a = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        a->t.type = type;
        // Writes 12 distinct values through the matrix view, 0.5 * (i + type); kind 2, for
        // example, gets m[1][0] = 0.5 * 5 = 2.5, so a swapped or dropped field shows after
        // loading.
        for (int i = 0; i < 12; ++i)
            a->t.t.mat.m[i / 3][i % 3] = 0.5f * float(i + type);
        // What no template holds stays zero.
        switch (type) {
        case VX_TRANSFORM_QUAT:
            for (vx_scalar& p : a->t.t.quat._pad)
                p = 0;
            break;
        case VX_TRANSFORM_EULER:
            for (vx_scalar& p : a->t.t.euler._pad)
                p = 0;
            a->t.t.euler.e = vx_euler{16384, 8192, 49152, 29};
            break;
        case VX_TRANSFORM_LOOK_UP:
            for (vx_scalar& p : a->t.t.look_up._pad)
                p = 0;
            break;
        case VX_TRANSFORM_TRANSLATION:
            for (vx_scalar& p : a->t.t.translate._pad)
                p = 0;
            break;
        default: break;
        }
        kids.push_back(a);
    }
    // Indices 7 to 9 used below assume seven transform kinds before these three.
    kids.push_back(VxActorAllocate(VX_ACTOR_BOUNDS, nullptr));
    kids.push_back(VxActorAllocate(VX_ACTOR_BOUNDS_CORRECT, nullptr));
    kids.push_back(VxActorAllocate(VX_ACTOR_CLIP_PLANE, nullptr));
    // Identity keeps transform chunks out of these three, so only their records are tested.
    for (int i = 7; i < 10; ++i)
        kids[i]->t.type = VX_TRANSFORM_IDENTITY;
    *static_cast<vx_bounds*>(kids[7]->type_data) = vx_bounds{V3(-1, -2, -3), V3(4, 5, 6)};
    *static_cast<vx_bounds*>(kids[8]->type_data) = vx_bounds{V3(-1, -2, -3), V3(4, 5, 6)};
    VxVector4Set(static_cast<vx_vector4*>(kids[9]->type_data), 0, 1, 0, -2.5f);
    kids[9]->render_style = VX_RSTYLE_BOUNDING_EDGES;
    // Added from the back so that, newest first, the child list runs in kids order and got[i] can
    // be compared with kids[i].
    for (auto k = kids.rbegin(); k != kids.rend(); ++k)
        VxActorAdd(root, *k);

    DfWriteModeSet(GetParam());
    ASSERT_EQ(VxActorSave(Path("all.act").c_str(), root), 1u);
    // The writer emits children from the list's tail, so after the info chunk and the root's 35
    // the chunks run from kids[9] down to kids[0].
    if (GetParam() == VX_DF_MODE_BINARY) {
        // The identity actor has no transform chunks; the bounds-correct
        // one is written without its bounds.
        EXPECT_EQ(
            ChunkIds(Read("all.act")),
            (std::vector<vx_uint32>{18, 35, 35, 56, 55, 42, 35, 42, 35, 50, 41, 42, 35, 42, 35, 48, 37, 42, 35, 47,
                                    37, 42, 35, 46, 37, 42, 35, 45, 37, 42, 35, 44, 37, 42, 35, 43, 37, 42, 0}));
    }
    vx_actor* back = VxActorLoad(Path("all.act").c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(DiagRecorder::failures, std::vector<std::string>{});
    const std::vector<vx_actor*> got = Children(back);
    ASSERT_EQ(got.size(), kids.size());
    for (vx_uint16 type = 0; type < VX_TRANSFORM_MAX; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(got[type]->t.type, type);
        // An identity transform has no contents to compare.
        if (type == VX_TRANSFORM_IDENTITY) continue;
        const vx_transform& a = got[type]->t;
        const vx_transform& b = kids[type]->t;
        // Euler holds angles and an order beside its translation, so it is checked field by field
        // rather than as 12 matrix entries.
        if (type == VX_TRANSFORM_EULER) {
            EXPECT_EQ(a.t.euler.e.a, b.t.euler.e.a);
            EXPECT_EQ(a.t.euler.e.b, b.t.euler.e.b);
            EXPECT_EQ(a.t.euler.e.c, b.t.euler.e.c);
            EXPECT_EQ(a.t.euler.e.order, b.t.euler.e.order);
            // A tolerance of 0 demands the translation back exactly.
            ExpectNear3(a.t.euler.t, b.t.euler.t.v[0], b.t.euler.t.v[1], b.t.euler.t.v[2], 0);
        } else {
            // Every other kind is compared over all 12 entries, which is why the padding that no
            // template writes was zeroed above.
            for (int i = 0; i < 12; ++i)
                EXPECT_EQ(a.t.mat.m[i / 3][i % 3], b.t.mat.m[i / 3][i % 3]) << i;
        }
    }
    const auto* box = static_cast<const vx_bounds*>(got[7]->type_data);
    ASSERT_NE(box, nullptr);
    ExpectNear3(box->max, 4, 5, 6);
    EXPECT_EQ(got[8]->type, VX_ACTOR_BOUNDS_CORRECT);
    // Written without its bounds, the bounds-correct actor loads without a record.
    EXPECT_EQ(got[8]->type_data, nullptr);
    const auto* plane = static_cast<const vx_vector4*>(got[9]->type_data);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->v[3], -2.5f);
    EXPECT_EQ(got[9]->render_style, VX_RSTYLE_BOUNDING_EDGES);
    // The loaded tree and the original are separate and each is freed.
    FreeLoaded(back);
    VxActorFree(root);
}

// The name lambda calls any non-zero mode text.
INSTANTIATE_TEST_SUITE_P(ActorDatafile, ActorRoundTrips, ::testing::Values(VX_DF_MODE_BINARY, VX_DF_MODE_TEXT),
                         [](const auto& info) { return std::string(info.param ? "text" : "binary"); });

TEST_F(ActorFiles, IdentityChunkAndUnknownNames)
{
    // Actor "a" gets a translation, then the identity chunk 49 whose later ACTOR_TRANSFORM
    // replaces it; the model "nowhere" is not registered, while "red" is.
    Write("a.act", kBinaryInfo + Chunk(35, 4) + B8(1) + B8(0) + Z("a") + Chunk(48, 12) + F(1) + F(1) + F(1) +
                       Chunk(37, 0) + Chunk(49, 0) + Chunk(37, 0) + Chunk(36, 8) + Z("nowhere") + Chunk(38, 4) +
                       Z("red") + Chunk(0, 0));
    vx_actor* a = VxActorLoad(Path("a.act").c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->t.type, VX_TRANSFORM_IDENTITY);
    // An unknown model name leaves the model null, and no report is made for it.
    EXPECT_EQ(a->model, nullptr);
    EXPECT_EQ(a->material, red);
    EXPECT_TRUE(DiagRecorder::failures.empty());
    FreeLoaded(a);
    // A file that does not exist loads as null.
    EXPECT_EQ(VxActorLoad(Path("none.act").c_str()), nullptr);
}

// The fixtures' tree cut short before its end chunk (inside a chunk or
// between two, in each encoding): one failure names the actor the file
// ends inside and the file, no tree is handed out (neither the root nor
// the actor that was being read) and nothing of what was read is left.
struct CutTree {
    const char* label;
    // Index into kFixtures.
    int fixture;
    std::string keepUpTo;  // the file is kept up to the end of the first match
    std::size_t more;      // and this many bytes after it
    // The actor the failure report must name.
    const char* inside;
};

// before_the_end_chunk keeps everything down to the last add-child, so the light is already
// attached and only the root is still open.
const CutTree kCutTrees[] = {
    {"after_the_root", 0, Z("world"), 0, "world"},
    {"inside_the_cameras_transform", 0, Z("cam"), 14, "cam"},
    {"inside_the_lights_record", 0, Z("light") + Chunk(48, 12), 30, "light"},
    {"before_the_end_chunk", 0, Z("sun") + Chunk(39, 0) + Chunk(42, 0), 0, "world"},
    {"text_before_the_end_chunk", 1, TextChunk("ACTOR_LIGHT", 0) + TextChunk("ACTOR_ADD_CHILD", 0), 0, "world"},
};

class CutActorFiles : public ActorFiles, public ::testing::WithParamInterface<CutTree> {};

TEST_P(CutActorFiles, AreAFailureNamingTheActorAndHandNothingOut)
{
    const CutTree& c = GetParam();
    const std::string& whole = kFixtures[c.fixture].file;
    // The cut point is the end of the first match.
    const std::size_t at = whole.find(c.keepUpTo);
    ASSERT_NE(at, std::string::npos);
    // Strictly below the whole size, so something is always cut off.
    ASSERT_LT(at + c.keepUpTo.size() + c.more, whole.size());
    Write("cut.act", whole.substr(0, at + c.keepUpTo.size() + c.more));
    // Total resource size under the database root before the load; a failed load must give all of
    // it back.
    const vx_uint32 held = VxResSizeTotal(VxObjDbRoot());
    vx_actor* roots[2] = {};
    // No root is counted or written, even when the cut falls long after the root was read.
    EXPECT_EQ(VxActorLoadMany(Path("cut.act").c_str(), roots, 2), 0u);
    EXPECT_EQ(roots[0], nullptr);
    EXPECT_EQ(DiagRecorder::failures,
              std::vector<std::string>{std::string("Failure: VxActorLoadMany: the file ends inside actor ") + c.inside +
                                       Reading(Path("cut.act"))});
    // The failed load must leave the datafile stack empty.
    EXPECT_EQ(DfStackDepth(), 0u);
    EXPECT_EQ(VxResSizeTotal(VxObjDbRoot()), held);
}

INSTANTIATE_TEST_SUITE_P(ActorDatafile, CutActorFiles, ::testing::ValuesIn(kCutTrees),
                         [](const auto& info) { return std::string(info.param.label); });

// Files with a chunk that must be refused or mended: the first report,
// and the roots that still come out.
struct BadFile {
    const char* label;
    std::string body;
    const char* failure;  // null: none
    // Identifiers of the roots expected out, in order.
    std::vector<std::string> roots;
};

// Size 7 is 1 + 1 + 5 for the two bytes and "root" with its terminator.
const std::string kRoot = Chunk(35, 7) + B8(0) + B8(0) + Z("root");
// The first byte is the actor type, 3, which the light_on_a_camera report names.
const std::string kCamera = Chunk(35, 6) + B8(3) + B8(0) + Z("cam");
// A light record, body size 21, with no actor chunk of its own.
const std::string kLight = Chunk(51, 21) + B8(0) + B8(1) + B8(2) + B8(3) + F(1) + F(0) + F(0) + B16(1) + B16(2) + Z("");

// transform_left_unclaimed: a translation with no ACTOR_TRANSFORM after it gives no report and no
// root, not even the actor read before it. render_style_beyond_7: style 200 is taken without a
// report, and the render_style check in the test below requires it mended.
const BadFile kBadFiles[] = {
    {"actor_transform_without_a_transform",
     kRoot + Chunk(37, 0),
     "Failure: DatafileStack type mismatch, wanted 16, got 4",
     {"root"}},
    {"actor_transform_without_an_actor",
     Chunk(49, 0) + Chunk(37, 0),
     "Failure: DatafileStack type mismatch, wanted 4, got 21",
     {}},
    {"light_without_an_actor", kLight + Chunk(39, 0), "Failure: DatafileStack type mismatch, wanted 4, got 21", {}},
    {"light_on_a_camera", kCamera + kLight + Chunk(39, 0), "Failure: Actor of type 3 cannot take a light", {"cam"}},
    {"model_without_an_actor", Chunk(36, 4) + Z("tri"), "Failure: DatafileStack type mismatch, wanted 4, got 21", {}},
    {"child_without_a_parent",
     kRoot + Chunk(42, 0),
     "Failure: DatafileStack type mismatch, wanted 4, got 21",
     {"root"}},
    {"transform_left_unclaimed", kRoot + Chunk(48, 12) + F(1) + F(2) + F(3), nullptr, {}},
    {"render_style_beyond_7", Chunk(35, 7) + B8(0) + B8(200) + Z("root"), nullptr, {"root"}},
};

class BadActorFiles : public ActorFiles, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadActorFiles, AreReportedAndTheChunkPassedOver)
{
    const BadFile& f = GetParam();
    // Each body sits between the info chunk and the end chunk.
    Write("bad.act", kBinaryInfo + f.body + Chunk(0, 0));
    const vx_uint32 held = VxResSizeTotal(VxObjDbRoot());
    vx_actor* roots[2] = {};
    const vx_uint32 n = VxActorLoadMany(Path("bad.act").c_str(), roots, 2);
    // Only the first report is compared.
    if (f.failure) {
        ASSERT_FALSE(DiagRecorder::failures.empty());
        EXPECT_EQ(DiagRecorder::failures[0], f.failure + Reading(Path("bad.act")));
    } else {
        EXPECT_EQ(DiagRecorder::failures, std::vector<std::string>{});
    }
    EXPECT_EQ(DfStackDepth(), 0u);
    // ASSERT, since the loop below reads n roots.
    ASSERT_EQ(n, f.roots.size());
    for (vx_uint32 i = 0; i < n; ++i) {
        EXPECT_EQ(roots[i]->identifier, f.roots[i]);
        // None of the roots that survive carries a type record.
        EXPECT_EQ(roots[i]->type_data, nullptr);
        EXPECT_LE(roots[i]->render_style, VX_RSTYLE_BOUNDING_FACES);
        FreeLoaded(roots[i]);
    }
    // Refused chunks and freed roots must leave nothing behind under the database root.
    EXPECT_EQ(VxResSizeTotal(VxObjDbRoot()), held);
}

INSTANTIATE_TEST_SUITE_P(ActorDatafile, BadActorFiles, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
