// The creature manager: the kind names, the BEAST and PATH records read as
// the level load hands them over (from the file's position, the options
// glued to their letters, the next record's token put back), the script
// command BEAST, the path lookup, the loaded-file list, FLEE and the
// teardown.
#include "game/creatures/CreatureManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/VxStdLib.h"
#include "framework/steer/KrObstacle.h"
#include "framework/steer/KrPath.h"
#include "game/base/MapText.h"
#include "game/creatures/CreaturePath.h"
#include "game/creatures/QVObstacle.h"
#include "game/creatures/kinds/GuardPath.h"
#include "game/creatures/kinds/GuardPatrol.h"
#include "game/creatures/kinds/GuardPost.h"
#include "game/creatures/kinds/QVMac.h"
#include "game/creatures/kinds/QVRobotTV.h"
#include "game/creatures/tests/CreatureTestSupport.h"
#include "game/gem/Gem.h"
#include "game/gem/GemVariables.h"
#include "platform/CRuntime.h"

namespace {

namespace fs = std::filesystem;
using M = CreatureManager;

// A map file of the given text, opened in text mode as the game opens it.
class MapFile {
public:
    explicit MapFile(const std::string& text)
        : path_(fs::temp_directory_path() / ("creature-records-" + std::to_string(++serial_) + ".map"))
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

TEST(CreatureManager, RecordsAreReadInFileOrderFromTheTokenTheOptionsLeft)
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
    // The dog's kind arrives later: its record makes nothing yet.
    for (int list = 0; list < M::PathList; ++list)
        EXPECT_EQ(m.count[list], 0) << list;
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

TEST(CreatureManager, TheBeastCommandMakesAnObstacleOfTheModesRadius)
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
    theCreatureManager = m;
    m->flee = 1.25f;
    GameEngine.Loading();
    EXPECT_EQ(m->flee, 3.25f);
    const GEM::Variable* seen = GameEngine.GetVariable(GEM::Grammar::Letters("SeenFlee"));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->Float, 1.25f);
    delete m;
    EXPECT_EQ(theCreatureManager, nullptr);
    // Without a manager FLEE is a plain script variable.
    GameEngine.Loading();
    const GEM::Variable* flee = GameEngine.GetVariable(GEM::Grammar::Letters("FLEE"));
    ASSERT_NE(flee, nullptr);
    EXPECT_EQ(flee->Float, 5.25f);
    GameEngine.Destroy();
    fs::remove(file);
}

// Level 2 of the demo: its patrol path reads back through the manager;
// its dog, whose kind comes later, makes nothing yet.
TEST(CreatureManager, TheDemosLevelTwoPathReadsBack)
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
        EXPECT_EQ(m.count[list], 0) << list;
    }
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
