// Level loading and the engine's part of the save game.
//
// Every level starts through GEM::Load_Level_By_Number: a new game resets
// the engine and reads "StartUp.GEM" again; a level change from a script
// keeps the global traps, variables, bindings and scheduled entries. The
// level itself is started by the scene manager, and only then is the
// level's script file, named after its map file with the extension "GEM",
// read into the local scope and LOADING raised. A level change stores the
// level it leaves and, after the entered level's LOADING, puts that
// level's store back; a load that a LOADING makes (a LOADLEVEL in the
// level's LOADING, or in the new game's global one) stores nothing of the
// level whose LOADING it is, which is half built, and the load it
// interrupts puts nothing back over the level that replaced its own.
//
// The save text, blank-separated, in this order:
//   the current level's map file name up to its first '.' ("<none>" when
//   there is no such level);
//   the local variables, then the global ones, each as "O", the name and
//   the value ("# " and a number, or "W " and a quoted text, "<NULL>" for
//   an absent one), then "X";
//   the scheduled entries, oldest first, each as "O", the count of ticks
//   still to wait and the text quoted, then "X";
//   the device store and the creature store, each as entries and an "X".
// The script pictures are the save's last piece (GEM::SerializePicturesTo,
// see SaveGame.h): "O", the pixel x and y and the file name quoted, for
// each, then "X".
// Reading puts the scheduled entries back in reverse order, as the game
// always has. An entry past due (a count below 0: a trap of the saved
// pass scheduled it for the next) is put back as it was and runs at the
// first pass after the load, in a save that holds its pictures; a save
// without them, which an older build wrote, loads without such an entry,
// which would follow a screen the save does not hold (the last screen,
// which the entry "over" holds still until a key). The saved level starts as a new game does, but its LOADING
// runs with the saved global variables put over the new game's (as when a
// script enters the level again); the saved variables then replace what
// the LOADING set, and the saved pictures those it showed.
//
// A save is read whole into a SavedState before any of it is put in place,
// so that a cut or damaged save leaves the running game as it was.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/gem/Gem.h"

// The engine's piece of a save, read but not yet put in place.
class GEM::SavedState {
public:
    SavedState();
    ~SavedState();
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

    // The saved level's name, as written.
    std::string LevelName;
    VariableDictionary LocalVariables;
    VariableDictionary GlobalVariables;
    // In the order written (the oldest first).
    std::vector<std::unique_ptr<MiniSMPT>> Scheduled;
    // The script pictures, the oldest first, and whether the save holds
    // them (an older build's save does not: the game loaded keeps those
    // its level's LOADING shows, and its entries past due are left out).
    struct Picture {
        int X = 0;
        int Y = 0;
        std::string FileName;
    };
    std::vector<Picture> Pictures;
    bool HoldsPictures = false;
    // What puts the stores read in place; empty when the game reads none.
    GameServices::PutLevelStores PutStores;
    // What the game puts back before the saved level's LOADING runs, so
    // that the level's traps see the game as it was saved (what the player
    // carries), after the saved global variables; run after the load when
    // no level was started.
    GameServices::PutLevelStores PutBeforeLoading;
};

// The script file of a level map file name: everything after the first '.'
// replaced by "GEM"; a name without a '.' gets ".GEM".
std::string GemLevelScriptName(const char* mapFileName);
