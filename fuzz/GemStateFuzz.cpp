// The script engine's part of the save game: the input is the text that
// GEM::SerializeFrom reads. The level table holds "cave.map", whose scripts
// exist, so that a save naming it goes down the whole level road. Reading
// must end (failed or not) without a hang or crash; a state that was read
// whole must be written, read and written again to the same text (each
// reading reverses the scheduled entries, so the text comes back after two).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/FuzzCaveLevel.h"
#include "fuzz/FuzzSupport.h"
#include "game/gem/GemLevelLoad.h"

namespace {

std::string Write(GEM& engine)
{
    std::ostringstream out;
    engine.SerializeTo(out);
    return out.str();
}

bool Read(GEM& engine, const std::string& text)
{
    std::istringstream in(text);
    return static_cast<bool>(engine.SerializeFrom(in));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("gem_state");
    fuzz::QuietDiagnostics();
    fuzz::InstallCaveLevel("gem_state");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GEM engine;
    if (!Read(engine, std::string(reinterpret_cast<const char*>(data), size))) return 0;
    const std::string first = Write(engine);
    GEM again;
    if (!Read(again, first)) fuzz::Broken("a written state does not read back");
    const std::string second = Write(again);
    GEM third;
    if (!Read(third, second)) fuzz::Broken("a written state does not read back");
    if (Write(third) != first) fuzz::Broken("a state read twice is written otherwise");
    return 0;
}
