// The framework's actor: a participant of a scene, owned by its group. An
// actor may own one delegate, its representation in a presentation forum
// (such as a node of the 3D engine's actor tree); deleting the actor
// deletes the delegate.
#pragma once

class KrDelegate;

class KrActor {
public:
    KrActor() : delegate(nullptr) {}
    // Deletes the attached delegate, unlinking it first so that the
    // delegate's own destructor finds nothing to detach.
    virtual ~KrActor();
    KrActor(const KrActor&) = delete;
    KrActor& operator=(const KrActor&) = delete;

    // Called once by the group loader after the actor is in its group.
    virtual void init() {}
    // Forgets the attached delegate (asserted to exist) without deleting it.
    virtual void detachDelegate();
    // Stores the delegate (asserted: none attached yet) and returns it.
    virtual KrDelegate* attachDelegate(KrDelegate* newDelegate);

    KrDelegate* getDelegate() const { return delegate; }

protected:
    KrDelegate* delegate;
};

KrActor* krCreateActor();
