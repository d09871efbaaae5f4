// A version 1.01 Lit file (text headers, binary vertex records): the input follows the magic
// "QVLITV101" and is applied to the harness's models.
#include "fuzz/FuzzLit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzlit::Initialize("lit_v101");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzlit::Run("QVLITV101", data, size);
    return 0;
}
