// The representation of an actor in a presentation forum. A delegate is
// made for an actor and attaches itself to it; the actor owns it. Deleting
// a delegate on its own detaches it from its actor first.
#pragma once

class KrActor;
struct vx_actor;

class KrDelegate {
public:
    // Stores the actor and attaches this delegate to it.
    explicit KrDelegate(KrActor* owner);
    virtual ~KrDelegate();
    KrDelegate(const KrDelegate&) = delete;
    KrDelegate& operator=(const KrDelegate&) = delete;

    KrActor* getActor() const { return actor; }
    // The engine actor that stands for the actor in the 3D engine's tree;
    // none for a delegate of another forum.
    virtual vx_actor* getVxActor() const { return nullptr; }

protected:
    KrActor* actor;
};

KrDelegate* krCreateDelegate(KrActor* actor);
