// The Windows C runtime behaviours that the game and the engine rely on:
// its random generator (RAND_MAX 32767), clock() in milliseconds, and
// text-mode files that turn CR LF into LF on read and LF into CR LF on
// write. Game and engine code call these instead of the host C library.
// Every path goes through the layer's path resolver (FileSystem.h).
#pragma once

#include <cstddef>
#include <cstdio>

namespace crt {

// rand() yields 0..RandMax, as the Windows runtime does.
constexpr int RandMax = 32767;
// clock() counts milliseconds.
constexpr long ClocksPerSec = 1000;

// The Windows runtime's linear congruential generator: the state steps as
// state * 214013 + 2531011 and rand() returns bits 16 to 30. The state is
// process-wide and starts at 1, as if srand(1) had been called.
int rand();
void srand(unsigned int seed);

// Milliseconds since the process started, from the layer's clock (the
// virtual clock on the headless back-end and in a scripted play).
long clock();
// The time in whole seconds since 1970, as time(NULL) gives it. The SDL
// back-end reads the calendar; the headless back-end (and the SDL
// back-end's scripted play) counts from a fixed start, HeadlessTimeStart, by the whole seconds of its virtual clock (the
// clock timeGetTime reads), so that every run of a test sees the same
// times and everything timed in seconds (FIVESECOND, pauses counted in
// seconds) falls on the same passes.
long long time();
// 2000-01-01 00:00:00 UTC: a whole number of minutes, so the first
// FIVESECOND falls at once.
constexpr long long HeadlessTimeStart = 946684800;

// fopen with the Windows runtime's modes: "r", "w", "a" with "+" and with
// "b" (binary) or "t"/nothing (text). Text mode turns CR LF into LF on
// read, ends the input at a Ctrl-Z byte, and writes LF as CR LF. On a text
// stream ftell answers raw file offsets, fseek(SEEK_CUR) counts raw bytes,
// and seeking to a told position reads the same character again; such a
// stream keeps no buffer of its own, so do not give it one with setvbuf.
// The name may use backslashes and any letter case. Returns null with errno
// set when the file cannot be opened. Close with std::fclose.
std::FILE* fopen(const char* path, const char* mode);

// remove() and rename() through the path resolver.
int remove(const char* path);
int rename(const char* from, const char* to);

// Replaces a file's contents as a whole: the bytes go into a new file
// beside it, which is written through to the disk and then renamed over the
// old one, so that a failed or interrupted write leaves the old file as it
// was. Text mode writes LF as CR LF, as a text stream would. Returns 0, or
// -1 with errno set (the old file untouched and nothing left beside it).
int replaceFile(const char* path, const void* data, std::size_t size, bool text);

// True when the path names an existing file or folder.
bool exists(const char* path);

// Low-level descriptors in the runtime's style, for the few readers that
// use them: flags are the host's O_* values plus OText/OBinary. A
// descriptor opened with OText translates line ends like a text stream.
constexpr int OText = 0x40000000;
constexpr int OBinary = 0;
int open(const char* path, int flags, int mode = 0644);
int read(int fd, void* buffer, unsigned int count);
int write(int fd, const void* buffer, unsigned int count);
int close(int fd);

}  // namespace crt
