#include "game/media/QVMediaHolds.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>

#include "engine/core/VxDiag.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "game/media/QVModelHeader.h"

namespace {

// A counted object: its holders, and what it holds itself. A material's
// holds take its colour map once, as the map it draws with: drawnWith is
// that map while it is held (null when the material draws with none, or
// with one that is not counted).
struct Entry {
    QVMediaHolds::Kind kind;
    int holders = 0;
    std::unique_ptr<QVMediaHolds> holds;
    vx_pixelmap* drawnWith = nullptr;
};

// Every counted object by its address. Lifetime: the process, to its
// very end: the game's globals let go of what they hold as they are
// destroyed at exit, in an order nobody chose, so the table is never
// destroyed itself. An entry lives from its object's Own to its last
// holder's let-go.
std::unordered_map<void*, Entry>& Table()
{
    static auto* table = new std::unordered_map<void*, Entry>;
    return *table;
}

void Free(QVMediaHolds::Kind kind, void* object)
{
    switch (kind) {
    case QVMediaHolds::Kind::Map: {
        auto* map = static_cast<vx_pixelmap*>(object);
        VxMapRemove(map);
        VxPixelmapFree(map);
        break;
    }
    case QVMediaHolds::Kind::Material: {
        auto* material = static_cast<vx_material*>(object);
        VxMaterialRemove(material);
        VxMaterialFree(material);
        break;
    }
    case QVMediaHolds::Kind::Model: {
        auto* model = static_cast<vx_model*>(object);
        delete static_cast<QVModelHeader*>(model->user);
        model->user = nullptr;
        VxModelRemove(model);
        VxModelFree(model);
        break;
    }
    }
}

void LetGo(void* object)
{
    auto& table = Table();
    const auto found = table.find(object);
    if (found == table.end() || --found->second.holders > 0) return;
    // Out of the table before anything is freed: what it held may reach
    // the table again as it goes.
    const QVMediaHolds::Kind kind = found->second.kind;
    std::unique_ptr<QVMediaHolds> holds = std::move(found->second.holds);
    table.erase(found);
    Free(kind, object);
}

}  // namespace

void QVMediaHolds::Register(vx_pixelmap* map)
{
    if (map == nullptr) return;
    VxMapAdd(map);
    Own(map);
}

void QVMediaHolds::Register(vx_material* material)
{
    if (material == nullptr) return;
    VxMaterialAdd(material);
    Own(material);
}

void QVMediaHolds::Register(vx_model* model)
{
    if (model == nullptr) return;
    VxModelAdd(model);
    Own(model);
}

bool QVMediaHolds::RegisterOrDrop(vx_model* model)
{
    if (model == nullptr) return false;
    const vx_uint32 failures = VxDiagFailureCount();
    VxModelAdd(model);
    if (VxDiagFailureCount() != failures) {
        Free(Kind::Model, model);
        return false;
    }
    Own(model);
    return true;
}

void QVMediaHolds::Own(vx_pixelmap* map) { Take(Kind::Map, map, true); }

void QVMediaHolds::Own(vx_material* material)
{
    if (material == nullptr) return;
    Take(Kind::Material, material, true);
    Entry& entry = Table()[material];
    QVMediaHolds& own = *entry.holds;
    if (own.Hold(material->colour_map)) entry.drawnWith = material->colour_map;
    for (vx_pixelmap* map : {material->screendoor, material->index_shade, material->index_blend, material->index_fog})
        own.Hold(map);
}

void QVMediaHolds::Own(vx_model* model)
{
    if (model == nullptr) return;
    Take(Kind::Model, model, true);
    QVMediaHolds& own = *Table()[model].holds;
    std::vector<vx_material*> seen;
    for (int f = 0; f < model->nfaces && model->faces != nullptr; ++f) {
        vx_material* material = model->faces[f].material;
        if (material == nullptr || std::find(seen.begin(), seen.end(), material) != seen.end()) continue;
        seen.push_back(material);
        own.Hold(material);
    }
}

bool QVMediaHolds::Hold(vx_pixelmap* map)
{
    if (Holders(map) == 0) return false;
    Take(Kind::Map, map, false);
    return true;
}

bool QVMediaHolds::Hold(vx_material* material)
{
    if (Holders(material) == 0) return false;
    Take(Kind::Material, material, false);
    return true;
}

bool QVMediaHolds::Hold(vx_model* model)
{
    if (Holders(model) == 0) return false;
    Take(Kind::Model, model, false);
    return true;
}

void QVMediaHolds::DrawWith(vx_material* material, vx_pixelmap* map)
{
    if (material == nullptr) return;
    material->colour_map = map;
    auto& table = Table();
    const auto found = table.find(material);
    if (found == table.end()) return;
    Entry& entry = found->second;
    vx_pixelmap* const old = entry.drawnWith;
    if (map == old) return;
    // The new map is held before the old one is let go of: letting go may
    // free it, and nothing of the entry is read after.
    QVMediaHolds& own = *entry.holds;
    entry.drawnWith = own.Hold(map) ? map : nullptr;
    if (old != nullptr && own.Drop(old)) LetGo(old);
}

void QVMediaHolds::Take(Kind kind, void* object, bool own)
{
    if (object == nullptr) return;
    Entry& entry = Table()[object];
    if (own) {
        // An object handed over is new to the engine. An entry at its
        // address is one whose object the engine freed with its database
        // (an engine ended under its holders): it is forgotten, not let go.
        if (entry.holds != nullptr) entry.holds->held.clear();
        entry.kind = kind;
        entry.holders = 0;
        entry.holds = std::make_unique<QVMediaHolds>();
        entry.drawnWith = nullptr;
    }
    ++entry.holders;
    held.push_back({kind, object});
}

void QVMediaHolds::TakeMapsOut(vx_pixelmap* const* maps, int count)
{
    if (maps == nullptr || count <= 0) return;
    for (int i = 0; i < count; ++i)
        Hold(maps[i]);
    VxMapRemoveMany(const_cast<vx_pixelmap**>(maps), count);
}

void QVMediaHolds::PutMapsBack(vx_pixelmap* const* maps, int count)
{
    if (maps != nullptr && count > 0) VxMapAddMany(const_cast<vx_pixelmap**>(maps), count);
    LetGoAll();
}

void QVMediaHolds::Keep(const void* object)
{
    if (object != nullptr) Drop(object);
}

bool QVMediaHolds::Drop(const void* object)
{
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        if (it->object == object) {
            held.erase(std::next(it).base());
            return true;
        }
    return false;
}

void QVMediaHolds::LetGoAll()
{
    while (!held.empty()) {
        void* object = held.back().object;
        held.pop_back();
        LetGo(object);
    }
}

int QVMediaHolds::Holders(const void* object)
{
    if (object == nullptr) return 0;
    const auto& table = Table();
    const auto found = table.find(const_cast<void*>(object));
    return found != table.end() ? found->second.holders : 0;
}

std::size_t QVMediaHolds::Counted() { return Table().size(); }
