// Windows file habits on a Linux file system: one resolver that every
// file open of the project goes through. It accepts backslash paths,
// finds names without regard to letter case, maps drive-letter paths
// ("C:\qel\data") onto host folders, and keeps the working directory.
// Memory-mapped files are here too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Turns a Windows-style path into a host path. Each component is matched
// against the folder's entries exactly first and then without case; a
// component that matches nothing is kept as written (so a file that is
// about to be created gets the name the caller gave). "." and ".." are
// honoured. A drive prefix ("C:" or "C:\") is replaced by the folder
// mapped to that letter; an unmapped drive resolves against the working
// directory's root ("/").
std::string ResolvePath(std::string_view path);

// Maps a drive letter to a host folder; an empty folder removes the
// mapping. Mappings are also read once from QEL_DRIVE_MAP, a list such as
// "C=/home/me/qel;D=/media/cd".
void SetDriveMapping(char letter, std::string_view hostFolder);
void ClearDriveMappings();

// The working directory, as SetCurrentDirectoryA and
// GetCurrentDirectoryA see it (Windows style, with backslashes not
// required on input).
bool SetCurrentDirectory(std::string_view path);
std::string GetCurrentDirectory();

// The per-user folder where the layer keeps its own state (the registry
// file and the "Windows folder" for bare INI names):
// $XDG_CONFIG_HOME/qel, else $HOME/.config/qel. Created on first use.
std::string UserConfigDirectory();

// A read-only memory map of a whole file.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;

    // Opens and maps the file; false when it cannot be opened or mapped.
    // An empty file maps to a valid object of size 0.
    bool Open(std::string_view path);
    void Close();

    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool isOpen() const { return open_; }

private:
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    bool open_ = false;
};

}  // namespace platform

namespace win32 {

// The working directory, KERNEL32 style (through the path resolver).
int SetCurrentDirectoryA(const char* path);
unsigned int GetCurrentDirectoryA(unsigned int size, char* buffer);

}  // namespace win32
