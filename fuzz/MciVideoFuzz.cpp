// The digital-video device: the input is a whole video file. Opening it by
// element name must answer 0 or the invalid-file error, open only what the
// header reader takes, and the device must play (without waiting) and
// close.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/mm/Mci.h"
#include "platform/mm/MciVideo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace win32;
    fuzz::ScratchFolder("mci_video");
    const std::string file = fuzz::ScratchPath("clip.avi");
    fuzz::WriteFile(file, data, size);
    platform::mcivideo::Reset();
    std::uint32_t length = 0;
    const bool header = platform::mcivideo::ClipLengthMs(data, size, &length);
    if (header && length > platform::mcivideo::MaxClipMs) fuzz::Broken("a clip longer than the limit");
    MCI_OPEN_PARMSA open;
    open.lpstrElementName = file.c_str();
    const MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, DWORD_PTR(&open));
    if (error != 0 && error != MCIERR_INVALID_FILE) fuzz::Broken("unexpected open error");
    if (error == 0 && !header) fuzz::Broken("the device opened what the header reader refuses");
    if (error == 0) {
        MCI_PLAY_PARMS play;
        if (mciSendCommandA(open.wDeviceID, MCI_PLAY, 0, DWORD_PTR(&play)) != 0) fuzz::Broken("play failed");
        if (mciSendCommandA(open.wDeviceID, MCI_CLOSE, MCI_WAIT, 0) != 0) fuzz::Broken("close failed");
    }
    platform::mcivideo::Reset();
    return 0;
}
