#include "game/world/collision/QV3DCollDispatch.h"

#include "game/base/KrCallJournal.h"

QV3DCollDispatch* theCollDispatch = nullptr;

QV3DCollDispatch::QV3DCollDispatch() { krJournalCall("QV3DCollDispatch::QV3DCollDispatch"); }

QV3DCollDispatch::~QV3DCollDispatch() { krJournalCall("QV3DCollDispatch::~QV3DCollDispatch"); }

void QV3DCollDispatch::Reset()
{
    krJournalCall("QV3DCollDispatch::Reset");
    movers.clear();
}

void QV3DCollDispatch::AddMover(QV3DCollMover* mover)
{
    krJournalCall("QV3DCollDispatch::AddMover%s", mover ? "" : " (null)");
    if (mover) movers.push_back(mover);
}
