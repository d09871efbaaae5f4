// Script files reach the parser through the runtime's text mode, which
// turns CR LF into LF; the grammar itself never treats CR as white space.
#include "game/gem/GemCommands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/gem/tests/ScriptText.h"
#include "platform/CRuntime.h"

namespace {

using G = GEM::Grammar;

const char WindowsScript[] =
    "BEGIN\r\n"
    "  // written on Windows\r\n"
    "  IF HEALTH<10 SAY BEGIN\r\n"
    "  You feel weak.\r\n"
    "  END\r\n"
    "  DEFINE Money Money+5\r\n"
    "END\r\n";

std::string ReadAsText(const std::string& path)
{
    std::FILE* file = crt::fopen(path.c_str(), "r");
    EXPECT_NE(file, nullptr) << path;
    std::string text;
    if (file == nullptr)
        return text;
    char buffer[256];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

TEST(GemScriptText, AScriptWithCrLfParsesWhenReadInTextMode)
{
    std::filesystem::path folder = std::filesystem::path(QEL_BINARY_DIR) / "gem-test-scripts";
    std::filesystem::create_directories(folder);
    std::string path = (folder / "crlf.gem").string();
    {
        std::ofstream out(path, std::ios::binary);
        out << WindowsScript;
    }

    std::string text = ReadAsText(path);
    EXPECT_EQ(text.find('\r'), std::string::npos);

    ScriptText script(text);
    G::Statement_Block block;
    ASSERT_TRUE(script.Parse(block));
    G::WS::Parse(script.Cursor());
    EXPECT_EQ(script.Consumed(), script.Size());

    const G::Statement* ifStatement = block.GetStatementList()->Contents;
    const G::Conditional* conditional = ifStatement->GetFlowControl()->GetConditional();
    const G::Command* say = conditional->IfStatements->GetStatement()->GetCommand();
    ASSERT_EQ(say->Type, G::Command::Say_Command);
    EXPECT_STREQ(static_cast<G::Command::Say*>(say->Untyped)->Lines, "  You feel weak.\n");

    // The same bytes with their CRs left in do not parse: CR is not white
    // space to the grammar.
    ScriptText raw(WindowsScript);
    G::Statement_Block rawBlock;
    EXPECT_FALSE(raw.Parse(rawBlock));

    std::filesystem::remove(path);
}

}  // namespace
