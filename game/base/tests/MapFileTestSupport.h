// What the tests of the map-file readers share: fixture files read whole,
// their Windows twins, and a scratch folder to write map files into.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace maptest {

// The file game/base/tests/<folder>/<name> as it is, bytes and all.
inline std::string Fixture(const char* folder, const char* name)
{
    std::ifstream in(std::string(QEL_SOURCE_DIR) + "/game/base/tests/" + folder + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text with every line feed made CR LF, as Windows writes it.
inline std::string WithCrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

// A new folder under /tmp, removed with its contents when the object goes.
class ScratchFolder {
public:
    ScratchFolder()
    {
        char pattern[] = "/tmp/qelmapXXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        path_ = made ? made : "/tmp";
    }
    ~ScratchFolder()
    {
        if (path_ == "/tmp") return;
        std::string cmd = "rm -rf '" + path_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    // Writes the text as the file of that name in the folder; its path.
    std::string write(const std::string& name, const std::string& text) const
    {
        std::string file = path_ + "/" + name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    std::string path_;
};

}  // namespace maptest
