// A picture loaded from an image file, named by its file type and file
// name, that copies itself into the screen spec's pixelmap. The loaded
// pixelmap is also registered as a texture map, so that a material can
// use the same picture as its colour map.
#pragma once

#include <cstdint>

#include "game/media/QVMediaHolds.h"

class QVScreenSpec;
struct vx_pixelmap;

class QVPixelMap {
public:
    enum FileType : std::uint32_t {
        BMP = 0,
        GIF = 1,
        IFF = 2,
        TGA = 3,
        PIX = 4,  // the engine's own pixelmap datafile
    };

    // File type and file name (an owned copy).
    class ImageFileSpec {
    public:
        // The type from the extension, compared without case: "bmp", "gif",
        // "iff", "tga", anything else (also none) the engine's datafile.
        ImageFileSpec(const char* extension, const char* fileName);
        ImageFileSpec(std::uint32_t type, const char* fileName);
        ImageFileSpec(const ImageFileSpec& other);
        ImageFileSpec& operator=(const ImageFileSpec& other);
        ~ImageFileSpec();

        // Same type and the same name, compared with case.
        bool operator==(const ImageFileSpec& other) const;
        bool operator!=(const ImageFileSpec& other) const { return !(*this == other); }

        std::uint32_t GetType() const { return type; }
        const char* GetFileName() const { return fileName; }

        static std::uint32_t TypeOfExtension(const char* extension);

    private:
        std::uint32_t type;
        char* fileName;
    };

    // Starts empty and loads the file.
    explicit QVPixelMap(const ImageFileSpec& spec);
    virtual ~QVPixelMap();
    QVPixelMap(const QVPixelMap&) = delete;
    QVPixelMap& operator=(const QVPixelMap&) = delete;

    // Frees what is held and loads the file; a file that does not open is
    // reported as an engine warning "Could not load file %s.\n" and leaves
    // the picture empty. A file the loader refuses, or one it fails on
    // (cut short, a block longer than its chunk), leaves it empty as well:
    // such a failure is not reported and does not end the game, and what
    // was read of the file is let go. Whoever shows the picture names it.
    void Load(const ImageFileSpec& spec);

    // 0 when empty.
    std::int32_t GetWidth() const;
    std::int32_t GetHeight() const;
    vx_pixelmap* GetPixelMap() const { return pixelmap; }

    // Copies the whole picture to (x, y) pixels of the screen spec's
    // pixelmap, measured from its top-left corner. No transparency key.
    void Draw(const QVScreenSpec& screen, std::int32_t x, std::int32_t y) const;

private:
    void Free();

    // Registered and held in holds: a material loaded against its name
    // holds it too, and it leaves the engine with the last of them.
    vx_pixelmap* pixelmap = nullptr;
    QVMediaHolds holds;
};
