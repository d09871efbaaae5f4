// Reference counting of this layer's COM-shaped objects: an object starts
// with one reference and deletes itself when the last one is released;
// `Live` counts the objects of its kind alive now (for leak checks).
#pragma once

#include "platform/Win32Types.h"

namespace platform {

template <int& Live>
class ComCounted {
protected:
    ComCounted() { ++Live; }
    virtual ~ComCounted() { --Live; }
    win32::DWORD Add() { return ++refs_; }
    win32::DWORD Drop()
    {
        const win32::DWORD left = --refs_;
        if (left == 0) delete this;
        return left;
    }

private:
    win32::DWORD refs_ = 1;
};

}  // namespace platform
