/*
 * Holds the application's single stage, together with the window stage, which turns a display
 * configuration or a host display record into a viewport and keeps the display surface's buffers
 * and 8-bit palette in step with the window. open sets the surface's device type, registers five
 * message handlers in the title's event table, schedules paint in the end-of-frame phase, opens
 * the surface and builds the buffers. onSize and onActivateApp later call resize or open again.
 * paint presents each scheduler pass once ready is set, and the destructor removes the handlers
 * and the task so that none of them runs on a freed stage.
 */
#include "framework/display/KrStage.h"

#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxRenderer.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/KrTrace.h"
#include "framework/display/KrColorTable.h"
#include "framework/display/KrDisplayHost.h"
#include "platform/Window.h"

// Set by the KrStage constructor; it is null until a stage exists.
KrStage* theStage = nullptr;

KrStage::KrStage()
{
    if (theStage != nullptr) krAssertFailed(__FILE__, __LINE__, "theStage == NULL");
    theStage = this;
}

KrStage::~KrStage() { krTrace("KrStage destructor\n"); }

void KrStage::getSize(int&, int&) {}

KrStage* krCreateStage() { return new KrStage; }

namespace {

constexpr KrDisplayConfig kConfigs[KrWindowStage::ConfigCount] = {
    {320, 240, 8},   {512, 384, 8},   {512, 384, 16},   {512, 384, 24},   {640, 480, 8},   {640, 480, 16},
    {640, 480, 24},  {800, 600, 8},   {800, 600, 16},   {800, 600, 24},   {1024, 768, 8},  {1024, 768, 16},
    {1024, 768, 24}, {1280, 1024, 8}, {1280, 1024, 16}, {1280, 1024, 24}, {1600, 1200, 8},
};

// Both return null without a title, and registration, scheduling and unregistering are then
// skipped.
KrEventTable* eventTable() { return theTitle ? theTitle->eventMgr : nullptr; }
KrSched* scheduler() { return theTitle ? theTitle->scheduler : nullptr; }

}  // namespace

KrDisplayConfig KrWindowStage::displayConfig(int number)
{
    // Numbers are 1-based; any out-of-range number, 0 included, falls back to the first entry, 320
    // x 240 x 8.
    if (number < 1 || number > ConfigCount) return kConfigs[0];
    return kConfigs[number - 1];
}

KrWindowStage::KrWindowStage()
    : window(nullptr),
      deviceContext(nullptr),
      reserved(0),
      showCommand(0),
      bitsPerPixel(8),
      configuration(1),
      screen{},
      palette(nullptr),
      deviceType(0),
      viewX(0),
      viewY(0),
      viewWidth(0),
      viewHeight(0),
      aspect(0.0f),
      ready(0),
      clearOnPaint(0),
      clearBackBuffer(1),
      clearColour(0),
      registered{}
{
    // Records the desktop's depth and size; an 8-bit desktop counts as palettised with 256
    // entries.
    win32::HDC desktop = win32::GetDC(nullptr);
    screen.bits = win32::GetDeviceCaps(desktop, win32::BITSPIXEL);
    win32::ReleaseDC(nullptr, desktop);
    screen.width = win32::GetSystemMetrics(win32::SM_CXSCREEN);
    screen.height = win32::GetSystemMetrics(win32::SM_CYSCREEN);
    screen.palettised = screen.bits == 8;
    if (screen.palettised) screen.paletteSize = 256;
    deviceType = KrDisplaySurface::DeviceEngine;
    configuration = 1;
    VxBegin();
    // The engine device's host begins the z-buffer renderer itself.
    if (deviceType != KrDisplaySurface::DeviceEngine) VxZbBegin();
    showCommand = win32::SW_SHOW;
}

KrWindowStage::~KrWindowStage()
{
    // With the engine device, the host is stopped before the surface closes.
    if (deviceType == KrDisplaySurface::DeviceEngine) {
        stopHost();
    } else {
        VxZbEnd();
        VxEnd();
    }
    surface.close();
    if (window) win32::SetWindowLongPtrA(window, 0, 0);
    delete palette;
    palette = nullptr;
    // Every handler this stage registered goes, so that none can run on a
    // stage that is gone; the title may have deleted the table already.
    if (KrEventTable* table = eventTable())
        for (const Registration& r : registered)
            if (r.handler) table->removeHandler(r.message, r.handler);
    // The paint task names this stage as its data.
    if (KrSched* s = scheduler()) s->remove(this);
}

KrWindowStage* krCreateWindowStage() { return new KrWindowStage; }

void KrWindowStage::getSize(int& width, int& height)
{
    width = viewWidth;
    height = viewHeight;
}

int KrWindowStage::open()
{
    // Nothing is done when the type is unchanged, so a reopen keeps the loaded device.
    surface.setDeviceType(&deviceType);
    if (!window) {
        const KrDisplayConfig c = displayConfig(configuration);
        viewWidth = c.width;
        viewHeight = c.height;
        bitsPerPixel = c.bits;
    }
    // A host display record overrides the size taken from the configuration; a zero height gives
    // an aspect of 0.
    if (const KrDisplayRecord* record = krHostDisplayRecord()) {
        viewWidth = record->width;
        viewHeight = record->height;
    }
    aspect = viewHeight ? static_cast<float>(viewWidth) / static_cast<float>(viewHeight) : 0.0f;
    if (!window) {
        if (KrEventTable* table = eventTable()) {
            const struct {
                std::uint32_t message;
                KrEventHandlerFunc handler;
            } rows[Registrations] = {
                {win32::WM_SIZE, onSize},
                {win32::WM_PALETTECHANGED, onPalette},
                {win32::WM_QUERYNEWPALETTE, onPalette},
                {win32::WM_ACTIVATEAPP, onActivateApp},
                {win32::WM_ACTIVATE, onActivate},
            };
            for (int i = 0; i < Registrations; ++i) {
                // A re-open after the window was lost registers afresh.
                if (registered[i].handler) table->removeHandler(registered[i].message, registered[i].handler);
                registered[i] = {rows[i].message, table->addHandler(rows[i].message, rows[i].handler, this)};
            }
            // WM_SIZE is the first row, so registered[0] is its handler, and that handler gets
            // priority 10.
            table->setHandlerPriority(win32::WM_SIZE, registered[0].handler, 10);
        }
        if (KrSched* s = scheduler()) {
            // Removing this stage's tasks first keeps a single paint task per stage across
            // reopens.
            s->remove(this);
            s->insertFunc(krTheEndFramePhase, paint, this, this, 1, 1, nullptr);
        }
        surface.open(this);
        applyClearSettings();
        if (window) win32::ShowWindow(window, showCommand);
    } else {
        // When the window already exists, clearing ready makes the end of open rebuild the
        // buffers.
        ready = 0;
    }
    selectDisplaySize();
    // Only an 8-bit display keeps a stage palette. A new palette is filled from the device:
    // getColors on an empty palette calls the surface's getPalette into it, and the temporary
    // table is then discarded.
    if (bitsPerPixel != 8 && palette) {
        delete palette;
        palette = nullptr;
    } else if (bitsPerPixel == 8 && !palette) {
        KrColorTable* first = new KrColorTable;
        palette = new KrColorTable;
        getColors(first);
        delete first;
    }
    if (!ready) {
        if (surface.createBuffers() != 0) return 1;
        ready = 1;
    }
    return 0;
}

void KrWindowStage::insertDrawTask(void (*callback)(void* data), void* data)
{
    if (KrSched* s = scheduler()) s->insertFunc(krThePresentationPhase, callback, data, this, 1, 1, nullptr);
}

void KrWindowStage::getOrigin(int& x, int& y)
{
    x = viewX;
    y = viewY;
}

int KrWindowStage::getBitsPerPixel() { return bitsPerPixel; }

int KrWindowStage::applyClearSettings() { return surface.setClear(clearBackBuffer, clearColour); }

// Starts from the stage palette, overlays the given table's entries at their own indices, then
// pushes all MaxEntries entries to the surface: a table with base 10 and range 5 replaces entries
// 10 to 14 and keeps the rest.
int KrWindowStage::setColors(KrColorTable* table)
{
    if (!table || !palette) return 1;
    KrColorData colours[KrColorTable::MaxEntries] = {};
    const KrColorData* own = palette->getData();
    for (int i = 0; own && i < palette->getEntryCount() && i < KrColorTable::MaxEntries; ++i)
        colours[i] = own[i];
    // Only the entries the given table holds are copied.
    const KrColorData* given = table->getData();
    const int end = table->getBase() + table->getRange();
    for (int i = table->getBase(); given && i < end && i < table->getEntryCount(); ++i)
        colours[i] = given[i];
    palette->setBaseAndRange(0, KrColorTable::MaxEntries);
    palette->update(colours, KrColorTable::MaxEntries);
    surface.setPalette(palette);
    return 0;
}

// A table with range 0 takes the palette's base and range. With base 16 and range 4, the table is
// updated with palette entries 16 to 19.
int KrWindowStage::getColors(KrColorTable* table)
{
    if (!table || !palette) return 1;
    // An empty stage palette is first filled from the device.
    if (palette->getEntryCount() == 0) surface.getPalette(palette);
    int base = table->getBase(), range = table->getRange();
    if (range == 0) {
        base = palette->getBase();
        range = palette->getRange();
    }
    if (range == 0) return 0;
    // Entries the stage palette does not hold come out black.
    KrColorData colours[KrColorTable::MaxEntries] = {};
    const KrColorData* own = palette->getData();
    for (int i = 0; own && i < range && base + i < palette->getEntryCount(); ++i)
        colours[i] = own[base + i];
    table->update(colours, range);
    return 0;
}

int KrWindowStage::selectDisplaySize() { return surface.selectSize(); }
int KrWindowStage::freeHostBuffers() { return surface.freeHostBuffers(); }
int KrWindowStage::startHostDevice(KrHostState* state) { return surface.startHostDevice(state); }
// The host's status is ignored, and 0 is always returned.
int KrWindowStage::refreshHost()
{
    surface.refreshHost();
    return 0;
}
int KrWindowStage::stopHost() { return surface.stopHost(); }
int KrWindowStage::initHost() { return surface.initHost(); }
// Width and height are cut to 16 bits, so 70000 becomes 4464.
int KrWindowStage::resizeHostBuffers(KrHostState* state, int width, int height)
{
    return surface.resizeHostBuffers(state, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
}

// ready stays cleared while the buffers are rebuilt, so paint skips frames, and it is set again
// only if createBuffers succeeds. onSize never passes a zero height.
int KrWindowStage::resize(int x, int y, int width, int height)
{
    ready = 0;
    viewX = x;
    viewY = y;
    viewWidth = width;
    viewHeight = height;
    aspect = static_cast<float>(width) / static_cast<float>(height);
    const int status = surface.createBuffers();
    if (status == 0) ready = 1;
    return status;
}

// Presents and then flips; if clearOnPaint is set, it then clears the dirty area for the next
// frame.
void KrWindowStage::paint(void* data)
{
    auto* stage = static_cast<KrWindowStage*>(data);
    if (!stage->ready) return;
    stage->surface.present();
    stage->surface.flip();
    if (stage->clearOnPaint) stage->surface.clearDirty();
}

int KrWindowStage::onSize(std::uint32_t, KrEventRecord* record, void* data)
{
    auto* stage = static_cast<KrWindowStage*>(data);
    if (!stage->ready || !record) return 0;
    // lParam packs the width low and the height high, so 0x01E00280 gives 640 x 480.
    const int width = win32::LOWORD(static_cast<std::uintptr_t>(record->lParam));
    const int height = win32::HIWORD(static_cast<std::uintptr_t>(record->lParam));
    // A minimised window reports no size: nothing to build buffers for.
    if (width == 0 || height == 0) return 0;
    stage->resize(0, 0, width, height);
    return 0;
}

int KrWindowStage::onPalette(std::uint32_t, KrEventRecord* record, void* data)
{
    return static_cast<KrWindowStage*>(data)->surface.handleMessage(record);
}

int KrWindowStage::onActivateApp(std::uint32_t, KrEventRecord* record, void* data)
{
    auto* stage = static_cast<KrWindowStage*>(data);
    // wParam 0 means the application lost activation, and the title pauses. On reactivation a
    // ready stage calls open again before the pause ends.
    if (record && record->wParam == 0) {
        if (theTitle) theTitle->pause = 1;
        return 0;
    }
    if (stage->ready) stage->open();
    if (theTitle) theTitle->pause = 0;
    return 0;
}

int KrWindowStage::onActivate(std::uint32_t, KrEventRecord*, void*) { return 0; }

// For example, 0x11223344 gives 0x11, 0x22, 0x33, 0x44 and 0.
std::uint8_t* KrWindowStage::colourBytes(std::uint32_t colour)
{
    return new std::uint8_t[5]{static_cast<std::uint8_t>(colour >> 24), static_cast<std::uint8_t>(colour >> 16),
                               static_cast<std::uint8_t>(colour >> 8), static_cast<std::uint8_t>(colour), 0};
}
