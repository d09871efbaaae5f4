// What the fuzz harnesses share: a private scratch folder for each
// process, where every file a harness writes goes and where the platform
// layer's settings files (INI files, the registry file, the per-user
// folder) are pointed; a diagnostic handler that keeps the engine's reports
// quiet instead of ending the process; and a reader that takes parameters
// from the front of an input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/KrTrace.h"

namespace fuzz {

// The folder "qel-fuzz-<name>-<process id>-XXXXXX" under $TMPDIR (or
// /tmp), made on the first call and removed with everything in it when the
// process exits; folders left by processes that ended without exiting
// (crashes) are removed then too. Later calls return the same folder
// whatever name they pass.
const std::string& ScratchFolder(const char* name);
// A file in the scratch folder.
std::string ScratchPath(const char* file);
// A media list ("kind,file,kind,file,...") with every one-letter file name
// turned into that file in the scratch folder.
std::string ScratchMediaList(const std::string& list);
// Writes the bytes as the whole file; aborts when it cannot, since a
// harness that silently reads an old file would not be deterministic.
void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// Points QEL_WINDOWS_DIR, QEL_REGISTRY_FILE (registry.txt) and
// XDG_CONFIG_HOME into the scratch folder, and unsets the engine's
// configuration variables, so that nothing outside the folder is read or
// written.
void PrivateSettings(const char* name);

// Installs a diagnostic handler whose warning and failure do nothing.
void QuietDiagnostics();

// Ends the run as a crash: a harness found its target breaking a promise.
[[noreturn]] void Broken(const char* what);

// A failed check (KrTrace.h) ends the run as a crash, naming the check. A
// harness that runs the game's entry sets it first: the game keeps a stop
// hook set before its entry, which would otherwise end the game with a
// failure's box and status 3, as the harness could not tell from a
// failure the input was meant to find. (Inline, so that the harnesses
// without the framework need not link it.)
inline void FailedChecksAreBroken()
{
    kr::setStopHook([] {
        const std::string what = std::string("a check failed: ") + kr::stopReason();
        Broken(what.c_str());
    });
}

// Takes bytes from the front of an input; past the end every byte is 0.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // What is left, as a text (cut at its first NUL by whoever reads it as
    // one) and as bytes.
    std::string Rest() const
    {
        return pos_ < size_ ? std::string(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_) : std::string();
    }
    const std::uint8_t* RestData() const { return data_ + (pos_ < size_ ? pos_ : size_); }
    std::size_t RestSize() const { return pos_ < size_ ? size_ - pos_ : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace fuzz
