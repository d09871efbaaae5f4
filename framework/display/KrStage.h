// The stage: one per application. KrStage is the framework's base stage;
// KrWindowStage is the stage of a window. The window stage starts the 3D
// engine, owns the display surface through which every frame reaches the
// screen, answers the window's size, activation and palette messages
// through the event table, keeps the 8-bit palette as a colour table, and
// presents the frame at the end of every scheduler pass.
#pragma once

#include <cstdint>

#include "framework/KrEventTable.h"
#include "framework/display/KrDisplaySurface.h"
#include "platform/Gdi.h"
#include "platform/Win32Types.h"

class KrColorTable;
struct KrHostState;

class KrStage {
public:
    // Asserts that no stage exists yet and becomes theStage.
    KrStage();
    // Traces "KrStage destructor\n"; leaves theStage for its owner to clear.
    virtual ~KrStage();
    KrStage(const KrStage&) = delete;
    KrStage& operator=(const KrStage&) = delete;

    virtual void getSize(int& width, int& height);
};

// The application's one stage, or null.
extern KrStage* theStage;
KrStage* krCreateStage();

// A display configuration: the window's size and depth when no start-up
// display record is given.
struct KrDisplayConfig {
    int width;
    int height;
    int bits;
};

class KrWindowStage : public KrStage {
public:
    static constexpr int ConfigCount = 17;
    // Configurations 1 to 17; any other number is 320 x 240 x 8.
    static KrDisplayConfig displayConfig(int number);

    KrWindowStage();
    ~KrWindowStage() override;

    void getSize(int& width, int& height) override;
    // 0, or 1 when the display surface could not build its buffers.
    virtual int open();
    virtual void insertDrawTask(void (*callback)(void* data), void* data);
    virtual void getOrigin(int& x, int& y);
    virtual int getBitsPerPixel();
    virtual int applyClearSettings();
    // 1 without a table or without a stage palette, else 0.
    virtual int setColors(KrColorTable* table);
    virtual int getColors(KrColorTable* table);
    virtual int selectDisplaySize();
    virtual int freeHostBuffers();
    virtual int startHostDevice(KrHostState* state);
    virtual int refreshHost();
    virtual int stopHost();
    virtual int initHost();
    virtual int resizeHostBuffers(KrHostState* state, int width, int height);

    // Not virtual: a new viewport and buffers to match; the surface's status.
    int resize(int x, int y, int width, int height);
    // The phase-6 task: presents the frame when ready.
    static void paint(void* stage);

    // Message handlers (event-table form).
    static int onSize(std::uint32_t message, KrEventRecord* record, void* stage);
    static int onPalette(std::uint32_t message, KrEventRecord* record, void* stage);
    static int onActivateApp(std::uint32_t message, KrEventRecord* record, void* stage);
    static int onActivate(std::uint32_t message, KrEventRecord* record, void* stage);

    // Splits a colour word into its four bytes, most significant first,
    // and a zero byte, in a new block the caller frees with delete[].
    static std::uint8_t* colourBytes(std::uint32_t colour);

    win32::HWND window;
    win32::HDC deviceContext;
    std::int32_t reserved;
    std::int32_t showCommand;
    std::int32_t bitsPerPixel;
    std::int32_t configuration;
    struct ScreenInfo {
        std::int32_t width;
        std::int32_t height;
        std::int32_t bits;
        std::int32_t palettised;
        std::int32_t paletteSize;
        std::int32_t reserved;
    } screen;
    KrColorTable* palette;
    std::int32_t deviceType;
    std::int32_t viewX;
    std::int32_t viewY;
    std::int32_t viewWidth;
    std::int32_t viewHeight;
    float aspect;
    std::int32_t ready;
    std::int32_t clearOnPaint;
    std::int32_t clearBackBuffer;
    std::uint32_t clearColour;
    KrDisplaySurface surface;

private:
    // The handlers this stage registered, removed again by its destructor.
    struct Registration {
        std::uint32_t message;
        KrEventHandler* handler;
    };
    static constexpr int Registrations = 5;
    Registration registered[Registrations];
};

KrWindowStage* krCreateWindowStage();
