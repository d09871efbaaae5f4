// Level 2's lift: a deck in the stone cell that a looping device action
// raises and lowers, and that action's animation in each form of the
// game's 3DA files: text with its magic line, the older text form that
// begins with the frame count, and binary. The demo plays the text form;
// the test level kit holds all three, which give the same matrices frame
// by frame.
//
// A 3DA file gives each of its nodes one 4x3 matrix per frame, twelve
// numbers row by row: the three rows of the turn, then the translation.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The deck: a solid box of its own model and actor, 4 x 4 across, in the
// stone cell's -x, -z quarter, away from the start (x -8, z 0), the
// doorway and the power-up in it (x -2, z 0). Its top stands
// DemoLiftTop above the floor in frame 0; it is as thick as its rise and
// that, so that at the top of its travel its underside meets the floor.
inline constexpr const char* DemoLiftName = "lift_deck";
inline constexpr float DemoLiftCentreX = -12.0f, DemoLiftCentreZ = -6.0f, DemoLiftHalfWidth = 2.0f;
inline constexpr float DemoLiftTop = 0.25f;

// The animation: DemoLiftFrames frames, the first half up by
// DemoLiftStep a frame, the second half down, moving only along y; frame
// 0 is the identity (the model stands where it is drawn). Looped, the
// last frame leads back to frame 0 by one step.
inline constexpr int DemoLiftFrames = 24;
inline constexpr float DemoLiftStep = 0.0625f;
inline constexpr float DemoLiftRise = DemoLiftStep * (DemoLiftFrames / 2);
inline constexpr float DemoLiftThickness = DemoLiftTop + DemoLiftRise;

// What a body standing on the deck at the top of its travel keeps at
// least between its head and the ceiling.
inline constexpr float DemoLiftHeadRoom = 1.0f;

// The deck's height above its frame-0 place in the frame.
float DemoLiftHeight(int frame);
// The deck's matrix in the frame, as a 3DA file holds it.
std::array<float, 12> DemoLiftMatrix(int frame);

// The forms of a 3DA file.
enum class Demo3daForm {
    Text,     // "PELORA_3DA_A_001", then the counts, frames and transforms
    OldText,  // the same without the magic line: it begins "framecount"
    Binary,   // "PELORA_3DA_B_001", little-endian counts, names, matrices
};

// The lift's animation in the form, byte for byte the same each run.
std::vector<std::uint8_t> DemoLiftAnimation(Demo3daForm form);

// Reads a file of the lift's animation back in the form, with the text
// reader's patterns or the binary layout: one node named DemoLiftName,
// DemoLiftFrames frames whose matrices are DemoLiftMatrix's exactly, and
// nothing else. Null when it reads back; else what is wrong.
const char* DemoCheckLiftAnimation(const std::vector<std::uint8_t>& bytes, Demo3daForm form);
