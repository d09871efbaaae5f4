/*
 * Emulates an MCI CD audio drive whose disc is a music folder of trackNN audio files, with lengths
 * optionally taken from cdaudio.ini, and routes mciSendCommandA either to the video handler or to
 * this drive. One static Drive holds the open device ids, the track table, the play mode and a
 * position in disc milliseconds. Advance moves that position forward by timeGetTime deltas. A play
 * only ends, and posts its success notification, when Update runs, so Update must be called
 * regularly. SyncVoice decodes the current track with libsndfile into 16-bit PCM and plays it on a
 * SoundMixer voice seeked to the position; at most one notification is pending, and a newer one
 * supersedes it.
 */
#include "platform/mm/Mci.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/Clock.h"
#include "platform/Profile.h"
#include "platform/Window.h"
#include "platform/mm/MciVideo.h"
#include "platform/mm/SoundMixer.h"

namespace platform::cdaudio {
namespace {

using namespace win32;

// Track numbers run 1 to 99, and ReadDisc probes each number in that range.
constexpr int kMaxTracks = 99;
// The most sample frames a track file may give: over 100 minutes at
// 44.1 kHz, longer than any CD track.
constexpr sf_count_t MaxTrackFrames = sf_count_t{1} << 28;
// The frames decoded at a time.
constexpr sf_count_t TrackBlockFrames = 4096;

// startMs is the sum of all earlier tracks' lengths, so the tracks lie back to back on one disc
// timeline starting at 0.
struct Track {
    std::uint32_t startMs = 0;
    std::uint32_t lengthMs = 0;
    std::string file;  // empty: a length from the configuration only
};

// The single notification waiting for the running play to end or be replaced; armed false means
// there is none.
struct Pending {
    bool armed = false;
    HWND window = nullptr;
    MCIDEVICEID device = 0;
    bool pause = false;  // a pause's: never successful
};

// positionMs is current only after Advance, which pairs it with clockAt; voiceTrack is the 1-based
// track the voice was built for, 0 for none.
struct Drive {
    std::string folderOverride;
    std::map<MCIDEVICEID, DWORD> devices;  // open ids and their time formats
    MCIDEVICEID nextId = 1;
    std::vector<Track> tracks;
    bool discPresent = false;
    Mode mode = Mode::Stopped;
    MCIDEVICEID owner = 0;         // the device whose play runs
    std::uint32_t positionMs = 0;  // when last updated
    std::uint32_t endMs = 0;
    DWORD clockAt = 0;  // timeGetTime when positionMs was taken
    Pending pending;
    int voiceTrack = 0;
    std::unique_ptr<SoundVoice> voice;
};

// A function-local static built on first use, shared by every open device id.
Drive& D()
{
    static Drive drive;
    return drive;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The override set by SetCdMusicFolder wins, then a non-empty QEL_MUSIC_DIR, else "music" relative
// to the working directory.
std::string MusicFolder()
{
    if (!D().folderOverride.empty()) return D().folderOverride;
    const char* env = std::getenv("QEL_MUSIC_DIR");
    return env && *env ? env : "music";
}

// The track number of a file called "trackNN.<ext>", else 0.
int TrackNumberOf(const std::string& name)
{
    const std::string lower = Lower(name);
    // Example: "Track07.OGG" lowers to "track07.ogg", the dot sits at 7, and the digits "07" give
    // 7. A dot at 5 means no digits, and a dot past 7 means three or more digits, so
    // "track100.wav" gives 0.
    if (lower.size() < 8 || lower.compare(0, 5, "track") != 0) return 0;
    const std::size_t dot = lower.find('.', 5);
    if (dot == std::string::npos || dot == 5 || dot > 7) return 0;
    int n = 0;
    for (std::size_t i = 5; i < dot; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(lower[i]))) return 0;
        n = n * 10 + (lower[i] - '0');
    }
    const std::string ext = lower.substr(dot + 1);
    if (ext != "wav" && ext != "flac" && ext != "ogg" && ext != "aif" && ext != "aiff") return 0;
    return n >= 1 && n <= kMaxTracks ? n : 0;
}

std::uint32_t FileLengthMs(const std::string& path)
{
    SF_INFO info{};
    // The file is opened only for its header; 7,938,000 frames at 44100 Hz give 180000 ms, and an
    // unreadable file gives 0.
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return 0;
    sf_close(f);
    if (info.samplerate <= 0 || info.frames <= 0) return 0;
    const long long ms = static_cast<long long>(info.frames) * 1000 / info.samplerate;
    return static_cast<std::uint32_t>(std::min<long long>(ms, 0x7FFFFFFF));
}

// Reads the disc from the music folder.
void ReadDisc()
{
    Drive& d = D();
    // Clearing first means a missing folder leaves no disc rather than a stale one.
    d.tracks.clear();
    d.discPresent = false;
    const std::string folder = MusicFolder();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return;
    std::map<int, std::string> files;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const int n = TrackNumberOf(it->path().filename().string());
        // When several extensions share a number, the first one the directory listing yields is
        // kept.
        if (n && !files.count(n)) files[n] = it->path().string();
    }
    const std::string ini = folder + "/cdaudio.ini";
    const bool haveIni = std::filesystem::is_regular_file(ini, ec);
    std::uint32_t start = 0;
    // Numbers are taken in order, and the first with neither a configured length nor a readable
    // file ends the disc, so a gap at track 3 hides tracks 4 and up.
    for (int n = 1; n <= kMaxTracks; ++n) {
        Track t;
        t.startMs = start;
        int configured = 0;
        if (haveIni) {
            const std::string key = std::to_string(n);
            // A positive [Tracks] value overrides the file's length and lets a track exist without
            // a file; such a track is timed but silent.
            configured = static_cast<int>(GetPrivateProfileIntA("Tracks", key.c_str(), 0, ini.c_str()));
        }
        auto f = files.find(n);
        if (f != files.end()) t.file = f->second;
        if (configured > 0)
            t.lengthMs = static_cast<std::uint32_t>(configured);
        else if (!t.file.empty())
            t.lengthMs = FileLengthMs(t.file);
        if (t.lengthMs == 0) break;
        // Stops before the running start would overflow 32 bits.
        if (start > 0xFFFFFFFFu - t.lengthMs) break;
        start += t.lengthMs;
        d.tracks.push_back(t);
    }
    d.discPresent = !d.tracks.empty();
}

std::uint32_t DiscEnd()
{
    const Drive& d = D();
    // The end of the last track, which equals the disc's total length; 0 with no tracks.
    return d.tracks.empty() ? 0 : d.tracks.back().startMs + d.tracks.back().lengthMs;
}

void Post(const Pending& p, WPARAM code)
{
    // lParam carries the device id; without a window nothing is posted.
    if (p.window) PostMessageA(p.window, MM_MCINOTIFY, code, static_cast<LPARAM>(p.device));
}

// Ends the pending notification with `code` (a pause's never succeeds).
void Finish(WPARAM code)
{
    // The slot is emptied before posting, whether or not anything was armed.
    Pending p = D().pending;
    D().pending = Pending{};
    if (!p.armed) return;
    if (p.pause && code == MCI_NOTIFY_SUCCESSFUL) code = MCI_NOTIFY_ABORTED;
    Post(p, code);
}

void Arm(HWND window, MCIDEVICEID device, bool pause)
{
    // Any earlier waiting notification is reported superseded before the new one takes its place.
    Finish(MCI_NOTIFY_SUPERSEDED);
    D().pending = Pending{true, window, device, pause};
}

void StopVoice()
{
    Drive& d = D();
    if (d.voice) d.voice->Stop();
    // Dropping the voice and zeroing voiceTrack forces the next SyncVoice to decode again.
    d.voice.reset();
    d.voiceTrack = 0;
}

// Sounds the track under the drive's position through the mixer.
void SyncVoice()
{
    Drive& d = D();
    if (d.mode != Mode::Playing) {
        // The voice and voiceTrack are kept, so resuming within the same track does not decode the
        // file again.
        if (d.voice) d.voice->Stop();
        return;
    }
    int track = 0;
    // Tracks do not overlap, so at most one matches; a position equal to the disc end matches none
    // and gives track 0.
    for (std::size_t i = 0; i < d.tracks.size(); ++i)
        if (d.positionMs >= d.tracks[i].startMs && d.positionMs < d.tracks[i].startMs + d.tracks[i].lengthMs)
            track = static_cast<int>(i) + 1;
    const Track* t = track ? &d.tracks[std::size_t(track - 1)] : nullptr;
    if (track != d.voiceTrack) {
        StopVoice();
        d.voiceTrack = track;
        // voiceTrack is already set, so a file-less or unplayable track is not retried on every
        // Update.
        if (!t || t->file.empty()) return;
        SoundMixer* mixer = CurrentSoundMixer();
        if (!mixer) return;
        SF_INFO info{};
        SNDFILE* f = sf_open(t->file.c_str(), SFM_READ, &info);
        if (!f) return;
        if (info.channels < 1 || info.samplerate <= 0 || info.frames <= 0 || info.frames > MaxTrackFrames) {
            sf_close(f);
            return;
        }
        // Read a block at a time: the frame count is the file's word, and
        // a compressed file may claim far more than it holds, so only what
        // is decoded is kept.
        const int channels = info.channels >= 2 ? 2 : 1;
        // Only the first two channels are kept: a six-channel file plays its channels 0 and 1, and
        // a mono file stays mono.
        std::vector<short> block(std::size_t(TrackBlockFrames) * std::size_t(info.channels));
        std::vector<unsigned char> bytes;
        for (sf_count_t done = 0; done < info.frames;) {
            const sf_count_t got =
                sf_readf_short(f, block.data(), std::min<sf_count_t>(TrackBlockFrames, info.frames - done));
            if (got <= 0) break;
            done += got;
            for (sf_count_t i = 0; i < got; ++i)
                for (int c = 0; c < channels; ++c) {
                    const short s = block[std::size_t(i) * std::size_t(info.channels) + std::size_t(c)];
                    // Samples are stored little-endian, low byte first.
                    bytes.push_back(static_cast<unsigned char>(s & 0xFF));
                    bytes.push_back(static_cast<unsigned char>((s >> 8) & 0xFF));
                }
        }
        sf_close(f);
        SoundFormat format;
        format.channels = channels;
        format.bitsPerSample = 16;
        format.samplesPerSecond = static_cast<std::uint32_t>(info.samplerate);
        d.voice = mixer->CreateVoice(format, static_cast<std::uint32_t>(bytes.size()), false);
        if (!d.voice) return;
        d.voice->Upload(bytes.data(), bytes.size());
        // Example: at 65000 ms in a track starting at 60000 with 44100 Hz, 5000 ms gives 220500
        // frames, times BlockAlign; the result is clamped to the decoded size, so a short decode
        // seeks to its end.
        const std::uint64_t frame = std::uint64_t(d.positionMs - t->startMs) * format.samplesPerSecond / 1000;
        d.voice->SetPosition(
            static_cast<std::uint32_t>(std::min<std::uint64_t>(frame * format.BlockAlign(), bytes.size())));
    }
    // Play(false) does not loop, because the drive's own clock decides when the track changes.
    if (d.voice && !d.voice->Playing()) d.voice->Play(false);
}

void Advance()
{
    Drive& d = D();
    const DWORD now = timeGetTime();
    if (d.mode == Mode::Playing) {
        // Unsigned subtraction still gives the elapsed time across a timeGetTime wrap; the
        // position never passes endMs.
        const std::uint64_t pos = std::uint64_t(d.positionMs) + (now - d.clockAt);
        d.positionMs = static_cast<std::uint32_t>(std::min<std::uint64_t>(pos, d.endMs));
    }
    // clockAt is refreshed in every mode, so time spent paused or stopped is never added later.
    d.clockAt = now;
}

// Disc milliseconds of a position in the device's time format; false when
// it lies beyond the disc. Track 0 and the track after the last stand for
// the disc's end when `isTo`.
bool ToDiscMs(DWORD format, DWORD value, bool isTo, std::uint32_t& out)
{
    const Drive& d = D();
    if (format == MCI_FORMAT_MILLISECONDS) {
        // A value equal to the disc end is allowed; anything past it is out of range.
        if (value > DiscEnd()) return false;
        out = value;
        return true;
    }
    // TMSF packs the track in byte 0, minutes in byte 1, seconds in byte 2 and frames at 75 per
    // second in byte 3. Example: 0x001E0205 is track 5, 2 min, 30 s, giving 150000 ms into track
    // 5.
    const int track = static_cast<int>(value & 0xFF);
    const std::uint32_t offset =
        ((value >> 8) & 0xFF) * 60000u + ((value >> 16) & 0xFF) * 1000u + ((value >> 24) & 0xFF) * 1000u / 75u;
    const int count = static_cast<int>(d.tracks.size());
    if (isTo && (track == 0 || track == count + 1)) {
        out = DiscEnd();
        return true;
    }
    if (track < 1 || track > count) return false;
    const Track& t = d.tracks[std::size_t(track - 1)];
    // An offset equal to the track's length, meaning the track's end, is accepted.
    if (offset > t.lengthMs) return false;
    out = t.startMs + offset;
    return true;
}

void StopDrive(WPARAM pendingCode)
{
    Drive& d = D();
    // Advancing first leaves positionMs where the play stopped, and a later Play without MCI_FROM
    // continues from there.
    Advance();
    d.mode = Mode::Stopped;
    d.owner = 0;
    StopVoice();
    Finish(pendingCode);
}

HWND CallbackWindow(DWORD_PTR param)
{
    // Every MCI parameter block begins with dwCallback, so it is read through the generic layout
    // whatever the command.
    return param ? reinterpret_cast<HWND>(reinterpret_cast<const MCI_GENERIC_PARMS*>(param)->dwCallback) : nullptr;
}

MCIERROR Open(DWORD_PTR flags, DWORD_PTR param)
{
    if (!param) return MCIERR_NULL_PARAMETER_BLOCK;
    auto* p = reinterpret_cast<MCI_OPEN_PARMSA*>(param);
    if (!(flags & MCI_OPEN_TYPE)) return MCIERR_INVALID_DEVICE_NAME;
    // With MCI_OPEN_TYPE_ID, the low word of lpstrDeviceType is a device type number; otherwise it
    // is a name compared case-insensitively.
    if (flags & MCI_OPEN_TYPE_ID) {
        if ((reinterpret_cast<std::uintptr_t>(p->lpstrDeviceType) & 0xFFFF) != MCI_DEVTYPE_CD_AUDIO)
            return MCIERR_INVALID_DEVICE_NAME;
    } else if (!p->lpstrDeviceType || Lower(p->lpstrDeviceType) != "cdaudio") {
        return MCIERR_INVALID_DEVICE_NAME;
    }
    if (flags & MCI_OPEN_ELEMENT) return MCIERR_FLAGS_NOT_COMPATIBLE;
    Drive& d = D();
    // The disc is reread only while stopped, so the track table never changes under a running or
    // paused play.
    if (d.mode == Mode::Stopped) ReadDisc();
    const MCIDEVICEID id = d.nextId++;
    // Ids wrap past 0, skipping it, because 0 is never a valid device.
    if (d.nextId == 0) d.nextId = 1;
    d.devices[id] = MCI_FORMAT_MILLISECONDS;
    p->wDeviceID = id;
    if (flags & MCI_NOTIFY)
        Post(Pending{true, reinterpret_cast<HWND>(p->dwCallback), id, false}, MCI_NOTIFY_SUCCESSFUL);
    return 0;
}

MCIERROR Play(MCIDEVICEID id, DWORD_PTR flags, DWORD_PTR param)
{
    Drive& d = D();
    if (d.mode == Mode::Stopped) ReadDisc();
    if (!d.discPresent) return MCIERR_DEVICE_NOT_READY;
    const auto* p = reinterpret_cast<const MCI_PLAY_PARMS*>(param);
    // A null block is accepted only when no flag needs one.
    if (!p && (flags & (MCI_FROM | MCI_TO | MCI_NOTIFY))) return MCIERR_NULL_PARAMETER_BLOCK;
    Advance();
    const DWORD format = d.devices[id];
    // A stopped drive at or past the disc end starts over at 0; otherwise play continues from the
    // kept position, as after a stop or pause.
    std::uint32_t from = d.mode == Mode::Stopped && d.positionMs >= DiscEnd() ? 0 : d.positionMs;
    std::uint32_t to = DiscEnd();
    if ((flags & MCI_FROM) && !ToDiscMs(format, p->dwFrom, false, from)) return MCIERR_OUTOFRANGE;
    if ((flags & MCI_TO) && !ToDiscMs(format, p->dwTo, true, to)) return MCIERR_OUTOFRANGE;
    // from equal to to is allowed; the next Update then ends the play and reports success.
    if (to < from) return MCIERR_OUTOFRANGE;
    // The voice is always dropped so SyncVoice seeks anew, even when the new start lies in the
    // same track.
    if (d.voice) StopVoice();
    d.positionMs = from;
    d.endMs = to;
    d.mode = Mode::Playing;
    d.owner = id;
    // A play without MCI_NOTIFY still supersedes the previous play's waiting notification.
    if (flags & MCI_NOTIFY)
        Arm(reinterpret_cast<HWND>(p->dwCallback), id, false);
    else
        Finish(MCI_NOTIFY_SUPERSEDED);
    SyncVoice();
    d.clockAt = timeGetTime();  // the range runs from when the sound starts
    return 0;
}

MCIERROR Command(MCIDEVICEID id, UINT message, DWORD_PTR flags, DWORD_PTR param)
{
    Drive& d = D();
    if (message == MCI_OPEN) return Open(flags, param);
    // Only MCI_OPEN works without an id that is already open.
    if (!d.devices.count(id)) return MCIERR_INVALID_DEVICE_ID;
    if ((flags & MCI_NOTIFY) && !param) return MCIERR_NULL_PARAMETER_BLOCK;
    const HWND window = (flags & MCI_NOTIFY) ? CallbackWindow(param) : nullptr;
    switch (message) {
    case MCI_CLOSE:
        // Closing stops the drive only if this id owns the play; another device's play keeps
        // running.
        if (d.owner == id && d.mode != Mode::Stopped) StopDrive(MCI_NOTIFY_ABORTED);
        d.devices.erase(id);
        if (window) Post(Pending{true, window, id, false}, MCI_NOTIFY_SUCCESSFUL);
        return 0;
    case MCI_SET: {
        if (!param) return MCIERR_NULL_PARAMETER_BLOCK;
        const auto* p = reinterpret_cast<const MCI_SET_PARMS*>(param);
        if (flags & MCI_SET_TIME_FORMAT) {
            if (p->dwTimeFormat != MCI_FORMAT_MILLISECONDS && p->dwTimeFormat != MCI_FORMAT_TMSF)
                return MCIERR_BAD_TIME_FORMAT;
            d.devices[id] = p->dwTimeFormat;
        }
        if (window) Post(Pending{true, window, id, false}, MCI_NOTIFY_SUCCESSFUL);
        return 0;
    }
    case MCI_PLAY: return Play(id, flags, param);
    case MCI_STOP:
        // Stop halts the drive whichever device owns the play, and any waiting notification is
        // reported aborted.
        if (d.mode != Mode::Stopped) StopDrive(MCI_NOTIFY_ABORTED);
        if (window) Post(Pending{true, window, id, false}, MCI_NOTIFY_SUCCESSFUL);
        return 0;
    case MCI_PAUSE:
        // Advancing first freezes the position at the moment of the pause.
        Advance();
        if (d.mode == Mode::Stopped) return MCIERR_NONAPPLICABLE_FUNCTION;
        d.mode = Mode::Paused;
        SyncVoice();
        // A pause's notification can only end aborted or superseded, since Finish turns a success
        // into an abort.
        if (window) Arm(window, id, true);
        return 0;
    case MCI_RESUME:
        Advance();
        if (d.mode == Mode::Stopped) return MCIERR_NONAPPLICABLE_FUNCTION;
        d.mode = Mode::Playing;
        if (window) {
            Arm(window, id, false);
        } else if (d.pending.pause) {
            Finish(MCI_NOTIFY_SUPERSEDED);
        }
        SyncVoice();
        // The clock restarts after SyncVoice, so time spent decoding is not counted as played.
        d.clockAt = timeGetTime();
        return 0;
    default: return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

}  // namespace

void SetCdMusicFolder(const std::string& folder) { D().folderOverride = folder; }

// Drives the emulation: it keeps the voice on the right track and ends the play once the position
// reaches endMs.
void Update()
{
    Drive& d = D();
    if (d.mode != Mode::Playing) return;
    Advance();
    if (d.positionMs < d.endMs) {
        SyncVoice();
        return;
    }
    d.mode = Mode::Stopped;
    d.owner = 0;
    StopVoice();
    // Reaching the end is the only path that reports success to the window armed by Play or
    // Resume.
    Finish(MCI_NOTIFY_SUCCESSFUL);
}

DriveState State()
{
    Drive& d = D();
    // Advancing first makes the reported position current; currentTrack is 0 while no voice
    // exists, as on a file-less track.
    Advance();
    DriveState s;
    s.mode = d.mode;
    s.positionMs = d.positionMs;
    s.endMs = d.endMs;
    s.tracks = static_cast<int>(d.tracks.size());
    s.openDevices = static_cast<int>(d.devices.size());
    s.currentTrack = d.voice ? d.voiceTrack : 0;
    return s;
}

void Reset()
{
    // nextId is kept, so device ids keep counting from where they were.
    Drive& d = D();
    StopVoice();
    d.devices.clear();
    d.tracks.clear();
    d.discPresent = false;
    d.mode = Mode::Stopped;
    d.owner = 0;
    d.positionMs = d.endMs = 0;
    // A waiting notification is dropped without being posted.
    d.pending = Pending{};
    d.folderOverride.clear();
}

}  // namespace platform::cdaudio

namespace win32 {

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR param)
{
    // An open of a video type, or an id the video handler owns, goes there; everything else
    // reaches the CD drive.
    if (platform::mcivideo::IsVideoOpen(message, flags) || platform::mcivideo::IsVideoDevice(device))
        return platform::mcivideo::Command(device, message, flags, param);
    return platform::cdaudio::Command(device, message, flags, param);
}

BOOL mciGetErrorStringA(MCIERROR error, LPSTR buffer, UINT size)
{
    const char* text = nullptr;
    switch (error) {
    case 0: text = "The specified command was carried out."; break;
    case MCIERR_INVALID_DEVICE_ID:
        text = "Invalid device ID. Use the ID given to the device when the device was opened.";
        break;
    case MCIERR_UNRECOGNIZED_COMMAND: text = "The driver cannot recognize the specified command."; break;
    case MCIERR_INVALID_DEVICE_NAME: text = "The specified device is not open or is not recognized by MCI."; break;
    case MCIERR_DEVICE_NOT_READY:
        text = "The device is not ready: the music folder is missing or holds no tracks.";
        break;
    case MCIERR_FILE_NOT_FOUND:
        text = "The specified file was not found. Make sure the path and filename are correct.";
        break;
    case MCIERR_INVALID_FILE: text = "The specified file cannot be played on the specified MCI device."; break;
    case MCIERR_OUTOFRANGE: text = "The specified parameter is out of range for the specified command."; break;
    case MCIERR_FLAGS_NOT_COMPATIBLE: text = "The specified parameters cannot be used together."; break;
    case MCIERR_BAD_TIME_FORMAT: text = "The specified value for the time format is invalid."; break;
    case MCIERR_NULL_PARAMETER_BLOCK: text = "A null parameter block was passed to MCI."; break;
    case MCIERR_NONAPPLICABLE_FUNCTION:
        text = "The specified MCI command sequence cannot be performed in the given order.";
        break;
    default: break;
    }
    const bool known = text != nullptr;
    if (!known) text = "Unknown MCI error.";
    if (buffer && size > 0) {
        // The text is cut to size - 1 characters plus a NUL, so size 10 gives 9 characters;
        // unknown codes still get generic text but return FALSE.
        const std::size_t n = std::min<std::size_t>(std::strlen(text), size - 1);
        std::memcpy(buffer, text, n);
        buffer[n] = '\0';
    }
    return known ? TRUE : FALSE;
}

}  // namespace win32
