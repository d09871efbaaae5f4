// The collision dispatcher: the level's collidable devices and the moving
// bodies (the player's) that the collision pass keeps out of the world.
// The game keeps the one dispatcher in theCollDispatch, made at start and
// deleted at shutdown.
//
// This is the stand-in that serves until the world is built: it keeps the
// movers handed to it, runs no collision pass and writes its calls to the
// call journal (KrCallJournal.h).
#pragma once

#include <vector>

class QV3DCollMover;

class QV3DCollDispatch {
public:
    QV3DCollDispatch();
    virtual ~QV3DCollDispatch();
    QV3DCollDispatch(const QV3DCollDispatch&) = delete;
    QV3DCollDispatch& operator=(const QV3DCollDispatch&) = delete;

    // Level reset: frees the collidable devices and forgets the movers.
    void Reset();
    // Appends a collision body (not owned); null is ignored.
    void AddMover(QV3DCollMover* mover);

    int MoverCount() const { return static_cast<int>(movers.size()); }
    QV3DCollMover* MoverAt(int index) const { return movers.at(static_cast<std::size_t>(index)); }

private:
    std::vector<QV3DCollMover*> movers;
};

// The game's one dispatcher, null outside the game's run.
extern QV3DCollDispatch* theCollDispatch;
