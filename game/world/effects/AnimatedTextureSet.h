// Animated textures: the materials of a level that move their texture. The
// level's map file lists them in its ANIMATEDTEXTURES section:
//
//   ANIMATEDTEXTURES
//   Sky: 1
//   clouds, 0.002          material, u offset lost per advance
//   Hell: 1
//   lava, 2                material, degrees per advance
//   Spin: 1
//   fan, 4                 material, degrees per advance
//   Multi: 1
//   water, 100, 3          material, milliseconds per texture, textures
//   water1                 one texture name a line
//   water2
//   water3
//
// A sky scrolls its texture in u, a hell surface breathes by scaling it, a
// spin turns it, and a Multi entry shows its textures in turn like a
// flip-book. One task of the game-logic phase advances them all: Multi
// entries each by their own delay, the others at most once every 6 ms.
// All entries of one kind share one angle (or offset rule), so the speeds
// of two spin entries add up.
//
// The set also serves the texture pulse (find a flip-book by its material
// and drive it by hand), the script's texture change and the sky effect's
// texture scale and scroll.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/media/QVMediaHolds.h"

class QvLevelMap;
struct vx_material;
struct vx_pixelmap;

// One flip-book: a material and the textures it shows in turn.
class AnimMultiTexture {
public:
    // Finds the material and each texture by name; a missing one is a
    // warning ("Could not find material %s, to animate", "Could not find
    // texture %s, to animate") and leaves its slot null. The delay is 0
    // until the reader sets it.
    AnimMultiTexture(int textureCount, const char* materialName, const char* const* textureNames);
    virtual ~AnimMultiTexture();
    AnimMultiTexture(const AnimMultiTexture&) = delete;
    AnimMultiTexture& operator=(const AnimMultiTexture&) = delete;

    // When more than the delay has passed since the last change (clock
    // milliseconds) and there is a material and a texture to show: the
    // material's colour map becomes the current texture, the current index
    // moves on and goes back to the loop start at (or past) the end index.
    // True when it changed the texture.
    bool Step();

    // The loop start, held to the textures (0 to count - 1); the current
    // index moves to it.
    void SetLoopStart(int index);
    // The end index, taken only when not above the texture count.
    void SetEndIndex(int index);
    // Back to the loop start.
    void Rewind() { current = loopStart; }
    void SetPaused(bool flag) { paused = flag; }
    // A held entry is left alone by the set's update (a pulse drives it).
    void SetHeld(bool flag) { held = flag; }
    void SetDelay(int milliseconds) { delay = milliseconds; }

    vx_material* Material() const { return material; }
    int CurrentIndex() const { return current; }
    int EndIndex() const { return endIndex; }
    int LoopStart() const { return loopStart; }
    int TextureCount() const { return static_cast<int>(textures.size()); }
    vx_pixelmap* Texture(int index) const { return textures[static_cast<std::size_t>(index)]; }
    int Delay() const { return delay; }
    bool IsPaused() const { return paused; }
    bool IsHeld() const { return held; }

private:
    int current = 0;
    vx_material* material = nullptr;
    bool held = false;
    int endIndex = 0;
    std::vector<vx_pixelmap*> textures;
    // The material and the textures, found by name as the level loads:
    // an overlay picture's or an object's may go before the level does.
    QVMediaHolds holds;
    int delay = 0;
    std::uint32_t lastChange = 0;
    std::uint32_t now = 0;
    bool paused = false;
    int loopStart = 0;
};

class AnimatedTextureSet {
public:
    // An entry of the sky, hell and spin lists; a material not found is
    // null and the update passes it by.
    struct Entry {
        vx_material* material;
        float speed;
    };

    // Empties the set, reads the level's ANIMATEDTEXTURES section (none:
    // the set stays empty) and, when it holds an entry, registers the
    // update in the game-logic phase. A count, material, speed, delay or
    // texture count that is missing, a negative count and a list that ends
    // early are the engine failure "Error reading AnimatedTexture section
    // of MAP file"; what was read before it stays. A later list of a kind
    // replaces the earlier one.
    static void Load(QvLevelMap* map);
    // Removes the update and frees every list.
    static void Clear();

    // The material's colour map becomes the texture, when both are found.
    static void ChangeTexture(const char* materialName, const char* textureName);
    // The flip-book whose material has that name, or null.
    static AnimMultiTexture* FindMulti(const char* materialName);

    // The material's map transform becomes a scale by (u, v).
    static void ScaleTexture(vx_material* material, float u, float v);
    // The v offset of the material's map transform is kept when above 0,
    // else starts again from 1.0, and loses the speed.
    static void ScrollTextureV(vx_material* material, float speed);

    // The per-frame update (the task's callback).
    static void Update(void* set);

    // Whether the update is registered, and the tag it is registered with.
    static bool IsScheduled();
    static const void* Tag();
    static const std::vector<Entry>& Sky();
    static const std::vector<Entry>& Hell();
    static const std::vector<Entry>& Spin();
    static const std::vector<std::unique_ptr<AnimMultiTexture>>& Multi();
};
