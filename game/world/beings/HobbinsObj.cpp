/*
 * Base behaviour for every game object: a fixed kind and do-nothing defaults that subclasses
 * override.
 */
#include "game/world/beings/HobbinsObj.h"

#include "framework/KrTrace.h"

HobbinsObj::HobbinsObj(GameObjID id) : gameObjID(id) { krTrace("HobbinsObj constructor\n"); }

int HobbinsObj::GoIntoState(int) { return 0; }

void HobbinsObj::HitByGrenade() {}

void HobbinsObj::Suicide(HobbinsObj* object) { delete object; }
