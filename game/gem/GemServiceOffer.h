// How the game's levels offer the script engine their members of its
// services (GEM::GameServices). Each level that answers script commands
// names its members once, in a visitor that calls op(member, function) for
// each of them, and offers and withdraws them through the two functions
// here, so that every level writes the table the same way: copy the table
// the engine holds, change only the level's own members, set it back.
//
// Offering sets the level's members. Withdrawing clears each of them that
// still holds the level's function: a member that a test (or anyone else)
// put in meanwhile stays, and so does every other level's.
#pragma once

#include "game/gem/Gem.h"

template <typename Visit>
void OfferGemServiceMembers(Visit visit)
{
    GEM::GameServices services = GEM::Services();
    visit(services, [](auto& member, auto function) { member = function; });
    GEM::SetGameServices(&services);
}

template <typename Visit>
void WithdrawGemServiceMembers(Visit visit)
{
    GEM::GameServices services = GEM::Services();
    visit(services, [](auto& member, auto function) {
        if (member == function) member = nullptr;
    });
    GEM::SetGameServices(&services);
}
