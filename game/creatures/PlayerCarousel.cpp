/*
 * Defines the carousel interface's virtual destructor out of line, as the default.
 */
#include "game/creatures/PlayerCarousel.h"

PlayerCarousel::~PlayerCarousel() = default;
