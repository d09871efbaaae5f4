/*
 * Holds up to 256 colours in a heap array that resize replaces whenever the count changes, with a
 * base and range window that setBaseAndRange keeps inside the 256 entries. The ramp builders
 * resize the table to its range and fill entries 0 to range - 1 with a blend of low, mid and high,
 * split at a threshold; the simpler overloads supply black, white and a default threshold.
 * Nearest-colour searches compare squared RGB distance and stop early at a close enough match.
 */
#include "framework/display/KrColorTable.h"

#include <cstring>
#include <new>

namespace {

// Above the largest possible distance 3 * 255 * 255, so every entry can win.
constexpr int kNoDistance = 0x30001;

int distance(const KrColorData& a, const KrColorData& b)
{
    // Alpha plays no part in the distance.
    const int dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
    return dr * dr + dg * dg + db * db;
}

// One channel of the blend at u between two colours, cut toward zero.
std::uint8_t mix(std::uint8_t from, std::uint8_t to, float u)
{
    // Truncates: a blend of 0 and 255 at u = 0.5 gives 127.5, stored as 127.
    return static_cast<std::uint8_t>(static_cast<float>(from) * (1.0f - u) + static_cast<float>(to) * u);
}

// The ramp entry at t: low to mid below the threshold p, mid to high above.
void blend(KrColorData& out, const KrColorData& low, const KrColorData& mid, const KrColorData& high, float t, float p)
{
    const KrColorData* a = &mid;
    const KrColorData* b = &high;
    float u;
    if (t < p) {
        a = &low;
        b = &mid;
        // With threshold 0.75 and range 8, entry 3 (t = 0.375) lies halfway from low to mid, and
        // entry 6 (t = 0.75) is exactly mid. The last entry, 7 (t = 0.875), is halfway from mid to
        // high, so high itself is never reached because t stays below 1.
        u = t / p;
    } else {
        u = (t - p) / (1.0f - p);
    }
    out.red = mix(a->red, b->red, u);
    out.green = mix(a->green, b->green, u);
    out.blue = mix(a->blue, b->blue, u);
}

}  // namespace

KrColorTable::KrColorTable(KrColorData* colours, int n, int b, int r)
    : base(0), range(0), fDiffuseThreshold(0.75f), count(0), pClrTbl(nullptr)
{
    // The count is capped before any memory is taken.
    if (n > MaxEntries) n = MaxEntries;
    // Colours are copied only when the allocation succeeded.
    if (n > 0 && resize(n) && colours) std::memcpy(pClrTbl, colours, sizeof(KrColorData) * static_cast<unsigned>(n));
    setBaseAndRange(b, r);
}

KrColorTable::~KrColorTable() { delete[] pClrTbl; }

bool KrColorTable::resize(int n)
{
    // An unchanged size keeps the existing entries; any other size replaces them with zeroed ones.
    if (n == count && pClrTbl) return true;
    delete[] pClrTbl;
    pClrTbl = new (std::nothrow) KrColorData[static_cast<unsigned>(n)]();
    // A failed allocation leaves a null table with count 0.
    count = pClrTbl ? n : 0;
    return pClrTbl != nullptr;
}

void KrColorTable::setBaseAndRange(int b, int r)
{
    if (r < 0) return;
    if (r > MaxEntries) r = MaxEntries;
    if (b > MaxEntries - 1) b = MaxEntries - 1;
    // For example, base 250 and range 10 become base 246.
    if (b + r > MaxEntries) b = MaxEntries - r;
    base = b;
    range = r;
}

int KrColorTable::update(const KrColorData* colours, int n)
{
    if (n < 0) return 1;
    if (n > MaxEntries) n = MaxEntries;
    // Zero entries frees the array outright.
    if (n == 0) {
        delete[] pClrTbl;
        pClrTbl = nullptr;
        count = 0;
        return 0;
    }
    if (!resize(n)) return 0;
    // With no colours, the entries stay zeroed after a size change, or unchanged when the size is
    // the same.
    if (colours) std::memcpy(pClrTbl, colours, sizeof(KrColorData) * static_cast<unsigned>(n));
    return 0;
}

int KrColorTable::makeRamp(KrColorData* low, KrColorData* mid, KrColorData* high, float threshold)
{
    if (!low || !mid || !high || range < 1 || threshold == 0.0f) return 1;
    // The colours may live in this table: keep copies across the resize.
    const KrColorData l = *low, m = *mid, h = *high;
    // The ramp ignores the base: it always fills entries 0 to range - 1.
    if (count != range && !resize(range)) return 1;
    for (int i = 0; i < count; ++i)
        blend(pClrTbl[i], l, m, h, static_cast<float>(i) / static_cast<float>(range), threshold);
    return 0;
}

int KrColorTable::makeRamp(KrColorData* mid)
{
    KrColorData black = {0, 0, 0, 0}, white = {255, 255, 255, 0};
    return makeRamp(&black, mid, &white, fDiffuseThreshold);
}

int KrColorTable::makeRamp()
{
    if (count < 1 || range <= 0 || !pClrTbl) return 1;
    // Entry 0 becomes the ramp's middle colour.
    KrColorData mid = pClrTbl[0];
    return makeRamp(&mid);
}

int KrColorTable::findNearestIndex(KrColorData* colour)
{
    if (!colour || count == 0 || !pClrTbl) return 0;
    int best = kNoDistance, index = 0;
    for (int i = 0; i < count; ++i) {
        const int d = distance(pClrTbl[i], *colour);
        if (d < best) {
            best = d;
            index = i;
        }
        // Distance 9 allows, for example, a difference of 3 in a single channel; the first such
        // entry is returned even when a later entry matches exactly.
        if (d <= 9) return i;
    }
    return index;
}

int KrColorTable::findNearestIndex(const KrColorData* colours, int n, const KrColorData* colour)
{
    if (!colours || n <= 0 || !colour) return 0;
    int best = kNoDistance, index = 0;
    for (int i = 0; i < n; ++i) {
        const int d = distance(colours[i], *colour);
        if (d < best) {
            best = d;
            index = i;
        }
        // Only an exact match or a one-step difference in one channel ends this search early.
        if (d < 2) return i;
    }
    return index;
}

KrColorData* KrColorTable::rgbaToColorData(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    // rgbToColorData passes alpha 0.
    return new KrColorData{r, g, b, a};
}

KrColorData* KrColorTable::rgbToColorData(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return rgbaToColorData(r, g, b, 0);
}
