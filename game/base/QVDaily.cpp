#include "game/base/QVDaily.h"

#include "framework/KrMemory.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"

namespace {

KrSched* Scheduler() { return theTitle != nullptr ? theTitle->scheduler : nullptr; }

}  // namespace

QVDaily::QVDaily(KrSchedPhase* phase)
{
    KrSched* scheduler = Scheduler();
    if (scheduler == nullptr) return;
    if (phase == nullptr) {
        MyPhase = scheduler->insertPhase(nullptr, krThePresentationPhase);
        phase = MyPhase;
    }
    if (phase != nullptr) scheduler->insertFunc(phase, &QVDaily::CallDaily, this, this, 1, 1, "QVDaily::CallDaily");
}

QVDaily::~QVDaily()
{
    // The tasks go first, while the own phase's cell still stands; then
    // the phase itself, which is freed here as nobody else holds it.
    KrSched* scheduler = Scheduler();
    if (scheduler != nullptr) scheduler->remove(this);
    // Without a scheduler any more, the scheduler freed the phase with its
    // own when it went.
    if (MyPhase != nullptr && scheduler != nullptr) {
        scheduler->removePhase(MyPhase);
        krFree(MyPhase);
    }
    MyPhase = nullptr;
}

void QVDaily::CallDaily(void* object) { static_cast<QVDaily*>(object)->Daily(); }
