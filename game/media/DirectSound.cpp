/*
 * Wraps one DirectSound device for a single positioned sound. The constructor creates the device,
 * a looping 16-bit stereo 44.1 kHz primary buffer and its 3D listener. Open maps a WAVE file,
 * checks it with ParseWaveResource and copies its samples into a static 3D secondary buffer. Play,
 * Resume, Pause and Stop drive that buffer and keep looping and done_playing in step. Before each
 * play, a lost buffer is restored and refilled from the remembered file name. Close releases every
 * interface in the reverse order of its creation.
 */
#include "game/media/DirectSound.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "engine/core/VxDiag.h"
#include "engine/core/VxSwap.h"
#include "framework/KrTrace.h"
#include "game/base/QVStatus.h"
#include "platform/FileSystem.h"
#include "platform/Resources.h"
#include "platform/Window.h"

using namespace win32;

namespace {

// The status line takes the text while it is up or while a recorder reads
// it; otherwise the text is an engine warning.
void ShowOrWarn(const char* text)
{
    if (Status.GetTextItem() != nullptr || Status.Recording())
        Status.Print("%s", text);
    else
        VxWarning("%s", text);
}

constexpr DWORD kPrimaryFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;  // 0x11
constexpr DWORD kFileBufferFlags = DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY |
                                   DSBCAPS_CTRLVOLUME | DSBCAPS_STICKYFOCUS | DSBCAPS_MUTE3DATMAXDISTANCE;
static_assert(kFileBufferFlags == 0x240BA);

// Compares a four-byte chunk id; the caller must make sure that four bytes exist at p.
bool Is(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

template <typename T>
void ReleaseAndClear(T*& object)
{
    // Clearing after the release makes Close repeatable: the destructor's Close after an explicit
    // one finds only nulls.
    if (object != nullptr) object->Release();
    object = nullptr;
}

// The files said to be unreadable so far.
std::set<std::string>& Said()
{
    // Built on first use and kept for the process, keyed by file name, so each name is reported
    // once until ForgetReported.
    static std::set<std::string> said;
    return said;
}

}  // namespace

void SoundStatusPrint(const char* format, ...)
{
    // vsnprintf truncates longer text to 255 characters plus the terminator.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ShowOrWarn(text);
}

DirectSound::DirectSound()
{
    // With no device, Open refuses at its first check, so this object never loads a sound.
    if (FAILED(DirectSoundCreate(nullptr, &lpDs, nullptr))) {
        krTrace("Failed to create direct sound.\n");
        lpDs = nullptr;
        return;
    }
    // Here the device exists but the primary buffer does not; Open checks both pointers and still
    // refuses.
    if (FAILED(lpDs->SetCooperativeLevel(GetActiveWindow(), DSSCL_PRIORITY))) {
        krTrace("Failed to set cooperative level.\n");
        return;
    }
    DSBUFFERDESC description;
    description.dwSize = 20;
    description.dwFlags = kPrimaryFlags;
    if (FAILED(lpDs->CreateSoundBuffer(&description, &lpDsb, nullptr))) {
        krTrace("Could not create primary buffer.\n");
        lpDsb = nullptr;
        return;
    }
    // Two 16-bit channels give a 4-byte frame, and 44100 frames a second give 176400 bytes a
    // second; SetFormat's result is not checked.
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 44100 * 4;
    lpDsb->SetFormat(&format);
    lpDsb->Play(0, 0, DSBPLAY_LOOPING);
    // Without a listener, Open skips the Doppler and rolloff settings and the listener setters do
    // nothing.
    if (FAILED(lpDsb->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&lp3DListener)))) {
        krTrace("Could not get listener interface.\n");
        lp3DListener = nullptr;
    }
}

DirectSound::~DirectSound()
{
    Close();
    std::free(pReverb);
}

void DirectSound::Close()
{
    ReleaseAndClear(My3DSound.buffer3D);
    ReleaseAndClear(My3DSound.buffer);
    ReleaseAndClear(lp3DListener);
    ReleaseAndClear(lpDsb);
    ReleaseAndClear(lpDs);
}

bool DirectSound::ParseWaveResource(const std::uint8_t* image, std::size_t size, WAVEFORMATEX* format,
                                    const std::uint8_t** samples, DWORD* length)
{
    // Twelve bytes hold "RIFF", the RIFF size (never read) and "WAVE"; chunks start at offset 12.
    if (image == nullptr || size < 12 || !Is(image, "RIFF") || !Is(image + 8, "WAVE")) return false;
    bool haveFormat = false;
    bool haveData = false;
    WAVEFORMATEX f;
    const std::uint8_t* data = nullptr;
    std::size_t dataLength = 0;
    std::size_t pos = 12;
    // The loop stops once both chunks are found or fewer than 8 bytes remain for a chunk header.
    // Later "fmt " or "data" chunks are skipped like any others.
    while ((!haveFormat || !haveData) && size - pos >= 8) {
        const std::uint8_t* chunk = image + pos;
        const std::size_t declared = VxReadLe32(chunk + 4);
        const std::size_t body = pos + 8;
        const std::size_t available = size - body;
        if (!haveFormat && Is(chunk, "fmt ")) {
            // At least 14 bytes are needed to reach nBlockAlign, and the whole chunk must lie
            // inside the image.
            if (declared < 14 || declared > available) return false;
            const std::uint8_t* p = image + body;
            f.wFormatTag = VxReadLe16(p);
            f.nChannels = VxReadLe16(p + 2);
            f.nSamplesPerSec = VxReadLe32(p + 4);
            f.nAvgBytesPerSec = VxReadLe32(p + 8);
            // For example, a 14-byte format with block alignment 4 and two channels yields 4*8/2 =
            // 16 bits per sample below.
            f.nBlockAlign = VxReadLe16(p + 12);
            // A 14-byte format has no sample size: the block alignment tells it.
            f.wBitsPerSample = declared >= 16 ? VxReadLe16(p + 14)
                                              : static_cast<WORD>(f.nChannels ? f.nBlockAlign * 8 / f.nChannels : 0);
            haveFormat = true;
        } else if (!haveData && Is(chunk, "data")) {
            data = image + body;
            // A "data" chunk that declares 1000 bytes with only 600 left in the image keeps 600.
            dataLength = declared < available ? declared : available;
            haveData = true;
        }
        if (declared >= available) break;  // the chunk runs to (or past) the end
        // Chunks are padded to an even size, so a 7-byte chunk moves the position by 8 + 7 + 1.
        pos = body + declared + (declared & 1);
        if (pos > size) break;
    }
    if (!haveFormat || !haveData) return false;
    if (f.wFormatTag != WAVE_FORMAT_PCM || f.nChannels < 1 || f.nChannels > 2) return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
    if (f.nSamplesPerSec < 100 || f.nSamplesPerSec > 200000) return false;
    // Block alignment and byte rate are rebuilt from the checked fields so that inconsistent
    // header values never reach DirectSound. For example, stereo 16-bit at 22050 Hz gives 4 and
    // 88200.
    f.nBlockAlign = static_cast<WORD>(f.nChannels * f.wBitsPerSample / 8);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    f.cbSize = 0;
    // The data is trimmed to whole frames: 1001 bytes with alignment 4 become 1000.
    dataLength -= dataLength % f.nBlockAlign;
    if (dataLength == 0 || dataLength > 0x0FFFFFFF) return false;
    *format = f;
    *samples = data;
    *length = static_cast<DWORD>(dataLength);
    return true;
}

// A sound whose file is missing or unreadable is said once, naming the
// file, and plays nothing; the game goes on (a failure would end it for
// a missing door sound).
bool DirectSound::ReportUnreadable(const char* fileName)
{
    // insert reports false for a name already stored, so a repeat says nothing and returns false.
    // Null names share one entry with the empty name.
    if (!Said().insert(fileName != nullptr ? fileName : "").second) return false;
    SoundStatusPrint("Error opening file %s.", fileName);
    VxWarning("Error opening file %s.", fileName);
    return true;
}

void DirectSound::ForgetReported() { Said().clear(); }

bool DirectSound::FillSoundBuffer(IDirectSoundBuffer* buffer, const std::uint8_t* samples, DWORD length)
{
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0;
    DWORD secondBytes = 0;
    // The lock covers offsets 0 to length. When DirectSound splits it, the second region continues
    // in samples where the first region ended.
    if (FAILED(buffer->Lock(0, length, &first, &firstBytes, &second, &secondBytes, 0))) return false;
    std::memcpy(first, samples, firstBytes);
    if (second != nullptr) std::memcpy(second, samples + firstBytes, secondBytes);
    buffer->Unlock(first, firstBytes, second, secondBytes);
    return true;
}

bool DirectSound::Load3DSoundBuffer(const char* fileName)
{
    // The samples point into the mapped file, so the buffer is filled before the file is closed
    // below.
    platform::MappedFile file;
    if (!file.Open(fileName)) {
        ReportUnreadable(fileName);
        return false;
    }
    WAVEFORMATEX format;
    const std::uint8_t* samples = nullptr;
    DWORD length = 0;
    if (!ParseWaveResource(file.data(), file.size(), &format, &samples, &length)) {
        ReportUnreadable(fileName);
        return false;
    }
    DSBUFFERDESC description;
    description.dwSize = 20;
    description.dwFlags = kFileBufferFlags;
    description.dwBufferBytes = length;
    description.lpwfxFormat = &format;
    // The buffer's size and format come from the parsed file.
    if (SUCCEEDED(lpDs->CreateSoundBuffer(&description, &My3DSound.buffer, nullptr))) {
        FillSoundBuffer(My3DSound.buffer, samples, length);
        if (FAILED(My3DSound.buffer->QueryInterface(IID_IDirectSound3DBuffer,
                                                    reinterpret_cast<void**>(&My3DSound.buffer3D)))) {
            My3DSound.buffer3D = nullptr;
        }
    } else {
        My3DSound.buffer = nullptr;
    }
    file.Close();
    // A missing buffer or 3D interface shows a message box and destroys the active window, unlike
    // an unreadable file, which is only reported.
    if (My3DSound.buffer == nullptr || My3DSound.buffer3D == nullptr) {
        SoundStatusPrint("3D Buffer creation failed.");
        HWND window = GetActiveWindow();
        MessageBoxA(window, "3D Buffer creation failed.", "Error", MB_OK);
        if (window != nullptr) DestroyWindow(window);
        return false;
    }
    return true;
}

bool DirectSound::Open(const char* fileName, enQVSndMode)
{
    if (lpDs == nullptr || lpDsb == nullptr) return false;
    // A second Open on the same object releases the previous sound first.
    if (My3DSound.buffer != nullptr) {
        ReleaseAndClear(My3DSound.buffer3D);
        ReleaseAndClear(My3DSound.buffer);
    }
    // The name is kept so that ReloadSoundBuffer can read the file again after the buffer is lost.
    fileName_ = fileName != nullptr ? fileName : "";
    if (!Load3DSoundBuffer(fileName_.c_str())) return false;
    // These are listener-wide settings, so they are applied again on each Open.
    if (lp3DListener != nullptr) {
        lp3DListener->SetDopplerFactor(0.0f, DS3D_IMMEDIATE);
        lp3DListener->SetRolloffFactor(2.0f, DS3D_IMMEDIATE);
    }
    // buffer3D is set here, because Load3DSoundBuffer returns true only when both interfaces
    // exist.
    My3DSound.buffer3D->SetMinDistance(15.0f, DS3D_IMMEDIATE);
    My3DSound.buffer3D->SetMaxDistance(300.0f, DS3D_IMMEDIATE);
    return true;
}

bool DirectSound::ReloadSoundBuffer()
{
    if (My3DSound.buffer == nullptr) return false;
    DWORD status = 0;
    // A failed status query or a buffer that is not lost counts as ready, and play goes on with
    // the current contents.
    if (FAILED(My3DSound.buffer->GetStatus(&status)) || !(status & DSBSTATUS_BUFFERLOST)) return true;
    if (FAILED(My3DSound.buffer->Restore())) return false;
    platform::MappedFile file;
    WAVEFORMATEX format;
    const std::uint8_t* samples = nullptr;
    DWORD length = 0;
    if (!file.Open(fileName_) || !ParseWaveResource(file.data(), file.size(), &format, &samples, &length)) {
        return false;
    }
    return FillSoundBuffer(My3DSound.buffer, samples, length);
}

void DirectSound::Set3DMode(enQVSndMode mode)
{
    if (My3DSound.buffer3D == nullptr) return;
    // Only QV_SND_MODE_2D disables 3D processing; any other mode places the sound.
    My3DSound.buffer3D->SetMode(mode == QV_SND_MODE_2D ? DS3DMODE_DISABLE : DS3DMODE_NORMAL, DS3D_IMMEDIATE);
}

void DirectSound::Play(enQVSoundCmd command)
{
    // Other commands are ignored. Only LOOP sets looping; PLAY_ONCE and RESTART both play without
    // it.
    if (command != QV_SND_CMD_PLAY_ONCE && command != QV_SND_CMD_RESTART && command != QV_SND_CMD_LOOP) return;
    // done_playing is cleared even when no play follows; only IsDone sets it again.
    done_playing = 0;
    looping = command == QV_SND_CMD_LOOP ? 1 : 0;
    if (My3DSound.buffer == nullptr || !ReloadSoundBuffer()) return;
    My3DSound.buffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0);
}

void DirectSound::Pause()
{
    // Pause keeps the play position, whereas Stop rewinds to 0 first; both clear looping.
    if (My3DSound.buffer != nullptr) My3DSound.buffer->Stop();
    done_playing = 1;
    looping = 0;
}

void DirectSound::Stop()
{
    if (My3DSound.buffer != nullptr) {
        My3DSound.buffer->SetCurrentPosition(0);
        My3DSound.buffer->Stop();
    }
    done_playing = 1;
    looping = 0;
}

void DirectSound::Resume()
{
    done_playing = 0;
    // Resume uses the looping flag that the last Play, Pause or Stop left.
    if (My3DSound.buffer == nullptr || !ReloadSoundBuffer()) return;
    My3DSound.buffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0);
}

bool DirectSound::IsDone()
{
    DWORD status = 0;
    // No buffer, a failed status query or a buffer that is not playing all count as done.
    if (My3DSound.buffer == nullptr || FAILED(My3DSound.buffer->GetStatus(&status)) || !(status & DSBSTATUS_PLAYING)) {
        done_playing = 1;
        return true;
    }
    return false;
}

void DirectSound::SetPosition(float x, float y, float z)
{
    if (My3DSound.buffer3D != nullptr) My3DSound.buffer3D->SetPosition(x, y, z, DS3D_IMMEDIATE);
}

void DirectSound::SetListenerPosition(float x, float y, float z)
{
    // The listener belongs to this object's device, so its position applies to every buffer made
    // from that device.
    if (lp3DListener != nullptr) lp3DListener->SetPosition(x, y, z, DS3D_IMMEDIATE);
}

void DirectSound::SetListenerOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ)
{
    if (lp3DListener != nullptr) {
        lp3DListener->SetOrientation(frontX, frontY, frontZ, topX, topY, topZ, DS3D_IMMEDIATE);
    }
}
