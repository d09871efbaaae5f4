#include "game/base/MapText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A file holding the bytes given, read from its start.
std::FILE* FileOf(const std::string& bytes)
{
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return nullptr;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    return file;
}

// Every line of the file: each keeps its line feed, a carriage return is
// an ordinary character, and only the first 254 characters of a long line
// are kept (its line feed with the rest).
TEST(MapText, ReadLineGivesEachLineUntilTheEnd)
{
    const std::string longLine(300, 'x');
    const struct {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"\n", {"\n"}},
        {"one\ntwo", {"one\n", "two"}},
        {"one\r\n\ntwo\n", {"one\r\n", "\n", "two\n"}},
        {longLine + "\nnext\n", {std::string(254, 'x'), "next\n"}},
        {std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
    };
    for (const auto& c : cases) {
        std::FILE* file = FileOf(c.bytes);
        ASSERT_NE(file, nullptr);
        std::vector<std::string> lines;
        std::string line = "untouched";
        while (maptext::ReadLine(file, line))
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.bytes.size() << " bytes";
        EXPECT_EQ(line, "");  // the failed read leaves nothing behind
        std::fclose(file);
    }
}

}  // namespace
