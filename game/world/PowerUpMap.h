// The level's power-ups, made from the POWERUP records of its map file.
// The caller deletes the map at level teardown and at shutdown.
//
// This is the stand-in that serves until the world is built: it makes no
// power-ups; construction and destruction are written to the call journal
// (KrCallJournal.h).
#pragma once

class QvLevelMap;

class PowerUpMap {
public:
    explicit PowerUpMap(QvLevelMap* map);
    virtual ~PowerUpMap();
    PowerUpMap(const PowerUpMap&) = delete;
    PowerUpMap& operator=(const PowerUpMap&) = delete;
};
