// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// Exception frames: a non-local exit from deep inside engine code back to
// the code that opened the frame, freeing every resource allocated under
// the frame on the way.
//
//     vx_exception_frame* frame = VxExceptionBegin();
//     switch (VX_EXCEPTION_SAVE(frame)) {
//     case 0:
//         ... work, with VxExceptionResource() as parent of temporaries ...
//         VxExceptionEnd();
//         break;
//     default:
//         // thrown: the frame is already popped and freed
//         break;
//     }
//
// The jump skips C++ destructors: between saving a frame and ending it,
// no object with a non-trivial destructor may live in a stack frame that
// a throw passes through. VxExceptionTry keeps the save inside the engine
// and is the easier form to use from C++. A throw of type 0 resumes the
// saved code with 1, as longjmp does.
#pragma once

#include <csetjmp>
#include <cstdint>

#include "engine/core/VxTypes.h"

struct vx_exception_frame {
    vx_exception_frame* next;  // the next outer frame
    std::jmp_buf context;
};

#define VX_EXCEPTION_SAVE(frame) setjmp((frame)->context)

// Allocates a frame (a root block of class EXCEPTION_HANDLER) and pushes
// it; null when it cannot be allocated.
vx_exception_frame* VxExceptionBegin();
// Pops and frees the top frame; with none, reports
// "Unhandled exception: %d".
void VxExceptionEnd();
// Resumes the top frame's saved code with type, freeing the frame and
// everything under it. With no frame: "Unhandled exception: %d" with the
// type, and returns when the handler does.
void VxExceptionThrow(vx_int32 type, std::intptr_t value);
// When type is non-zero and pointer is given, stores the last thrown
// value there; returns type.
vx_int32 VxExceptionValueFetch(vx_int32 type, std::intptr_t* pointer);
// The top frame, as the parent for resources to free if a throw passes.
void* VxExceptionResource();

// Runs body(arg) inside a frame: 0 when it returns normally (the frame is
// ended), else the thrown type. -1 when no frame could be allocated.
vx_int32 VxExceptionTry(void (*body)(void* arg), void* arg);
