// The player's camera step: the social bar and the purse, the panels and
// the carousel that are done, and the camera placed at the player's eyes;
// with the mouse movement the player takes from the input reader.
#include "game/creatures/FollowCam.h"

#include <algorithm>

#include "framework/forum3d/Kr3dSceneMedia.h"
#include "framework/steer/KrMass.h"
#include "game/base/QVCallJournal.h"
#include "game/media/QVDirectInput.h"
#include "game/ui/Rorivire.h"

void FollowCam::UpdateCursorPosition(long dx, long dy)
{
    QVCallJournal::Write("FollowCam::UpdateCursorPosition %ld %ld", dx, dy);
    mouseDx = QVDirectInput::ViewX(dx);
    mouseDy = QVDirectInput::ViewY(dy);
}

void FollowCam::ForgetMouseMotion()
{
    mouseDx = mouseDy = 0;
    mouseDxCarried = 0.0f;
}

void FollowCam::TakeMouseMotion()
{
    const QVDirectInput& reader = processDirectInput;
    if (reader.motionDiscards != mouseDiscardsTaken) {
        mouseDiscardsTaken = reader.motionDiscards;
        ForgetMouseMotion();
    }
    if (reader.motionReads != mouseReadsTaken) {
        mouseReadsTaken = reader.motionReads;
        UpdateCursorPosition(reader.motionX, reader.motionY);
    }
}

void FollowCam::GetCamera(KrVector3& cameraPosition, KrVector3& viewDirection) const
{
    cameraPosition = position;
    orientation.rotateVector(KrVector3{0.0f, 0.0f, -1.0f}, viewDirection);
}

void FollowCam::SetDelegateValues(void* player) { static_cast<FollowCam*>(player)->update(); }

void FollowCam::update()
{
    TransferSocial = std::clamp(TransferSocial, 0.0f, 100.0f);
    SetSocialBarPercent(TransferSocial / 100.0f);
    SetMoneyPurseAmount();
    UpdatePanel(RightClickRorivire);
    UpdatePanel(EscRorivire);
    // A carousel is deleted once it has finished: it stays open over
    // several passes.
    if (Inventory != nullptr && Inventory->IsFinished()) {
        const char* selected = Inventory->CurrentlySelected();
        InventoryItemLastSelected = Word(selected != nullptr ? selected : "");
        delete Inventory;
        Inventory = nullptr;
    }
    // The look to the left dies away.
    ActualLeftLooking /= 3.0f;
    PlaceCamera();
}

void FollowCam::PlaceCamera()
{
    if (forum == nullptr) return;
    KrVector3 eye = position;
    eye.y += EyeHeight - actualDucking;
    // The eye's height is along the vehicle's own up axis.
    SimpleMass::setLocalUp(eye, SimpleMass::localUp(eye));
    KrRotation look;
    look.setValue(KrVector3{1.0f, 0.0f, 0.0f}, ActualUpLooking);
    look.multLeft(orientation);
    kr3dSetRotation(forum, look);
    kr3dSetPosition(forum, eye);
    kr3dSetCameraHither(forum, nearClipping);
    kr3dSetCameraYon(forum, farClipping);
}

void FollowCam::UpdatePanel(Rorivire*& panel)
{
    if (panel != nullptr && panel->Update()) DeletePanel(panel);
}
