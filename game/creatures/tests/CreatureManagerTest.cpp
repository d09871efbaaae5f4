// The creature manager: the kind names, the BEAST and PATH records read as
// the level load hands them over (from the file's position, the options
// glued to their letters, the next record's token put back), the script
// command BEAST, the path lookup, the loaded-file list, FLEE and the
// teardown.
#include "game/creatures/CreatureManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/VxStdLib.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/steer/KrObstacle.h"
#include "framework/steer/KrPath.h"
#include "game/base/GameLevel.h"
#include "game/base/MapText.h"
#include "game/creatures/CreaturePath.h"
#include "game/creatures/QVCreature.h"
#include "game/creatures/QVObstacle.h"
#include "game/creatures/kinds/GuardPath.h"
#include "game/creatures/kinds/GuardPatrol.h"
#include "game/creatures/kinds/GuardPost.h"
#include "game/creatures/kinds/QVBat.h"
#include "game/creatures/kinds/QVDog.h"
#include "game/creatures/kinds/QVMac.h"
#include "game/creatures/kinds/QVPigeon.h"
#include "game/creatures/kinds/QVRobotTV.h"
#include "game/creatures/kinds/QVWalker.h"
#include "game/creatures/tests/CreatureTestSupport.h"
#include "game/gem/Gem.h"
#include "game/gem/GemVariables.h"
#include "game/world/anim/QV3DAnimDispatch.h"
#include "game/world/collision/QV3DCollMover.h"
#include "platform/CRuntime.h"

namespace {

namespace fs = std::filesystem;
using M = CreatureManager;

// A map file of the given text, opened in text mode as the game opens it.
class MapFile {
public:
    explicit MapFile(const std::string& text)
        : path_(fs::temp_directory_path() /
                ("creature-records-" + std::to_string(::getpid()) + "-" + std::to_string(++serial_) + ".map"))
    {
        std::ofstream(path_, std::ios::binary) << text;
        file_ = crt::fopen(path_.string().c_str(), "r");
    }
    ~MapFile()
    {
        if (file_) std::fclose(file_);
        fs::remove(path_);
    }
    std::FILE* get() const { return file_; }
    // The next token from the file's position ("(end)" at the end).
    std::string Next() const
    {
        char word[256];
        return std::fscanf(file_, " %255s", word) == 1 ? word : "(end)";
    }

private:
    static inline int serial_ = 0;
    fs::path path_;
    std::FILE* file_ = nullptr;
};

// The records of a whole file, handed over as the level load does: the file
// put back to a BEAST or PATH token's start and the reader called there.
void ReadRecords(CreatureManager& manager, std::FILE* file)
{
    char word[128];
    for (;;) {
        const long at = std::ftell(file);
        if (std::fscanf(file, " %127s", word) != 1) break;
        std::fscanf(file, "%*[^ \t\n\v\f\r]");
        const bool beast = maptext::StartsWithNoCase(word, "BEAST");
        if (!beast && VxStrICmp(word, "PATH") != 0) continue;
        std::fseek(file, at, SEEK_SET);
        if (beast)
            manager.LoadBeasts(file);
        else
            manager.LoadPaths(file);
    }
}

void ReadRecords(CreatureManager& manager, const std::string& text)
{
    MapFile map(text);
    ASSERT_NE(map.get(), nullptr);
    ReadRecords(manager, map.get());
}

std::vector<const QVObstacle*> Obstacles(const CreatureManager& m)
{
    std::vector<const QVObstacle*> out;
    for (auto* cell = m.obstacles.GetHead(); cell; cell = cell->GetCellTailwise())
        out.push_back(cell->GetItem());
    return out;
}

std::vector<const CreaturePath*> Paths(const CreatureManager& m)
{
    std::vector<const CreaturePath*> out;
    for (auto* cell = m.paths.GetHead(); cell; cell = cell->GetCellTailwise())
        out.push_back(cell->GetItem());
    return out;
}

std::vector<KrVector3> Points(const CreaturePath& path)
{
    return std::vector<KrVector3>(path.path->points, path.path->points + path.path->count);
}

// Tests whose records or commands make creatures: their models go into
// the creatures group of a world.
class CreatureManagerRecords : public creaturetest::CreatureWorld {};

TEST(CreatureManager, KindsComeFromThePrefixTableInOrder)
{
    struct Case {
        const char* name;
        M::Kind kind;
        M::List list;
    } cases[] = {
        {"batty", M::BatKind, M::BatList},
        {"Pigeon2", M::PigeonKind, M::PigeonList},
        {"DOGGY", M::DogKind, M::DogList},
        {"BlueRat", M::RatKind, M::RatList},
        {"rat", M::QVRatKind, M::QVRatList},
        {"ratbag", M::QVRatKind, M::QVRatList},
        {"guard_path", M::GuardPathKind, M::GuardPathList},
        {"Guard_Post1", M::GuardPostKind, M::GuardPostList},
        {"guard_patrol", M::GuardPatrolKind, M::GuardPatrolList},
        {"guard_dog", M::NoKind, M::ListCount},
        {"guard_", M::NoKind, M::ListCount},
        {"prod", M::RobotTVKind, M::RobotTVList},
        {"Mac", M::MacKind, M::MacList},
        {"obstacle_3", M::ObstacleKind, M::ObstacleList},
        {"obstacl", M::NoKind, M::ListCount},
        {"ba", M::NoKind, M::ListCount},
        {"cat", M::NoKind, M::ListCount},
        {"", M::NoKind, M::ListCount},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(M::KindOfName(c.name), c.kind) << c.name;
        EXPECT_EQ(M::ListOfKind(M::KindOfName(c.name)), c.list) << c.name;
    }
    EXPECT_EQ(M::KindOfName(nullptr), M::NoKind);
    EXPECT_EQ(M::ListOfKind(M::BirdKind), M::BirdList);
}

TEST(CreatureManager, AnObstacleRecordGivesARadiusOfThreeWithoutAPositiveCollisionValue)
{
    struct Case {
        const char* options;
        float radius;
    } cases[] = {
        {"", 3.0f},     {"-C2.5", 2.5f}, {"-c2.5", 2.5f}, {"-C0", 3.0f},
        {"-C-1", 3.0f}, {"-Cnan", 3.0f}, {"-Cx", 3.0f},   {"-C0.25 -S4 -Aanim -Z9", 0.25f},
    };
    for (const Case& c : cases) {
        const int registered = Obstacle::registry.getCount();
        {
            CreatureManager m;
            ReadRecords(m, std::string("BEAST obstacle 1 -2 3.5 ") + c.options + "\n");
            ASSERT_EQ(m.count[M::ObstacleList], 1) << c.options;
            const QVObstacle* o = Obstacles(m).at(0);
            EXPECT_EQ(o->radius, c.radius) << c.options;
            EXPECT_EQ(o->position, KrVector3(1.0f, -2.0f, 3.5f));
            EXPECT_EQ(Obstacle::registry.getCount(), registered + 1);
            EXPECT_EQ(Obstacle::registry.get(registered)->radius, &o->radius);
        }
        EXPECT_EQ(Obstacle::registry.getCount(), registered) << "an obstacle outlived its level";
    }
}

// Options end at the first token without a minus sign; the file stands
// at that token, in text mode with CR LF line ends too.
TEST(CreatureManager, TheRecordsOptionsEndAtTheNextRecordsToken)
{
    struct Case {
        const char* text;
        const char* next;
    } cases[] = {
        {"BEAST obstacle 1 2 3 -C2 -Ifoo next", "next"},
        {"  beast1 obstacle 1 2 3\r\n-C2\r\n-Ifoo\r\nnext\r\n", "next"},
        {"words before BEASTS obstacle 1 2 3 4", "4"},
        {"BEAST obstacle 1 2 3", "(end)"},
        {"PATH 1 0 0 0 -Nroute -W3 -O -Q", "-Q"},
        {"path 1\r\n0 0 0\r\n-Nroute\r\n-o\r\nPATH\r\n", "PATH"},
        {"PATH 1 0 0 0 BEAST", "BEAST"},
    };
    for (const Case& c : cases) {
        MapFile map(c.text);
        CreatureManager m;
        if (maptext::StartsWithNoCase(c.text, "PATH") || maptext::StartsWithNoCase(c.text, "path"))
            m.LoadPaths(map.get());
        else
            m.LoadBeasts(map.get());
        EXPECT_EQ(map.Next(), c.next) << c.text;
        EXPECT_EQ(m.count[M::ObstacleList] + m.count[M::PathList], 1) << c.text;
    }
}

TEST_F(CreatureManagerRecords, RecordsAreReadInFileOrderFromTheTokenTheOptionsLeft)
{
    CreatureManager m;
    ReadRecords(m,
                "BEAST obstacle 1 2 3 -C2 -Ifoo\n"
                "PATH 2\n0 0 0\n10 0 0\n-Nroute -O -W2\n"
                "BEAST obstacle 4 5 6\n"
                "BEAST dog 7 8 9 -Irex -Mcreatures\\dog -3null -Nroute\n");
    ASSERT_EQ(m.count[M::ObstacleList], 2);
    EXPECT_EQ(Obstacles(m)[0]->position, KrVector3(4.0f, 5.0f, 6.0f));  // newest first
    EXPECT_EQ(Obstacles(m)[1]->position, KrVector3(1.0f, 2.0f, 3.0f));
    ASSERT_EQ(m.count[M::PathList], 1);
    const CreaturePath& route = *Paths(m)[0];
    EXPECT_STREQ(route.name, "route");
    EXPECT_EQ(route.path->closed, 0);
    EXPECT_EQ(route.path->width, 2.0f);
    EXPECT_EQ(Points(route), (std::vector<KrVector3>{{0, 0, 0}, {10, 0, 0}}));
    // The dog comes last, on the path read before it.
    for (int list = 0; list < M::PathList; ++list)
        EXPECT_EQ(m.count[list], list == M::DogList ? 1 : 0) << list;
    ASSERT_EQ(m.count[M::DogList], 1);
    const auto* rex = dynamic_cast<const QVWalker*>(m.creatures[M::DogList].GetHead()->GetItem());
    ASSERT_NE(rex, nullptr);
    EXPECT_STREQ(rex->name, "rex");
    EXPECT_EQ(rex->pathFollow.path, route.path);
}

// A record keeps at most 100 points but reads all of them, so that its
// options and the next record are found; a count below 1 makes no path.
TEST(CreatureManager, APathRecordReadsEveryPointAndKeepsTheFirstHundred)
{
    auto points = [](int n) {
        std::string t;
        for (int i = 0; i < n; ++i)
            t += std::to_string(i) + " 0 " + std::to_string(-i) + "\n";
        return t;
    };
    struct Case {
        std::string text;
        int paths;
        int kept;
        int obstacles;
    } cases[] = {
        {"PATH 101\n" + points(101) + "-Nlong -W6\nBEAST obstacle 1 1 1\n", 1, 100, 1},
        {"PATH 250\n" + points(250) + "BEAST obstacle 1 1 1\n", 1, 100, 1},
        {"PATH 100\n" + points(100), 1, 100, 0},
        {"PATH 0\n-Nnone\nBEAST obstacle 1 1 1\n", 0, 0, 1},
        {"PATH -3\n-Nnone\n", 0, 0, 0},
        {"PATH 3\n0 0 0\n1 1 1\n", 0, 0, 0},                      // cut off by the end
        {"PATH 3\n0 0 0\n1 1\nBEAST obstacle 1 1 1\n", 0, 0, 1},  // cut off by a record
        {"PATH many 0 0 0\n", 0, 0, 0},
    };
    for (const Case& c : cases) {
        CreatureManager m;
        ReadRecords(m, c.text);
        ASSERT_EQ(m.count[M::PathList], c.paths) << c.text.substr(0, 40);
        EXPECT_EQ(m.count[M::ObstacleList], c.obstacles) << c.text.substr(0, 40);
        if (c.paths == 0) continue;
        const CreaturePath& path = *Paths(m)[0];
        ASSERT_EQ(path.path->count, c.kept);
        EXPECT_EQ(path.path->points[c.kept - 1], KrVector3(c.kept - 1.0f, 0.0f, 1.0f - c.kept));
    }
    CreatureManager m;
    ReadRecords(m, "PATH 101\n" + points(101) + "-Nlong -W6\n");
    ASSERT_EQ(m.count[M::PathList], 1);
    EXPECT_STREQ(Paths(m)[0]->name, "long");
    EXPECT_EQ(Paths(m)[0]->path->width, 6.0f);
    EXPECT_EQ(Paths(m)[0]->path->closed, 1);
}

// Tokens and option values keep 127 characters; the rest of a longer one
// is read and dropped, never taken for the record's next field.
TEST(CreatureManager, LongTokensKeepTheirFirst127Characters)
{
    const std::string longName(300, 'r');
    CreatureManager m;
    ReadRecords(m, std::string(500, 'x') + " BEAST obstacle" + std::string(400, 'z') + " 1 2 3 -I" +
                       std::string(300, 'i') + " -M" + std::string(1000, 'm') + " -C2\n" + "PATH 1 5 5 5 -N" +
                       longName + " -W3\n");
    ASSERT_EQ(m.count[M::ObstacleList], 1);
    EXPECT_EQ(Obstacles(m)[0]->position, KrVector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Obstacles(m)[0]->radius, 2.0f);
    ASSERT_EQ(m.count[M::PathList], 1);
    EXPECT_EQ(std::string(Paths(m)[0]->name), longName.substr(0, 127));
    EXPECT_EQ(Paths(m)[0]->path->width, 3.0f);
    KrPath* found = nullptr;
    EXPECT_TRUE(m.FindPath(longName.substr(0, 127).c_str(), &found));
    EXPECT_FALSE(m.FindPath(longName.c_str(), &found));
}

TEST(CreatureManager, FindPathMatchesWholeNamesWithCaseAndTheNewestFirst)
{
    CreatureManager m;
    KrPath* out = reinterpret_cast<KrPath*>(&m);
    EXPECT_FALSE(m.FindPath("route", &out));  // no path loaded
    ReadRecords(m, "PATH 1 0 0 0 -Nroute PATH 1 1 1 1 -Nroute PATH 1 2 2 2 -Nrouter PATH 1 3 3 3");
    ASSERT_EQ(m.count[M::PathList], 4);
    struct Case {
        const char* name;
        bool found;
        int pathIndex;  // in list order, newest first
    } cases[] = {{"route", true, 2},  {"Route", false, 0}, {"rout", false, 0},
                 {"router", true, 1}, {"", true, 0},       {"routes", false, 0}};
    for (const Case& c : cases) {
        out = reinterpret_cast<KrPath*>(&m);
        EXPECT_EQ(m.FindPath(c.name, &out), c.found) << c.name;
        EXPECT_EQ(out, c.found ? Paths(m)[c.pathIndex]->path : reinterpret_cast<KrPath*>(&m)) << c.name;
    }
    EXPECT_FALSE(m.FindPath(nullptr, &out));
}

// The list of noted files has no bound: a file is new once, whatever came
// before it, and either separator names the same file.
TEST(CreatureManager, NoteLoadedFileAnswersTrueOnceForEachFile)
{
    CreatureManager m;
    struct Case {
        const char* path;
        bool fresh;
    } cases[] = {
        {"..\\media\\creatures\\bat.3da", true},
        {"..\\media\\creatures\\bat.3da", false},
        {"../media/creatures/bat.3da", false},
        {"\\bat.3da", false},
        {"..\\media\\creatures\\rat.3da", true},
        {"rat.3da", false},
        {"dog.3da", true},
        {"dog.3da", false},
        // The end of a noted name is another file.
        {"at.3da", true},
        {"og.3da", true},
        {"..\\media\\at.3da", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.NoteLoadedFile(c.path), c.fresh) << c.path;
    // Far beyond 1024 characters of entries.
    for (int i = 0; i < 300; ++i) {
        const std::string name = "..\\media\\creatures\\beast" + std::to_string(i) + ".3da";
        EXPECT_TRUE(m.NoteLoadedFile(name.c_str())) << name;
        EXPECT_FALSE(m.NoteLoadedFile(name.c_str())) << name;
    }
    EXPECT_GT(m.loadedFiles.size(), 1024u);
    EXPECT_FALSE(m.NoteLoadedFile(nullptr));
}

TEST_F(CreatureManagerRecords, TheBeastCommandMakesAnObstacleOfTheModesRadius)
{
    struct Case {
        const char* kind;
        const char* mode;
        int obstacles;
        float radius;
    } cases[] = {
        {"obstacle", "2.5", 1, 2.5f}, {"OBSTACLE7", "", 1, 3.0f},     {"obstacle", "soft", 1, 3.0f},
        {"obstacle", "-4", 1, 3.0f},  {"obstacle", nullptr, 1, 3.0f}, {"dog", "2", 0, 0.0f},
        {"guard_path", "2", 0, 0.0f}, {"cat", "2", 0, 0.0f},
    };
    for (const Case& c : cases) {
        CreatureManager m;
        m.SpawnCreature(c.kind, "o1", 1.0f, 2.0f, 3.0f, "anim", "model", "nowhere", c.mode);
        ASSERT_EQ(m.count[M::ObstacleList], c.obstacles) << c.kind;
        if (c.obstacles == 0) continue;
        EXPECT_EQ(Obstacles(m)[0]->radius, c.radius) << (c.mode ? c.mode : "null");
        EXPECT_EQ(Obstacles(m)[0]->position, KrVector3(1.0f, 2.0f, 3.0f));
    }
}

// FLEE is the manager's while it exists: a trap reads and sets it.
TEST(CreatureManager, ATrapReadsAndSetsFlee)
{
    const fs::path file = fs::temp_directory_path() / "creature-manager-flee.gem";
    std::ofstream(file) << "WHEN LOADING BEGIN\nDEFINE SeenFlee FLEE\nDEFINE FLEE FLEE+2\nEND\n";
    ASSERT_TRUE(GameEngine.AddEntriesFromFile(GEM::Global, file.string().c_str()));
    auto* m = new CreatureManager;
    levelCreatureManager = m;
    m->flee = 1.25f;
    GameEngine.Loading();
    EXPECT_EQ(m->flee, 3.25f);
    const GEM::Variable* seen = GameEngine.GetVariable(GEM::Grammar::Letters("SeenFlee"));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->Float, 1.25f);
    delete m;
    EXPECT_EQ(levelCreatureManager, nullptr);
    // Without a manager FLEE is a plain script variable.
    GameEngine.Loading();
    const GEM::Variable* flee = GameEngine.GetVariable(GEM::Grammar::Letters("FLEE"));
    ASSERT_NE(flee, nullptr);
    EXPECT_EQ(flee->Float, 5.25f);
    GameEngine.Destroy();
    fs::remove(file);
}

// Two rats on one animation file, loaded as a level loads them: the
// dispatcher makes the level's manager, which reads the records, and each
// rat's animation asks it whether the file is new. The rats share the
// file's node, the demo dog's model, which frame 0 raises by 1: its
// lowest vertex ends 1 below where the model file has it, as with one
// rat, not 2.
class TwoRatsOnOneFile : public CreatureManagerRecords {
protected:
    void SetUp() override
    {
        CreatureManagerRecords::SetUp();
        root_ = fs::temp_directory_path() / ("qel-rats-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "data");
        fs::create_directories(root_ / "media" / "creatures");
        for (const char* part : {"dog.act", "dog.dat", "dog.mat", "dog.pix"})
            fs::copy_file(fs::path(QEL_BINARY_DIR) / "demo-root" / "media" / "creatures" / part,
                          root_ / "media" / "creatures" / part);
        std::ofstream(root_ / "media" / "creatures" / "rats.3da")
            << "framecount 1\nnodecount 1\ntransform \"dog_model\" 1 0 0 0 1 0 0 0 1 0 1 0\n";
        oldDir_ = fs::current_path();
        fs::current_path(root_ / "data");
        // As the shell wires the dispatcher to the creatures.
        QV3DAnimDispatchServices services;
        services.createCreatureManager = [] { return new CreatureManager; };
        services.deleteCreatureManager = [](CreatureManager* m) { delete m; };
        services.loadBeasts = [](CreatureManager* m, std::FILE* file) { m->LoadBeasts(file); };
        services.noteLoadedFile = [](CreatureManager* m, const char* path) { return m->NoteLoadedFile(path); };
        QV3DAnimDispatch::SetServices(&services);
    }
    void TearDown() override
    {
        levelAnimDispatch.Clear();
        QV3DAnimDispatch::SetServices(nullptr);
        fs::current_path(oldDir_);
        fs::remove_all(root_);
        CreatureManagerRecords::TearDown();
    }
    // A level of that many rats on the file; the lowest y of the model of
    // the node the file moves.
    float LowestVertexWithRats(int rats)
    {
        std::string records;
        for (int i = 0; i < rats; ++i)
            records += "BEAST rat " + std::to_string(4 * i) + " 2 0 -Mcreatures\\dog -3creatures\\rats.3da\n";
        MapFile map(records);
        levelAnimDispatch.Load(map.get());
        const CreatureManager* manager = levelAnimDispatch.CreatureManager();
        EXPECT_EQ(manager->count[M::QVRatList], rats);
        const vx_actor* node = VxActorSearch(krHostRoot(), "Globals/Anims/dog_model");
        EXPECT_NE(node, nullptr);
        if (node == nullptr || node->model == nullptr) return 0.0f;
        float lowest = node->model->vertices[0].p.v[1];
        for (int v = 1; v < node->model->nvertices; ++v)
            lowest = std::min(lowest, node->model->vertices[v].p.v[1]);
        levelAnimDispatch.Clear();
        return lowest;
    }

    fs::path root_;
    fs::path oldDir_;
};

TEST_F(TwoRatsOnOneFile, TheSharedModelIsPreparedOnce)
{
    const float one = LowestVertexWithRats(1);
    EXPECT_FLOAT_EQ(LowestVertexWithRats(2), one);
    // Each level prepares the file afresh.
    EXPECT_FLOAT_EQ(LowestVertexWithRats(2), one);
}

// Level 2 of the demo: its patrol path reads back through the manager,
// and its dog is made on it.
TEST_F(CreatureManagerRecords, TheDemosLevelTwoPathReadsBack)
{
    const fs::path map = fs::path(QEL_BINARY_DIR) / "demo-root" / "data" / "demo2.map";
    std::FILE* file = crt::fopen(map.string().c_str(), "r");
    ASSERT_NE(file, nullptr) << map;
    CreatureManager m;
    ReadRecords(m, file);
    std::fclose(file);
    ASSERT_EQ(m.count[M::PathList], 1);
    KrPath* patrol = nullptr;
    ASSERT_TRUE(m.FindPath("patrol_b", &patrol));
    EXPECT_EQ(patrol->count, 4);
    EXPECT_EQ(patrol->width, 4.0f);
    EXPECT_EQ(patrol->closed, 1);
    for (int i = 0; i < patrol->count; ++i)
        EXPECT_EQ(patrol->points[i].y, 0.0f) << i;
    // A closed loop of four corners: two x values and two z values.
    EXPECT_EQ(patrol->points[0].x, patrol->points[3].x);
    EXPECT_EQ(patrol->points[1].x, patrol->points[2].x);
    EXPECT_EQ(patrol->points[0].z, patrol->points[1].z);
    EXPECT_EQ(patrol->points[2].z, patrol->points[3].z);
    for (int list = 0; list < M::ListCount; ++list) {
        if (list == M::PathList) continue;
        EXPECT_EQ(m.count[list], list == M::DogList ? 1 : 0) << list;
    }
    ASSERT_EQ(m.count[M::DogList], 1);
    const auto* rex = dynamic_cast<const QVWalker*>(m.creatures[M::DogList].GetHead()->GetItem());
    ASSERT_NE(rex, nullptr);
    EXPECT_STREQ(rex->name, "rex");
    EXPECT_EQ(rex->pathFollow.path, patrol);
}

// Records and the command make robot TVs ("prod") and Macs ("mac"), set up
// from the record: place, identifier, path, mode, separate and collision
// values, each in its own list, newest first.
class CreatureManagerKinds : public creaturetest::CreatureWorld {};

TEST_F(CreatureManagerKinds, ProdAndMacRecordsMakeRobotTVsAndMacs)
{
    CreatureManager m;
    ReadRecords(m,
                "PATH 2\n0 0 0\n10 0 0\n-Nroute\n"
                "BEAST prod 1 2 3 -Itv1 -Mcreatures\\none -3null -Nroute -S5 -C1.5\n"
                "BEAST PRODUCER 4 5 6\n"
                "BEAST mac 7 8 9 -Imac1 -Mcreatures\\none -3null -Uflee\n"
                "BEAST Machine 1 1 1 -Mcreatures\\none -3null -U7\n");
    ASSERT_EQ(m.count[M::RobotTVList], 2);
    ASSERT_EQ(m.count[M::MacList], 2);
    auto* robot = dynamic_cast<QVRobotTV*>(m.creatures[M::RobotTVList].GetHead()->GetCellTailwise()->GetItem());
    ASSERT_NE(robot, nullptr);
    EXPECT_STREQ(robot->name, "tv1");
    EXPECT_EQ(robot->position, KrVector3(1.0f, 4.5f, 3.0f));
    EXPECT_NE(robot->pathFollow.path, nullptr);
    EXPECT_EQ(robot->separation.nearDist, 5.0f);
    EXPECT_EQ(robot->collisionHeight, 1.5f);
    auto* newest = dynamic_cast<QVRobotTV*>(m.creatures[M::RobotTVList].GetHead()->GetItem());
    ASSERT_NE(newest, nullptr);
    EXPECT_STREQ(newest->name, M::DefaultIdentifier);
    EXPECT_EQ(newest->pathFollow.path, nullptr);
    auto* mac = dynamic_cast<QVMac*>(m.creatures[M::MacList].GetHead()->GetCellTailwise()->GetItem());
    ASSERT_NE(mac, nullptr);
    EXPECT_STREQ(mac->name, "mac1");
    EXPECT_EQ(mac->whatToDo, QVMac::Flee);
    EXPECT_EQ(dynamic_cast<QVMac*>(m.creatures[M::MacList].GetHead()->GetItem())->whatToDo, 7);
    // Each runs its tick and its model's task.
    EXPECT_EQ(Tasks(robot), 2);
    EXPECT_EQ(Tasks(mac), 2);

    m.SpawnCreature("mac", "mac2", 0, 0, 0, "null", "creatures\\none", "route", "face");
    ASSERT_EQ(m.count[M::MacList], 3);
    auto* spawned = dynamic_cast<QVMac*>(m.creatures[M::MacList].GetHead()->GetItem());
    ASSERT_NE(spawned, nullptr);
    EXPECT_STREQ(spawned->name, "mac2");
    EXPECT_EQ(spawned->whatToDo, QVMac::Face);
    EXPECT_NE(spawned->pathFollow.path, nullptr);
}

// ---- The creature commands ----

TEST(CreatureManagerCommandKinds, KindArgumentsAddressListsByPrefixInOrder)
{
    struct Case {
        const char* kind;
        bool doggy;
        M::List list;
    };
    const Case cases[] = {
        {"bat", false, M::BatList},
        {"Bats", false, M::BatList},
        {"PIGEON", false, M::PigeonList},
        {"DOG", false, M::DogList},
        {"DOGGY", false, M::DogList},  // SETBEASTDATA and SETPATH take "DOG"
        {"DOG", true, M::ListCount},   // PAUSEBEAST and RESUMEBEAST want "DOGGY"
        {"doggy", true, M::DogList},
        {"BLUERAT", false, M::ListCount},  // accepted, addresses nothing
        {"bluerats", true, M::ListCount},
        {"RAT", false, M::QVRatList},
        {"ratty", false, M::QVRatList},
        {"GUARD_PATH", false, M::GuardPathList},
        {"guard_post2", false, M::GuardPostList},
        {"Guard_Patrol", true, M::GuardPatrolList},
        {"GUARD_DOG", false, M::ListCount},
        {"GUARD", false, M::ListCount},
        {"PRODUCER", false, M::RobotTVList},
        {"mac", false, M::MacList},
        {"BIRD", false, M::ListCount},
        {"obstacle", false, M::ListCount},
        {"", false, M::ListCount},
        {nullptr, false, M::ListCount},
    };
    for (const Case& c : cases)
        EXPECT_EQ(M::CommandList(c.kind, c.doggy), c.list) << (c.kind != nullptr ? c.kind : "(null)") << c.doggy;
}

// A level of two bats, a pigeon, a dog, a post guard and a Mac, all
// without models, and one path.
class CreatureManagerCommands : public creaturetest::CreatureWorld {
protected:
    void SetUp() override
    {
        creaturetest::CreatureWorld::SetUp();
        ReadRecords(m_,
                    "PATH 2\n0 0 0\n10 0 0\n-Nroute\n"
                    "BEAST bat 1 2 3 -Ib1 -Mcreatures\\none -3null\n"
                    "BEAST bat 4 2 3 -IB2 -Mcreatures\\none -3null\n"
                    "BEAST pigeon 0 2 0 -Ip -Mcreatures\\none -3null\n"
                    "BEAST dog 0 0 5 -IFido -Mcreatures\\none -3null\n"
                    "BEAST guard_post 0 0 -5 -Igp -Mcreatures\\none -3null\n"
                    "BEAST mac 3 3 3 -Im -Mcreatures\\none -3null -Uface\n");
        ASSERT_EQ(m_.count[M::BatList], 2);
        ASSERT_EQ(m_.count[M::PigeonList], 1);
        ASSERT_EQ(m_.count[M::DogList], 1);
        ASSERT_EQ(m_.count[M::GuardPostList], 1);
        ASSERT_EQ(m_.count[M::MacList], 1);
    }
    template <class T>
    T* First(M::List list)
    {
        return dynamic_cast<T*>(m_.creatures[list].GetHead()->GetItem());
    }
    QVBat* Bat(const char* name)
    {
        for (auto* cell = m_.creatures[M::BatList].GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
            if (std::strcmp(static_cast<QVBat*>(cell->GetItem())->name, name) == 0)
                return static_cast<QVBat*>(cell->GetItem());
        return nullptr;
    }
    CreatureManager m_;
};

TEST_F(CreatureManagerCommands, SetParameterChangesTheNamedCreaturesByKindAndParameter)
{
    QVBat* b1 = Bat("b1");
    QVBat* b2 = Bat("B2");
    auto* pigeon = First<QVPigeon>(M::PigeonList);
    auto* dog = First<QVDog>(M::DogList);
    auto* post = First<GuardPost>(M::GuardPostList);
    auto* mac = First<QVMac>(M::MacList);
    ASSERT_TRUE(b1 && b2 && pigeon && dog && post && mac);

    // "*" takes every creature of the kind; names compare without case.
    m_.SetParameter("BAT", "*", "maxSpeed", 3.0f);
    EXPECT_EQ(b1->vehicle.topSpeed, 3.0f);
    EXPECT_EQ(b2->vehicle.topSpeed, 3.0f);
    m_.SetParameter("bat", "b2", "damage", 2.9f);
    EXPECT_EQ(b2->damage, 2);
    EXPECT_EQ(b1->damage, 2);  // the bat's own damage, unchanged
    m_.SetParameter("bat", "B1", "DAMAGE", 7.0f);
    EXPECT_EQ(b1->damage, 7);
    // Each known name is compared over its own length only.
    m_.SetParameter("bat", "b1", "maxTurnRate", 0.25f);
    EXPECT_EQ(b1->vehicle.maxTurn, 0.25f);
    const float speed = b1->vehicle.topSpeed;
    m_.SetParameter("bat", "b1", "speed", 9.0f);
    m_.SetParameter("bat", "b1", "max", 9.0f);
    EXPECT_EQ(b1->vehicle.topSpeed, speed);

    // The pigeon has no hit percentage; its startle time refuses 0.
    const std::int32_t hit = pigeon->hitpercent;
    m_.SetParameter("PIGEON", "p", "hitpercent", 90.0f);
    EXPECT_EQ(pigeon->hitpercent, hit);
    m_.SetParameter("PIGEON", "p", "startleTime", 40.0f);
    EXPECT_EQ(pigeon->startleTime, 40);
    m_.SetParameter("PIGEON", "p", "startleTime", 0.0f);
    EXPECT_EQ(pigeon->startleTime, 40);

    // For dogs "damage" is the body's size and "collision" its height; the
    // word "DOGGY" still reaches them here.
    m_.SetParameter("DOGGY", "fido", "damage", 6.5f);
    ASSERT_NE(dog->collisionBody, nullptr);
    EXPECT_EQ(dog->collisionBody->GetRadius(), 6.5f);
    const std::int32_t dogDamage = dog->damage;
    EXPECT_EQ(dogDamage, 8);
    m_.SetParameter("dog", "FIDO", "collision", 2.5f);
    EXPECT_EQ(dog->collisionHeight, 2.5f);
    EXPECT_EQ(dog->collisionBody->GetRadius(), 6.5f);
    m_.SetParameter("dog", "fido", "hitpercent", 55.0f);
    EXPECT_EQ(dog->hitpercent, 55);

    // The post guard's startle time: 0 is refused.
    m_.SetParameter("GUARD_POST", "gp", "startleTime", 0.0f);
    EXPECT_EQ(post->startleTime, 23);
    m_.SetParameter("GUARD_POST", "gp", "startleTime", 30.0f);
    EXPECT_EQ(post->startleTime, 30);
    m_.SetParameter("GUARD_POST", "gp", "collision", 4.0f);
    ASSERT_NE(post->collisionBody, nullptr);
    EXPECT_EQ(post->collisionBody->GetRadius(), 4.0f);

    m_.SetParameter("mac", "m", "whatToDo", 3.0f);
    m_.SetParameter("mac", "m", "closeness", 9.5f);
    EXPECT_EQ(mac->whatToDo, 3);
    EXPECT_EQ(mac->closeness, 9.5f);
    m_.SetParameter("mac", "m", "activation", 75.0f);
    m_.SetParameter("mac", "m", "confineDist", 12.0f);
    m_.SetParameter("mac", "m", "visualDist", 11.0f);
    m_.SetParameter("mac", "m", "nonvisualDist", 13.0f);
    m_.SetParameter("mac", "m", "separate", 14.0f);
    EXPECT_EQ(mac->activationDistance, 75.0f);
    EXPECT_EQ(mac->confineDistance, 12.0f);
    EXPECT_EQ(mac->visualDist, 11.0f);
    EXPECT_EQ(mac->nonvisualDist, 13.0f);
    EXPECT_EQ(mac->separation.nearDist, 14.0f);

    // A kind that addresses nothing, and the blue rats, change nothing.
    m_.SetParameter("BLUERAT", "*", "maxSpeed", 1.0f);
    m_.SetParameter("BIRD", "*", "maxSpeed", 1.0f);
    EXPECT_EQ(b1->vehicle.topSpeed, 3.0f);
}

TEST_F(CreatureManagerCommands, IntegerParametersSaturateAndNaNGivesZero)
{
    QVBat* b1 = Bat("b1");
    ASSERT_NE(b1, nullptr);
    struct Case {
        float value;
        std::int32_t damage;
    };
    const Case cases[] = {{-2.9f, -2},
                          {1e20f, INT_MAX},
                          {-1e20f, INT_MIN},
                          {std::numeric_limits<float>::infinity(), INT_MAX},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        m_.SetParameter("bat", "b1", "damage", c.value);
        EXPECT_EQ(b1->damage, c.damage) << c.value;
    }
}

TEST_F(CreatureManagerCommands, AStoppedCreaturesBodySizeIsLeftAlone)
{
    auto* dog = First<QVDog>(M::DogList);
    ASSERT_NE(dog, nullptr);
    dog->Stop();
    m_.SetParameter("dog", "fido", "damage", 3.0f);
    EXPECT_EQ(dog->collisionBody, nullptr);
}

TEST_F(CreatureManagerCommands, PauseAndResumeTakeTheDogsLongWordAndNoWildcard)
{
    auto* dog = First<QVDog>(M::DogList);
    QVBat* b1 = Bat("b1");
    ASSERT_TRUE(dog && b1);
    m_.SetDisabled("DOG", "fido", 1);
    EXPECT_FALSE(dog->IsPaused());
    m_.SetDisabled("DOGGY", "fido", 1);
    EXPECT_TRUE(dog->IsPaused());
    m_.SetDisabled("DOGGY", "fido", 2);  // neither pause nor resume
    EXPECT_TRUE(dog->IsPaused());
    m_.SetDisabled("doggy", "FIDO", 3);
    EXPECT_FALSE(dog->IsPaused());
    m_.SetDisabled("bat", "*", 1);
    EXPECT_FALSE(b1->IsPaused());
    m_.SetDisabled("bat", "b1", 1);
    EXPECT_TRUE(b1->IsPaused());
    EXPECT_FALSE(Bat("B2")->IsPaused());
}

TEST_F(CreatureManagerCommands, SetPathTakesALoadedPathOrNullAndNothingElse)
{
    auto* dog = First<QVDog>(M::DogList);
    ASSERT_NE(dog, nullptr);
    KrPath* route = nullptr;
    ASSERT_TRUE(m_.FindPath("route", &route));
    EXPECT_EQ(dog->pathFollow.path, nullptr);
    m_.SetPath("dog", "fido", "route");
    EXPECT_EQ(dog->pathFollow.path, route);
    m_.SetPath("dog", "fido", "nowhere");
    EXPECT_EQ(dog->pathFollow.path, route);
    m_.SetPath("dog", "*", "null");  // no wildcard here
    EXPECT_EQ(dog->pathFollow.path, route);
    m_.SetPath("dog", "fido", "null");
    EXPECT_EQ(dog->pathFollow.path, nullptr);
    m_.SetPath("mac", "m", "route");
    EXPECT_EQ(First<QVMac>(M::MacList)->pathFollow.path, route);
}

}  // namespace

// ---- Creature places: the per-level store and the save game ----

namespace {

class CreaturePlaces : public creaturetest::CreatureWorld {
protected:
    void SetUp() override
    {
        creaturetest::CreatureWorld::SetUp();
        GameLevel::Set(1);
        gameCreatureStore.Clear();
    }
    void TearDown() override
    {
        levelCreatureManager = nullptr;
        gameCreatureStore.Clear();
        GameLevel::Set(GameLevel::First);
        creaturetest::CreatureWorld::TearDown();
    }
    // One creature of each kind that keeps its place, in the file order
    // mac, robot TV, bat, pigeon, a second bat, and an obstacle, which
    // keeps none.
    static void MakeLevel(CreatureManager& m)
    {
        ReadRecords(m,
                    "BEAST mac 1 1 1 -Mcreatures\\none -3null\n"
                    "BEAST prod 2 2 2 -Mcreatures\\none -3null\n"
                    "BEAST bat 3 3 3 -Mcreatures\\none -3null\n"
                    "BEAST pigeon 4 4 4 -Mcreatures\\none -3null\n"
                    "BEAST bat 5 5 5 -Mcreatures\\none -3null\n"
                    "BEAST obstacle 6 6 6 -C2\n");
    }
    // The creatures in the text's order.
    static std::vector<QVCreature*> InTextOrder(CreatureManager& m)
    {
        std::vector<QVCreature*> out;
        for (M::List list : {M::PigeonList, M::BatList, M::RobotTVList, M::MacList})
            for (auto* cell = m.creatures[list].GetHead(); cell; cell = cell->GetCellTailwise())
                out.push_back(cell->GetItem());
        return out;
    }
    static void Place(QVCreature* creature, float base)
    {
        creature->position = KrVector3{base, base + 0.5f, -base};
        creature->orientation = KrRotation{0.0f, 0.6f, 0.0f, 0.8f};
    }
    static std::string Text(const CreatureManager& m)
    {
        std::ostringstream out;
        WriteState(out, m);
        return out.str();
    }
};

// Seven numbers a creature, each followed by a blank: pigeons, then bats
// (the newest first), robot TVs, Macs; every digit a float holds.
TEST_F(CreaturePlaces, TheTextHoldsSevenNumbersPerCreatureInKindOrder)
{
    CreatureManager m;
    MakeLevel(m);
    std::vector<QVCreature*> creatures = InTextOrder(m);
    ASSERT_EQ(creatures.size(), 5u);
    for (std::size_t i = 0; i < creatures.size(); ++i)
        Place(creatures[i], static_cast<float>(i + 1));
    creatures[0]->position = KrVector3{12345.67f, 0.1f, -1234567.0f};
    EXPECT_EQ(Text(m),
              "12345.6699 0.100000001 -1234567 0 0.600000024 0 0.800000012 "
              "2 2.5 -2 0 0.600000024 0 0.800000012 "
              "3 3.5 -3 0 0.600000024 0 0.800000012 "
              "4 4.5 -4 0 0.600000024 0 0.800000012 "
              "5 5.5 -5 0 0.600000024 0 0.800000012 ");
    std::ostringstream member;
    m.SerializeTo(member);
    EXPECT_EQ(member.str(), Text(m));
    CreatureManager empty;
    EXPECT_EQ(Text(empty), "");
}

// Reading puts each creature back by place, its body with it (a body left
// behind would sweep the creature back from where the level put it).
TEST_F(CreaturePlaces, ReadingMovesEachCreatureAndItsBody)
{
    CreatureManager saved;
    MakeLevel(saved);
    std::vector<QVCreature*> before = InTextOrder(saved);
    for (std::size_t i = 0; i < before.size(); ++i)
        Place(before[i], 10.0f * static_cast<float>(i + 1) + 0.123f);
    const std::string text = Text(saved);

    CreatureManager fresh;
    MakeLevel(fresh);
    std::vector<QVCreature*> after = InTextOrder(fresh);
    const KrVector3 start = after[1]->startPosition;
    std::istringstream in(text);
    fresh.SerializeFrom(in);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i]->position, before[i]->position) << i;
        EXPECT_EQ(after[i]->orientation.y, 0.6f) << i;
        EXPECT_EQ(after[i]->orientation.w, 0.8f) << i;
        ASSERT_NE(after[i]->collisionBody, nullptr) << i;
        EXPECT_EQ(after[i]->collisionBody->GetPosition(), before[i]->position) << i;
        EXPECT_EQ(after[i]->collisionBody->GetOrientation().y, 0.6f) << i;
    }
    // Only the place changes: the creature still returns to the level's
    // start when it respawns.
    EXPECT_EQ(after[1]->startPosition, start);
    EXPECT_EQ(Text(fresh), text);
}

// A short text moves the creatures it has whole numbers for; the rest stay
// where the level put them. Numbers past the last creature stay unread.
TEST_F(CreaturePlaces, AShortTextMovesOnlyTheCreaturesItCovers)
{
    struct Case {
        const char* text;
        int moved;
        const char* unread;
    } cases[] = {
        {"", 0, ""},
        {"1 2 3 0 0 0 1 ", 1, ""},
        {"1 2 3 0 0 0 1 4 5 6 0 0 0", 1, ""},
        {"1 2 3 0 0 0 1 4 5 6 0 0 0 x", 1, nullptr},
        {"1 2 3 0 0 0 1 1 2 3 0 0 0 1 1 2 3 0 0 0 1 1 2 3 0 0 0 1 1 2 3 0 0 0 1 9 8", 5, " 9 8"},
    };
    for (const Case& c : cases) {
        CreatureManager m;
        MakeLevel(m);
        std::vector<QVCreature*> creatures = InTextOrder(m);
        std::vector<KrVector3> start;
        for (QVCreature* creature : creatures)
            start.push_back(creature->position);
        std::istringstream in(c.text);
        ReadState(in, m);
        for (std::size_t i = 0; i < creatures.size(); ++i) {
            const bool moved = static_cast<int>(i) < c.moved;
            EXPECT_EQ(creatures[i]->position, moved ? KrVector3(1.0f, 2.0f, 3.0f) : start[i]) << c.text << " " << i;
            EXPECT_EQ(creatures[i]->collisionBody->GetPosition(), creatures[i]->position) << c.text << " " << i;
        }
        in.clear();
        std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (c.unread != nullptr) {
            EXPECT_EQ(rest, c.unread) << c.text;
        }
    }
}

// A place is taken as it was written: the orientation is not normalised
// again (so a game loaded and saved again is written as it was saved). A
// place that is no place (a number not finite, a quaternion of zeros,
// which normalised is NaN) ends the reading there, as a number that does
// not read does; a save holding one is damaged.
TEST_F(CreaturePlaces, PlacesAreTakenAsWrittenAndNoPlaceEndsTheReading)
{
    struct Case {
        const char* text;
        int moved;
        bool written;
    } cases[] = {
        // Normalised again, these four would each change in their last
        // digits.
        {"1 2 3 -0.843461812 0.20484446 -0.0857900679 0.489132881 ", 1, true},
        {"1 2 3 0 0.707106769 0 0.707106829 ", 1, true},
        {"1 2 3 0.100000001 0.200000003 0.300000012 0.927361846 1 2 3 0 0 0 -1 ", 2, true},
        {"1 2 3 0 0 0 0 ", 0, false},
        {"1 2 3 0 0 0 1 1 2 3 -0 0 0 -0 ", 1, false},
        {"1 2 3 0 nan 0 1 ", 0, false},
        {"1 2 3 0 0 0 1 1 2 3 0 0 inf 1 ", 1, false},
        {"nan 2 3 0 0 0 1 ", 0, false},
        {"1 -inf 3 0 0 0 1 ", 0, false},
        {"1 2 3 0 0 0 1 4 5 6 0 0 0", 1, false},
        {"1 2 3 0 0 0 1 x", 1, false},
        {"", 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsCreatureStateText(c.text), c.written) << c.text;
        CreatureManager m;
        MakeLevel(m);
        std::vector<QVCreature*> creatures = InTextOrder(m);
        std::vector<KrRotation> start;
        for (QVCreature* creature : creatures)
            start.push_back(creature->orientation);
        std::istringstream in(c.text);
        ReadState(in, m);
        for (std::size_t i = 0; i < creatures.size(); ++i) {
            const QVCreature* creature = creatures[i];
            EXPECT_TRUE(std::isfinite(creature->orientation.x) && std::isfinite(creature->orientation.w))
                << c.text << " " << i;
            if (static_cast<int>(i) >= c.moved) {
                EXPECT_EQ(creature->orientation, start[i]) << c.text << " " << i;
                EXPECT_NE(creature->position, KrVector3(1.0f, 2.0f, 3.0f)) << c.text << " " << i;
            }
        }
        // The text the game wrote comes back as it was.
        if (c.written && c.moved > 0) {
            const std::string written = Text(m);
            EXPECT_EQ(written.substr(0, std::strlen(c.text)), c.text);
        }
    }
    EXPECT_FALSE(IsCreatureStateText(nullptr));
}

// A creature the BEAST command made is written after the record creatures
// with the command's words; read into a level whose LOADING did not make
// it again it is made again, into one that did that one is placed, and
// either way the text is written again as it was read. Without the words
// the places went by list order to whatever the level held.
TEST_F(CreaturePlaces, ASpawnedCreatureIsWrittenWithItsCommandAndComesBackAsItself)
{
    const auto spawn = [](CreatureManager& m) {
        m.SpawnCreature("Bat", "b9", 7.0f, 7.5f, 7.0f, "null", "creatures\\none", "NULL", "");
    };
    CreatureManager saved;
    MakeLevel(saved);
    spawn(saved);
    std::vector<QVCreature*> creatures = InTextOrder(saved);
    ASSERT_EQ(creatures.size(), 6u);
    for (std::size_t i = 0; i < creatures.size(); ++i)
        Place(creatures[i], static_cast<float>(i + 1));
    const std::string text = Text(saved);
    // The pigeon, the two record bats, the robot TV, the Mac; then the
    // spawned bat, first in its list.
    EXPECT_EQ(text.substr(0, 28), "1 1.5 -1 0 0.600000024 0 0.8");
    const std::string spawned =
        "S \"Bat\" \"b9\" \"null\" \"creatures\\none\" \"NULL\" \"\" 7 7.5 7 2 2.5 -2 0 "
        "0.600000024 0 0.800000012 ";
    ASSERT_GE(text.size(), spawned.size());
    EXPECT_EQ(text.substr(text.size() - spawned.size()), spawned) << text;
    EXPECT_TRUE(IsCreatureStateText(text.c_str()));

    for (const bool madeAgain : {false, true}) {
        SCOPED_TRACE(madeAgain);
        CreatureManager entered;
        MakeLevel(entered);
        if (madeAgain) spawn(entered);
        std::istringstream in(text);
        ReadState(in, entered);
        ASSERT_EQ(entered.count[M::BatList], 3);
        ASSERT_EQ(entered.Spawns().size(), 1u);
        const QVCreature* bat = entered.Spawns()[0].creature;
        EXPECT_EQ(bat->position, KrVector3(2.0f, 2.5f, -2.0f));
        EXPECT_EQ(bat->collisionBody->GetPosition(), bat->position);
        EXPECT_EQ(Text(entered), text);
    }

    // A text of places only (as written before) places the record
    // creatures alone; entries cut or holding a command number that is not
    // finite are no creature text.
    CreatureManager old;
    MakeLevel(old);
    spawn(old);
    const KrVector3 spawnedAt = old.Spawns()[0].creature->position;
    std::istringstream places(text.substr(0, text.size() - spawned.size()));
    ReadState(places, old);
    EXPECT_EQ(old.Spawns()[0].creature->position, spawnedAt);
    EXPECT_EQ(InTextOrder(old)[0]->position, KrVector3(1.0f, 1.5f, -1.0f));
    for (const std::string& damaged :
         std::vector<std::string>{text.substr(0, text.size() - 12), text + "S \"Bat\"",
                                  text.substr(0, text.size() - spawned.size()) +
                                      "S \"Bat\" \"b9\" \"null\" \"m\" \"NULL\" \"\" nan 7.5 7 2 2.5 -2 0 0 0 1 ",
                                  "S \"Bat\" \"b9\" \"null\" \"m\" \"NULL\" \"\" 1 2 3 1 2 3 0 0 0 1 4 5 6 0 0 0 1 "})
        EXPECT_FALSE(IsCreatureStateText(damaged.c_str())) << damaged;
}

// Each level keeps one text, the later store replacing the earlier; a
// level without a text leaves its creatures as they are.
TEST_F(CreaturePlaces, TheStoreKeepsTheLastTextOfEachLevel)
{
    CreatureManager m;
    MakeLevel(m);
    levelCreatureManager = &m;
    std::vector<QVCreature*> creatures = InTextOrder(m);
    for (QVCreature* creature : creatures)
        Place(creature, 1.0f);
    CreatureManager::StoreLevelState();
    for (QVCreature* creature : creatures)
        Place(creature, 2.0f);
    CreatureManager::StoreLevelState();
    EXPECT_EQ(gameCreatureStore.Count(), 1u);
    for (QVCreature* creature : creatures)
        Place(creature, 3.0f);
    CreatureManager::RestoreLevelState();
    for (QVCreature* creature : creatures)
        EXPECT_EQ(creature->position, KrVector3(2.0f, 2.5f, -2.0f));

    GameLevel::Set(2);
    CreatureManager::RestoreLevelState();
    for (QVCreature* creature : creatures)
        EXPECT_EQ(creature->position, KrVector3(2.0f, 2.5f, -2.0f));
    // A level without creatures stores an empty text.
    levelCreatureManager = nullptr;
    CreatureManager::StoreLevelState();
    std::ostringstream save;
    gameCreatureStore.Write(save);
    EXPECT_EQ(save.str().substr(save.str().size() - 9), " O 2 '' X");
}

// The guards: a guard_path record before any PATH record makes nothing,
// after one a GuardPath on its path; guard_post and guard_patrol records
// take their home radius from -U; guard_dog makes nothing. The command
// makes a path guard only beside another one.
TEST_F(CreatureManagerKinds, GuardRecordsMakeTheThreeGuards)
{
    CreatureManager m;
    ReadRecords(m,
                "BEAST guard_path 0 0 0 -Iearly -3null\n"
                "PATH 2\n0 0 0\n10 0 0\n-Nbeat\n"
                "BEAST guard_path 1 0 1 -Iwalker -3null -Nbeat\n"
                "BEAST guard_post 2 0 2 -Ipost -U9\n"
                "BEAST Guard_Patrol 3 0 3 -Ipatrol -Nbeat\n"
                "BEAST guard_dog 4 0 4\n");
    ASSERT_EQ(m.count[M::GuardPathList], 1);
    ASSERT_EQ(m.count[M::GuardPostList], 1);
    ASSERT_EQ(m.count[M::GuardPatrolList], 1);
    for (int list = 0; list < M::PathList; ++list) {
        if (list != M::GuardPathList && list != M::GuardPostList && list != M::GuardPatrolList) {
            EXPECT_EQ(m.count[list], 0) << list;
        }
    }
    auto* walker = dynamic_cast<GuardPath*>(m.creatures[M::GuardPathList].GetHead()->GetItem());
    ASSERT_NE(walker, nullptr);
    EXPECT_STREQ(walker->name, "walker");
    EXPECT_NE(walker->pathFollow.path, nullptr);
    auto* post = dynamic_cast<GuardPost*>(m.creatures[M::GuardPostList].GetHead()->GetItem());
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->homeRadius, 9.0f);
    auto* patrol = dynamic_cast<GuardPatrol*>(m.creatures[M::GuardPatrolList].GetHead()->GetItem());
    ASSERT_NE(patrol, nullptr);
    EXPECT_EQ(patrol->homeRadius, 120.0f);
    EXPECT_NE(patrol->pathFollow.path, nullptr);
    EXPECT_EQ(Tasks(walker), 2);
    EXPECT_EQ(Tasks(post), 2);
    EXPECT_EQ(Tasks(patrol), 2);

    m.SpawnCreature("guard_path", "second", 0, 0, 0, "null", "", "beat", "");
    EXPECT_EQ(m.count[M::GuardPathList], 2);
    CreatureManager empty;
    empty.SpawnCreature("guard_path", "alone", 0, 0, 0, "null", "", "", "");
    EXPECT_EQ(empty.count[M::GuardPathList], 0);
}

}  // namespace
