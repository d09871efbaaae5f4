// The dog: the rat's routine with the dog's numbers, except that a dog on
// a patrol path walks it (PathLookAhead beyond its nearest point) where
// the rat would wander; a dog without a path wanders like a rat.
#pragma once

#include "game/creatures/kinds/QVWalker.h"

class KrPath;

class QVDog : public QVWalker {
public:
    // The walker with the dog's height, neighbour distance, speed, turn,
    // activation distance, damage and hit chance.
    QVDog();
    ~QVDog() override;

    // The BEAST record's set-up: the model (DefaultModel without
    // animation when the record names none), placed at (x, y, z) on the
    // path, the separate and collision values, the home range of
    // HomeRadius round the placed position, then the model task. The mode
    // is not used.
    void Init(float x, float y, float z, const char* animation, const char* model, float separate, float collision,
              KrPath* path, const char* mode, const char* identifier);
    void Think() override;

    static constexpr const char* DefaultModel = "creatures\\dog";
    static constexpr const char* DefaultAnimation = "NULL";
};
