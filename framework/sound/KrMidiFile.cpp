/*
 * Reads a Standard MIDI File whole into memory and walks its tracks to hand out the events due at
 * each tick. openMemory checks the chunk headers, copies each kept track's bytes into its own
 * block and rewinds. From then on the caller alternates two calls. nextEventTime reads the next
 * delta time of each track that was due and moves the current tick to the earliest pending event;
 * emitDueEvents decodes the events at that tick and reads the delta after each one. A track's
 * state is its cursor, bytes left, pending tick and running status, and an ended track has no
 * bytes left and the tick EndTick.
 */
#include "framework/sound/KrMidiFile.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/core/VxSwap.h"
#include "framework/KrMemory.h"
#include "framework/KrTrace.h"
#include "platform/CRuntime.h"

// Read here and by the sequencer; nothing is traced unless a caller sets it.
bool KrMidiFile::parserTrace = false;

namespace {

// Data bytes per channel message kind, Note Off to Pitch Bend.
constexpr int KindDataBytes[7] = {2, 2, 2, 2, 1, 1, 2};
// Same order as KindDataBytes, so one index serves both tables.
const char* const KindNames[7] = {"Note Off",       "Note On",        "Polyphonic Key Pressure",
                                  "Control Change", "Program Change", "Channel Pressure",
                                  "Pitch Bend"};

// Traces why a file was refused and answers null, so each refusal is a single return statement.
KrMidiFile* refuse(const char* name, const char* why)
{
    krTrace("%s: %s\n", name, why);
    return nullptr;
}

}  // namespace

KrMidiFile::KrMidiFile() : tracks(nullptr), currentTick(0), format(0), trackCount(0), division(0) {}

// Only the trackCount entries kept are walked; after openMemory trims the array, that count
// matches its length.
KrMidiFile::~KrMidiFile()
{
    if (tracks) {
        for (int i = 0; i < trackCount; ++i)
            krFree(tracks[i].data);
        krFree(tracks);
    }
}

// Bit 7 of the status is dropped: 0x93 gives index 1 (Note On, two bytes) and 0xC5 gives index 4
// (Program Change, one byte). The callers here pass channel statuses 0x80 to 0xEF, or 0 when there
// is no running status, which maps to index 0.
int KrMidiFile::dataBytes(std::uint8_t status) { return KindDataBytes[(status >> 4) & 7]; }

const char* KrMidiFile::kindName(int status)
{
    // A 0xFn status reaches kind 7, which has no name in the table.
    int kind = (status >> 4) & 7;
    return kind < 7 ? KindNames[kind] : "???";
}

const char* KrMidiFile::metaName(int type)
{
    switch (type) {
    case 0x00: return "Sequence Number";
    case 0x01: return "Text Event";
    case 0x02: return "Copyright Notice";
    case 0x03: return "Sequence/Track Name";
    case 0x04: return "Instrument Name";
    case 0x05: return "Lyric";
    case 0x06: return "Marker";
    case 0x07: return "Cue Point";
    case 0x20: return "MIDI Channel Prefix";
    case 0x2F: return "End of Track";
    case 0x51: return "Set Tempo";
    case 0x54: return "SMPTE Offset";
    case 0x58: return "Time Signature";
    case 0x59: return "Key Signature";
    case 0x7F: return "Sequencer-Specific Meta-Event";
    default: return "???";
    }
}

void KrMidiFile::traceEvent(const KrMidiEvent& event)
{
    // Tempo events carry MetaBit in the tick, their type in first and the three tempo bytes in
    // status, data1 and data2, hence the fixed length 3.
    if (event.tick & MetaBit) {
        krTrace(" meta event: type %x vlng %d %s\n", event.first, 3, metaName(event.first));
        krTrace("%.2X%.2X%.2X\n", event.status, event.data1, event.data2);
        return;
    }
    int n = dataBytes(event.status);
    std::string line = " midi event: ";
    line += kindName(event.status);
    line += " Channel " + std::to_string(event.status & 0x0F);
    line += " " + std::to_string(event.data1);
    // One-byte kinds (Program Change, Channel Pressure) leave data2 unused.
    if (n == 2) line += " " + std::to_string(event.data2);
    krTrace("%s\n", line.c_str());
}

KrMidiFile* KrMidiFile::open(const char* name)
{
    // A null name is traced as (null) rather than passed to fopen.
    std::FILE* fp = name ? crt::fopen(name, "rb") : nullptr;
    if (!fp) {
        krTrace("can't open %s\n", name ? name : "(null)");
        return nullptr;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[4096];
    std::size_t n;
    // The whole file is read in 4096-byte blocks; parsing then works only on the bytes in memory.
    while ((n = std::fread(block, 1, sizeof block, fp)) > 0)
        bytes.insert(bytes.end(), block, block + n);
    std::fclose(fp);
    KrMidiFile* file = openMemory(bytes.data(), bytes.size());
    if (!file) krTrace("can't read %s\n", name);
    return file;
}

KrMidiFile* KrMidiFile::openMemory(const std::uint8_t* bytes, std::size_t size)
{
    const char* name = "midi file";
    KrMidiFile* file = new (std::nothrow) KrMidiFile;
    if (!file) return refuse(name, "out of memory");
    // haveHeader catches a second MThd and an MTrk before the first; nextTrack is the next track
    // entry to fill.
    bool haveHeader = false;
    int nextTrack = 0;
    std::size_t pos = 0;
    // A chunk header that the file has no room for ends the reading.
    while (bytes && size - pos >= 8) {
        const std::uint8_t* id = bytes + pos;
        // Chunk lengths are big-endian. pos only grows by a length already checked against room,
        // so pos never passes size and size - pos cannot wrap.
        std::uint32_t length = VxReadBe32(bytes + pos + 4);
        pos += 8;
        const std::size_t room = size - pos;
        if (parserTrace) krTrace("Chunk %.4s len %d\n", reinterpret_cast<const char*>(id), static_cast<int>(length));
        if (std::memcmp(id, "MThd", 4) == 0) {
            const char* why = nullptr;
            if (haveHeader)
                why = "second MThd chunk";
            else if (length < 6 || length > room)
                why = "MThd chunk cut short";
            if (why) {
                delete file;
                return refuse(name, why);
            }
            // Header bytes beyond the first six are skipped by the pos += length at the end of the
            // loop.
            file->format = VxReadBe16(bytes + pos);
            file->trackCount = VxReadBe16(bytes + pos + 2);
            file->division = VxReadBe16(bytes + pos + 4);
            if (parserTrace) {
                krTrace("format = %d\n", file->format);
                krTrace("tracks = %d\n", file->trackCount);
                krTrace("division = %d\n", file->division);
            }
            // Division 0 is refused because the sequencer divides the tempo by it to get a tick's
            // length.
            if (file->division == 0) {
                delete file;
                return refuse(name, "division 0");
            }
            if (file->trackCount) {
                // Zero-filled, so an entry no MTrk chunk fills has a null data pointer and length
                // 0.
                file->tracks = static_cast<KrMidiTrack*>(krCalloc(file->trackCount, sizeof(KrMidiTrack)));
                if (!file->tracks) {
                    // tracks is null here, and the count is cleared to match it.
                    file->trackCount = 0;
                    delete file;
                    return refuse(name, "out of memory");
                }
            }
            haveHeader = true;
        } else if (std::memcmp(id, "MTrk", 4) == 0) {
            const char* why = nullptr;
            if (!haveHeader)
                why = "MTrk chunk before MThd";
            else if (length > room)
                why = "MTrk chunk cut short";
            if (why) {
                delete file;
                return refuse(name, why);
            }
            // Tracks beyond the header's count are skipped.
            if (nextTrack < file->trackCount) {
                if (parserTrace) krTrace("track %d\n", nextTrack);
                KrMidiTrack& track = file->tracks[nextTrack];
                // An empty track keeps a null data pointer; rewind marks it ended at once.
                if (length) {
                    track.data = static_cast<std::uint8_t*>(krMalloc(length));
                    if (!track.data) {
                        delete file;
                        return refuse(name, "out of memory");
                    }
                    std::memcpy(track.data, bytes + pos, length);
                }
                track.length = length;
                ++nextTrack;
            }
        } else if (length > room) {
            break;
        }
        pos += length;
    }
    if (parserTrace) krTrace("eof\n");
    if (!haveHeader) {
        delete file;
        return refuse(name, "no MThd chunk");
    }
    // Only the tracks the file holds are kept: a header may count up to
    // 65535, and every step of a player walks every track kept.
    if (nextTrack < file->trackCount) {
        file->trackCount = static_cast<std::uint16_t>(nextTrack);
        if (nextTrack == 0) {
            krFree(file->tracks);
            file->tracks = nullptr;
        } else if (void* kept = krRealloc(file->tracks, nextTrack * sizeof(KrMidiTrack))) {
            file->tracks = static_cast<KrMidiTrack*>(kept);
        }
    }
    // Rewinding leaves every track ready for the first nextEventTime.
    file->rewind();
    return file;
}

// Each cursor goes back to the start of its track's copy. A pending tick of 0 with currentTick 0
// makes the next nextEventTime read each track's first delta, while a track with no bytes is ended
// at once.
void KrMidiFile::rewind()
{
    for (int i = 0; i < trackCount; ++i) {
        KrMidiTrack& track = tracks[i];
        track.cursor = track.data;
        track.bytesLeft = track.length;
        track.nextEventTick = track.length ? 0 : EndTick;
        track.runningStatus = 0;
    }
    currentTick = 0;
}

void KrMidiFile::endTrack(KrMidiTrack& track)
{
    // Zero bytes left is the test every walker uses, and EndTick keeps the track out of the search
    // for the earliest tick.
    track.bytesLeft = 0;
    track.nextEventTick = EndTick;
}

bool KrMidiFile::readByte(KrMidiTrack& track, std::uint8_t& value)
{
    // Every byte read goes through this check, so a cursor never passes the end of its track's
    // copy.
    if (track.bytesLeft == 0) return false;
    value = *track.cursor++;
    --track.bytesLeft;
    return true;
}

bool KrMidiFile::readVarLen(KrMidiTrack& track, std::uint32_t& value)
{
    value = 0;
    // At most four bytes: 28 bits.
    for (int i = 0; i < 4; ++i) {
        std::uint8_t byte;
        if (!readByte(track, byte)) return false;
        // Seven bits per byte, most significant first: 0x81 0x00 gives 1 << 7 | 0 = 128. A fourth
        // byte that still has its continuation bit set fails.
        value = value << 7 | (byte & 0x7F);
        if (!(byte & 0x80)) return true;
    }
    return false;
}

void KrMidiFile::addDelta(KrMidiTrack& track)
{
    std::uint32_t delta;
    // An event needs at least one byte after its delta, so a delta that uses up the track ends it.
    if (!readVarLen(track, delta) || track.bytesLeft == 0) {
        endTrack(track);
        return;
    }
    // A track whose ticks would run past the last one ends there.
    std::int64_t tick = std::int64_t(track.nextEventTick) + delta;
    // Added in 64 bits because a pending tick near EndTick plus a 28-bit delta would overflow 32
    // bits.
    if (tick >= EndTick) {
        endTrack(track);
        return;
    }
    track.nextEventTick = static_cast<std::int32_t>(tick);
}

// Only tracks already due (pending tick at or before the current tick) read a new delta, so this
// call must follow rewind, or an emitDueEvents call that answered less than its capacity; a due
// track still holding an event would have that event's bytes read as a delta. Example: after
// rewind, track A with delta 0 and track B with delta 48 give 0; once A's event is out and its
// next delta, 96, is read, the next call gives 48.
std::int32_t KrMidiFile::nextEventTime()
{
    std::int32_t next = EndTick;
    for (int i = 0; i < trackCount; ++i) {
        KrMidiTrack& track = tracks[i];
        if (track.bytesLeft == 0) continue;
        // addDelta may end the track, which is why bytesLeft is tested again before its tick
        // counts.
        if (track.nextEventTick <= currentTick) addDelta(track);
        if (track.bytesLeft != 0 && track.nextEventTick < next) next = track.nextEventTick;
    }
    currentTick = next;
    return next;
}

// Walks the tracks in order, handing out each track's events at the current tick until its next
// delta moves it on; a delta of 0 keeps the same track in the inner loop.
int KrMidiFile::emitDueEvents(KrMidiEvent* out, int capacity)
{
    int count = 0;
    for (int i = 0; i < trackCount; ++i) {
        KrMidiTrack& track = tracks[i];
        while (track.bytesLeft != 0 && track.nextEventTick == currentTick) {
            // Stopping here leaves the cursor on the undecoded event with its tick still due, so a
            // further call picks it up.
            if (count >= capacity) return count;
            std::uint8_t first = 0;
            // Cannot fail, since the loop runs only while bytes are left.
            readByte(track, first);
            bool ok = true;
            if (first == 0xFF) {
                // Meta event: type, length, data.
                std::uint8_t type = 0;
                std::uint32_t length = 0;
                ok = readByte(track, type) && readVarLen(track, length) && length <= track.bytesLeft;
                if (ok) {
                    if (parserTrace)
                        krTrace(" meta event: type %x vlng %d %s\n", type, static_cast<int>(length), metaName(type));
                    // Only tempo events (type 0x51) are handed out; every other meta event is
                    // skipped by its length.
                    if (type == 0x51 && length >= 3) {
                        out[count++] = KrMidiEvent{static_cast<std::uint32_t>(currentTick) | MetaBit, track.cursor[0],
                                                   track.cursor[1], track.cursor[2], type};
                    }
                    track.cursor += length;
                    track.bytesLeft -= length;
                }
            } else if (first == 0xF0) {
                // System exclusive: up to and including its 0xF7.
                std::uint8_t byte = 0;
                // A message with no 0xF7 before the track's end fails the read and ends the track.
                do
                    ok = readByte(track, byte);
                while (ok && byte != 0xF7);
            } else if (first == 0xF7) {
                // The escape form: a length and that many bytes.
                std::uint32_t length = 0;
                ok = readVarLen(track, length) && length <= track.bytesLeft;
                if (ok) {
                    track.cursor += length;
                    track.bytesLeft -= length;
                }
            } else if (first > 0xF0) {
                // System common and real-time bytes have no place in a file;
                // what follows them cannot be told apart, so the track ends.
                if (parserTrace) krTrace("status %.2X ends track %d\n", first, i);
                ok = false;
            } else {
                // A channel message; a data byte repeats the running status.
                KrMidiEvent event{static_cast<std::uint32_t>(currentTick), 0, 0, 0, first};
                int needed;
                // Example: 0x90 0x3C 0x64 is a Note On with both data bytes; a following 0x3C 0x00
                // with no status reuses 0x90, and first then holds 0x3C.
                if (first & 0x80) {
                    track.runningStatus = first;
                    needed = dataBytes(first);
                    ok = readByte(track, event.data1);
                } else {
                    // A data byte before any status byte is not a message, so the track ends.
                    ok = track.runningStatus != 0;
                    needed = dataBytes(track.runningStatus);
                    event.data1 = first;
                }
                // For a new status this is the byte just stored; for a data byte it is the stored
                // running status.
                event.status = track.runningStatus;
                if (ok && needed == 2) ok = readByte(track, event.data2);
                if (ok) {
                    out[count++] = event;
                    if (parserTrace) traceEvent(event);
                }
            }
            // A track with no byte left after its event has no room for another delta.
            if (!ok || track.bytesLeft == 0) {
                endTrack(track);
                break;
            }
            addDelta(track);
        }
    }
    return count;
}
