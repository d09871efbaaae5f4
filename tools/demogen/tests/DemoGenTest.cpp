#include "tools/demogen/DemoGen.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/VxEngine.h"
#include "engine/objdb/VxObjDb.h"
#include "tools/demogen/KitLevels.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class DemoGen : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override
    {
        ASSERT_EQ(VxFwBegin(), VX_OK);
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
        dir = fs::temp_directory_path() / ("demogen-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override
    {
        VxObjDbEnd();
        VxFwEnd();
        fs::remove_all(dir);
    }
    // The demo's root, or the test level kit's.
    std::string Generate(const char* name, bool kit = false)
    {
        std::string error;
        const std::string root = (dir / name).string();
        EXPECT_TRUE(kit ? KitGenerate(root, error) : DemoGenerate(root, error)) << error;
        EXPECT_TRUE(kit ? KitSelfCheck(root, error) : DemoSelfCheck(root, error)) << error;
        return root;
    }
};

// Two runs write the same files byte for byte, and a second run over an
// old tree leaves no stale file behind.
TEST_F(DemoGen, TwoRunsWriteTheSameBytes)
{
    const std::string first = Generate("first");
    const std::string second = Generate("second");
    std::ofstream(fs::path(second) / "data" / "stale.map") << "left over";
    Generate("second");
    const std::string manifest = DemoManifest(first);
    ASSERT_FALSE(manifest.empty());
    EXPECT_EQ(manifest, DemoManifest(second));
    for (const auto& entry : fs::recursive_directory_iterator(first)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = entry.path().lexically_relative(first);
        EXPECT_EQ(ReadAll(entry.path()), ReadAll(fs::path(second) / relative)) << relative;
    }
}

// The committed manifest holds every file's hash: a change to the demo is
// a change to that file. DEMOGEN_MANIFEST_UPDATE rewrites it.
TEST_F(DemoGen, TreeMatchesTheCommittedManifest)
{
    const std::string manifest = DemoManifest(Generate("tree"));
    const fs::path committed = fs::path(QEL_SOURCE_DIR) / "tools" / "demogen" / "demo.manifest";
    if (std::getenv("DEMOGEN_MANIFEST_UPDATE")) std::ofstream(committed, std::ios::binary) << manifest;
    EXPECT_EQ(ReadAll(committed), manifest) << "run the test with DEMOGEN_MANIFEST_UPDATE=1 after a reviewed change";
}

// The self-check finds a file that does not read back.
TEST_F(DemoGen, SelfCheckRejectsADamagedTree)
{
    struct Damage {
        const char* file;
        const char* bytes;
    };
    const Damage cases[] = {
        {"data/startup.map", "COLORSTARTUP\nSCENEMANAGER\nmenu.map\nDISPLAYMODE\nResolution: 640, 480\n"},
        {"data/winstd.pal", "not a datafile"},
        {"media/sounds/click.wav", "RIFF\4\0\0\0WAVE"},
        {"media/menu.mat", "not a datafile"},
        {"media/menu.mod", "not a datafile"},
        {"media/menu.act", "not a datafile"},
        {"media/demo2.mat", "not a datafile"},
        {"media/demo2.mod", "not a datafile"},
        {"media/demo2.act", "not a datafile"},
        {"data/menu.map", "FIXELEM\nScene: materials,..\\media\\menu.mat\n"},
        {"data/demo2.map", "CAMERAPROP\nPosition: -5, 1.5, 0\n"},
        {"data/StartUp.GEM", "WHEN LOADING\nBEGIN\n  TEXTTIME 4\nEND\n"},
        {"data/menu.GEM", "WHEN LOADING BEGIN SAY BEGIN\nno end line\n"},
        {"data/demo2.GEM", "WHEN LOADING\nBEGIN\n  PASSDOWN\nEND\n"},
        {"media/Menus/new2.pix", "not a datafile"},
        {"data/LeftArrow.pix", "not a datafile"},
        {"media/intro.pal", "not a datafile"},
        {"media/dummy.bld", "not a datafile"},
        {"data/demo2.sdf", "SND_door ..\\media\\sounds\\door.wav\n"},
        {"media/sounds/dying.wav", "RIFF\4\0\0\0WAVE"},
        {"media/Objects/key.act", "not a datafile"},
        {"media/Objects/gem.mod", "not a datafile"},
        {"media/door_slide.3da", "PELORA_3DA_A_001\nframecount 2\nnodecount 1\n"},
        {"media/lift_rise.3da", "PELORA_3DA_A_001\nframecount 24\nnodecount 1\n"},
        {"media/demo2.lit", "QVLITV101\n1\n"},
        {"data/sparkle.pef", "version1.1 sparkle\n"},
        {"media/creatures/dog.dat", "not a datafile"},
        {"media/creatures/dog.pix", "not a datafile"},
        {"media/creatures/dog.act", "not a datafile"},
    };
    for (const Damage& d : cases) {
        const std::string root = Generate(fs::path(d.file).filename().c_str());
        std::ofstream(fs::path(root) / d.file, std::ios::binary | std::ios::trunc) << d.bytes;
        std::string error;
        EXPECT_FALSE(DemoSelfCheck(root, error)) << d.file;
        EXPECT_FALSE(error.empty()) << d.file;
    }
}

// Level 2's DEVICE records are read back word by word as the level load
// reads them: the door's and the lift's, each with its one action, its
// loop keyword, its 3DA file (which must be there) and its moving sound.
TEST_F(DemoGen, SelfCheckReadsTheDeviceRecords)
{
    struct Edit {
        const char* from;
        const char* to;
        bool good;
    };
    const Edit edits[] = {
        {"DEVICE lift", "device lift", true},  // the keyword in any case
        {"DEVICE lift", "DEVICES lift", true},
        {"action rise LOOP", "action rise PING", false},
        {"lift_rise.3da", "lift_rose.3da", false},  // a file the generator did not write
        {"DEVICE lift\n", "", false},               // its action clause goes to the door
        {"action slide", "ACTION slide", false},    // the clause is read in lower case only
        {"\nMOVINGSOUND SND_door", "", false},
        {"DEVICE door", "DEVICE gate", false},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(std::string(e.from) + " -> " + e.to);
        const std::string root = Generate("devices");
        const fs::path map = fs::path(root) / "data" / "demo2.map";
        std::string text = ReadAll(map);
        const std::size_t at = text.find(e.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(e.from), e.to);
        std::ofstream(map, std::ios::binary | std::ios::trunc) << text;
        std::string error;
        EXPECT_EQ(DemoSelfCheck(root, error), e.good) << error;
        if (!e.good) {
            EXPECT_NE(error.find("DEVICE"), std::string::npos) << error;
        }
    }
}

// Level 2's PATH and BEAST records are read back as the creature manager
// reads them: each edit of the map file leaves everything else readable
// and breaks only the dog or its path.
TEST_F(DemoGen, SelfCheckReadsTheCreatureRecords)
{
    struct Edit {
        const char* from;
        const char* to;
    };
    const Edit edits[] = {
        {"PATH 4", "PATHS 4"},                // no path: the dog names none read before it
        {"-Npatrol_b -W4", "-Npatrol_b -O"},  // an open path
        {"BEAST dog", "BEAST rat"},           // another kind
        {" -3null", ""},                      // the walker would look for creatures\dog.3da
        {"-Irex", "-IDog"},                   // a name the world reads as damaging
        {"-Mcreatures\\dog", "-Mcreatures\\cat"},
        {"\n12 0 6\n", "\n15 0 6\n"},  // a patrol corner against the wall
    };
    for (const Edit& e : edits) {
        const std::string root = Generate("creatures");
        const fs::path map = fs::path(root) / "data" / "demo2.map";
        std::string text = ReadAll(map);
        const std::size_t at = text.find(e.from);
        ASSERT_NE(at, std::string::npos) << e.from;
        text.replace(at, std::strlen(e.from), e.to);
        std::ofstream(map, std::ios::binary | std::ios::trunc) << text;
        std::string error;
        EXPECT_FALSE(DemoSelfCheck(root, error)) << e.from;
        EXPECT_NE(error.find("creature"), std::string::npos) << e.from << ": " << error;
    }
}

// The test level kit's root: written the same way twice, its own level
// table and levels and none of the demo's.
TEST_F(DemoGen, KitTwoRunsWriteTheSameBytes)
{
    const std::string first = Generate("first", true);
    const std::string second = Generate("second", true);
    const std::string manifest = DemoManifest(first);
    ASSERT_FALSE(manifest.empty());
    EXPECT_EQ(manifest, DemoManifest(second));
    // The kit's own level table and levels; none of the demo's.
    EXPECT_NE(manifest.find(" data/kit2.map\n"), std::string::npos);
    EXPECT_NE(manifest.find(" media/kit2.act\n"), std::string::npos);
    EXPECT_EQ(manifest.find("demo2"), std::string::npos);
    EXPECT_EQ(manifest.find("menu.map"), std::string::npos);
}

// The kit's committed manifest likewise (kit.manifest, rewritten by the same
// variable).
TEST_F(DemoGen, KitTreeMatchesTheCommittedManifest)
{
    const std::string manifest = DemoManifest(Generate("tree", true));
    const fs::path committed = fs::path(QEL_SOURCE_DIR) / "tools" / "demogen" / "kit.manifest";
    if (std::getenv("DEMOGEN_MANIFEST_UPDATE")) std::ofstream(committed, std::ios::binary) << manifest;
    EXPECT_EQ(ReadAll(committed), manifest) << "run the test with DEMOGEN_MANIFEST_UPDATE=1 after a reviewed change";
}

// The kit's self-check finds what does not read back: a damaged file, or
// an edit of the first place the text stands in a file (in the actor
// files, the actor's own name, before its model's), among them a level
// without its ghost wall or its damaging floor and a stray ghost or wave.
TEST_F(DemoGen, KitSelfCheckRejectsADamagedOrMisnamedTree)
{
    struct Damage {
        const char* file;
        const char* from;  // null: the file's bytes become `to`
        const char* to;
        const char* error;  // a part of the message
    };
    const Damage cases[] = {
        {"data/startup.map", "kit2.map\n", "", "level table"},
        {"media/kit1.mod", nullptr, "not a datafile", "level 1 scene"},
        {"media/kit2.mat", nullptr, "not a datafile", "level 2 scene"},
        {"media/kit2.act", nullptr, "not a datafile", "level 2 scene"},
        {"data/kit1.map", "Position: 0, 2, 0", "Position: 0, 1, 0", "CAMERAPROP"},
        {"data/kit2.map", "-20, -50, -20", "-20, -5, -20", "CNTRLPAN"},
        {"data/kit2.map", "kit2.act", "kit1.act", "FIXELEM"},
        {"data/kit2.GEM", "PASSDOWN\nEND", "PASSDOWN\n", "kit2.GEM"},
        {"media/kit2.act", "Ghost_wall", "ghost_wall", "name rules"},
        {"media/kit2.act", "Damage_floor", "damage_floor", "name rules"},
        {"media/kit2.act", "low_ceiling", "low_ceilinG", "name rules"},
        {"media/kit1.act", "plain_room", "plain_rooD", "name rules"},
        // Capital W and V make wave models.
        {"media/kit1.act", "plain_room", "plain_rooW", "name rules"},
        {"media/kit2.act", "low_ceiling", "low_ceilinV", "name rules"},
        {"media/kit2.act", "Ghost_wall", "Ghost_Wall", "name rules"},
        {"data/startup.map", "kit3.map\n", "", "level table"},
        {"media/kit3.act", "Fence", "fence", "an actor"},
        {"media/kit3.act", "5 15 .002", "5 15 .003", "a light"},
        {"media/flares.pct", nullptr, "not a datafile", "lens flare files"},
        {"media/flare.brm", nullptr, "not a datafile", "lens flare files"},
        {"media/flare.brg", nullptr, "not a datafile", "lens flare files"},
        // The lift's animation in each 3DA form.
        {"media/lift_rise_a.3da", "lift_deck", "lift_Deck", "animation files"},
        {"media/lift_rise_old.3da", "framecount 24", "framecount 25", "animation files"},
        {"media/lift_rise_b.3da", nullptr, "PELORA_3DA_B_001\n", "animation files"},
        // The key level: its key's trap, and the master objects' media.
        {"data/kit5.GEM", "WHEN USE key", "WHEN USE gem", "kit5.GEM"},
        {"media/Objects/key.mod", nullptr, "not a datafile", "key's media"},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(std::string(d.file) + ": " + (d.from ? d.from : d.to));
        const std::string root = Generate("damaged", true);
        const fs::path file = fs::path(root) / d.file;
        std::string bytes = d.to;
        if (d.from) {
            bytes = ReadAll(file);
            const std::size_t at = bytes.find(d.from);
            ASSERT_NE(at, std::string::npos);
            bytes.replace(at, std::strlen(d.from), d.to);
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        std::string error;
        EXPECT_FALSE(KitSelfCheck(root, error));
        EXPECT_NE(error.find(d.error), std::string::npos) << error;
    }
}

}  // namespace
