/*
 * Makes a named path that owns its KrPath, and deletes that KrPath again on destruction.
 */
#include "game/creatures/CreaturePath.h"

#include <cstring>

#include "framework/steer/KrPath.h"

CreaturePath::CreaturePath(const char* pathName, int count, const KrVector3* points, float width, int closed)
    : path(new KrPath(count, points, width, closed))
{
    // Bounded by NameMax, so a longer name is cut and the terminator always fits in name.
    const std::size_t length = pathName != nullptr ? strnlen(pathName, NameMax) : 0;
    if (length > 0) std::memcpy(name, pathName, length);
    name[length] = '\0';
}

CreaturePath::~CreaturePath()
{
    delete path;
    path = nullptr;
    name[0] = '\0';
}
