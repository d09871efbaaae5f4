#include "game/world/scene/QVPortalCells.h"

#include <cstddef>
#include <string>

#include "engine/core/VxStdLib.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "framework/KrTrace.h"
#include "game/media/QVModelHeader.h"

namespace {

// The renderer's assertions name it, whichever file holds the check.
constexpr const char* Source = "qvportalrend";
// A cell's identifier begins with it.
constexpr const char* CellMark = "cell_";
constexpr std::size_t CellMarkLength = 5;

// The level's cells. Lifetime: the level: set by the renderer's set-up,
// emptied by its release (start cell set empty, none current). The current
// cell is held: it reads null once the cell went.
std::string g_startCell;
QVActorHold g_currentCell;

vx_actor* FirstChild(const vx_actor* a) { return reinterpret_cast<vx_actor*>(a->children.head); }
vx_actor* Next(const vx_actor* a) { return reinterpret_cast<vx_actor*>(a->node.next); }

// The names compare letter case aside over length characters, the ends
// included: "ghost" over 7 is "ghost" alone, "portals" over 7 anything
// that begins with it. An actor that is no cell group has none: a level's
// files can name any actor, so this is a question, not a check.
vx_actor* GroupAt(const vx_actor* cell, int index, const char* name, int length)
{
    vx_actor* group = cell != nullptr ? FirstChild(cell) : nullptr;
    for (int i = 0; i < index && group != nullptr; ++i)
        group = Next(group);
    if (group == nullptr || group->identifier == nullptr ||
        VxStrNICmp(group->identifier, name, static_cast<std::size_t>(length)) != 0)
        return nullptr;
    return group;
}

// The four groups, in their order.
struct GroupName {
    const char* name;
    int length;
};
constexpr GroupName Groups[] = {{"portals", 7}, {"static", 6}, {"dynamic", 7}, {"ghost", 7}};
constexpr int StaticIndex = 1;
constexpr int DynamicIndex = 2;

}  // namespace

void QVPortalCells::SetStartCell(const char* name) { g_startCell = name != nullptr ? name : ""; }

bool QVPortalCells::LevelHasPortals() { return !g_startCell.empty(); }

vx_actor* QVPortalCells::Current() { return g_currentCell; }

void QVPortalCells::SetCurrent(vx_actor* cell) { g_currentCell = cell; }

void SetCurrentCellActor(vx_actor* cell)
{
    if (cell == nullptr) {
        krAssertFailed(Source, __LINE__, "cell");
        return;
    }
    g_currentCell = cell;
}

vx_actor* GetPortalGroup(vx_actor* cell) { return GroupAt(cell, 0, Groups[0].name, Groups[0].length); }
vx_actor* GetStaticGroup(vx_actor* cell) { return GroupAt(cell, 1, Groups[1].name, Groups[1].length); }
vx_actor* GetDynamicGroup(vx_actor* cell) { return GroupAt(cell, 2, Groups[2].name, Groups[2].length); }
vx_actor* GetGhostGroup(vx_actor* cell) { return GroupAt(cell, 3, Groups[3].name, Groups[3].length); }

bool IsCellGroup(const vx_actor* actor)
{
    if (actor == nullptr || actor->model != nullptr || actor->identifier == nullptr ||
        VxStrNICmp(actor->identifier, CellMark, CellMarkLength) != 0)
        return false;
    for (int i = 0; i < 4; ++i)
        if (GroupAt(actor, i, Groups[i].name, Groups[i].length) == nullptr) return false;
    return true;
}

bool IsCellStructure(const vx_actor* actor)
{
    if (actor == nullptr) return false;
    if (IsCellGroup(actor)) return true;
    const vx_actor* cell = actor->parent;
    if (!IsCellGroup(cell)) return false;
    for (int i = 0; i < 4; ++i)
        if (GroupAt(cell, i, Groups[i].name, Groups[i].length) == actor) return true;
    return false;
}

vx_actor* CellOfPart(const vx_actor* actor)
{
    const vx_actor* group = actor != nullptr ? actor->parent : nullptr;
    vx_actor* cell = group != nullptr ? group->parent : nullptr;
    if (!IsCellGroup(cell)) return nullptr;
    if (group != GroupAt(cell, StaticIndex, Groups[StaticIndex].name, Groups[StaticIndex].length) &&
        group != GroupAt(cell, DynamicIndex, Groups[DynamicIndex].name, Groups[DynamicIndex].length))
        return nullptr;
    return cell;
}

vx_actor* GetTopLevelAncestor(vx_actor* actor)
{
    for (vx_actor* a = actor != nullptr ? actor->parent : nullptr; a != nullptr; a = a->parent)
        if (a->depth <= 1) return a;
    return nullptr;
}

vx_actor* FindCell(vx_actor* root, const char* name)
{
    for (vx_actor* a = root != nullptr ? FirstChild(root) : nullptr; a != nullptr; a = Next(a))
        if (a->identifier != nullptr && name != nullptr && VxStrICmp(a->identifier, name) == 0) return a;
    return nullptr;
}

QVPortalInfo* GetPortalInfo(const vx_model* model)
{
    const auto* header = model != nullptr ? static_cast<const QVModelHeader*>(model->user) : nullptr;
    if (header == nullptr || header->GetKind() != QVModelHeader::PortalRecord) return nullptr;
    return static_cast<QVPortalInfo*>(header->GetPayload());
}
