#include "game/gem/Gem.h"

#include "game/gem/GemGrammar.h"
#include "game/gem/GemVariables.h"

GEM::GEM() = default;

GEM::~GEM() { TransferClearAll(); }
