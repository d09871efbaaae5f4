// The one gate through which the game frees an actor or takes it out of
// the tree, and the hold by which a part keeps an actor it found (by name,
// by a pick) from one pass to the next.
//
// Every actor pointer a part keeps beyond one call (a member, a static, a
// file-scope variable, a container of them) is one of three, and says
// which where it is declared: held (a QVActorHold, which reads as the
// actor while it is in play and as null once it is gone), its own (the
// part made the actor and frees it through the gate; its comment begins
// "own:"), or the forum's (the 3D forum's root, its camera, "Globals" and
// its groups, which live as long as the process; "forum:"). An actor a
// part found (by name, by a pick, by a walk of the tree) is always held.
// A pointer that nothing reads is not kept.
//
// Every free or unlink of an actor in the game goes through here (`Free`,
// `Unlink`): first every hold on that actor or on one below it lets go,
// then the actor goes. So no hold outlives its actor, and a holder learns
// it only by reading its hold: nothing of it is called, and no list of
// holders is kept anywhere else. (The engine and the framework free what
// they made themselves at their own teardowns: the level's scene graph
// goes with its fixed element, which lets go of every hold on it first,
// `LetGoAtOrBelow`.) `cmake/CheckActorGate.cmake` refuses, on every build,
// any other game source calling the engine's actor free or remove, and any
// plain actor pointer kept in the game that does not say whose it is.
//
// Moving an actor within the tree (relinking it under another parent)
// keeps its holds.
#pragma once

#include <cstddef>
#include <vector>

struct vx_actor;

class QVActorHold {
public:
    QVActorHold() = default;
    explicit QVActorHold(vx_actor* actor) { Take(actor); }
    QVActorHold(const QVActorHold& other) : QVActorHold(other.actor) {}
    QVActorHold& operator=(const QVActorHold& other)
    {
        if (this != &other) Take(other.actor);
        return *this;
    }
    QVActorHold& operator=(vx_actor* other)
    {
        Take(other);
        return *this;
    }
    ~QVActorHold() { LetGo(); }

    // Holds the actor (null: nothing) instead of what it held.
    void Take(vx_actor* other);
    // Holds nothing from now on.
    void LetGo() { Take(nullptr); }

    vx_actor* Get() const { return actor; }
    operator vx_actor*() const { return actor; }
    vx_actor* operator->() const { return actor; }

    // The gate. Every hold on the actor or on an actor below it lets go;
    // then the actor leaves the tree and is freed with everything below it.
    // Null is passed over.
    static void Free(vx_actor* actor);
    // Every hold on the actor or below it lets go; then the actor leaves
    // the tree (its children stay with it). Returns it; null is passed over.
    static vx_actor* Unlink(vx_actor* actor);
    // For a tree the framework frees itself (the level's scene, with its
    // fixed element): every hold on root or on an actor below it lets go,
    // just before it goes. Null is passed over.
    static void LetGoAtOrBelow(const vx_actor* root);

    // The debug walk: how many holds hold an actor now, how many hold this
    // one (compared, never read), and those of their actors that are not
    // root or below it, found by walking root's tree (no held actor is
    // read, so one freed under its hold is named too).
    static std::size_t Count();
    static int Holders(const vx_actor* actor);
    static std::vector<const vx_actor*> NotBelow(const vx_actor* root);

private:
    void Link();
    void Unregister();

    vx_actor* actor = nullptr;
    // Every hold that holds an actor, in one list (see the source).
    QVActorHold* previous = nullptr;
    QVActorHold* next = nullptr;
};
