/*
 * Tests the title layer. krTitleOpen builds the scheduler with its six standard phases, the event
 * table, the window class and window, the stage and the boot scene; krTitleRun drives passes and
 * window messages until quit; krTitleClose tears it all down. The fixture points the title at a
 * headless back-end, logging service stubs and a logging boot scene, so each test can assert the
 * order of calls through the shared log(). open() allocates theTitle before krTitleOpen, and
 * TearDown closes any title still open, unregisters the window class and drains the message queue
 * so the next test can open again. Recorder tasks in the actor, camera and end-frame phases mark
 * each pass, and the end-frame one forces a quit after g_passLimit passes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/VxDiag.h"
#include "framework/KrEventTable.h"
#include "framework/KrForum.h"
#include "framework/KrLoad.h"
#include "framework/KrMemory.h"
#include "framework/KrScene.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/display/KrStage.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/tests/KrTestSupport.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"

// Whole pointers where the record holds pointers, on every build.
static_assert(sizeof(KrTitleEnv::scheduler) == sizeof(void*));
static_assert(sizeof(KrTitleEnv::eventMgr) == sizeof(void*));
static_assert(sizeof(KrTitleEnv::platformData) == sizeof(void*));
static_assert(sizeof(KrTitleEnv::applicationData) == sizeof(void*));
static_assert(sizeof(KrTitleOpenArgs::instance) == sizeof(void*));
static_assert(sizeof(KrTitleOpenArgs::eventTable) == sizeof(void*));
static_assert(sizeof(KrTitleOpenArgs::initCallback) == sizeof(void*));
// The count and version fields stay four bytes on every build, unlike the pointer fields.
static_assert(sizeof(KrTitleOpenArgs::eventCount) == 4 && sizeof(KrTitleOpenArgs::version) == 4);

namespace {

// A private message number above WM_USER, routed to onTestMessage by kTable; the next number up is
// used by the handler the latch test adds.
constexpr win32::UINT kTestMessage = win32::WM_USER + 1;

// Shared call log: each service stub, task and handler appends one word, and the tests compare the
// whole sequence.
std::vector<std::string>& log()
{
    static std::vector<std::string> entries;
    return entries;
}

// Returned by the installDirectory service; SetUp resets it to "Not Found", which the data-path
// cases expect to leave dataPath as the bare "qel.pp".
std::string g_installDirectory;
int g_passes = 0;
// Number of passes after which endOfFrame sets quit, so a test that never quits still ends.
int g_passLimit = 200;
// Set if an end of frame runs while quit is already 1, meaning a pass ran after the quit flag was
// set.
bool g_quitTooLate = false;

std::string installDirectory() { return g_installDirectory; }
// SetUp gives &g_passes as the script engine, so the title must pass that pointer through
// unchanged.
void scriptUpdate(void* engine)
{
    EXPECT_EQ(engine, &g_passes);
    log().push_back("script");
}
void loadStartupScript() { log().push_back("load-script"); }
void resetScripts() { log().push_back("reset-scripts"); }
// The title must hand over the address of the host's back buffer.
void openImages(vx_pixelmap** backBuffer)
{
    EXPECT_NE(backBuffer, nullptr);
    if (backBuffer) {
        EXPECT_EQ(*backBuffer, krHostBackBuffer());
    }
    log().push_back("open-images");
}
void drawImages() { log().push_back("images"); }
bool g_stageAtImagesClose = false;
void closeImages()
{
    // The scenes are gone already.
    EXPECT_EQ(KrScene::getGlobalScene(), nullptr);
    // Recorded for the close test, which expects the stage still to exist when the images close.
    g_stageAtImagesClose = theStage != nullptr;
    log().push_back("close-images");
}

// A pass counter in the end-of-frame phase that also ends a run that went
// on too long (a test that failed to quit).
void endOfFrame(void*)
{
    ++g_passes;
    log().push_back("end-frame");
    // Checked before the limit is applied, so the flag only catches quits set elsewhere.
    if (theTitle->quit == 1) g_quitTooLate = true;
    if (g_passes >= g_passLimit) theTitle->quit = 1;
}
void actorTask(void*) { log().push_back("actor"); }
void cameraTask(void*) { log().push_back("camera"); }

// Logs the message's wParam, so posting 1 and then 2 logs msg1 and msg2.
int onTestMessage(std::uint32_t, KrEventRecord* record, void*)
{
    log().push_back("msg" + std::to_string(record->wParam));
    return 0;
}
// Ends the run; the close-request and destroyed-window tests depend on this handler setting quit.
int onDestroy(std::uint32_t, KrEventRecord*, void*)
{
    log().push_back("destroy");
    theTitle->quit = 1;
    return 0;
}

// Maps WM_DESTROY and the test message to their handlers; eventCount in SetUp must match its two
// entries.
const KrEventEntry kTable[] = {
    {win32::WM_DESTROY, onDestroy, nullptr, 2},
    {kTestMessage, onTestMessage, nullptr, 2},
};

// A boot scene that says when it goes, and checks that the event table
// went before it and the stage goes after it.
class LoggingScene : public KrScene {
public:
    ~LoggingScene() override
    {
        EXPECT_NE(theTitle, nullptr);
        if (theTitle) {
            EXPECT_EQ(theTitle->eventMgr, nullptr);
        }
        EXPECT_NE(theStage, nullptr);
        log().push_back("scene");
    }
};
// Installed as the boot-scene creator in SetUp, so the title builds a LoggingScene.
KrScene* createLoggingScene() { return new LoggingScene; }

// Logged as "init", the first step the open test expects; it returns a zeroed 16-byte block from
// krCalloc.
void* initCallback()
{
    log().push_back("init");
    return krCalloc(1, 16);
}

class KrTitleTest : public ::testing::Test {
protected:
    // Its address goes to krHostSetDisplayRecord, so it must live as long as the test; TearDown
    // clears that pointer.
    KrDisplayRecord record{};
    KrTitleOpenArgs args{};

    void SetUp() override
    {
        log().clear();
        g_passes = 0;
        g_passLimit = 200;
        g_quitTooLate = false;
        g_installDirectory = "Not Found";
        // Resets the headless back-end, then registers the strings the title reads by number: the
        // class name, the window title and the data file name that the open test expects in
        // platformData.
        platform::headless::Reset();
        platform::RegisterString(1, "KrTitleT");
        platform::RegisterString(2, "Title Test");
        platform::RegisterString(3, "qel.pp");
        record.width = 64;
        record.height = 48;
        record.bitDepth = 16;
        std::strcpy(record.path, QEL_SOURCE_DIR "/framework/tests/data");
        std::strcpy(record.device, "headless");
        std::strcpy(record.screenMode, "WINDOWED");
        krHostSetDisplayRecord(&record);
        KrTitleServices services{};
        services.installDirectory = installDirectory;
        services.loadStartupScript = loadStartupScript;
        services.scriptUpdate = scriptUpdate;
        services.scriptEngine = &g_passes;
        services.resetScripts = resetScripts;
        services.openImages = openImages;
        services.drawImages = drawImages;
        services.closeImages = closeImages;
        krTitleSetServices(&services);
        // Replaces the boot-scene creator; TearDown restores the table with krResetClassCreators.
        krClassCreators[KrClass_BootScene].createScene = createLoggingScene;
        args.instance = platform::ProgramInstance();
        args.showCommand = win32::SW_SHOW;
        args.eventTable = kTable;
        args.eventCount = 2;
        args.initCallback = initCallback;
        // Must equal KrTitleVersion; other versions are refused, as the first test shows.
        args.version = KrTitleVersion;
    }

    void TearDown() override
    {
        // Closes only if a test left a title open; a close with no title traces a stop, as the
        // last test shows.
        if (theTitle) krTitleClose();
        krTitleSetServices(nullptr);
        krTitleSetTestServices(nullptr);
        krResetClassCreators();
        krHostSetDisplayRecord(nullptr);
        VxDiagHandlerSet(nullptr);
        // Frees the class name so the next open can register it again, and discards leftover
        // messages so they do not reach the next test.
        win32::UnregisterClassA("KrTitleT", platform::ProgramInstance());
        win32::MSG msg;
        while (win32::PeekMessageA(&msg, nullptr, 0, 0, win32::PM_REMOVE)) {}
        // Restores the title string that the long-title test replaced.
        platform::RegisterString(2, "Title Test");
        platform::headless::Reset();
    }

    // Allocates the title record as the entry does and opens it.
    win32::BOOL open()
    {
        theTitle = static_cast<KrTitleEnv*>(krCalloc(1, sizeof(KrTitleEnv)));
        const win32::BOOL opened = krTitleOpen(KrTitleVersion, &args);
        // A display failure the host reported (a missing renderer module,
        // say) posted a quit; the tests here watch the loop, not the display.
        win32::MSG msg;
        while (win32::PeekMessageA(&msg, nullptr, 0, 0, win32::PM_REMOVE))
            if (msg.message != win32::WM_QUIT) win32::DispatchMessageA(&msg);
        return opened;
    }

    // nullptr when there is no stage, for example after a close or a failed registration.
    static win32::HWND window() { return theStage ? static_cast<KrWindowStage*>(theStage)->window : nullptr; }

    // Runs passes until the queue stays empty.
    static void insertRecorders()
    {
        // Each recorder runs on every pass from the first; the end-of-frame one counts the passes
        // and caps the run.
        theTitle->scheduler->insertFunc(krTheActorPhase, actorTask, nullptr, nullptr, 1, 1, nullptr);
        theTitle->scheduler->insertFunc(krTheCameraPhase, cameraTask, nullptr, nullptr, 1, 1, nullptr);
        theTitle->scheduler->insertFunc(krTheEndFramePhase, endOfFrame, nullptr, nullptr, 1, 1, nullptr);
    }
};

TEST_F(KrTitleTest, AnotherVersionIsRefusedWithoutTouchingAnything)
{
    // A local record, so a refused open can be checked to have touched nothing; theTitle is reset
    // to nullptr so TearDown does not close it.
    KrTitleEnv title{};
    theTitle = &title;
    for (int version : {0, 4, 6}) {
        args.version = version;
        EXPECT_FALSE(krTitleOpen(version, &args)) << version;
    }
    EXPECT_EQ(title.scheduler, nullptr);
    EXPECT_EQ(title.platformData, nullptr);
    EXPECT_TRUE(log().empty());
    theTitle = nullptr;
}

TEST_F(KrTitleTest, OpenBuildsTheFrameInOrder)
{
    ASSERT_TRUE(open());
    ASSERT_NE(theTitle, nullptr);
    const KrPlatformData* pd = theTitle->platformData;
    ASSERT_NE(pd, nullptr);
    EXPECT_STREQ(pd->className, "KrTitleT");
    EXPECT_STREQ(pd->title, "Title Test");
    EXPECT_STREQ(pd->dataPath, "qel.pp");
    EXPECT_EQ(pd->style, 0x82CD0000u);
    // The platform size is 320 by 240 even though the display record asks for 64 by 48.
    EXPECT_EQ(pd->width, 320);
    EXPECT_EQ(pd->height, 240);
    EXPECT_EQ(pd->keyboardManager, 0);
    EXPECT_EQ(theTitle->quit, 0);
    EXPECT_EQ(theTitle->pause, 0);
    ASSERT_NE(theTitle->scheduler, nullptr);
    EXPECT_EQ(theTitle->scheduler->phaseCount(), 6u);
    ASSERT_NE(theTitle->eventMgr, nullptr);
    EXPECT_NE(theTitle->eventMgr->findNode(kTestMessage), nullptr);
    EXPECT_NE(theTitle->applicationData, nullptr);
    ASSERT_NE(theStage, nullptr);
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(win32::IsWindowVisible(window()));
    win32::WNDCLASSA wc{};
    ASSERT_TRUE(win32::GetClassInfoA(platform::ProgramInstance(), "KrTitleT", &wc));
    EXPECT_EQ(wc.lpfnWndProc, krTitleWindowProc);
    EXPECT_EQ(wc.cbWndExtra, 4);
    EXPECT_EQ(wc.style, win32::CS_OWNDC | win32::CS_HREDRAW | win32::CS_VREDRAW);
    EXPECT_NE(KrScene::getGlobalScene(), nullptr);
    // init runs before the images open, and the startup script loads last.
    const std::vector<std::string> want = {"init", "open-images", "load-script"};
    EXPECT_EQ(log(), want);
    // The script update is the actor phase's first task.
    KrSchedPhase* actor = krTheActorPhase;
    ASSERT_NE(actor->next, nullptr);
    EXPECT_EQ(actor->next->callback, scriptUpdate);
}

struct PathCase {
    std::string install;
    std::string want;
};

TEST_F(KrTitleTest, TheDataPathTakesTheInstallPathOnlyWhenItFits)
{
    // 256 minus the terminator minus the six characters of "qel.pp" leaves 249, so a 249-character
    // install path plus the name fills a 256-byte buffer exactly; one character more, or 600
    // characters, falls back to the bare name.
    const std::string longest(256 - 1 - 6, 'a');  // exactly fills the buffer with "qel.pp"
    const PathCase cases[] = {
        {"Not Found", "qel.pp"},   {"/opt/qel\\", "/opt/qel\\qel.pp"}, {longest, longest + "qel.pp"},
        {longest + "b", "qel.pp"}, {std::string(600, 'x'), "qel.pp"},
    };
    for (const PathCase& c : cases) {
        g_installDirectory = c.install;
        // A capture for each round collects whatever the open traces and turns any stop into a
        // count.
        krtest::TraceCapture trace;
        ASSERT_TRUE(open());
        EXPECT_EQ(std::string(theTitle->platformData->dataPath), c.want) << c.install.size();
        krTitleClose();
        win32::UnregisterClassA("KrTitleT", platform::ProgramInstance());
    }
}

TEST_F(KrTitleTest, ALongWindowTitleIsCutToFortyCharacters)
{
    platform::RegisterString(2, std::string(50, 'T'));
    ASSERT_TRUE(open());
    EXPECT_EQ(std::string(theTitle->platformData->title), std::string(40, 'T'));
}

TEST_F(KrTitleTest, AClassThatCannotBeRegisteredFailsTheOpenWithAMessage)
{
    win32::WNDCLASSA wc{};
    wc.lpfnWndProc = win32::DefWindowProcA;
    wc.lpszClassName = "KrTitleT";
    // The class is registered first with another procedure, so the title's own registration fails.
    ASSERT_TRUE(win32::RegisterClassA(&wc));
    ASSERT_FALSE(open());
    const auto boxes = platform::headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not register window class");
    EXPECT_EQ(boxes[0].caption, "ERROR");
    // No stage is made once the registration has failed.
    EXPECT_EQ(theStage, nullptr);
    // What was made before the registration stays for the caller.
    EXPECT_NE(theTitle->scheduler, nullptr);
    krTitleClose();
    // The class was not the title's to unregister.
    win32::WNDCLASSA kept{};
    ASSERT_TRUE(win32::GetClassInfoA(platform::ProgramInstance(), "KrTitleT", &kept));
    EXPECT_EQ(kept.lpfnWndProc, win32::DefWindowProcA);
}

// Each close leaves what the next open needs: the window class free to be
// registered again, no forum holding actors of the engine the stage ended,
// and no forum root left in the display host.
TEST_F(KrTitleTest, ATitleOpensAgainAfterItClosedWithAFreshForum)
{
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(open());
        EXPECT_TRUE(platform::headless::MessageBoxes().empty());
        // open creates the 3d forum, and the forum's root must be published to the display host
        // under the "Root" word.
        auto* forum = dynamic_cast<Kr3dForum*>(krRTGetForum(krRT3dForumId));
        ASSERT_NE(forum, nullptr);
        KrHostState state{};
        krHostGetState(&state);
        EXPECT_EQ(state.word[krHostWordNumber("Root")], reinterpret_cast<KrHostWord>(forum->root));
        EXPECT_EQ(krTitleClose(), 1);
        win32::WNDCLASSA wc{};
        EXPECT_FALSE(win32::GetClassInfoA(platform::ProgramInstance(), "KrTitleT", &wc));
        // After close, the forum table slot, the existing-forum lookup and the host's Root word
        // are all cleared, so the second round gets a fresh forum.
        EXPECT_EQ(krRTForumTable[krRT3dForumId].instance, nullptr);
        EXPECT_EQ(kr3dExistingForum(), nullptr);
        krHostGetState(&state);
        EXPECT_EQ(state.word[krHostWordNumber("Root")], 0u);
    }
}

TEST_F(KrTitleTest, PassesRunThePhasesInOrderAndMessagesComeBeforeFrames)
{
    ASSERT_TRUE(open());
    insertRecorders();
    // The first pass posts two messages; both are handled before the next
    // pass, one per turn. A WM_QUIT carrying 7 still makes the run return 0.
    theTitle->scheduler->insertFunc(
        krTheCameraPhase,
        [](void*) {
            // Runs during the first pass while g_passes is still 0, because endOfFrame counts
            // later in the same pass.
            if (g_passes == 0) {
                win32::HWND w = static_cast<KrWindowStage*>(theStage)->window;
                win32::PostMessageA(w, kTestMessage, 1, 0);
                win32::PostMessageA(w, kTestMessage, 2, 0);
            }
            // Posted during the third pass, when g_passes is 2; the loop sees it after that pass,
            // so exactly three passes run.
            if (g_passes == 2) win32::PostQuitMessage(7);
        },
        nullptr, nullptr, 1, 1, nullptr);
    // Drops the entries logged during open, so the log holds only the run.
    log().clear();
    EXPECT_EQ(krTitleRun(), 0);
    // One pass as logged: the script update, the actor and camera recorders, the image draw
    // service and the end-of-frame counter.
    const std::vector<std::string> pass = {"script", "actor", "camera", "images", "end-frame"};
    std::vector<std::string> want;
    want.insert(want.end(), pass.begin(), pass.end());
    want.push_back("msg1");
    want.push_back("msg2");
    want.insert(want.end(), pass.begin(), pass.end());
    want.insert(want.end(), pass.begin(), pass.end());
    EXPECT_EQ(log(), want);
    EXPECT_EQ(g_passes, 3);
}

// The test hook runs once at the start of every pass, before the game
// logic's first task; the quit it sets ends the run after that pass. While
// the title is paused no pass runs, and neither does the hook.
TEST_F(KrTitleTest, TheTestHookStartsEveryPassBeforeItsFirstPhase)
{
    ASSERT_TRUE(open());
    insertRecorders();
    KrTitleTestServices hook;
    hook.beforePass = [] {
        log().push_back("hook");
        // Sets quit at the start of the third pass, before its phases run; that pass still
        // completes, giving three full passes.
        if (g_passes == 2) theTitle->quit = 1;
    };
    krTitleSetTestServices(&hook);
    // The getter returns the function pointer that was set.
    EXPECT_EQ(krTitleTestServices().beforePass, hook.beforePass);
    log().clear();
    EXPECT_EQ(krTitleRun(), 0);
    const std::vector<std::string> pass = {"hook", "script", "actor", "camera", "images", "end-frame"};
    std::vector<std::string> want;
    for (int i = 0; i < 3; ++i)
        want.insert(want.end(), pass.begin(), pass.end());
    EXPECT_EQ(log(), want);
    EXPECT_EQ(g_passes, 3);

    // Second run: the title is paused and a close request is queued, so onDestroy sets quit
    // without any pass running; g_passes stays 3 and the hook is never logged.
    theTitle->quit = 0;
    theTitle->pause = 1;
    platform::headless::QueueCloseRequest();
    log().clear();
    EXPECT_EQ(krTitleRun(), 0);
    EXPECT_EQ(g_passes, 3);
    EXPECT_EQ(std::count(log().begin(), log().end(), "hook"), 0);

    krTitleSetTestServices(nullptr);
    EXPECT_EQ(krTitleTestServices().beforePass, nullptr);
}

TEST_F(KrTitleTest, TheQuitFlagIsALatchThatPostsQuitUntilItArrives)
{
    ASSERT_TRUE(open());
    insertRecorders();
    // The first message sets the flag; the second takes the quit the loop
    // posted out of the queue, as a nested loop would. The loop posts it
    // again, so the run still ends without another pass.
    ASSERT_NE(
        theTitle->eventMgr->addHandler(
            kTestMessage + 1,
            [](std::uint32_t, KrEventRecord* r, void*) {
                if (r->wParam == 1) theTitle->quit = 1;
                win32::MSG m;
                if (r->wParam == 2) {
                    EXPECT_TRUE(win32::PeekMessageA(&m, nullptr, win32::WM_QUIT, win32::WM_QUIT, win32::PM_REMOVE));
                }
                log().push_back("latch" + std::to_string(r->wParam));
                return 0;
            },
            nullptr),
        nullptr);
    win32::PostMessageA(window(), kTestMessage + 1, 1, 0);
    win32::PostMessageA(window(), kTestMessage + 1, 2, 0);
    log().clear();
    EXPECT_EQ(krTitleRun(), 0);
    const std::vector<std::string> want = {"latch1", "latch2"};
    EXPECT_EQ(log(), want);
    EXPECT_FALSE(g_quitTooLate);
    // No pass ran: both messages were handled before the first pass, and the quit ended the run
    // before it started.
    EXPECT_EQ(g_passes, 0);
}

TEST_F(KrTitleTest, WhilePausedMessagesAreHandledButNoPhaseRuns)
{
    ASSERT_TRUE(open());
    insertRecorders();
    theTitle->pause = 1;
    win32::PostMessageA(window(), kTestMessage, 5, 0);
    // A close request from the back-end: the window is destroyed, the
    // handler sets quit and the loop ends.
    platform::headless::QueueCloseRequest();
    log().clear();
    EXPECT_EQ(krTitleRun(), 0);
    EXPECT_EQ(g_passes, 0);
    ASSERT_FALSE(log().empty());
    // msg5 was posted before the close request, so it is handled first, and destroy comes last.
    EXPECT_EQ(log().front(), "msg5");
    EXPECT_EQ(log().back(), "destroy");
    EXPECT_FALSE(win32::IsWindow(window()));
}

TEST_F(KrTitleTest, CloseTearsDownInOrderAndClearsTheTitle)
{
    ASSERT_TRUE(open());
    insertRecorders();
    win32::HWND w = window();
    // Destroying the window reaches onDestroy, which sets quit, so the run returns without any
    // pass.
    win32::DestroyWindow(w);
    EXPECT_EQ(krTitleRun(), 0);
    log().clear();
    EXPECT_EQ(krTitleClose(), 1);
    // Close resets the scripts, then deletes the boot scene, then closes the images.
    const std::vector<std::string> want = {"reset-scripts", "scene", "close-images"};
    EXPECT_EQ(log(), want);
    EXPECT_TRUE(g_stageAtImagesClose);
    EXPECT_EQ(theTitle, nullptr);
    EXPECT_EQ(theStage, nullptr);
    EXPECT_EQ(KrScene::getGlobalScene(), nullptr);
    EXPECT_EQ(KrScene::getCurrentScene(), nullptr);
    // With no title the scheduler calls do nothing.
    krTitleRunFrame();
    EXPECT_EQ(krTitleRun(), 0);
    EXPECT_EQ(g_passes, 0);
}

// One window-procedure case: how to prepare the event table for WM_CLOSE, and whether the message
// should reach the default procedure.
struct ProcCase {
    const char* name;
    void (*prepare)(KrEventTable* table);
    bool reachesDefault;
};

TEST_F(KrTitleTest, TheWindowProcedureGivesDefaultProcessingOnlyToMessagesWithoutANode)
{
    auto handler = [](std::uint32_t, KrEventRecord*, void*) { return 1; };
    // Static so the prepare lambdas, which have no captures, can use it.
    static KrEventHandlerFunc s_handler = handler;
    // Only a message with no node, or with a node whose handlers were all removed, falls through;
    // a disabled node or disabled handlers still count as handled.
    const ProcCase cases[] = {
        {"no node", [](KrEventTable*) {}, true},
        {"disabled node",
         [](KrEventTable* t) {
             t->addHandler(win32::WM_CLOSE, s_handler, nullptr);
             t->disableMessage(win32::WM_CLOSE);
         },
         false},
        {"all handlers disabled",
         [](KrEventTable* t) {
             t->disableHandler(win32::WM_CLOSE, t->addHandler(win32::WM_CLOSE, s_handler, nullptr));
         },
         false},
        {"enabled handler", [](KrEventTable* t) { t->addHandler(win32::WM_CLOSE, s_handler, nullptr); }, false},
        {"handlers all removed",
         [](KrEventTable* t) { t->removeHandler(win32::WM_CLOSE, t->addHandler(win32::WM_CLOSE, s_handler, nullptr)); },
         true},
    };
    for (const ProcCase& c : cases) {
        ASSERT_TRUE(open());
        c.prepare(theTitle->eventMgr);
        win32::HWND w = window();
        // The default procedure destroys a window on WM_CLOSE.
        EXPECT_EQ(krTitleWindowProc(w, win32::WM_CLOSE, 0, 0), 0) << c.name;
        // Default processing destroys the window, so whether w still exists shows which path the
        // message took.
        EXPECT_EQ(!win32::IsWindow(w), c.reachesDefault) << c.name;
        krTitleClose();
        win32::UnregisterClassA("KrTitleT", platform::ProgramInstance());
    }
}

TEST(KrTitleNoTitle, SchedulerCallsWithoutATitleDoNothing)
{
    ASSERT_EQ(theTitle, nullptr);
    krTitleRunFrame();
    EXPECT_EQ(krTitleRun(), 0);
    krtest::TraceCapture trace;
    // With no title, close still returns 1 but traces an assertion stop, which the capture counts
    // instead of ending the process.
    EXPECT_EQ(krTitleClose(), 1);
    EXPECT_EQ(krtest::stopCount(), 1);
}

}  // namespace
