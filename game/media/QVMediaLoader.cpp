#include "game/media/QVMediaLoader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/datafile/VxActorDatafile.h"
#include "engine/datafile/VxMaterialDatafile.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxEnable.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrTrace.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "framework/forum3d/Kr3dWorldServices.h"
#include "game/base/QVActorHold.h"
#include "game/base/QVStatus.h"
#include "platform/CRuntime.h"

namespace {

// Every model the loader registers is marked with this flag word.
constexpr vx_uint16 LoadedModelFlags = 2;
// Light cones are given in degrees; the engine counts 65536 units a turn.
constexpr double AngleUnitsPerDegree = 182.0;
constexpr double DefaultInnerCone = 40.0;
constexpr double DefaultOuterCone = 50.0;
constexpr float DefaultLinearAttenuation = 0.9f;

// A problem goes to the status line with "ERROR: " in front and to the
// engine as a warning; file is the one argument the texts take.
void Problem(const char* format, const char* file)
{
    char text[QVStatus::MaxMessage + 1];
    std::snprintf(text, sizeof text, format, file);
    Status.Print("ERROR: %s", text);
    VxWarning("%s", text);
}

// The texts of one kind of registry file.
struct RegistryTexts {
    const char* noName;
    const char* notFound;
    const char* notLoaded;
    const char* problemOpening;  // the trace when a load yields nothing
};

const RegistryTexts TextureTexts = {
    "No filename given for texture registry file.",
    "Could not find texture registry file %s.",
    "Could not load texture registry from file %s.",
    "QVMediaLoader: problem opening texture file: %s\n",
};
const RegistryTexts MaterialTexts = {
    "No filename given for material registry file.",
    "Could not find material registry file %s.",
    "Could not load material registry from file %s.",
    "QVMediaLoader: problem opening material file: %s\n",
};
const RegistryTexts ModelTexts = {
    "No filename given for model registry.",
    "Could not find model registry file %s.",
    "Could not load model registry from file %s.",
    "QVMediaLoader: problem opening geometry file: %s\n",
};
const RegistryTexts ActorTexts = {
    "No filename given for actor registry file.",
    "Could not find actor registry file %s.",
    "Could not load actor registry from file %s.",
    "QVMediaLoader: problem opening actor file: %s\n",
};

// The file opens for reading; names are Windows paths, which the
// platform's resolver finds on this file system.
bool Readable(const char* file)
{
    std::FILE* f = crt::fopen(file, "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

// Up to RegistryLimit objects of one kind from the file; empty, with the
// problem reported, when there is no name, no readable file or nothing in
// it (unless the read reported a failure, which named the file). An empty
// name counts as none.
template <class T>
std::vector<T*> ReadRegistry(const char* file, vx_uint32 (*loadMany)(const char*, T**, vx_uint16),
                             const RegistryTexts& texts)
{
    if (file == nullptr || *file == '\0') {
        Problem("%s", texts.noName);
        return {};
    }
    if (!Readable(file)) {
        Problem(texts.notFound, file);
        return {};
    }
    std::vector<T*> loaded(QVMediaLoader::RegistryLimit, nullptr);
    const vx_uint32 failures = VxDiagFailureCount();
    const vx_uint32 n = loadMany(file, loaded.data(), static_cast<vx_uint16>(QVMediaLoader::RegistryLimit));
    if (n == 0) {
        // A failure of the read named the file already.
        if (VxDiagFailureCount() == failures) Problem(texts.notLoaded, file);
        return {};
    }
    loaded.resize(n);
    return loaded;
}

// "Loading <things>: n%" while a registry is worked through. The step is
// 100 / count in whole numbers, so a file of more than 100 entries stays at
// 0 % until it is done; a percentage is shown only when it changes.
class Progress {
public:
    Progress(bool on, const char* format, const char* done, std::size_t count)
        : on(on), format(format), done(done), count(static_cast<int>(count))
    {}
    void At(std::size_t index)
    {
        if (!on || count <= 0) return;
        const int percent = static_cast<int>(index) * (100 / count);
        if (percent == shown) return;
        shown = percent;
        Status.Print(format, percent);
    }
    void Done()
    {
        if (on) Status.Print("%s", done);
    }

private:
    bool on;
    const char* format;
    const char* done;
    int count;
    int shown = 0;
};

char* CopyText(const char* text)
{
    if (text == nullptr) text = "";
    const std::size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

void FreeTextList(char**& list)
{
    if (list == nullptr) return;
    for (char** p = list; *p != nullptr; ++p)
        delete[] * p;
    delete[] list;
    list = nullptr;
}

// A new null-terminated list owning copies of the texts.
char** MakeTextList(const std::vector<const char*>& texts)
{
    char** list = new char*[texts.size() + 1];
    for (std::size_t i = 0; i < texts.size(); ++i)
        list[i] = CopyText(texts[i]);
    list[texts.size()] = nullptr;
    return list;
}

// Puts the objects into a new null-terminated array in place of the old
// one (whose objects stay held by the loader until its release).
template <class T>
void ReplaceArray(T**& array, std::int32_t& count, const std::vector<T*>& objects)
{
    delete[] array;
    array = nullptr;
    count = static_cast<std::int32_t>(objects.size());
    if (objects.empty()) return;
    array = new T*[objects.size() + 1];
    for (std::size_t i = 0; i < objects.size(); ++i)
        array[i] = objects[i];
    array[objects.size()] = nullptr;
}

// Releases the array's objects from the last to the first, passing over
// empty slots, and frees the array.
template <class T, class Release>
void ReleaseArray(T**& array, std::int32_t& count, Release release)
{
    for (std::int32_t i = count - 1; i >= 0; --i)
        if (array[i] != nullptr) release(array[i]);
    delete[] array;
    array = nullptr;
    count = 0;
}

vx_actor* FirstChild(vx_actor* actor) { return reinterpret_cast<vx_actor*>(actor->children.head); }
vx_actor* NextSibling(vx_actor* actor) { return reinterpret_cast<vx_actor*>(actor->node.next); }

void Flatten(vx_actor* actor, std::vector<vx_actor*>& out)
{
    out.push_back(actor);
    for (vx_actor* child = FirstChild(actor); child != nullptr; child = NextSibling(child))
        Flatten(child, out);
}

// Degrees to engine angle units, wrapping like the engine's 16-bit angles;
// out-of-range texts are held to a range that converts safely.
vx_angle ConeAngle(double degrees)
{
    if (!std::isfinite(degrees)) degrees = 0.0;
    double units = degrees * AngleUnitsPerDegree;
    if (units > 1e9) units = 1e9;
    if (units < -1e9) units = -1e9;
    return static_cast<vx_angle>(static_cast<long long>(units));
}

// A light named "lamp 30 45 0.5" becomes a spot light with an inner cone
// of 30 degrees, an outer one of 45 and a linear attenuation of 0.5; the
// first word is the light's own name, missing numbers take the defaults.
void SetUpSpotLight(vx_actor* actor)
{
    auto* light = static_cast<vx_light*>(actor->type_data);
    if (light == nullptr) return;
    double values[3] = {DefaultInnerCone, DefaultOuterCone, DefaultLinearAttenuation};
    if (actor->identifier != nullptr) {
        std::vector<std::string> words;
        const std::string name = actor->identifier;
        std::size_t at = 0;
        while (words.size() < 4) {
            const std::size_t start = name.find_first_not_of(' ', at);
            if (start == std::string::npos) break;
            const std::size_t end = name.find(' ', start);
            words.push_back(name.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            at = end;
        }
        for (std::size_t i = 1; i < words.size(); ++i)
            values[i - 1] = std::strtod(words[i].c_str(), nullptr);
    }
    light->type = VX_LIGHT_SPOT;
    light->cone_inner = ConeAngle(values[0]);
    light->cone_outer = ConeAngle(values[1]);
    light->attenuation_c = 1.0f;
    light->attenuation_l = static_cast<float>(values[2]);
}

// The actor keeps its placement as a plain matrix.
void MakeMatrixTransform(vx_actor* actor)
{
    if (actor->t.type == VX_TRANSFORM_MATRIX34) return;
    vx_matrix34 matrix;
    VxTransformToMatrix34(&matrix, &actor->t);
    actor->t.type = VX_TRANSFORM_MATRIX34;
    actor->t.t.mat = matrix;
}

}  // namespace

QVMediaLoader::~QVMediaLoader()
{
    FreeTextList(actorNames);
    FreeTextList(materialNames);
    Release();
}

bool QVMediaLoader::LoadMediaList(const char* list, vx_actor* root)
{
    if (list == nullptr) return false;

    // Kind and file alternate; a kind with no file after it ends the list.
    // An empty text between two commas counts as a field.
    static_assert(MaxPairs == kr3dMediaListPairs);
    const std::vector<Kr3dMediaPair> pairs = kr3dReadMediaList(list, true);
    if (pairs.empty()) {
        Status.Print("No media files found for scene.");
        return false;
    }

    for (const auto& [kind, file] : pairs)
        if (kind == "textures") LoadTextures(file.c_str());
    for (const auto& [kind, file] : pairs)
        if (kind == "materials") LoadMaterials(file.c_str());
    for (const auto& [kind, file] : pairs)
        if (kind == "geometry") LoadModels(file.c_str());
    for (const auto& [kind, file] : pairs) {
        if (kind != "sceneGraph") continue;
        LoadActors(file.c_str());
        if (root == nullptr) {
            Status.Print("ERROR: No root to attach geometry to.");
            VxFailure("No root to attach geometry to");
            return false;
        }
        AttachActors(root);
    }
    return true;
}

void QVMediaLoader::LoadTextures(const char* file)
{
    const VxDiagFileScope reading(file);
    std::vector<vx_pixelmap*> loaded = ReadRegistry(file, VxPixelmapLoadMany, TextureTexts);
    Progress progress(showProgress != 0, "Loading Pixelmaps: %i%%", "Loading Pixelmaps: Done", loaded.size());
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        progress.At(i);
        vx_pixelmap*& map = loaded[i];
        if (map == nullptr) continue;
        if (map->identifier != nullptr && VxMapFind(map->identifier) != nullptr) {
            krTrace("WARNING:  Texture: %s from file %s is being borrowed from a different file.\n", map->identifier,
                    file);
            holds.Hold(VxMapFind(map->identifier));
            VxPixelmapFree(map);
            map = nullptr;
            continue;
        }
        holds.Register(map);
    }
    if (loaded.empty())
        krTrace(TextureTexts.problemOpening, file);
    else
        progress.Done();
    ReplaceArray(textures, textureCount, loaded);
}

void QVMediaLoader::LoadMaterials(const char* file)
{
    const VxDiagFileScope reading(file);
    std::vector<vx_material*> loaded = ReadRegistry(file, VxMaterialLoadMany, MaterialTexts);
    Progress progress(showProgress != 0, "Loading Materials: %i%%", "Loading Materials: Done", loaded.size());
    const Kr3dWorldServices& world = kr3dWorldServices();
    std::vector<const char*> names;
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        progress.At(i);
        vx_material*& material = loaded[i];
        if (material == nullptr) continue;
        const char* id = material->identifier;
        if (id != nullptr && VxMaterialFind(id) != nullptr) {
            krTrace("WARNING:  Material: %s from file %s is being borrowed from a different file.\n", id, file);
            holds.Hold(VxMaterialFind(id));
            VxMaterialFree(material);
            material = nullptr;
            continue;
        }
        names.push_back(id);
        // "wall brick" (or "wall\nbrick") is drawn with the map "brick"; a
        // name that finds no map keeps the colour map the file gave.
        if (id != nullptr) {
            const char* split = std::strchr(id, '\n');
            if (split == nullptr) split = std::strchr(id, ' ');
            if (split != nullptr && split[1] != '\0')
                if (vx_pixelmap* map = VxMapFind(split + 1)) material->colour_map = map;
        }
        if (world.setupMaterialFromName != nullptr) world.setupMaterialFromName(material);
        holds.Register(material);
        VxMaterialUpdate(material, VX_MATERIAL_UPDATE_ALL);
    }
    if (loaded.empty())
        krTrace(MaterialTexts.problemOpening, file);
    else
        progress.Done();
    FreeTextList(materialNames);
    materialNames = MakeTextList(names);
    ReplaceArray(materials, materialCount, loaded);
}

void QVMediaLoader::LoadModels(const char* file)
{
    const VxDiagFileScope reading(file);
    std::vector<vx_model*> loaded = ReadRegistry(file, VxModelLoadMany, ModelTexts);
    Progress progress(showProgress != 0, "Loading Models: %i%%", "Loading Models: Done", loaded.size());
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        progress.At(i);
        vx_model*& model = loaded[i];
        if (model == nullptr) continue;
        const char* id = model->identifier;
        if (id != nullptr && VxModelFind(id) != nullptr) {
            krTrace("WARNING:  Model piece %s from file %s is being borrowed from a different file.\n", id, file);
            holds.Hold(VxModelFind(id));
            VxModelFree(model);
            model = nullptr;
            continue;
        }
        // Named with its file; the engine's preparation then refuses it.
        const char* name = id != nullptr ? id : "";
        if (model->nfaces == 0 || model->faces == nullptr) {
            Status.Print("Model %s in %s has no faces.", name, file);
            VxWarning("Model %s in %s has no faces.", name, file);
        }
        if (model->nvertices == 0 || model->vertices == nullptr) {
            Status.Print("Model %s in %s has no vertices.", name, file);
            VxWarning("Model %s in %s has no vertices.", name, file);
        }
        model->flags = LoadedModelFlags;
        // A model the engine refused is no model of the list: no actor is
        // loaded against it, nothing reads through it.
        if (!holds.RegisterOrDrop(model)) model = nullptr;
    }
    if (loaded.empty())
        krTrace(ModelTexts.problemOpening, file);
    else
        progress.Done();
    ReplaceArray(models, modelCount, loaded);
}

void QVMediaLoader::LoadActors(const char* file)
{
    const VxDiagFileScope reading(file);
    std::vector<vx_actor*> roots = ReadRegistry(file, VxActorLoadMany, ActorTexts);
    std::vector<vx_actor*> list;
    if (!roots.empty()) {
        // One tree per actor file: a second tree is linked nowhere and goes.
        for (std::size_t i = 1; i < roots.size(); ++i)
            QVActorHold::Free(roots[i]);
        if (roots[0] != nullptr) Flatten(roots[0], list);
    }
    if (list.size() > static_cast<std::size_t>(RegistryLimit)) {
        const int excess = static_cast<int>(list.size()) - RegistryLimit;
        Status.Print("ERROR: The max Actor/Model limit was reached. There are %i too many actors", excess);
        VxFailure("The maximum Actor/Model limit was reached.\n There are %i too many actors", excess);
        QVActorHold::Free(roots[0]);
        list.clear();
    }
    for (vx_actor* actor : list) {
        // The actor was loaded against the models and materials registered
        // under its names, whoever registered them.
        holds.Hold(actor->model);
        holds.Hold(actor->material);
        MakeMatrixTransform(actor);
        if (actor->type == VX_ACTOR_LIGHT) SetUpSpotLight(actor);
    }
    if (list.empty()) krTrace(ActorTexts.problemOpening, file);
    ReplaceArray(actors, actorCount, list);
}

void QVMediaLoader::AttachActors(vx_actor* root)
{
    FreeTextList(actorNames);
    std::vector<const char*> names;
    Progress progress(showProgress != 0, "Loading Actors: %i%%", "Loading Actors: Done",
                      static_cast<std::size_t>(actorCount));
    vx_actor* fileRoot = actorCount > 0 ? actors[0] : nullptr;
    for (std::int32_t i = 0; i < actorCount; ++i) {
        progress.At(static_cast<std::size_t>(i));
        vx_actor* actor = actors[i];
        if (actor->parent != nullptr && actor->parent == fileRoot) {
            // A move within the tree: what holds the actor keeps it.
            VxActorAdd(root, actor);
        }
        names.push_back(actor->identifier);
    }
    progress.Done();
    actorNames = MakeTextList(names);
}

// Actors last to first, so that every actor's descendants (which follow it
// in the array) are gone before it is freed; then the loader lets go of
// the models, materials and textures it registered or borrowed, every
// file's of a kind given twice too: each leaves the engine when no other
// loader, object or model holds it.
void QVMediaLoader::Release()
{
    ReleaseArray(actors, actorCount, [](vx_actor* actor) {
        if (actor->type == VX_ACTOR_LIGHT) VxLightDisable(actor);
        QVActorHold::Free(actor);
    });
    ReplaceArray<vx_model>(models, modelCount, {});
    ReplaceArray<vx_material>(materials, materialCount, {});
    ReplaceArray<vx_pixelmap>(textures, textureCount, {});
    holds.LetGoAll();
}
