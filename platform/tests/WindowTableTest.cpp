/*
 * Tests the shared table of window entries through which one running copy finds another. Entries
 * are .win files in a per-user folder under XDG_RUNTIME_DIR, named after a process id. FindOther
 * returns an entry that belongs to another live process and whose class the predicate accepts, and
 * removes entries of processes that are gone. A raise request travels as a ".raise" file beside an
 * entry and is taken once.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/WindowTable.h"

namespace table = platform::windowtable;

namespace {

bool Exists(const std::string& path)
{
    struct stat st {};
    // Only existence matters; the stat fields are not read.
    return ::stat(path.c_str(), &st) == 0;
}

// Each test gets a runtime folder of its own, so the table holds only the
// entries it writes.
class WindowTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // Whether the variable was set is kept apart from its value, so TearDown can unset it
        // instead of setting it empty.
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        char dir[] = "/tmp/qel-window-table-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        runtime_ = dir;
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        // The folder name adds the user id, so two users' tables do not mix under one runtime
        // folder.
        folder_ = runtime_ + "/qel-windows-" + std::to_string(::getuid());
    }
    void TearDown() override
    {
        if (hadOld_)
            ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(runtime_);
    }
    // An entry as another program with process id pid writes it.
    std::string OtherEntry(int pid)
    {
        // Called for its side effect; the path it returns, which belongs to this process, is
        // discarded.
        table::NewEntryPath();  // makes the folder
        // The file name begins with the pid, which decides whose entry it is and whether its
        // program still runs.
        return folder_ + "/" + std::to_string(pid) + "-1.win";
    }
    // Accepts the class QelOther and ignores the title.
    static bool IsOther(const std::string& cls, const std::string&) { return cls == "QelOther"; }

    bool hadOld_ = false;
    std::string old_, runtime_, folder_;
};

TEST_F(WindowTableTest, AnotherProgramsEntryIsFoundReadAndAskedToComeForward)
{
    // The parent process is alive and is not this one, so its id makes an entry of another
    // program.
    const std::string path = OtherEntry(::getppid());
    table::WriteEntry(path, "QelOther", "Other copy", true);
    table::OtherWindow found;
    ASSERT_TRUE(table::FindOther(IsOther, &found));
    EXPECT_EQ(found.pid, ::getppid());
    EXPECT_EQ(found.path, path);
    EXPECT_EQ(found.className, "QelOther");
    EXPECT_EQ(found.title, "Other copy");
    EXPECT_TRUE(table::EntryIconic(path));
    // No raise request has been made yet.
    EXPECT_FALSE(table::TakeRaiseRequest(path));
    table::RequestRaise(path, 9);
    EXPECT_TRUE(table::TakeRaiseRequest(path));
    EXPECT_FALSE(table::TakeRaiseRequest(path));  // taken once
    table::RequestRaise(path, 9);
    // A raise request is left pending so that RemoveEntry is seen deleting the ".raise" file along
    // with the entry.
    table::RemoveEntry(path);
    EXPECT_FALSE(Exists(path));
    EXPECT_FALSE(Exists(path + ".raise"));
}

TEST_F(WindowTableTest, OwnEntriesAndOtherClassesAreNotFound)
{
    const std::string own = table::NewEntryPath();
    table::WriteEntry(own, "QelOther", "Mine", false);
    table::WriteEntry(OtherEntry(::getppid()), "QelSomethingElse", "Theirs", false);
    table::OtherWindow found;
    // The matching class is in this process's own entry and the other program's class is rejected,
    // so nothing is found and the own entry stays.
    EXPECT_FALSE(table::FindOther(IsOther, &found));
    EXPECT_TRUE(Exists(own));
}

TEST_F(WindowTableTest, EntriesOfProgramsThatDiedAreRemoved)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child exits at once and is reaped below, so its pid names no running process.
    if (child == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string path = OtherEntry(child);
    table::WriteEntry(path, "QelOther", "Gone", false);
    table::OtherWindow found;
    EXPECT_FALSE(table::FindOther(IsOther, &found));
    // FindOther deletes the dead program's entry as it skips it.
    EXPECT_FALSE(Exists(path));
}

}  // namespace
