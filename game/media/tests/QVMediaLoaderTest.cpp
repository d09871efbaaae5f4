/*
 * Tests the media loader by writing small datafiles with the engine's own savers into a
 * per-process temporary directory and feeding the loader comma-separated lists of kind and file
 * pairs. Each test then checks what reached the engine's registries, how the loaded actor tree
 * hangs under the root it was given, and what was reported as status lines, diagnostics and trace
 * lines. The fixture starts the engine and status recording before each test and undoes both
 * afterwards. Loaders are scoped or reset inside a test so their release can be checked against
 * the registries before the engine ends.
 */
#include "game/media/QVMediaLoader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/datafile/VxActorDatafile.h"
#include "engine/datafile/VxMaterialDatafile.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxEnable.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/tests/VxTestSupport.h"
#include "framework/forum3d/Kr3dWorldServices.h"
#include "framework/tests/KrTestSupport.h"
#include "game/base/QVStatus.h"
#include "game/base/tests/StatusLineRecording.h"
#include "game/media/QVMediaHolds.h"
#include "game/media/QVModelHeader.h"
#include "platform/FileSystem.h"

namespace {

using statustest::StatusLines;

// Exact whole-line match by linear search; a line that only contains the text as a substring does
// not count.
bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line == text) return true;
    return false;
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Assembles four bytes most significant first, and each is cast through uint8_t so a char above
// 127 is not sign-extended; bytes 00 00 01 02 give 258. The caller must keep at+3 inside the
// string.
std::uint32_t Big32(const std::string& bytes, std::size_t at)
{
    return std::uint32_t(std::uint8_t(bytes[at])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

// Fixture shared by the loader tests: the diagnostic and trace recorders capture output for the
// assertions, and dir is the scratch directory that every written file goes into.
class MediaLoader : public ::testing::Test {
protected:
    DiagRecorder diag;
    krtest::TraceCapture trace;
    std::string dir;

    void SetUp() override
    {
        ASSERT_EQ(VxBegin(), VX_OK);
        // The process id in the name keeps concurrent test processes from sharing or deleting each
        // other's files.
        dir = (std::filesystem::temp_directory_path() / ("medialoader-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(dir);
        // Recording starts only after the engine is up, so each test sees only its own status
        // lines.
        statustest::RecordStatusLines();
    }
    void TearDown() override
    {
        statustest::StopRecordingStatusLines();
        // One test installs services that point at a struct on its own stack; clearing them here
        // keeps the next test from reaching through that pointer.
        kr3dSetWorldServices(nullptr);
        VxEnd();
        // Removed only after the engine has ended, so nothing loaded is still tied to the files.
        std::filesystem::remove_all(dir);
    }
    std::string file(const char* name) const { return dir + "/" + name; }

    // A texture registry: one 2 x 2 pixelmap per name, each written by the
    // engine and the files joined behind the first one's file header.
    void writeTextures(const char* name, std::initializer_list<const char*> ids)
    {
        std::string bytes;
        for (const char* id : ids) {
            vx_pixelmap* map = VxPixelmapAllocate(VX_PMT_RGB_565, 2, 2, nullptr, 0);
            map->identifier = VxResStrDup(map, id);
            ASSERT_EQ(VxPixelmapSave(file("one.pix").c_str(), map), 1u);
            VxPixelmapFree(map);
            const std::string one = ReadAll(file("one.pix"));
            // The first file is kept whole. Each later file drops its first 8 bytes plus the
            // big-endian length stored at offset 4, so only its objects are appended; a length
            // field of 16 means substr(24).
            bytes += bytes.empty() ? one : one.substr(8 + Big32(one, 4));
        }
        // The stream is a temporary, so it is flushed and closed before the loader can read the
        // file.
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    void writeMaterials(const char* name, std::initializer_list<const char*> ids)
    {
        std::vector<vx_material*> list;
        for (const char* id : ids)
            list.push_back(VxMaterialAllocate(id));
        // The saver returns how many it wrote, which must match the list; the vx_uint16 cast
        // limits a list to 65535 entries.
        ASSERT_EQ(VxMaterialSaveMany(file(name).c_str(), list.data(), static_cast<vx_uint16>(list.size())),
                  list.size());
        // The materials were never registered, so they are freed directly once saved.
        for (vx_material* m : list)
            VxMaterialFree(m);
    }
    // One triangle per model.
    void writeModels(const char* name, std::initializer_list<const char*> ids)
    {
        std::vector<vx_model*> list;
        for (const char* id : ids) {
            vx_model* m = VxModelAllocate(id, 3, 1);
            // The first vertex is left as allocated; only the second and third are placed, giving
            // a non-degenerate triangle whose face uses indices 1 and 2 for two corners.
            VxVector3Set(&m->vertices[1].p, 1, 0, 0);
            VxVector3Set(&m->vertices[2].p, 0, 1, 0);
            m->faces[0].vertices[1] = 1;
            m->faces[0].vertices[2] = 2;
            list.push_back(m);
        }
        // As with materials, the models are only written, never registered, so the test starts
        // from empty registries.
        ASSERT_EQ(VxModelSaveMany(file(name).c_str(), list.data(), static_cast<vx_uint16>(list.size())), list.size());
        for (vx_model* m : list)
            VxModelFree(m);
    }
    // The identifier is duplicated as a resource of the actor, so it goes away when the actor is
    // freed.
    static vx_actor* named(const char* id, vx_uint8 type = VX_ACTOR_NONE)
    {
        vx_actor* a = VxActorAllocate(type, nullptr);
        a->identifier = VxResStrDup(a, id);
        return a;
    }
    // Saves the tree and frees it.
    void writeActors(const char* name, vx_actor* root)
    {
        // Exactly one tree must be written before the tree is freed.
        ASSERT_EQ(VxActorSave(file(name).c_str(), root), 1u);
        VxActorFree(root);
    }
    // "root" holding "object", which holds "part".
    void writeObject(const char* name, const char* model = nullptr)
    {
        vx_actor* root = named("root");
        vx_actor* object = named("object", model ? VX_ACTOR_MODEL : VX_ACTOR_NONE);
        vx_model* m = nullptr;
        if (model) {
            // An empty model that only gives the actor a model to point at when it is saved.
            m = VxModelAllocate(model, 0, 0);
            object->model = m;
        }
        VxActorAdd(root, object);
        VxActorAdd(object, named("part"));
        writeActors(name, root);
        // Freed on its own after the tree is saved and freed, because it was never attached to the
        // tree as a child.
        if (m) VxModelFree(m);
    }
    static int children(vx_actor* actor)
    {
        int n = 0;
        // Counts only direct children by walking the sibling list.
        for (vx_simple_node* node = actor->children.head; node; node = node->next)
            ++n;
        return n;
    }
};

TEST_F(MediaLoader, TexturesComeFirstWhateverTheListsOrder)
{
    writeTextures("t.pix", {"brick"});
    writeMaterials("m.mat", {"wall brick"});
    writeModels("g.mod", {"box"});
    writeObject("a.act", "box");
    vx_actor* world = named("world");
    {
        QVMediaLoader loader;
        // The kinds are listed in the reverse of the order the loader needs, so the checks below
        // prove the loader reorders them.
        const std::string list = "sceneGraph," + file("a.act") + ",geometry," + file("g.mod") + ",materials," +
                                 file("m.mat") + ",textures," + file("t.pix");
        ASSERT_TRUE(loader.LoadMediaList(list.c_str(), world));
        ASSERT_EQ(loader.GetTextureCount(), 1);
        ASSERT_EQ(loader.GetMaterialCount(), 1);
        // The material found its map, so the textures were in before it.
        EXPECT_EQ(loader.GetMaterials()[0]->colour_map, loader.GetTextures()[0]);
        // The actor found its model, so the models were in before the tree.
        ASSERT_EQ(loader.GetActorCount(), 3);
        // Index 1 is "object", the only actor written with a model.
        EXPECT_EQ(loader.GetActors()[1]->model, loader.GetModels()[0]);
        // Flag word 2; registering adds the engine's own mark for faces that
        // take the actor's material.
        EXPECT_EQ(loader.GetModels()[0]->flags & ~VX_MODF_FACES_WITHOUT_MATERIAL, 2);
        // Each loaded object is findable by name while the loader lives.
        EXPECT_EQ(VxMapFind("brick"), loader.GetTextures()[0]);
        EXPECT_EQ(VxMaterialFind("wall brick"), loader.GetMaterials()[0]);
        EXPECT_EQ(VxModelFind("box"), loader.GetModels()[0]);
        ASSERT_NE(loader.GetMaterialNames(), nullptr);
        EXPECT_STREQ(loader.GetMaterialNames()[0], "wall brick");
        EXPECT_EQ(loader.GetMaterialNames()[1], nullptr);
    }
    // Everything the loader registered went with it.
    EXPECT_EQ(VxMapFind("brick"), nullptr);
    // Checked after the loader's scope ends, so these show what its release removed.
    EXPECT_EQ(VxMaterialFind("wall brick"), nullptr);
    EXPECT_EQ(VxModelFind("box"), nullptr);
    // The release also took the moved actors back off the world root.
    EXPECT_EQ(children(world), 0);
    VxActorFree(world);
}

TEST_F(MediaLoader, TheLoadedTreeHangsUnderTheRootWithEntryOneAsTheObject)
{
    writeObject("a.act");
    vx_actor* world = named("world");
    QVMediaLoader loader;
    ASSERT_TRUE(loader.LoadMediaList(("sceneGraph," + file("a.act")).c_str(), world));
    vx_actor** actors = loader.GetActors();
    ASSERT_EQ(loader.GetActorCount(), 3);
    EXPECT_STREQ(actors[0]->identifier, "root");
    EXPECT_STREQ(actors[1]->identifier, "object");
    EXPECT_STREQ(actors[2]->identifier, "part");
    EXPECT_EQ(actors[3], nullptr);
    // Only the file root's children move; the file root stays behind empty.
    EXPECT_EQ(actors[1]->parent, world);
    EXPECT_EQ(actors[2]->parent, actors[1]);
    // The file root itself never joins the world: it has no parent and has lost its children.
    EXPECT_EQ(actors[0]->parent, nullptr);
    EXPECT_EQ(children(actors[0]), 0);
    char** names = loader.GetActorNames();
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(names[0], "root");
    EXPECT_STREQ(names[1], "object");
    EXPECT_STREQ(names[2], "part");
    // Both arrays are null-terminated one past the count.
    EXPECT_EQ(names[3], nullptr);
    // The progress stayed off.
    EXPECT_TRUE(StatusLines().empty());
}

TEST_F(MediaLoader, ActorsKeepTheirPlacementAsAPlainMatrix)
{
    vx_actor* root = named("root");
    vx_actor* turned = named("turned");
    turned->t.type = VX_TRANSFORM_QUAT;
    // A unit quaternion, a quarter turn about the y axis, with translation (1, 2, 3); `before` is
    // its matrix form for comparison.
    turned->t.t.quat.q = {0.0f, 0.70710678f, 0.0f, 0.70710678f};
    VxVector3Set(&turned->t.t.quat.t, 1, 2, 3);
    vx_matrix34 before;
    VxTransformToMatrix34(&before, &turned->t);
    VxActorAdd(root, turned);
    writeActors("a.act", root);
    vx_actor* world = named("world");
    QVMediaLoader loader;
    ASSERT_TRUE(loader.LoadMediaList(("sceneGraph," + file("a.act")).c_str(), world));
    vx_actor* loaded = loader.GetActors()[1];
    EXPECT_EQ(loaded->t.type, VX_TRANSFORM_MATRIX34);
    // The tolerance absorbs float rounding from the quaternion conversion and the save and load.
    ExpectMatrixNear(loaded->t.t.mat, before, 1e-5f);
    // The file root is converted as well, even though it stays outside the world.
    EXPECT_EQ(loader.GetActors()[0]->t.type, VX_TRANSFORM_MATRIX34);
}

TEST_F(MediaLoader, ALightIsASpotLightFromTheWordsAfterItsName)
{
    struct Case {
        const char* name;
        vx_angle inner, outer;
        float attenuation;
    } cases[] = {
        {"lamp 30 45 0.5", 30 * 182, 45 * 182, 0.5f},
        {"lamp", 40 * 182, 50 * 182, 0.9f},
        {"lamp 10", 10 * 182, 50 * 182, 0.9f},
        {"lamp  20  60", 20 * 182, 60 * 182, 0.9f},
    };
    vx_actor* root = named("root");
    for (const Case& c : cases)
        VxActorAdd(root, named(c.name, VX_ACTOR_LIGHT));
    writeActors("a.act", root);
    vx_actor* world = named("world");
    QVMediaLoader loader;
    ASSERT_TRUE(loader.LoadMediaList(("sceneGraph," + file("a.act")).c_str(), world));
    int checked = 0;
    // Starts at 1 to skip the file root, which is not a light.
    for (std::int32_t i = 1; i < loader.GetActorCount(); ++i) {
        vx_actor* actor = loader.GetActors()[i];
        for (const Case& c : cases) {
            if (std::string(actor->identifier) != c.name) continue;
            auto* light = static_cast<vx_light*>(actor->type_data);
            EXPECT_EQ(light->type, VX_LIGHT_SPOT) << c.name;
            EXPECT_EQ(light->cone_inner, c.inner) << c.name;
            EXPECT_EQ(light->cone_outer, c.outer) << c.name;
            EXPECT_FLOAT_EQ(light->attenuation_l, c.attenuation) << c.name;
            EXPECT_FLOAT_EQ(light->attenuation_c, 1.0f) << c.name;
            ++checked;
        }
    }
    // Every case must have been matched exactly once, so a renamed or lost light fails here.
    EXPECT_EQ(checked, 4);
}

TEST_F(MediaLoader, TheSameFilesTwiceAreBorrowedAndTraced)
{
    writeTextures("t.pix", {"brick", "stone"});
    writeMaterials("m.mat", {"wall brick"});
    writeModels("g.mod", {"box"});
    const std::string list = "textures," + file("t.pix") + ",materials," + file("m.mat") + ",geometry," + file("g.mod");
    // Raw new so the lender can be deleted in the middle of the test while the second loader still
    // lives.
    auto* first = new QVMediaLoader;
    ASSERT_TRUE(first->LoadMediaList(list.c_str(), nullptr));
    // The first load registers everything fresh and traces no warnings.
    EXPECT_TRUE(trace.lines.empty());
    auto owned = std::make_unique<QVMediaLoader>();
    QVMediaLoader& second = *owned;
    // Every name is already registered, so the second loader warns once per object, in file order.
    ASSERT_TRUE(second.LoadMediaList(list.c_str(), nullptr));
    const std::vector<std::string> wanted = {
        "WARNING:  Texture: brick from file " + file("t.pix") + " is being borrowed from a different file.\n",
        "WARNING:  Texture: stone from file " + file("t.pix") + " is being borrowed from a different file.\n",
        "WARNING:  Material: wall brick from file " + file("m.mat") + " is being borrowed from a different file.\n",
        "WARNING:  Model piece box from file " + file("g.mod") + " is being borrowed from a different file.\n",
    };
    EXPECT_EQ(trace.lines, wanted);
    ASSERT_EQ(second.GetTextureCount(), 2);
    // A borrowed object leaves a null entry in the borrower's arrays and names, yet the count
    // still covers it.
    EXPECT_EQ(second.GetTextures()[0], nullptr);
    EXPECT_EQ(second.GetTextures()[1], nullptr);
    EXPECT_EQ(second.GetMaterials()[0], nullptr);
    EXPECT_EQ(second.GetModels()[0], nullptr);
    EXPECT_EQ(second.GetMaterialNames()[0], nullptr);
    // Borrowing adds nothing to the registries.
    EXPECT_EQ(VxMapCount("*"), 2);
    EXPECT_EQ(VxMaterialCount("*"), 1);
    // The lender going leaves what the borrower holds registered; the
    // borrower's end takes it out.
    delete first;
    EXPECT_EQ(VxMapCount("*"), 2);
    EXPECT_EQ(VxMaterialCount("*"), 1);
    EXPECT_EQ(VxModelCount("*"), 1);
    owned.reset();
    EXPECT_EQ(VxMapCount("*"), 0);
    EXPECT_EQ(VxMaterialCount("*"), 0);
    EXPECT_EQ(VxModelCount("*"), 0);
    // No holder counts remain once both loaders are gone.
    EXPECT_EQ(QVMediaHolds::Counted(), 0u);
}

// An actor is loaded against the model registered under its name, a
// model's faces against the materials: what they point at stays
// registered, whoever loaded it, until they go.
TEST_F(MediaLoader, WhatAnActorOrAModelWasLoadedAgainstOutlivesTheLoaderThatRegisteredIt)
{
    writeMaterials("m.mat", {"wall"});
    {
        vx_material* wall = VxMaterialAllocate("wall");
        vx_model* m = VxModelAllocate("box", 3, 1);
        VxVector3Set(&m->vertices[1].p, 1, 0, 0);
        VxVector3Set(&m->vertices[2].p, 0, 1, 0);
        m->faces[0].vertices[1] = 1;
        m->faces[0].vertices[2] = 2;
        m->faces[0].material = wall;
        // The model file refers to a material named "wall", which is loaded by a separate loader
        // from m.mat.
        ASSERT_EQ(VxModelSaveMany(file("g.mod").c_str(), &m, 1), 1u);
        VxModelFree(m);
        VxMaterialFree(wall);
    }
    writeObject("a.act", "box");
    vx_actor* world = named("world");

    auto materials = std::make_unique<QVMediaLoader>();
    ASSERT_TRUE(materials->LoadMediaList(("materials," + file("m.mat")).c_str(), nullptr));
    auto geometry = std::make_unique<QVMediaLoader>();
    ASSERT_TRUE(geometry->LoadMediaList(("geometry," + file("g.mod")).c_str(), nullptr));
    vx_model* box = geometry->GetModels()[0];
    vx_material* wall = materials->GetMaterials()[0];
    // The geometry loader resolved the face's material through the registry filled by the earlier
    // loader.
    ASSERT_EQ(box->faces[0].material, wall);
    auto scene = std::make_unique<QVMediaLoader>();
    ASSERT_TRUE(scene->LoadMediaList(("sceneGraph," + file("a.act")).c_str(), world));
    ASSERT_EQ(scene->GetActors()[1]->model, box);

    // Released in the order they were loaded; each object stays while something loaded later still
    // points at it.
    materials.reset();
    EXPECT_EQ(VxMaterialFind("wall"), wall) << "the box's face is drawn with it";
    geometry.reset();
    EXPECT_EQ(VxModelFind("box"), box) << "the scene's actor shows it";
    EXPECT_EQ(VxMaterialFind("wall"), wall);
    scene.reset();
    EXPECT_EQ(VxModelCount("*"), 0);
    EXPECT_EQ(VxMaterialCount("*"), 0);
    EXPECT_EQ(QVMediaHolds::Counted(), 0u);
    VxActorFree(world);
}

// Each file of a kind replaces the array held so far; what the replaced
// file registered leaves the engine with the loader, not later and not
// never.
TEST_F(MediaLoader, AKindGivenTwiceLeavesNothingRegisteredAfterTheRelease)
{
    writeTextures("t.pix", {"brick"});
    writeMaterials("m.mat", {"wall brick"});
    writeModels("g.mod", {"box", "slab"});
    writeModels("h.mod", {"box"});
    {
        QVMediaLoader loader;
        // Every kind appears at least twice, and geometry comes back to g.mod after h.mod, so the
        // last array holds box and slab.
        ASSERT_TRUE(loader.LoadMediaList(("textures," + file("t.pix") + ",textures," + file("t.pix") + ",materials," +
                                          file("m.mat") + ",materials," + file("m.mat") + ",geometry," + file("g.mod") +
                                          ",geometry," + file("h.mod") + ",geometry," + file("g.mod"))
                                             .c_str(),
                                         nullptr));
        // Only two models exist in the registry although three model files were read, since the
        // repeated names were not registered twice.
        EXPECT_EQ(VxModelCount("*"), 2);
        EXPECT_EQ(loader.GetModelCount(), 2);
    }
    EXPECT_EQ(VxMapCount("*"), 0);
    EXPECT_EQ(VxMaterialCount("*"), 0);
    EXPECT_EQ(VxModelCount("*"), 0);
    // Nothing leaks from the replaced arrays: the release clears every registry and count.
    EXPECT_EQ(QVMediaHolds::Counted(), 0u);
}

TEST_F(MediaLoader, AMaterialNamesItsColourMapAfterItsFirstLineFeedElseItsFirstBlank)
{
    writeTextures("t.pix", {"brick", "stone", "brick stone"});
    // "wall brick" names brick after its blank; "floor\nstone" names stone after its line feed;
    // "mixed a\nbrick stone" uses the line feed over the earlier blank, so the name is "brick
    // stone". "plain" has neither separator, and "lone " leaves no text after its blank, so
    // neither finds a map.
    writeMaterials("m.mat", {"wall brick", "floor\nstone", "mixed a\nbrick stone", "plain", "lone "});
    QVMediaLoader loader;
    ASSERT_TRUE(loader.LoadMediaList(("textures," + file("t.pix") + ",materials," + file("m.mat")).c_str(), nullptr));
    vx_pixelmap** maps = loader.GetTextures();
    vx_material** m = loader.GetMaterials();
    ASSERT_EQ(loader.GetMaterialCount(), 5);
    EXPECT_EQ(m[0]->colour_map, maps[0]);
    EXPECT_EQ(m[1]->colour_map, maps[1]);
    EXPECT_EQ(m[2]->colour_map, maps[2]);
    EXPECT_EQ(m[3]->colour_map, nullptr);
    EXPECT_EQ(m[4]->colour_map, nullptr);
}

// Starts as true so a false result proves the callback ran and looked at the registry.
vx_material* setUpSeen = nullptr;
bool setUpFoundInRegistry = true;

void RecordSetUp(vx_material* material)
{
    setUpSeen = material;
    setUpFoundInRegistry = VxMaterialFind(material->identifier) != nullptr;
    // A value the loader does not set, so finding it on the registered material proves the change
    // made in set-up was kept.
    material->ks = 6.0f;
}

TEST_F(MediaLoader, TheWorldSetsUpEachNewMaterialBeforeItIsRegistered)
{
    // Copies the current services so only material set-up is replaced; the copy lives on this
    // stack and TearDown clears the pointer to it.
    Kr3dWorldServices services = kr3dWorldServices();
    services.setupMaterialFromName = &RecordSetUp;
    kr3dSetWorldServices(&services);
    writeMaterials("m.mat", {"glass t"});
    QVMediaLoader loader;
    ASSERT_TRUE(loader.LoadMediaList(("materials," + file("m.mat")).c_str(), nullptr));
    EXPECT_EQ(setUpSeen, loader.GetMaterials()[0]);
    EXPECT_FALSE(setUpFoundInRegistry);
    EXPECT_EQ(VxMaterialFind("glass t")->ks, 6.0f);
}

// One way a listed file can fail: problem and trace are printf formats whose %s is replaced by the
// file name used.
struct MissingCase {
    const char* label;
    const char* kind;
    const char* file;  // "<absent>" for a file that is not there, "<junk>" for one that holds no objects
    const char* problem;
    const char* trace;
};

// Each kind is tried three ways: no name, a missing file and a file with no objects. An empty name
// leaves nothing after the colon in the trace.
const MissingCase kMissing[] = {
    {"texture_no_name", "textures", "", "No filename given for texture registry file.",
     "QVMediaLoader: problem opening texture file: \n"},
    {"texture_absent", "textures", "<absent>", "Could not find texture registry file %s.",
     "QVMediaLoader: problem opening texture file: %s\n"},
    {"texture_junk", "textures", "<junk>", "Could not load texture registry from file %s.",
     "QVMediaLoader: problem opening texture file: %s\n"},
    {"material_no_name", "materials", "", "No filename given for material registry file.",
     "QVMediaLoader: problem opening material file: \n"},
    {"material_absent", "materials", "<absent>", "Could not find material registry file %s.",
     "QVMediaLoader: problem opening material file: %s\n"},
    {"material_junk", "materials", "<junk>", "Could not load material registry from file %s.",
     "QVMediaLoader: problem opening material file: %s\n"},
    {"model_no_name", "geometry", "", "No filename given for model registry.",
     "QVMediaLoader: problem opening geometry file: \n"},
    {"model_absent", "geometry", "<absent>", "Could not find model registry file %s.",
     "QVMediaLoader: problem opening geometry file: %s\n"},
    {"model_junk", "geometry", "<junk>", "Could not load model registry from file %s.",
     "QVMediaLoader: problem opening geometry file: %s\n"},
    {"actor_no_name", "sceneGraph", "", "No filename given for actor registry file.",
     "QVMediaLoader: problem opening actor file: \n"},
    {"actor_absent", "sceneGraph", "<absent>", "Could not find actor registry file %s.",
     "QVMediaLoader: problem opening actor file: %s\n"},
    {"actor_junk", "sceneGraph", "<junk>", "Could not load actor registry from file %s.",
     "QVMediaLoader: problem opening actor file: %s\n"},
};

// Formats with the file name as the only argument into a fixed buffer; longer text is cut at 511
// characters.
std::string Format(const char* format, const std::string& file)
{
    char text[512];
    std::snprintf(text, sizeof text, format, file.c_str());
    return text;
}

TEST_F(MediaLoader, EachMissingFileIsReportedAndTheListGoesOn)
{
    // Holds no chunk the engine reads as an object.
    std::ofstream(file("junk"), std::ios::binary) << "this is no datafile\n";
    writeTextures("t.pix", {"brick"});
    for (const MissingCase& c : kMissing) {
        SCOPED_TRACE(c.label);
        StatusLines().clear();
        DiagRecorder::warnings.clear();
        trace.lines.clear();
        std::string name = c.file;
        if (name == "<absent>") name = file("absent");
        if (name == "<junk>") name = file("junk");
        vx_actor* world = named("world");
        {
            QVMediaLoader loader;
            // A good textures pair follows the failing one to prove the list keeps going after a
            // failure.
            const std::string list = std::string(c.kind) + "," + name + ",textures," + file("t.pix");
            // A failed pair still leaves the whole load reporting success.
            EXPECT_TRUE(loader.LoadMediaList(list.c_str(), world));
            // The good pair of the list is loaded all the same.
            EXPECT_EQ(loader.GetTextureCount(), 1);
            const std::string problem = Format(c.problem, name);
            // The same problem is reported three ways, each with its own prefix: a status line, a
            // warning diagnostic and a trace line.
            EXPECT_TRUE(Contains(StatusLines(), "ERROR: " + problem));
            EXPECT_TRUE(Contains(DiagRecorder::warnings, "Warning: " + problem));
            EXPECT_TRUE(Contains(trace.lines, Format(c.trace, name)));
        }
        VxActorFree(world);
    }
}

TEST_F(MediaLoader, AListWithoutAPairIsRefused)
{
    QVMediaLoader loader;
    // A null list is refused without any status line, unlike an empty one.
    EXPECT_FALSE(loader.LoadMediaList(nullptr, nullptr));
    EXPECT_TRUE(StatusLines().empty());
    // An empty list and a lone kind form no pair; the third has one whole pair and an empty tail.
    for (const char* list : {"", "textures", "textures,a.pix,"}) {
        StatusLines().clear();
        DiagRecorder::warnings.clear();
        const bool loaded = loader.LoadMediaList(list, nullptr);
        // The third list's first pair is whole; only its tail lacks a file.
        if (std::string(list) == "textures,a.pix,") {
            EXPECT_TRUE(loaded);
            continue;
        }
        EXPECT_FALSE(loaded) << list;
        EXPECT_EQ(StatusLines(), std::vector<std::string>{"No media files found for scene."}) << list;
        EXPECT_EQ(DiagRecorder::warnings, std::vector<std::string>{"Warning: No media files found for scene.\n"});
    }
}

TEST_F(MediaLoader, KindsCompareExactlyAndTheListStopsAtTwoHundredAndFiftyFivePairs)
{
    writeTextures("t.pix", {"brick"});
    for (int filler : {254, 255}) {
        std::string list;
        // Capitalised fillers occupy pair slots but load nothing, so only the final lowercase pair
        // can add a texture.
        for (int i = 0; i < filler; ++i)
            list += "Textures," + file("t.pix") + ",";
        list += "textures," + file("t.pix");
        QVMediaLoader loader;
        EXPECT_TRUE(loader.LoadMediaList(list.c_str(), nullptr));
        // The 255th pair is read, the 256th is not; "Textures" is no kind.
        EXPECT_EQ(loader.GetTextureCount(), filler == 254 ? 1 : 0) << filler;
    }
}

TEST_F(MediaLoader, EachFileOfAKindReplacesTheArrayOfTheOneBefore)
{
    writeTextures("a.pix", {"a1", "a2"});
    writeTextures("b.pix", {"b1"});
    QVMediaLoader loader;
    ASSERT_TRUE(loader.LoadMediaList(("textures," + file("a.pix") + ",textures," + file("b.pix")).c_str(), nullptr));
    ASSERT_EQ(loader.GetTextureCount(), 1);
    // Only the second file's map is in the array.
    EXPECT_STREQ(loader.GetTextures()[0]->identifier, "b1");
    // The first file's maps stay registered.
    EXPECT_NE(VxMapFind("a1"), nullptr);
    // a1, a2 and b1 are all registered while the loader lives.
    EXPECT_EQ(VxMapCount("*"), 3);
}

TEST_F(MediaLoader, ASceneGraphWithoutARootFailsAfterTheOtherKinds)
{
    writeTextures("t.pix", {"brick"});
    writeObject("a.act");
    QVMediaLoader loader;
    const std::string list = "sceneGraph," + file("a.act") + ",textures," + file("t.pix");
    // Fails because no root was given, but only after the textures pair later in the list has been
    // loaded.
    EXPECT_FALSE(loader.LoadMediaList(list.c_str(), nullptr));
    EXPECT_EQ(StatusLines().back(), "ERROR: No root to attach geometry to.");
    EXPECT_EQ(DiagRecorder::failures, std::vector<std::string>{"Failure: No root to attach geometry to"});
    EXPECT_NE(VxMapFind("brick"), nullptr);
    // With the tree refused, no names array is built.
    EXPECT_EQ(loader.GetActorNames(), nullptr);
}

TEST_F(MediaLoader, MoreActorsThanTheLimitLoadNoneAndLargeCountsShowNoPercentage)
{
    // 3048 actors, the root included, still load; one more loads none and reports the excess.
    for (int total : {3048, 3049}) {
        SCOPED_TRACE(total);
        StatusLines().clear();
        DiagRecorder::failures.clear();
        vx_actor* root = named("root");
        for (int i = 1; i < total; ++i)
            VxActorAdd(root, named("piece"));
        writeActors("many.act", root);
        vx_actor* world = named("world");
        {
            QVMediaLoader loader;
            // Progress is switched on here so the status lines can be checked.
            loader.ShowProgress(1);
            EXPECT_TRUE(loader.LoadMediaList(("sceneGraph," + file("many.act")).c_str(), world));
            if (total == 3049) {
                EXPECT_EQ(loader.GetActorCount(), 0);
                EXPECT_EQ(loader.GetActors(), nullptr);
                EXPECT_EQ(children(world), 0);
                EXPECT_TRUE(Contains(StatusLines(),
                                     "ERROR: The max Actor/Model limit was reached. There are 1 too many actors"));
                EXPECT_EQ(DiagRecorder::failures,
                          std::vector<std::string>{
                              "Failure: The maximum Actor/Model limit was reached.\n There are 1 too many actors "
                              "(reading " +
                              file("many.act") + ")"});
            } else {
                EXPECT_EQ(loader.GetActorCount(), 3048);
                // The file root stays behind, so the world gets one fewer child than the file
                // holds.
                EXPECT_EQ(children(world), 3047);
                EXPECT_TRUE(DiagRecorder::failures.empty());
                // 100 / 3048 is 0 in whole numbers: no percentage is shown.
                EXPECT_EQ(StatusLines(), std::vector<std::string>{"Loading Actors: Done"});
            }
        }
        // Whether loaded or refused, nothing is left hanging on the world once the loader is gone.
        EXPECT_EQ(children(world), 0);
        VxActorFree(world);
    }
}

TEST_F(MediaLoader, ProgressShowsEachNewPercentageThenDone)
{
    writeMaterials("m.mat", {"a", "b", "c", "d"});
    writeModels("g.mod", {"x", "y", "z"});
    QVMediaLoader loader;
    loader.ShowProgress(1);
    // Geometry is listed first, but the materials' progress appears first because the loader
    // orders kinds itself.
    ASSERT_TRUE(loader.LoadMediaList(("geometry," + file("g.mod") + ",materials," + file("m.mat")).c_str(), nullptr));
    const std::vector<std::string> wanted = {
        "Loading Materials: 25%", "Loading Materials: 50%", "Loading Materials: 75%", "Loading Materials: Done",
        "Loading Models: 33%",    "Loading Models: 66%",    "Loading Models: Done",
    };
    EXPECT_EQ(StatusLines(), wanted);
}

struct Payload {
    static inline int deleted = 0;
    ~Payload() { ++deleted; }
};

TEST_F(MediaLoader, ReleaseDeletesAModelsHeaderAndDisablesLights)
{
    writeModels("g.mod", {"box"});
    vx_actor* root = named("root");
    VxActorAdd(root, named("lamp 30 45 0.5", VX_ACTOR_LIGHT));
    writeActors("a.act", root);
    vx_actor* world = named("world");
    Payload::deleted = 0;
    {
        QVMediaLoader loader;
        ASSERT_TRUE(
            loader.LoadMediaList(("geometry," + file("g.mod") + ",sceneGraph," + file("a.act")).c_str(), world));
        // A header set after loading is still deleted by the loader's release, and with it the
        // payload.
        loader.GetModels()[0]->user = new QVModelHeader(new Payload, QVModelHeader::CollisionFaceData);
        // Enabled here so the release has a light to disable before it detaches the actor.
        VxLightEnable(loader.GetActors()[1]);
    }
    EXPECT_EQ(Payload::deleted, 1);
    EXPECT_EQ(children(world), 0);
    VxActorFree(world);
}

TEST_F(MediaLoader, WindowsPathsAreFoundThroughThePlatform)
{
    std::filesystem::create_directories(file("data"));
    std::filesystem::create_directories(file("Media"));
    // Written with mixed case so the lowercase and uppercase path below must be matched without
    // regard to case.
    writeTextures("Media/Bricks.pix", {"brick"});
    const std::string previous = platform::GetCurrentDirectory();
    // From data, the relative path's ".." leads back to the scratch directory that holds Media.
    ASSERT_TRUE(platform::SetCurrentDirectory(file("data")));
    QVMediaLoader loader;
    EXPECT_TRUE(loader.LoadMediaList("textures,..\\media\\BRICKS.PIX", nullptr));
    // Restored before the checks, so a failing expectation does not leave the process inside a
    // directory that TearDown removes.
    platform::SetCurrentDirectory(previous);
    EXPECT_EQ(loader.GetTextureCount(), 1);
    EXPECT_NE(VxMapFind("brick"), nullptr);
}

}  // namespace
