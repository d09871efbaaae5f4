// A table of up to 256 palette colours with a base and a range: the window
// of entries that an operation concerns. The stage keeps its 8-bit palette
// in one, the display back-ends read and write device palettes through
// one, and the game builds its level colour tables from them. A table can
// also fill itself with a ramp from black through a colour to white.
#pragma once

#include <cstdint>

struct KrColorData {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t alpha;  // 0 in colours made from red, green and blue alone
};
static_assert(sizeof(KrColorData) == 4);

class KrColorTable {
public:
    static constexpr int MaxEntries = 256;

    KrColorTable(KrColorData* colours = nullptr, int count = 0, int base = 0, int range = 0);
    virtual ~KrColorTable();
    KrColorTable(const KrColorTable&) = delete;
    KrColorTable& operator=(const KrColorTable&) = delete;

    // A negative range changes nothing; else the range is capped at 256,
    // the base at 255, and the base lowered so that base + range <= 256.
    virtual void setBaseAndRange(int base, int range);
    // Resizes the table to n entries (0 frees them) and copies the first n
    // colours when given. 1 for a negative n, else 0 (also when memory ran
    // out, which leaves the table empty).
    virtual int update(const KrColorData* colours, int n);
    // Fills `range` entries with the blend of low, mid and high; 1 when a
    // colour is missing, the range is below 1, the threshold is 0 or
    // memory runs out.
    virtual int makeRamp(KrColorData* low, KrColorData* mid, KrColorData* high, float threshold);
    // From black through mid to white at the table's own threshold.
    virtual int makeRamp(KrColorData* mid);
    // Through entry 0 of the table.
    virtual int makeRamp();
    // The entry nearest the colour (squared RGB distance); the first within
    // distance 9 ends the search. 0 for an empty table.
    virtual int findNearestIndex(KrColorData* colour);

    // The same search over a plain array; the first within distance 1 ends
    // it. 0 for no array or no entries.
    static int findNearestIndex(const KrColorData* colours, int n, const KrColorData* colour);
    // New colours the caller frees with delete.
    static KrColorData* rgbaToColorData(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
    static KrColorData* rgbToColorData(std::uint8_t r, std::uint8_t g, std::uint8_t b);

    KrColorData* getData() const { return pClrTbl; }
    int getBase() const { return base; }
    int getRange() const { return range; }
    int getEntryCount() const { return count; }

private:
    bool resize(int n);

    int base;
    int range;
    float fDiffuseThreshold;
    int count;
    KrColorData* pClrTbl;
};
