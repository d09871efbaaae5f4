#include "framework/KrTitle.h"

#include <cstring>

#include "framework/KrEventTable.h"
#include "framework/KrForum.h"
#include "framework/KrKeyboardPoll.h"
#include "framework/KrLoad.h"
#include "framework/KrMemory.h"
#include "framework/KrScene.h"
#include "framework/KrTrace.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/display/KrStage.h"
#include "framework/forum3d/Kr3dForum.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/Window.h"

KrTitleEnv* theTitle = nullptr;

namespace {

KrTitleServices g_services{};
// Outlives the title record: the entry reads it after the close.
int g_exitStatus = KrExitClosed;
KrTitleTestServices g_testServices{};

// The word the overlay image manager reads the back buffer from.
vx_pixelmap* g_backBuffer = nullptr;

// True while the window class is the open title's own registration: close
// unregisters it then, so that the next open can register it again. A class
// registered by someone else (the reason an open failed) stays theirs.
bool g_classRegistered = false;

constexpr std::uint32_t kWindowStyle = 0x82CD0000;
constexpr int kPhaseSlots = 6;
constexpr int kItemsPerBlock = 200;

// Puts the install directory before the data path. A result that would
// not fit the data path's buffer keeps the bare name.
void prefixInstallPath(KrPlatformData* pd)
{
    if (!g_services.installDirectory) return;
    const std::string install = g_services.installDirectory();
    if (install == "Not Found") return;
    const std::size_t dataLength = std::strlen(pd->dataPath);
    if (install.size() + dataLength >= sizeof pd->dataPath) {
        krTrace("krTitleOpen: install path too long for %s; the bare name is kept\n", pd->dataPath);
        return;
    }
    char joined[sizeof pd->dataPath];
    std::memcpy(joined, install.data(), install.size());
    std::memcpy(joined + install.size(), pd->dataPath, dataLength + 1);
    std::memcpy(pd->dataPath, joined, sizeof joined);
}

}  // namespace

void krTitleSetExitStatus(int status)
{
    if (status == KrExitClosed || g_exitStatus == KrExitClosed) g_exitStatus = status;
}

int krTitleExitStatus() { return g_exitStatus; }

void krTitleSetServices(const KrTitleServices* services) { g_services = services ? *services : KrTitleServices{}; }

void krTitleSetTestServices(const KrTitleTestServices* services)
{
    g_testServices = services ? *services : KrTitleTestServices{};
}

const KrTitleTestServices& krTitleTestServices() { return g_testServices; }

KrPlatformData* krTitleCreatePlatformData(win32::HINSTANCE instance)
{
    auto* pd = static_cast<KrPlatformData*>(krCalloc(1, sizeof(KrPlatformData)));
    if (!pd) return nullptr;
    pd->instance = instance;
    win32::LoadStringA(instance, 1, pd->className, sizeof pd->className);
    win32::LoadStringA(instance, 2, pd->title, sizeof pd->title);
    win32::LoadStringA(instance, 3, pd->dataPath, sizeof pd->dataPath);
    pd->style = kWindowStyle;
    pd->width = 320;
    pd->height = 240;
    pd->keyboardManager = win32::FALSE;
    return pd;
}

win32::ATOM krTitleRegisterClass()
{
    const KrPlatformData* pd = theTitle ? theTitle->platformData : nullptr;
    if (!pd) return 0;
    win32::WNDCLASSA wc{};
    wc.style = win32::CS_OWNDC | win32::CS_HREDRAW | win32::CS_VREDRAW;
    wc.lpfnWndProc = krTitleWindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 4;  // the stage keeps its object there
    wc.hInstance = pd->instance;
    wc.hIcon = win32::LoadIconA(pd->instance, pd->className);
    wc.hCursor = win32::LoadCursorA(nullptr, win32::IDC_ARROW());
    wc.hbrBackground = reinterpret_cast<win32::HBRUSH>(win32::GetStockObject(win32::BLACK_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = pd->className;
    return win32::RegisterClassA(&wc);
}

KrEventTable* krTitleCreateEventMgr(const KrEventEntry* entries, int count)
{
    auto* table = new KrEventTable;
    if (theTitle) theTitle->eventMgr = table;
    if (entries && count > 0) table->fill(entries, count);
    return table;
}

win32::BOOL krTitleOpen(int version, KrTitleOpenArgs* args)
{
    if (version != KrTitleVersion) return win32::FALSE;
    KR_ASSERT(theTitle != nullptr);
    KR_ASSERT(args != nullptr);
    if (!theTitle || !args) return win32::FALSE;

    theTitle->platformData = krTitleCreatePlatformData(args->instance);
    KR_ASSERT(theTitle->platformData != nullptr);
    if (!theTitle->platformData) return win32::FALSE;
    prefixInstallPath(theTitle->platformData);
    theTitle->quit = 0;
    theTitle->pause = 0;

    theTitle->scheduler = new KrSched(kPhaseSlots, kItemsPerBlock);
    theTitle->scheduler->createStandardPhases();
    krTitleCreateEventMgr(args->eventTable, args->eventCount);
    theTitle->applicationData = args->initCallback ? args->initCallback() : nullptr;

    if (!krTitleRegisterClass()) {
        win32::MessageBoxA(nullptr, "Could not register window class", "ERROR", win32::MB_TASKMODAL);
        return win32::FALSE;
    }
    g_classRegistered = true;

    // The stage becomes theStage as it is made; its open brings up the
    // window, the display host and the buffers.
    KrWindowStage* stage = krCreateWindowStage();
    if (stage) stage->open();
    // Without a display there is nothing to play on: the engine's failure
    // report has said why, and the start scene is not loaded.
    if (!stage || !krHostScreen()) return win32::FALSE;
    // The forums' creators and the scene media types, before the start
    // scene asks for them.
    kr3dInstallForums();

    g_backBuffer = krHostBackBuffer();
    if (g_services.openImages) g_services.openImages(&g_backBuffer);

    if (g_services.loadStartupScript) g_services.loadStartupScript();
    if (g_services.scriptUpdate)
        theTitle->scheduler->insertFunc(krTheActorPhase, g_services.scriptUpdate, g_services.scriptEngine, nullptr, 1,
                                        1, nullptr);

    krStartScene();

    // After the start scene's 3D render task, so overlays draw over it.
    theTitle->scheduler->insertFunc(krThePresentationPhase, krTitleRenderTick, nullptr, nullptr, 1, 1, nullptr);
    return win32::TRUE;
}

void krTitleRunFrame()
{
    if (!theTitle || !theTitle->scheduler) return;
    KrSched* scheduler = theTitle->scheduler;
    if (g_testServices.beforePass) g_testServices.beforePass();
    // Index and count are read live: a phase a task inserts or removes
    // shifts what the rest of the pass runs.
    for (std::uint32_t i = 0; i < scheduler->phaseCount(); ++i) {
        scheduler->runPhase(scheduler->phaseAt(i));
        if (g_testServices.afterPhase) g_testServices.afterPhase(i);
    }
    // A click that came and went before this pass has now been seen.
    krHostButtonsSeen();
    // So is a key tapped before it.
    krKeysSeen();
}

void krTitleTranslateAndDispatch(win32::MSG* msg, win32::HACCEL accelerators)
{
    if (!msg) return;
    if (accelerators && win32::TranslateAcceleratorA(msg->hwnd, accelerators, msg)) return;
    win32::TranslateMessage(msg);
    win32::DispatchMessageA(msg);
}

int krTitleRun()
{
    if (!theTitle) return 0;
    const KrPlatformData* pd = theTitle->platformData;
    win32::HACCEL accelerators = pd ? win32::LoadAcceleratorsA(pd->instance, pd->className) : nullptr;
    for (;;) {
        win32::MSG msg;
        if (!win32::PeekMessageA(&msg, nullptr, 0, 0, win32::PM_REMOVE)) {
            if (theTitle->pause == 0) krTitleRunFrame();
        } else if (msg.message == win32::WM_QUIT) {
            break;
        } else {
            krTitleTranslateAndDispatch(&msg, accelerators);
        }
        // The quit flag is a latch: WM_QUIT goes out on every turn until
        // it comes back out of the queue.
        if (theTitle->quit == 1) win32::PostQuitMessage(0);
    }
    return 0;
}

win32::LRESULT krTitleWindowProc(win32::HWND hwnd, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam)
{
    KrEventRecord record{hwnd, message, wParam, lParam};
    KrEventTable* table = theTitle ? theTitle->eventMgr : nullptr;
    const int result = table ? table->dispatch(message, &record) : KrEventTable::DefaultProcessing;
    // A message with a node never reaches the default procedure, even
    // when the node or all its handlers are disabled.
    if (result == KrEventTable::DefaultProcessing) return win32::DefWindowProcA(hwnd, message, wParam, lParam);
    return 0;
}

void krTitleRenderTick(void*)
{
    if (g_services.drawImages) g_services.drawImages();
}

int krTitleClose()
{
    if (g_services.resetScripts) g_services.resetScripts();
    KR_ASSERT(theTitle != nullptr);
    if (!theTitle) return 1;
    KR_ASSERT(theTitle->scheduler != nullptr);
    KR_ASSERT(theTitle->eventMgr != nullptr);
    KR_ASSERT(theTitle->platformData != nullptr);

    if (theTitle->applicationData) {
        krFree(theTitle->applicationData);
        theTitle->applicationData = nullptr;
    }

    // The table goes whether or not it still held messages, so that an
    // empty one is not lost.
    if (KrEventTable* table = theTitle->eventMgr) {
        table->removeAll();
        theTitle->eventMgr = nullptr;
        delete table;
    }

    KrScene::deleteGlobalScene();
    KrScene::deleteCurrentScene();

    if (g_services.closeImages) g_services.closeImages();
    g_backBuffer = nullptr;

    // The forums' actors live in the engine that the stage ends as it goes:
    // the forums go first, so that none is left holding freed actors for
    // the next title to find.
    krRTDeleteForums();

    if (theStage) {
        KrStage* stage = theStage;
        delete stage;
        theStage = nullptr;
    }

    // The window went with the stage; the class goes with the title.
    if (g_classRegistered && theTitle->platformData) {
        g_classRegistered = false;
        win32::UnregisterClassA(theTitle->platformData->className, theTitle->platformData->instance);
    }

    // Cleared before the title goes: tasks removed later (by destructors
    // of global objects) find no scheduler rather than a freed one.
    KrSched* scheduler = theTitle->scheduler;
    theTitle->scheduler = nullptr;
    delete scheduler;

    krFree(theTitle->platformData);
    theTitle->platformData = nullptr;
    KrTitleEnv* title = theTitle;
    theTitle = nullptr;
    krFree(title);
    return 1;
}

void krTitleForgetInput()
{
    win32::MSG message{};
    // Taken as the loop takes them, so that the keys' message state
    // (GetKeyState) follows, and dropped.
    while (win32::PeekMessageA(&message, nullptr, win32::WM_KEYDOWN, win32::WM_SYSCHAR, win32::PM_REMOVE)) {}
    while (win32::PeekMessageA(&message, nullptr, win32::WM_LBUTTONDOWN, win32::WM_MOUSEWHEEL, win32::PM_REMOVE)) {}
    krHostSetLeftButton(0);
    krHostSetRightButton(0);
    // As the buttons' messages taken say; a release dropped would have let
    // the capture go.
    if (win32::GetKeyState(win32::VK_LBUTTON) >= 0 && win32::GetKeyState(win32::VK_RBUTTON) >= 0)
        win32::ReleaseCapture();
    krFlushAsyncKeys();
}

bool krQuitRequested()
{
    if (theTitle != nullptr && theTitle->quit == 1) return true;
    win32::MSG message{};
    if (win32::PeekMessageA(&message, nullptr, win32::WM_QUIT, win32::WM_QUIT, win32::PM_NOREMOVE)) return true;
    if (win32::PeekMessageA(&message, nullptr, win32::WM_CLOSE, win32::WM_CLOSE, win32::PM_NOREMOVE)) return true;
    return win32::PeekMessageA(&message, nullptr, win32::WM_SYSCOMMAND, win32::WM_SYSCOMMAND, win32::PM_NOREMOVE) &&
           (message.wParam & 0xFFF0) == win32::SC_CLOSE;
}
