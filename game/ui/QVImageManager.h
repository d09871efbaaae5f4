// The overlay images of the game: bars, framed boxes, pictures copied into
// the screen and pictures floating in front of the camera. One global
// manager, processImageManager, owns them all and hands out tickets; whoever made
// an image refers to it by its ticket only. Pictures loaded from the same
// file are loaded once and shared, counted by the images that use them.
//
// The title's overlay pass calls DrawAll once per scheduler pass, after
// the 3D render and before the text items. Images are drawn from the
// oldest to the newest, so a newer image lies on top of an older one
// unless it is sent to the back.
//
// Every operation accepts a null ticket and then does nothing or gives
// null / 0. Before Init and after Destroy the manager has no lists: every
// create gives a null ticket.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/base/LList.h"
#include "game/ui/QVPixelMap.h"

class QVImageBase;
class QVScreenSpec;
struct vx_pixelmap;

// What the manager hands out for an image it made, and takes back to move,
// ask or delete it. A class of its own, not one nested in the manager, so
// that a part that only holds tickets (the script engine, the sky) names
// its type with a forward declaration.
class QVImageTicket {
public:
    enum Kind : std::uint8_t {
        Plain = 0,    // a bar or a box
        Picture = 1,  // an image holding a shared picture
    };

private:
    friend class QVImageManager;
    std::uint8_t kind = Plain;
    LCell<QVImageBase*>* imageCell = nullptr;
    LCell<QVImageTicket*>* ticketCell = nullptr;
};

class QVImageManager {
public:
    using Ticket = QVImageTicket;

    QVImageManager() = default;
    // Destroy.
    ~QVImageManager();
    QVImageManager(const QVImageManager&) = delete;
    QVImageManager& operator=(const QVImageManager&) = delete;

    // Makes the lists; the screen spec is the one every image draws into.
    // A second call while the lists exist only changes the screen spec.
    void Init(QVScreenSpec* screen);
    // Deletes every ticket still held (with its image and its picture's
    // share), then the lists, and leaves the screen spec without a
    // pixelmap.
    void Destroy();
    bool IsInitialised() const { return images != nullptr; }

    // A bar filled in colour (of the screen pixelmap's pixel format),
    // right and bottom edges included.
    Ticket* CreateBar(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                      std::uint32_t colour);
    // A black box with a frame in colour 255.
    Ticket* CreateChat(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    // The picture of the spec, copied into the screen at (x, y).
    Ticket* CreatePixelMap(const QVPixelMap::ImageFileSpec& spec, std::int32_t x, std::int32_t y);
    // The picture of the spec on a quad in front of the camera covering
    // the rectangle; right or bottom -1: the picture's own width or height.
    Ticket* CreateGeometryPixelMap(const QVPixelMap::ImageFileSpec& spec, std::int32_t left, std::int32_t top,
                                   std::int32_t right, std::int32_t bottom);

    // Releases the image's picture share, destroys the image and frees
    // the ticket, which must not be used again.
    void Delete(Ticket* ticket);
    void MoveTo(Ticket* ticket, std::int32_t x, std::int32_t y);
    // Drawn last (on top) / first (beneath everything).
    void BringToFront(Ticket* ticket);
    void SendToBack(Ticket* ticket);
    // The image, for Show, Hide, SetRight and the quad's opacity.
    QVImageBase* GetImage(Ticket* ticket) const;
    // The image's coordinate by selector (see ::GetCoordinate).
    float GetCoordinate(Ticket* ticket, std::uint32_t selector) const;
    // Whether the host's last mouse position lies on the image, edges
    // included (pixels).
    bool IsMouseOver(Ticket* ticket) const;
    // The band of the screen, as fractions of its height, between the
    // shown images that stand at its top edge and those at its bottom edge
    // (the status bars and panels). A picture as tall as half the screen
    // or more is a screen of its own, no panel. 0 and 1 without either.
    void EdgeBand(float* top, float* bottom) const;

    // Points the screen spec at the host's back buffer and draws every
    // image from the tail of the list (oldest) to its head (newest).
    void DrawAll();

    // Counts for tests and diagnostics.
    std::size_t ImageCount() const;
    std::size_t PictureCount() const;
    // The share count of the picture loaded for the spec; 0 when none is.
    std::int32_t PictureReferences(const QVPixelMap::ImageFileSpec& spec) const;
    QVScreenSpec* GetScreen() const { return screen; }

private:
    struct PictureEntry {
        QVPixelMap::ImageFileSpec* spec;  // owned copy
        QVPixelMap* picture;              // owned
        std::int32_t references;
    };

    QVPixelMap* TakePicture(const QVPixelMap::ImageFileSpec& spec);
    void ReleasePicture(QVPixelMap* picture);
    Ticket* Issue(QVImageBase* image, std::uint8_t kind);

    QVScreenSpec* screen = nullptr;
    LList<QVImageBase*>* images = nullptr;
    LList<PictureEntry*>* pictures = nullptr;
    LList<Ticket*>* tickets = nullptr;
};

// The one image manager of the game. The title's start-up initialises it
// on the global processScreenSpec, its overlay pass draws it, its close destroys
// it. Lifetime: the process (the title's start to its close).
extern QVImageManager processImageManager;

// The title's overlay services: initialise on the global processScreenSpec (the
// title's back-buffer word is not needed: DrawAll reads the host's back
// buffer every pass), draw, destroy.
void QVImageManagerOpen(vx_pixelmap** backBuffer);
void QVImageManagerDraw();
void QVImageManagerClose();
