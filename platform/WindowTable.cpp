/*
 * Keeps the cross-process window table as files in one folder per user. An entry is written whole
 * through a temporary file and a rename. A request to come forward is a ".raise" file beside the
 * entry: another process creates it and the owner takes it by deleting it. FindOther scans the
 * folder for other live processes' entries. Folder() is recomputed, and the folder creation
 * retried, on every call. Entry names begin with the owner's pid, so the scan can check that the
 * owner is still running.
 */
#include "platform/WindowTable.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace platform::windowtable {

namespace {

// Each user has a folder of entries, in the runtime folder when there is
// one.
std::string Folder()
{
    std::string base;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run)
        base = run;
    else
        base = "/tmp";
    // The user id keeps each user's entries apart; mkdir fails harmlessly once the folder exists.
    std::string folder = base + "/qel-windows-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

}  // namespace

std::string NewEntryPath()
{
    // Counts per process from 1, so the second window of process 4321 gets ".../4321-2.win".
    static int serial = 0;
    return Folder() + "/" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".win";
}

void WriteEntry(const std::string& path, const std::string& className, const std::string& title, bool iconic)
{
    // An empty path means the window has no entry.
    if (path.empty()) return;
    // Written aside and renamed, so a reader never sees half an entry.
    std::ofstream out(path + ".tmp", std::ios::trunc);
    out << className << '\n' << title << '\n' << (iconic ? 1 : 0) << '\n';
    out.close();
    ::rename((path + ".tmp").c_str(), path.c_str());
}

void RemoveEntry(const std::string& path)
{
    ::unlink(path.c_str());
    ::unlink((path + ".raise").c_str());
}

bool TakeRaiseRequest(const std::string& path)
{
    std::string request = path + ".raise";
    struct stat st {};
    // Only the file's existence matters here; the show command written into it is not read.
    if (::stat(request.c_str(), &st) != 0) return false;
    ::unlink(request.c_str());
    return true;
}

void RequestRaise(const std::string& path, int showCommand) { std::ofstream(path + ".raise") << showCommand << '\n'; }

bool EntryIconic(const std::string& path)
{
    std::ifstream in(path);
    std::string cls, title, iconic;
    std::getline(in, cls);
    std::getline(in, title);
    std::getline(in, iconic);
    // A missing or short entry reads as not minimised, since the third line is then empty.
    return iconic == "1";
}

bool FindOther(const std::function<bool(const std::string& className, const std::string& title)>& matches,
               OtherWindow* found)
{
    std::string folder = Folder();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    bool any = false;
    const int self = ::getpid();
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        // Skips ".", "..", the ".tmp" files of writes in progress and the ".raise" requests.
        if (name.size() < 5 || name.compare(name.size() - 4, 4, ".win") != 0) continue;
        // atoi stops at the '-', so this is the pid the name begins with.
        int pid = std::atoi(name.c_str());
        if (pid <= 0 || pid == self) continue;
        std::string path = folder + "/" + name;
        // Signal 0 delivers nothing; it only tests whether the process can be signalled.
        if (::kill(pid, 0) != 0) {
            ::unlink(path.c_str());  // left behind by a program that died
            continue;
        }
        std::ifstream in(path);
        std::string cls, title;
        std::getline(in, cls);
        std::getline(in, title);
        if (!matches(cls, title)) continue;
        found->pid = pid;
        found->path = path;
        found->className = cls;
        found->title = title;
        any = true;
        // Stops at the first match, in whatever order readdir yields the entries.
        break;
    }
    ::closedir(dir);
    return any;
}

}  // namespace platform::windowtable
