#include "game/base/QVStatus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "framework/KrForum.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "game/base/QvText.h"

namespace {

char rootName[] = "Root";
char cameraName[] = "camera";

KrForum* MakePlainForum() { return new KrForum; }

std::vector<std::string>& Recorded()
{
    static std::vector<std::string> lines;
    return lines;
}

void Record(const char* text) { Recorded().emplace_back(text); }

class QVStatusTest : public krtest::DisplayTest {
protected:
    vx_actor* root = nullptr;
    KrForumCreator savedCreator = nullptr;

    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_EQ(openStage(), 0);
        platform::headless::ClearFrames();
    }

    // A 3D forum with a root and a camera, as the game has once its forum
    // is built.
    void makeForum()
    {
        savedCreator = krRTForumTable[krRT3dForumId].creator;
        krRTForumTable[krRT3dForumId].creator = &MakePlainForum;
        ASSERT_NE(krRTGetForum(krRT3dForumId), nullptr);
        root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        root->identifier = rootName;
        vx_actor* camera = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
        camera->identifier = cameraName;
        VxActorAdd(root, camera);
        krHostSetRoot(reinterpret_cast<vx_object*>(root));
    }

    void TearDown() override
    {
        Status.SetRecorder(nullptr);
        Recorded().clear();
        Status.Destroy();
        if (root != nullptr) {
            krHostSetRoot(nullptr);
            VxActorFree(root);
        }
        krRTDeleteForums();
        krRTForumTable[krRT3dForumId].creator = savedCreator;
        DisplayTest::TearDown();
    }

    static int children(vx_actor* parent, const char* name)
    {
        int n = 0;
        for (vx_simple_node* node = parent->children.head; node != nullptr; node = node->next)
            if (std::string(reinterpret_cast<vx_actor*>(node)->identifier) == name) ++n;
        return n;
    }

    // The lit pixels of the last frame and whether all lie in the text's
    // row band starting at (0.1, 0.1) of the frame.
    static int litPixels(int& outside)
    {
        const auto f = frames();
        outside = 0;
        if (f.empty()) return -1;
        const auto& image = f.back().image;
        const int left = static_cast<int>(0.1f * image.width), top = static_cast<int>(0.1f * image.height);
        int lit = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                if ((image.pixels[static_cast<std::size_t>(y) * image.width + x] & 0xFFFFFF) == 0) continue;
                ++lit;
                if (x < left || y < top || y >= top + 9) ++outside;
            }
        return lit;
    }
};

TEST_F(QVStatusTest, InitMakesAWhiteShownItemAndReadsTheFont)
{
    Status.Init();
    ASSERT_NE(Status.GetTextItem(), nullptr);
    EXPECT_TRUE(Status.GetTextItem()->IsVisible());
    EXPECT_FLOAT_EQ(Status.GetTextItem()->GetX(), 0.1f);
    EXPECT_FLOAT_EQ(Status.GetTextItem()->GetY(), 0.1f);
    EXPECT_EQ(Status.GetTextItem()->MarqueeColour(), 0xFFFFFFu);
    EXPECT_NE(Status.GetWindow(), nullptr);
    EXPECT_EQ(Status.GetInstance(), platform::ProgramInstance());
    EXPECT_EQ(Status.GetCharWidth(), 7);
    EXPECT_EQ(Status.GetCharHeight(), 16);
    EXPECT_EQ(Status.GetCapitalWidth(), 10);  // 3/2 of 7 for a variable-pitch font
    EXPECT_EQ(Status.GetState(), 1);
}

TEST_F(QVStatusTest, LinesCountOnlyWithAWindowAndNeverBelowZero)
{
    QVStatus line;  // as built statically
    EXPECT_EQ(line.GetState(), 1);
    EXPECT_EQ(line.GetCurLine(), 0);
    line.IncCurLine();  // no window yet
    EXPECT_EQ(line.GetCurLine(), 0);
    line.Init();
    line.DecCurLine();
    EXPECT_EQ(line.GetCurLine(), 0);
    line.IncCurLine();
    line.IncCurLine();
    line.DecCurLine();
    EXPECT_EQ(line.GetCurLine(), 1);
    line.Destroy();
}

TEST_F(QVStatusTest, WithoutAForumNothingIsDrawn)
{
    Status.Print("Reading Startup.Map");  // before Init as at the very start
    Status.Init();
    Status.Print("Reading %s", "Startup.Map");
    EXPECT_TRUE(frames().empty());
    EXPECT_EQ(Status.GetStatusActor(), nullptr);
    EXPECT_EQ(Status.GetState(), 1);
}

TEST_F(QVStatusTest, EachMessageIsPresentedAtOnceOverACleanFrame)
{
    makeForum();
    Status.Init();
    vx_pixelmap* back = krHostBackBuffer();
    VxPixelmapFill(back, 0xFFFF);  // left-overs that the line clears
    Status.Print("Loading %d", 7);
    ASSERT_EQ(frames().size(), 1u);  // presented without a scheduler pass
    int outside = 0;
    EXPECT_GT(litPixels(outside), 10);
    EXPECT_EQ(outside, 0);
    EXPECT_STREQ(Status.GetTextItem()->GetText(), "Loading 7");
    EXPECT_EQ(frames().back().image.pixels[0] & 0xFFFFFF, 0u);

    // One "Status Root" under the forum's root, made once and reused.
    EXPECT_EQ(Status.GetState(), 2);
    ASSERT_NE(Status.GetStatusActor(), nullptr);
    EXPECT_EQ(Status.GetCamera(), root->children.head != nullptr ? VxActorSearch(root, "camera") : nullptr);
    EXPECT_NE(Status.GetCamera(), nullptr);
    Status.Print(1, 2, "ERROR: %s", "again");
    Status.Print("Warning: third");
    EXPECT_EQ(children(root, "Status Root"), 1);
    EXPECT_EQ(frames().size(), 3u);
    EXPECT_STREQ(Status.GetTextItem()->GetText(), "Warning: third");

    // Cleared: the item hides and the frame is empty; the next message shows.
    Status.IncCurLine();
    Status.ClearWindow();
    EXPECT_EQ(Status.GetCurLine(), 0);
    EXPECT_FALSE(Status.GetTextItem()->IsVisible());
    ASSERT_EQ(frames().size(), 4u);
    EXPECT_EQ(litPixels(outside), 0);
    Status.Print("Loading level 2");
    EXPECT_TRUE(Status.GetTextItem()->IsVisible());
    EXPECT_GT(litPixels(outside), 10);

    // Destroy takes the actor out; a new Init makes one again on first use.
    Status.Destroy();
    EXPECT_EQ(children(root, "Status Root"), 0);
    EXPECT_EQ(Status.GetState(), 1);
    Status.Init();
    Status.Print("back");
    EXPECT_EQ(children(root, "Status Root"), 1);
}

TEST_F(QVStatusTest, MessagesUpTo255CharactersAreWholeAndLongerOnesCut)
{
    makeForum();
    Status.Init();
    const std::string exact(255, 'a');
    Status.Print("%s", exact.c_str());
    EXPECT_EQ(std::string(Status.GetTextItem()->GetText()), exact);

    // A long file name no longer runs past the message buffer.
    const std::string name(1000, 'f');
    Status.Print("Error opening Map file %s.", name.c_str());
    const std::string want = ("Error opening Map file " + name).substr(0, 255);
    EXPECT_EQ(std::string(Status.GetTextItem()->GetText()), want);
    Status.Print(0, 0, "%s%s", exact.c_str(), "tail");
    EXPECT_EQ(std::string(Status.GetTextItem()->GetText()), exact);
}

// A level table's name made of bytes a terminal would take for commands:
// the line shows it as the message box and standard error write it, the
// frame the same as that of the printable message itself.
TEST_F(QVStatusTest, ANameOfBytesThatCannotBePrintedIsDrawnInItsPrintableForm)
{
    // Wide enough for the whole message.
    closeStage();
    useRecord(640, 48, 16, "WINDOWED");
    ASSERT_EQ(openStage(), 0);
    makeForum();
    Status.Init();
    const std::string shown = "Error opening Map file \\x01\\x1B[31m\\xFF.";
    Status.Print("%s", shown.c_str());
    ASSERT_EQ(frames().size(), 1u);
    const std::vector<std::uint32_t> printable = frames().back().image.pixels;
    Status.Print("Error opening Map file %s.", "\x01\x1b[31m\xff");
    ASSERT_EQ(frames().size(), 2u);
    EXPECT_EQ(std::string(Status.GetTextItem()->GetText()), shown);
    EXPECT_TRUE(frames().back().image.pixels == printable) << "the frame differs from the printable message's";
}

TEST_F(QVStatusTest, ManyMessagesKeepOneDrawTask)
{
    makeForum();
    Status.Init();
    for (int i = 0; i < 50; ++i)
        Status.Print("Initializing %d", i);
    int tasks = 0;
    for (const KrSchedItem* task = krThePresentationPhase->next; task != nullptr; task = task->next)
        if (task->tag == Status.GetTextItem()) ++tasks;
    EXPECT_EQ(tasks, 1);
}

TEST_F(QVStatusTest, ARecorderReceivesEveryMessageInsteadOfTheDrawing)
{
    makeForum();
    Status.Init();
    EXPECT_FALSE(Status.Recording());
    Status.SetRecorder(&Record);
    EXPECT_TRUE(Status.Recording());
    const std::string name(1000, 'f');
    Status.Print("Loading %d", 7);
    Status.Print(1, 2, "ERROR: %s", "again");
    Status.Print("Error opening Map file %s.", name.c_str());
    const std::vector<std::string> want{"Loading 7", "ERROR: again",
                                        ("Error opening Map file " + name).substr(0, QVStatus::MaxMessage)};
    EXPECT_EQ(Recorded(), want);
    EXPECT_TRUE(frames().empty());
    EXPECT_EQ(Status.GetState(), 1);

    // Init and Destroy leave the recorder; null draws again.
    Status.Destroy();
    Status.Init();
    EXPECT_TRUE(Status.Recording());
    Status.Print("still recorded");
    EXPECT_EQ(Recorded().back(), "still recorded");
    EXPECT_TRUE(frames().empty());
    Status.SetRecorder(nullptr);
    EXPECT_FALSE(Status.Recording());
    Status.Print("drawn");
    EXPECT_EQ(frames().size(), 1u);
    EXPECT_STREQ(Status.GetTextItem()->GetText(), "drawn");
    EXPECT_EQ(Recorded().size(), 4u);
}

}  // namespace
