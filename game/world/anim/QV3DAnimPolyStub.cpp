// temporary: replaced by the animated node's own source when both land
#include "engine/core/VxDiag.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "game/base/QVStatus.h"
#include "game/world/anim/QV3DAnimPoly.h"
#include "game/world/collision/Grf.h"

// The actor is relinked under newParent only when one is given, and there is one matrix slot per
// frame. The vertex and face counts are read only when the node has a model.
QV3DAnimPoly::QV3DAnimPoly(int frames, vx_actor* actor, vx_actor* newParent)
    : node(actor), frameCount(frames), endFrame(frames - 1)
{
    if (newParent != nullptr) VxActorRelink(newParent, actor);
    matrices.resize(static_cast<std::size_t>(frames));
    if (actor->model != nullptr) {
        vertexCount = actor->model->nvertices;
        faceCount = actor->model->nfaces;
    }
}

QV3DAnimPoly::~QV3DAnimPoly() = default;

void QV3DAnimPoly::SetFrame(int f)
{
    // The frame shown before is kept, and f must lie in 0 to frames - 1 because the matrix is
    // indexed directly.
    previousFrame = currentFrame;
    currentFrame = f;
    node->t.type = VX_TRANSFORM_MATRIX34;
    node->t.t.mat = matrices[static_cast<std::size_t>(f)];
}

bool QV3DAnimPoly::Prepare()
{
    vx_matrix34 inverse;
    // Frame 0's matrix is inverted first. If it cannot be, the failure names the actor and the
    // model's vertices stay as loaded.
    if (VxMatrix34Inverse(&inverse, &matrices[0]) == 0) {
        Status.Print("Inversion failed on matrix for actor %s", node->identifier);
        VxFailure("Inversion failed on matrix for actor %s", node->identifier);
        return false;
    }
    if (vx_model* model = node->model) {
        for (int v = 0; v < model->nvertices; ++v) {
            vx_vector3 p;
            // Each vertex is taken back through frame 0's inverse, so that with frame 0's matrix
            // set below the model looks as loaded, and each frame's matrix places it from there.
            GrTransformPoint(p, model->vertices[v].p, inverse);
            model->vertices[v].p = p;
        }
        VxModelUpdate(model, VX_MODEL_UPDATE_ALL);
    }
    node->t.type = VX_TRANSFORM_MATRIX34;
    node->t.t.mat = matrices[0];
    return true;
}
