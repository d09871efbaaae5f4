/*
 * Keeps one account for the level being played: the bytes charged, their peak, the file names
 * already warned about, and the charges tied to pieces by address. Every charge passes through
 * Take, including VxLevelCharge's. VxLevelBudgetNewLevel raises the level number and empties the
 * account, so a give-back that names an earlier level, or a VxLevelCharge holding one, changes
 * nothing.
 */
#include "engine/core/VxLevelBudget.h"

#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>
#include <unordered_map>

namespace {

// Lifetime: the level (VxLevelBudgetNewLevel starts it again).
struct Account {
    std::uint32_t level = 1;
    std::uint64_t charged = 0;
    std::uint64_t most = 0;
    std::set<std::string> warned;
    std::unordered_map<const void*, std::uint64_t> tied;  // piece, its charge
};

Account& TheAccount()
{
    // Allocated once and never destroyed, so a VxLevelCharge destroyed during static destruction
    // still finds the account.
    static auto* account = new Account;
    return *account;
}

bool Take(std::uint64_t bytes, const char* file, const char* format, va_list args)
{
    Account& a = TheAccount();
    // Subtracting from the budget instead of adding to charged cannot overflow; only this branch
    // raises charged, so it never exceeds the budget. With 63 MB charged of 64, a 1 MB piece is
    // taken and a 2 MB piece is refused.
    if (bytes <= VX_LEVEL_BUDGET_BYTES - a.charged) {
        a.charged += bytes;
        if (a.charged > a.most) a.most = a.charged;
        return true;
    }
    if (file == nullptr) file = VxDiagFileQuery();
    if (file == nullptr) file = "";
    // Only a file's first refusal in the level warns; the insert fails for later ones, which
    // return false silently.
    if (!a.warned.insert(file).second) return false;
    char piece[VX_DIAG_MESSAGE_SIZE];
    std::vsnprintf(piece, sizeof piece, format, args);
    // A piece of no file (one the game made itself) is named alone.
    VxWarning("%s%s%s (%llu KB) would pass the level's memory budget; left out", file, *file != '\0' ? ": " : "", piece,
              static_cast<unsigned long long>((bytes + 1023) / 1024));
    return false;
}

}  // namespace

bool VxLevelBudgetTake(std::uint64_t bytes, const char* file, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool taken = Take(bytes, file, format, args);
    va_end(args);
    return taken;
}

bool VxLevelBudgetTakeFor(const void* piece, std::uint64_t bytes, const char* file, const char* format, ...)
{
    // A piece at the address of one freed without giving back is new: the
    // old one's charge goes first.
    VxLevelBudgetGiveBackFor(piece);
    va_list args;
    va_start(args, format);
    const bool taken = Take(bytes, file, format, args);
    va_end(args);
    // Only a taken charge is tied, so a refused piece has nothing to give back.
    if (taken) VxLevelBudgetTie(piece, bytes);
    return taken;
}

void VxLevelBudgetTie(const void* piece, std::uint64_t bytes)
{
    if (piece != nullptr) TheAccount().tied[piece] += bytes;
}

void VxLevelBudgetGiveBackFor(const void* piece)
{
    Account& a = TheAccount();
    const auto found = a.tied.find(piece);
    if (found == a.tied.end()) return;
    // Clamped at zero instead of wrapping when the tied charge exceeds what remains charged.
    a.charged = found->second < a.charged ? a.charged - found->second : 0;
    a.tied.erase(found);
}

void VxLevelBudgetGiveBack(std::uint64_t bytes, std::uint32_t level)
{
    Account& a = TheAccount();
    // A charge from an earlier level is ignored, because VxLevelBudgetNewLevel already set charged
    // to zero.
    if (level != a.level) return;
    a.charged = bytes < a.charged ? a.charged - bytes : 0;
}

void VxLevelBudgetNewLevel()
{
    Account& a = TheAccount();
    ++a.level;
    a.charged = 0;
    a.most = 0;
    a.warned.clear();
    a.tied.clear();
}

std::uint32_t VxLevelBudgetLevel() { return TheAccount().level; }
std::uint64_t VxLevelBudgetCharged() { return TheAccount().charged; }
std::uint64_t VxLevelBudgetMost() { return TheAccount().most; }

VxLevelCharge::VxLevelCharge(VxLevelCharge&& other) noexcept : bytes_(other.bytes_), level_(other.level_)
{
    // Zeroing the source makes its destructor give back nothing, so the charge is returned only
    // once.
    other.bytes_ = 0;
}

VxLevelCharge& VxLevelCharge::operator=(VxLevelCharge&& other) noexcept
{
    if (this != &other) {
        GiveBack();
        bytes_ = other.bytes_;
        level_ = other.level_;
        other.bytes_ = 0;
    }
    return *this;
}

bool VxLevelCharge::Take(std::uint64_t bytes, const char* file, const char* piece)
{
    // The held charge is returned first, so taking again for the same piece does not count it
    // twice; a refusal leaves bytes_ at zero.
    GiveBack();
    if (!VxLevelBudgetTake(bytes, file, "%s", piece)) return false;
    bytes_ = bytes;
    level_ = VxLevelBudgetLevel();
    return true;
}

void VxLevelCharge::GiveBack()
{
    if (bytes_ != 0) VxLevelBudgetGiveBack(bytes_, level_);
    bytes_ = 0;
}
