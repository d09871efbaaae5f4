/*
 * Lets a model actor configure its 3D delegate through a table of function pointers that the 3D
 * forum installs. init hands over the three media ids first. It then rewrites the node's transform
 * in three separate read-change-write steps, so a node without a transform keeps its media but
 * gets no placement.
 */
#include "framework/forum3d/Kr3dModelActor.h"

#include <new>

namespace {

// Points at the installer's table, which must outlive every init. The forum installs a static one.
const Kr3dModelActorHelpers* g_helpers = nullptr;

// Reads the delegate's transform, lets `change` alter it and writes it back.
template <class Change>
void updateTransform(KrDelegate* delegate, Change change)
{
    KrTransform transform;
    if (!g_helpers->getTransform(delegate, transform)) return;
    change(transform);
    g_helpers->setTransform(delegate, transform);
}

}  // namespace

void kr3dSetModelActorHelpers(const Kr3dModelActorHelpers* helpers) { g_helpers = helpers; }

Kr3dModelActor::Kr3dModelActor()
    : translation(0.0f, 0.0f, 0.0f),
      rotation(KrRotation::identity()),
      scale(1.0f),
      modelId(-1),
      textureId(-1),
      shadeTableId(-1)
{}

void Kr3dModelActor::init()
{
    KrDelegate* target = getDelegate();
    if (!g_helpers || !target) return;
    g_helpers->setModelMedia(target, modelId);
    g_helpers->setShadeMedia(target, shadeTableId);
    g_helpers->setTextureMedia(target, textureId);
    // Each step rereads the node, so the translation, then the rotation, then the scale are each
    // applied on top of what the step before wrote.
    updateTransform(target, [this](KrTransform& t) { t.setTranslation(translation.x, translation.y, translation.z); });
    updateTransform(target, [this](KrTransform& t) { t.setRotation(rotation); });
    updateTransform(target, [this](KrTransform& t) { t.setScale(scale, scale, scale); });
}

Kr3dModelActor* krCreate3dModelActor() { return new (std::nothrow) Kr3dModelActor; }
