// A 3DA text file, in form A or the older form that begins with
// "framecount": the input is the whole file, loaded by both readers into a
// small world and stepped through every loop type.
#include "engine/core/VxLevelBudget.h"
#include "fuzz/Fuzz3da.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz3da::Initialize("anim3da_text");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each input is a level of its own, with the level's memory budget whole.
    VxLevelBudgetNewLevel();
    fuzz3da::Run(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
