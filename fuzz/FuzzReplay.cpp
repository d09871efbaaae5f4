// The harnesses' own main for builds without libFuzzer: it runs the
// harness once on every file named on the command line and on every file
// in every folder named there (sorted, not recursing), as libFuzzer runs a
// corpus, so that the sanitizers check the corpora as ordinary tests.
// Exits 1 when an argument cannot be read or no input was found. As
// scripts/fuzz gives libFuzzer, one allocation may take at most
// ReplayMallocLimitMb: an input that makes a reader ask for more ends its
// replay with a report (AddressSanitizer's allocation-size-too-big, or
// this main's own line and exit status 1 in a build without it).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

// The most one allocation may take, in MB: the -malloc_limit_mb that
// scripts/fuzz gives libFuzzer. A few hundred MB, well below the machine's
// memory: no reader of a game file needs that much at once. The harnesses
// that load a level's media (built with QEL_REPLAY_LEVEL_MEDIA) take the
// level's memory budget (engine/core/VxLevelBudget.h): no piece a level's
// files size may take more.
#ifdef QEL_REPLAY_LEVEL_MEDIA
#include "engine/core/VxLevelBudget.h"
#define QEL_REPLAY_MALLOC_LIMIT_MB VX_LEVEL_BUDGET_MB
#else
#define QEL_REPLAY_MALLOC_LIMIT_MB 256
#endif
#define QEL_REPLAY_WORDS(x) #x
#define QEL_REPLAY_TEXT(x)  QEL_REPLAY_WORDS(x)
constexpr std::size_t ReplayMallocLimitMb = QEL_REPLAY_MALLOC_LIMIT_MB;

#if defined(__SANITIZE_ADDRESS__)
#define QEL_REPLAY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEL_REPLAY_ASAN 1
#endif
#endif

#ifdef QEL_REPLAY_ASAN
// AddressSanitizer's defaults for the replays (ASAN_OPTIONS still
// overrides them): an allocation over the limit is reported, not returned.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "max_allocation_size_mb=" QEL_REPLAY_TEXT(QEL_REPLAY_MALLOC_LIMIT_MB) ":allocator_may_return_null=0";
}
#else
// Without AddressSanitizer the limit holds for what operator new allocates
// (the containers, new[]); the other forms of new come through this one.
void* operator new(std::size_t size)
{
    if (size > ReplayMallocLimitMb << 20) {
        std::fprintf(stderr, "fuzz replay: an allocation of %zu bytes is over the limit of %zu MB\n", size,
                     ReplayMallocLimitMb);
        // Ended as a failed replay, not by a signal, so that the test that
        // shows the limit can read its line.
        std::_Exit(1);
    }
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

bool Run(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::fprintf(stderr, "Running: %s (%zu bytes)\n", file.c_str(), bytes.size());
    // A block of exactly the input's size, so that reads past its end show.
    auto* copy = new std::uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), copy);
    LLVMFuzzerTestOneInput(copy, bytes.size());
    delete[] copy;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(arg, error)) {
            std::vector<std::filesystem::path> inside;
            for (const auto& entry : std::filesystem::directory_iterator(arg, error))
                if (entry.is_regular_file()) inside.push_back(entry.path());
            if (error) {
                std::fprintf(stderr, "cannot list %s\n", argv[i]);
                return 1;
            }
            std::sort(inside.begin(), inside.end());
            files.insert(files.end(), inside.begin(), inside.end());
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s FILE|FOLDER...\n", argc ? argv[0] : "replay");
        return 1;
    }
    for (const auto& file : files)
        if (!Run(file)) return 1;
    std::fprintf(stderr, "Replayed %zu inputs\n", files.size());
    return 0;
}
