/*
 * Journal-only animation preloader: Preload and Clear each write one journal line and cache
 * nothing.
 */
#include "game/world/QV3DAnimPreLoader.h"

#include "game/base/KrCallJournal.h"

void QV3DAnimPreLoader::Preload() { krJournalCall("QV3DAnimPreLoader::Preload"); }

void QV3DAnimPreLoader::Clear() { krJournalCall("QV3DAnimPreLoader::Clear"); }
