/*
 * Tests name-pattern matching and the registry built on it. Matching is checked on chosen cases,
 * against a recursive reference over every short word from small alphabets, and against a
 * star-heavy pattern that must finish quickly. The registry tests add Item records, whose
 * identifier field is the name that patterns are matched against. They cover find, enumerate,
 * count, remove, the batch forms, and the hook called when a find fails.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/VxRegistry.h"
#include "engine/tests/VxTestCaseName.h"

namespace {

struct PatternCase {
    const char* pattern;
    const char* name;
    // The expected return of VxNamePatternMatch, 1 or 0.
    int match;
};

class Pattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(Pattern, Matches)
{
    const PatternCase& c = GetParam();
    // Null strings are printed as "(null)" because streaming a null char pointer is undefined.
    EXPECT_EQ(VxNamePatternMatch(c.pattern, c.name), c.match)
        << (c.pattern ? c.pattern : "(null)") << " vs " << (c.name ? c.name : "(null)");
}

// A null pattern matches any name, even a null one, while any pattern against a null name fails;
// "/" ends the pattern, so "cube/x" matches "cube" but not "cubex".
INSTANTIATE_TEST_SUITE_P(Names, Pattern,
                         ::testing::Values(PatternCase{"wh*l", "WHEEL", 1}, PatternCase{"?", "", 0},
                                           PatternCase{"*", "", 1}, PatternCase{nullptr, "anything", 1},
                                           PatternCase{nullptr, nullptr, 1}, PatternCase{"*", nullptr, 0},
                                           PatternCase{"cube/x", "cube", 1}, PatternCase{"cube/x", "cubex", 0},
                                           PatternCase{"wheel", "wheels", 0}, PatternCase{"w?eel", "Wheel", 1},
                                           PatternCase{"*.pix", "floor.PIX", 1}, PatternCase{"a*b*c", "axxbyyc", 1},
                                           PatternCase{"a*b*c", "axxbyy", 0}, PatternCase{"", "", 1},
                                           PatternCase{"", "x", 0}, PatternCase{"/", "", 1},
                                           PatternCase{"\xe9", "\xc9", 0},  // only ASCII letters fold
                                           PatternCase{"[", "{", 0}),
                         [](const ::testing::TestParamInfo<PatternCase>& info) {
                             return CaseName(info.param.pattern) + "_vs_" + CaseName(info.param.name);
                         });

// The plain recursive reading of the rules: "*" takes any run, "?" one
// character, letters fold to upper case, "/" ends the pattern.
int ReferenceMatch(const char* p, const char* n)
{
    // A pattern that has run out, or reached "/", matches only a name that has also run out.
    if (*p == '\0' || *p == '/') return *n == '\0';
    if (*p == '*') {
        // The star first takes nothing, then one more character per pass, and fails once even the
        // empty rest of the name has been tried.
        for (const char* s = n;; ++s) {
            if (ReferenceMatch(p + 1, s)) return 1;
            if (*s == '\0') return 0;
        }
    }
    // A literal or "?" needs one character of name.
    if (*n == '\0') return 0;
    // Only a to z are folded, by subtracting 32, so bytes outside ASCII letters compare as they
    // stand.
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; };
    if (*p != '?' && up(*p) != up(*n)) return 0;
    return ReferenceMatch(p + 1, n + 1);
}

// Every word of up to five characters over a small alphabet.
std::vector<std::string> Words(const std::string& alphabet, size_t longest)
{
    // Breadth first: each word in turn, if shorter than longest, is extended by every letter.
    // Indexing rather than iterators stays valid while the vector grows.
    std::vector<std::string> words{""};
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i].size() < longest)
            for (char c : alphabet)
                words.push_back(words[i] + c);
    return words;
}

TEST(Pattern, AgreesWithTheRecursiveRulesOnEverySmallCase)
{
    // Five letters up to length five give 3906 patterns, and four letters give 1365 names, so
    // about 5.3 million pairs are compared.
    const std::vector<std::string> patterns = Words("a*?B/", 5);
    const std::vector<std::string> names = Words("abA/", 5);
    int mismatches = 0;
    for (const std::string& p : patterns)
        for (const std::string& n : names)
            if (VxNamePatternMatch(p.c_str(), n.c_str()) != ReferenceMatch(p.c_str(), n.c_str()) && ++mismatches <= 10)
                ADD_FAILURE() << "pattern \"" << p << "\" name \"" << n << "\"";
    EXPECT_EQ(mismatches, 0);
}

TEST(Pattern, ManyStarsFailWithoutTryingEverySplit)
{
    // Tried split by split this takes about 10^15 steps; a name taken from a
    // file (an image's import) must not be able to stall the engine.
    const std::string stars = "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b";
    // With no "b" in 200 letters the answer is 0; appending "xb" lets the final "b" match.
    const std::string name(200, 'a');
    EXPECT_EQ(VxNamePatternMatch(stars.c_str(), name.c_str()), 0);
    EXPECT_EQ(VxNamePatternMatch(stars.c_str(), (name + "xb").c_str()), 1);
}

struct Item {
    void* first;
    char* identifier;
};

class Registry : public ::testing::Test {
protected:
    vx_registry reg;
    // The names are writable arrays so a test can rename an item after it has been added.
    char n1[8] = "a1", n2[8] = "a2", n3[8] = "b1";
    Item i1{nullptr, n1}, i2{nullptr, n2}, i3{nullptr, n3};
    void SetUp() override { VxRegistryNew(&reg); }
    void TearDown() override { VxRegistryClear(&reg); }
};

vx_uint32 Collect(void* item, void* arg)
{
    // Records the item's current identifier and returns 0 so the walk goes on.
    static_cast<std::vector<std::string>*>(arg)->push_back(static_cast<Item*>(item)->identifier);
    return 0;
}

TEST_F(Registry, FindTakesNewestEnumWalksOldestFirst)
{
    VxRegistryAdd(&reg, &i1);
    VxRegistryAdd(&reg, &i2);
    VxRegistryAdd(&reg, &i3);
    // Find returns the newest match, i2 rather than i1, while Enum visits a1 before a2.
    EXPECT_EQ(VxRegistryFind(&reg, "a*"), &i2);
    std::vector<std::string> seen;
    EXPECT_EQ(VxRegistryEnum(&reg, "a*", Collect, &seen), 0u);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "a2"}));
    seen.clear();
    VxRegistryEnum(&reg, nullptr, Collect, &seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "a2", "b1"}));
    void* found[4];
    // FindMany lists matches newest first, i3 then i1, and stops at the given capacity.
    EXPECT_EQ(VxRegistryFindMany(&reg, "*1", found, 4), 2);
    EXPECT_EQ(found[0], &i3);
    EXPECT_EQ(found[1], &i1);
    EXPECT_EQ(VxRegistryFindMany(&reg, "*", found, 1), 1);
}

TEST_F(Registry, EnumStopsAtFirstNonZero)
{
    VxRegistryAdd(&reg, &i1);
    VxRegistryAdd(&reg, &i2);
    // The first item already returns 42, and Enum hands that value back.
    auto stop = [](void* item, void*) -> vx_uint32 { return item ? 42u : 0u; };
    EXPECT_EQ(VxRegistryEnum(&reg, nullptr, stop, nullptr), 42u);
}

TEST_F(Registry, CountStoredVersusCurrentNames)
{
    VxRegistryAdd(&reg, &i1);
    VxRegistryAdd(&reg, &i2);
    // After the rename the unfiltered count is still 2, but "a*" sees only a1: matching reads the
    // name as it is now.
    std::strcpy(n2, "zz");
    EXPECT_EQ(VxRegistryCount(&reg, nullptr), 2);
    EXPECT_EQ(VxRegistryCount(&reg, "a*"), 1);
}

TEST_F(Registry, RemoveUnregisteredKeepsCount)
{
    VxRegistryAdd(&reg, &i1);
    EXPECT_EQ(VxRegistryRemove(&reg, &i2), nullptr);
    EXPECT_EQ(VxRegistryCount(&reg, nullptr), 1);
    EXPECT_EQ(VxRegistryRemove(&reg, &i1), &i1);
    EXPECT_EQ(VxRegistryCount(&reg, nullptr), 0);
    EXPECT_EQ(VxRegistryFind(&reg, nullptr), nullptr);
}

TEST_F(Registry, ManyFormsAndFindFailedHook)
{
    void* items[] = {&i1, &i2, &i3};
    EXPECT_EQ(VxRegistryAddMany(&reg, items, 3), 3);
    EXPECT_EQ(VxRegistryFind(&reg, "*"), &i3);  // the last added is at the head
    EXPECT_EQ(VxRegistryAddMany(&reg, items, -1), -1);
    void* some[] = {&i1, nullptr, &i3};
    // The null entry is skipped, so two are removed and only i2 is left.
    EXPECT_EQ(VxRegistryRemoveMany(&reg, some, 3), 2);
    EXPECT_EQ(VxRegistryCount(&reg, nullptr), 1);
    static Item fallback{nullptr, nullptr};
    // A captureless lambda converts to the hook's function pointer; its result stands in when no
    // item matches.
    reg.find_failed_hook = [](const char*) -> void* { return &fallback; };
    EXPECT_EQ(VxRegistryFind(&reg, "nothing"), &fallback);
    EXPECT_EQ(VxRegistryNewStatic(&reg, nullptr, 0), nullptr);
}

}  // namespace
