/*
 * Sets up a geom actor's scene graph and render style, then writes its stored translation,
 * rotation and scale into the node's transform.
 */
#include "game/media/geom.h"

#include "framework/forum3d/Kr3dSceneMedia.h"
#include "framework/math/KrTransform.h"

void geom::init()
{
    Kr3dSceneGraphCarrier::set(getDelegate(), sceneGraph.mediaId, sceneGraph.names, sceneGraph.nodeList,
                               sceneGraph.geometryList, sceneGraph.materialList, sceneGraph.textureList,
                               sceneGraph.extra);
    kr3dSetRenderStyle(getDelegate(), renderStyle);
    KrTransform transform;
    // The transform that was read is changed in place and written back, so anything else it holds
    // is kept.
    if (!kr3dGetTransform(getDelegate(), transform)) return;
    transform.setTranslation(translation.x, translation.y, translation.z);
    transform.setRotation(rotation);
    transform.setScale(scale.x, scale.y, scale.z);
    kr3dSetTransform(getDelegate(), transform);
}
