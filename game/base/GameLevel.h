// The level the game plays, counted from 1: the one record of it that
// everything which keeps, loads or names things per level reads (the level
// state stores, the colour tables, the sound list, the portal renderer's
// start cell, the game objects, the script engine's save game).
//
// Lifetime: the game (a new game makes it 1 again). One writer per event:
// the script engine as it starts a level (the only write in a level load:
// the scene manager and GlobalProps read it from there), and the scene
// manager as it chooses one outside a load (a new game names 1, a level
// completed names the next, or 0 after the last). Before the scene manager
// starts and after it goes it is 1, the level a game starts with.
#pragma once

class GameLevel {
public:
    static constexpr int First = 1;

    static int Current();
    static void Set(int level);
};
