// The table of windows other processes can find: each top-level window of
// a program of this layer has an entry file in a folder shared by the
// user's programs, so FindWindowA in a second copy of the game finds the
// first, reads whether it is minimised and asks it to come forward.
//
// An entry "<pid>-<serial>.win" holds three lines: the class name, the
// title and 1 or 0 for minimised. A request to come forward is a file
// beside it, the entry's name with ".raise" added, holding the show
// command; the owner takes it when its events are pumped.
#pragma once

#include <functional>
#include <string>

namespace platform::windowtable {

// The path of a new entry for a top-level window of this process (not yet
// written).
std::string NewEntryPath();

// Writes (or rewrites) an entry whole; an empty path writes nothing.
void WriteEntry(const std::string& path, const std::string& className, const std::string& title, bool iconic);

// Removes an entry with any request to come forward.
void RemoveEntry(const std::string& path);

// True (and the request removed) when another process asked the entry's
// window to come forward.
bool TakeRaiseRequest(const std::string& path);

// Asks the window of another process's entry to come forward.
void RequestRaise(const std::string& path, int showCommand);

// Whether another process's entry says its window is minimised.
bool EntryIconic(const std::string& path);

// A window of another running program, found in the table.
struct OtherWindow {
    int pid = 0;
    std::string path;
    std::string className;
    std::string title;
};

// The first entry of another running program whose class name and title
// satisfy matches; entries left behind by programs that died are removed
// on the way.
bool FindOther(const std::function<bool(const std::string& className, const std::string& title)>& matches,
               OtherWindow* found);

}  // namespace platform::windowtable
