// OBJECT records of the start-up map: the input is written as the map file
// and read through the game objects' master reader, in text mode, as the
// game reads "startup.map". Every master read has a name, media list and
// picture of at most the record's word width, without white space (no CR
// of a CR LF line end), a known procedure, and can be found by its name.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/base/QVCallJournal.h"
#include "game/world/logic/QVGameObjs.h"
#include "platform/Debug.h"

namespace {

void CheckWord(const char* word)
{
    if (word == nullptr) return;
    const std::size_t length = std::strlen(word);
    if (length == 0 || length > static_cast<std::size_t>(QVGameObjs::MaxRecordWord))
        fuzz::Broken("a record word of the wrong length");
    for (std::size_t i = 0; i < length; ++i)
        if (std::isspace(static_cast<unsigned char>(word[i]))) fuzz::Broken("white space in a record word");
}

void Run(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::ScratchPath("startup.map");
    fuzz::WriteFile(path, data, size);
    QVGameObjs objects;
    const int count = objects.ReadMasters(path.c_str());
    if (count != objects.MasterCount()) fuzz::Broken("the count is not the masters read");
    if (static_cast<std::size_t>(count) > size / 6) fuzz::Broken("more masters than OBJECT words");
    for (int i = 0; i < count; ++i) {
        const QVGameObject* master = objects.MasterAt(i);
        CheckWord(master->Name);
        CheckWord(master->fileInfo);
        CheckWord(master->InventoryFilename);
        if (master->procedure < enOBJ_PROCEDURE_USE || master->procedure > enOBJ_PROCEDURE_NONE)
            fuzz::Broken("an unknown procedure");
        if (master->type != enOBJ_OBJECT || master->level != 0 || master->loaded || master->pNode != nullptr)
            fuzz::Broken("a master that is not a fresh object");
        // A record without a name has none to be found by.
        const QVGameObject* found = objects.FindMasterObj(master->Name);
        if (master->Name != nullptr && (found == nullptr || std::strcmp(found->Name, master->Name) != 0))
            fuzz::Broken("a master not found by its name");
    }
    objects.Destroy();
    QVCallJournal::Clear();
    platform::ClearTraceLog();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("object_records");
    fuzz::QuietDiagnostics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Run(data, size);
    return 0;
}
