/*
 * Keeps each actor's single owned delegate link: attach stores it once, detach forgets it, and the
 * destructor clears the link before deleting, so the delegate's destructor finds no link to
 * detach.
 */
#include "framework/KrActor.h"

#include <new>

#include "framework/KrDelegate.h"
#include "framework/KrTrace.h"

KrActor::~KrActor()
{
    if (!delegate) return;
    KR_ASSERT(delegate->getActor() == this);
    KrDelegate* owned = delegate;
    delegate = nullptr;
    delete owned;
}

void KrActor::detachDelegate()
{
    KR_ASSERT(delegate);
    delegate = nullptr;
}

KrDelegate* KrActor::attachDelegate(KrDelegate* newDelegate)
{
    KR_ASSERT(!delegate);
    // Attaching over an attached delegate would lose it: the first stays.
    if (delegate) return delegate;
    delegate = newDelegate;
    return delegate;
}

KrActor* krCreateActor() { return new (std::nothrow) KrActor; }
