// The game objects: the start-up map's OBJECT records, the copies of a
// master with their own glowing materials, the update's showing, hiding
// and glow on the virtual clock, the pick-up questions, the ladders that
// go with an object, the save-game lines and the journal of the world's
// level calls.
#include "game/base/GameLevel.h"
#include "game/base/PlayerPlace.h"
#include "game/base/QVActorHold.h"
#include "game/base/tests/StatusLineRecording.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/logic/QVLadder.h"

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <locale>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/datafile/VxActorDatafile.h"
#include "engine/datafile/VxMaterialDatafile.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/objdb/VxSceneRender.h"
#include "framework/KrForum.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "framework/math/KrVector.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStatus.h"
#include "platform/FileSystem.h"
#include "platform/backend/HeadlessBackend.h"

namespace fs = std::filesystem;
namespace hl = platform::headless;

namespace {

// Replaces the objects with those of a save text.
void Load(QVGameObjs& objs, const char* text)
{
    std::istringstream in(text);
    objs.SerializeFrom(in);
    ASSERT_FALSE(in.fail()) << text;
}

class QVGameObjsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        objs_.Destroy();
        QVCallJournal::Clear();
    }
    void TearDown() override { objs_.Destroy(); }
    QVGameObjs objs_;
};

TEST_F(QVGameObjsTest, WritesOneLinePerObjectAndTheTerminator)
{
    Load(objs_, "O 1 2 1.5 -2 3 Key Hall O 0 3 0 0 0 Mark <NULL> X");
    std::ostringstream out;
    objs_.SerializeTo(out);
    EXPECT_EQ(out.str(), "O 1 2 1.5 -2 3 \"Key\" \"Hall\" O 0 3 0 0 0 \"Mark\" \"<NULL>\" X");
}

// A comma for the decimal point, as some locales write it.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
    char do_thousands_sep() const override { return '.'; }
};

// Whatever stream the lines are written to, each position reads back to
// the same float; the stream's own format is left as it was.
TEST_F(QVGameObjsTest, PositionsRoundTripOnAnyStream)
{
    const struct {
        const char* saved;
        float x, y, z;
        const char* line;
    } cases[] = {
        {"12345.67 -0.1 3", 12345.67f, -0.1f, 3.0f, "O 1 2 12345.6699 -0.100000001 3 \"Key\" \"<NULL>\" X"},
        {"1e-7 98765.4 -250.125", 1.0e-7f, 98765.4f, -250.125f,
         "O 1 2 1.00000001e-07 98765.3984 -250.125 \"Key\" \"<NULL>\" X"},
    };
    for (const auto& c : cases) {
        for (const bool comma : {false, true}) {
            Load(objs_, ("O 1 2 " + std::string(c.saved) + " Key <NULL> X").c_str());
            ASSERT_EQ(objs_.GameObjectAt(0)->X, c.x);

            std::stringstream stream;
            if (comma) stream.imbue(std::locale(std::locale::classic(), new CommaPoint));
            objs_.SerializeTo(stream);
            EXPECT_EQ(stream.str(), c.line) << comma;
            EXPECT_EQ(stream.precision(), 6);
            stream << 0.25;
            EXPECT_EQ(stream.str(), std::string(c.line) + (comma ? "0,25" : "0.25"));

            QVGameObjs again;
            std::istringstream back(c.line);
            again.SerializeFrom(back);
            ASSERT_EQ(again.GameObjectCount(), 1);
            EXPECT_EQ(again.GameObjectAt(0)->X, c.x);
            EXPECT_EQ(again.GameObjectAt(0)->Y, c.y);
            EXPECT_EQ(again.GameObjectAt(0)->Z, c.z);
        }
    }
}

TEST_F(QVGameObjsTest, ReadsBackWhatItWroteAndStopsAtTheTerminator)
{
    Load(objs_, "O 1 2 1.5 -2 3 \"Old Key\" Hall O 0 3 4 5 6 Mark <NULL> X");
    std::stringstream stream;
    objs_.SerializeTo(stream);
    stream << " after";

    QVGameObjs loaded;
    Load(loaded, "O 1 9 0 0 0 Stale <NULL> X");
    loaded.SerializeFrom(stream);
    ASSERT_EQ(loaded.GameObjectCount(), 2);
    EXPECT_STREQ(loaded.GameObjectAt(0)->Name, "Old Key");
    EXPECT_STREQ(loaded.GameObjectAt(0)->CellName, "Hall");
    EXPECT_EQ(loaded.GameObjectAt(0)->level, 2);
    EXPECT_FLOAT_EQ(loaded.GameObjectAt(0)->X, 1.5f);
    EXPECT_EQ(loaded.GameObjectAt(1)->type, enOBJ_COORD);
    EXPECT_EQ(loaded.GameObjectAt(1)->CellName, nullptr);
    std::string rest;
    stream >> rest;
    EXPECT_EQ(rest, "after");
    const auto journal = QVCallJournal::Lines();
    ASSERT_GE(journal.size(), 4u);
    EXPECT_EQ(journal[journal.size() - 3], "QVGameObjs::SerializeFrom");
    EXPECT_EQ(journal[journal.size() - 2], "QVGameObjs::ClosingLevel");
    EXPECT_EQ(journal[journal.size() - 1], "QVGameObjs::LoadingLevel");
}

// A save that ends early or holds rubbish ends the reading without a hang
// and fails the stream; complete entries before it are kept.
TEST_F(QVGameObjsTest, StopsAtTheEndOfATruncatedOrBrokenSave)
{
    const struct {
        const char* text;
        int objects;
    } cases[] = {
        {"", 0},
        {"O 1 2 1 2 3 \"A\" \"B\" ", 1},
        {"O 1 2 1 2 3 \"A\" \"B\" O 1 2", 1},
        {"O 1 2 1 2 3 \"A\" \"B\" O x y", 1},
        {"O 7 2 1 2 3 \"A\" \"B\" X", 0},
        {"O 1 2 1 2 3 \"Unclosed", 0},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        objs_.SerializeFrom(in);
        EXPECT_TRUE(in.fail()) << c.text;
        EXPECT_EQ(objs_.GameObjectCount(), c.objects) << c.text;
    }
    // A bare name with a quote in it is the form such a name is written
    // in: these saves are whole.
    for (const char* text : {"O 1 2 1.5 -2 3 \"Old Key\"*\"Hall\" O 0 3 4 5 6 \"Mark\" \"<NULL>\" X",
                             "O 1 2 1 2 3 \"A\" \"B\" O 1 2 1 2 3 a\"b \"B\" X"}) {
        std::istringstream in(text);
        objs_.SerializeFrom(in);
        EXPECT_FALSE(in.fail()) << text;
        EXPECT_EQ(objs_.GameObjectCount(), 2) << text;
    }
}

// The save game's two steps: reading touches no object and journals
// nothing; taking the objects read closes and loads the level and puts
// them in place.
TEST_F(QVGameObjsTest, ReadObjectsTouchesNothingUntilTheyAreTaken)
{
    Load(objs_, "O 1 9 0 0 0 Stale <NULL> X");
    QVCallJournal::Clear();
    QVGameObjs::ObjectList read;
    std::istringstream damaged("O 1 2 1 2 3 \"A\" \"B\" O 7 2 1 2 3 \"C\" \"D\" X");
    EXPECT_FALSE(QVGameObjs::ReadObjects(damaged, &read));
    EXPECT_TRUE(damaged.fail());
    std::istringstream whole("O 1 2 1 2 3 \"A\" \"B\" O 0 3 4 5 6 \"C\" \"<NULL>\" X after");
    ASSERT_TRUE(QVGameObjs::ReadObjects(whole, &read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_STREQ(read[1]->Name, "C");
    EXPECT_EQ(read[1]->CellName, nullptr);
    ASSERT_EQ(objs_.GameObjectCount(), 1);
    EXPECT_STREQ(objs_.GameObjectAt(0)->Name, "Stale");
    EXPECT_TRUE(QVCallJournal::Lines().empty());

    objs_.TakeObjects(std::move(read));
    ASSERT_EQ(objs_.GameObjectCount(), 2);
    EXPECT_STREQ(objs_.GameObjectAt(0)->Name, "A");
    EXPECT_EQ(objs_.GameObjectAt(1)->level, 3);
    const std::vector<std::string> journal = {"QVGameObjs::TakeObjects", "QVGameObjs::ClosingLevel",
                                              "QVGameObjs::LoadingLevel"};
    EXPECT_EQ(QVCallJournal::Lines(), journal);
}

// Reads OBJECT records from a text as a start-up map file holds them.
int ReadRecords(QVGameObjs& objs, const std::string& text)
{
    const fs::path file = fs::temp_directory_path() / ("objects-" + std::to_string(::getpid()) + ".map");
    {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    const int count = objs.ReadMasters(file.string().c_str());
    fs::remove(file);
    return count;
}

// Each field of a record is read with its own pattern and left at its
// default when it does not match; a line end may be CR LF; a word longer
// than a record takes is cut and the rest of the record still read.
TEST_F(QVGameObjsTest, ReadsTheOBJECTRecordsOfTheStartUpMap)
{
    const std::string longName(1500, 'n');
    const struct {
        const char* what;
        std::string text;
        const char* name;
        const char* scene;
        const char* picture;
        int size;
        float grabRadius;
        enOBJECT_Procedure procedure;
    } cases[] = {
        {"whole",
         "CDMUSIC 0\nOBJECT key\nScene: geometry,key.mod,sceneGraph,key.act\nInventoryFilename: key.pix\nSize: 2\n"
         "GrabRadius: 4.0\nProcedure: Use\n",
         "key", "geometry,key.mod,sceneGraph,key.act", "key.pix", 2, 4.0f, enOBJ_PROCEDURE_USE},
        {"CR LF",
         "object gem\r\nScene: g\r\nInventoryFilename: gem.pix\r\nSize: 0x10\r\nGrabRadius: 2.5\r\n"
         "Procedure: Apply\r\n",
         "gem", "g", "gem.pix", 16, 2.5f, enOBJ_PROCEDURE_APPLY},
        // "Size:" begins as "Scene:" does: without the lines before it the
        // S is taken by the scene's pattern, and the record ends there.
        {"no scene", "OBJECT cup\nSize: 3\nProcedure: Use\n", "cup", nullptr, nullptr, 0, 0.0f, enOBJ_PROCEDURE_NONE},
        {"only some fields", "ObjectS rope\nProcedure: Drop\n", "rope", nullptr, nullptr, 0, 0.0f,
         enOBJ_PROCEDURE_DROP},
        {"None", "OBJECT cup\nProcedure: None\n", "cup", nullptr, nullptr, 0, 0.0f, enOBJ_PROCEDURE_NONE},
        {"unknown procedure", "OBJECT cup\nProcedure: use\n", "cup", nullptr, nullptr, 0, 0.0f, enOBJ_PROCEDURE_NONE},
        {"long name", "OBJECT " + longName + "\nScene: s\nProcedure: Use\n", nullptr, "s", nullptr, 0, 0.0f,
         enOBJ_PROCEDURE_USE},
    };
    for (const auto& c : cases) {
        QVGameObjs objs;
        ASSERT_EQ(ReadRecords(objs, c.text), 1) << c.what;
        ASSERT_EQ(objs.MasterCount(), 1) << c.what;
        const std::string name = c.name != nullptr ? c.name : longName.substr(0, QVGameObjs::MaxRecordWord);
        const QVGameObject* master = objs.FindMasterObj(name.c_str());
        ASSERT_NE(master, nullptr) << c.what;
        EXPECT_STREQ(master->fileInfo, c.scene) << c.what;
        EXPECT_STREQ(master->InventoryFilename, c.picture) << c.what;
        EXPECT_EQ(master->InventorySize, c.size) << c.what;
        EXPECT_EQ(master->grabRadius, c.grabRadius) << c.what;
        EXPECT_EQ(master->procedure, c.procedure) << c.what;
        EXPECT_EQ(master->type, enOBJ_OBJECT) << c.what;
        EXPECT_EQ(master->level, 0) << c.what;
        EXPECT_TRUE(master->canYouPickMeUp) << c.what;
        EXPECT_EQ(master->delta, 0.07f) << c.what;
        EXPECT_FALSE(master->loaded) << c.what;
    }
    EXPECT_EQ(objs_.ReadMasters("no-such-startup.map"), -1);
}

TEST_F(QVGameObjsTest, FindsMastersByExactNameAndTheirInventoryPictures)
{
    GameObjs.Destroy();
    ASSERT_EQ(ReadRecords(GameObjs,
                          "OBJECT Lantern\nInventoryFilename: lantern.pix\nProcedure: Use\n"
                          "OBJECT Rope\nProcedure: Drop\n"),
              2);
    ASSERT_NE(GameObjs.FindMasterObj("Rope"), nullptr);
    EXPECT_EQ(GameObjs.FindMasterObj("Rope")->procedure, enOBJ_PROCEDURE_DROP);
    EXPECT_EQ(GameObjs.FindMasterObj("rope"), nullptr);
    EXPECT_EQ(GameObjs.FindMasterObj(nullptr), nullptr);
    EXPECT_STREQ(InventoryFileNameFromGameObjectName("Lantern"), "lantern.pix");
    EXPECT_EQ(InventoryFileNameFromGameObjectName("Rope"), nullptr);
    EXPECT_EQ(InventoryFileNameFromGameObjectName("Anvil"), nullptr);
    EXPECT_EQ(enOBJ_PROCEDURE_NONE, 3);
    GameObjs.Destroy();
}

// A coordinate of a name that exists is moved; "NULL" is no cell; a level
// change drops the coordinates.
TEST_F(QVGameObjsTest, CoordinatesAreMovedByNameAndDroppedWithTheLevel)
{
    objs_.LoadingLevel();
    EXPECT_TRUE(objs_.CreateCoord(1, 2, 3, "door", "cell_1"));
    EXPECT_TRUE(objs_.CreateCoord(4, 5, 6, "door", "NULL"));
    ASSERT_EQ(objs_.GameObjectCount(), 1);
    const QVGameObject* door = objs_.FindGameObject("door", enOBJ_COORD);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->X, 4.0f);
    EXPECT_EQ(door->CellName, nullptr);
    EXPECT_EQ(door->level, 1);
    EXPECT_EQ(door->grabRadius, -1.0f);
    EXPECT_EQ(door->InventorySize, -1);
    EXPECT_FALSE(QVGameObjs::CanYouPickMeUp(door));
    EXPECT_EQ(objs_.FindGameObject("door", enOBJ_OBJECT), nullptr);
    objs_.ClosingLevel();
    EXPECT_EQ(objs_.GameObjectCount(), 0);
}

// Where the tests put the player and what he looks at.
KrVector3 g_player{0, 0, 0};
vx_actor* g_lookedAt = nullptr;
int g_picks = 0;
using statustest::StatusLines;

// The 3D forum on the headless display and a game root whose media hold a
// key (material "brass", a small box) and whose start-up map names it as
// the demo does, grab radius 4.0; the working folder is the root's data/.
class QVGameObjsMediaTest : public krtest::BackBufferTest {
protected:
    void SetUp() override
    {
        BackBufferTest::SetUp();
        ASSERT_NE(krtest::Install3dForum(1.0f), nullptr);
        objects_ = VxActorSearch(KrForum::currentForum(), "/Globals/Objects");
        ASSERT_NE(objects_, nullptr);
        root_ = fs::temp_directory_path() / ("objects-tests-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "data");
        fs::create_directories(root_ / "media" / "Objects");
        WriteKey();
        std::ofstream(root_ / "data" / "startup.map", std::ios::binary)
            << "CDMUSIC 0\r\n\r\nOBJECT key\r\nScene: " << KeyScene
            << "\r\nInventoryFilename: key.pix\r\nSize: 1\r\nGrabRadius: 4.0\r\nProcedure: Use\r\n"
            << "\r\nOBJECT ghost\r\nScene: materials,..\\media\\Objects\\none.mat,sceneGraph,..\\media\\Objects\\"
               "none.act\r\nProcedure: Use\r\n"
            << "\r\nOBJECT shell\r\nScene: materials,..\\media\\Objects\\key.mat,geometry,..\\media\\Objects\\"
               "none.mod,sceneGraph,..\\media\\Objects\\key.act\r\nProcedure: Use\r\n";
        previousDir_ = platform::GetCurrentDirectory();
        ASSERT_TRUE(platform::SetCurrentDirectory((root_ / "data").string()));

        g_player = KrVector3(0, 0, 0);
        g_lookedAt = nullptr;
        g_picks = 0;
        GameLevel::Set(2);
        PlayerPlace::Track(&g_player);
        QVGameObjsTestServices services;
        services.lookedAt = [](vx_actor*) {
            ++g_picks;
            return g_lookedAt;
        };
        // Every object is in view unless a test asks for the camera's.
        services.inView = [](vx_actor*) { return true; };
        QVGameObjs::SetTestServices(&services);
        statustest::RecordStatusLines();
        objs_.Destroy();
        QVCallJournal::Clear();
    }
    void TearDown() override
    {
        objs_.Destroy();
        QVGameObjs::SetTestServices(nullptr);
        GameLevel::Set(GameLevel::First);
        PlayerPlace::Track(nullptr);
        statustest::StopRecordingStatusLines();
        krtest::Remove3dForums();
        krHostSetRoot(nullptr);
        if (!previousDir_.empty()) platform::SetCurrentDirectory(previousDir_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
        BackBufferTest::TearDown();
    }

    static constexpr const char* KeyScene =
        "materials,..\\media\\Objects\\key.mat,geometry,..\\media\\Objects\\key."
        "mod,sceneGraph,..\\media\\Objects\\key.act";

    void WriteKey()
    {
        vx_material* material = VxMaterialAllocate("brass");
        material->colour = 0xD8B040;
        material->ka = 0.25f;
        vx_model* model = VxModelAllocate("key", 8, 12);
        for (int i = 0; i < 8; ++i)
            model->vertices[i].p = vx_vector3{{i & 1 ? 0.3f : -0.3f, i & 2 ? 0.05f : -0.05f, i & 4 ? 0.08f : -0.08f}};
        const int sides[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (int s = 0; s < 6; ++s) {
            const int tri[2][3] = {{sides[s][0], sides[s][1], sides[s][2]}, {sides[s][0], sides[s][2], sides[s][3]}};
            for (int t = 0; t < 2; ++t) {
                for (int k = 0; k < 3; ++k)
                    model->faces[2 * s + t].vertices[k] = static_cast<vx_uint16>(tri[t][k]);
                model->faces[2 * s + t].material = material;
            }
        }
        vx_actor* scene = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        vx_actor* actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        scene->identifier = VxResStrDup(scene, "key_scene");
        actor->identifier = VxResStrDup(actor, "key");
        actor->model = model;
        actor->render_style = VX_RSTYLE_FACES;
        VxActorAdd(scene, actor);
        const std::string base = (root_ / "media" / "Objects" / "key").string();
        EXPECT_EQ(VxMaterialSave((base + ".mat").c_str(), material), 1u);
        EXPECT_EQ(VxModelSave((base + ".mod").c_str(), model), 1u);
        EXPECT_EQ(VxActorSave((base + ".act").c_str(), scene), 1u);
        VxActorFree(scene);
        VxModelFree(model);
        VxMaterialFree(material);
    }

    // Runs the game-logic phase after the given milliseconds of the clock.
    void Pass(unsigned milliseconds)
    {
        hl::AdvanceClock(milliseconds);
        title.scheduler->runPhase(krTheActorPhase);
    }

    // Reads the masters through Init and takes level 2 as current.
    void Start()
    {
        objs_.Init();
        objs_.LoadingLevel();
        ASSERT_EQ(objs_.MasterCount(), 3);
    }

    QVGameObjs objs_;
    vx_actor* objects_ = nullptr;
    fs::path root_;
    std::string previousDir_;
};

// Init reads the masters only where their actors can hang, says so on the
// status line, and schedules the update; the first object loads the
// master's media once and parks its actor out of sight; each copy has its
// own model and its own lit materials.
TEST_F(QVGameObjsMediaTest, ACopyHasItsOwnModelAndLitMaterials)
{
    Start();
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"Loading Master Objects", "Loading Master Objects: Done"}));
    EXPECT_EQ(QVCallJournal::Lines(), (std::vector<std::string>{"QVGameObjs::Init", "QVGameObjs::LoadingLevel"}));
    const QVGameObject* master = objs_.FindMasterObj("key");
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->grabRadius, 4.0f);
    EXPECT_STREQ(master->fileInfo, KeyScene);

    ASSERT_TRUE(objs_.CreateObject(1, 2, -3, "key"));
    ASSERT_TRUE(master->loaded);
    vx_actor* parked = master->pNode;
    ASSERT_NE(parked, nullptr);
    EXPECT_EQ(parked->render_style, VX_RSTYLE_NONE);
    EXPECT_EQ(parked->t.t.mat.m[3][0], 10000.0f);
    EXPECT_EQ(parked->t.t.mat.m[3][1], 10000.0f);
    EXPECT_EQ(parked->t.t.mat.m[3][2], 10000.0f);
    ASSERT_TRUE(objs_.CreateObject(5, 0, 0, "key"));
    EXPECT_EQ(master->pNode, parked);
    ASSERT_EQ(objs_.GameObjectCount(), 2);

    const QVGameObject* a = objs_.GameObjectAt(0);
    const QVGameObject* b = objs_.GameObjectAt(1);
    for (const QVGameObject* copy : {a, b}) {
        EXPECT_EQ(copy->level, 2);
        EXPECT_EQ(copy->type, enOBJ_OBJECT);
        EXPECT_EQ(copy->distToHero, -1.0f);
        EXPECT_TRUE(copy->canYouPickMeUp);
        EXPECT_EQ(copy->procedure, enOBJ_PROCEDURE_USE);
        EXPECT_STREQ(copy->InventoryFilename, "key.pix");
        ASSERT_NE(copy->pNode, nullptr);
        EXPECT_EQ(copy->pNode->parent, objects_);
        EXPECT_STREQ(copy->pNode->identifier, "key");
        EXPECT_EQ(copy->pNode->render_style, VX_RSTYLE_FACES);
        ASSERT_NE(copy->pNode->model, nullptr);
        EXPECT_NE(copy->pNode->model, parked->model);
        ASSERT_EQ(copy->numMaterials, 1);
        const vx_material* material = copy->materials[0];
        EXPECT_STREQ(material->identifier, "brass_copy");
        EXPECT_NE(material->flags & VX_MATF_LIGHT, 0u);
        EXPECT_EQ(material->ka, 1.0f);
        EXPECT_EQ(material->colour, 0x787878u);
        EXPECT_EQ(copy->origAmbient, std::vector<float>{0.25f});
        EXPECT_EQ(copy->curAmbient, std::vector<float>{1.0f});
        // The faces stay after the model is prepared: the player clicks them.
        ASSERT_GT(copy->pNode->model->nfaces, 0);
        for (int f = 0; f < copy->pNode->model->nfaces; ++f)
            EXPECT_EQ(copy->pNode->model->faces[f].material, material);
    }
    EXPECT_NE(a->materials[0], b->materials[0]);
    EXPECT_EQ(a->pNode->t.t.mat.m[3][0], 1.0f);
    EXPECT_EQ(a->pNode->t.t.mat.m[3][2], -3.0f);
    EXPECT_EQ(b->pNode->t.t.mat.m[3][0], 5.0f);
    // The master's own material is untouched.
    EXPECT_EQ(master->materials[0]->ka, 0.25f);
    EXPECT_EQ(master->materials[0]->colour, 0xD8B040u);
}

// A master whose media or geometry do not load gives no object and a
// warning instead of stopping the game; an unknown name gives false. The
// line shows the media loader's own errors for the missing files first.
TEST_F(QVGameObjsMediaTest, AMasterThatDoesNotLoadMakesNoObject)
{
    Start();
    StatusLines().clear();
    EXPECT_FALSE(objs_.CreateObject(0, 0, 0, "anvil"));
    EXPECT_TRUE(StatusLines().empty());
    const struct {
        const char* master;
        std::vector<std::string> status;
    } cases[] = {
        {"ghost",
         {"ERROR: Could not find material registry file ..\\media\\Objects\\none.mat.",
          "ERROR: Could not find actor registry file ..\\media\\Objects\\none.act.",
          "WARNING: Couldn't load the media of object ghost"}},
        {"shell",
         {"ERROR: Could not find model registry file ..\\media\\Objects\\none.mod.",
          "WARNING: Couldn't load the geometry of object shell"}},
    };
    for (const auto& c : cases) {
        StatusLines().clear();
        EXPECT_FALSE(objs_.CreateObject(0, 0, 0, c.master)) << c.master;
        EXPECT_EQ(StatusLines(), c.status);
    }
    EXPECT_EQ(objs_.GameObjectCount(), 0);
}

// Looked at within its grab radius, an object brightens by 0.2 an update
// in five steps, and fades in five when the player looks away; the update
// runs at most every 101 ms.
TEST_F(QVGameObjsMediaTest, AnObjectLookedAtInReachGlowsAndFades)
{
    Start();
    ASSERT_TRUE(objs_.CreateObject(3, 0, 0, "key"));
    QVGameObject* key = objs_.GameObjectAt(0);
    Pass(101);
    EXPECT_EQ(key->distToHero, 3.0f * 0.9375f);
    EXPECT_EQ(key->curAmbient[0], 1.0f);

    g_lookedAt = key->pNode;
    const float rise[] = {1.2f, 1.4000001f, 1.6000001f, 1.8000002f, 2.0000002f, 2.0000002f};
    for (float expected : rise) {
        Pass(100);
        Pass(1);
        EXPECT_EQ(key->curAmbient[0], expected);
        EXPECT_EQ(key->materials[0]->ka, expected);
    }
    Pass(100);
    EXPECT_EQ(key->curAmbient[0], 2.0000002f);

    g_lookedAt = nullptr;
    const float fall[] = {1.8000002f, 1.6000001f, 1.4000001f, 1.2f, 1.0f, 1.0f};
    for (float expected : fall) {
        Pass(101);
        EXPECT_EQ(key->materials[0]->ka, expected);
    }

    // Looked at, but beyond the grab radius.
    g_lookedAt = key->pNode;
    g_player = KrVector3(-2, 0, 0);
    Pass(101);
    EXPECT_EQ(key->distToHero, 5.0f * 0.9375f);
    EXPECT_FALSE(QVGameObjs::InPickupRange(key));
    EXPECT_EQ(key->curAmbient[0], 1.0f);
}

// Only an object the engine's view test keeps in the forum camera's view
// (at the origin, looking along -z) is looked for and glows: one behind
// the camera is never picked, even when the pick would name it, and keeps
// its ambient light; one in front glows as before.
TEST_F(QVGameObjsMediaTest, OnlyAnObjectInViewIsPickedAndGlows)
{
    QVGameObjsTestServices services = QVGameObjs::TestServices();
    services.inView = nullptr;
    QVGameObjs::SetTestServices(&services);
    Start();
    const struct {
        float x, y, z;
        bool seen;
    } cases[] = {
        {0, 0, -3, true}, {1, 0.5f, -2, true}, {0, 0, 3, false}, {0, 3, 0.5f, false}, {-3, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ' ' << c.y << ' ' << c.z);
        objs_.ClearGameObjects();
        ASSERT_TRUE(objs_.CreateObject(c.x, c.y, c.z, "key"));
        QVGameObject* key = objs_.GameObjectAt(0);
        g_lookedAt = key->pNode;
        g_picks = 0;
        Pass(101);
        Pass(101);
        EXPECT_EQ(key->pNode->render_style, VX_RSTYLE_FACES);
        EXPECT_EQ(g_picks, c.seen ? 2 : 0);
        EXPECT_EQ(key->curAmbient[0], c.seen ? 1.4000001f : 1.0f);
        EXPECT_EQ(key->materials[0]->ka, c.seen ? 1.4000001f : 1.0f);
    }
}

// Without a stand-in, what the player looks at is the selector's pick under
// the middle of the forum camera's view (at the origin, looking along -z):
// an object there, in reach, glows; one beside the middle does not.
TEST_F(QVGameObjsMediaTest, TheObjectUnderTheMiddleOfTheViewIsTheOneLookedAt)
{
    QVGameObjsTestServices services = QVGameObjs::TestServices();
    services.lookedAt = nullptr;
    services.inView = nullptr;
    QVGameObjs::SetTestServices(&services);
    Start();
    const struct {
        float x, y, z;
        bool seen;
    } cases[] = {{0, 0, -3, true}, {0, 0, -2.5f, true}, {1.5f, 0, -3, false}, {0, 1.5f, -2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ' ' << c.y << ' ' << c.z);
        objs_.ClearGameObjects();
        ASSERT_TRUE(objs_.CreateObject(c.x, c.y, c.z, "key"));
        QVGameObject* key = objs_.GameObjectAt(0);
        Pass(101);
        Pass(101);
        ASSERT_LT(key->distToHero, key->grabRadius);
        EXPECT_EQ(key->curAmbient[0], c.seen ? 1.4000001f : 1.0f);
    }
}

// Beyond an estimate of 250 an object is hidden; 260 along one axis is an
// estimate of 243.75 and still shown. Objects of other levels are left
// alone.
TEST_F(QVGameObjsMediaTest, FarObjectsAreHiddenByTheLengthEstimate)
{
    Start();
    const struct {
        float x, y, z;
        float estimate;
        vx_uint8 style;
    } cases[] = {
        {260, 0, 0, 243.75f, VX_RSTYLE_FACES},
        {0, 0, -266.6f, 249.9375f, VX_RSTYLE_FACES},
        {260, 20, 0, 251.25f, VX_RSTYLE_NONE},
        {0, 270, 0, 253.125f, VX_RSTYLE_NONE},
    };
    for (const auto& c : cases) {
        objs_.ClearGameObjects();
        ASSERT_TRUE(objs_.CreateObject(c.x, c.y, c.z, "key"));
        QVGameObject* key = objs_.GameObjectAt(0);
        Pass(101);
        EXPECT_FLOAT_EQ(key->distToHero, c.estimate) << c.x << ' ' << c.y << ' ' << c.z;
        EXPECT_EQ(key->pNode->render_style, c.style) << c.x << ' ' << c.y << ' ' << c.z;
        // Coming near shows it again.
        g_player = KrVector3(c.x, c.y, c.z);
        Pass(101);
        EXPECT_EQ(key->pNode->render_style, VX_RSTYLE_FACES);
        g_player = KrVector3(0, 0, 0);
    }
    objs_.GameObjectAt(0)->level = 3;
    objs_.GameObjectAt(0)->pNode->render_style = VX_RSTYLE_NONE;
    Pass(101);
    EXPECT_EQ(objs_.GameObjectAt(0)->pNode->render_style, VX_RSTYLE_NONE);
    EXPECT_EQ(objs_.GameObjectAt(0)->distToHero, 0.0f);
}

// The pick's questions: which object an actor is, whether it is in reach
// and may be picked up; picking up takes only an object that may be.
TEST_F(QVGameObjsMediaTest, PickingUpTakesOnlyWhatMayBeTaken)
{
    Start();
    ASSERT_TRUE(objs_.CreateObject(2, 0, 0, "key"));
    ASSERT_TRUE(objs_.CreateCoord(2, 0, 0, "mark", "NULL"));
    QVGameObject* key = objs_.GameObjectAt(0);
    QVGameObject* mark = objs_.GameObjectAt(1);
    EXPECT_EQ(objs_.FindGameObjectByActor(key->pNode), key);
    EXPECT_EQ(objs_.FindGameObjectByActor(objs_.FindMasterObj("key")->pNode), nullptr);
    EXPECT_EQ(objs_.FindGameObjectByActor(nullptr), nullptr);
    Pass(101);
    EXPECT_TRUE(QVGameObjs::InPickupRange(key));
    EXPECT_FALSE(QVGameObjs::InPickupRange(mark));
    EXPECT_EQ(QVGameObjs::GetProcedureType(key), enOBJ_PROCEDURE_USE);
    EXPECT_EQ(QVGameObjs::GetProcedureType(nullptr), enOBJ_PROCEDURE_NONE);

    QVGameObjs::SetPickMeUpState(key, false);
    EXPECT_FALSE(objs_.PickUp(key));
    EXPECT_FALSE(objs_.PickUp(mark));
    EXPECT_EQ(objs_.GameObjectCount(), 2);
    EXPECT_EQ(key->pNode->parent, objects_);
    QVGameObjs::SetPickMeUpState(key, true);
    EXPECT_TRUE(objs_.PickUp(key));
    ASSERT_EQ(objs_.GameObjectCount(), 1);
    EXPECT_EQ(objs_.GameObjectAt(0), mark);
    // Out of play at once, its actor out of the tree and hidden; freed with
    // the level, whose parts may hold that actor until its teardown.
    ASSERT_EQ(objs_.LeavingCount(), 1);
    EXPECT_EQ(key->pNode->parent, nullptr);
    EXPECT_EQ(key->pNode->render_style, VX_RSTYLE_NONE);
    EXPECT_NE(VxMaterialFind("brass_copy"), nullptr);
    objs_.FreeLeaving();
    EXPECT_EQ(objs_.LeavingCount(), 0);
    EXPECT_EQ(VxMaterialFind("brass_copy"), nullptr);
}

// Every way out of play (a pick-up, a new game, a loaded game's objects
// in place of the old) unlinks and hides the object's actor at once and
// frees the object with the level's teardown, not before: the level's
// parts gathered actors by name as it loaded and let go of them only
// then. A loaded game's own closing of the level is no teardown.
TEST_F(QVGameObjsMediaTest, WhatLeavesPlayIsFreedWithTheLevelsTeardown)
{
    Start();
    const auto makeTwo = [this] {
        objs_.ClearGameObjects();
        objs_.FreeLeaving();
        ASSERT_TRUE(objs_.CreateObject(1, 0, 0, "key"));
        ASSERT_TRUE(objs_.CreateObject(2, 0, 0, "key"));
    };
    const std::function<void()> ways[] = {
        [this] { objs_.PickUp(objs_.GameObjectAt(0)); },
        [this] { objs_.ClearGameObjects(); },
        [this] { Load(objs_, "O 1 2 5 5 5 key <NULL> X"); },
    };
    for (std::size_t way = 0; way < std::size(ways); ++way) {
        SCOPED_TRACE(way);
        makeTwo();
        const vx_actor* first = objs_.GameObjectAt(0)->pNode;
        const int before = objs_.GameObjectCount();
        ways[way]();
        const int left = way == 0 ? 1 : before;
        ASSERT_EQ(objs_.LeavingCount(), left);
        EXPECT_EQ(first->parent, nullptr);
        EXPECT_EQ(first->render_style, VX_RSTYLE_NONE);
        EXPECT_EQ(VxMaterialCount("brass_copy"), objs_.GameObjectCount() + left);
        objs_.ClosingLevel();
        EXPECT_EQ(objs_.LeavingCount(), left);
        objs_.FreeLeaving();
        EXPECT_EQ(objs_.LeavingCount(), 0);
        EXPECT_EQ(VxMaterialCount("brass_copy"), objs_.GameObjectCount());
    }
}

// A part that holds an object's actor (an animation that bound it by
// name, the selector) lets go of it as the object leaves play, at the
// gate; what left play is then freed at the pass's end, held by none.
TEST_F(QVGameObjsMediaTest, WhatLeavesPlayIsLetGoOfAndFreed)
{
    Start();
    ASSERT_TRUE(objs_.CreateObject(1, 0, 0, "key"));
    ASSERT_TRUE(objs_.CreateObject(2, 0, 0, "key"));
    QVActorHold held(objs_.GameObjectAt(1)->pNode);
    QVActorHold other(objs_.GameObjectAt(0)->pNode);
    objs_.PickUp(objs_.GameObjectAt(1));
    EXPECT_EQ(held.Get(), nullptr);
    EXPECT_NE(other.Get(), nullptr);
    objs_.ClearGameObjects();
    EXPECT_EQ(other.Get(), nullptr);
    ASSERT_EQ(objs_.LeavingCount(), 2);
    objs_.FreeLeaving();
    EXPECT_EQ(objs_.LeavingCount(), 0);
    EXPECT_EQ(VxMaterialCount("brass_copy"), 0);
}

// An object that is a ladder (a rope ladder to carry, say) stands among
// the level's ladders once the level collects them; when it goes, taken,
// destroyed or cleared with a new game, its actor leaves the ladders
// before it is freed, and the player's next step looks among those left.
TEST_F(QVGameObjsMediaTest, AnObjectThatGoesLeavesTheLevelsLadders)
{
    Start();
    for (float x : {2.0f, 4.0f})
        ASSERT_TRUE(objs_.CreateObject(x, 0, 0, "key"));
    for (int i = 0; i < 2; ++i) {
        vx_actor* node = objs_.GameObjectAt(i)->pNode;
        node->identifier = VxResStrDup(node, "rope_ladder");
    }
    QVLadder::Init();
    ASSERT_EQ(QVLadder::LadderCount(), 2);
    vx_actor* stays = objs_.GameObjectAt(1)->pNode;
    EXPECT_TRUE(objs_.PickUp(objs_.GameObjectAt(0)));
    ASSERT_EQ(QVLadder::LadderCount(), 1);
    EXPECT_EQ(QVLadder::Ladder(0), stays);
    objs_.ClearGameObjects();
    EXPECT_EQ(QVLadder::LadderCount(), 0);
    KrVector3 normal(7, 7, 7);
    EXPECT_FALSE(QVLadder::FindLadderAhead(KrVector3(0, 0, 0), KrVector3(1, 0, 0), normal));
    QVLadder::Destroy();
}

// A saved object comes back as a copy of its master in its own level:
// shown in the current one, hidden in another; closing a level hides the
// objects.
TEST_F(QVGameObjsMediaTest, SavedObjectsComeBackInTheirLevels)
{
    Start();
    Load(objs_, "O 1 3 7 8 9 key <NULL> O 1 2 12345.67 0 1 key cell_2 O 1 2 1 1 1 anvil <NULL> X");
    ASSERT_EQ(objs_.GameObjectCount(), 3);
    const QVGameObject* hidden = objs_.GameObjectAt(0);
    const QVGameObject* shown = objs_.GameObjectAt(1);
    ASSERT_NE(hidden->pNode, nullptr);
    EXPECT_EQ(hidden->level, 3);
    EXPECT_EQ(hidden->pNode->render_style, VX_RSTYLE_NONE);
    EXPECT_EQ(hidden->pNode->t.t.mat.m[3][0], 7.0f);
    ASSERT_NE(shown->pNode, nullptr);
    EXPECT_EQ(shown->pNode->render_style, VX_RSTYLE_FACES);
    EXPECT_STREQ(shown->CellName, "cell_2");
    EXPECT_EQ(shown->X, 12345.67f);
    // Without a master it stays a record.
    EXPECT_EQ(objs_.GameObjectAt(2)->pNode, nullptr);

    std::ostringstream out;
    objs_.SerializeTo(out);
    EXPECT_EQ(
        out.str(),
        "O 1 3 7 8 9 \"key\" \"<NULL>\" O 1 2 12345.6699 0 1 \"key\" \"cell_2\" O 1 2 1 1 1 \"anvil\" \"<NULL>\" X");

    objs_.ClosingLevel();
    EXPECT_EQ(shown->pNode->render_style, VX_RSTYLE_NONE);
}

// Without the objects root no masters are read and nothing is scheduled.
TEST_F(QVGameObjsMediaTest, WithoutTheObjectsRootNoMastersAreRead)
{
    krtest::Remove3dForums();
    objs_.Init();
    EXPECT_EQ(objs_.MasterCount(), 0);
    EXPECT_TRUE(StatusLines().empty());
}

}  // namespace
