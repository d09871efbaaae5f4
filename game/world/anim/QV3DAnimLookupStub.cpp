// temporary: replaced by the 3DA reader's own source when both land
#include <cstring>

#include "engine/objdb/VxActor.h"
#include "game/world/anim/QV3DAnim.h"

vx_actor* FindActorByName(vx_actor* root, const char* name)
{
    if (root == nullptr || name == nullptr) return nullptr;
    if (root->identifier != nullptr && std::strcmp(root->identifier, name) == 0) return root;
    for (vx_simple_node* n = root->children.head; n != nullptr; n = n->next)
        if (vx_actor* found = FindActorByName(reinterpret_cast<vx_actor*>(n), name)) return found;
    return nullptr;
}
