#include "game/world/scene/QVRendProp.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "framework/forum3d/Kr3dForum.h"

namespace {

// The names of a list: every run of characters other than comma and blank.
std::vector<std::string> SplitNames(const char* names)
{
    std::vector<std::string> tokens;
    if (names == nullptr) return tokens;
    const std::string_view text(names);
    std::size_t start = 0;
    while (start < text.size()) {
        start = text.find_first_not_of(", ", start);
        if (start == std::string_view::npos) break;
        std::size_t end = text.find_first_of(", ", start);
        if (end == std::string_view::npos) end = text.size();
        tokens.emplace_back(text.substr(start, end - start));
        start = end;
    }
    return tokens;
}

vx_uint32 SetStyleBelow(vx_actor* child, void* style)
{
    QVRendProp::SetRenderStyleRecursive(child, *static_cast<const vx_uint8*>(style));
    return 0;
}

}  // namespace

QVRendProp::QVRendProp() : numOnActors(0), numOffActors(0), root(nullptr)
{
    Kr3dForum* forum = kr3dExistingForum();
    root = forum != nullptr ? forum->root : nullptr;
}

QVRendProp::~QVRendProp() = default;

vx_actor* QVRendProp::LiveRoot() const
{
    // A root whose forum is gone would be searched after it was freed.
    Kr3dForum* forum = kr3dExistingForum();
    return root != nullptr && forum != nullptr && forum->root == root ? root : nullptr;
}

void QVRendProp::LookUp(std::vector<QVActorHold>& list, const std::vector<std::string>& names) const
{
    if (names.empty()) return;
    vx_actor* top = LiveRoot();
    // Levels keep much of their geometry under a transform group, so a
    // name missing at the top is looked for there as well.
    vx_actor* transforms = VxActorSearch(top, "Transform*");
    for (std::size_t i = 0; i < names.size(); ++i) {
        vx_actor* actor = VxActorSearch(top, names[i].c_str());
        if (actor == nullptr) actor = VxActorSearch(transforms, names[i].c_str());
        list[i] = actor;
    }
}

void QVRendProp::SetOnActors(const char* names) { ReplaceList(pListOnActors, numOnActors, onNames, names); }

void QVRendProp::SetOffActors(const char* names) { ReplaceList(pListOffActors, numOffActors, offNames, names); }

void QVRendProp::ReplaceList(std::vector<QVActorHold>& list, std::int32_t& count, std::vector<std::string>& kept,
                             const char* names) const
{
    kept = SplitNames(names);
    count = static_cast<std::int32_t>(kept.size());
    list.assign(kept.size(), QVActorHold());
    LookUp(list, kept);
}

void QVRendProp::Update()
{
    // What the names found before may have been freed since: only this
    // look-up's actors are touched.
    LookUp(pListOnActors, onNames);
    LookUp(pListOffActors, offNames);
    for (std::int32_t i = 0; i < numOnActors; ++i)
        TurnOnOff(pListOnActors[i], ON);
    for (std::int32_t i = 0; i < numOffActors; ++i)
        TurnOnOff(pListOffActors[i], OFF);
}

void QVRendProp::TurnOnOff(vx_actor* actor, enON_OFF state)
{
    if (actor == nullptr) return;
    actor->render_style = state == ON ? VX_RSTYLE_FACES : VX_RSTYLE_NONE;
}

void QVRendProp::SetRenderStyleRecursive(vx_actor* actor, vx_uint8 style)
{
    if (actor == nullptr) return;
    if (actor->type != VX_ACTOR_NONE && actor->type != VX_ACTOR_MODEL) return;
    actor->render_style = style;
    VxActorEnum(actor, SetStyleBelow, &style);
}
