// The animation dispatcher: the level's animated devices, animated meshes,
// creatures and patrol paths.
//
// This is the stand-in that serves until the world is built: each entry
// point only writes its call to the call journal (KrCallJournal.h).
#pragma once

class QvLevelMap;

class QV3DAnimDispatch {
public:
    // Reads the DEVICE, ANIMMESH, BEAST and PATH records of the level's map
    // file and creates devices, animated meshes, creatures and paths.
    static void Load(QvLevelMap* map);
    // Deletes them.
    static void Clear();
};
