/*
 * Builds the key and the gem as small solids, writes each one's material, model and actor tree
 * under media/Objects, then reads them back through the game's media loader. ShapeOf gives the
 * corners and triangles, ModelOf winds every triangle outward, and WriteObject saves the three
 * files. CheckObject compares what the loader returns with ShapeOf and DemoObjects. Both sides
 * match objects by index: 0 is the key and 1 is the gem. DemoCheckObjects must run with data/ as
 * the current directory, because the media lists name their files relative to it.
 */
#include "tools/demogen/DemoObjects.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/datafile/VxActorDatafile.h"
#include "engine/datafile/VxMaterialDatafile.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/math/VxVector.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "game/media/QVMediaLoader.h"
#include "platform/FileSystem.h"

namespace fs = std::filesystem;

// The order must match ShapeOf's indices: the key first, then the gem.
const DemoObject DemoObjects[2] = {
    {"key",
     "materials,..\\media\\Objects\\key.mat,geometry,..\\media\\Objects\\key.mod,sceneGraph,..\\media\\Objects\\key."
     "act",
     "key.pix", 1, "4.0", "Use"},
    {"gem",
     "materials,..\\media\\Objects\\gem.mat,geometry,..\\media\\Objects\\gem.mod,sceneGraph,..\\media\\Objects\\gem."
     "act",
     "gem.pix", 1, "4.0", "Apply"},
};

namespace {

// How each object is made. A material's first word holds the set-up
// letters ("p": perspective-correct; lit and smooth by default).
struct Shape {
    const char* material;
    std::uint32_t colour;
    std::vector<vx_vector3> corners;
    std::vector<std::array<int, 3>> triangles;
};

vx_vector3 V(float x, float y, float z)
{
    vx_vector3 v;
    VxVector3Set(&v, x, y, z);
    return v;
}

Shape ShapeOf(int object)
{
    if (object == 0) {
        // The key: a small bar, its eight corners as bits x, y, z.
        Shape s{"p brass", 0xD8B040, {}, {}};
        // Bit 0 of i picks x's sign, bit 1 y's and bit 2 z's. For example, i = 5 (binary 101)
        // gives (0.3, -0.05, 0.08).
        for (int i = 0; i < 8; ++i)
            s.corners.push_back(V(i & 1 ? 0.3f : -0.3f, i & 2 ? 0.05f : -0.05f, i & 4 ? 0.08f : -0.08f));
        // Each row is one side's four corners. It is split into the triangles (q0, q1, q2) and
        // (q0, q2, q3), and ModelOf settles their winding.
        const int sides[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& q : sides) {
            s.triangles.push_back({q[0], q[1], q[2]});
            s.triangles.push_back({q[0], q[2], q[3]});
        }
        return s;
    }
    // The gem: an octahedron, taller than wide.
    Shape s{"p opal",
            0x58C8B0,
            {V(0.25f, 0, 0), V(-0.25f, 0, 0), V(0, 0.35f, 0), V(0, -0.35f, 0), V(0, 0, 0.25f), V(0, 0, -0.25f)},
            {}};
    // One triangle per octant: 2 tips × 2 x corners × 2 z corners = 8.
    for (int top : {2, 3})
        for (int a : {0, 1})
            for (int b : {4, 5})
                s.triangles.push_back({top, a, b});
    return s;
}

// The model of the shape, every triangle wound to face away from the
// middle (0, 0, 0).
vx_model* ModelOf(const char* name, const Shape& shape, vx_material* material)
{
    vx_model* m =
        VxModelAllocate(name, static_cast<int>(shape.corners.size()), static_cast<int>(shape.triangles.size()));
    if (!m) return nullptr;
    for (std::size_t i = 0; i < shape.corners.size(); ++i)
        m->vertices[i].p = shape.corners[i];
    for (std::size_t t = 0; t < shape.triangles.size(); ++t) {
        std::array<int, 3> tri = shape.triangles[t];
        vx_vector4 plane;
        VxPlaneEquation(&plane, &shape.corners[tri[0]], &shape.corners[tri[1]], &shape.corners[tri[2]]);
        // The sign of the plane's fourth term tells which side the origin lies on, so the listed
        // corner order does not matter.
        if (plane.v[3] < 0) std::swap(tri[1], tri[2]);  // the middle must lie behind the plane
        for (int j = 0; j < 3; ++j)
            m->faces[t].vertices[j] = static_cast<vx_uint16>(tri[j]);
        m->faces[t].material = material;
    }
    return m;
}

bool WriteObject(const fs::path& folder, int index, std::string& error)
{
    const DemoObject& o = DemoObjects[index];
    const Shape shape = ShapeOf(index);
    vx_material* material = VxMaterialAllocate(shape.material);
    vx_model* model = material ? ModelOf(o.name, shape, material) : nullptr;
    vx_actor* root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    vx_actor* actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    // All four allocations are tried first, so the cleanup below can free whichever of them
    // succeeded.
    bool good = material && model && root && actor;
    if (good) {
        material->colour = shape.colour;
        material->flags |= VX_MATF_LIGHT;
        root->identifier = VxResStrDup(root, (std::string(o.name) + "_scene").c_str());
        actor->identifier = VxResStrDup(actor, o.name);
        actor->model = model;
        actor->render_style = VX_RSTYLE_FACES;
        VxActorAdd(root, actor);
        const std::string base = (folder / o.name).string();
        // Each save must return exactly 1. && stops at the first failure, so the files after it
        // are not written.
        good = VxMaterialSave((base + ".mat").c_str(), material) == 1 &&
               VxModelSave((base + ".mod").c_str(), model) == 1 && VxActorSave((base + ".act").c_str(), root) == 1;
    } else if (actor) {
        // An actor that was never added to root is freed on its own here. Once it was added, it is
        // left to root's freeing below.
        VxActorFree(actor);
    }
    if (!good) error = std::string("cannot make or write the ") + o.name + "'s media";
    // The tree is freed before the model it points to, and the model before its material.
    if (root) VxActorFree(root);
    if (model) VxModelFree(model);
    if (material) VxMaterialFree(material);
    return good;
}

// The object's media list through the media loader, as the game objects
// load a master: one material of the object's, its model, and the actor
// below the file's root that the game takes as the object's.
const char* CheckObject(int index)
{
    const DemoObject& o = DemoObjects[index];
    vx_actor* root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    if (!root) return "no root";
    const char* fault = nullptr;
    {
        QVMediaLoader loader;
        if (!loader.LoadMediaList(o.scene, root))
            fault = "its media list";
        else if (loader.GetMaterialCount() != 1 || !loader.GetMaterials()[0] ||
                 std::strcmp(loader.GetMaterials()[0]->identifier, ShapeOf(index).material) != 0)
            fault = "its material";
        else if (loader.GetModelCount() != 1 || !loader.GetModels()[0] ||
                 loader.GetModels()[0]->nfaces != static_cast<int>(ShapeOf(index).triangles.size()))
            fault = "its model";
        else if (loader.GetActorCount() < 2 || !loader.GetActors()[1] ||
                 std::strcmp(loader.GetActors()[1]->identifier, o.name) != 0 ||
                 loader.GetActors()[1]->model != loader.GetModels()[0])
            fault = "its actor";
    }
    VxActorFree(root);
    return fault;
}

}  // namespace

bool DemoWriteObjects(const fs::path& media, std::string& error)
{
    std::error_code ec;
    // The error_code overload reports failure in ec instead of throwing.
    fs::create_directories(media / "Objects", ec);
    if (ec) {
        error = "cannot make " + (media / "Objects").string();
        return false;
    }
    // The key is written first. If it fails, the gem is skipped and the error names the key.
    return WriteObject(media / "Objects", 0, error) && WriteObject(media / "Objects", 1, error);
}

bool DemoCheckObjects(const fs::path& data, std::string& error)
{
    // The lists name their files from data/, where the game runs.
    const std::string previous = platform::GetCurrentDirectory();
    // The previous directory is restored before returning on every path.
    platform::SetCurrentDirectory(data.string());
    const char* fault = nullptr;
    int index = 0;
    // The loop stops at the first fault, leaving index one past the failing object. If the gem
    // fails, index becomes 2, and index - 1 = 1 names the gem.
    for (; index < 2 && !fault; ++index)
        fault = CheckObject(index);
    platform::SetCurrentDirectory(previous);
    if (fault) error = std::string("the ") + DemoObjects[index - 1].name + "'s media do not read back: " + fault;
    return !fault;
}
