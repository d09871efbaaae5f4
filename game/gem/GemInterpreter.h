// The interpreter: a trap's statement block runs directly on its parse tree,
// statement by statement, and numbers, texts and conditions are evaluated
// against the engine's variables each time they are met. Its operations are
// members of GEM (Gem.h); this header brings together what code that runs
// parse trees needs: the rules, the commands and the variables.
#pragma once

#include "game/gem/Gem.h"
#include "game/gem/GemCommands.h"
#include "game/gem/GemGrammar.h"
#include "game/gem/GemVariables.h"
