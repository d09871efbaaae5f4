#include "engine/core/VxLevelBudget.h"

#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>

namespace {

// Lifetime: the level (VxLevelBudgetNewLevel starts it again).
struct Account {
    std::uint32_t level = 1;
    std::uint64_t charged = 0;
    std::uint64_t most = 0;
    std::set<std::string> warned;
};

Account& TheAccount()
{
    static auto* account = new Account;
    return *account;
}

}  // namespace

bool VxLevelBudgetTake(std::uint64_t bytes, const char* file, const char* format, ...)
{
    Account& a = TheAccount();
    if (bytes <= VX_LEVEL_BUDGET_BYTES - a.charged) {
        a.charged += bytes;
        if (a.charged > a.most) a.most = a.charged;
        return true;
    }
    if (file == nullptr) file = VxDiagFileQuery();
    if (file == nullptr) file = "";
    if (!a.warned.insert(file).second) return false;
    char piece[VX_DIAG_MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    // A piece of no file (one the game made itself) is named alone.
    VxWarning("%s%s%s (%llu KB) would pass the level's memory budget; left out", file, *file != '\0' ? ": " : "", piece,
              static_cast<unsigned long long>((bytes + 1023) / 1024));
    return false;
}

void VxLevelBudgetGiveBack(std::uint64_t bytes, std::uint32_t level)
{
    Account& a = TheAccount();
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
}

std::uint32_t VxLevelBudgetLevel() { return TheAccount().level; }
std::uint64_t VxLevelBudgetCharged() { return TheAccount().charged; }
std::uint64_t VxLevelBudgetMost() { return TheAccount().most; }

VxLevelCharge::VxLevelCharge(VxLevelCharge&& other) noexcept : bytes_(other.bytes_), level_(other.level_)
{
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
