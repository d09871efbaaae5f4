/*
 * Tests Word, an owned, possibly null C string that carries its own delimiter, through
 * construction, equality, assignment, ownership transfer and concatenation, then through stream
 * reading and writing. The stream cases fix three written forms: a bare word up to white space,
 * text between delimiters, and a counted form of two delimiters, a decimal length, a colon and
 * that many raw characters. "<NULL>" bare or quoted reads as the null word. The round-trip cases
 * check which form the writer picks for a text and that reading returns the text and stops at the
 * next word.
 */
#include "game/base/Word.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "engine/tests/VxTestCaseName.h"

namespace {

TEST(Word, ConstructionGivesNullCopiedOrEmptyTexts)
{
    EXPECT_TRUE(Word().IsNull());
    EXPECT_TRUE(Word(static_cast<const char*>(nullptr)).IsNull());

    char text[] = "door";
    // Changing the source buffer after construction shows the word holds its own copy of the text,
    // not the caller's pointer.
    Word copied(text);
    text[0] = 'X';
    EXPECT_STREQ(copied, "door");

    // The literal 0 gives the empty text, which is not null, unlike the null char pointer above.
    Word empty(0);
    ASSERT_FALSE(empty.IsNull());
    EXPECT_STREQ(empty, "");
}

TEST(Word, NullWordsEqualEachOtherButNotTheEmptyText)
{
    EXPECT_TRUE(Word() == Word());
    // Equality tells the null word from the empty text and compares case by case, so "Key" differs
    // from "key".
    EXPECT_FALSE(Word() == Word(0));
    EXPECT_TRUE(Word() != Word(0));
    EXPECT_TRUE(Word("Key") == Word("Key"));
    EXPECT_FALSE(Word("Key") == Word("key"));
}

TEST(Word, AssignmentCopiesTheTextButKeepsTheDelimiter)
{
    Word quoted("abc");
    Word apostrophed;
    apostrophed.Delimiter = '\'';
    // Assignment copies only the text; the target keeps its apostrophe delimiter.
    apostrophed = quoted;
    EXPECT_STREQ(apostrophed, "abc");
    EXPECT_EQ(apostrophed.Delimiter, '\'');
    // Freeing the source's data leaves the copy intact, so assignment did not share the buffer.
    quoted.DeleteData();
    EXPECT_STREQ(apostrophed, "abc");
    apostrophed = Word();
    EXPECT_TRUE(apostrophed.IsNull());
    Word& self = apostrophed;
    // Self-assignment must keep the word as it was, here null.
    apostrophed = self;
    EXPECT_TRUE(apostrophed.IsNull());
}

TEST(Word, ChangeDataIntoTakesOwnership)
{
    Word word("old");
    char* text = new char[4];
    std::strcpy(text, "new");
    word.ChangeDataInto(text);
    // The word keeps the very pointer it was given, so it now owns that new[] buffer.
    EXPECT_EQ(static_cast<char*>(word), text);
    word.ChangeDataInto(nullptr);
    EXPECT_TRUE(word.IsNull());
}

TEST(Word, Concatenation)
{
    EXPECT_STREQ(Word("ab") + Word("cd"), "abcd");
    EXPECT_STREQ(Word() + Word("cd"), "cd");
    EXPECT_STREQ(Word("ab") + Word(), "ab");
    // One null operand acts as empty text, but two nulls give the null word.
    EXPECT_TRUE((Word() + Word()).IsNull());
}

TEST(Word, WhiteSpaceIsTabLineFeedAndBlankOnly)
{
    EXPECT_TRUE(Word::IsAWhiteSpace(9));
    EXPECT_TRUE(Word::IsAWhiteSpace(10));
    EXPECT_TRUE(Word::IsAWhiteSpace(32));
    // Carriage return is not white space, which is why "a\rb c" reads as the single word "a\rb".
    EXPECT_FALSE(Word::IsAWhiteSpace(13));
    EXPECT_FALSE(Word::IsAWhiteSpace(0));
}

struct ReadCase {
    const char* input;
    const char* text;  // null: the null word
    // Whether the stream is left unfailed after the read.
    bool ok;
};

class WordRead : public testing::TestWithParam<ReadCase> {};

TEST_P(WordRead, ReadsOneWord)
{
    const ReadCase& c = GetParam();
    std::istringstream in(c.input);
    // Starting from "untouched" shows when a failed read leaves the word alone, as the all-blank
    // input does.
    Word word("untouched");
    in >> word;
    EXPECT_EQ(!in.fail(), c.ok) << c.input;
    if (c.text == nullptr)
        EXPECT_TRUE(word.IsNull()) << c.input;
    else
        EXPECT_STREQ(word, c.text) << c.input;
}

INSTANTIATE_TEST_SUITE_P(Cases, WordRead,
                         testing::Values(ReadCase{"  plain rest", "plain", true},
                                         ReadCase{"\t\n\"two words\" rest", "two words", true},
                                         ReadCase{"\"\"", "", true}, ReadCase{"<NULL>", nullptr, true},
                                         ReadCase{"\"<NULL>\"", nullptr, true}, ReadCase{"last", "last", true},
                                         ReadCase{"a\rb c", "a\rb", true},
                                         // An unclosed delimited word keeps what it read and fails the stream.
                                         ReadCase{"\"never closed", "never closed", false},
                                         ReadCase{"   ", "untouched", false}),
                         [](const testing::TestParamInfo<ReadCase>& info) { return CaseName(info.param.input); });

// Every word is written between its delimiter, the null word as a quoted "<NULL>" and the empty
// text as two delimiters.
TEST(Word, WrittenWordsReadBackTheSame)
{
    Word apostrophed("it is");
    apostrophed.Delimiter = '\'';
    std::ostringstream out;
    out << Word("two words") << ' ' << Word() << ' ' << Word(0) << ' ' << apostrophed;
    EXPECT_EQ(out.str(), "\"two words\" \"<NULL>\" \"\" 'it is'");

    std::istringstream in(out.str());
    Word a, b, c, d;
    // The reader needs the writer's delimiter to take 'it is' as one word.
    d.Delimiter = '\'';
    in >> a >> b >> c >> d;
    EXPECT_STREQ(a, "two words");
    EXPECT_TRUE(b.IsNull());
    EXPECT_STREQ(c, "");
    EXPECT_STREQ(d, "it is");
}

// Each text written with its delimiter, then a word after it: the exact
// form written, and both read back unchanged.
struct RoundTripCase {
    char delimiter;
    const char* text;
    const char* written;
};

class WordRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(WordRoundTrip, WritesTheFormItsTextNeedsAndReadsItBack)
{
    const RoundTripCase& c = GetParam();
    Word word(c.text);
    word.Delimiter = c.delimiter;
    std::ostringstream out;
    // The word after it checks that reading stops exactly at the end of the written form.
    out << word << " next";
    EXPECT_EQ(out.str(), std::string(c.written) + " next");

    std::istringstream in(out.str());
    Word back("untouched");
    back.Delimiter = c.delimiter;
    Word after;
    ASSERT_TRUE(in >> back >> after) << out.str();
    ASSERT_FALSE(back.IsNull()) << out.str();
    EXPECT_EQ(std::string(back), c.text);
    EXPECT_STREQ(after, "next");
}

// A counted example: "door's open" under an apostrophe has 11 characters and holds white space, so
// it is written "''11:door's open".
INSTANTIATE_TEST_SUITE_P(
    Cases, WordRoundTrip,
    testing::Values(
        // Without the delimiter: between delimiters, as always.
        RoundTripCase{'"', "door", "\"door\""}, RoundTripCase{'"', "two words", "\"two words\""},
        RoundTripCase{'"', "", "\"\""}, RoundTripCase{'\'', "", "''"}, RoundTripCase{'"', "it's open", "\"it's open\""},
        // The delimiter inside or at the end, no white space: bare.
        RoundTripCase{'\'', "door's", "door's"}, RoundTripCase{'"', "WILDDESTTEXT\"", "WILDDESTTEXT\""},
        RoundTripCase{'"', "a\"\"b", "a\"\"b"}, RoundTripCase{'\'', "end'", "end'"},
        RoundTripCase{'"', "x\x1a\"", "x\x1a\""},
        // The delimiter at the start, or with white space: counted.
        RoundTripCase{'\'', "door's open", "''11:door's open"}, RoundTripCase{'"', "say \"hi\"", "\"\"8:say \"hi\""},
        RoundTripCase{'"', "\"", "\"\"1:\""}, RoundTripCase{'\'', "'", "''1:'"}, RoundTripCase{'\'', "''", "''2:''"},
        RoundTripCase{'"', "\"start", "\"\"6:\"start"}, RoundTripCase{'"', "\"in side\"", "\"\"9:\"in side\""},
        RoundTripCase{'\'', "end '", "''5:end '"}, RoundTripCase{'"', "a\"\n", "\"\"3:a\"\n"},
        RoundTripCase{'"', "a\"\r", "\"\"3:a\"\r"}, RoundTripCase{'"', "\"12:x", "\"\"5:\"12:x"},
        // The null word's own text.
        RoundTripCase{'"', "<NULL>", "\"\"6:<NULL>"}, RoundTripCase{'\'', "<NULL>", "''6:<NULL>"}),
    [](const testing::TestParamInfo<RoundTripCase>& info) {
        // The index keeps names unique where two cases share a text, such as "<NULL>" under both
        // delimiters.
        return std::to_string(info.index) + "_" + CaseName(info.param.text);
    });

TEST(Word, TheNullWordStillReadsBackNull)
{
    std::ostringstream out;
    out << Word() << ' ' << Word("<NULL>");
    // A text equal to "<NULL>" is written counted, so it cannot read back as the null word.
    EXPECT_EQ(out.str(), "\"<NULL>\" \"\"6:<NULL>");
    std::istringstream in(out.str());
    Word null("untouched"), text;
    ASSERT_TRUE(in >> null >> text);
    EXPECT_TRUE(null.IsNull());
    ASSERT_FALSE(text.IsNull());
    EXPECT_STREQ(text, "<NULL>");
}

TEST(Word, ACountedWordCutShortFailsTheStream)
{
    // A count longer than what follows, a missing colon, a count far beyond the text, and input
    // ending after the digits.
    const char* cut[] = {"\"\"5:abc", "\"\"5abcde", "\"\"1234567890:x", "\"\"3"};
    for (const char* input : cut) {
        std::istringstream in(input);
        Word word;
        EXPECT_FALSE(in >> word) << input;
    }
    // Two delimiters and white space are still the empty word.
    std::istringstream in("\"\" 5:abc");
    Word empty("untouched"), next;
    ASSERT_TRUE(in >> empty >> next);
    EXPECT_STREQ(empty, "");
    // "5:abc" is left whole for the next read.
    EXPECT_STREQ(next, "5:abc");
}

TEST(Word, ReadWordsIntoListStopsAtTheTerminatorOrTheEnd)
{
    std::istringstream in("one \"two three\" <NULL> END after");
    // The returned list and its Word items belong to the caller, who deletes both below; the null
    // word in the input becomes a null item.
    LList<Word*>* list = ReadWordsIntoList(in, Word("END"));
    ASSERT_EQ(list->GetSize(), 3u);
    EXPECT_STREQ(*(*list)[1]->GetItem(), "two three");
    EXPECT_TRUE((*list)[2]->GetItem()->IsNull());
    for (LCell<Word*>* cell = list->GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
        delete cell->GetItem();
    delete list;

    // No terminator: the list ends with the stream instead of looping.
    std::istringstream unterminated("a b");
    list = ReadWordsIntoList(unterminated, Word("END"));
    EXPECT_EQ(list->GetSize(), 2u);
    for (LCell<Word*>* cell = list->GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
        delete cell->GetItem();
    delete list;
}

}  // namespace
