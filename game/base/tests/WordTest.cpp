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
    Word copied(text);
    text[0] = 'X';
    EXPECT_STREQ(copied, "door");

    Word empty(0);
    ASSERT_FALSE(empty.IsNull());
    EXPECT_STREQ(empty, "");
}

TEST(Word, NullWordsEqualEachOtherButNotTheEmptyText)
{
    EXPECT_TRUE(Word() == Word());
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
    apostrophed = quoted;
    EXPECT_STREQ(apostrophed, "abc");
    EXPECT_EQ(apostrophed.Delimiter, '\'');
    quoted.DeleteData();
    EXPECT_STREQ(apostrophed, "abc");
    apostrophed = Word();
    EXPECT_TRUE(apostrophed.IsNull());
    Word& self = apostrophed;
    apostrophed = self;
    EXPECT_TRUE(apostrophed.IsNull());
}

TEST(Word, ChangeDataIntoTakesOwnership)
{
    Word word("old");
    char* text = new char[4];
    std::strcpy(text, "new");
    word.ChangeDataInto(text);
    EXPECT_EQ(static_cast<char*>(word), text);
    word.ChangeDataInto(nullptr);
    EXPECT_TRUE(word.IsNull());
}

TEST(Word, Concatenation)
{
    EXPECT_STREQ(Word("ab") + Word("cd"), "abcd");
    EXPECT_STREQ(Word() + Word("cd"), "cd");
    EXPECT_STREQ(Word("ab") + Word(), "ab");
    EXPECT_TRUE((Word() + Word()).IsNull());
}

TEST(Word, WhiteSpaceIsTabLineFeedAndBlankOnly)
{
    EXPECT_TRUE(Word::IsAWhiteSpace(9));
    EXPECT_TRUE(Word::IsAWhiteSpace(10));
    EXPECT_TRUE(Word::IsAWhiteSpace(32));
    EXPECT_FALSE(Word::IsAWhiteSpace(13));
    EXPECT_FALSE(Word::IsAWhiteSpace(0));
}

struct ReadCase {
    const char* input;
    const char* text;  // null: the null word
    bool ok;
};

class WordRead : public testing::TestWithParam<ReadCase> {};

TEST_P(WordRead, ReadsOneWord)
{
    const ReadCase& c = GetParam();
    std::istringstream in(c.input);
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

TEST(Word, WrittenWordsReadBackTheSame)
{
    Word apostrophed("it is");
    apostrophed.Delimiter = '\'';
    std::ostringstream out;
    out << Word("two words") << ' ' << Word() << ' ' << Word(0) << ' ' << apostrophed;
    EXPECT_EQ(out.str(), "\"two words\" \"<NULL>\" \"\" 'it is'");

    std::istringstream in(out.str());
    Word a, b, c, d;
    d.Delimiter = '\'';
    in >> a >> b >> c >> d;
    EXPECT_STREQ(a, "two words");
    EXPECT_TRUE(b.IsNull());
    EXPECT_STREQ(c, "");
    EXPECT_STREQ(d, "it is");
}

TEST(Word, ReadWordsIntoListStopsAtTheTerminatorOrTheEnd)
{
    std::istringstream in("one \"two three\" <NULL> END after");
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
