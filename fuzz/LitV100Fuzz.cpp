// A version 1.00 Lit file (text records): the input follows the magic
// "QVLITV100" and is applied to the harness's models.
#include "fuzz/FuzzLit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzlit::Initialize("lit_v100");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzlit::Run("QVLITV100", data, size);
    return 0;
}
