// Animation registries: the input is written as a file and loaded; when the
// loader accepts it every animation, sequence and transform is looked up
// and dumped, which must stay inside the block.
#include <cstdint>
#include <cstdio>

#include "framework/KrMemory.h"
#include "framework/forum3d/Kr3dAnimationRegistry.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ScratchFolder("anim_registry");
    const std::string path = fuzz::ScratchPath("fuzz.kra");
    fuzz::WriteFile(path, data, size);
    std::uint8_t* reg = Kr3dAnimationRegistry::load(path.c_str());
    if (!reg) return 0;
    std::FILE* sink = std::fopen("/dev/null", "w");
    Kr3dAnimationRegistry::dumpRegistry(reg, sink);
    const std::uint32_t count = Kr3dAnimationRegistry::animationCount(reg);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* animation = Kr3dAnimationRegistry::getAnimation(reg, i);
        const std::uint32_t frames = Kr3dAnimationRegistry::frameCount(animation);
        const std::uint32_t sequences = Kr3dAnimationRegistry::sequenceCount(animation);
        for (std::uint32_t s = 0; s <= sequences; ++s) {
            const std::uint8_t* sequence = Kr3dAnimationRegistry::getSequence(animation, s);
            if (s == sequences) {
                if (sequence) fuzz::Broken("a sequence past the count was found");
                break;
            }
            Kr3dAnimationRegistry::sequenceTransform(sequence, frames - 1);
        }
        Kr3dAnimationRegistry::findSequence(animation, "x");
        krFree(Kr3dAnimationRegistry::listSequences(animation));
    }
    if (sink) std::fclose(sink);
    krFree(reg);
    return 0;
}
