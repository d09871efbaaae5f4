/*
 * Runs the status line: Init binds it to the active window, makes a fresh text item and reads the
 * window font's sizes. Each Print formats into a bounded buffer, then either hands the text to the
 * recorder or draws it at once through RenderText. The first RenderText that finds a 3D forum
 * looks up the forum's root and camera and adds a "Status Root" actor under the root, moving state
 * from 1 to 2. Destroy frees the text item and that actor and sets state back to 1, so the next
 * RenderText builds them again.
 */
#include "game/base/QVStatus.h"

#include <cstdarg>
#include <cstdio>

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxSceneRender.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrForum.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/QVActorHold.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QvText.h"
#include "platform/Gdi.h"
#include "platform/Window.h"

QVStatus Status;

namespace {

// A named array with static storage, so the pointer assigned to the actor's identifier stays valid
// for the whole process.
char statusRootName[] = "Status Root";

}  // namespace

// At exit the engine has ended and freed the status actor with its
// database; only the text item is the line's own to delete here.
QVStatus::~QVStatus()
{
    delete text;
    text = nullptr;
    statusActor = nullptr;
}

void QVStatus::Init()
{
    QVCallJournal::Write("QVStatus::Init");
    window = win32::GetActiveWindow();
    // The instance is looked up only when a window was found; with no active window both stay null
    // and the line counters do nothing.
    instance = window != nullptr
                   ? reinterpret_cast<win32::HINSTANCE>(win32::GetWindowLongPtrA(window, win32::GWL_HINSTANCE))
                   : nullptr;
    currentLine = 0;
    statusActor = nullptr;
    camera = nullptr;
    // State 1 makes the next RenderText search for the camera and build the status actor.
    state = 1;
    // Init may run more than once; the earlier item is deleted before a new one takes its place.
    delete text;
    text = new QvText;
    text->SetPosition(0.1f, 0.1f);
    text->SetColor(255, 255, 255);
    text->Show(true);
    if (win32::HDC dc = win32::GetDC(window); dc != nullptr) {
        win32::TEXTMETRICA metrics{};
        if (win32::GetTextMetricsA(dc, &metrics)) {
            charWidth = metrics.tmAveCharWidth;
            charHeight = metrics.tmHeight + metrics.tmExternalLeading;
            // When the flag bit is set the width is three halves of the average, else exactly the
            // average; with charWidth 7, 3*7/2 gives 10 and 2*7/2 gives 7, by integer division.
            capitalWidth = ((metrics.tmPitchAndFamily & win32::TMPF_FIXED_PITCH) != 0 ? 3 : 2) * charWidth / 2;
        }
        // Released whether or not the metrics could be read.
        win32::ReleaseDC(window, dc);
    }
}

void QVStatus::Destroy()
{
    QVCallJournal::Write("QVStatus::Destroy");
    delete text;
    text = nullptr;
    if (statusActor != nullptr) {
        QVActorHold::Free(statusActor);
        statusActor = nullptr;
    }
    // Back to 1 so a later RenderText builds a new actor rather than using the freed one.
    state = 1;
}

void QVStatus::PrintArgs(const char* format, va_list args)
{
    // Bounded: a message with a long file name is cut, never overruns.
    char message[MaxMessage + 1];
    // The buffer holds MaxMessage characters plus the terminator; vsnprintf cuts longer text there
    // and always terminates it.
    std::vsnprintf(message, sizeof message, format, args);
    if (recorder != nullptr) {
        recorder(message);
        // A recorded message is never drawn, and the text item's visibility is left as it is.
        return;
    }
    // ClearWindow hides the item, so each printed message shows it again.
    if (text != nullptr) text->Show(true);
    RenderText(message);
}

void QVStatus::Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintArgs(format, args);
    va_end(args);
}

void QVStatus::Print(int, int, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintArgs(format, args);
    va_end(args);
}

void QVStatus::SetRecorder(void (*given)(const char* text)) { recorder = given; }

bool QVStatus::ShownRows(float* top, float* bottom) const
{
    // Null, hidden, or empty text all count as showing nothing.
    if (text == nullptr || !text->IsVisible() || text->GetText() == nullptr || text->GetText()[0] == '\0') return false;
    if (top != nullptr) *top = text->GetY();
    if (bottom != nullptr) *bottom = text->GetBottom();
    return true;
}

int QVStatus::GetCurLine() const { return window != nullptr ? currentLine : 0; }

void QVStatus::IncCurLine()
{
    if (window != nullptr) ++currentLine;
}

void QVStatus::DecCurLine()
{
    // The counter never goes below 0.
    if (window != nullptr && currentLine >= 1) --currentLine;
}

void QVStatus::ClearWindow()
{
    if (window == nullptr) return;
    win32::InvalidateRect(window, nullptr, win32::TRUE);
    currentLine = 0;
    if (text != nullptr) text->Show(false);
    // The frame is redrawn with the item hidden and its text set to "Done", so ShownRows answers
    // false until the next Print shows it again.
    RenderText("Done");
}

void QVStatus::RenderText(const char* message)
{
    // Without a 3D forum nothing is set up and state stays 1, so building the actor waits for a
    // forum.
    if (krRTForumTable[krRT3dForumId].instance == nullptr) return;
    if (state == 1) {
        root = krHostRoot();
        camera = root != nullptr ? VxActorSearch(root, "camera") : nullptr;
        statusActor = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        if (statusActor != nullptr) {
            statusActor->identifier = statusRootName;
            statusActor->t.type = VX_TRANSFORM_MATRIX34;
            if (root != nullptr) VxActorAdd(root, statusActor);
        }
        // State becomes 2 even when the root, camera or actor is missing, so no retry happens
        // until Destroy.
        state = 2;
    }
    vx_pixelmap* back = krHostBackBuffer();
    vx_pixelmap* depth = krHostDepthBuffer();
    vx_pixelmap* screen = krHostScreen();
    // Without the host's buffers the message is not stored in the text item.
    if (back == nullptr || depth == nullptr || screen == nullptr) return;
    // Both buffers are reset before each message, so nothing from an earlier frame stays.
    VxPixelmapFill(back, 0);
    VxPixelmapFill(depth, 0xFFFFFFFF);
    if (text != nullptr) {
        text->SetText(message);
        text->Draw();
    }
    // The scene is added only when the begin call answers 0; otherwise the text alone is drawn.
    if (root != nullptr && camera != nullptr && statusActor != nullptr &&
        VxZbSceneRenderBegin(root, camera, back, depth) == 0) {
        VxZbSceneRenderAdd(statusActor);
        VxZbSceneRenderEnd();
    }
    // Presented in every case that reached the buffers, so the message appears even without a
    // scene.
    VxPixelmapDoubleBuffer(screen, back);
}
