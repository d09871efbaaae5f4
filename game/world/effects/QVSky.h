// The sky: a picture drawn as a backdrop behind the scene over the whole
// screen (an overlay quad of the image manager, QVImageManager.h), its
// texture at half scale, scrolled each pass by the player's mouse movement
// so that it seems to turn with the view.
//
// Nothing in the game starts the sky: a level or command that wants it
// calls Init once the level is loaded and Stop at its teardown. Stop only
// ends the scrolling; the backdrop stays with the overlay images.
#pragma once

#include <cstdint>

class QVImageTicket;
struct vx_material;

class QVSky {
public:
    // The one sky of the game. Lifetime: the level (a level's effect, from its Init to its
    // Destroy).
    static QVSky& Level();

    static constexpr const char* Picture = "power.pix";
    static constexpr std::uint32_t PictureType = 4;  // the engine's pixelmap file
    static constexpr std::int32_t Width = 640;
    static constexpr std::int32_t Height = 480;
    static constexpr float MapScale = 0.5f;
    static constexpr std::uint32_t SkyMaterialFlag = 0x20000;
    // Mouse movement per whole texture width scrolled.
    static constexpr float ScrollPerTexture = 200.0f;

    QVSky() = default;
    virtual ~QVSky();
    QVSky(const QVSky&) = delete;
    QVSky& operator=(const QVSky&) = delete;

    // Makes the backdrop (the image manager's quad of Picture over the
    // screen, its material a backdrop's), scales and flags its material and
    // schedules the scrolling as a game-logic task. Without a backdrop (no
    // image manager, no picture) nothing is scheduled.
    void Init();
    // Unschedules the scrolling; the backdrop stays.
    void Stop();
    // The task (data: the sky).
    static void Update(void* sky);

    QVImageTicket* Ticket() const { return ticket; }
    vx_material* Material() const { return material; }

private:
    void Scroll();

    QVImageTicket* ticket = nullptr;
    vx_material* material = nullptr;
};
