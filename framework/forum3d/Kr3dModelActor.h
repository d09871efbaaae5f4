// An actor shown as one model of the 3D forum: a placement (translation,
// rotation, uniform scale) and the media ids of its model, texture and
// shade table (-1 for none). Its init hands all of it to its delegate.
//
// What the actor does to its delegate goes through the 3D forum's delegate
// helpers (media by id, the node's transform). The 3D forum supplies them
// with kr3dSetModelActorHelpers; until it has, init changes nothing.
#pragma once

#include <cstdint>

#include "framework/KrActor.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrTransform.h"
#include "framework/math/KrVector.h"

class KrDelegate;

struct Kr3dModelActorHelpers {
    int (*setModelMedia)(KrDelegate* delegate, int id);
    int (*setShadeMedia)(KrDelegate* delegate, int id);
    int (*setTextureMedia)(KrDelegate* delegate, int id);
    // 1 with the node's transform, 0 when the delegate has no node.
    int (*getTransform)(KrDelegate* delegate, KrTransform& transform);
    int (*setTransform)(KrDelegate* delegate, const KrTransform& transform);
};

// Null (the default) leaves the model actors' init without effect.
void kr3dSetModelActorHelpers(const Kr3dModelActorHelpers* helpers);

class Kr3dModelActor : public KrActor {
public:
    Kr3dModelActor();

    // Through the delegate, in order: model, shade table and texture media,
    // then the translation, the rotation, and the scale on all three axes
    // (keeping translation and angles). A transform that cannot be read is
    // not written.
    void init() override;

    KrVector3 translation;
    KrRotation rotation;
    float scale;
    std::int32_t modelId;
    std::int32_t textureId;
    std::int32_t shadeTableId;
};

Kr3dModelActor* krCreate3dModelActor();
