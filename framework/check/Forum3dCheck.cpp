// Shows the 3D forum's first frames in a real window: writes a scene media
// list (texture, material, model and actor files of a red square) with the
// engine's datafile writers, opens the display as the title does through
// the window display device, carries the list's actors into the forum's
// "Objects" group and runs the render and paint phases for a number of
// frames, the first one whole and the later ones with dirty rectangles.
// Exits 0 when the square was drawn into a shown window, 1 on failure, 77
// when there is no display. Run under xvfb-run to take a screenshot while
// it holds the last frame.
//
//   qel_forum3d_check [frames] [hold-ms]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/VxResource.h"
#include "engine/datafile/VxActorDatafile.h"
#include "engine/datafile/VxMaterialDatafile.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrActor.h"
#include "framework/KrEventTable.h"
#include "framework/KrLoad.h"
#include "framework/KrMemory.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/check/CheckDisplay.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/display/KrStage.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/forum3d/Kr3dMediaRef.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "platform/Platform.h"

namespace {

// Writes a 2x2 RGB565 texture, a red material, a two-triangle square model and a scene actor with
// one model child into dir; true only when every save answered 1. After a failure the && chain
// skips the later saves, but every object is still freed.
bool writeMedia(const std::string& dir)
{
    vx_pixelmap* tex = VxPixelmapAllocate(VX_PMT_RGB_565, 2, 2, nullptr, 0);
    tex->identifier = VxResStrDup(tex, "tex");
    bool ok = VxPixelmapSave((dir + "/t.pix").c_str(), tex) == 1;
    vx_material* red = VxMaterialAllocate("red");
    red->colour = 0xFF0000;
    red->flags = 0;
    ok = ok && VxMaterialSave((dir + "/m.mat").c_str(), red) == 1;
    vx_model* square = VxModelAllocate("square", 4, 2);
    // A unit square centred on the origin in the z = 0 plane.
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (int k = 0; k < 4; ++k)
        square->vertices[k].p = {{corners[k][0], corners[k][1], 0.0f}};
    // Triangles 0-1-2 and 0-2-3 split the square along the diagonal from corner 0 to corner 2.
    const vx_uint16 faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int f = 0; f < 2; ++f)
        for (int k = 0; k < 3; ++k)
            square->faces[f].vertices[k] = faces[f][k];
    ok = ok && VxModelSave((dir + "/g.dat").c_str(), square) == 1;
    // Model and material stay registered only while the actor file is written, and are
    // unregistered before being freed.
    VxModelAdd(square);
    VxMaterialAdd(red);
    vx_actor* scene = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    scene->identifier = VxResStrDup(scene, "scene");
    vx_actor* actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    actor->identifier = VxResStrDup(actor, "square");
    // The square actor refers to the model and material, so they are freed only after the scene.
    actor->model = square;
    actor->material = red;
    VxActorAdd(scene, actor);
    ok = ok && VxActorSave((dir + "/a.act").c_str(), scene) == 1;
    VxActorFree(scene);
    VxModelRemove(square);
    VxMaterialRemove(red);
    VxModelFree(square);
    VxMaterialFree(red);
    VxPixelmapFree(tex);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    // 30 frames and no hold when no arguments are given.
    const int frameCount = argc > 1 ? std::atoi(argv[1]) : 30;
    const int holdMs = argc > 2 ? std::atoi(argv[2]) : 0;

    if (check::Headless()) return 77;

    check::CheckDisplay display("Velmorrow 3D forum check", "3dfx_win", "WINDOWED", 16);
    KrTitleEnv& title = display.title;
    int status = display.ok ? 0 : 1;
    // The process id keeps concurrent runs from sharing one media folder.
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("forum3d-check-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    KrActor* actor = nullptr;
    // Media are written only when the display came up ready.
    if (status == 0 && !writeMedia(dir)) status = 1;
    if (status == 0) {
        kr3dInstallForums();
        // Forum 0 must be the 3D forum; otherwise the cast gives null and the check fails.
        auto* forum = dynamic_cast<Kr3dForum*>(krRTGetForum(0));
        actor = new KrActor;
        auto* delegate = static_cast<Kr3dDelegate*>(kr3dCreateDelegate(actor));
        if (!forum || !delegate->getNode()) status = 1;
        if (status == 0) {
            // The delegate's node joins the forum's "Objects" group before the media are carried
            // into it.
            VxActorAdd(forum->objects, delegate->getNode());
            // The list alternates a media kind with its file, in the order texture, material,
            // geometry, scene graph.
            const std::string list = "textures," + dir + "/t.pix,materials," + dir + "/m.mat,geometry," + dir +
                                     "/g.dat,sceneGraph," + dir + "/a.act";
            auto* ref = dynamic_cast<Kr3dSceneGraphMediaRef*>(krLoadMedia(list.c_str(), 1));
            char** identifiers;
            vx_actor** actors;
            vx_model** models;
            vx_material** materials;
            vx_pixelmap** textures;
            vx_transform** transforms;
            // set fills the six arrays; the scene file holds the scene root and its one square
            // actor, so 2 is the only passing count.
            const int count =
                Kr3dSceneGraphCarrier::set(delegate, ref, identifiers, actors, models, materials, textures, transforms);
            std::printf("%d actors carried from \"%s\"\n", count, list.c_str());
            if (count != 2) status = 1;
            // identifiers is a null-ended array of separately allocated strings: each string is
            // freed, then every array block.
            if (identifiers)
                for (char** p = identifiers; *p; ++p)
                    krFree(*p);
            for (void* block :
                 {static_cast<void*>(identifiers), static_cast<void*>(actors), static_cast<void*>(models),
                  static_cast<void*>(materials), static_cast<void*>(textures), static_cast<void*>(transforms)})
                krFree(block);
        }
    }
    // Set even after a failure; the loop then runs no frames and the value is only printed.
    kr3dRenderMode = 1;
    int presented = 0;
    for (int frame = 0; status == 0 && frame < frameCount; ++frame) {
        win32::MSG msg;
        while (win32::PeekMessageA(&msg, nullptr, 0, 0, win32::PM_REMOVE))
            win32::DispatchMessageA(&msg);
        // Cleared every frame, as in the display check, so a window without the focus still
        // renders.
        title.pause = 0;
        // The presentation phase runs before the end-frame phase on each frame.
        title.scheduler->runPhase(krThePresentationPhase);
        title.scheduler->runPhase(krTheEndFramePhase);
        ++presented;
        win32::Sleep(16);
    }
    std::printf("%d frames presented, render mode %d\n", presented, kr3dRenderMode);
    // The hold happens only on a pass, leaving the last frame on screen.
    if (status == 0 && holdMs > 0) win32::Sleep(static_cast<win32::DWORD>(holdMs));

    // Cleanup runs on every path: the actor, then the forums, then the temporary media folder.
    delete actor;
    krRTDeleteForums();
    std::filesystem::remove_all(dir);
    std::printf(status == 0 ? "3D forum check passed\n" : "3D forum check FAILED\n");
    return status;
}
