// Shared helpers of the framework tests: capture the trace lines and count
// stops instead of dying.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/KrTrace.h"
#include "platform/Debug.h"

namespace krtest {

inline int& stopCount()
{
    static int count = 0;
    return count;
}

inline void countStop() { ++stopCount(); }

// While alive, trace texts are collected and a stop only counts.
class TraceCapture {
public:
    TraceCapture()
    {
        stopCount() = 0;
        previousHook = kr::setStopHook(&countStop);
        platform::SetTraceSink([this](const char* text) { lines.emplace_back(text); });
    }
    ~TraceCapture()
    {
        platform::SetTraceSink(nullptr);
        kr::setStopHook(previousHook);
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::string all() const
    {
        std::string s;
        for (const std::string& line : lines)
            s += line;
        return s;
    }

    std::vector<std::string> lines;

private:
    kr::StopHook previousHook;
};

// A file of its own in the temporary folder, removed when the object goes.
class TempFile {
public:
    explicit TempFile(const std::string& name)
        : path_((std::filesystem::temp_directory_path() / ("kr-" + std::to_string(::getpid()) + "-" + name)).string())
    {}
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const char* path() const { return path_.c_str(); }
    void write(const std::vector<std::uint8_t>& bytes) const
    {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<std::uint8_t> read() const
    {
        std::ifstream in(path_, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};

}  // namespace krtest
