// Forums: the presentation channels (3D rendering, 2D drawing, sampled
// sound, MIDI music). The run-time forum table holds, by forum id, the
// creator of each forum and, once made, its one instance: a forum is
// created the first time it is asked for and activated right after.
//
//   id 0  3D forum        id 1  2D forum        id 2  sampled sound
//   id 3  MIDI            id 4  none (no creator; not to be asked for)
//
// The forums are built elsewhere; each registers its creator in the table
// (krRTForumTable[id].creator), and the 3D forum also the setter of its
// viewport, which the table sets to 320 x 240 at the origin on creation.
#pragma once

#include "framework/math/KrVector.h"

class KrDelegate;
struct vx_actor;

class KrForum {
public:
    KrForum() = default;
    virtual ~KrForum() = default;
    KrForum(const KrForum&) = delete;
    KrForum& operator=(const KrForum&) = delete;

    // Called once, right after the table created the forum.
    virtual void activate() {}
    // Links a child delegate's presentation under its parent's, or under
    // the forum's root without a parent; the 3D forum answers the linked
    // engine actor. The base does nothing.
    virtual vx_actor* addDelegate(KrDelegate* /*parent*/, KrDelegate* /*child*/) { return nullptr; }

    // The most recently created forum, read and set as a forum pointer;
    // the group loader clears it. Called, currentForum() answers the root
    // actor of the 3D forum's world instead: the game's way into the scene
    // graph. The call never makes the 3D forum; without one it raises a
    // framework assertion and answers null.
    class Current {
    public:
        constexpr Current() = default;
        Current& operator=(KrForum* forum)
        {
            latest = forum;
            return *this;
        }
        operator KrForum*() const { return latest; }
        KrForum* operator->() const { return latest; }
        // Defined with the 3D forum, whose world it reaches.
        vx_actor* operator()() const;

    private:
        KrForum* latest = nullptr;
    };
    static Current currentForum;
};

KrForum* krCreateForum();

using KrForumCreator = KrForum* (*)();
using KrForumViewportSetter = void (*)(KrForum* forum, const KrVector2& origin, const KrVector2& size);

struct KrRTForumEntry {
    KrForumCreator creator;
    KrForum* instance;
};

constexpr int krRTForumLength = 5;
constexpr int krRT3dForumId = 0;
extern KrRTForumEntry krRTForumTable[krRTForumLength];
// Sets the 3D forum's viewport; null while no 3D forum is built in.
extern KrForumViewportSetter krRT3dForumViewport;

// The forum of that id, created and activated on first use. An id out of
// range is asserted; it, an entry without a creator and a creator that
// makes nothing give null (the entry stays empty and is tried again).
KrForum* krRTGetForum(int id);
// Creates the forum of that id into its entry and makes it the current
// forum; the 3D forum gets its viewport.
KrForum* krRTCreateForum(int id);
// Deletes every forum made so far and empties the entries (the creators
// stay); the current forum is cleared.
void krRTDeleteForums();
