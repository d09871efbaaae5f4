/*
 * Implements part of DirectSound's COM interfaces on top of the program's SoundMixer.
 * DirectSoundCreate makes a Device bound to the current mixer. After SetCooperativeLevel, the
 * Device hands out one PrimaryBuffer, which also serves as the 3D listener, and SecondaryBuffers
 * that each own one SoundVoice. Buffer memory sits in SharedBytes so a duplicate shares it, and
 * Unlock uploads it again to every voice using it. Listener settings live in one process-wide
 * ListenerState; each change goes through TellMixer, which passes them to the mixer with z negated
 * and places every 3D buffer again.
 */
#include "platform/mm/DSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/ComCounted.h"
#include "platform/mm/SoundMixer.h"

namespace win32 {

// Distinct interface identifiers that the QueryInterface methods below compare against.
const IID IID_IUnknown{0};
const IID IID_IDirectSound{1};
const IID IID_IDirectSoundBuffer{2};
const IID IID_IDirectSound3DBuffer{3};
const IID IID_IDirectSound3DListener{4};

}  // namespace win32

namespace platform {

namespace {

using namespace win32;

// Passed to ComCounted as its template argument; LiveDirectSoundObjects returns it.
int liveObjects = 0;

// DirectSound's single listener, in DirectSound's own frame.
struct ListenerState {
    D3DVECTOR position;
    // Default orientation: facing +z with +y up, in DirectSound's frame; TellMixer negates z for
    // the mixer.
    D3DVECTOR front{0, 0, 1};
    D3DVECTOR top{0, 1, 0};
    D3DVALUE rolloff = DS3D_DEFAULTROLLOFFFACTOR;
    D3DVALUE doppler = DS3D_DEFAULTDOPPLERFACTOR;
    // Lets CreateSoundBuffer tell a mixer about the listener only when the primary buffer belongs
    // to a different mixer.
    SoundMixer* mixer = nullptr;  // the mixer last told about it
};

// Never destroyed, like the buffer list below: buffers released by static
// destructors at exit still find them.
ListenerState& Listener()
{
    static ListenerState* listener = new ListenerState;
    return *listener;
}

// Accepts only plain PCM whose derived fields agree. For 22050 Hz stereo 16-bit, nBlockAlign must
// be 2 × 16 / 8 = 4 and nAvgBytesPerSec 22050 × 4 = 88200. cbSize is not checked; the copies zero
// it.
bool ValidPcm(const WAVEFORMATEX* f)
{
    if (f == nullptr || f->wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f->nChannels < 1 || f->nChannels > 2) return false;
    if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return false;
    if (f->nSamplesPerSec < 100 || f->nSamplesPerSec > 200000) return false;
    if (f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8) return false;
    return f->nAvgBytesPerSec == f->nSamplesPerSec * f->nBlockAlign;
}

class SecondaryBuffer;
// Every live secondary buffer made with DSBCAPS_CTRL3D. Join adds each one, the destructor removes
// it, and TellMixer walks the list.
std::vector<SecondaryBuffer*>& Spatial()
{
    static auto* buffers = new std::vector<SecondaryBuffer*>;
    return *buffers;
}

using Counted = ComCounted<liveObjects>;

// A buffer's memory, shared by the buffer and its duplicates.
struct SharedBytes {
    // The buffer's content. Voices get it only through Upload.
    std::vector<unsigned char> bytes;
    // Each buffer sharing these bytes, each with its own voice; Unlock uploads to all of them.
    std::vector<SecondaryBuffer*> users;
};

class SecondaryBuffer final : public IDirectSoundBuffer, public IDirectSound3DBuffer, private Counted {
public:
    SecondaryBuffer(std::unique_ptr<SoundVoice> voice, const DSBUFFERDESC& d)
        : voice_(std::move(voice)), flags_(d.dwFlags), format_(*d.lpwfxFormat), shared_(std::make_shared<SharedBytes>())
    {
        // No extra format bytes are kept, so cbSize is zeroed.
        format_.cbSize = 0;
        // Filled with silence: unsigned 8-bit PCM centres at 0x80, signed 16-bit at 0.
        shared_->bytes.assign(d.dwBufferBytes, static_cast<unsigned char>(format_.wBitsPerSample == 8 ? 0x80 : 0));
        Join();
    }
    // A duplicate of `original`, on its memory.
    SecondaryBuffer(std::unique_ptr<SoundVoice> voice, const SecondaryBuffer& original)
        : voice_(std::move(voice)),
          flags_(original.flags_),
          format_(original.format_),
          shared_(original.shared_),
          min_(original.min_),
          max_(original.max_),
          mode_(original.mode_),
          position_(original.position_)
    {
        Join();
        // The new voice starts from the current memory. The 3D settings are copied, while volume,
        // pan, frequency and looping start at their defaults.
        voice_->Upload(shared_->bytes.data(), shared_->bytes.size());
    }
    // Leaves both lists. The shared bytes go away with the last shared_ptr holder.
    ~SecondaryBuffer() override
    {
        auto& list = Spatial();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        auto& users = shared_->users;
        users.erase(std::remove(users.begin(), users.end(), this), users.end());
    }

    DWORD Flags() const { return flags_; }
    const WAVEFORMATEX& Format() const { return format_; }
    DWORD Size() const { return static_cast<DWORD>(shared_->bytes.size()); }

    bool Is3D() const { return (flags_ & DSBCAPS_CTRL3D) != 0; }

    // Registers with the shared bytes so Unlock reaches this voice, and in Spatial if 3D, then
    // places the voice for the first time.
    void Join()
    {
        shared_->users.push_back(this);
        if (Is3D()) Spatial().push_back(this);
        Update();
    }

    // Tells the voice where it sounds, with the listener as it is now.
    void Update()
    {
        VoicePlacement p;
        const ListenerState& l = Listener();
        // A buffer without 3D control, or in DS3DMODE_DISABLE, passes p as default-constructed.
        if (Is3D() && mode_ != DS3DMODE_DISABLE) {
            p.spatial = true;
            p.relative = mode_ == DS3DMODE_HEADRELATIVE;
            p.x = position_.x;
            p.y = position_.y;
            // z is negated here, as in TellMixer, so buffer and listener reach the mixer in the
            // same frame.
            p.z = -position_.z;
            p.minDistance = min_;
            p.maxDistance = max_;
            p.rolloff = l.rolloff;
            float dx = position_.x, dy = position_.y, dz = position_.z;
            // In head-relative mode the position is already measured from the listener.
            if (!p.relative) {
                dx -= l.position.x;
                dy -= l.position.y;
                dz -= l.position.z;
            }
            const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            // Muting is judged from the distance at this call, and Update runs again on every
            // buffer or listener change. Example: max 10, listener at the origin, buffer at (6, 8,
            // 1): distance √101 ≈ 10.05 > 10, so muted if DSBCAPS_MUTE3DATMAXDISTANCE is set.
            p.muted = (flags_ & DSBCAPS_MUTE3DATMAXDISTANCE) != 0 && distance > max_;
        }
        voice_->Place(p);
    }

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (out == nullptr) return DSERR_INVALIDPARAM;
        *out = nullptr;
        // The 3D interface is offered only to buffers made with DSBCAPS_CTRL3D. Each successful
        // query adds a reference.
        if (iid == IID_IUnknown || iid == IID_IDirectSoundBuffer) {
            *out = static_cast<IDirectSoundBuffer*>(this);
        } else if (iid == IID_IDirectSound3DBuffer && Is3D()) {
            *out = static_cast<IDirectSound3DBuffer*>(this);
        } else {
            return DSERR_NOINTERFACE;
        }
        Add();
        return DS_OK;
    }
    DWORD AddRef() override { return Add(); }
    DWORD Release() override { return Drop(); }

    HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) override
    {
        // Either pointer may be null but not both; size is checked only when the format itself is
        // wanted.
        if (format == nullptr && written == nullptr) return DSERR_INVALIDPARAM;
        if (written != nullptr) *written = sizeof(WAVEFORMATEX);
        if (format != nullptr) {
            if (size < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
            *format = format_;
        }
        return DS_OK;
    }
    // A secondary buffer's format is fixed at creation.
    HRESULT SetFormat(const WAVEFORMATEX*) override { return DSERR_INVALIDCALL; }
    HRESULT GetStatus(DWORD* status) override
    {
        if (status == nullptr) return DSERR_INVALIDPARAM;
        *status = 0;
        // The looping bit echoes the flag of the last Play.
        if (voice_->Playing()) *status = DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0);
        return DS_OK;
    }
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override
    {
        // Play and write cursors both report the voice's position.
        const DWORD position = voice_->Position();
        if (play != nullptr) *play = position;
        if (write != nullptr) *write = position;
        return DS_OK;
    }
    HRESULT SetCurrentPosition(DWORD position) override
    {
        if (position >= shared_->bytes.size()) return DSERR_INVALIDPARAM;
        voice_->SetPosition(position);
        return DS_OK;
    }
    // Returns pointers into the shared memory, wrapping past the end. With size 1000, offset 800
    // and 300 bytes, the first part is 200 bytes at 800 and the second 100 bytes at 0. Only one
    // lock per buffer at a time, and voices see the writes only on Unlock.
    HRESULT Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second, DWORD* secondBytes,
                 DWORD flags) override
    {
        auto& memory = shared_->bytes;
        const DWORD size = static_cast<DWORD>(memory.size());
        if (first == nullptr || firstBytes == nullptr) return DSERR_INVALIDPARAM;
        // With DSBLOCK_FROMWRITECURSOR, the offset comes from the voice's position.
        if (flags & DSBLOCK_FROMWRITECURSOR) offset = voice_->Position();
        if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
        if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
        if (locked_) return DSERR_INVALIDCALL;
        const DWORD head = std::min(bytes, size - offset);
        *first = memory.data() + offset;
        *firstBytes = head;
        if (second != nullptr) *second = bytes > head ? memory.data() : nullptr;
        if (secondBytes != nullptr) *secondBytes = bytes - head;
        locked_ = true;
        return DS_OK;
    }
    // The pointers passed in are ignored. The whole memory goes to every voice sharing it, so
    // duplicates hear writes made through any of them.
    HRESULT Unlock(void*, DWORD, void*, DWORD) override
    {
        if (!locked_) return DSERR_INVALIDCALL;
        locked_ = false;
        for (SecondaryBuffer* user : shared_->users)
            user->voice_->Upload(shared_->bytes.data(), shared_->bytes.size());
        return DS_OK;
    }
    // Start and priority arguments are ignored; only the looping flag is used.
    HRESULT Play(DWORD, DWORD, DWORD flags) override
    {
        looping_ = (flags & DSBPLAY_LOOPING) != 0;
        voice_->Play(looping_);
        return DS_OK;
    }
    HRESULT Stop() override
    {
        voice_->Stop();
        return DS_OK;
    }
    HRESULT Restore() override { return DS_OK; }

    HRESULT GetVolume(LONG* volume) override
    {
        if (volume == nullptr) return DSERR_INVALIDPARAM;
        if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
        *volume = volume_;
        return DS_OK;
    }
    HRESULT SetVolume(LONG volume) override
    {
        if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        volume_ = volume;
        // Volume and pan always go to the voice together.
        voice_->SetLevels(volume_, pan_);
        return DS_OK;
    }
    HRESULT GetPan(LONG* pan) override
    {
        if (pan == nullptr) return DSERR_INVALIDPARAM;
        if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
        *pan = pan_;
        return DS_OK;
    }
    HRESULT SetPan(LONG pan) override
    {
        if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
        pan_ = pan;
        voice_->SetLevels(volume_, pan_);
        return DS_OK;
    }
    HRESULT GetFrequency(DWORD* frequency) override
    {
        if (frequency == nullptr) return DSERR_INVALIDPARAM;
        if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
        *frequency = frequency_ ? frequency_ : format_.nSamplesPerSec;
        return DS_OK;
    }
    HRESULT SetFrequency(DWORD frequency) override
    {
        if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
        // DSBFREQUENCY_ORIGINAL is accepted outside the range and restores the format's rate.
        if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
            return DSERR_INVALIDPARAM;
        frequency_ = frequency;
        voice_->SetFrequency(frequency ? frequency : format_.nSamplesPerSec);
        return DS_OK;
    }

    // 3D buffer.
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD) override
    {
        // The apply flag is ignored, so every change takes effect at once.
        position_ = {x, y, z};
        Update();
        return DS_OK;
    }
    HRESULT GetPosition(D3DVECTOR* position) override
    {
        if (position == nullptr) return DSERR_INVALIDPARAM;
        *position = position_;
        return DS_OK;
    }
    HRESULT SetMinDistance(D3DVALUE distance, DWORD) override
    {
        // Written as !(distance > 0) so that NaN is rejected as well.
        if (!(distance > 0)) return DSERR_INVALIDPARAM;
        min_ = distance;
        Update();
        return DS_OK;
    }
    HRESULT GetMinDistance(D3DVALUE* distance) override
    {
        if (distance == nullptr) return DSERR_INVALIDPARAM;
        *distance = min_;
        return DS_OK;
    }
    HRESULT SetMaxDistance(D3DVALUE distance, DWORD) override
    {
        if (!(distance > 0)) return DSERR_INVALIDPARAM;
        max_ = distance;
        Update();
        return DS_OK;
    }
    HRESULT GetMaxDistance(D3DVALUE* distance) override
    {
        if (distance == nullptr) return DSERR_INVALIDPARAM;
        *distance = max_;
        return DS_OK;
    }
    HRESULT SetMode(DWORD mode, DWORD) override
    {
        // Accepts the modes up to DS3DMODE_DISABLE.
        if (mode > DS3DMODE_DISABLE) return DSERR_INVALIDPARAM;
        mode_ = mode;
        Update();
        return DS_OK;
    }
    HRESULT GetMode(DWORD* mode) override
    {
        if (mode == nullptr) return DSERR_INVALIDPARAM;
        *mode = mode_;
        return DS_OK;
    }

private:
    // Owned. Each buffer, duplicates included, has its own voice.
    std::unique_ptr<SoundVoice> voice_;
    DWORD flags_;
    WAVEFORMATEX format_;
    std::shared_ptr<SharedBytes> shared_;
    // Kept per buffer, so a duplicate can lock the same memory while this one is locked.
    bool locked_ = false;
    bool looping_ = false;
    D3DVALUE min_ = DS3D_DEFAULTMINDISTANCE;
    D3DVALUE max_ = DS3D_DEFAULTMAXDISTANCE;
    DWORD mode_ = DS3DMODE_NORMAL;
    D3DVECTOR position_;
    LONG volume_ = 0;
    LONG pan_ = 0;
    DWORD frequency_ = DSBFREQUENCY_ORIGINAL;
};

// Records which mixer was told and sends it the listener with every z negated. Then every 3D
// buffer is placed again, since muting at maximum distance depends on the listener's position.
void TellMixer(SoundMixer* mixer)
{
    ListenerState& l = Listener();
    l.mixer = mixer;
    ListenerPlacement p;
    p.position[0] = l.position.x;
    p.position[1] = l.position.y;
    p.position[2] = -l.position.z;
    p.front[0] = l.front.x;
    p.front[1] = l.front.y;
    p.front[2] = -l.front.z;
    p.top[0] = l.top.x;
    p.top[1] = l.top.y;
    p.top[2] = -l.top.z;
    p.rolloff = l.rolloff;
    p.doppler = l.doppler;
    mixer->SetListener(p);
    for (SecondaryBuffer* buffer : Spatial())
        buffer->Update();
}

// The primary buffer, which is also where the listener is reached.
class PrimaryBuffer final : public IDirectSoundBuffer, public IDirectSound3DListener, private Counted {
public:
    explicit PrimaryBuffer(SoundMixer* mixer) : mixer_(mixer)
    {
        // Default format of 22050 Hz, stereo, 8-bit: 2-byte blocks and 44100 bytes a second,
        // consistent with ValidPcm.
        format_.wFormatTag = WAVE_FORMAT_PCM;
        format_.nChannels = 2;
        format_.nSamplesPerSec = 22050;
        format_.wBitsPerSample = 8;
        format_.nBlockAlign = 2;
        format_.nAvgBytesPerSec = 44100;
    }

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (out == nullptr) return DSERR_INVALIDPARAM;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDirectSoundBuffer) {
            *out = static_cast<IDirectSoundBuffer*>(this);
        } else if (iid == IID_IDirectSound3DListener) {
            *out = static_cast<IDirectSound3DListener*>(this);
        } else {
            return DSERR_NOINTERFACE;
        }
        Add();
        return DS_OK;
    }
    DWORD AddRef() override { return Add(); }
    DWORD Release() override { return Drop(); }

    HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) override
    {
        if (format == nullptr && written == nullptr) return DSERR_INVALIDPARAM;
        if (written != nullptr) *written = sizeof(WAVEFORMATEX);
        if (format != nullptr) {
            if (size < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
            *format = format_;
        }
        return DS_OK;
    }
    HRESULT SetFormat(const WAVEFORMATEX* format) override
    {
        if (!ValidPcm(format)) return DSERR_BADFORMAT;
        // Only stored and reported back by GetFormat; the mixer is not told.
        format_ = *format;
        format_.cbSize = 0;
        return DS_OK;
    }
    HRESULT GetStatus(DWORD* status) override
    {
        if (status == nullptr) return DSERR_INVALIDPARAM;
        *status = playing_ ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
        return DS_OK;
    }
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override
    {
        if (play != nullptr) *play = 0;
        if (write != nullptr) *write = 0;
        return DS_OK;
    }
    HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
    // The primary buffer has no memory to lock.
    HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Play(DWORD, DWORD, DWORD flags) override
    {
        // Play requires DSBPLAY_LOOPING.
        if (!(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
        playing_ = true;
        return DS_OK;
    }
    HRESULT Stop() override
    {
        playing_ = false;
        return DS_OK;
    }
    HRESULT Restore() override { return DS_OK; }

    HRESULT GetVolume(LONG* volume) override
    {
        if (volume == nullptr) return DSERR_INVALIDPARAM;
        *volume = volume_;
        return DS_OK;
    }
    HRESULT SetVolume(LONG volume) override
    {
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        volume_ = volume;
        // The primary buffer's volume becomes the mixer's master volume.
        mixer_->SetMasterVolume(volume);
        return DS_OK;
    }
    HRESULT GetPan(LONG*) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT SetPan(LONG) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT GetFrequency(DWORD*) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT SetFrequency(DWORD) override { return DSERR_CONTROLUNAVAIL; }

    // Listener.
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD) override
    {
        // Writes the shared ListenerState, then passes it to the mixer.
        Listener().position = {x, y, z};
        TellMixer(mixer_);
        return DS_OK;
    }
    HRESULT GetPosition(D3DVECTOR* position) override
    {
        if (position == nullptr) return DSERR_INVALIDPARAM;
        *position = Listener().position;
        return DS_OK;
    }
    HRESULT SetOrientation(D3DVALUE fx, D3DVALUE fy, D3DVALUE fz, D3DVALUE tx, D3DVALUE ty, D3DVALUE tz, DWORD) override
    {
        Listener().front = {fx, fy, fz};
        Listener().top = {tx, ty, tz};
        TellMixer(mixer_);
        return DS_OK;
    }
    HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) override
    {
        if (front == nullptr || top == nullptr) return DSERR_INVALIDPARAM;
        *front = Listener().front;
        *top = Listener().top;
        return DS_OK;
    }
    HRESULT SetRolloffFactor(D3DVALUE factor, DWORD) override
    {
        if (!(factor >= 0 && factor <= DS3D_MAXROLLOFFFACTOR)) return DSERR_INVALIDPARAM;
        Listener().rolloff = factor;
        TellMixer(mixer_);
        return DS_OK;
    }
    HRESULT GetRolloffFactor(D3DVALUE* factor) override
    {
        if (factor == nullptr) return DSERR_INVALIDPARAM;
        *factor = Listener().rolloff;
        return DS_OK;
    }
    HRESULT SetDopplerFactor(D3DVALUE factor, DWORD) override
    {
        if (!(factor >= 0 && factor <= DS3D_MAXDOPPLERFACTOR)) return DSERR_INVALIDPARAM;
        Listener().doppler = factor;
        TellMixer(mixer_);
        return DS_OK;
    }
    HRESULT GetDopplerFactor(D3DVALUE* factor) override
    {
        if (factor == nullptr) return DSERR_INVALIDPARAM;
        *factor = Listener().doppler;
        return DS_OK;
    }
    // Nothing is deferred, so there is nothing to commit.
    HRESULT CommitDeferredSettings() override { return DS_OK; }

private:
    // Not owned.
    SoundMixer* mixer_;
    WAVEFORMATEX format_;
    bool playing_ = false;
    LONG volume_ = 0;
};

class Device final : public IDirectSound, private Counted {
public:
    explicit Device(SoundMixer* mixer) : mixer_(mixer) {}
    ~Device() override
    {
        // Drops the reference the Device keeps on its primary buffer.
        if (primary_ != nullptr) primary_->Release();
    }

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (out == nullptr) return DSERR_INVALIDPARAM;
        *out = nullptr;
        if (!(iid == IID_IUnknown || iid == IID_IDirectSound)) return DSERR_NOINTERFACE;
        *out = static_cast<IDirectSound*>(this);
        Add();
        return DS_OK;
    }
    DWORD AddRef() override { return Add(); }
    DWORD Release() override { return Drop(); }

    HRESULT SetCooperativeLevel(HWND, DWORD level) override
    {
        // Any level in range is accepted; it is kept only to show the call was made.
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
        level_ = level;
        return DS_OK;
    }

    HRESULT CreateSoundBuffer(const DSBUFFERDESC* d, IDirectSoundBuffer** out, IUnknown* outer) override
    {
        if (out == nullptr) return DSERR_INVALIDPARAM;
        *out = nullptr;
        if (d == nullptr || outer != nullptr) return DSERR_INVALIDPARAM;
        if (level_ == 0) return DSERR_INVALIDCALL;  // SetCooperativeLevel comes first
        if (d->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            // A primary-buffer description must carry no size and no format.
            if (d->dwBufferBytes != 0 || d->lpwfxFormat != nullptr) return DSERR_INVALIDPARAM;
            // Made once per Device. Each request returns the same object with one more reference.
            if (primary_ == nullptr) primary_ = new (std::nothrow) PrimaryBuffer(mixer_);
            if (primary_ == nullptr) return DSERR_OUTOFMEMORY;
            primary_->AddRef();
            *out = primary_;
            // The listener is sent only when it was last told to a different mixer, or to none.
            if (Listener().mixer != mixer_) TellMixer(mixer_);
            return DS_OK;
        }
        if (!ValidPcm(d->lpwfxFormat)) return DSERR_BADFORMAT;
        // At least one block, and no larger than the fixed limit.
        if (d->dwBufferBytes < d->lpwfxFormat->nBlockAlign || d->dwBufferBytes > 0x0FFFFFFF) {
            return DSERR_INVALIDPARAM;
        }
        SoundFormat format;
        format.channels = d->lpwfxFormat->nChannels;
        format.bitsPerSample = d->lpwfxFormat->wBitsPerSample;
        format.samplesPerSecond = d->lpwfxFormat->nSamplesPerSec;
        std::unique_ptr<SoundVoice> voice =
            mixer_->CreateVoice(format, d->dwBufferBytes, (d->dwFlags & DSBCAPS_CTRL3D) != 0);
        if (voice == nullptr) return DSERR_OUTOFMEMORY;
        SecondaryBuffer* buffer = new (std::nothrow) SecondaryBuffer(std::move(voice), *d);
        if (buffer == nullptr) return DSERR_OUTOFMEMORY;
        *out = buffer;
        return DS_OK;
    }

    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** out) override
    {
        if (out == nullptr) return DSERR_INVALIDPARAM;
        *out = nullptr;
        // The primary buffer cannot be duplicated.
        if (original == nullptr || original == primary_) return DSERR_INVALIDPARAM;
        if (level_ == 0) return DSERR_INVALIDCALL;
        auto* from = static_cast<SecondaryBuffer*>(original);
        SoundFormat format;
        format.channels = from->Format().nChannels;
        format.bitsPerSample = from->Format().wBitsPerSample;
        format.samplesPerSecond = from->Format().nSamplesPerSec;
        // The format, size and 3D flag come from the original, and the new buffer shares its
        // memory.
        std::unique_ptr<SoundVoice> voice =
            mixer_->CreateVoice(format, from->Size(), (from->Flags() & DSBCAPS_CTRL3D) != 0);
        if (voice == nullptr) return DSERR_OUTOFMEMORY;
        SecondaryBuffer* buffer = new (std::nothrow) SecondaryBuffer(std::move(voice), *from);
        if (buffer == nullptr) return DSERR_OUTOFMEMORY;
        *out = buffer;
        return DS_OK;
    }

private:
    SoundMixer* mixer_;
    PrimaryBuffer* primary_ = nullptr;
    DWORD level_ = 0;
};

}  // namespace

int LiveDirectSoundObjects() { return liveObjects; }

}  // namespace platform

namespace win32 {

// Accepts only the default device and no outer object. The Device is bound to whatever mixer is
// current, and DSERR_NODRIVER is returned when there is none.
HRESULT DirectSoundCreate(const GUID* device, IDirectSound** out, IUnknown* outer)
{
    if (out == nullptr) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (device != nullptr || outer != nullptr) return DSERR_INVALIDPARAM;
    platform::SoundMixer* mixer = platform::CurrentSoundMixer();
    if (mixer == nullptr) return DSERR_NODRIVER;
    IDirectSound* object = new (std::nothrow) platform::Device(mixer);
    if (object == nullptr) return DSERR_OUTOFMEMORY;
    *out = object;
    return DS_OK;
}

}  // namespace win32
