// The replay main's own check, no parser: the input is a number of MB, and
// one block of that size is allocated with new and written. Its replay
// passes under the replay's limit per allocation and ends with a report
// over it (the tests fuzz.replay_limit_under and fuzz.replay_limit_over).
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t megabytes = std::strtoul(text.c_str(), nullptr, 10);
    auto* block = new char[megabytes << 20];
    // Written through a volatile pointer, so that the block is not left out.
    volatile char* first = block;
    *first = 1;
    const int read = *first;
    delete[] block;
    return read - 1;
}
