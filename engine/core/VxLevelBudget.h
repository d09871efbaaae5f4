// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// The level's memory budget: the most that the pieces a level's files
// size (a model's vertices and faces, a picture's pixels, a block of a
// datafile, an animated node's frames and collision tables) may take
// together. Each reader charges what a piece will take before it allocates
// it; a piece that would take the level past the budget is refused where it
// is read: a warning names the file and the piece, the reader leaves the
// piece out, and the level plays on with the rest.
//
// The charges are the level's: the game starts a new account as a level
// ends (VxLevelBudgetNewLevel), so what a level charged is given back when
// it goes. A piece freed while its level plays gives its charge back then
// (a model or a picture as the engine frees it, VxLevelBudgetTakeFor; an
// owner's piece with its VxLevelCharge), so that pieces loaded again and
// again in one level cost only what they hold at once.
#pragma once

#include <cstdint>
#include <new>

#include "engine/core/VxDiag.h"

// The budget, in MB. The demo's largest level charges 116 KB, the test
// kit's 143 KB (README "Memory"): a level of four hundred times either
// still fits, and no level's files make the game take more than this. (A
// macro, so that the fuzz harnesses' replay main can give it to the
// sanitizer as its limit per allocation.)
#define VX_LEVEL_BUDGET_MB 64
constexpr std::uint64_t VX_LEVEL_BUDGET_BYTES = std::uint64_t{VX_LEVEL_BUDGET_MB} << 20;

// Charges bytes to the level for a piece of file (null: the file being
// read, VxDiagFileQuery), the piece named by the format. True when the
// level's charges stay within the budget. False when they would not: the
// level is not charged, and the first such piece of a file in a level is
// named in a warning ("<file>: <piece> (<n> KB) would pass the level's
// memory budget; left out"); the file's later ones are left out in silence.
bool VxLevelBudgetTake(std::uint64_t bytes, const char* file, const char* format, ...) VX_PRINTF_FORMAT(3, 4);
// A piece the engine keeps (a model, a picture): charged as
// VxLevelBudgetTake does and tied to the piece, so that its free gives the
// charge back (VxLevelBudgetGiveBackFor). Tie ties bytes already taken.
bool VxLevelBudgetTakeFor(const void* piece, std::uint64_t bytes, const char* file, const char* format, ...)
    VX_PRINTF_FORMAT(4, 5);
void VxLevelBudgetTie(const void* piece, std::uint64_t bytes);
// Gives back what the piece was charged in this level (nothing for a piece
// of none, or of an earlier level).
void VxLevelBudgetGiveBackFor(const void* piece);
// Gives back bytes charged in the level numbered level (VxLevelBudgetLevel
// at the charge); a charge of an earlier level was given back with it.
void VxLevelBudgetGiveBack(std::uint64_t bytes, std::uint32_t level);
// A new account: nothing charged, no file warned about. Its number is
// never given twice.
void VxLevelBudgetNewLevel();
std::uint32_t VxLevelBudgetLevel();
// What the level has charged now, and the most it had charged at once.
std::uint64_t VxLevelBudgetCharged();
std::uint64_t VxLevelBudgetMost();

// An allocation a file's values size, made by make(): one the allocator
// cannot give (std::bad_alloc) is a failure naming the piece and the file
// being read, and false, never an abort.
template <typename Make>
bool VxLevelAllocate(const char* piece, Make&& make)
{
    try {
        make();
        return true;
    } catch (const std::bad_alloc&) {
        VxFailure("Out of memory for %s", piece);
        return false;
    }
}

// A charge an owner holds for its piece: given back when taken again,
// given back or destroyed, unless its level has gone.
class VxLevelCharge {
public:
    VxLevelCharge() = default;
    ~VxLevelCharge() { GiveBack(); }
    VxLevelCharge(const VxLevelCharge&) = delete;
    VxLevelCharge& operator=(const VxLevelCharge&) = delete;
    // The charge passes to its new holder.
    VxLevelCharge(VxLevelCharge&& other) noexcept;
    VxLevelCharge& operator=(VxLevelCharge&& other) noexcept;

    // Gives back what it held, then charges bytes as VxLevelBudgetTake
    // does; false (warned) leaves it holding nothing.
    bool Take(std::uint64_t bytes, const char* file, const char* piece);
    void GiveBack();
    std::uint64_t Bytes() const { return bytes_; }

private:
    std::uint64_t bytes_ = 0;
    std::uint32_t level_ = 0;
};
