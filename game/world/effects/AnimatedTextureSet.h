// Animated textures: the level's texture flip-books and their update.
//
// This is the stand-in that serves until the world is built: each entry
// point only writes its call to the call journal (KrCallJournal.h).
#pragma once

class QvLevelMap;

class AnimatedTextureSet {
public:
    // Reads the level's animated-texture section and schedules the texture
    // update.
    static void Load(QvLevelMap* map);
    // Unschedules the update and frees the textures.
    static void Clear();
};
