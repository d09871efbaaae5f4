// The representation of an actor in a presentation forum. A delegate is
// made for an actor and attaches itself to it; the actor owns it. Deleting
// a delegate on its own detaches it from its actor first.
#pragma once

class KrActor;

class KrDelegate {
public:
    // Stores the actor and attaches this delegate to it.
    explicit KrDelegate(KrActor* owner);
    virtual ~KrDelegate();
    KrDelegate(const KrDelegate&) = delete;
    KrDelegate& operator=(const KrDelegate&) = delete;

    KrActor* getActor() const { return actor; }

protected:
    KrActor* actor;
};

KrDelegate* krCreateDelegate(KrActor* actor);
