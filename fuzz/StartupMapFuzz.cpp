// The start-up map: the input is written as "startup.map" in the harness's
// folder and read whole. Every record must exist afterwards, its texts
// terminated inside their fields, the level count within the table, the
// colour flags 0 or 1 and reconciled, and every level findable by its name.
// Then the values go where the game sends them: the display size is widened
// by the window frame, and the field of view is given to a 3D forum's
// camera.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/objdb/VxObjDb.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "fuzz/FuzzSupport.h"
#include "game/base/QVstartMap.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

bool Terminated(const char* field, std::size_t size) { return std::memchr(field, '\0', size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::PrivateSettings("startup_map");
    const std::string path = fuzz::ScratchPath("startup.map");
    fuzz::WriteFile(path, data, size);

    QVstartMap map;
    map.Read(path.c_str());
    platform::headless::ClearMessageBoxes();

    const QVsUpColor* color = map.GetStartupColor();
    if (color->Bilinear > 1 || color->MipMapping > 1 || color->TriLinear > 1)
        fuzz::Broken("a colour flag is not 0 or 1");
    if (color->MipMapping ? color->Bilinear : color->TriLinear) fuzz::Broken("colour flags not reconciled");

    const QVsUpDisplay* display = map.GetStartupDisplay();
    if (!Terminated(display->Path, sizeof display->Path) || !Terminated(display->Device, sizeof display->Device) ||
        !Terminated(display->ScreenMode, sizeof display->ScreenMode))
        fuzz::Broken("a display text runs past its field");

    const QVsUpSceneMgr* levels = map.GetStartupSceneMgr();
    if (levels->numMapFiles < 0 || levels->numMapFiles > QVsUpSceneMgr::MaxMapFiles)
        fuzz::Broken("level count outside the table");
    for (int i = 0; i < QVsUpSceneMgr::MaxMapFiles; ++i) {
        const char* slot = levels->mapFiles[i];
        if (!Terminated(slot, QVsUpSceneMgr::NameSize)) fuzz::Broken("a level name runs past its slot");
        if (i >= levels->numMapFiles) {
            if (std::strcmp(slot, " ") != 0) fuzz::Broken("an unused slot was written");
            continue;
        }
        if (*slot == '\0') fuzz::Broken("an empty level name");
        std::string stem(slot, std::strcspn(slot, "."));
        int found = levels->LevelNumberFromName(stem.c_str());
        if (found < 1 || found > i + 1) fuzz::Broken("a level is not found by its name");
    }

    const QVsUpFollowCam* cam = map.GetStartupFollowCam();
    if (cam->StartPosition.x != cam->StartPosX || cam->UpVector.y != cam->UpY) fuzz::Broken("camera vectors not built");

    win32::RECT outer{0, 0, display->Width, display->Height};
    win32::AdjustWindowRect(&outer, win32::WS_OVERLAPPEDWINDOW, win32::FALSE);
    fuzz::QuietDiagnostics();
    if (VxBegin() != VX_OK) fuzz::Broken("engine begin failed");
    {
        Kr3dForum forum;
        kr3dSetCameraFieldOfView(&forum, cam->FieldOfView);
    }
    VxEnd();
    return 0;
}
