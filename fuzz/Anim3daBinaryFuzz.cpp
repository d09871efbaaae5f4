// A 3DA binary file: the input follows the magic line
// "PELORA_3DA_B_001" (counts, separator, names, matrices), loaded by both
// readers into a small world through the preloader's cache and stepped
// through every loop type.
#include "engine/core/VxLevelBudget.h"
#include "fuzz/Fuzz3da.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz3da::Initialize("anim3da_binary");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each input is a level of its own, with the level's memory budget whole.
    VxLevelBudgetNewLevel();
    fuzz3da::Run("PELORA_3DA_B_001\n" + std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
