/*
 * Plays sound through OpenAL. CreateOpenAlMixer opens the default device and makes a context
 * current, and the AlMixer it returns hands out AlVoice objects, each owning one source and one
 * buffer. A voice holds one whole sound, loaded by Upload. Play, Stop, Position and SetPosition
 * work in frames of that buffer but take and give byte offsets. The file-level deviceOpen flag is
 * set by the mixer's constructor and cleared by its destructor, so voices destroyed after the
 * mixer skip their OpenAL calls.
 */
#include "platform/OpenAlMixer.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <vector>

namespace platform {
namespace {

// Set while the device is open; voices that outlive it (released after
// the mixer closed at exit) no longer call into OpenAL.
bool deviceOpen = false;

// While the source is neither playing nor paused, the start frame is kept in pending_, and it is
// applied right after alSourcePlay.
class AlVoice final : public SoundVoice {
public:
    AlVoice(const SoundFormat& format, bool spatial) : format_(format), spatial_(spatial)
    {
        // Clears any earlier error so the check below reflects only the two Gen calls. When ok_ is
        // false, CreateVoice returns null.
        alGetError();
        alGenSources(1, &source_);
        alGenBuffers(1, &buffer_);
        ok_ = alGetError() == AL_NO_ERROR;
    }
    ~AlVoice() override
    {
        // Once the mixer has closed the device, no OpenAL call is made, and the names are left
        // undeleted.
        if (!deviceOpen) return;
        alSourceStop(source_);
        // Detaches the buffer so the source no longer uses it when it is deleted.
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
        alDeleteBuffers(1, &buffer_);
    }
    bool ok() const { return ok_; }

    // Replaces the voice's whole sound and keeps its play position and playing state. Only whole
    // frames are kept: with a block align of 4, 10 bytes give 2 frames and the last 2 bytes are
    // dropped.
    void Upload(const unsigned char* bytes, std::size_t size) override
    {
        const std::size_t align = format_.BlockAlign();
        const std::size_t frames = size / align;
        // A spatial stereo voice is mixed down to mono, since OpenAL positions only mono buffers.
        const bool downMix = spatial_ && format_.channels == 2;
        const int channels = downMix ? 1 : format_.channels;
        std::vector<unsigned char> data;
        if (downMix) {
            const std::size_t sample = std::size_t(format_.bitsPerSample / 8);
            data.resize(frames * sample);
            for (std::size_t i = 0; i < frames; ++i) {
                const unsigned char* frame = bytes + i * align;
                if (sample == 1) {
                    // 8-bit samples are unsigned, so left 200 and right 100 average to 150.
                    data[i] = static_cast<unsigned char>((frame[0] + frame[1]) / 2);
                } else {
                    // 16-bit samples are signed little-endian. Bytes 00 80 read as -32768, and
                    // -32768 averaged with 32767 gives 0 because the division truncates toward
                    // zero.
                    const int left = static_cast<std::int16_t>(frame[0] | frame[1] << 8);
                    const int right = static_cast<std::int16_t>(frame[2] | frame[3] << 8);
                    const int mixed = (left + right) / 2;
                    data[2 * i] = static_cast<unsigned char>(mixed & 0xFF);
                    data[2 * i + 1] = static_cast<unsigned char>((mixed >> 8) & 0xFF);
                }
            }
        } else {
            data.assign(bytes, bytes + frames * align);
        }
        ALenum alFormat = format_.bitsPerSample == 8 ? (channels == 1 ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8)
                                                     : (channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16);
        // The state and position are read before the stop, because alSourceStop resets both.
        ALint state = AL_INITIAL;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        const std::uint32_t position = Position();
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alBufferData(buffer_, alFormat, data.data(), static_cast<ALsizei>(data.size()),
                     static_cast<ALsizei>(format_.samplesPerSecond));
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
        frames_ = frames;
        // The old byte position becomes a frame index. A position past the end of the new sound
        // restarts at frame 0.
        pending_ = position / format_.BlockAlign();
        if (pending_ >= frames_) pending_ = 0;
        // Only a voice that was playing restarts at once, seeking after play. A paused voice ends
        // up stopped, with pending_ holding its frame.
        if (state == AL_PLAYING) {
            alSourcePlay(source_);
            alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(pending_));
            pending_ = 0;
        }
    }

    // Looping is updated even while the voice plays. Play starts only a voice that has data: a
    // paused source resumes where it paused, and a stopped or new one seeks to pending_ after
    // starting.
    void Play(bool loop) override
    {
        alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        if (State() == AL_PLAYING || frames_ == 0) return;
        const ALint state = State();
        alSourcePlay(source_);
        if (state != AL_PAUSED && pending_ != 0) alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(pending_));
        pending_ = 0;
    }

    // Pauses rather than stops, so the next Play resumes from the same frame.
    void Stop() override
    {
        if (State() == AL_PLAYING) alSourcePause(source_);
    }

    bool Playing() override { return State() == AL_PLAYING; }

    // Returns a byte offset, frames times BlockAlign, so frame 100 of 16-bit stereo is byte 400.
    // The frame comes from the source while playing or paused, and from pending_ otherwise.
    std::uint32_t Position() override
    {
        const ALint state = State();
        if (state != AL_PLAYING && state != AL_PAUSED) return pending_ * format_.BlockAlign();
        ALint offset = 0;
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
        return static_cast<std::uint32_t>(offset) * format_.BlockAlign();
    }

    // Rounds down to a whole frame, and a frame at or past the end becomes 0. On a stopped voice
    // the frame is stored for the next Play.
    void SetPosition(std::uint32_t bytes) override
    {
        std::uint32_t frame = bytes / format_.BlockAlign();
        if (frame >= frames_) frame = 0;
        const ALint state = State();
        if (state == AL_PLAYING || state == AL_PAUSED) {
            alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
        } else {
            pending_ = frame;
        }
    }

    // A non-spatial placement sets rolloff to 0, which turns off distance attenuation. Muting sets
    // the gain to 0 and leaves the source playing.
    void Place(const VoicePlacement& p) override
    {
        alSourcei(source_, AL_SOURCE_RELATIVE, p.relative ? AL_TRUE : AL_FALSE);
        alSource3f(source_, AL_POSITION, p.x, p.y, p.z);
        alSourcef(source_, AL_REFERENCE_DISTANCE, p.minDistance);
        alSourcef(source_, AL_MAX_DISTANCE, p.maxDistance);
        alSourcef(source_, AL_ROLLOFF_FACTOR, p.spatial ? p.rolloff : 0.0f);
        alSourcef(source_, AL_GAIN, p.muted ? 0.0f : 1.0f);
    }

private:
    ALint State()
    {
        ALint state = AL_INITIAL;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        return state;
    }

    SoundFormat format_;
    bool spatial_;
    bool ok_ = false;
    ALuint source_ = 0;
    ALuint buffer_ = 0;
    std::size_t frames_ = 0;
    std::uint32_t pending_ = 0;  // frame to start from on the next play from a stop
};

// Owns the device and context it is given and releases them in its destructor.
class AlMixer final : public SoundMixer {
public:
    AlMixer(ALCdevice* device, ALCcontext* context) : device_(device), context_(context)
    {
        // Under inverse distance clamped, gain = ref / (ref + rolloff * (d - ref)), where d is
        // held between the reference and max distances set by Place.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        deviceOpen = true;
    }
    ~AlMixer() override
    {
        // The flag is cleared first so voices still alive skip cleanup. The context is made
        // non-current before it is destroyed.
        deviceOpen = false;
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }
    const char* Name() const override { return "openal"; }

    // The unnamed size argument is not used. A voice whose source or buffer could not be made
    // yields null.
    std::unique_ptr<SoundVoice> CreateVoice(const SoundFormat& format, std::uint32_t, bool spatial) override
    {
        auto voice = std::make_unique<AlVoice>(format, spatial);
        if (!voice->ok()) return nullptr;
        return voice;
    }

    void SetListener(const ListenerPlacement& l) override
    {
        alListenerfv(AL_POSITION, l.position);
        // OpenAL takes the facing vector followed by the up vector as six floats.
        const ALfloat orientation[6] = {l.front[0], l.front[1], l.front[2], l.top[0], l.top[1], l.top[2]};
        alListenerfv(AL_ORIENTATION, orientation);
        alDopplerFactor(l.doppler);
    }

private:
    ALCdevice* device_;
    ALCcontext* context_;
};

}  // namespace

// Returns null when no device opens or no context can be made current. On the second failure the
// context, if any, and the device are released first.
std::unique_ptr<SoundMixer> CreateOpenAlMixer()
{
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        if (context != nullptr) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_unique<AlMixer>(device, context);
}

}  // namespace platform
