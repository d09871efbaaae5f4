// The whole platform layer in one include, for code that uses much of it.
#pragma once

#include "platform/Backend.h"
#include "platform/CRuntime.h"
#include "platform/Clock.h"
#include "platform/Cpuid.h"
#include "platform/Debug.h"
#include "platform/FileSystem.h"
#include "platform/Gdi.h"
#include "platform/Input.h"
#include "platform/LastError.h"
#include "platform/Module.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/Win32Types.h"
#include "platform/Window.h"
