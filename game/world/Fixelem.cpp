#include "game/world/Fixelem.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "framework/KrTrace.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/base/KrCallJournal.h"
#include "game/base/QvLevelMap.h"
#include "game/media/QVMediaLoader.h"
#include "game/world/CameraProp.h"
#include "game/world/QVPortalRenderer.h"

namespace {

// The FIXELEM record's Scene when the level names none.
constexpr const char* NoScene = "No Media";

std::string& StartCell()
{
    static std::string name;
    return name;
}

// The loader that holds the level's media while the level lasts.
QVMediaLoader*& Loader()
{
    static QVMediaLoader* loader = nullptr;
    return loader;
}

std::vector<vx_actor*>& Attached()
{
    static std::vector<vx_actor*> actors;
    return actors;
}

void ReleaseScene()
{
    Attached().clear();
    delete Loader();
    Loader() = nullptr;
}

// The actor's path from the forum's root ("Globals/cell_a"), or empty when
// it does not hang under that root.
std::string PathFromRoot(const vx_actor* actor, const vx_actor* root)
{
    std::string path;
    for (const vx_actor* a = actor; a != root; a = a->parent) {
        if (a == nullptr || a->identifier == nullptr) return {};
        path = path.empty() ? std::string(a->identifier) : std::string(a->identifier) + "/" + path;
    }
    return path;
}

}  // namespace

void LoadLevelFixelem(QvLevelMap* map)
{
    krJournalCall("LoadLevelFixelem%s", map ? "" : " (no map)");
    ReleaseScene();
    std::string cell = StartCell();
    const bool named = !cell.empty();
    // A name given by SetFixelemStartCell goes to the portal renderer as it
    // is unless the media holds it; the map's name only when it does.
    std::string current = cell;
    bool found = false;

    Kr3dForum* forum = kr3dExistingForum();
    if (map != nullptr && map->IsOpen()) {
        const QvLvlFixElem fixelem = map->ReadFixElem();
        if (!named) {
            const char* propCell = CameraProp::GetStartCell(map->GetLevel());
            cell = propCell != nullptr ? propCell : "";
        }
        if (std::strcmp(fixelem.Scene, NoScene) == 0) {
            krTrace("LoadLevelFixelem: the level names no scene.\n");
        } else if (forum == nullptr || forum->globals == nullptr) {
            krTrace("LoadLevelFixelem: no 3D forum to hang the scene %s under.\n", fixelem.Scene);
        } else {
            Loader() = new QVMediaLoader;
            Loader()->LoadMediaList(fixelem.Scene, forum->globals);
            vx_actor** actors = Loader()->GetActors();
            for (std::int32_t i = 1; actors != nullptr && i < Loader()->GetActorCount(); ++i) {
                const std::string path = PathFromRoot(actors[i], forum->root);
                if (path.empty()) continue;
                Attached().push_back(actors[i]);
                if (!found && !cell.empty() && actors[i]->identifier != nullptr &&
                    std::strcmp(actors[i]->identifier, cell.c_str()) == 0) {
                    current = path;
                    found = true;
                }
            }
            if (!Attached().empty()) Attached().push_back(nullptr);
        }
    }
    QVPortalRenderer::SetCurrentCell(current.empty() ? nullptr : current.c_str());
}

void UnloadLevelFixelem()
{
    krJournalCall("UnloadLevelFixelem");
    QVPortalRenderer::SetCurrentCell(nullptr);
    ReleaseScene();
}

void SetFixelemStartCell(const char* name) { StartCell() = name ? name : ""; }

vx_actor** GetFixelemActors() { return Attached().empty() ? nullptr : Attached().data(); }
