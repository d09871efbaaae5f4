// A picture shown as a textured quad that floats just in front of the
// camera, so that the 3D render draws it (and can blend it). The quad is
// a four-vertex, two-face model "qvImageGeometry" with the material
// "floating screen material", hung as the actor "floating screen" under
// the 3D forum's actor "camera"; its rectangle is given in screen pixels
// and mapped onto the plane one unit before the camera's yon distance.
// The picture is shared: the image manager's picture list owns it.
#pragma once

#include <cstdint>

#include "game/media/QVMediaHolds.h"
#include "game/ui/QVImageRectBase.h"

class QVPixelMap;
class QVScreenSpec;
struct vx_actor;
struct vx_material;
struct vx_model;

class QVImageGeometryPixelMap : public QVImageRectBase {
public:
    // A right or bottom of -1 stands for the picture's own width from the
    // left edge or its own height from the top edge. The screen's size
    // comes from the screen spec, or from the host's back buffer while
    // the spec has no pixelmap yet. Without a 3D forum or a camera actor
    // no quad is built, and the image shows nothing.
    QVImageGeometryPixelMap(QVPixelMap* picture, const QVScreenSpec* screen, std::int32_t left, std::int32_t top,
                            std::int32_t right, std::int32_t bottom);
    // Frees the actor and lets go of the material and the model.
    ~QVImageGeometryPixelMap() override;

    // Sets the left and top edges and recomputes the quad's corners.
    void MoveTo(std::int32_t newX, std::int32_t newY) override;
    // The 3D render draws the quad: nothing to do here.
    void DrawTo(QVScreenSpec* screen) override;
    // Render style faces (shown) or none (hidden).
    void Show(bool flag) override;
    void Hide(bool flag) override;

    // Clamped to 0..255 and made the material's opacity.
    void SetOpacity(std::int32_t value);
    // Material flags for a backdrop behind the scene (the sky), or back to
    // the floating screen's own flags.
    void SetBackdropMaterial();
    void SetFloatingMaterial();

    static constexpr std::uint32_t FloatingMaterialFlags = 0x2800;
    static constexpr std::uint32_t BackdropMaterialFlags = 0x800800;

    vx_actor* GetActor() const { return actor; }
    vx_material* GetMaterial() const { return material; }
    vx_model* GetModel() const { return model; }
    QVPixelMap* GetPicture() const { return picture; }

private:
    void PlaceVertices();
    void SetMaterialFlags(std::uint32_t flags);

    const QVScreenSpec* screen;
    vx_actor* actor = nullptr;        // own: freed at the gate
    vx_material* material = nullptr;  // registered, held by holds
    vx_model* model = nullptr;        // registered, held by holds
    vx_actor* camera = nullptr;       // forum: the 3D forum's camera
    QVMediaHolds holds;
    QVPixelMap* picture;  // not owned
};
