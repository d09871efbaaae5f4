// Ladders: the level's models whose actor identifiers hold "ladder"
// (case counts: "ladder01" and "Rope_ladder" are ladders, "Ladder" is
// not). They are collected when a level loads, walking the 3D forum's
// tree children first, siblings in list order, at most MaxLadders of them;
// each one past that raises the engine warning "Maximum Ladder Limit
// reached.\n" and is left out.
//
// Each tick the player's movement asks FindLadderAhead whether a ladder
// lies just ahead, to climb it. A ladder is found with the collision
// sweep of a sphere against its model, so it must be a prepared terrain
// model; a ladder actor without a model is never found. A ladder that
// leaves play during the level (a game object carried off) is dropped
// from the list as it goes: the list holds each ladder (QVActorHold),
// which lets go as its actor leaves the tree or is freed. Init and
// Destroy are written to the call journal (QVCallJournal.h).
#pragma once

#include <cstdint>
#include <vector>

#include "framework/math/KrVector.h"
#include "game/base/QVActorHold.h"

struct vx_actor;

class QVLadder {
public:
    static constexpr int MaxLadders = 100;
    // How far ahead a ladder is looked for, and the radius of the sphere
    // that looks.
    static constexpr float Reach = 2.1f;

    QVLadder() = default;
    QVLadder(const QVLadder&) = delete;
    QVLadder& operator=(const QVLadder&) = delete;
    virtual ~QVLadder();

    // Per level load: collects the ladders below the current forum's root.
    static void Init();
    // Forgets them.
    static void Destroy();
    // Whether identifier names a ladder.
    static bool IsLadderName(const char* identifier);

    // Sweeps a sphere of radius Reach from position Reach along facing (a
    // unit vector: the player vehicle's facing) against each ladder in
    // collection order. The first ladder hit ends the search: normal gets
    // the contact normal and the answer is true. With no hit the answer is
    // false and normal is left as it was.
    static bool FindLadderAhead(const KrVector3& position, const KrVector3& facing, KrVector3& normal);

    // The ladders still in play, in collection order.
    static std::int32_t LadderCount();
    static vx_actor* Ladder(int i);

private:
    // Drops the ladders whose hold let go; the others keep their order.
    void DropGone();

    std::vector<QVActorHold> ladders;
};
