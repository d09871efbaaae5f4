// The level the game plays, counted from 1: the one record of it that
// everything which keeps, loads or names things per level reads (the level
// state stores, the colour tables, the sound list, the portal renderer's
// start cell, the game objects, the script engine's save game).
//
// The script engine sets it as it starts a level, the scene manager as it
// chooses one (a level completed names the next, or 0 after the last), and
// GlobalProps as it sets one up. Before the scene manager starts and after
// it goes it is 1, the level a game starts with.
#pragma once

class GameLevel {
public:
    static constexpr int First = 1;

    static int Current();
    static void Set(int level);
};
