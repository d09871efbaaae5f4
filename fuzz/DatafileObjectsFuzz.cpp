// Model, material and actor datafiles: the input is written as "fuzz.dat"
// and loaded as models, as materials and as actor trees, with a model
// "tri", a material "red", a map "tex" and a table "shade" registered so
// that names in the file can be found. Each loaded object must be whole
// (arrays as long as their counts, face materials registered ones, type
// records of the actor's kind, render styles known); each is saved (the
// last input byte chooses the encoding) and, in binary, must load back
// alike. The models of the file are counted too. Afterwards the datafile
// stack must be as before and nothing loaded may be left under the object
// database's root once the objects are freed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/VxLevelBudget.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxActorDatafile.h"
#include "engine/datafile/VxDatafile.h"
#include "engine/datafile/VxMaterialDatafile.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "fuzz/FuzzSupport.h"

namespace {

constexpr vx_uint16 kMax = 4;
std::string g_in, g_out;
vx_material* g_red = nullptr;
vx_pixelmap g_tex{}, g_shade{};

std::vector<vx_actor*> Children(vx_actor* a)
{
    std::vector<vx_actor*> out;
    for (vx_simple_node* n = a->children.head; n; n = n->next)
        out.push_back(reinterpret_cast<vx_actor*>(n));
    return out;
}

// The actors of a tree; the type records a file gave them are checked.
int CheckTree(vx_actor* a, vx_actor* parent)
{
    if (a->parent != parent) fuzz::Broken("an actor's parent is not the one it hangs under");
    if (a->render_style > VX_RSTYLE_BOUNDING_FACES) fuzz::Broken("an unknown render style was loaded");
    if (a->t.type > VX_TRANSFORM_IDENTITY) fuzz::Broken("an unknown transform type was loaded");
    if (a->type_data) {
        const vx_uint8 c = VxResClass(a->type_data);
        const bool fits =
            (c == VX_RES_CLASS_LIGHT && a->type == VX_ACTOR_LIGHT) ||
            (c == VX_RES_CLASS_CAMERA && a->type == VX_ACTOR_CAMERA) ||
            (c == VX_RES_CLASS_BOUNDS && (a->type == VX_ACTOR_BOUNDS || a->type == VX_ACTOR_BOUNDS_CORRECT)) ||
            (c == VX_RES_CLASS_CLIP_PLANE && (a->type == VX_ACTOR_CLIP_PLANE || a->type == VX_ACTOR_HORIZON_PLANE));
        if (!fits) fuzz::Broken("an actor took a type record of another kind");
    }
    int n = 1;
    for (vx_actor* c : Children(a))
        n += CheckTree(c, a);
    return n;
}

void FreeTree(vx_actor* a)
{
    for (vx_actor* c : Children(a))
        FreeTree(c);
    if (a->type_data && !VxResIsChild(a, a->type_data)) VxResFree(a->type_data);
    a->type_data = nullptr;
    if (!a->parent) VxActorFree(a);
}

void CheckModel(const vx_model* m)
{
    if (!m) fuzz::Broken("a null model was counted");
    if (m->nvertices && (!m->vertices || VxResSize(m->vertices) < m->nvertices * sizeof(vx_vertex)))
        fuzz::Broken("a model has fewer vertices than its count");
    if (m->nfaces && (!m->faces || VxResSize(m->faces) < m->nfaces * sizeof(vx_face)))
        fuzz::Broken("a model has fewer faces than its count");
    if (m->flags & ~0x17) fuzz::Broken("a model kept flags a file does not give");
    for (int i = 0; m->faces && i < m->nfaces; ++i)
        if (m->faces[i].material && m->faces[i].material != g_red) fuzz::Broken("a face has a stray material");
}

void Models(int mode)
{
    vx_model* models[kMax] = {};
    const vx_uint32 n = VxModelLoadMany(g_in.c_str(), models, kMax);
    if (n > kMax) fuzz::Broken("more models than asked for");
    for (vx_uint32 i = 0; i < n; ++i) {
        CheckModel(models[i]);
        DfWriteModeSet(mode);
        if (VxModelSave(g_out.c_str(), models[i]) && mode == VX_DF_MODE_BINARY) {
            vx_model* back = VxModelLoad(g_out.c_str());
            if (!back || back->nvertices != models[i]->nvertices || back->nfaces != models[i]->nfaces)
                fuzz::Broken("a saved model did not load back alike");
            CheckModel(back);
            VxModelFree(back);
        }
        VxModelFree(models[i]);
    }
    vx_uint16 count = 0;
    if (VxModelFileCount(g_in.c_str(), &count) == VX_OK && count < n) fuzz::Broken("the count missed models");
}

void Materials(int mode)
{
    vx_material* materials[kMax] = {};
    const vx_uint32 n = VxMaterialLoadMany(g_in.c_str(), materials, kMax);
    if (n > kMax) fuzz::Broken("more materials than asked for");
    for (vx_uint32 i = 0; i < n; ++i) {
        vx_material* m = materials[i];
        if (!m) fuzz::Broken("a null material was counted");
        if ((m->colour_map && m->colour_map != &g_tex) || (m->index_shade && m->index_shade != &g_shade))
            fuzz::Broken("a material refers to a stray pixelmap");
        DfWriteModeSet(mode);
        if (VxMaterialSave(g_out.c_str(), m) && mode == VX_DF_MODE_BINARY) {
            vx_material* back = VxMaterialLoad(g_out.c_str());
            if (!back || back->colour != m->colour || back->flags != m->flags || back->colour_map != m->colour_map)
                fuzz::Broken("a saved material did not load back alike");
            VxMaterialFree(back);
        }
        VxMaterialFree(m);
    }
}

void Actors(int mode)
{
    vx_actor* actors[kMax] = {};
    const vx_uint32 n = VxActorLoadMany(g_in.c_str(), actors, kMax);
    if (n > kMax) fuzz::Broken("more actors than asked for");
    for (vx_uint32 i = 0; i < n; ++i) {
        if (!actors[i]) fuzz::Broken("a null actor was counted");
        const int nodes = CheckTree(actors[i], nullptr);
        DfWriteModeSet(mode);
        if (VxActorSave(g_out.c_str(), actors[i]) && mode == VX_DF_MODE_BINARY) {
            vx_actor* back = VxActorLoad(g_out.c_str());
            if (!back || CheckTree(back, nullptr) != nodes) fuzz::Broken("a saved tree did not load back alike");
            FreeTree(back);
        }
        FreeTree(actors[i]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("datafile_objects");
    fuzz::QuietDiagnostics();
    if (VxBegin() != VX_OK) fuzz::Broken("engine begin failed");
    vx_model* tri = VxModelAllocate("tri", 3, 1);
    tri->vertices[1].p.v[0] = 1;
    tri->vertices[2].p.v[1] = 1;
    tri->faces[0].vertices[1] = 1;
    tri->faces[0].vertices[2] = 2;
    tri->flags = VX_MODF_UPDATEABLE;
    VxModelAdd(tri);
    g_red = VxMaterialAdd(VxMaterialAllocate("red"));
    g_tex.identifier = const_cast<char*>("tex");
    g_shade.identifier = const_cast<char*>("shade");
    VxMapAdd(&g_tex);
    VxTableAdd(&g_shade);
    g_in = fuzz::ScratchPath("fuzz.dat");
    g_out = fuzz::ScratchPath("saved.dat");
    // What the process set up goes before the leak check at its exit.
    std::atexit([] { VxEnd(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each input is a level of its own, with the level's memory budget whole.
    VxLevelBudgetNewLevel();
    fuzz::WriteFile(g_in, data, size);
    const int mode = size && (data[size - 1] & 1) ? VX_DF_MODE_TEXT : VX_DF_MODE_BINARY;
    const vx_uint32 depth = DfStackDepth();
    const vx_uint32 held = VxResSizeTotal(VxObjDbRoot());
    Models(mode);
    Materials(mode);
    Actors(mode);
    if (DfStackDepth() != depth) fuzz::Broken("the datafile stack was not unwound");
    if (VxResSizeTotal(VxObjDbRoot()) != held) fuzz::Broken("a loaded object was left behind");
    return 0;
}
