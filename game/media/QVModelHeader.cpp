/*
 * Deletes a header's payload through the deleter it was made with, and reads a model's header
 * through its user field, answering 0 or false for a null model or field.
 */
#include "game/media/QVModelHeader.h"

#include "engine/objdb/VxModel.h"

QVModelHeader::~QVModelHeader()
{
    // A header of its kind alone has neither payload nor deleter.
    if (payload != nullptr) deletePayload(payload);
}

std::uintptr_t GetModelUserWord(const vx_model* model)
{
    if (model == nullptr || model->user == nullptr) return 0;
    return reinterpret_cast<std::uintptr_t>(static_cast<const QVModelHeader*>(model->user)->GetPayload());
}

bool IsEffectModel(const vx_model* model)
{
    if (model == nullptr || model->user == nullptr) return false;
    return static_cast<const QVModelHeader*>(model->user)->GetKind() == QVModelHeader::Effect;
}
