// The game objects' save-game lines. The input is read as the objects'
// part of a save file; whatever it holds, reading ends (at "X", at the end
// or at the first unreadable entry) with no more objects than entries
// begun, and what was read is written and read back to the same objects.
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/base/QVCallJournal.h"
#include "game/world/logic/QVGameObjs.h"

namespace {

bool Same(const char* a, const char* b) { return (a == nullptr || b == nullptr) ? a == b : std::strcmp(a, b) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const std::string text = in.Rest();
    QVGameObjs objects;
    std::istringstream stream(text);
    objects.SerializeFrom(stream);
    if (static_cast<std::size_t>(objects.GameObjectCount()) > text.size() / 2 + 1)
        fuzz::Broken("more objects than entries");

    std::stringstream saved;
    objects.SerializeTo(saved);
    QVGameObjs again;
    again.SerializeFrom(saved);
    bool same = again.GameObjectCount() == objects.GameObjectCount();
    for (int i = 0; same && i < objects.GameObjectCount(); ++i) {
        const QVGameObject* a = objects.GameObjectAt(i);
        const QVGameObject* b = again.GameObjectAt(i);
        same = a->type == b->type && a->level == b->level && Same(a->Name, b->Name) && Same(a->CellName, b->CellName);
    }
    if (!same) fuzz::Broken("written objects read back otherwise");
    QVCallJournal::Clear();
    return 0;
}
