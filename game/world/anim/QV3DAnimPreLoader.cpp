#include "game/world/anim/QV3DAnimPreLoader.h"

#include "game/base/KrCallJournal.h"

QV3DAnimPreLoader AnimPreLoader;

QV3DAnimPreLoader::~QV3DAnimPreLoader() { delete[] actors; }

void QV3DAnimPreLoader::Preload() { krJournalCall("QV3DAnimPreLoader::Preload"); }

void QV3DAnimPreLoader::Clear() { krJournalCall("QV3DAnimPreLoader::Clear"); }

vx_actor* QV3DAnimPreLoader::Lookup(const char*) const { return nullptr; }
