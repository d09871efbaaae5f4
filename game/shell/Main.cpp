#include "game/shell/Main.h"

#include <new>
#include <string>

#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrMemory.h"
#include "framework/KrTitle.h"
#include "framework/KrTrace.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/display/KrStage.h"
#include "game/base/QVstartMap.h"
#include "game/base/SettingStorage.h"
#include "game/gem/Gem.h"
#include "game/media/CDMusic.h"
#include "game/screens/MenuCommands.h"
#include "game/shell/GlobalProps.h"
#include "game/shell/SceneManager.h"
#include "game/shell/Wiring.h"
#include "game/ui/QVImageManager.h"
#include "platform/Debug.h"
#include "platform/FileSystem.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/Window.h"

namespace {

using namespace win32;

void statusToDebugger(const char* text)
{
    OutputDebugStringA(text);
    OutputDebugStringA("\n");
}

// The display record the host starts the display from, copied from the
// start-up map once it is read.
KrDisplayRecord g_displayRecord{};

int OnCreate(std::uint32_t, KrEventRecord* r, void*)
{
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(r->lParam);
    // The creation parameter is the display host's window object.
    SetWindowLongA(r->hwnd, 0, cs ? reinterpret_cast<LONG_PTR>(cs->lpCreateParams) : 0);
    UpdateWindow(r->hwnd);
    return 0;
}

int OnDestroy(std::uint32_t, KrEventRecord*, void*)
{
    if (theTitle) theTitle->quit = 1;
    return 0;
}

int OnNothing(std::uint32_t, KrEventRecord*, void*) { return 0; }

// Re-applies the window object's extent and position to the stage.
int OnActivateApp(std::uint32_t, KrEventRecord* r, void*)
{
    auto* stage = reinterpret_cast<KrWindowStage*>(GetWindowLongA(r->hwnd, 0));
    if (!stage) return 0;
    int width = 0, height = 0, x = 0, y = 0;
    stage->getSize(width, height);
    stage->getOrigin(x, y);
    stage->resize(x, y, width, height);
    return 0;
}

int OnCommand(std::uint32_t, KrEventRecord* r, void*)
{
    KrHostState state;
    krHostGetState(&state);
    const int id = LOWORD(r->wParam);
    HandleMenuCommand(&state, id);
    return 0;
}

int OnSysCommand(std::uint32_t, KrEventRecord* r, void*)
{
    switch (r->wParam & 0xFFF0) {
    case SC_MOVE:
    case SC_MINIMIZE:
    case SC_MAXIMIZE:
    case SC_CLOSE:
    case SC_MOUSEMENU:
    case SC_RESTORE: DefWindowProcA(r->hwnd, r->message, r->wParam, r->lParam); break;
    default: break;  // sizing, the menu key, the screen saver: swallowed
    }
    return 0;
}

int OnPaletteChanged(std::uint32_t, KrEventRecord* r, void*)
{
    if (reinterpret_cast<HWND>(r->wParam) == r->hwnd) return 0;
    vx_pixelmap* screen = krHostScreen();
    vx_pixelmap* palette = krHostPalette();
    if (screen && palette) VxPixelmapPaletteSet(screen, palette);
    return 0;
}

// A press stays visible to the next pass even when its release comes
// first (the host holds the flag until that pass is done): a quick click
// falls between two passes. The capture follows the buttons themselves.
int OnLeftDown(std::uint32_t, KrEventRecord* r, void*)
{
    SetCapture(r->hwnd);
    krHostPressButton(0);
    return 0;
}

int OnRightDown(std::uint32_t, KrEventRecord* r, void*)
{
    SetCapture(r->hwnd);
    krHostPressButton(1);
    return 0;
}

int OnLeftUp(std::uint32_t, KrEventRecord*, void*)
{
    krHostReleaseButton(0);
    if (!krHostButtonHeld(1)) ReleaseCapture();
    return 0;
}

int OnRightUp(std::uint32_t, KrEventRecord*, void*)
{
    krHostReleaseButton(1);
    if (!krHostButtonHeld(0)) ReleaseCapture();
    return 0;
}

// Positions are signed: while the mouse is captured it can stand left of
// or above the window.
int OnMouseMove(std::uint32_t, KrEventRecord* r, void*)
{
    const auto lp = static_cast<std::uintptr_t>(r->lParam);
    krHostSetMousePos(static_cast<std::int16_t>(LOWORD(lp)), static_cast<std::int16_t>(HIWORD(lp)));
    return 0;
}

int OnMciNotify(std::uint32_t, KrEventRecord* r, void*)
{
    constexpr WPARAM kNotifySuccessful = 1;
    if (r->wParam == kNotifySuccessful) CDMusicResume(r->hwnd);
    return 0;
}

// The title's services from the shell and the script engine.
std::string installDirectory() { return SettingStorage::GetWritableDirectory(); }
void loadStartupScript() { GameEngine.AddEntriesFromFile(GEM::Global, "StartUp.GEM"); }
void resetScripts() { GameEngine.Destroy(); }

void copyText(char* to, std::size_t size, const char* from)
{
    std::size_t i = 0;
    for (; from && from[i] && i + 1 < size; ++i)
        to[i] = from[i];
    to[i] = '\0';
}

void handDisplayRecordToHost()
{
    const QVsUpDisplay* display = StartMap.GetStartupDisplay();
    g_displayRecord.width = display->Width;
    g_displayRecord.height = display->Height;
    g_displayRecord.bitDepth = display->BitDepth;
    copyText(g_displayRecord.path, sizeof g_displayRecord.path, display->Path);
    copyText(g_displayRecord.device, sizeof g_displayRecord.device, display->Device);
    copyText(g_displayRecord.screenMode, sizeof g_displayRecord.screenMode, display->ScreenMode);
    krHostSetDisplayRecord(&g_displayRecord);
}

// The game's stop hook for as long as the entry runs, start-up and play.
struct StopHookWired {
    StopHookWired() { WireStopHook(); }
    ~StopHookWired() { WithdrawStopHook(); }
    StopHookWired(const StopHookWired&) = delete;
    StopHookWired& operator=(const StopHookWired&) = delete;
};

}  // namespace

const KrEventEntry MainMessageTable[MainMessageTableLength] = {
    {WM_CREATE, OnCreate, nullptr, 2},
    {WM_DESTROY, OnDestroy, nullptr, 2},
    {WM_ACTIVATE, OnNothing, nullptr, 2},
    {WM_ACTIVATEAPP, OnActivateApp, nullptr, 2},
    {WM_COMMAND, OnCommand, nullptr, 2},
    {WM_SYSCOMMAND, OnSysCommand, nullptr, 2},
    {WM_PALETTECHANGED, OnPaletteChanged, nullptr, 2},
    {WM_QUERYNEWPALETTE, OnNothing, nullptr, 2},
    {WM_LBUTTONDOWN, OnLeftDown, nullptr, 2},
    {WM_RBUTTONDOWN, OnRightDown, nullptr, 2},
    {WM_LBUTTONUP, OnLeftUp, nullptr, 2},
    {WM_RBUTTONUP, OnRightUp, nullptr, 2},
    {WM_MOUSEMOVE, OnMouseMove, nullptr, 2},
    {MM_JOY1BUTTONDOWN, OnNothing, nullptr, 2},
    {MM_JOY2BUTTONDOWN, OnNothing, nullptr, 2},
    {MM_JOY1BUTTONUP, OnNothing, nullptr, 2},
    {MM_JOY2BUTTONUP, OnNothing, nullptr, 2},
    {MM_JOY1MOVE, OnNothing, nullptr, 2},
    {MM_MCINOTIFY, OnMciNotify, nullptr, 2},
};
const std::int32_t MainMessageCount = MainMessageTableLength;

void RegisterMainResources()
{
    platform::RegisterString(1, "Velmorro");
    platform::RegisterString(2, "Velmorrow");
    platform::RegisterString(3, "qel.pp");
    platform::RegisterIcon("Velmorro");
}

void PostQuit() { PostQuitMessage(0); }

int WinMain(HINSTANCE instance, HINSTANCE, char*, int showCommand)
{
    // Another copy running: bring it to the front and leave.
    char className[9];
    LoadStringA(instance, 1, className, sizeof className);
    if (HWND other = FindWindowA(className, nullptr)) {
        if (IsIconic(other)) ShowWindow(other, SW_RESTORE);
        SetForegroundWindow(GetLastActivePopup(other));
        return 0;
    }

    krTitleSetExitStatus(KrExitClosed);
    // A failed check from here on ends the game with its box and status 3.
    const StopHookWired stopHook;
    SetCurrentDirectoryA("data");
    statusToDebugger("Reading Startup.Map");
    // Without the start-up map there is no level to play: its message box
    // has said so.
    if (!StartMap.Read()) return KrExitNoStartupMap;
    handDisplayRecordToHost();

    theTitle = static_cast<KrTitleEnv*>(krCalloc(1, sizeof(KrTitleEnv)));
    if (!theTitle) {
        krAssertFailed("c:\\qel\\src\\main", __LINE__, "theTitle");
        return KrExitNoDisplay;
    }

    KrTitleServices services{};
    services.installDirectory = installDirectory;
    services.loadStartupScript = loadStartupScript;
    services.scriptUpdate = &GEM::Update;
    services.scriptEngine = &GameEngine;
    services.resetScripts = resetScripts;
    services.openImages = QVImageManagerOpen;
    services.drawImages = QVImageManagerDraw;
    services.closeImages = QVImageManagerClose;
    krTitleSetServices(&services);
    // The start scene is the game's SceneManager, its actor the game's
    // GlobalProps.
    SceneManager::RegisterClassCreator();
    GlobalProps::RegisterClassCreator();

    KrTitleOpenArgs start{};
    start.instance = instance;
    start.showCommand = showCommand;
    start.eventTable = MainMessageTable;
    start.eventCount = MainMessageCount;
    start.initCallback = nullptr;
    start.version = KrTitleVersion;
    if (!krTitleOpen(KrTitleVersion, &start)) {
        // What the open made before it failed (the frame, when it got as far
        // as the window class) is closed as a running title's would be;
        // a title that made nothing is only freed.
        if (theTitle && theTitle->scheduler) {
            krTitleClose();
        } else {
            krFree(theTitle);
            theTitle = nullptr;
        }
        return KrExitNoDisplay;
    }
    const int code = krTitleRun();
    krTitleClose();
    // The loop ends with 0 however the game ended; a failure that ended it
    // recorded its own status.
    return krTitleExitStatus() != KrExitClosed ? krTitleExitStatus() : code;
}
