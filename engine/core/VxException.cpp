/*
 * Keeps a stack of exception frames linked through next, with g_top as its head. VxExceptionBegin
 * allocates and pushes a frame, VxExceptionEnd pops and frees it, and VxExceptionThrow pops, frees
 * and longjmps to the popped frame's saved context. The thrown type and value are kept in file
 * statics, so resumed code that gets only the setjmp result can read them: through
 * VxExceptionValueFetch, or as the return of VxExceptionTry.
 */
#include "engine/core/VxException.h"

#include <cstring>

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"

namespace {

vx_exception_frame* g_top = nullptr;
std::intptr_t g_lastValue = 0;
vx_int32 g_lastType = 0;

}  // namespace

vx_exception_frame* VxExceptionBegin()
{
    auto* frame = static_cast<vx_exception_frame*>(
        VxResAllocate(nullptr, sizeof(vx_exception_frame), VX_RES_CLASS_EXCEPTION_HANDLER));
    if (!frame) return nullptr;
    frame->next = g_top;
    g_top = frame;
    return frame;
}

void VxExceptionEnd()
{
    vx_exception_frame* frame = g_top;
    if (!frame) {
        VxFailure("Unhandled exception: %d", 0);
        return;
    }
    g_top = frame->next;
    VxResFree(frame);
}

// No object with a destructor lives in this function: it ends in a jump.
void VxExceptionThrow(vx_int32 type, std::intptr_t value)
{
    vx_exception_frame* frame = g_top;
    if (!frame) {
        VxFailure("Unhandled exception: %d", type);
        return;
    }
    std::jmp_buf context;
    // The context is copied out before the frame is freed, because longjmp must not read from a
    // block that is already released.
    std::memcpy(&context, &frame->context, sizeof context);
    g_top = frame->next;
    VxResFree(frame);
    g_lastValue = value;
    g_lastType = type;
    std::longjmp(context, type);
}

vx_int32 VxExceptionValueFetch(vx_int32 type, std::intptr_t* pointer)
{
    if (type && pointer) *pointer = g_lastValue;
    return type;
}

void* VxExceptionResource() { return g_top; }

vx_int32 VxExceptionTry(void (*body)(void* arg), void* arg)
{
    vx_exception_frame* frame = VxExceptionBegin();
    if (!frame) return -1;
    // A non-zero result means a throw landed here; the throw already popped and freed the frame,
    // so only the stored type is returned.
    if (VX_EXCEPTION_SAVE(frame) != 0) return g_lastType;
    body(arg);
    VxExceptionEnd();
    return 0;
}
