// The CD audio device's music folder: the input is a whole track file
// (anything libsndfile may be handed). Opening, playing it through the
// simulated mixer and letting the range run out must never crash, and a
// play either succeeds or answers an MCI error.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/mm/Mci.h"
#include "platform/mm/SoundMixer.h"

namespace {

const std::string& Folder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/qelcdfuzzXXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace win32;
    const std::string file = Folder() + "/track01.wav";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    platform::SetSoundOutput(platform::SoundOutput::Simulated);
    platform::cdaudio::Reset();
    platform::cdaudio::SetCdMusicFolder(Folder());
    MCI_OPEN_PARMSA open;
    open.lpstrDeviceType = reinterpret_cast<LPCSTR>(std::uintptr_t(MCI_DEVTYPE_CD_AUDIO));
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, DWORD_PTR(&open)) != 0)
        fuzz::Broken("open failed");
    MCI_SET_PARMS set;
    set.dwTimeFormat = MCI_FORMAT_TMSF;
    mciSendCommandA(open.wDeviceID, MCI_SET, MCI_SET_TIME_FORMAT, DWORD_PTR(&set));
    MCI_PLAY_PARMS play;
    play.dwFrom = MCI_MAKE_TMSF(1, 0, 0, 0);
    play.dwTo = MCI_MAKE_TMSF(2, 0, 0, 0);
    const MCIERROR error = mciSendCommandA(open.wDeviceID, MCI_PLAY, MCI_FROM | MCI_TO, DWORD_PTR(&play));
    if (error != 0 && error != MCIERR_DEVICE_NOT_READY) fuzz::Broken("unexpected play error");
    if (error == 0 && platform::cdaudio::State().tracks != 1) fuzz::Broken("a playing disc without its track");
    platform::headless::AdvanceClock(5);
    platform::cdaudio::Update();
    mciSendCommandA(open.wDeviceID, MCI_CLOSE, 0, 0);
    platform::cdaudio::Reset();
    ::unlink(file.c_str());
    return 0;
}
