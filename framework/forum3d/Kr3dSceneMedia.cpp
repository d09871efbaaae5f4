/*
 * Reads a scene's media list of comma-separated kind and file pairs, and loads each registry file
 * it names into the engine. Textures load first, then materials, then models, then one actor tree
 * whose actors become a null-terminated list. An object whose identifier is already registered is
 * freed, and its slot gets the registered marker so every later teardown skips it.
 * Kr3dSceneGraphCarrier moves the arrays off a Kr3dSceneGraphMediaRef, hangs the actors under a
 * delegate's node and deletes the reference. The file also keeps per-kind level media records, a
 * model-name prefix that lasts until the next media read, and the delegate, camera and media
 * helpers that model actors reach through kr3dInstallModelActorHelpers.
 */
#include "framework/forum3d/Kr3dSceneMedia.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxActorDatafile.h"
#include "engine/datafile/VxMaterialDatafile.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/math/VxMatrix.h"
#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrLoad.h"
#include "framework/KrMemory.h"
#include "framework/KrScene.h"
#include "framework/KrTrace.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/forum3d/Kr3dMediaRef.h"
#include "framework/forum3d/Kr3dModelActor.h"
#include "framework/forum3d/Kr3dWorldServices.h"
#include "platform/CRuntime.h"
#include "platform/Window.h"

namespace {

// Null until kr3dSetStatusLine runs. Until then, progress text is dropped.
void (*g_statusLine)(const char* text) = nullptr;
// Null until kr3dSetMediaLookup runs. Until then, every lookup by id finds nothing.
KrMediaRef* (*g_mediaLookup)(int id, int kind) = nullptr;

void status(const char* format, int value = 0)
{
    if (!g_statusLine) return;
    char text[64];
    // snprintf cuts any text longer than 63 characters.
    std::snprintf(text, sizeof text, format, value);
    g_statusLine(text);
}

// With count 3 the quotient 100 / 3 is 33, so index 2 shows 66%. With more than 100 items the
// quotient is 0 and every step shows 0%. A count of 0 shows nothing.
void progress(const char* format, int index, int count)
{
    // index x (100 / count), the quotient truncated first.
    if (count > 0) status(format, index * (100 / count));
}

bool canOpen(const char* file)
{
    // The file is opened only to prove it exists and is readable, and the handle is closed at
    // once.
    std::FILE* f = crt::fopen(file, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

char* copyText(const char* text)
{
    // Null for a null text or when krMalloc fails. The copy is released with krFree.
    if (!text) return nullptr;
    const std::size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(krMalloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

template <typename T>
T** resultArray(std::size_t count)
{
    // One extra slot is allocated, and calloc zeroes it, so the last entry is the null terminator
    // that every reader of these arrays walks to.
    return static_cast<T**>(krCalloc(count + 1, sizeof(T*)));
}

template <typename T>
T* marker()
{
    // The registered marker cast to the array's element type. It is stored wherever a loaded
    // duplicate was freed.
    return reinterpret_cast<T*>(kr3dRegisteredMarker);
}

// The head of the children list and the next node of the sibling list are treated as the actors
// themselves.
vx_actor* firstChild(vx_actor* actor) { return reinterpret_cast<vx_actor*>(actor->children.head); }
vx_actor* nextSibling(vx_actor* actor) { return reinterpret_cast<vx_actor*>(actor->node.next); }

void collectDepthFirst(vx_actor* actor, std::vector<vx_actor*>& out)
{
    // Preorder: each actor comes before its children, so the tree's root is always entry 0 of the
    // list.
    out.push_back(actor);
    for (vx_actor* c = firstChild(actor); c; c = nextSibling(c))
        collectDepthFirst(c, out);
}

// A light's identifier: inner cone degrees, outer cone degrees, linear
// attenuation, separated by spaces.
void lightFromIdentifier(vx_actor* actor)
{
    // A light actor without type data is left unchanged.
    auto* light = static_cast<vx_light*>(actor->type_data);
    if (!light) return;
    long inner = 40, outer = 50;
    float attenuation = 0.9f;
    if (actor->identifier) {
        std::string text(actor->identifier);
        std::vector<std::string> tokens;
        std::size_t at = 0;
        // Takes at most three tokens. Runs of spaces separate them and leading spaces are skipped.
        // Missing tokens keep the defaults 40, 50 and 0.9.
        while (tokens.size() < 3) {
            const std::size_t start = text.find_first_not_of(' ', at);
            if (start == std::string::npos) break;
            const std::size_t end = text.find(' ', start);
            tokens.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            at = end;
        }
        // strtol and strtof turn a token that is not a number into 0.
        if (tokens.size() > 0) inner = std::strtol(tokens[0].c_str(), nullptr, 10);
        if (tokens.size() > 1) outer = std::strtol(tokens[1].c_str(), nullptr, 10);
        if (tokens.size() > 2) attenuation = std::strtof(tokens[2].c_str(), nullptr);
    }
    // For the identifier "30 45 0.5" this gives cone_inner 5460 and cone_outer 8190 (each value
    // times 182) and attenuation 0.5. Every light that passes through here becomes a spot.
    light->cone_inner = static_cast<vx_angle>(inner * 182);
    light->cone_outer = static_cast<vx_angle>(outer * 182);
    light->attenuation_l = attenuation;
    light->type = VX_LIGHT_SPOT;
}

// One level media record: a name, up to kr3dRegistryLimit entry pointers and their count, and
// whether it was added while the current scene was the global scene.
struct LevelMedia {
    LevelMedia* next;
    char* name;
    void* entries[kr3dRegistryLimit];
    int count;
    bool global;
};
// One list per kind, 0 to 2, with the newest record first.
LevelMedia* g_levelMedia[3] = {};

// Set by kr3dSetModelPrefix and cleared again at the end of each kr3dReadSceneMedia.
const char* g_modelPrefix = nullptr;
// True only during kr3dFindPrefixedModel's own lookup, so any nested call returns null instead of
// looking up again.
bool g_findingPrefixed = false;

// dynamic_cast gives null for a delegate or forum of another kind. Each helper below turns that
// into its failure result.
Kr3dDelegate* delegateOf(KrDelegate* delegate) { return dynamic_cast<Kr3dDelegate*>(delegate); }
vx_actor* nodeOf(KrDelegate* delegate)
{
    Kr3dDelegate* d = delegateOf(delegate);
    return d ? d->getNode() : nullptr;
}
Kr3dForum* forumOf(KrForum* forum) { return dynamic_cast<Kr3dForum*>(forum); }
vx_camera* cameraOf(KrForum* forum)
{
    Kr3dForum* f = forumOf(forum);
    // Null without a 3D forum or without a camera actor. The camera data is the camera actor's
    // type data.
    return f && f->camera ? static_cast<vx_camera*>(f->camera->type_data) : nullptr;
}

// Gives an engine object a copy of name as identifier.
template <typename T>
void rename(T* object, const char* name)
{
    // The callers free name right after this call, so the object keeps only the copy.
    if (object && name) object->identifier = VxResStrDup(object, name);
}

// An id of -1, or no installed lookup, finds nothing without calling out.
KrMediaRef* lookupMedia(int id, int kind) { return g_mediaLookup && id != -1 ? g_mediaLookup(id, kind) : nullptr; }

// Loads each file of one kind in the list, in the list's order; each
// replaces (through release) what the one before gave. A file that gives
// nothing is traced with problem, when there is one.
template <class T>
void loadEachOfKind(const std::vector<Kr3dMediaPair>& pairs, const char* kind, T** (*load)(const char*),
                    const char* problem, T**& slot, void (*release)(void*))
{
    for (const Kr3dMediaPair& p : pairs)
        if (p.kind == kind) {
            // Files of one kind load in list order. The file name is passed to the loader
            // unresolved.
            T** loaded = load(p.file.c_str());
            if (!loaded && problem) krTrace(problem, p.file.c_str());
            // For the three registries, release is krFree and frees only the previous array; its
            // objects stay registered. For the scene graph, release also frees the earlier trees.
            release(slot);
            slot = loaded;
        }
}

// An earlier scene graph file's trees are linked nowhere: they are freed
// with their list. (Roots first, as freeing one frees the later entries.)
void freeActorTrees(void* list)
{
    // Only root actors are freed, because freeing a root frees its subtree. The list itself is
    // freed last.
    auto** actors = static_cast<vx_actor**>(list);
    if (!actors) return;
    std::vector<vx_actor*> roots;
    for (vx_actor** a = actors; *a; ++a)
        if (!(*a)->parent) roots.push_back(*a);
    for (vx_actor* r : roots)
        VxActorFree(r);
    krFree(actors);
}

}  // namespace

void kr3dSetStatusLine(void (*show)(const char* text)) { g_statusLine = show; }
void kr3dSetMediaLookup(KrMediaRef* (*lookup)(int id, int kind)) { g_mediaLookup = lookup; }

// Registries.

// Reads up to the registry limit of one kind of object from `file`. No
// name, a file that cannot be opened and a file that gives nothing are
// warned of (`noName` is the whole text for the first, `kind` names the
// registry in the others) and give an empty list; a file whose read
// reported a failure and gave nothing is not warned of again.
template <class T>
std::vector<T*> loadRegistryFile(const char* file, vx_uint32 (*loadMany)(const char*, T**, vx_uint16),
                                 const char* noName, const char* kind)
{
    // An empty vector here means that nothing was loaded.
    if (!file) {
        VxWarning("%s", noName);
        return {};
    }
    if (!canOpen(file)) {
        VxWarning("Could not find %s registry file %s.\n", kind, file);
        return {};
    }
    // The buffer holds the limit's worth of pointers. loadMany writes at most that many, and its
    // count then shrinks the vector.
    std::vector<T*> objects(kr3dRegistryLimit);
    // Comparing the failure counter before and after the read shows whether the read already
    // reported its own failure.
    const vx_uint32 failures = VxDiagFailureCount();
    const vx_uint32 n = loadMany(file, objects.data(), static_cast<vx_uint16>(kr3dRegistryLimit));
    if (n == 0) {
        // A failure of the read named the file already.
        if (VxDiagFailureCount() == failures) VxWarning("Could not load %s registry from file %s.\n", kind, file);
        return {};
    }
    objects.resize(n);
    return objects;
}

vx_actor** kr3dLoadActorRegistry(const char* file)
{
    const VxDiagFileScope reading(file);
    std::vector<vx_actor*> roots =
        loadRegistryFile(file, VxActorLoadMany, "No filename given for actor registry file.\n", "actor");
    const auto loaded = static_cast<vx_uint32>(roots.size());
    if (loaded == 0) return nullptr;
    // A registry that loaded entries but whose first tree is null gives no list.
    if (!roots[0]) {
        VxWarning("Could not load actor registry from file %s.\n", file);
        return nullptr;
    }
    // Only the first tree is used; the others are not linked anywhere.
    for (vx_uint32 i = 1; i < loaded; ++i)
        if (roots[i]) VxActorFree(roots[i]);
    // Example: a root with two children and one grandchild gives the list root, child, grandchild,
    // child.
    vx_actor* first = roots[0];
    std::vector<vx_actor*> list;
    collectDepthFirst(first, list);
    // With a limit of 100 and a tree of 103 actors, the failure reports 3 too many. The quit
    // message is posted and the whole tree is freed, so the caller gets null.
    if (list.size() > static_cast<std::size_t>(kr3dRegistryLimit)) {
        VxFailure("The maximum Actor/Model limit has been reached.\n There are %i to many actors",
                  static_cast<int>(list.size()) - kr3dRegistryLimit);
        win32::PostQuitMessage(0);
        VxActorFree(first);
        return nullptr;
    }
    if (list.size() == 1) {
        // A lone actor: its children are the list instead (it has none here,
        // so the list is empty and the actor freed).
        list.clear();
        VxActorFree(first);
    }
    // For a lone actor the list is empty, so the result is an array holding only its terminator,
    // not null. Callers test actors[0] for this case.
    vx_actor** result = resultArray<vx_actor>(list.size());
    if (!result) return nullptr;
    for (std::size_t i = 0; i < list.size(); ++i) {
        result[i] = list[i];
        // Lights get their cone and attenuation from their identifier as they enter the list.
        if (list[i]->type == VX_ACTOR_LIGHT) lightFromIdentifier(list[i]);
    }
    return result;
}

vx_model** kr3dLoadModelRegistry(const char* file)
{
    const VxDiagFileScope reading(file);
    std::vector<vx_model*> models =
        loadRegistryFile(file, VxModelLoadMany, "No filename given for model registry.\n", "model");
    const auto n = static_cast<vx_uint32>(models.size());
    if (n == 0) return nullptr;
    vx_model** result = resultArray<vx_model>(n);
    if (!result) return nullptr;
    for (vx_uint32 i = 0; i < n; ++i) {
        vx_model* m = models[i];
        // Progress is reported before the null check, so the percentage still advances past
        // entries that did not load.
        progress("Loading Models: %i%%", static_cast<int>(i), static_cast<int>(n));
        if (!m) continue;
        const char* name = m->identifier ? m->identifier : "";
        if (m->nfaces && !m->faces) VxWarning("Model %s has no faces.", name);
        if (m->nvertices && !m->vertices) VxWarning("Model %s has no vertices.", name);
        // Every model gets the flags value 2, whatever the file held.
        m->flags = 2;
        // A model whose identifier is already registered is freed in favour of the registered one.
        // Its slot keeps the marker so teardown skips it.
        if (m->identifier && VxModelFind(m->identifier)) {
            VxModelFree(m);
            result[i] = marker<vx_model>();
        } else {
            // A model the engine refuses as it prepares it (its failure
            // names it and the file) leaves the registry again: no actor
            // of the scene graph is loaded against it.
            const vx_uint32 failures = VxDiagFailureCount();
            VxModelAdd(m);
            if (VxDiagFailureCount() != failures) {
                VxModelRemove(m);
                VxModelFree(m);
                result[i] = marker<vx_model>();
                continue;
            }
            // Only a model that the registry kept is returned for the property to remove and free
            // later.
            result[i] = m;
        }
    }
    status("Loading Models: Done");
    return result;
}

vx_material** kr3dLoadMaterialRegistry(const char* file)
{
    std::vector<vx_material*> materials =
        loadRegistryFile(file, VxMaterialLoadMany, "No filename given for material registry file.\n", "material");
    const auto n = static_cast<vx_uint32>(materials.size());
    if (n == 0) return nullptr;
    vx_material** result = resultArray<vx_material>(n);
    if (!result) return nullptr;
    // The world services are read once. A missing setupMaterialFromName is skipped.
    const Kr3dWorldServices& world = kr3dWorldServices();
    for (vx_uint32 i = 0; i < n; ++i) {
        vx_material* m = materials[i];
        progress("Loading Materials: %i%%", static_cast<int>(i), static_cast<int>(n));
        if (!m) continue;
        if (m->identifier) {
            // The texture's name follows the material's, after a newline
            // or else after the first space.
            const char* id = m->identifier;
            const char* sep = std::strchr(id, '\n');
            if (!sep) sep = std::strchr(id, ' ');
            // The identifier "stone\nrock" looks up the map "rock", and so does "stone rock". A
            // separator at the very end looks nothing up. An unregistered map leaves colour_map as
            // it was loaded.
            if (sep && sep[1])
                if (vx_pixelmap* map = VxMapFind(sep + 1)) m->colour_map = map;
        }
        // The duplicate test uses the whole identifier, texture part included.
        if (m->identifier && VxMaterialFind(m->identifier)) {
            krTrace("WARNING:  Material: %s from file %s is being borrowed from a different file.\n", m->identifier,
                    file);
            VxMaterialFree(m);
            result[i] = marker<vx_material>();
        } else {
            if (world.setupMaterialFromName) world.setupMaterialFromName(m);
            VxMaterialAdd(m);
            // The material is prepared after it is registered, and after any world setup has
            // changed it.
            VxMaterialUpdate(m, 0x7FFF);
            result[i] = m;
        }
    }
    status("Loading Materials: Done");
    return result;
}

vx_pixelmap** kr3dLoadTextureRegistry(const char* file)
{
    std::vector<vx_pixelmap*> maps =
        loadRegistryFile(file, VxPixelmapLoadMany, "No filename given for texture registry file.\n", "texture");
    const auto n = static_cast<vx_uint32>(maps.size());
    if (n == 0) return nullptr;
    vx_pixelmap** result = resultArray<vx_pixelmap>(n);
    if (!result) return nullptr;
    for (vx_uint32 i = 0; i < n; ++i) {
        vx_pixelmap* pm = maps[i];
        progress("Loading Pixelmaps: %i%%", static_cast<int>(i), static_cast<int>(n));
        if (!pm) continue;
        // A pixelmap already registered under the same identifier is freed, and its slot gets the
        // marker.
        if (pm->identifier && VxMapFind(pm->identifier)) {
            VxPixelmapFree(pm);
            result[i] = marker<vx_pixelmap>();
        } else {
            VxMapAdd(pm);
            result[i] = pm;
        }
    }
    status("Loading Pixelmaps: Done");
    return result;
}

// The media list.

void kr3dFreeSceneMediaArrays(Kr3dSceneGraphMediaRef* ref)
{
    // Frees the arrays and the identifier copies only. Resetting the pointers and the count lets a
    // second call, or the destructor, find nothing left to free.
    if (!ref) return;
    if (ref->identifiers)
        for (char** p = ref->identifiers; *p; ++p)
            krFree(*p);
    krFree(ref->identifiers);
    krFree(ref->actors);
    krFree(ref->models);
    krFree(ref->materials);
    krFree(ref->textures);
    ref->identifiers = nullptr;
    ref->actors = nullptr;
    ref->models = nullptr;
    ref->materials = nullptr;
    ref->textures = nullptr;
    ref->actorCount = 0;
}

std::vector<Kr3dMediaPair> kr3dReadMediaList(const char* mediaList, bool keepEmptyFields)
{
    std::vector<Kr3dMediaPair> pairs;
    if (mediaList) {
        std::vector<std::string> tokens;
        std::string current;
        for (const char* p = mediaList;; ++p) {
            if (*p == ',' || *p == 0) {
                // Without keepEmptyFields, "textures,a.txt,,materials,b.txt" gives four tokens and
                // two pairs. With it, the empty field becomes a token and shifts every later
                // pairing.
                if (keepEmptyFields || !current.empty()) tokens.push_back(current);
                current.clear();
                if (*p == 0) break;
            } else {
                current += *p;
            }
        }
        // A list of more pairs than the reader keeps stops at the last
        // one it keeps.
        for (std::size_t i = 0; i + 1 < tokens.size() && pairs.size() < kr3dMediaListPairs; i += 2)
            pairs.push_back({tokens[i], tokens[i + 1]});
    }
    // Consecutive tokens form the pairs. An odd last token has no partner and is dropped. A list
    // that gives no pair is warned of, and the result is an empty vector.
    if (pairs.empty()) VxWarning("No media files found for scene.\n");
    return pairs;
}

vx_actor** kr3dReadSceneMedia(Kr3dSceneGraphMediaRef* ref, const char* mediaList)
{
    if (!ref) return nullptr;
    const std::vector<Kr3dMediaPair> pairs = kr3dReadMediaList(mediaList, false);
    // Without a pair nothing loads, and the reference's arrays are left as they were.
    if (pairs.empty()) return nullptr;
    // The kinds in their load order: the textures before the materials
    // that name them, the models, then the scene graph of model actors.
    loadEachOfKind(pairs, "textures", &kr3dLoadTextureRegistry, "3dscenem: problem opening texture!: %s\n",
                   ref->textures, &krFree);
    loadEachOfKind(pairs, "materials", &kr3dLoadMaterialRegistry, "3dscenem: problem opening material: %s\n",
                   ref->materials, &krFree);
    loadEachOfKind(pairs, "geometry", &kr3dLoadModelRegistry, "3dscenem: problem opening geometry: %s\n", ref->models,
                   &krFree);
    loadEachOfKind(pairs, "sceneGraph", &kr3dLoadActorRegistry, nullptr, ref->actors, &freeActorTrees);
    // The old identifier copies are dropped, and new ones are built from the final actor list, so
    // they follow the last scene graph file that loaded.
    if (ref->identifiers)
        for (char** p = ref->identifiers; *p; ++p)
            krFree(*p);
    krFree(ref->identifiers);
    ref->identifiers = nullptr;
    ref->actorCount = 0;
    if (ref->actors) {
        while (ref->actors[ref->actorCount])
            ++ref->actorCount;
        // Parallel to the actor list, with one extra zeroed slot as terminator.
        ref->identifiers = static_cast<char**>(krCalloc(static_cast<std::size_t>(ref->actorCount) + 1, sizeof(char*)));
        if (ref->identifiers)
            for (int i = 0; i < ref->actorCount; ++i)
                ref->identifiers[i] = copyText(ref->actors[i]->identifier);
    } else {
        VxWarning("No sceneGraph media found in media ref.\n");
    }
    // The model prefix lasts only until the end of this read.
    g_modelPrefix = nullptr;
    return ref->actors;
}

// Level media records.

void kr3dAddLevelMedia(const char* name, void* const* entries, int kind, int count)
{
    // Kinds outside 0 to 2 and null names are ignored without a record.
    if (kind < 0 || kind > 2 || !name) return;
    auto* record = static_cast<LevelMedia*>(krCalloc(1, sizeof(LevelMedia)));
    if (!record) return;
    record->name = copyText(name);
    // With a limit of 100, a count of 250 copies the first 100. A negative count or null entries
    // store 0.
    if (count < 0) count = 0;
    if (count > kr3dRegistryLimit) count = kr3dRegistryLimit;
    if (entries)
        for (int i = 0; i < count; ++i)
            record->entries[i] = entries[i];
    record->count = entries ? count : 0;
    // Records the scene at the time of adding. That decides which of the two purges removes the
    // record.
    record->global = KrScene::getGlobalScene() && KrScene::getGlobalScene() == KrScene::getCurrentScene();
    record->next = g_levelMedia[kind];
    // Pushed at the head, so a later record with the same name hides an earlier one from
    // kr3dFindLevelMedia.
    g_levelMedia[kind] = record;
}

// The entries buffer needs room for the stored count, which is at most kr3dRegistryLimit. A null
// buffer only asks for the count.
int kr3dFindLevelMedia(const char* name, void** entries, int kind)
{
    if (kind < 0 || kind > 2 || !name) return 0;
    for (LevelMedia* r = g_levelMedia[kind]; r; r = r->next)
        if (r->name && std::strcmp(r->name, name) == 0) {
            if (entries)
                for (int i = 0; i < r->count; ++i)
                    entries[i] = r->entries[i];
            return r->count;
        }
    // 0 for an unknown name, a bad kind or a null name. A record stored without entries also gives
    // 0.
    return 0;
}

namespace {

void purge(bool global)
{
    // Walking the link pointers lets a record be unlinked without tracking the record before it.
    for (LevelMedia*& head : g_levelMedia) {
        LevelMedia** link = &head;
        while (*link) {
            LevelMedia* r = *link;
            if (r->global == global) {
                *link = r->next;
                krFree(r->name);
                // Only the name and the record are freed. The entry pointers are left to their
                // owners.
                krFree(r);
            } else {
                link = &r->next;
            }
        }
    }
}

}  // namespace

void kr3dPurgeLevelMedia()
{
    krTraceCall("kr3dPurgeLevelMedia");
    // Removes only the records made while the global scene was not current.
    purge(false);
}
void kr3dFreeGlobalMedia() { purge(true); }

void kr3dSetModelPrefix(const char* prefix) { g_modelPrefix = prefix; }

vx_model* kr3dFindPrefixedModel(const char* name)
{
    // A null name, no prefix, or a call nested inside its own lookup gives null.
    if (g_findingPrefixed || !name || !g_modelPrefix) return nullptr;
    const std::size_t n = std::strlen(g_modelPrefix);
    // Only a name that already starts with the prefix is looked up, under the prefix followed by
    // the whole name.
    if (std::strncmp(name, g_modelPrefix, n) != 0) return nullptr;
    g_findingPrefixed = true;
    const std::string full = std::string(g_modelPrefix) + name;
    vx_model* model = VxModelFind(full.c_str());
    g_findingPrefixed = false;
    return model;
}

// The carrier.

int Kr3dSceneGraphCarrier::set(KrDelegate* delegate, Kr3dSceneGraphMediaRef* ref, char**& identifiers,
                               vx_actor**& actors, vx_model**& models, vx_material**& materials,
                               vx_pixelmap**& textures, vx_transform**& transforms)
{
    // This overload owns ref: every path deletes it, the missing-node path included.
    vx_actor* node = nodeOf(delegate);
    if (!node || !ref) {
        delete ref;
        return 0;
    }
    // A failed read is only traced. Whatever arrays the read left on the reference are still
    // taken.
    if (!ref->read()) {
        const char* name = kr3dMediaFileName(ref);
        krTrace("Kr3dSceneGraphCarrier::Error--could not read scene graph from media \"%s\".\n", name ? name : "");
    }
    // The outputs take the arrays over from the reference.
    identifiers = ref->identifiers;
    actors = ref->actors;
    models = ref->models;
    materials = ref->materials;
    textures = ref->textures;
    transforms = nullptr;
    const int count = ref->actorCount;
    // Clearing the reference's pointers keeps its destructor from freeing arrays that now belong
    // to the caller.
    ref->identifiers = nullptr;
    ref->actors = nullptr;
    ref->models = nullptr;
    ref->materials = nullptr;
    ref->textures = nullptr;
    if (actors && actors[0]) {
        // Every current child of the node leaves it first, so a new scene graph replaces the old
        // one rather than joining it.
        while (vx_actor* child = firstChild(node))
            VxActorRemove(child);
        // Each is linked as first child: link the last first so the array
        // order is kept. Actors whose parent is in the array stay there.
        for (int i = count - 1; i >= 0; --i)
            if (!actors[i]->parent) VxActorAdd(node, actors[i]);
        // Each pointer points into an actor's own transform and stays valid only while that actor
        // lives. The array ends with a null slot.
        transforms = static_cast<vx_transform**>(krCalloc(static_cast<std::size_t>(count) + 1, sizeof(vx_transform*)));
        if (transforms)
            for (int i = 0; i < count; ++i)
                transforms[i] = &actors[i]->t;
    }
    delete ref;
    // count is the reference's actorCount, which stays 0 when no actors were read.
    return count;
}

int Kr3dSceneGraphCarrier::set(KrDelegate* delegate, int mediaId, char**& identifiers, vx_actor**& actors,
                               vx_model**& models, vx_material**& materials, vx_pixelmap**& textures,
                               vx_transform**& transforms)
{
    // The outputs are cleared first, so every early return leaves nothing for the caller to free.
    identifiers = nullptr;
    actors = nullptr;
    models = nullptr;
    materials = nullptr;
    textures = nullptr;
    transforms = nullptr;
    if (!nodeOf(delegate) || mediaId == -1) return 0;
    // Looks the id up as a scene graph. A reference of another class casts to null, and 0 is
    // returned.
    auto* ref = dynamic_cast<Kr3dSceneGraphMediaRef*>(lookupMedia(mediaId, Kr3dMedia_SceneGraph));
    if (!ref) return 0;
    return set(delegate, ref, identifiers, actors, models, materials, textures, transforms);
}

int Kr3dSceneGraphCarrier::set(KrDelegate* delegate, char**& identifiers, vx_actor**& actors, vx_model**& models,
                               vx_material**& materials, vx_pixelmap**& textures, int mediaId)
{
    identifiers = nullptr;
    actors = nullptr;
    models = nullptr;
    materials = nullptr;
    textures = nullptr;
    vx_actor* node = nodeOf(delegate);
    if (!node || mediaId == -1) return 0;
    // The media is loaded through krLoadMedia as media type 1, under the reference name built from
    // the id. The name is freed right after.
    char* name = krMakeMediaReference(static_cast<std::uint32_t>(mediaId));
    auto* ref = dynamic_cast<Kr3dSceneGraphMediaRef*>(krLoadMedia(name, 1));
    krFree(name);
    if (!ref) return 0;
    if (!ref->read()) {
        const char* file = kr3dMediaFileName(ref);
        krTrace("Kr3dSceneGraphCarrier::Error--could not read scene graph from media \"%s\".\n", file ? file : "");
    }
    identifiers = ref->identifiers;
    actors = ref->actors;
    models = ref->models;
    materials = ref->materials;
    textures = ref->textures;
    const int count = ref->actorCount;
    ref->identifiers = nullptr;
    ref->actors = nullptr;
    ref->models = nullptr;
    ref->materials = nullptr;
    ref->textures = nullptr;
    if (actors && actors[0]) {
        while (vx_actor* child = firstChild(node))
            VxActorRemove(child);
        // Only direct children of the first actor move under the node, and linking the last one
        // first keeps the array order. The first actor itself is not linked, and no transforms
        // array is made.
        for (int i = count - 1; i >= 1; --i)
            if (actors[i]->parent == actors[0]) VxActorRelink(node, actors[i]);
    }
    delete ref;
    return count;
}

int Kr3dSceneGraphCarrier::set(KrDelegate* delegate, int mediaId)
{
    char** identifiers;
    vx_actor** actors;
    vx_model** models;
    vx_material** materials;
    vx_pixelmap** textures;
    vx_transform** transforms;
    const int count = set(delegate, mediaId, identifiers, actors, models, materials, textures, transforms);
    // Only the arrays are freed. The actors stay under the node and the objects stay registered.
    if (identifiers)
        for (char** p = identifiers; *p; ++p)
            krFree(*p);
    krFree(identifiers);
    krFree(actors);
    krFree(models);
    krFree(materials);
    krFree(textures);
    krFree(transforms);
    return count;
}

// Delegate helpers.

int kr3dSetRenderStyle(KrDelegate* delegate, int style)
{
    vx_actor* node = nodeOf(delegate);
    if (!node) return 0;
    // Styles 0 to 3 map to none, faces, edges and points. Any other value, -1 or 7 for example,
    // gives the engine default.
    switch (style) {
    case 0: node->render_style = VX_RSTYLE_NONE; break;
    case 1: node->render_style = VX_RSTYLE_FACES; break;
    case 2: node->render_style = VX_RSTYLE_EDGES; break;
    case 3: node->render_style = VX_RSTYLE_POINTS; break;
    default: node->render_style = VX_RSTYLE_DEFAULT; break;
    }
    return 1;
}

int kr3dGetRenderStyle(KrDelegate* delegate, int& style)
{
    vx_actor* node = nodeOf(delegate);
    if (!node) return 0;
    switch (node->render_style) {
    case VX_RSTYLE_NONE: style = 0; break;
    case VX_RSTYLE_POINTS: style = 3; break;
    case VX_RSTYLE_EDGES: style = 2; break;
    case VX_RSTYLE_FACES: style = 1; break;
    // A node with any other style leaves style unchanged and still returns 1.
    default: break;
    }
    return 1;
}

int kr3dSetTransform(KrDelegate* delegate, const KrTransform& transform)
{
    vx_actor* node = nodeOf(delegate);
    if (!node) return 0;
    // The node's transform becomes a 3x4 matrix, whatever type it held before.
    node->t.type = VX_TRANSFORM_MATRIX34;
    std::memcpy(node->t.t.mat.m, transform.m, sizeof transform.m);
    return 1;
}

int kr3dGetTransform(KrDelegate* delegate, KrTransform& transform)
{
    vx_actor* node = nodeOf(delegate);
    if (!node) return 0;
    vx_matrix34 m;
    // Any stored transform type is converted to a 3x4 matrix before it is copied out.
    VxTransformToMatrix34(&m, &node->t);
    std::memcpy(transform.m, m.m, sizeof transform.m);
    return 1;
}

// Camera helpers.

int kr3dSetPosition(KrForum* forum, const KrVector3& position)
{
    Kr3dForum* f = forumOf(forum);
    // Forwards to the forum's own camera methods. A forum that is not the 3D forum gives 0.
    return f ? f->setCameraPosition(position) : 0;
}
int kr3dGetPosition(KrForum* forum, KrVector3& position)
{
    Kr3dForum* f = forumOf(forum);
    return f ? f->getCameraPosition(position) : 0;
}
int kr3dSetRotation(KrForum* forum, const KrRotation& rotation)
{
    Kr3dForum* f = forumOf(forum);
    return f ? f->setCameraRotation(rotation) : 0;
}
int kr3dGetRotation(KrForum* forum, KrRotation& rotation)
{
    Kr3dForum* f = forumOf(forum);
    return f ? f->getCameraRotation(rotation) : 0;
}
int kr3dSetCameraHither(KrForum* forum, float hither)
{
    // Returns 0 whether or not the value was set. The yon, field-of-view and parallel-height
    // setters behave the same way.
    if (vx_camera* c = cameraOf(forum)) c->hither_z = hither;
    return 0;
}
float kr3dGetCameraFocalDepth(KrForum* forum)
{
    Kr3dForum* f = forumOf(forum);
    return f ? f->getCameraFocalDepth() : 0.0f;
}
int kr3dSetCameraYon(KrForum* forum, float yon)
{
    if (vx_camera* c = cameraOf(forum)) c->yon_z = yon;
    return 0;
}
float kr3dGetCameraYon(KrForum* forum)
{
    vx_camera* c = cameraOf(forum);
    return c ? c->yon_z : 0.0f;
}
int kr3dSetCameraAspect(KrForum* forum, float aspect)
{
    Kr3dForum* f = forumOf(forum);
    return f ? f->setCameraAspect(aspect) : 0;
}
float kr3dGetCameraAspect(KrForum* forum)
{
    Kr3dForum* f = forumOf(forum);
    return f ? f->getCameraAspect() : 0.0f;
}
int kr3dSetCameraFieldOfView(KrForum* forum, float radians)
{
    vx_camera* c = cameraOf(forum);
    if (!c) return 0;
    // The angle goes to 16 bits of a turn by way of a 64-bit integer. A
    // value that is no number, or too large for that integer (beyond about
    // 8.8e14 radians), names no angle: the camera keeps the one it has.
    const double units = radians * 10430.378350470453;
    constexpr double Limit = 9223372036854775808.0;  // 2^63
    if (!(units >= -Limit && units < Limit)) {
        VxWarning("Field of view %g refused: the camera keeps its own.\n", static_cast<double>(radians));
        return 0;
    }
    c->type = VX_CAMERA_PERSPECTIVE;
    // Setting a field of view also switches the camera to perspective.
    c->field_of_view = static_cast<vx_angle>(static_cast<std::int64_t>(units));
    return 0;
}
float kr3dGetCameraFieldOfView(KrForum* forum)
{
    vx_camera* c = cameraOf(forum);
    if (!c || c->type != VX_CAMERA_PERSPECTIVE) return 0.0f;
    // 0 without a camera or for a camera that is not perspective. Otherwise the stored angle is
    // divided by 65536.
    return static_cast<float>(c->field_of_view) / 65536.0f;
}
int kr3dSetCameraParallelHeight(KrForum* forum, float height)
{
    if (vx_camera* c = cameraOf(forum)) {
        c->type = VX_CAMERA_PARALLEL;
        c->height = height;
        // A height of 2 at aspect 1.5 gives a width of 3. The width is derived only here and is
        // not recomputed when the aspect changes later.
        c->width = height * c->aspect;
    }
    return 0;
}
float kr3dGetCameraParallelHeight(KrForum* forum)
{
    vx_camera* c = cameraOf(forum);
    return c && c->type == VX_CAMERA_PARALLEL ? c->height : 0.0f;
}

// Media on a delegate.

int kr3dSetModelMedia(KrDelegate* delegate, int id)
{
    vx_actor* node = nodeOf(delegate);
    if (!node) return 0;
    // Only the first child is removed. With id -1 the call then returns 0, leaving the node
    // without that child.
    if (vx_actor* child = firstChild(node)) VxActorRemove(child);
    if (id == -1) return 0;
    auto* ref = dynamic_cast<Kr3dModelMediaRef*>(lookupMedia(id, Kr3dMedia_Model));
    if (!ref) return 0;
    vx_model* model = ref->read();
    // The reference is deleted straight after the read. The model it produced is kept.
    delete ref;
    if (!model) return 0;
    char* name = krMakeMediaReference(static_cast<std::uint32_t>(id));
    // The model and its actor are both named by the media reference text built from the id.
    rename(model, name);
    VxModelAdd(model);
    vx_actor* actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    if (actor) {
        rename(actor, name);
        actor->model = model;
        actor->t.type = VX_TRANSFORM_MATRIX34;
        VxMatrix34Identity(&actor->t.t.mat);
        VxActorAdd(node, actor);
    }
    krFree(name);
    // Returns 1 once the model is registered, even when the actor could not be allocated.
    return 1;
}

int kr3dSetShadeMedia(KrDelegate* delegate, int id)
{
    vx_actor* node = nodeOf(delegate);
    if (!node || id == -1) return 0;
    char* name = krMakeMediaReference(static_cast<std::uint32_t>(id));
    // A table already registered under the reference name is reused, so each id reads its file
    // only once.
    vx_pixelmap* table = name ? VxTableFind(name) : nullptr;
    if (!table) {
        auto* ref = dynamic_cast<Kr3dShadeTableMediaRef*>(lookupMedia(id, Kr3dMedia_ShadeTable));
        if (ref) {
            table = ref->read();
            if (table) rename(table, name);
            delete ref;
        }
    }
    int done = 0;
    if (table)
        for (vx_actor* a = node; a; a = nextSibling(a)) {
            vx_material* m = a->material;
            if (!m) {
                m = VxMaterialAllocate(name);
                if (!m) continue;
                a->material = m;
            }
            m->index_shade = table;
            m->colour = 0xFFFFFF;
            m->opacity = 255;
            m->ka = 0.5f;
            m->kd = 0.2f;
            m->ks = 0.3f;
            m->power = 20.0f;
            m->flags = VX_MATF_LIGHT | VX_MATF_SMOOTH;
            VxMatrix23Identity(&m->map_transform);
            m->index_base = 10;
            m->index_range = 31;
            VxMaterialAdd(m);
            VxMaterialUpdate(m, 0x7FFF);
            // 1 as soon as any one material has been given the table.
            done = 1;
        }
    krFree(name);
    return done;
}

int kr3dSetTextureMedia(KrDelegate* delegate, int id)
{
    vx_actor* node = nodeOf(delegate);
    if (!node || id == -1) return 0;
    char* name = krMakeMediaReference(static_cast<std::uint32_t>(id));
    // A map already registered under the reference name is reused, as for shade tables. Only the
    // node's own material is changed.
    vx_pixelmap* map = name ? VxMapFind(name) : nullptr;
    if (!map) {
        auto* ref = dynamic_cast<Kr3dTextureMediaRef*>(lookupMedia(id, Kr3dMedia_Texture));
        if (ref) {
            map = ref->read();
            if (map) rename(map, name);
            delete ref;
        }
    }
    if (map) {
        vx_material* m = node->material;
        if (!m) m = node->material = VxMaterialAllocate(name);
        if (m) {
            m->colour_map = map;
            m->flags = VX_MATF_LIGHT | VX_MATF_SMOOTH;
            VxMaterialAdd(m);
            VxMaterialUpdate(m, 0x7FFF);
        }
    }
    krFree(name);
    // Always returns 0, whether or not a map was applied.
    return 0;
}

void kr3dInstallModelActorHelpers()
{
    // Static, so the pointer handed to kr3dSetModelActorHelpers stays valid for the whole run.
    static const Kr3dModelActorHelpers helpers = {&kr3dSetModelMedia, &kr3dSetShadeMedia, &kr3dSetTextureMedia,
                                                  &kr3dGetTransform, &kr3dSetTransform};
    kr3dSetModelActorHelpers(&helpers);
}
