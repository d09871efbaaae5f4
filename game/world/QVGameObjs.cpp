/*
 * Keeps the placed objects and the master objects in two owning vectors of the global GameObjs,
 * and writes and reads the placed ones as save-game text. Loading reads entries into a separate
 * list first, then ReplaceObjects runs ClosingLevel and LoadingLevel before it swaps that list in.
 * Masters come only from AddMasterObj and are looked up by exact name. They survive
 * ClearGameObjects and go only with Destroy.
 */
#include "game/world/QVGameObjs.h"

#include <cstring>
#include <istream>
#include <ostream>
#include <utility>

#include "game/base/KrCallJournal.h"
#include "game/base/Word.h"

QVGameObjs GameObjs;

namespace {

// Heap copy that the owner frees with delete[]; null stays null, and an empty string becomes a
// one-byte copy.
char* Copy(const char* text)
{
    if (text == nullptr) return nullptr;
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}

// The new object owns its own copies of name and cell; procedure and InventoryFilename keep their
// defaults (NONE, null).
std::unique_ptr<QVGameObject> MakeObject(enOBJECT_Type type, int level, float x, float y, float z, const char* name,
                                         const char* cell)
{
    auto object = std::make_unique<QVGameObject>();
    object->type = type;
    object->level = level;
    object->X = x;
    object->Y = y;
    object->Z = z;
    object->Name = Copy(name);
    object->CellName = Copy(cell);
    return object;
}

}  // namespace

// delete[] on a null pointer does nothing, so fields that were never set need no check.
QVGameObject::~QVGameObject()
{
    delete[] CellName;
    delete[] Name;
    delete[] InventoryFilename;
}

void QVGameObjs::Init() { krJournalCall("QVGameObjs::Init"); }

void QVGameObjs::ClosingLevel() { krJournalCall("QVGameObjs::ClosingLevel"); }

void QVGameObjs::LoadingLevel() { krJournalCall("QVGameObjs::LoadingLevel"); }

void QVGameObjs::ClearGameObjects()
{
    krJournalCall("QVGameObjs::ClearGameObjects");
    // Only placed objects go; the masters stay for the next game.
    objects.clear();
}

void QVGameObjs::Destroy()
{
    krJournalCall("QVGameObjs::Destroy");
    // Every pointer handed out by AddMasterObj, AddGameObject, FindMasterObj or GameObjectAt
    // dangles after this.
    objects.clear();
    masters.clear();
}

std::ostream& QVGameObjs::SerializeTo(std::ostream& out)
{
    krJournalCall("QVGameObjs::SerializeTo");
    // Each entry ends in a blank, so a reader sees "O" entries and then a lone "X"; e.g. a
    // coordinate at level 2, at 1 2 3, named door with no cell gives "O 0 2 1 2 3 door <NULL> ".
    for (const auto& object : objects) {
        out << "O " << static_cast<int>(object->type) << ' ' << object->level << ' ' << object->X << ' ' << object->Y
            << ' ' << object->Z << ' ' << Word(object->Name) << ' ' << Word(object->CellName) << ' ';
    }
    out << 'X';
    return out;
}

std::istream& QVGameObjs::SerializeFrom(std::istream& in)
{
    krJournalCall("QVGameObjs::SerializeFrom");
    ObjectList read;
    // The result is not checked: the whole entries read before a failure still replace the
    // objects, and the stream stays failed for the caller.
    ReadObjects(in, &read);
    ReplaceObjects(std::move(read));
    return in;
}

void QVGameObjs::TakeObjects(ObjectList read)
{
    krJournalCall("QVGameObjs::TakeObjects");
    ReplaceObjects(std::move(read));
}

void QVGameObjs::ReplaceObjects(ObjectList read)
{
    ClosingLevel();
    LoadingLevel();
    // The move assignment destroys the old objects only after the level has been closed and
    // loaded.
    objects = std::move(read);
}

bool QVGameObjs::ReadObjects(std::istream& in, ObjectList* objects)
{
    // Emptied first, so on failure the list holds only this call's complete entries.
    objects->clear();
    // A save that ends early (or holds something unreadable) stops here
    // instead of looping: only a complete entry is added.
    for (;;) {
        // Reading a char skips whitespace, so the blank after each entry and any line breaks are
        // passed over.
        char mark = 0;
        if (!(in >> mark)) return false;
        if (mark == 'X') return true;
        int type = 0, level = 0;
        float x = 0, y = 0, z = 0;
        Word name, cell;
        if (!(in >> type >> level >> x >> y >> z >> name >> cell)) return false;
        // A type outside 0..2 fails the stream instead of being cast to an enum value; e.g. "O 5
        // ..." ends the read with the entries before it.
        if (type < enOBJ_COORD || type > enOBJ_BOTH) {
            in.setstate(std::ios::failbit);
            return false;
        }
        objects->push_back(MakeObject(static_cast<enOBJECT_Type>(type), level, x, y, z, name, cell));
    }
}

QVGameObject* QVGameObjs::FindMasterObj(const char* name) const
{
    if (name == nullptr) return nullptr;
    // The scan runs in insertion order, so with duplicate names the first added wins; unnamed
    // masters never match.
    for (const auto& master : masters)
        if (master->Name != nullptr && std::strcmp(master->Name, name) == 0) return master.get();
    return nullptr;
}

QVGameObject* QVGameObjs::AddMasterObj(const char* name, const char* inventoryFilename, enOBJECT_Procedure procedure)
{
    auto master = std::make_unique<QVGameObject>();
    master->Name = Copy(name);
    master->InventoryFilename = Copy(inventoryFilename);
    master->procedure = procedure;
    masters.push_back(std::move(master));
    return masters.back().get();
}

QVGameObject* QVGameObjs::AddGameObject(enOBJECT_Type type, int level, float x, float y, float z, const char* name,
                                        const char* cell)
{
    objects.push_back(MakeObject(type, level, x, y, z, name, cell));
    return objects.back().get();
}

const char* InventoryFileNameFromGameObjectName(const char* name)
{
    // Null both when no master has that name and when the master was added without an inventory
    // file name.
    const QVGameObject* master = GameObjs.FindMasterObj(name);
    return master != nullptr ? master->InventoryFilename : nullptr;
}
