/*
 * Defines the run-time forum table and its create-on-first-use access. krRTGetForum builds a
 * missing forum through krRTCreateForum, which makes it current and gives the 3D forum its default
 * viewport, and then activates it; krRTDeleteForums empties every entry.
 */
#include "framework/KrForum.h"

#include <new>

#include "framework/KrTrace.h"

KrForum::Current KrForum::currentForum;

KrRTForumEntry krRTForumTable[krRTForumLength] = {};
KrForumViewportSetter krRT3dForumViewport = nullptr;

KrForum* krCreateForum() { return new (std::nothrow) KrForum; }

KrForum* krRTCreateForum(int id)
{
    KR_ASSERT(id >= 0);
    KR_ASSERT(id < krRTForumLength);
    if (id < 0 || id >= krRTForumLength) return nullptr;
    KrRTForumEntry& entry = krRTForumTable[id];
    // Entry 4 has no creator; nothing is made for it.
    if (!entry.creator) return nullptr;
    // A creator that returns null leaves the entry empty and also sets the current forum to null.
    entry.instance = entry.creator();
    KrForum::currentForum = entry.instance;
    if (id == krRT3dForumId && entry.instance && krRT3dForumViewport)
        krRT3dForumViewport(entry.instance, KrVector2(0.0f, 0.0f), KrVector2(320.0f, 240.0f));
    return entry.instance;
}

KrForum* krRTGetForum(int id)
{
    KR_ASSERT(id >= 0);
    KR_ASSERT(id < krRTForumLength);
    if (id < 0 || id >= krRTForumLength) return nullptr;
    KrRTForumEntry& entry = krRTForumTable[id];
    if (!entry.instance) {
        if (!krRTCreateForum(id)) return nullptr;
        // Activation follows creation and the viewport setting, and happens only on this path, not
        // through a direct krRTCreateForum call.
        entry.instance->activate();
    }
    return entry.instance;
}

void krRTDeleteForums()
{
    for (KrRTForumEntry& entry : krRTForumTable) {
        KrForum* forum = entry.instance;
        entry.instance = nullptr;
        // Cleared before the delete, so currentForum never points at a deleted forum.
        if (KrForum::currentForum == forum) KrForum::currentForum = nullptr;
        delete forum;
    }
}
