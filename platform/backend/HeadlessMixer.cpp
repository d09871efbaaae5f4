/*
 * Simulates a sound mixer without a device. Instead of mixing samples, each voice works out its
 * play position from the virtual clock whenever it is asked. Every change of state appends a line
 * to a bounded journal that tests read back. One global State, reached through S(), holds the
 * switches for device and buffer availability, the live voices, the listener, the master volume
 * and the id counter. Voices register themselves when built and remove themselves when destroyed.
 * SimulatedVoices snapshots each live voice, and the gain of a 3D voice comes from its distance to
 * the listener.
 */
#include "platform/backend/HeadlessMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>

#include "platform/backend/HeadlessBackend.h"

namespace platform::headless {
namespace {

// Only the newest 8192 lines are kept; older ones are dropped one by one.
constexpr std::size_t kJournalLimit = 8192;

class SimVoice;

struct State {
    // Cleared, SimulatedMixer returns null; with buffers cleared, CreateVoice returns null.
    bool present = true;
    bool buffers = true;
    std::deque<std::string> journal;
    std::vector<SimVoice*> voices;
    ListenerPlacement listener;
    // False until the first SetListener, so that call is always journalled.
    bool listenerJournalled = false;
    // Voice ids start at 1 and are never reused.
    int nextId = 1;
    std::int32_t master = 0;
};

// Never destroyed: voices released by static destructors at exit still
// find it.
State& S()
{
    static State* state = new State;
    return *state;
}

void Journal(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Journal(const char* format, ...)
{
    // vsnprintf cuts longer lines to 511 characters.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    auto& journal = S().journal;
    journal.emplace_back(line);
    if (journal.size() > kJournalLimit) journal.pop_front();
}

// Numbers with up to four decimals and no trailing zeros ("15", "0.0526").
std::string Num(float value)
{
    char text[64];
    // Traced: 15 prints "15.0000", zeros strip to "15." and the dot goes, giving "15"; -0.00001
    // prints "-0.0000", ends as "-0" and is returned as "0".
    std::snprintf(text, sizeof text, "%.4f", double(value));
    std::size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == '0')
        --length;
    if (length > 0 && text[length - 1] == '.') --length;
    text[length] = '\0';
    if (std::strcmp(text, "-0") == 0) return "0";
    return text;
}

bool SamePlacement(const VoicePlacement& a, const VoicePlacement& b)
{
    // Exact float comparison on every field, muted included.
    return a.spatial == b.spatial && a.relative == b.relative && a.x == b.x && a.y == b.y && a.z == b.z &&
           a.minDistance == b.minDistance && a.maxDistance == b.maxDistance && a.rolloff == b.rolloff &&
           a.muted == b.muted;
}

float GainOf(const VoicePlacement& p)
{
    // A 2D voice always plays at full gain, and a muted 3D voice at none.
    if (!p.spatial) return 1.0f;
    if (p.muted) return 0.0f;
    float dx = p.x, dy = p.y, dz = p.z;
    // A relative position is already measured from the listener.
    if (!p.relative) {
        const ListenerPlacement& l = S().listener;
        dx -= l.position[0];
        dy -= l.position[1];
        dz -= l.position[2];
    }
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    return DirectSound3DGain(distance, p.minDistance, p.maxDistance, p.rolloff, false);
}

class SimVoice final : public SoundVoice {
public:
    SimVoice(const SoundFormat& format, std::uint32_t bytes, bool spatial)
        : id_(S().nextId++), format_(format), bytes_(bytes), spatial_(spatial), frequency_(format.samplesPerSecond)
    {
        placement_.spatial = spatial;
        S().voices.push_back(this);
        Journal("create %d %u Hz %d ch %d bit %u bytes %s", id_, format.samplesPerSecond, format.channels,
                format.bitsPerSample, bytes, spatial ? "3d" : "2d");
    }
    ~SimVoice() override
    {
        auto& voices = S().voices;
        for (auto it = voices.begin(); it != voices.end(); ++it) {
            if (*it == this) {
                voices.erase(it);
                break;
            }
        }
        Journal("release %d", id_);
    }

    void Upload(const unsigned char* bytes, std::size_t size) override
    {
        data_.assign(bytes, bytes + size);
        Journal("upload %d %zu", id_, size);
    }

    void Play(bool loop) override
    {
        // Position is brought up to now before the loop flag changes, so time already passed
        // counts under the old flag. On a voice already playing only the flag changes, and nothing
        // is journalled.
        Advance(ClockMicroseconds());
        looping_ = loop;
        if (playing_) return;
        playing_ = true;
        // The timing anchor: Advance measures elapsed bytes from this time and position.
        startUs_ = ClockMicroseconds();
        startPos_ = position_;
        Journal("play %d %s from %u", id_, loop ? "loop" : "once", position_);
    }

    void Stop() override
    {
        Advance(ClockMicroseconds());
        if (!playing_) return;
        playing_ = false;
        Journal("stop %d at %u", id_, position_);
    }

    bool Playing() override
    {
        Advance(ClockMicroseconds());
        return playing_;
    }

    std::uint32_t Position() override
    {
        Advance(ClockMicroseconds());
        return position_;
    }

    void SetPosition(std::uint32_t bytes) override
    {
        const std::uint64_t now = ClockMicroseconds();
        Advance(now);
        const std::uint32_t total = Total();
        // Rounds down to a whole frame and clamps to the last frame. With 4-byte frames and 100
        // bytes, asking for 1003 gives 1000, clamped to 96; an empty voice always seeks to 0.
        position_ = total == 0 ? 0 : std::min(bytes - bytes % format_.BlockAlign(), total - format_.BlockAlign());
        startUs_ = now;
        startPos_ = position_;
        Journal("seek %d %u", id_, position_);
    }

    void Place(const VoicePlacement& placement) override
    {
        const float before = GainOf(placement_);
        const bool same = SamePlacement(placement, placement_);
        placement_ = placement;
        // The 2D or 3D kind fixed at creation overrides the caller's flag.
        placement_.spatial = spatial_;
        const float gain = GainOf(placement_);
        // Journals only the first placement and any that change the placement or the gain.
        if (same && gain == before && placed_) return;
        placed_ = true;
        Journal("place %d %s %s %s %s min %s max %s gain %s", id_, Num(placement_.x).c_str(), Num(placement_.y).c_str(),
                Num(placement_.z).c_str(), placement_.relative ? "relative" : "world",
                Num(placement_.minDistance).c_str(), Num(placement_.maxDistance).c_str(), Num(gain).c_str());
    }

    void SetLevels(std::int32_t volume, std::int32_t pan) override
    {
        // Unchanged levels write no journal line.
        if (volume == volume_ && pan == pan_) return;
        volume_ = volume;
        pan_ = pan;
        Journal("levels %d volume %d pan %d", id_, volume, pan);
    }

    void SetFrequency(std::uint32_t samplesPerSecond) override
    {
        const std::uint64_t now = ClockMicroseconds();
        Advance(now);
        // Re-anchors, so time before the change is counted at the old rate and time after it at
        // the new one.
        startUs_ = now;
        startPos_ = position_;
        frequency_ = samplesPerSecond;
        Journal("frequency %d %u", id_, samplesPerSecond);
    }

    SimulatedVoice Snapshot()
    {
        Advance(ClockMicroseconds());
        SimulatedVoice v;
        v.id = id_;
        v.format = format_;
        v.bytes = bytes_;
        v.spatial = spatial_;
        v.playing = playing_;
        v.looping = looping_;
        v.position = position_;
        v.placement = placement_;
        v.gain = GainOf(placement_);
        // The snapshot carries its own copy of the uploaded bytes.
        v.data = data_;
        v.volume = volume_;
        v.pan = pan_;
        v.frequency = frequency_;
        v.masterVolume = S().master;
        return v;
    }

private:
    // Whole frames only: a trailing partial frame is never played.
    std::uint32_t Total() const { return bytes_ - bytes_ % format_.BlockAlign(); }

    void Advance(std::uint64_t now)
    {
        if (!playing_) return;
        const std::uint32_t align = format_.BlockAlign();
        // Bytes played are elapsed microseconds times rate times frame size over a million. At
        // 44100 Hz with 4-byte frames, 10000 us gives 1764 bytes, already a whole frame.
        const std::uint64_t elapsed = (now - startUs_) * frequency_ * align / 1000000u;
        std::uint64_t pos = startPos_ + elapsed - elapsed % align;
        const std::uint32_t total = Total();
        // A one-shot voice past its end stops and rewinds to 0; an empty voice ends even when
        // looping.
        if (total == 0 || (!looping_ && pos >= total)) {
            playing_ = false;
            position_ = 0;
            Journal("end %d", id_);
            return;
        }
        // A looping voice wraps, 1300 of 1000 bytes becoming 300, and is re-anchored there so the
        // next wrap counts from it.
        if (pos >= total) {
            pos %= total;
            startUs_ = now;
            startPos_ = static_cast<std::uint32_t>(pos);
        }
        position_ = static_cast<std::uint32_t>(pos);
    }

    int id_;
    SoundFormat format_;
    std::uint32_t bytes_;
    bool spatial_;
    bool playing_ = false;
    bool looping_ = false;
    bool placed_ = false;
    std::uint32_t position_ = 0;
    std::uint64_t startUs_ = 0;
    std::uint32_t startPos_ = 0;
    VoicePlacement placement_;
    std::vector<unsigned char> data_;
    std::int32_t volume_ = 0;
    std::int32_t pan_ = 0;
    std::uint32_t frequency_;
};

class Simulation final : public SoundMixer {
public:
    const char* Name() const override { return "simulated"; }
    std::unique_ptr<SoundVoice> CreateVoice(const SoundFormat& format, std::uint32_t bytes, bool spatial) override
    {
        // Turned off, creation fails as if no buffer could be had.
        if (!S().buffers) return nullptr;
        return std::make_unique<SimVoice>(format, bytes, spatial);
    }
    void SetMasterVolume(std::int32_t volume) override
    {
        // A repeated master volume is not journalled.
        if (volume == S().master) return;
        S().master = volume;
        Journal("master %d", volume);
    }
    void SetListener(const ListenerPlacement& l) override
    {
        const ListenerPlacement& old = S().listener;
        // The listener is stored either way; only a change in any of its eleven values, or the
        // first call, is journalled.
        bool same = S().listenerJournalled && l.rolloff == old.rolloff && l.doppler == old.doppler;
        for (int i = 0; i < 3 && same; ++i) {
            same = l.position[i] == old.position[i] && l.front[i] == old.front[i] && l.top[i] == old.top[i];
        }
        S().listener = l;
        if (same) return;
        S().listenerJournalled = true;
        Journal("listener %s %s %s front %s %s %s top %s %s %s rolloff %s doppler %s", Num(l.position[0]).c_str(),
                Num(l.position[1]).c_str(), Num(l.position[2]).c_str(), Num(l.front[0]).c_str(),
                Num(l.front[1]).c_str(), Num(l.front[2]).c_str(), Num(l.top[0]).c_str(), Num(l.top[1]).c_str(),
                Num(l.top[2]).c_str(), Num(l.rolloff).c_str(), Num(l.doppler).c_str());
    }
};

}  // namespace

SoundMixer* SimulatedMixer()
{
    // The mixer object always exists; the device switch decides whether callers see it.
    static Simulation simulation;
    return S().present ? &simulation : nullptr;
}

void SetSoundDevicePresent(bool present) { S().present = present; }
void SetSoundBuffersAvailable(bool available) { S().buffers = available; }

// A copy, oldest line first.
std::vector<std::string> SoundJournal() { return {S().journal.begin(), S().journal.end()}; }
void ClearSoundJournal() { S().journal.clear(); }

std::vector<SimulatedVoice> SimulatedVoices()
{
    std::vector<SimulatedVoice> out;
    // Snapshot advances each voice, so reading the voices can itself journal "end" lines.
    for (SimVoice* voice : S().voices)
        out.push_back(voice->Snapshot());
    return out;
}

ListenerPlacement SimulatedListener() { return S().listener; }

}  // namespace platform::headless
