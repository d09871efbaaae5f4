// One action of an animated device: a name, the device's moving sound, a
// 3DA file played by the frame state with a loop type, and the nodes of
// the file that bodies collide with (its collidable parts).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "game/world/anim/QV3DAnim.h"

class QV3DAnimPoly;

class QV3DAnimAction : public QV3DAnimFrames {
public:
    // The longest action name, loop keyword and file name read.
    static constexpr int MaxWord = 127;

    // Reads one action clause (" action <name> <loop> <file>") from the
    // open level map file, loads the 3DA file with the action reader and
    // takes the loop keyword. A clause that does not match keeps an action
    // without name or frames; an unknown keyword keeps enACTION_NULL.
    explicit QV3DAnimAction(std::FILE* map);
    // An action made in code (tests): no file read.
    QV3DAnimAction() = default;
    ~QV3DAnimAction() override;

    // Also stops the moving sound.
    void Stop() override;
    // Steps frame by frame up to the frame (0 to the end frame); a frame
    // at or before the current one changes nothing.
    void JumpToFrame(int frame);
    // Puts the action at the frame (0 to the end frame), back or forth:
    // frame 0 applied to every node, then stepped up to the frame. A frame
    // outside changes nothing. A restored state uses it.
    void PutAtFrame(int frame);
    void Hide();
    void Reveal();

    // The action's name, or null for a clause that did not match.
    const char* Name() const { return hasName ? name.c_str() : nullptr; }

    std::string name;
    bool hasName = false;
    // The device's moving sound (empty: none).
    std::string soundName;
    std::vector<QV3DAnimPoly*> collidableParts;

protected:
    void ReachedEnd() override { loopType = WAIT; }
};
