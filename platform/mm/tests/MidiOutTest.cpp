/*
 * Tests of the MIDI output functions against recording devices that the tests register themselves.
 * RemoveDevices clears the device list. Each device keeps its short messages with their virtual
 * times, and it keeps a journal of the other calls made on it. FailShortMessages makes a set
 * number of sends fail.
 */
#include "platform/mm/MidiOut.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/backend/HeadlessBackend.h"

using namespace win32;

TEST(MidiOut, NoDeviceExistsUntilARecordingDeviceIsAdded)
{
    // With no devices left, device id 0 is invalid for every call.
    platform::midi::RemoveDevices();
    EXPECT_EQ(midiOutGetNumDevs(), 0u);
    HMIDIOUT handle = nullptr;
    EXPECT_EQ(midiOutOpen(&handle, 0, 0, 0, 0), MMSYSERR_BADDEVICEID);
    MIDIOUTCAPSA caps{};
    EXPECT_EQ(midiOutGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
}

TEST(MidiOut, ARecordingDeviceKeepsWhatItIsSent)
{
    platform::headless::Reset();
    platform::headless::SetClockStep(0);
    platform::midi::RemoveDevices();
    // Plain lacks MIDICAPS_VOLUME, so setting its volume is refused further down.
    int plain = platform::midi::AddRecordingDevice({"Plain", 4, 4, 0});
    int id = platform::midi::AddRecordingDevice({"Synth", 24, 32, MIDICAPS_VOLUME});
    ASSERT_EQ(midiOutGetNumDevs(), 2u);
    MIDIOUTCAPSA caps{};
    ASSERT_EQ(midiOutGetDevCapsA(id, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Synth");
    EXPECT_EQ(caps.wVoices, 24);
    EXPECT_EQ(caps.wNotes, 32);
    EXPECT_EQ(caps.dwSupport, MIDICAPS_VOLUME);

    HMIDIOUT handle = nullptr;
    ASSERT_EQ(midiOutOpen(&handle, id, 0, 0, 0), MMSYSERR_NOERROR);
    HMIDIOUT again = nullptr;
    // A device that is already open cannot be opened a second time.
    EXPECT_EQ(midiOutOpen(&again, id, 0, 0, 0), MMSYSERR_ALLOCATED);
    DWORD start = timeGetTime();
    // A note-on for note 0x3C at velocity 0x64; the status byte is the low byte.
    EXPECT_EQ(midiOutShortMsg(handle, 0x643C90), MMSYSERR_NOERROR);
    platform::headless::AdvanceClock(7);
    // Exactly one send fails, and it is not recorded, so the second note-off is the one that shows
    // up as sent[1].
    platform::midi::FailShortMessages(id, MIDIERR_NOTREADY, 1);
    EXPECT_EQ(midiOutShortMsg(handle, 0x3C80), MIDIERR_NOTREADY);
    EXPECT_EQ(midiOutShortMsg(handle, 0x3C80), MMSYSERR_NOERROR);
    // The high word sets the right channel and the low word the left.
    EXPECT_EQ(midiOutSetVolume(handle, 0x80008000), MMSYSERR_NOERROR);
    DWORD volume = 0;
    EXPECT_EQ(midiOutGetVolume(handle, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0x80008000u);
    EXPECT_EQ(midiOutReset(handle), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(handle), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(handle, 0x90), MMSYSERR_INVALHANDLE);

    auto sent = platform::midi::SentMessages(id);
    ASSERT_EQ(sent.size(), 2u);
    // With the clock step at zero, only AdvanceClock(7) separates the two recorded times.
    EXPECT_EQ(sent[0].timeMs - start, 0u);
    EXPECT_EQ(sent[0].message, 0x643C90u);
    EXPECT_EQ(sent[1].timeMs - start, 7u);
    // Short messages go to SentMessages, not to this journal.
    EXPECT_EQ(platform::midi::DeviceJournal(id),
              (std::vector<std::string>{"open", "volume 80008000", "reset", "close"}));

    ASSERT_EQ(midiOutOpen(&handle, plain, 0, 0, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutSetVolume(handle, 0xFFFFFFFF), MMSYSERR_NOTSUPPORTED);
    char text[MAXERRORLENGTH];
    EXPECT_EQ(midiOutGetErrorTextA(MMSYSERR_NOTSUPPORTED, text, sizeof text), MMSYSERR_NOERROR);
    EXPECT_STREQ(text, "The function requested is not supported.");
    // Removing the devices also invalidates handles that are still open.
    platform::midi::RemoveDevices();
    EXPECT_EQ(midiOutClose(handle), MMSYSERR_INVALHANDLE);
    platform::headless::Reset();
}
