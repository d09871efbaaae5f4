/*
 * Whole-file binary writes and reads shared by the generator's writers and checks, the file on
 * disk that a game path names, and the test for names that hold a world role capital.
 */
#include "tools/demogen/DemoFiles.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/FileSystem.h"

namespace fs = std::filesystem;

bool DemoWriteFile(const fs::path& path, const void* bytes, std::size_t size, std::string& error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    out.close();
    // Checked only after close, so a failure to open, to write or to flush ends up in this one
    // message.
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool DemoWriteText(const fs::path& path, const std::string& text, std::string& error)
{
    return DemoWriteFile(path, text.data(), text.size(), error);
}

bool DemoReadFile(const fs::path& path, std::vector<std::uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Reads to the end of the file as raw bytes, so an empty file gives an empty vector.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

fs::path DemoGamePath(const fs::path& data, const std::string& file)
{
    // Through the game's own resolver: it finds "..\Media\Menus" in the
    // folder media/ as the game does, letter case aside.
    return fs::path(platform::ResolvePath(data.string() + "\\" + file)).lexically_normal();
}

// True when any of the role capitals appears anywhere in the name, not only first; a null name
// gives false.
bool DemoTripsAWorldRule(const char* name) { return name && std::strpbrk(name, DemoWorldRoleLetters) != nullptr; }
