/*
 * Drives the DirectInput layer against the headless backend: each test gets a fresh input state
 * and one DirectInput object from SetUp, builds the devices it needs, and feeds input through the
 * backend's queue before reading it back through the device interfaces. The fixture's MakeMouse
 * opens a buffered, acquired system mouse, Motion queues relative movement, and Read drains up to
 * 16 buffered records at once. TearDown releases the mouse and the DirectInput object and then
 * checks that no device is still alive, so a test that creates another device must release it
 * itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/DInput.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"

using namespace win32;
namespace hl = platform::headless;

namespace {

class DInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Backend and input state are cleared, and one PollInput runs, before DirectInput is
        // marked available and created, so nothing queued by an earlier test reaches this one's
        // devices.
        hl::Reset();
        platform::input::Reset();
        platform::PollInput();
        platform::dinput::SetAvailable(true);
        ASSERT_EQ(DirectInputCreateA(nullptr, DIRECTINPUT_VERSION, &di_, nullptr), DI_OK);
    }
    void TearDown() override
    {
        if (mouse_) mouse_->Release();
        di_->Release();
        // Every device a test made must have been released by now; a missing Release shows up here
        // as a nonzero count.
        EXPECT_EQ(platform::dinput::LiveDevices(), 0);
        hl::SetControllers({});
        hl::Reset();
    }
    // The system mouse with a buffer of `size` records, acquired.
    void MakeMouse(DWORD size)
    {
        IDirectInputDeviceA* first = nullptr;
        ASSERT_EQ(di_->CreateDevice(GUID_SysMouse, &first, nullptr), DI_OK);
        // The test keeps the Device2 interface, and the first interface is released at once, so
        // mouse_ holds the only reference TearDown gives back.
        ASSERT_EQ(first->QueryInterface(IID_IDirectInputDevice2A, reinterpret_cast<void**>(&mouse_)), DI_OK);
        first->Release();
        ASSERT_EQ(mouse_->SetDataFormat(&c_dfDIMouse), DI_OK);
        ASSERT_EQ(mouse_->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
        // The buffer size is a device-wide property (DIPH_DEVICE, object 0) and is set before
        // Acquire; it caps how many records GetDeviceData can hold before the oldest are dropped.
        DIPROPDWORD p{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, size};
        ASSERT_EQ(mouse_->SetProperty(DIPROP_BUFFERSIZE, &p.diph), DI_OK);
        ASSERT_EQ(mouse_->Acquire(), DI_OK);
    }
    // A single relative move; the DirectInput mouse turns each nonzero axis into its own record.
    static void Motion(int dx, int dy)
    {
        platform::InputEvent e;
        e.type = platform::InputEvent::Type::MouseMove;
        e.dx = dx;
        e.dy = dy;
        hl::QueueEvent(e);
    }
    HRESULT Read(std::vector<DIDEVICEOBJECTDATA>& out)
    {
        DIDEVICEOBJECTDATA data[16];
        DWORD n = 16;
        // n goes in as the room in data (16) and comes back as the number of records written.
        const HRESULT hr = mouse_->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &n, 0);
        // The records are copied even when hr is an error or an overflow notice, so callers can
        // check both the code and what was delivered.
        out.assign(data, data + n);
        return hr;
    }

    IDirectInputA* di_ = nullptr;
    IDirectInputDevice2A* mouse_ = nullptr;
};

TEST_F(DInputTest, MotionGivesOneRecordPerAxisInOrder)
{
    MakeMouse(16);
    // Motion(0, 5) and Motion(-7, 0) each have one zero axis, and a zero axis makes no record. The
    // five records are therefore X 3, Y -2, Y 5, X -7 and the button, in the order queued.
    Motion(3, -2);
    Motion(0, 5);
    Motion(-7, 0);
    // Button index 1 lands at DIMOFS_BUTTON1, with 0x80 as the pressed value.
    hl::QueueMouseButton(1, true);
    std::vector<DIDEVICEOBJECTDATA> r;
    ASSERT_EQ(Read(r), DI_OK);
    ASSERT_EQ(r.size(), 5u);
    const DWORD ofs[] = {DIMOFS_X, DIMOFS_Y, DIMOFS_Y, DIMOFS_X, DIMOFS_BUTTON1};
    const LONG val[] = {3, -2, 5, -7, 0x80};
    for (std::size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].dwOfs, ofs[i]) << i;
        EXPECT_EQ(LONG(r[i].dwData), val[i]) << i;
        if (i) {
            EXPECT_GT(r[i].dwSequence, r[i - 1].dwSequence);
        }
    }
    // A second read finds the buffer already drained and returns no records.
    ASSERT_EQ(Read(r), DI_OK);
    EXPECT_TRUE(r.empty());
}

TEST_F(DInputTest, FullBufferDropsTheOldestAndSaysSo)
{
    // With room for two records, the third motion pushes out the first (dx 1). The read then gets
    // dx 2 and dx 3 and DI_BUFFEROVERFLOW once; the next read is back to DI_OK.
    MakeMouse(2);
    Motion(1, 0);
    Motion(2, 0);
    Motion(3, 0);
    std::vector<DIDEVICEOBJECTDATA> r;
    EXPECT_EQ(Read(r), DI_BUFFEROVERFLOW);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(LONG(r[0].dwData), 2);
    EXPECT_EQ(Read(r), DI_OK);
}

TEST_F(DInputTest, LostDeviceAnswersInputLostUntilAcquiredAgain)
{
    MakeMouse(16);
    Motion(4, 4);
    // The record for (4, 4) queued before the loss is not delivered after the device is acquired
    // again. Only the single post-acquire motion is read below.
    platform::dinput::LoseDevices();
    Motion(9, 9);  // not seen: the device is not acquired
    std::vector<DIDEVICEOBJECTDATA> r;
    EXPECT_EQ(mouse_->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(Read(r), DIERR_INPUTLOST);
    // The lost state lasts across calls until Acquire; reading does not clear it.
    EXPECT_EQ(Read(r), DIERR_INPUTLOST);
    ASSERT_EQ(mouse_->Acquire(), DI_OK);
    // Acquiring an already acquired device succeeds without effect.
    EXPECT_EQ(mouse_->Acquire(), DI_NOEFFECT);
    Motion(1, 0);
    ASSERT_EQ(Read(r), DI_OK);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(LONG(r[0].dwData), 1);
}

TEST_F(DInputTest, CreationAndDeviceKinds)
{
    IDirectInputA* other = nullptr;
    // A version above the supported one is refused as a beta version and one below it as too old;
    // other stays null for the next check.
    EXPECT_EQ(DirectInputCreateA(nullptr, 0x0700, &other, nullptr), DIERR_BETADIRECTINPUTVERSION);
    EXPECT_EQ(DirectInputCreateA(nullptr, 0x0200, &other, nullptr), DIERR_OLDDIRECTINPUTVERSION);
    platform::dinput::SetAvailable(false);
    EXPECT_TRUE(FAILED(DirectInputCreateA(nullptr, DIRECTINPUT_VERSION, &other, nullptr)));
    EXPECT_EQ(other, nullptr);
    platform::dinput::SetAvailable(true);

    IDirectInputDeviceA* dev = nullptr;
    // With no controller attached the joystick GUID has no device behind it.
    EXPECT_EQ(di_->CreateDevice(GUID_Joystick, &dev, nullptr), DIERR_DEVICENOTREG);
    platform::ControllerState pad;
    pad.axes[0] = 32767;
    pad.axes[1] = -32768;
    pad.buttons = 0x3;
    hl::SetControllers({pad});
    ASSERT_EQ(di_->CreateDevice(GUID_Joystick, &dev, nullptr), DI_OK);
    DIDEVICEINSTANCEA info;
    ASSERT_EQ(dev->GetDeviceInfo(&info), DI_OK);
    EXPECT_EQ(GET_DIDEVICE_TYPE(info.dwDevType), DIDEVTYPE_JOYSTICK);
    EXPECT_EQ(dev->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
    ASSERT_EQ(dev->SetDataFormat(&c_dfDIJoystick), DI_OK);
    // With the range set to -320..320, the controller's full axis extents 32767 and -32768 come
    // back as 320 and -320.
    DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, -320, 320};
    ASSERT_EQ(dev->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    DIJOYSTATE js;
    // Reading state before Acquire is refused, not answered with zeros.
    EXPECT_EQ(dev->GetDeviceState(sizeof js, &js), DIERR_NOTACQUIRED);
    ASSERT_EQ(dev->Acquire(), DI_OK);
    ASSERT_EQ(dev->GetDeviceState(sizeof js, &js), DI_OK);
    EXPECT_EQ(js.lX, 320);
    EXPECT_EQ(js.lY, -320);
    // Button bits map to rgbButtons by index: buttons 0x3 sets bits 0 and 1, so index 1 reads 0x80
    // and index 2 reads 0.
    EXPECT_EQ(js.rgbButtons[1], 0x80);
    EXPECT_EQ(js.rgbButtons[2], 0);
    dev->Release();

    ASSERT_EQ(di_->CreateDevice(GUID_SysKeyboard, &dev, nullptr), DI_OK);
    ASSERT_EQ(dev->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(dev->Acquire(), DI_OK);
    hl::QueueKey('A', true);
    BYTE keys[256];
    // The key queued just before is visible to GetDeviceState without a message pump, at index 'A'
    // of the 256-byte table.
    ASSERT_EQ(dev->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys['A'], 0x80);
    EXPECT_EQ(keys['B'], 0);
    dev->Release();
}

TEST_F(DInputTest, NoEffectIsEverEnumerated)
{
    MakeMouse(16);
    int calls = 0;
    // The callback counts its invocations through ref; zero calls means the mouse reports no
    // created effects.
    auto cb = [](IDirectInputEffect*, void* ref) -> BOOL {
        ++*static_cast<int*>(ref);
        return DIENUM_CONTINUE;
    };
    EXPECT_EQ(mouse_->EnumCreatedEffectObjects(cb, &calls, 0), DI_OK);
    EXPECT_EQ(calls, 0);
}

}  // namespace
