/*
 * Gives models, materials, maps and tables the same set of registry calls by instantiating one
 * template per family. Each instantiation is bound to its registry in the shared object database
 * state, an update function and a release function. Every operation first asks the state for its
 * registry, which is null while the database is not begun, so each call then answers null or zero.
 * Adds register the item and then run the family's full update; removes release the item and then
 * unregister it. The exported functions are thin wrappers over these families.
 */
#include "engine/objdb/VxObjRegistry.h"

#include "engine/device/VxObject.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/pixelmap/VxPixelmap.h"

namespace {

// While a renderer runs, an add uploads the item at once; without one
// the renderer start uploads every registered item itself.
void MaterialUpdate(vx_material* material) { VxMaterialUpdate(material, VX_MATERIAL_UPDATE_ALL); }
void MapUpdate(vx_pixelmap* map) { VxMapUpdate(map, 0xFFF); }
void TableUpdate(vx_pixelmap* table) { VxTableUpdate(table, 0x7FFF); }

// Models refresh every part of their prepared form when added.
void ModelUpdate(vx_model* model) { VxModelUpdate(model, VX_MODEL_UPDATE_ALL); }

// One family of registry operations over item type T.
template <typename T, vx_registry vx_objdb_state::*Member, void (*Update)(T*), void (*Release)(T*)>
struct Family {
    // Member picks which registry of the state this family uses; the answer is null when the
    // database is not begun.
    static vx_registry* Registry()
    {
        vx_objdb_state* s = VxObjDbState();
        return s->active ? &(s->*Member) : nullptr;
    }
    static T* Add(T* item)
    {
        vx_registry* r = Registry();
        if (!r || !item) return nullptr;
        // The update runs only once the registry has accepted the item, so a failed add uploads
        // nothing.
        if (!VxRegistryAdd(r, item)) return nullptr;
        Update(item);
        return item;
    }
    // The number of non-null entries; null entries are skipped, since a
    // registered null would be met by every later find.
    static vx_int32 AddMany(T** items, vx_int32 n)
    {
        vx_int32 added = 0;
        if (!items) return 0;
        for (vx_int32 i = 0; i < n; ++i)
            if (items[i]) {
                // Add's result is not checked, so an entry the registry refuses still counts. For
                // {a, null, b} with n 3 the answer is 2.
                Add(items[i]);
                ++added;
            }
        return added;
    }
    static T* Remove(T* item)
    {
        if (!item) return nullptr;
        // Release runs before the registry lookup, so the item is released even when the database
        // is not begun or the item was never registered. The answer is only what the registry
        // removed.
        Release(item);
        vx_registry* r = Registry();
        return r ? static_cast<T*>(VxRegistryRemove(r, item)) : nullptr;
    }
    static vx_int32 RemoveMany(T** items, vx_int32 n)
    {
        vx_int32 found = 0;
        if (!items) return 0;
        for (vx_int32 i = 0; i < n; ++i)
            if (Remove(items[i])) ++found;
        return found;
    }
    static T* Find(const char* pattern)
    {
        vx_registry* r = Registry();
        return r ? static_cast<T*>(VxRegistryFind(r, pattern)) : nullptr;
    }
    static vx_int32 FindMany(const char* pattern, T** items, vx_int32 max)
    {
        vx_registry* r = Registry();
        // A zero or negative max returns 0 before the registry is asked.
        if (!r || !items || max <= 0) return 0;
        return VxRegistryFindMany(r, pattern, reinterpret_cast<void**>(items), max);
    }
    static vx_int32 Count(const char* pattern)
    {
        vx_registry* r = Registry();
        return r ? VxRegistryCount(r, pattern) : 0;
    }
    static vx_uint32 Enum(const char* pattern, vx_uint32 (*callback)(T*, void*), void* arg)
    {
        vx_registry* r = Registry();
        if (!r || !callback) return 0;
        // The registry calls back with untyped items, so the closure carries the caller's typed
        // callback and argument through the registry's arg. A lambda that converts to a plain
        // function pointer cannot capture them itself. The closure lives on this stack frame,
        // which outlasts the enumeration.
        struct Closure {
            vx_uint32 (*callback)(T*, void*);
            void* arg;
        } closure{callback, arg};
        // Answers whatever VxRegistryEnum answers; each per-item result goes back to it unchanged.
        return VxRegistryEnum(
            r, pattern,
            [](void* item, void* c) -> vx_uint32 {
                auto* k = static_cast<Closure*>(c);
                return k->callback(static_cast<T*>(item), k->arg);
            },
            &closure);
    }
    static vx_find_failed_cbfn Hook(vx_find_failed_cbfn hook)
    {
        vx_registry* r = Registry();
        if (!r) return nullptr;
        // Swapping answers the previous hook so a caller can put it back; with no begun database
        // nothing is set and null comes back.
        vx_find_failed_cbfn previous = r->find_failed_hook;
        r->find_failed_hook = hook;
        return previous;
    }
};

using Models = Family<vx_model, &vx_objdb_state::models, ModelUpdate, VxModelClear>;
using Materials = Family<vx_material, &vx_objdb_state::materials, MaterialUpdate, VxMaterialClear>;
using Maps = Family<vx_pixelmap, &vx_objdb_state::maps, MapUpdate, VxBufferClear>;
using Tables = Family<vx_pixelmap, &vx_objdb_state::tables, TableUpdate, VxBufferClear>;

// AddMany of every family but maps answers the number of entries given.
vx_int32 Given(vx_int32 n) { return n > 0 ? n : 0; }

}  // namespace

vx_model* VxModelAdd(vx_model* model) { return Models::Add(model); }
vx_int32 VxModelAddMany(vx_model** models, vx_int32 n)
{
    Models::AddMany(models, n);
    // For {a, null, b} with n 3 this answers 3 while two models are added; a negative n answers 0.
    return Given(n);
}
vx_model* VxModelRemove(vx_model* model) { return Models::Remove(model); }
vx_int32 VxModelRemoveMany(vx_model** models, vx_int32 n) { return Models::RemoveMany(models, n); }
vx_model* VxModelFind(const char* pattern) { return Models::Find(pattern); }
vx_int32 VxModelFindMany(const char* pattern, vx_model** items, vx_int32 max)
{
    return Models::FindMany(pattern, items, max);
}
vx_int32 VxModelCount(const char* pattern) { return Models::Count(pattern); }
vx_uint32 VxModelEnum(const char* pattern, vx_model_enum_cbfn callback, void* arg)
{
    return Models::Enum(pattern, callback, arg);
}
// Each family keeps its own hook, so setting the model hook leaves the material, map and table
// hooks unchanged.
vx_find_failed_cbfn VxModelFindHook(vx_find_failed_cbfn hook) { return Models::Hook(hook); }

vx_material* VxMaterialAdd(vx_material* material) { return Materials::Add(material); }
vx_int32 VxMaterialAddMany(vx_material** materials, vx_int32 n)
{
    Materials::AddMany(materials, n);
    return Given(n);
}
vx_material* VxMaterialRemove(vx_material* material) { return Materials::Remove(material); }
vx_int32 VxMaterialRemoveMany(vx_material** materials, vx_int32 n) { return Materials::RemoveMany(materials, n); }
vx_material* VxMaterialFind(const char* pattern) { return Materials::Find(pattern); }
vx_int32 VxMaterialFindMany(const char* pattern, vx_material** items, vx_int32 max)
{
    return Materials::FindMany(pattern, items, max);
}
vx_int32 VxMaterialCount(const char* pattern) { return Materials::Count(pattern); }
vx_uint32 VxMaterialEnum(const char* pattern, vx_material_enum_cbfn callback, void* arg)
{
    return Materials::Enum(pattern, callback, arg);
}
vx_find_failed_cbfn VxMaterialFindHook(vx_find_failed_cbfn hook) { return Materials::Hook(hook); }

// Maps and tables share the pixelmap type and the same release, but they live in separate
// registries and are updated with different masks.
vx_pixelmap* VxMapAdd(vx_pixelmap* map) { return Maps::Add(map); }
// For {a, null, b} with n 3 this answers 2.
vx_int32 VxMapAddMany(vx_pixelmap** maps, vx_int32 n) { return Maps::AddMany(maps, n); }
vx_pixelmap* VxMapRemove(vx_pixelmap* map) { return Maps::Remove(map); }
vx_int32 VxMapRemoveMany(vx_pixelmap** maps, vx_int32 n) { return Maps::RemoveMany(maps, n); }
vx_pixelmap* VxMapFind(const char* pattern) { return Maps::Find(pattern); }
vx_int32 VxMapFindMany(const char* pattern, vx_pixelmap** items, vx_int32 max)
{
    return Maps::FindMany(pattern, items, max);
}
vx_int32 VxMapCount(const char* pattern) { return Maps::Count(pattern); }
vx_uint32 VxMapEnum(const char* pattern, vx_pixelmap_enum_cbfn callback, void* arg)
{
    return Maps::Enum(pattern, callback, arg);
}
vx_find_failed_cbfn VxMapFindHook(vx_find_failed_cbfn hook) { return Maps::Hook(hook); }

vx_pixelmap* VxTableAdd(vx_pixelmap* table) { return Tables::Add(table); }
vx_int32 VxTableAddMany(vx_pixelmap** tables, vx_int32 n)
{
    Tables::AddMany(tables, n);
    return Given(n);
}
vx_pixelmap* VxTableRemove(vx_pixelmap* table) { return Tables::Remove(table); }
vx_int32 VxTableRemoveMany(vx_pixelmap** tables, vx_int32 n) { return Tables::RemoveMany(tables, n); }
vx_pixelmap* VxTableFind(const char* pattern) { return Tables::Find(pattern); }
vx_int32 VxTableFindMany(const char* pattern, vx_pixelmap** items, vx_int32 max)
{
    return Tables::FindMany(pattern, items, max);
}
vx_int32 VxTableCount(const char* pattern) { return Tables::Count(pattern); }
vx_uint32 VxTableEnum(const char* pattern, vx_pixelmap_enum_cbfn callback, void* arg)
{
    return Tables::Enum(pattern, callback, arg);
}
vx_find_failed_cbfn VxTableFindHook(vx_find_failed_cbfn hook) { return Tables::Hook(hook); }
