// The GEM grammar on a script text: the input, up to its first NUL, is
// parsed from its start by each of the larger rules in turn, and as a
// script file is (blanks, one statement block, blanks). Every rule must
// leave the cursor where it was when it fails and inside the text when it
// succeeds.
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "game/gem/GemCommands.h"
#include "game/gem/GemGrammar.h"

namespace {

using G = GEM::Grammar;

template <class Rule>
void ParseFromStart(const char* text, std::size_t length)
{
    Rule rule;
    const char* cursor = text;
    if (rule.Parse(&cursor)) {
        if (cursor < text || cursor > text + length) fuzz::Broken("a rule left the cursor outside the text");
    } else if (cursor != text) {
        fuzz::Broken("a failed rule moved the cursor");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The text in a block of exactly its size and a NUL, so that a read
    // past the end shows.
    auto* text = new char[size + 1];
    std::memcpy(text, data, size);
    text[size] = '\0';
    const std::size_t length = std::strlen(text);

    ParseFromStart<G::Statement_Block>(text, length);
    ParseFromStart<G::Statement_List>(text, length);
    ParseFromStart<G::Statement>(text, length);
    ParseFromStart<G::Command>(text, length);
    ParseFromStart<G::Flow_Control>(text, length);
    ParseFromStart<G::Switch_List>(text, length);
    ParseFromStart<G::Condition>(text, length);
    ParseFromStart<G::Number>(text, length);
    ParseFromStart<G::String>(text, length);

    // As a script file.
    const char* cursor = text;
    G::WS::Parse(&cursor);
    G::Statement_Block script;
    const char* before = cursor;
    if (script.Parse(&cursor)) {
        G::WS::Parse(&cursor);
        if (cursor > text + length) fuzz::Broken("the script ran past its text");
    } else if (cursor != before) {
        fuzz::Broken("a failed script moved the cursor");
    }

    delete[] text;
    return 0;
}
