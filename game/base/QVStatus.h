// The status line: the game's progress and problem messages while it
// starts and loads levels, when the scheduler draws no frames. Each
// message is drawn at once: the line clears the back buffer, draws the
// message as a white text item, renders an otherwise empty scene through
// the 3D forum's camera and presents the frame. Callers write their own
// "ERROR: " or "Warning: " into the text.
#pragma once

#include <cstdint>

#include "platform/Win32Types.h"

class QvText;
struct vx_actor;

class QVStatus {
public:
    // The longest message shown; longer ones are cut.
    static constexpr int MaxMessage = 255;

    QVStatus() = default;
    virtual ~QVStatus();
    QVStatus(const QVStatus&) = delete;
    QVStatus& operator=(const QVStatus&) = delete;

    // Takes the active window, makes the white text item at (0.1, 0.1),
    // shown, and reads the window font's character sizes.
    void Init();
    // Deletes the text item and the "Status Root" actor.
    void Destroy();

    // Formats printf-style (cut at 255 characters), shows the text item
    // and draws the message at once.
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The same; the two integers are not used.
    void Print(int, int, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // The tests' and tools' way to read the line: while a recorder is set,
    // every message printed (both Print forms) is formatted and cut as
    // above and handed to it instead of being drawn. Null draws again.
    // Init and Destroy leave it as it is; whoever sets one resets it.
    void SetRecorder(void (*recorder)(const char* text));
    bool Recording() const { return recorder != nullptr; }

    // While the line shows a message in the game's frames (its text item
    // shown and holding a text), the rows it covers as fractions of the
    // screen's height, top and bottom; false, and nothing written, while
    // it shows nothing (before the first message it draws, and after
    // ClearWindow).
    bool ShownRows(float* top, float* bottom) const;

    int GetCurLine() const;
    void IncCurLine();
    void DecCurLine();
    // Invalidates the window, resets the line, hides the text item.
    void ClearWindow();
    // Clears the back and depth buffers, draws the text item with this
    // text, renders the status actor and presents; nothing without a 3D
    // forum or without the host's buffers.
    void RenderText(const char* text);

    win32::HWND GetWindow() const { return window; }
    win32::HINSTANCE GetInstance() const { return instance; }
    std::int32_t GetCharWidth() const { return charWidth; }
    std::int32_t GetCharHeight() const { return charHeight; }
    std::int32_t GetCapitalWidth() const { return capitalWidth; }
    QvText* GetTextItem() const { return text; }
    vx_actor* GetStatusActor() const { return statusActor; }
    vx_actor* GetCamera() const { return camera; }
    int GetState() const { return state; }

private:
    void PrintArgs(const char* format, __builtin_va_list args);

    win32::HWND window = nullptr;
    win32::HINSTANCE instance = nullptr;
    std::int32_t charWidth = 0;
    std::int32_t charHeight = 0;
    std::int32_t capitalWidth = 0;
    std::int32_t currentLine = 0;
    QvText* text = nullptr;
    vx_actor* root = nullptr;         // forum: the 3D forum's root
    vx_actor* camera = nullptr;       // forum: the 3D forum's camera
    vx_actor* statusActor = nullptr;  // own: "Status Root", freed at the gate
    int state = 1;                    // 2 once the status actor is made
    void (*recorder)(const char* text) = nullptr;
};

// The game's one status line. Lifetime: the process.
extern QVStatus Status;
