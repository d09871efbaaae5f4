// The running title: the application's frame record and its platform
// record. The entry allocates the title record and the title's open, run
// and close operations fill, drive and free it; everything else reaches
// the scheduler, the event table and the platform record through the
// global theTitle, which is null while no title is open.
//
// The title opens the window class, the scheduler with its six standard
// phases, the event table, the window stage and the start scene; it runs
// the message loop, which gives one scheduler pass to every turn in which
// no message waits; and it closes everything again in a fixed order.
#pragma once

#include <cstdint>
#include <string>

#include "framework/KrSched.h"
#include "platform/Win32Types.h"

class KrEventTable;
struct KrEventEntry;
struct vx_pixelmap;

struct KrPlatformData {
    win32::HINSTANCE instance;
    char className[9];
    char title[41];
    char dataPath[256];
    std::uint32_t style;
    std::int32_t width;
    std::int32_t height;
    win32::BOOL keyboardManager;
};

struct KrTitleEnv {
    KrSched* scheduler;
    KrEventTable* eventMgr;
    int quit;
    int pause;
    KrPlatformData* platformData;
    void* applicationData;
};

extern KrTitleEnv* theTitle;

// The interface version krTitleOpen accepts.
constexpr int KrTitleVersion = 5;

// What the entry hands to krTitleOpen. The table and the callback are
// whole pointers; the count and the version stay 32-bit numbers.
struct KrTitleOpenArgs {
    win32::HINSTANCE instance;
    std::int32_t showCommand;  // not read by the title
    const KrEventEntry* eventTable;
    std::int32_t eventCount;
    // Its result becomes the title's application data, which krTitleClose
    // frees with krFree; may be null.
    void* (*initCallback)();
    std::int32_t version;
};

// What the title needs of the application around it beyond the message
// table: the install directory, the script engine and the overlay images.
// The application sets them before krTitleOpen; a null member is skipped.
struct KrTitleServices {
    // The install directory ending in a separator, or "Not Found".
    std::string (*installDirectory)();
    // Loads the global start-up script ("StartUp.GEM").
    void (*loadStartupScript)();
    // The script engine's per-pass task, run first in the actor phase, and
    // its data word.
    KrSchedCallback scriptUpdate;
    void* scriptEngine;
    // Resets the script engine completely.
    void (*resetScripts)();
    // The overlay image manager: made on a word that holds the back
    // buffer, asked to draw every pass, destroyed at close.
    void (*openImages)(vx_pixelmap** backBuffer);
    void (*drawImages)();
    void (*closeImages)();
};
// Copies the services (null clears them all).
void krTitleSetServices(const KrTitleServices* services);

// Test-only: a test's eye and hand inside the running game. Set only by
// tests and tools that run the title in-process; the game never sets it.
struct KrTitleTestServices {
    // Called once at the start of every scheduler pass, before the first
    // phase (game logic) runs: what it changes (the player's place, the
    // level, queued input) is what the whole pass works on, and the
    // collision phase corrects a position written here as it corrects the
    // player's own moves. It may set theTitle->quit to end the game; no
    // pass runs while the title is paused. Null: nothing.
    void (*beforePass)() = nullptr;
    // Called after each phase of a pass with its index in the pass (a
    // benchmark's clock on the phases). Null: nothing.
    void (*afterPhase)(std::uint32_t index) = nullptr;
};
// Copies the services (null clears them).
void krTitleSetTestServices(const KrTitleTestServices* services);
const KrTitleTestServices& krTitleTestServices();

// The status the program ends with. 0 is a game that was closed (or a
// second copy that handed over to the first); every failure that ends the
// program says so with its own status, after its message.
enum KrExitStatus : int {
    KrExitClosed = 0,
    KrExitNoStartupMap = 1,  // "startup.map" missing or unreadable
    KrExitNoDisplay = 2,     // the title, its window or its display could not open
    KrExitFailure = 3,       // a failure reported through the engine ended the game
};
// Records why the program ends; the first failure recorded stands, and
// KrExitClosed clears it (the entry does, as a run begins).
void krTitleSetExitStatus(int status);
int krTitleExitStatus();

// 0 for a version other than 5 (nothing done), when the window class
// cannot be registered (after a message box) or when the display did not
// start (after the engine's failure report); else non-zero.
win32::BOOL krTitleOpen(int version, KrTitleOpenArgs* args);
// The message loop; 0 when WM_QUIT arrives, whatever it carries.
int krTitleRun();
// Closes what open made and frees theTitle, leaving it null; always 1.
int krTitleClose();
// One scheduler pass over the phases in array order, after the test
// services' beforePass. Does nothing while no title (or no scheduler)
// exists.
void krTitleRunFrame();

// Whether the game is asked to end: the title's quit flag, or a quit
// message, a close message or a close command waiting in the queue. Waits
// that hold the message loop up (a prompt, a key wait) end on it and leave
// the message for the loop.
bool krQuitRequested();
// The input made so far belongs to the screen that was up: a wait that
// held the message loop up (a key wait, a prompt, a clip) calls this as it
// ends, and a screen as it opens, so that nothing pressed before acts on
// what comes next. The key and button messages waiting in the queue go
// (the pointer's moves stay: where it stands is no press), the button
// flags clear, also for a button still held, and every key's and button's
// press since its last read is consumed (krFlushAsyncKeys). A key held
// stays down; a quit request stays queued.
void krTitleForgetInput();

KrPlatformData* krTitleCreatePlatformData(win32::HINSTANCE instance);
win32::ATOM krTitleRegisterClass();
KrEventTable* krTitleCreateEventMgr(const KrEventEntry* entries, int count);
void krTitleTranslateAndDispatch(win32::MSG* msg, win32::HACCEL accelerators);
win32::LRESULT krTitleWindowProc(win32::HWND hwnd, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);
// The presentation-phase task that draws the overlay images.
void krTitleRenderTick(void* data);
