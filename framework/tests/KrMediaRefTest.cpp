/*
 * Tests KrMediaRef, a list of load references each holding a kind, a length and its own copy of
 * data. A fresh ref has no references and a value object that reads 0 and is valid. addReferences
 * appends a given number of copies of a text. nextReference(nullptr) starts the walk and returns
 * null after the last reference. freeReferences empties the list and may be repeated.
 * readReferences reads references from a title opened by krOpenTitle, once readGroup and
 * readMediaInfo have been called, in both byte orders.
 */
#include "framework/KrMediaRef.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/pp/KrPPInput.h"
#include "framework/pp/tests/KrPPFixtures.h"
#include "framework/tests/KrTestSupport.h"

namespace {

TEST(KrMediaRef, StartsEmptyWithAValidZeroValue)
{
    KrMediaRef ref;
    EXPECT_EQ(ref.getNumReferences(), 0u);
    EXPECT_EQ(ref.nextReference(nullptr), nullptr);
    ASSERT_NE(ref.getValue(), nullptr);
    EXPECT_EQ(ref.getValue()->get(), 0u);
    EXPECT_EQ(ref.getValue()->isValid(), 1);
    ref.getValue()->set(42);
    EXPECT_EQ(ref.getValue()->get(), 42u);
}

TEST(KrMediaRef, AddedReferencesEachOwnACopyOfTheText)
{
    std::string name = "scene.lst";
    KrMediaRef ref;
    // Both calls return 1: two kind-0 copies of the name, then one kind-7 "x".
    EXPECT_EQ(ref.addReferences(2, name.c_str(), 0), 1);
    EXPECT_EQ(ref.addReferences(1, "x", 7), 1);
    // Changing the caller's string afterwards leaves the stored copies unchanged.
    name[0] = 'S';  // the caller's text may change or go
    ASSERT_EQ(ref.getNumReferences(), 3u);
    const KrLoadReference* first = ref.nextReference(nullptr);
    const KrLoadReference* second = ref.nextReference(first);
    const KrLoadReference* third = ref.nextReference(second);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(ref.nextReference(third), nullptr);
    EXPECT_STREQ(KrMediaRef::getData(first), "scene.lst");
    EXPECT_STREQ(KrMediaRef::getData(second), "scene.lst");
    // Different pointers show that each reference owns its own copy.
    EXPECT_NE(KrMediaRef::getData(first), KrMediaRef::getData(second));
    // The length counts the terminator: 9 characters of "scene.lst" plus NUL is 10, and "x" gives
    // 2.
    EXPECT_EQ(KrMediaRef::getLength(first), 10u);
    EXPECT_EQ(KrMediaRef::getKind(first), 0u);
    EXPECT_EQ(KrMediaRef::getKind(third), 7u);
    EXPECT_EQ(KrMediaRef::getLength(third), 2u);
}

TEST(KrMediaRef, FreeingTwiceFreesOnce)
{
    // Under the sanitizers a second free of the same references would show.
    auto* ref = new KrMediaRef;
    ref->addReferences(3, "media", 0);
    ref->freeReferences();
    EXPECT_EQ(ref->getNumReferences(), 0u);
    EXPECT_EQ(ref->nextReference(nullptr), nullptr);
    ref->freeReferences();
    // The list can be filled again after a free.
    ref->addReferences(1, "again", 0);
    EXPECT_STREQ(KrMediaRef::getData(ref->nextReference(nullptr)), "again");
    delete ref;
}

TEST(KrMediaRef, ReadsReferencesFromTheTitlesMediaList)
{
    for (bool bigEndian : {true, false}) {
        SCOPED_TRACE(bigEndian);
        krtest::TempFile in("media.pp");
        in.write(bigEndian ? krtest::ppBigEndianTitle() : krtest::ppLittleEndianTitle());
        KrPPInput* input = krOpenTitle(in.path(), bigEndian ? KR_PPFINDBEFORM : KR_PPFINDLEFORM);
        ASSERT_NE(input, nullptr);
        // The group and the media info must be read first to bring the input to the references.
        EXPECT_EQ(input->readGroup(nullptr, nullptr), 1);
        EXPECT_EQ(input->readMediaInfo(nullptr, nullptr), 1);
        KrMediaRef ref;
        EXPECT_EQ(ref.readReferences(1, input), 1);
        ASSERT_EQ(ref.getNumReferences(), 1u);
        const KrLoadReference* read = ref.nextReference(nullptr);
        EXPECT_EQ(KrMediaRef::getKind(read), 0u);
        // The fixture's single reference is "hello" with its terminator, 6 bytes.
        EXPECT_EQ(KrMediaRef::getLength(read), 6u);
        EXPECT_EQ(std::memcmp(KrMediaRef::getData(read), "hello", 6), 0);
        krCloseTitle(input);
    }
}

TEST(KrMediaRef, ReadingStopsAtTheFirstReferenceThatIsNotThere)
{
    krtest::TraceCapture capture;
    krtest::TempFile in("media.pp");
    in.write(krtest::ppBigEndianTitle());
    KrPPInput* input = krOpenTitle(in.path(), KR_PPFINDBEFORM);
    ASSERT_NE(input, nullptr);
    input->readGroup(nullptr, nullptr);
    input->readMediaInfo(nullptr, nullptr);
    KrMediaRef ref;
    // Asking for 3 references when only one is present returns 0 but keeps the one read.
    EXPECT_EQ(ref.readReferences(3, input), 0);
    EXPECT_EQ(ref.getNumReferences(), 1u);
    EXPECT_EQ(ref.readReferences(1, nullptr), 0);
    krCloseTitle(input);
}

TEST(KrMediaRef, AccessorsAssertAReference)
{
    krtest::TraceCapture capture;
    // Each accessor fails one assertion on null and returns 0 or null, 3 in all.
    EXPECT_EQ(KrMediaRef::getKind(nullptr), 0u);
    EXPECT_EQ(KrMediaRef::getLength(nullptr), 0u);
    EXPECT_EQ(KrMediaRef::getData(nullptr), nullptr);
    EXPECT_EQ(krtest::stopCount(), 3);
    EXPECT_NE(capture.all().find("loadReference failed!"), std::string::npos);
}

}  // namespace
