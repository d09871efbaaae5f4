#include "platform/backend/OpenAlMixer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <vector>

namespace platform {
namespace {

// Set while the device is open; voices that outlive it (released after
// the mixer closed at exit) no longer call into OpenAL.
bool deviceOpen = false;

// The voices alive, for OpenAlPlayingVoices.
class AlVoice;
std::vector<AlVoice*> liveVoices;
int voiceStarts = 0;

// Read by tests on another thread than the one that opens the device.
std::atomic<std::chrono::steady_clock::time_point::rep> openTicks{0};

// A voice is one source. Played once, it plays a static AL buffer of the
// DirectSound buffer's bytes. Played looping, it streams: the bytes go to
// the source as a queue of segments, each filled from the bytes as they
// are when it is queued, so what is written into a playing ring buffer is
// heard. The queue is topped up whenever the voice is asked anything (a
// ring's owner asks for the play cursor every few hundred milliseconds);
// a queue that ran dry is started again.
class AlVoice final : public SoundVoice {
public:
    static constexpr int kSegments = 4;

    AlVoice(const SoundFormat& format, bool spatial) : format_(format), spatial_(spatial)
    {
        alGetError();
        alGenSources(1, &source_);
        alGenBuffers(1, &buffer_);
        alGenBuffers(kSegments, segments_);
        ok_ = alGetError() == AL_NO_ERROR;
        liveVoices.push_back(this);
    }
    ~AlVoice() override
    {
        liveVoices.erase(std::remove(liveVoices.begin(), liveVoices.end(), this), liveVoices.end());
        if (!deviceOpen) return;
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
        alDeleteBuffers(1, &buffer_);
        alDeleteBuffers(kSegments, segments_);
    }
    bool ok() const { return ok_; }

    void Upload(const unsigned char* bytes, std::size_t size) override
    {
        const std::size_t align = format_.BlockAlign();
        const std::size_t frames = size / align;
        const bool downMix = spatial_ && format_.channels == 2;
        channels_ = downMix ? 1 : format_.channels;
        if (downMix) {
            const std::size_t sample = std::size_t(format_.bitsPerSample / 8);
            data_.resize(frames * sample);
            for (std::size_t i = 0; i < frames; ++i) {
                const unsigned char* frame = bytes + i * align;
                if (sample == 1) {
                    data_[i] = static_cast<unsigned char>((frame[0] + frame[1]) / 2);
                } else {
                    const int left = static_cast<std::int16_t>(frame[0] | frame[1] << 8);
                    const int right = static_cast<std::int16_t>(frame[2] | frame[3] << 8);
                    const int mixed = (left + right) / 2;
                    data_[2 * i] = static_cast<unsigned char>(mixed & 0xFF);
                    data_[2 * i + 1] = static_cast<unsigned char>((mixed >> 8) & 0xFF);
                }
            }
        } else {
            data_.assign(bytes, bytes + frames * align);
        }
        // A streaming voice hears the new bytes as its segments are queued.
        if (streaming_) {
            frames_ = frames;
            return;
        }
        ALint state = AL_INITIAL;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        const std::uint32_t position = Position();
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alBufferData(buffer_, AlFormat(), data_.data(), static_cast<ALsizei>(data_.size()),
                     static_cast<ALsizei>(format_.samplesPerSecond));
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
        frames_ = frames;
        pending_ = position / format_.BlockAlign();
        if (pending_ >= frames_) pending_ = 0;
        if (state == AL_PLAYING) {
            alSourcePlay(source_);
            alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(pending_));
            pending_ = 0;
        }
    }

    void Play(bool loop) override
    {
        if (frames_ == 0) return;
        ++voiceStarts;
        if (loop) {
            if (streaming_) {
                paused_ = false;
                Pump();
                return;
            }
            const std::uint32_t frame = Position() / format_.BlockAlign();
            StartStream(frame < frames_ ? frame : 0);
            return;
        }
        if (streaming_) {
            const std::uint32_t frame = Position() / format_.BlockAlign();
            StopStream();
            AttachStatic();
            pending_ = frame;
        }
        alSourcei(source_, AL_LOOPING, AL_FALSE);
        if (State() == AL_PLAYING) return;
        const ALint state = State();
        alSourcePlay(source_);
        if (state != AL_PAUSED && pending_ != 0) alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(pending_));
        pending_ = 0;
    }

    void Stop() override
    {
        if (streaming_) {
            Pump();
            paused_ = true;
            alSourcePause(source_);
            return;
        }
        if (State() == AL_PLAYING) alSourcePause(source_);
    }

    bool Playing() override
    {
        if (streaming_) {
            Pump();
            return !paused_;
        }
        return State() == AL_PLAYING;
    }

    std::uint32_t Position() override
    {
        if (streaming_) {
            Pump();
            ALint offset = 0;
            alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
            return static_cast<std::uint32_t>((queuedStart_ + static_cast<std::size_t>(offset)) % frames_) *
                   format_.BlockAlign();
        }
        const ALint state = State();
        if (state != AL_PLAYING && state != AL_PAUSED) return pending_ * format_.BlockAlign();
        ALint offset = 0;
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
        return static_cast<std::uint32_t>(offset) * format_.BlockAlign();
    }

    void SetPosition(std::uint32_t bytes) override
    {
        std::uint32_t frame = bytes / format_.BlockAlign();
        if (frame >= frames_) frame = 0;
        if (streaming_) {
            const bool paused = paused_;
            StartStream(frame);
            if (paused) Stop();
            return;
        }
        const ALint state = State();
        if (state == AL_PLAYING || state == AL_PAUSED) {
            alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
        } else {
            pending_ = frame;
        }
    }

    void Place(const VoicePlacement& p) override
    {
        placement_ = p;
        Apply();
    }

    void SetLevels(std::int32_t volume, std::int32_t pan) override
    {
        volume_ = volume;
        pan_ = pan;
        Apply();
    }

    void SetFrequency(std::uint32_t samplesPerSecond) override
    {
        alSourcef(source_, AL_PITCH, static_cast<ALfloat>(double(samplesPerSecond) / double(format_.samplesPerSecond)));
    }

private:
    ALint State()
    {
        ALint state = AL_INITIAL;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        return state;
    }

    ALenum AlFormat() const
    {
        return format_.bitsPerSample == 8 ? (channels_ == 1 ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8)
                                          : (channels_ == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16);
    }
    std::size_t AlAlign() const { return std::size_t(channels_ * format_.bitsPerSample / 8); }

    // Placement, volume and pan together. A voice that is not placed in 3D
    // is panned by its side position.
    void Apply()
    {
        const VoicePlacement& p = placement_;
        float x = p.x, y = p.y, z = p.z;
        if (!p.spatial && pan_ != 0) {
            const float side = 1.0f - DirectSoundVolumeGain(-std::abs(pan_));
            x = pan_ < 0 ? -side : side;
            y = 0.0f;
            z = -std::sqrt(1.0f - x * x);
        }
        alSourcei(source_, AL_SOURCE_RELATIVE, p.relative ? AL_TRUE : AL_FALSE);
        alSource3f(source_, AL_POSITION, x, y, z);
        alSourcef(source_, AL_REFERENCE_DISTANCE, p.minDistance);
        alSourcef(source_, AL_MAX_DISTANCE, p.maxDistance);
        alSourcef(source_, AL_ROLLOFF_FACTOR, p.spatial ? p.rolloff : 0.0f);
        alSourcef(source_, AL_GAIN, p.muted ? 0.0f : DirectSoundVolumeGain(volume_));
    }

    void AttachStatic()
    {
        alBufferData(buffer_, AlFormat(), data_.data(), static_cast<ALsizei>(data_.size()),
                     static_cast<ALsizei>(format_.samplesPerSecond));
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
    }

    std::size_t SegmentFrames() const
    {
        const std::size_t n = frames_ / (2 * kSegments);
        return n > 0 ? n : 1;
    }

    void QueueSegment(ALuint buffer)
    {
        const std::size_t n = std::min(SegmentFrames(), frames_ - nextFrame_);
        const std::size_t align = AlAlign();
        alBufferData(buffer, AlFormat(), data_.data() + nextFrame_ * align, static_cast<ALsizei>(n * align),
                     static_cast<ALsizei>(format_.samplesPerSecond));
        alSourceQueueBuffers(source_, 1, &buffer);
        queued_.push_back({buffer, n});
        nextFrame_ = (nextFrame_ + n) % frames_;
    }

    void StartStream(std::size_t frame)
    {
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alSourcei(source_, AL_LOOPING, AL_FALSE);
        queued_.clear();
        streaming_ = true;
        paused_ = false;
        queuedStart_ = frame;
        nextFrame_ = frame;
        for (ALuint segment : segments_)
            QueueSegment(segment);
        alSourcePlay(source_);
    }

    void StopStream()
    {
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        queued_.clear();
        streaming_ = false;
        paused_ = false;
    }

    // Re-fills the segments that have played and restarts a dry queue.
    void Pump()
    {
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed && !queued_.empty(); ++i) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source_, 1, &buffer);
            queuedStart_ = (queuedStart_ + queued_.front().frames) % frames_;
            queued_.pop_front();
            QueueSegment(buffer);
        }
        if (!paused_ && State() != AL_PLAYING) alSourcePlay(source_);
    }

    struct Queued {
        ALuint buffer;
        std::size_t frames;
    };

    SoundFormat format_;
    bool spatial_;
    bool ok_ = false;
    ALuint source_ = 0;
    ALuint buffer_ = 0;
    ALuint segments_[kSegments] = {};
    std::vector<unsigned char> data_;  // the bytes in AL's format
    int channels_ = 1;
    std::size_t frames_ = 0;
    std::uint32_t pending_ = 0;  // frame to start from on the next play from a stop
    bool streaming_ = false;
    bool paused_ = false;
    std::deque<Queued> queued_;
    std::size_t queuedStart_ = 0;  // frame of the first queued segment
    std::size_t nextFrame_ = 0;    // frame the next segment starts at
    VoicePlacement placement_;
    std::int32_t volume_ = 0;
    std::int32_t pan_ = 0;
};

class AlMixer final : public SoundMixer {
public:
    AlMixer(ALCdevice* device, ALCcontext* context) : device_(device), context_(context)
    {
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        deviceOpen = true;
    }
    ~AlMixer() override
    {
        deviceOpen = false;
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }
    const char* Name() const override { return "openal"; }

    std::unique_ptr<SoundVoice> CreateVoice(const SoundFormat& format, std::uint32_t, bool spatial) override
    {
        auto voice = std::make_unique<AlVoice>(format, spatial);
        if (!voice->ok()) return nullptr;
        return voice;
    }

    void SetListener(const ListenerPlacement& l) override
    {
        alListenerfv(AL_POSITION, l.position);
        const ALfloat orientation[6] = {l.front[0], l.front[1], l.front[2], l.top[0], l.top[1], l.top[2]};
        alListenerfv(AL_ORIENTATION, orientation);
        alDopplerFactor(l.doppler);
    }

    void SetMasterVolume(std::int32_t volume) override { alListenerf(AL_GAIN, DirectSoundVolumeGain(volume)); }

private:
    ALCdevice* device_;
    ALCcontext* context_;
};

}  // namespace

namespace {

void SayNothing(const char*, int, const char*, int, const char*, ...) {}

// The sound libraries keep their own noise off the terminal where they let
// themselves be told: OpenAL Soft's log (unless the user asked for one
// with ALSOFT_LOGLEVEL) and ALSA's error lines, which its library prints
// through a handler it lets a program replace. That the game has no sound
// device is the game's to say, in one line of its own.
void QuietTheSoundLibraries()
{
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(SayNothing);
    // Kept loaded: OpenAL Soft's ALSA back-end opens the same library, and
    // the handler lives in it.
}

}  // namespace

std::unique_ptr<SoundMixer> CreateOpenAlMixer()
{
    QuietTheSoundLibraries();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) return nullptr;
    // The device starts to play early in its first context's creation,
    // before the context's own set-up: the time just before is the nearer.
    const auto starting = std::chrono::steady_clock::now();
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        if (context != nullptr) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    openTicks.store(starting.time_since_epoch().count());
    return std::make_unique<AlMixer>(device, context);
}

std::chrono::steady_clock::time_point OpenAlDeviceOpenTime()
{
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(openTicks.load()));
}

int OpenAlVoiceStarts() { return voiceStarts; }

int OpenAlPlayingVoices()
{
    if (!deviceOpen) return 0;
    return static_cast<int>(
        std::count_if(liveVoices.begin(), liveVoices.end(), [](AlVoice* voice) { return voice->Playing(); }));
}

}  // namespace platform
