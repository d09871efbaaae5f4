// Standard MIDI Files read into memory, and the events due at a tick.
//
// The reader keeps each track's bytes and walks them with a cursor: the
// delta times (variable-length numbers), running status, tempo meta events
// (handed out with bit 31 of the tick set and the three tempo bytes in
// status, data 1 and data 2), system exclusive messages (skipped) and the
// channel messages (handed out).
//
// Files the reader refuses: an "MTrk" chunk before the "MThd" header, a
// second header, a header shorter than its six bytes, division 0, and a
// header or track chunk cut short by the end of the file. "MTrk" chunks
// beyond the header's track count are skipped, as are chunks of other
// kinds; a header that counts more tracks than the file holds keeps only
// those it holds.
//
// Inside a track, status bytes 0xF1 to 0xFE (other than the system
// exclusive escape 0xF7, which is skipped by its length) are not messages
// a file can carry: the track ends there. So does a data byte before any
// status byte, and an event cut short by the end of its track.
#pragma once

#include <cstddef>
#include <cstdint>

struct KrMidiTrack {
    std::uint32_t length;
    std::uint8_t* data;
    std::uint8_t* cursor;
    std::int32_t nextEventTick;  // KrMidiFile::EndTick when the track has ended
    std::uint32_t bytesLeft;
    std::uint8_t runningStatus;
};

// What emitDueEvents hands out. For a tempo event the tick has bit 31 set,
// the three tempo bytes are in status, data1 and data2, and first is the
// meta type 0x51; for a channel message first is the first byte read.
struct KrMidiEvent {
    std::uint32_t tick;
    std::uint8_t status;
    std::uint8_t data1;
    std::uint8_t data2;
    std::uint8_t first;
};

class KrMidiFile {
public:
    static constexpr std::int32_t EndTick = 0x7FFFFFFF;
    static constexpr std::uint32_t MetaBit = 0x80000000u;

    ~KrMidiFile();
    KrMidiFile(const KrMidiFile&) = delete;
    KrMidiFile& operator=(const KrMidiFile&) = delete;

    // Reads the file; null (with a trace line) when it cannot be opened or
    // is refused.
    static KrMidiFile* open(const char* name);
    // The same from bytes in memory (the fuzz harness and tests).
    static KrMidiFile* openMemory(const std::uint8_t* bytes, std::size_t size);

    // Every track back to its start; the current tick 0.
    void rewind();
    // Reads the delta time of every playing track that is due and answers
    // the earliest next event tick (also the new current tick), EndTick
    // when every track has ended.
    std::int32_t nextEventTime();
    // Writes the events due at the current tick into `out`, at most
    // `capacity` of them, and answers their number; when it answers
    // `capacity` more may be due, and a further call hands them out.
    int emitDueEvents(KrMidiEvent* out, int capacity);

    std::int32_t getCurrentTick() const { return currentTick; }
    std::uint16_t getFormat() const { return format; }
    // The tracks kept: the header's count, or fewer when the file holds
    // fewer "MTrk" chunks.
    std::uint16_t getTrackCount() const { return trackCount; }
    std::uint16_t getDivision() const { return division; }
    const KrMidiTrack* getTrack(int i) const { return tracks + i; }

    // Traces chunks and header values while reading; off by default.
    static bool parserTrace;
    // Trace lines for an event record (debug helpers).
    static const char* metaName(int type);
    static const char* kindName(int status);
    static void traceEvent(const KrMidiEvent& event);

    // Data bytes of a channel message kind (bits 4-6 of the status).
    static int dataBytes(std::uint8_t status);

private:
    KrMidiFile();
    bool readVarLen(KrMidiTrack& track, std::uint32_t& value);
    bool readByte(KrMidiTrack& track, std::uint8_t& value);
    void endTrack(KrMidiTrack& track);
    void addDelta(KrMidiTrack& track);

    KrMidiTrack* tracks;
    std::int32_t currentTick;
    std::uint16_t format;
    std::uint16_t trackCount;
    std::uint16_t division;
};
