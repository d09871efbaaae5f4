/*
 * Starts and stops the single renderer that the object database draws through, and mirrors
 * registered tables, maps, materials and models into it. The z-buffer and z-sort front ends share
 * one renderer. The first Begin starts it through FrontEndBegin and RendererStart. It stops only
 * when the last of the two End calls clears its flag, and VxRendererBegin marks both front ends
 * active at once. The renderer and its model, bucket and lighting geometry objects live in the
 * shared object-database state, where they are set and cleared together. Pixelmaps become renderer
 * buffers through VxBufferUpdate, which creates a buffer on first use and refreshes it afterwards.
 */
#include "engine/objdb/VxRenderer.h"

#include "engine/core/VxDiag.h"
#include "engine/device/VxDevice.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/objdb/VxOrderTable.h"
#include "engine/pixelmap/VxPixelmap.h"

namespace {

// Calls the object's own query slot; an object without a dispatch table or query slot gives
// VX_ERROR_FAILED instead of a null call.
vx_error Query(vx_object* object, vx_value* v, vx_token token)
{
    if (!object || !object->dispatch || !object->dispatch->query) return VX_ERROR_FAILED;
    return object->dispatch->query(object, v, token);
}

// These are enumeration callbacks for RendererStart and RendererStop, and each ignores its context
// pointer. Neither pixelmap mask includes the 0x8000 share flag, so uploads made at start never
// ask the renderer to share pixels.
vx_uint32 UploadTable(vx_pixelmap* p, void*)
{
    VxTableUpdate(p, 0x7FFF);
    return 0;
}
vx_uint32 UploadMap(vx_pixelmap* p, void*)
{
    VxMapUpdate(p, 0xFFF);
    return 0;
}
vx_uint32 UploadMaterial(vx_material* m, void*)
{
    VxMaterialUpdate(m, VX_MATERIAL_UPDATE_ALL);
    return 0;
}
vx_uint32 UploadModel(vx_model* m, void*)
{
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    return 0;
}
vx_uint32 ClearPixelmap(vx_pixelmap* p, void*)
{
    VxBufferClear(p);
    return 0;
}
vx_uint32 ClearMaterial(vx_material* m, void*)
{
    VxMaterialClear(m);
    return 0;
}
vx_uint32 ClearModel(vx_model* m, void*)
{
    VxModelClear(m);
    return 0;
}

// Forgets the renderer and everything found with it.
void Forget(vx_objdb_state* st)
{
    st->renderer = nullptr;
    st->model_geometry = nullptr;
    st->bucket_geometry = nullptr;
    st->lighting_geometry = nullptr;
}

// Starts a renderer for destination (or takes the one given), finds its
// geometry objects and uploads every registered item. A start that fails
// after creating its renderer frees it again, so that no half-started
// renderer is left for the scene code to talk to.
vx_error RendererStart(vx_pixelmap* destination, vx_object* renderer)
{
    // The object database must be active; otherwise the result is VX_ERROR_NOT_BEGUN and nothing
    // changes.
    vx_objdb_state* st = VxObjDbState();
    if (!st->active) return VX_ERROR_NOT_BEGUN;
    vx_object* facility = nullptr;
    bool created = false;
    if (!renderer) {
        // Without a given renderer, a facility is found for the destination and asked for a new
        // renderer. The destination is passed only when there is one, and the array keeps a zeroed
        // entry after it.
        vx_error e = VxRendererFacilityFind(&facility, destination, VX_TOKEN_FLOAT);
        if (e != VX_OK) return e;
        vx_token_value tvl[2] = {};
        if (destination) {
            tvl[0].t = VX_TOKEN_DESTINATION_O;
            tvl[0].v.p = destination;
        }
        const auto* table = static_cast<const vx_renderer_facility_dispatch*>(facility->dispatch);
        if (!table || !table->rendererNew) return VX_ERROR_FAILED;
        e = table->rendererNew(facility, &renderer, tvl);
        if (e != VX_OK) return e;
        if (!renderer) return VX_ERROR_FAILED;
        created = true;
    } else {
        vx_value v{};
        // A given renderer is asked for its facility, which the geometry lookups below need.
        // created stays false, so a failed start never frees the caller's renderer.
        const vx_error e = Query(renderer, &v, VX_TOKEN_RENDERER_FACILITY_O);
        if (e != VX_OK) return e;
        facility = static_cast<vx_object*>(v.p);
    }
    // This is set before the uploads, since VxBufferUpdate reads the renderer from this state and
    // does nothing while it is null.
    st->renderer = renderer;
    vx_error e =
        VxFormatFacilityFind(&st->model_geometry, renderer, facility, VX_TOKEN_FLOAT, VX_TOKEN_GEOMETRY_V1_MODEL);
    // Bucket geometry is optional: failing to find it only leaves it null, and Flush then draws
    // nothing. A missing model or lighting geometry fails the whole start.
    if (e == VX_OK && VxFormatFacilityFind(&st->bucket_geometry, renderer, facility, VX_TOKEN_FLOAT,
                                           VX_TOKEN_GEOMETRY_V1_BUCKETS) != VX_OK)
        st->bucket_geometry = nullptr;
    if (e == VX_OK)
        e = VxFormatFacilityFind(&st->lighting_geometry, renderer, facility, VX_TOKEN_FLOAT,
                                 VX_TOKEN_GEOMETRY_LIGHTING);
    // The state is cleared before the free so that no pointer to a freed renderer stays in it.
    if (e != VX_OK) {
        Forget(st);
        if (created) VxObjectFree(renderer);
        return e;
    }
    VxModelUpdate(st->default_model, VX_MODEL_UPDATE_ALL);
    VxMaterialUpdate(st->default_material, VX_MATERIAL_UPDATE_ALL);
    // Each start takes a fresh default order table and drops any primary table.
    st->default_order_table = VxZsOrderTableDefault();
    st->primary_order_table = nullptr;
    // Every registered item is uploaded after the defaults, so each gets its renderer object.
    VxTableEnum(nullptr, UploadTable, nullptr);
    VxMapEnum(nullptr, UploadMap, nullptr);
    VxMaterialEnum(nullptr, UploadMaterial, nullptr);
    VxModelEnum(nullptr, UploadModel, nullptr);
    return VX_OK;
}

vx_error RendererStop()
{
    vx_objdb_state* st = VxObjDbState();
    // With no renderer running, stopping fails and nothing is cleared.
    if (!st->renderer) return VX_ERROR_FAILED;
    // Every registered item's renderer object is freed before the renderer itself, and all three
    // order-table pointers are cleared.
    VxTableEnum(nullptr, ClearPixelmap, nullptr);
    VxMapEnum(nullptr, ClearPixelmap, nullptr);
    VxMaterialEnum(nullptr, ClearMaterial, nullptr);
    VxModelEnum(nullptr, ClearModel, nullptr);
    VxMaterialClear(st->default_material);
    VxModelClear(st->default_model);
    st->default_order_table = nullptr;
    st->current_order_table = nullptr;
    st->primary_order_table = nullptr;
    // The pointer is copied out so that Forget can clear the state before the free.
    vx_object* renderer = st->renderer;
    Forget(st);
    VxObjectFree(renderer);
    return VX_OK;
}

vx_error FrontEndBegin()
{
    vx_objdb_state* st = VxObjDbState();
    // A second front end joins the running renderer instead of starting another. The renderer is
    // started for the pixelmap the device code last began.
    if (st->zb_active || st->zs_active || st->renderer) return VX_OK;
    const vx_error e = RendererStart(VxDevLastBeginQuery(), nullptr);
    if (e != VX_OK) VxFailure("Failed to load renderer\n");
    return e;
}

}  // namespace

vx_error VxZbBegin()
{
    const vx_error e = FrontEndBegin();
    // The flag is set even when the start failed, so the matching End still clears it.
    VxObjDbState()->zb_active = true;
    return e;
}

vx_error VxZsBegin(vx_token, void* heap, vx_uint32 heap_size)
{
    const vx_error e = FrontEndBegin();
    vx_objdb_state* st = VxObjDbState();
    // The heap is kept as start, size and current position; SceneBegin resets the position to the
    // start for each scene that sorts.
    st->heap = {heap, heap_size, heap};
    st->zs_active = true;
    return e;
}

void VxZbEnd()
{
    vx_objdb_state* st = VxObjDbState();
    st->zb_active = false;
    // The renderer stops only when the other front end is also inactive.
    if (!st->zs_active && st->renderer) RendererStop();
}

void VxZsEnd()
{
    vx_objdb_state* st = VxObjDbState();
    st->zs_active = false;
    if (!st->zb_active && st->renderer) RendererStop();
}

vx_int32 VxRendererBegin(vx_pixelmap* destination, vx_object* facility, vx_object* library, void* heap,
                         vx_uint32 heap_size)
{
    vx_objdb_state* st = VxObjDbState();
    if (st->zb_active || st->zs_active || st->renderer) {
        // Starting again would lose the running renderer with everything
        // uploaded into it.
        VxFailure("Renderer already started\n");
        return 0;
    }
    vx_object* renderer = nullptr;
    // With a facility or library, the renderer is made here. A missing facility is looked up for
    // the destination. The destination and library are passed, in that order, when present, and
    // the array keeps a zeroed entry after them.
    if (facility || library) {
        if (!facility && VxRendererFacilityFind(&facility, destination, VX_TOKEN_FLOAT) != VX_OK) {
            VxFailure("Could not find renderer facility\n");
            facility = nullptr;
        }
        vx_token_value tvl[3] = {};
        int n = 0;
        if (destination) {
            tvl[n].t = VX_TOKEN_DESTINATION_O;
            tvl[n++].v.p = destination;
        }
        if (library) {
            tvl[n].t = VX_TOKEN_PRIMITIVE_LIBRARY_O;
            tvl[n++].v.p = library;
        }
        const auto* table = facility ? static_cast<const vx_renderer_facility_dispatch*>(facility->dispatch) : nullptr;
        // Any failure, including a missing dispatch table or slot, is reported and leaves renderer
        // null.
        if (!table || !table->rendererNew || table->rendererNew(facility, &renderer, tvl) != VX_OK || !renderer) {
            VxFailure("Failed to load renderer\n");
            renderer = nullptr;
        }
    }
    // given is true only for a renderer made just above. When neither facility nor library was
    // passed, RendererStart makes its own renderer and frees it itself on failure.
    const bool given = renderer != nullptr;
    if ((facility || library) && !given) {
        // Nothing to start with: the report above stands for the start.
    } else if (RendererStart(destination, renderer) != VX_OK) {
        // A renderer made here for a start that failed is not kept.
        if (given) VxObjectFree(renderer);
        VxFailure("Failed to load renderer\n");
    }
    // Both front ends are marked active and the heap is kept even when no renderer started, so
    // VxRendererEnd or both End calls are still expected. The result is 1 only if a renderer runs.
    st->zb_active = true;
    st->zs_active = true;
    st->heap = {heap, heap_size, heap};
    return st->renderer ? 1 : 0;
}

vx_error VxRendererEnd()
{
    vx_objdb_state* st = VxObjDbState();
    st->zb_active = false;
    st->zs_active = false;
    // The result is VX_ERROR_FAILED when no renderer was running, with the flags already cleared.
    return RendererStop();
}

vx_object* VxV1dbRendererQuery() { return VxObjDbState()->renderer; }

void VxMapUpdate(vx_pixelmap* map, vx_uint32 flags) { VxBufferUpdate(map, VX_TOKEN_COLOUR_MAP_O, flags); }

void VxTableUpdate(vx_pixelmap* table, vx_uint32 flags) { VxBufferUpdate(table, VX_TOKEN_UNKNOWN, flags); }

void VxBufferUpdate(vx_pixelmap* pixelmap, vx_token use, vx_uint32 flags)
{
    // Does nothing without a renderer or a pixelmap.
    vx_object* renderer = VxObjDbState()->renderer;
    if (!renderer || !pixelmap) return;
    vx_token_value tvl[3] = {};
    // Example: flags 0x8000 give PREFER_SHARE 1 and flags 0x7FFF give 0. CAN_SHARE is always 1,
    // and a zeroed third entry follows.
    tvl[0].t = VX_TOKEN_PREFER_SHARE_B;
    tvl[0].v.b = (flags & 0x8000) ? 1 : 0;
    tvl[1].t = VX_TOKEN_CAN_SHARE_B;
    tvl[1].v.b = 1;
    // The first update creates the stored buffer, which is kept only on VX_OK. After a failure,
    // the next update tries to create it again.
    if (!pixelmap->stored_buffer) {
        const vx_renderer_dispatch* table = VxRendererDispatch(renderer);
        if (!table->bufferStoredNew) return;
        vx_object* buffer = nullptr;
        if (table->bufferStoredNew(renderer, &buffer, use, pixelmap, tvl) == VX_OK) pixelmap->stored_buffer = buffer;
        return;
    }
    // Later updates refresh the existing buffer through its own update slot, skipped when the
    // buffer has no such slot.
    auto* buffer = static_cast<vx_object*>(pixelmap->stored_buffer);
    const auto* table = static_cast<const vx_stored_buffer_dispatch*>(buffer->dispatch);
    if (table && table->update) table->update(buffer, pixelmap, tvl);
}

void VxBufferClear(vx_pixelmap* pixelmap)
{
    // Clearing the pointer lets a later update create a fresh buffer; a pixelmap without a buffer
    // is left alone.
    if (!pixelmap || !pixelmap->stored_buffer) return;
    VxObjectFree(static_cast<vx_object*>(pixelmap->stored_buffer));
    pixelmap->stored_buffer = nullptr;
}
