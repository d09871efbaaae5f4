/*
 * Links a delegate to its actor both ways: construction calls the actor's attachDelegate, and
 * destruction detaches only while the actor still points back at this delegate.
 */
#include "framework/KrDelegate.h"

#include <new>

#include "framework/KrActor.h"
#include "framework/KrTrace.h"

KrDelegate::KrDelegate(KrActor* owner) : actor(owner)
{
    if (actor) actor->attachDelegate(this);
}

KrDelegate::~KrDelegate()
{
    KR_ASSERT(actor);
    if (!actor || !actor->getDelegate()) return;
    KR_ASSERT(actor->getDelegate() == this);
    // Another delegate's link is left alone.
    if (actor->getDelegate() == this) actor->detachDelegate();
}

KrDelegate* krCreateDelegate(KrActor* actor) { return new (std::nothrow) KrDelegate(actor); }
