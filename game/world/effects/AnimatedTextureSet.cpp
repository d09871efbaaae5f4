#include "game/world/effects/AnimatedTextureSet.h"

#include "game/base/KrCallJournal.h"

void AnimatedTextureSet::Load(QvLevelMap* map) { krJournalCall("AnimatedTextureSet::Load%s", map ? "" : " (no map)"); }

void AnimatedTextureSet::Clear() { krJournalCall("AnimatedTextureSet::Clear"); }
