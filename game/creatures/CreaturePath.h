// A named patrol path of the level: the framework's path (KrPath) built
// from a PATH record's points, width and open or closed form, under the
// name the record gives (empty without one). The creature manager keeps
// the level's paths; creatures hold the KrPath itself.
#pragma once

#include "framework/math/KrVector.h"

class KrPath;

class CreaturePath {
public:
    // Longest name kept; a longer one is cut to it.
    static constexpr int NameMax = 127;

    // Copies the points into a new KrPath; a null name gives an empty one.
    CreaturePath(const char* pathName, int count, const KrVector3* points, float width, int closed);
    // Deletes the KrPath and empties the name.
    ~CreaturePath();
    CreaturePath(const CreaturePath&) = delete;
    CreaturePath& operator=(const CreaturePath&) = delete;

    char name[NameMax + 1] = {};
    KrPath* path = nullptr;  // owned
};
