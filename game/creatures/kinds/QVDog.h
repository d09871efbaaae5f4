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

    // The BEAST record's set-up (Init): DefaultModel without animation
    // where the record names none; the home range of HomeRadius round the
    // placed position. The mode is not used.
    ModelNames ModelFor(const CreatureSetup&) override { return {DefaultModel, DefaultAnimation}; }
    void SetUpOwn(const CreatureSetup&) override;
    void Think() override;

    static constexpr const char* DefaultModel = "creatures\\dog";
    static constexpr const char* DefaultAnimation = "NULL";
};
