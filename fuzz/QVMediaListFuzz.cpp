// The game's media lists. The first input byte holds two switches (bit 0:
// a root actor to hang the scene graph under; bit 1: progress shown); the
// text up to the next NUL is the list, and the bytes after it are the
// contents of the files "t", "m", "g" and "a" in the scratch folder, which
// one-letter file names in the list stand for. Loading must keep the actor
// array null-terminated and as long as its count, never hang an actor
// anywhere but under the root, and the loader must release everything.
#include <cstdint>
#include <string>

#include "engine/core/VxLevelBudget.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxObjDb.h"
#include "fuzz/FuzzSupport.h"
#include "game/base/QVStatus.h"
#include "game/media/QVMediaLoader.h"

namespace {

void NoStatus(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each input is a level of its own, with the level's memory budget whole.
    VxLevelBudgetNewLevel();
    static bool prepared = false;
    if (!prepared) {
        fuzz::PrivateSettings("qv_media_list");
        fuzz::QuietDiagnostics();
        Status.SetRecorder(&NoStatus);
        prepared = true;
    }
    fuzz::Input in(data, size);
    const std::uint8_t switches = in.Byte();
    const std::string rest = in.Rest();
    const std::size_t end = rest.find('\0');
    const std::string list = rest.substr(0, end);
    const std::string contents = end == std::string::npos ? std::string() : rest.substr(end + 1);
    for (const char* name : {"t", "m", "g", "a"})
        fuzz::WriteFile(fuzz::ScratchPath(name), reinterpret_cast<const std::uint8_t*>(contents.data()),
                        contents.size());

    const std::string resolved = fuzz::ScratchMediaList(list);

    // Each input starts from an empty engine: a loader leaves registered
    // whatever a later file of the same kind replaced in its arrays.
    if (VxBegin() != VX_OK) fuzz::Broken("engine begin failed");
    vx_actor* root = nullptr;
    if (switches & 1) root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    auto* loader = new QVMediaLoader;
    loader->ShowProgress(switches & 2);
    loader->LoadMediaList(resolved.c_str(), root);
    vx_actor** actors = loader->GetActors();
    if ((actors == nullptr) != (loader->GetActorCount() == 0)) fuzz::Broken("actor array and count disagree");
    for (std::int32_t i = 0; i < loader->GetActorCount(); ++i) {
        if (actors[i] == nullptr) fuzz::Broken("an empty actor slot");
        if (i > 0 && actors[i]->parent == nullptr) fuzz::Broken("a loaded actor hangs nowhere");
        // Without a root nothing is attached; with one, the file's root
        // gives all its children to it.
        if (root != nullptr && actors[i]->parent == actors[0]) fuzz::Broken("an actor left under the file's root");
    }
    if (actors != nullptr && actors[loader->GetActorCount()] != nullptr) fuzz::Broken("actor array not terminated");
    delete loader;
    if (root != nullptr) {
        if (root->children.head != nullptr) fuzz::Broken("an actor outlived its loader");
        VxActorFree(root);
    }
    VxEnd();
    return 0;
}
