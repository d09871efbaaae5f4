// GEM script files: the input is cut at its NUL bytes into up to three
// files, "main.gem", "a.gem" and "b.gem" (so that INCLUDE a.gem and INCLUDE
// b.gem, and cycles through them, find something), written as they are
// (CR LF included) and read by the script file reader into a trap
// dictionary and a range-poll list, as a level's script is. Afterwards every
// trap must be found again by its own message, every range poll must name an
// object, and everything is freed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/gem/GemInterpreter.h"
#include "game/gem/GemScriptFile.h"
#include "platform/FileSystem.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("gem_file");
    fuzz::QuietDiagnostics();
    platform::SetCurrentDirectory(fuzz::ScratchFolder("gem_file"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* const names[] = {"main.gem", "a.gem", "b.gem"};
    std::size_t start = 0;
    for (int file = 0; file < 3; ++file) {
        std::size_t end = start;
        while (end < size && (data[end] != 0 || file == 2))
            ++end;
        fuzz::WriteFile(fuzz::ScratchPath(names[file]), data + (start < size ? start : size),
                        start < size ? end - start : 0);
        start = end + 1;
    }

    GEM engine;
    GEM::TrapDictionary traps;
    LList<GEM::RangePollEntry*> polls;
    GEM::ParseStream("main.gem", &traps, &polls, engine);

    for (auto* cell = traps.GetEntryList().GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
        if (traps.DefFromID(*cell->GetItem()->identity) != cell->GetItem()->definition)
            fuzz::Broken("a trap is not found by its own message");
    for (auto* cell = polls.GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
        if (cell->GetItem()->ObjectName.CharP == nullptr) fuzz::Broken("a range poll names no object");
        delete cell->GetItem();
    }
    return 0;
}
