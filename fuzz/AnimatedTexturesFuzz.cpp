// A level map file's ANIMATEDTEXTURES section. The first byte drives the
// flip-books by hand (loop start and end index) and the clock steps; the
// rest is written as the map file of level 1 and read into the animated
// textures, which are then updated for some passes on the virtual clock.
// The update task is registered exactly when a list is not empty, every
// flip-book's index stays within its textures, and Clear leaves no task.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/VxResource.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "fuzz/FuzzSupport.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVstartMap.h"
#include "game/base/QvLevelMap.h"
#include "game/world/effects/AnimatedTextureSet.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

KrSched* g_sched = nullptr;
KrTitleEnv g_title{};

int Tasks()
{
    int n = 0;
    for (KrSchedItem* item = krTheActorPhase->next; item; item = item->next)
        if (item->tag == AnimatedTextureSet::Tag()) ++n;
    return n;
}

void CheckIndices()
{
    for (const auto& entry : AnimatedTextureSet::Multi()) {
        const int count = entry->TextureCount();
        const int index = entry->CurrentIndex();
        if (count > 0 && (index < 0 || index >= count)) fuzz::Broken("a flip-book index left its textures");
        if (entry->LoopStart() < 0 || (count > 0 && entry->LoopStart() >= count))
            fuzz::Broken("a loop start outside the textures");
        if (entry->EndIndex() > count) fuzz::Broken("an end index past the textures");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("animated_textures");
    fuzz::QuietDiagnostics();
    if (VxBegin() != VX_OK) fuzz::Broken("engine begin failed");
    platform::headless::SetClockStep(0);
    // The names the seeds use, so that the update has materials and
    // textures to change.
    for (const char* name : {"sky", "lava", "fan", "water"})
        VxMaterialAdd(VxMaterialAllocate(name));
    for (const char* name : {"w1", "w2", "w3"}) {
        vx_pixelmap* texture = VxPixelmapAllocate(VX_PMT_INDEX_8, 4, 4, nullptr, 0);
        texture->identifier = VxResStrDup(texture, name);
        VxMapAdd(texture);
    }
    g_sched = new KrSched(6, 16);
    g_sched->createStandardPhases();
    g_title.scheduler = g_sched;
    theTitle = &g_title;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const std::uint8_t drive = in.Byte();
    const std::string path = fuzz::ScratchPath("level1.map");
    fuzz::WriteFile(path, in.RestData(), in.RestSize());

    QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
    std::strcpy(table->mapFiles[0], path.c_str());
    table->numMapFiles = 1;
    {
        QvLevelMap map(1);
        if (!map.IsOpen()) fuzz::Broken("the map file did not open");
        AnimatedTextureSet::Load(&map);
    }
    const bool any = !AnimatedTextureSet::Sky().empty() || !AnimatedTextureSet::Hell().empty() ||
                     !AnimatedTextureSet::Spin().empty() || !AnimatedTextureSet::Multi().empty();
    if (Tasks() != (any ? 1 : 0) || AnimatedTextureSet::IsScheduled() != any)
        fuzz::Broken("the update is registered without a list or missing with one");

    const int start = (drive & 0x0F) - 4;
    const int end = ((drive >> 4) & 0x07) - 2;
    for (const auto& entry : AnimatedTextureSet::Multi()) {
        if (drive & 0x80) entry->SetLoopStart(start);
        entry->SetEndIndex(end + entry->TextureCount() / 2);
    }
    CheckIndices();
    for (int pass = 0; pass < 12; ++pass) {
        platform::headless::AdvanceClock(1u + (drive & 0x3F) * static_cast<unsigned>(pass));
        g_sched->runPhase(krTheActorPhase);
        CheckIndices();
    }
    AnimatedTextureSet::Clear();
    if (Tasks() != 0 || AnimatedTextureSet::IsScheduled()) fuzz::Broken("a task outlived Clear");
    QVCallJournal::Clear();
    // Whatever the file did to the quit state goes with it.
    return 0;
}
