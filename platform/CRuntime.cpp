// The Windows C runtime's habits. Text-mode streams are stdio streams with
// our own read and write functions (glibc's fopencookie), so every stdio
// call (fgets, fscanf, fread, fprintf) sees CR LF as LF, just as the data
// files and scripts were written to expect.
//
// Positions on a text stream are raw file offsets, as the Windows runtime
// reports them, and a position told and sought again comes back to the same
// character. stdio keeps its position arithmetic in the bytes it buffers,
// which here are translated bytes, one fewer than the file holds for every
// CR LF; so the text stream itself holds no buffer (the raw file under it
// does) and every tell and seek asks the cookie, which knows the raw offset
// of the next character.
#include "platform/CRuntime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>

#include "platform/Backend.h"
#include "platform/FileSystem.h"

namespace crt {
namespace {

unsigned int g_randState = 1;

constexpr char kCtrlZ = 0x1A;

// Line-end translation state of one text-mode file.
struct TextState {
    int pushback = -1;   // a byte read but not delivered: after a CR, or the Ctrl-Z
    bool ended = false;  // Ctrl-Z seen: the rest of the file is not text
};

// Reads up to `size` translated bytes through `readRaw`.
template <typename ReadRaw>
long TranslateRead(TextState& st, char* out, std::size_t size, ReadRaw readRaw)
{
    std::size_t produced = 0;
    auto next = [&](char& c) -> int {  // 1 byte, 0 end, -1 error
        if (st.pushback >= 0) {
            c = static_cast<char>(st.pushback);
            st.pushback = -1;
            return 1;
        }
        long n = readRaw(&c, 1);
        return n < 0 ? -1 : int(n);
    };
    while (produced < size && !st.ended) {
        char c;
        int got = next(c);
        if (got < 0) return produced ? long(produced) : -1;
        if (got == 0) break;
        if (c == kCtrlZ) {
            // Held back, so that the position stays at the end of the text.
            st.pushback = static_cast<unsigned char>(c);
            st.ended = true;
            break;
        }
        if (c == '\r') {
            char after;
            int more = next(after);
            if (more > 0) {
                if (after == '\n') {
                    c = '\n';
                } else {
                    st.pushback = static_cast<unsigned char>(after);
                }
            }
        }
        out[produced++] = c;
    }
    return long(produced);
}

// Writes `size` bytes with LF expanded to CR LF.
template <typename WriteRaw>
long TranslateWrite(const char* data, std::size_t size, WriteRaw writeRaw)
{
    std::string expanded;
    expanded.reserve(size + size / 8 + 1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') expanded.push_back('\r');
        expanded.push_back(data[i]);
    }
    return writeRaw(expanded.data(), expanded.size()) ? long(size) : -1;
}

struct TextCookie {
    std::FILE* raw = nullptr;
    TextState state;
    bool writing = false;  // the raw file's last transfer was a write
};

// The raw offset of the next character to deliver: the byte held back has
// been read from the raw file but not yet delivered.
off64_t NextOffset(const TextCookie& cookie)
{
    off64_t here = ftello(cookie.raw);
    if (here >= 0 && cookie.state.pushback >= 0) --here;
    return here;
}

ssize_t CookieRead(void* c, char* buf, size_t size)
{
    auto* cookie = static_cast<TextCookie*>(c);
    // The raw file is buffered and belongs to this stream alone; stdio calls
    // here holding the text stream's lock, so the raw one needs none.
    std::FILE* raw = cookie->raw;
    if (cookie->writing) {
        if (std::fflush(raw) != 0) return -1;
        cookie->writing = false;
    }
    return TranslateRead(cookie->state, buf, size, [raw](char* b, std::size_t n) -> long {
        std::size_t got = 0;
        for (int ch; got < n && (ch = getc_unlocked(raw)) != EOF;)
            b[got++] = static_cast<char>(ch);
        if (got == 0 && std::ferror(raw)) return -1;
        return long(got);
    });
}

ssize_t CookieWrite(void* c, const char* buf, size_t size)
{
    auto* cookie = static_cast<TextCookie*>(c);
    if (!cookie->writing) {
        // The write goes where the next character would have been read.
        if (fseeko(cookie->raw, NextOffset(*cookie), SEEK_SET) != 0) return -1;
        cookie->state = TextState{};
        cookie->writing = true;
    }
    return TranslateWrite(buf, size,
                          [&](const char* b, std::size_t n) { return std::fwrite(b, 1, n, cookie->raw) == n; });
}

int CookieSeek(void* c, off64_t* offset, int whence)
{
    auto* cookie = static_cast<TextCookie*>(c);
    // Positions are raw file offsets; ftell arrives here as SEEK_CUR 0.
    off64_t target = *offset;
    if (whence == SEEK_CUR) {
        off64_t here = NextOffset(*cookie);
        if (here < 0) return -1;
        if (target == 0) {
            *offset = here;  // a tell: keep the character held back
            return 0;
        }
        target += here;
        whence = SEEK_SET;
    }
    if (fseeko(cookie->raw, target, whence) != 0) return -1;
    cookie->state = TextState{};
    cookie->writing = false;
    *offset = ftello(cookie->raw);
    return 0;
}

int CookieClose(void* c)
{
    auto* cookie = static_cast<TextCookie*>(c);
    int result = std::fclose(cookie->raw);
    delete cookie;
    return result;
}

// Splits a runtime mode into the host mode and the text flag.
bool ParseMode(const char* mode, std::string& hostMode, bool& text)
{
    if (!mode || !*mode || std::strchr("rwa", mode[0]) == nullptr) return false;
    hostMode.assign(1, mode[0]);
    text = true;
    for (const char* p = mode + 1; *p; ++p) {
        switch (*p) {
        case '+': hostMode.push_back('+'); break;
        case 'b': text = false; break;
        case 't': text = true; break;
        default: break;  // the runtime ignores other letters (c, n, S, R, ...)
        }
    }
    return true;
}

std::mutex g_fdMutex;
std::map<int, TextState> g_textFds;

}  // namespace

int rand()
{
    g_randState = g_randState * 214013u + 2531011u;
    return int((g_randState >> 16) & 0x7FFF);
}

void srand(unsigned int seed) { g_randState = seed; }

long clock() { return long(platform::GetBackend().NowMicroseconds() / 1000); }

long long time()
{
    platform::Backend& backend = platform::GetBackend();
    if (!backend.VirtualClock()) return static_cast<long long>(std::time(nullptr));
    return HeadlessTimeStart + static_cast<long long>(backend.NowMicroseconds() / 1000000);
}

std::FILE* fopen(const char* path, const char* mode)
{
    std::string hostMode;
    bool text = false;
    if (!path || !ParseMode(mode, hostMode, text)) {
        errno = EINVAL;
        return nullptr;
    }
    std::string host = platform::ResolvePath(path);
    std::FILE* raw = ::fopen(host.c_str(), hostMode.c_str());
    if (!raw || !text) return raw;
    auto* cookie = new TextCookie{raw, {}};
    cookie_io_functions_t functions{CookieRead, CookieWrite, CookieSeek, CookieClose};
    std::FILE* stream = fopencookie(cookie, hostMode.c_str(), functions);
    if (!stream) {
        std::fclose(raw);
        delete cookie;
        return nullptr;
    }
    // No buffer of translated bytes, so that stdio's positions are the
    // cookie's raw ones (see the top of this file).
    if (std::setvbuf(stream, nullptr, _IONBF, 0) != 0) {
        std::fclose(stream);
        errno = EINVAL;
        return nullptr;
    }
    return stream;
}

int remove(const char* path) { return ::remove(platform::ResolvePath(path).c_str()); }

int rename(const char* from, const char* to)
{
    return ::rename(platform::ResolvePath(from).c_str(), platform::ResolvePath(to).c_str());
}

int replaceFile(const char* path, const void* data, std::size_t size, bool text)
{
    if (!path || (!data && size)) {
        errno = EINVAL;
        return -1;
    }
    std::string host = platform::ResolvePath(path);
    std::string temp = host + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    auto writeAll = [fd](const char* b, std::size_t n) {
        while (n > 0) {
            ssize_t w = ::write(fd, b, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            b += w;
            n -= std::size_t(w);
        }
        return true;
    };
    const char* bytes = static_cast<const char*>(data);
    bool written = text ? TranslateWrite(bytes, size, writeAll) >= 0 : writeAll(bytes, size);
    // A new file is private to its maker; the finished one gets the usual
    // permissions.
    written = written && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        saved = errno;
    }
    if (written && ::rename(temp.c_str(), host.c_str()) == 0) {
        // The rename itself reaches the disk with its folder.
        std::size_t slash = host.rfind('/');
        std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
        int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return 0;
    }
    if (written) saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    return -1;
}

bool exists(const char* path)
{
    struct stat st {};
    return path && ::stat(platform::ResolvePath(path).c_str(), &st) == 0;
}

int open(const char* path, int flags, int mode)
{
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    bool text = (flags & OText) != 0;
    int fd = ::open(platform::ResolvePath(path).c_str(), (flags & ~OText) | O_CLOEXEC, mode);
    if (fd >= 0) {
        std::lock_guard<std::mutex> lock(g_fdMutex);
        if (text)
            g_textFds[fd] = TextState{};
        else
            g_textFds.erase(fd);
    }
    return fd;
}

int read(int fd, void* buffer, unsigned int count)
{
    TextState* state = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_fdMutex);
        auto it = g_textFds.find(fd);
        if (it != g_textFds.end()) state = &it->second;
    }
    if (!state) return int(::read(fd, buffer, count));
    return int(TranslateRead(*state, static_cast<char*>(buffer), count,
                             [&](char* b, std::size_t n) -> long { return long(::read(fd, b, n)); }));
}

int write(int fd, const void* buffer, unsigned int count)
{
    bool text;
    {
        std::lock_guard<std::mutex> lock(g_fdMutex);
        text = g_textFds.count(fd) != 0;
    }
    if (!text) return int(::write(fd, buffer, count));
    return int(TranslateWrite(static_cast<const char*>(buffer), count, [&](const char* b, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            ssize_t w = ::write(fd, b + done, n - done);
            if (w <= 0) return false;
            done += std::size_t(w);
        }
        return true;
    }));
}

int close(int fd)
{
    {
        std::lock_guard<std::mutex> lock(g_fdMutex);
        g_textFds.erase(fd);
    }
    return ::close(fd);
}

}  // namespace crt
