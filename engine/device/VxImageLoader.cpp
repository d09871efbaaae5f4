/*
 * Maps a 32-bit i386 PE file into an engine image record. VxImageLoaderMap reads the whole file,
 * checks its headers, allocates an aligned arena of the image's size and copies each section into
 * it, then resolves imports through VxImageReference, applies base relocations for the arena's
 * address and builds the export tables that VxImageLookupName and VxImageLookupOrdinal search. A
 * Mapping carries the file, the record under construction and the merged runs of section bytes,
 * against which every table, name and fix-up is checked before it is read or written. The steps
 * run in that order and stop at the first failure; the record is then freed with VxResFree, which
 * also releases the imports taken so far.
 */
#include "engine/device/VxImageLoader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/core/VxFile.h"
#include "engine/core/VxRegistry.h"
#include "engine/core/VxResource.h"
#include "engine/core/VxStdLib.h"
#include "engine/core/VxSwap.h"

namespace {

constexpr vx_uint32 kDosHeaderSize = 64;
constexpr vx_uint32 kFileHeaderSize = 20;
// 224 bytes is the PE32 optional header with its 16 data directories; no other size is accepted.
constexpr vx_uint32 kOptionalHeaderSize = 224;
constexpr vx_uint32 kSectionHeaderSize = 40;
constexpr vx_uint16 kMachineI386 = 0x14C;
constexpr vx_uint16 kOptionalMagicPe32 = 0x10B;
// The characteristics flag a loadable image must carry.
constexpr vx_uint16 kExecutableImage = 0x0002;
// In a PE import lookup entry the top bit marks an import by ordinal rather than by name.
constexpr vx_uint32 kImportOrdinalFlag = 0x80000000u;
// Largest image and file accepted: an arena is one resource block.
constexpr vx_uint32 kMaxImageSize = 16u << 20;
// Alignments above 64 KiB are refused; the arena is over-allocated by alignment - 1 bytes.
constexpr vx_uint32 kMaxSectionAlign = 0x10000;

// PE data directory indexes and base relocation types; other relocation types are refused.
enum : vx_uint32 { kDirExport = 0, kDirImport = 1, kDirBaseReloc = 5 };
enum : vx_uint16 { kRelAbsolute = 0, kRelHigh = 1, kRelLow = 2, kRelHighLow = 3 };

// Writes little-endian byte by byte, whatever the host's byte order and the target's alignment.
void Put16(vx_uint8* p, vx_uint16 v)
{
    p[0] = static_cast<vx_uint8>(v);
    p[1] = static_cast<vx_uint8>(v >> 8);
}
void Put32(vx_uint8* p, vx_uint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<vx_uint8>(v >> (8 * i));
}

// Reads 4 KiB at a time until a read gives 0 bytes; a file of exactly 16 MiB is accepted, one byte
// more returns false with the bytes read so far left in the vector.
bool ReadWholeFile(const char* name, std::vector<vx_uint8>& bytes)
{
    vx_file* file = VxFileOpenRead(name, 0, nullptr, nullptr);
    if (!file) return false;
    vx_uint8 chunk[4096];
    bool ok = true;
    for (;;) {
        const std::size_t got = VxFileRead(chunk, 1, sizeof chunk, file);
        if (got == 0) break;
        if (bytes.size() + got > kMaxImageSize) {
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    VxFileClose(file);
    return ok;
}

// The bytes of a section that mapping fills: its virtual size, or its raw
// size when no virtual size is given. Raw data past the virtual size is
// file padding and stays unmapped.
vx_uint32 MappedSize(vx_uint32 virtualSize, vx_uint32 rawSize) { return virtualSize ? virtualSize : rawSize; }

// The image under construction, with the bounds every table is checked
// against.
struct Mapping {
    const char* name;
    // Held by reference: a Mapping must not outlive the vector it was built on.
    const std::vector<vx_uint8>& file;
    vx_image* image = nullptr;
    vx_uint32 size = 0;  // of the arena
    // The mapped section bytes as sorted, merged [begin, end) runs.
    std::vector<std::pair<vx_uint32, vx_uint32>> runs{};

    // Inside the arena (for placing the sections themselves).
    bool Range(std::uint64_t rva, std::uint64_t length) const { return rva <= size && length <= size - rva; }
    // The number of mapped bytes from rva up to the end of its run; 0 when
    // rva lies outside every section.
    std::uint64_t MappedFrom(std::uint64_t rva) const
    {
        // The first run starting after rva; only the run just before it can contain rva. With runs
        // [0x1000,0x1800) and [0x2000,0x2400), rva 0x1700 gives 0x100 and rva 0x1900 gives 0.
        auto next = std::upper_bound(runs.begin(), runs.end(), rva,
                                     [](std::uint64_t at, const auto& run) { return at < run.first; });
        if (next == runs.begin()) return 0;
        const auto& run = *(next - 1);
        return rva < run.second ? run.second - rva : 0;
    }
    // Inside what the sections mapped: everything the image's tables and
    // fix-ups refer to must lie there.
    bool Mapped(std::uint64_t rva, std::uint64_t length) const { return length <= MappedFrom(rva); }
    // A mapped text, terminated inside its run.
    const char* Text(vx_uint32 rva) const
    {
        const std::uint64_t run = MappedFrom(rva);
        if (!run) return nullptr;
        // The terminator must lie inside the run, so no name read later runs past the mapped
        // bytes.
        const void* end = std::memchr(image->arena + rva, 0, run);
        return end ? reinterpret_cast<const char*>(image->arena + rva) : nullptr;
    }
    void CollectRuns()
    {
        runs.clear();
        for (vx_uint32 i = 0; i < image->n_sections; ++i) {
            const vx_image_section& s = image->sections[i];
            const vx_uint32 length = MappedSize(s.virtual_size, s.raw_size);
            if (length) runs.emplace_back(s.virtual_address, s.virtual_address + length);
        }
        // Sorting and merging lets a table span touching sections: [0x1000,0x1800) and
        // [0x1800,0x2000) become one run [0x1000,0x2000).
        std::sort(runs.begin(), runs.end());
        std::size_t kept = 0;
        for (const auto& run : runs) {
            if (kept && run.first <= runs[kept - 1].second)
                runs[kept - 1].second = std::max(runs[kept - 1].second, run.second);
            else
                runs[kept++] = run;
        }
        runs.resize(kept);
    }
    vx_image* Corrupt(const char* why)
    {
        // Returns null so that callers can return it directly, or pair it with false.
        VxWarning("Corrupt image %s: %s", name, why);
        return nullptr;
    }
};

bool MapSections(Mapping& m, vx_uint32 sectionTable, vx_uint16 count, vx_uint32 alignment)
{
    const auto& file = m.file;
    // Summed in 64 bits so that a large table offset cannot wrap past the check.
    if (static_cast<std::uint64_t>(sectionTable) + std::uint64_t{count} * kSectionHeaderSize > file.size())
        return m.Corrupt("section table beyond the end of the file"), false;
    vx_image* image = m.image;
    image->sections = static_cast<vx_image_section*>(VxResAllocate(
        image, static_cast<vx_uint32>(sizeof(vx_image_section) * (count ? count : 1)), VX_RES_CLASS_IMAGE_SECTIONS));
    void* block = VxResAllocate(image, m.size + alignment - 1, VX_RES_CLASS_IMAGE_ARENA);
    if (!image->sections || !block) return m.Corrupt("out of memory"), false;
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    // Rounds the block's address up to the alignment; with the block at 0x10008 and alignment
    // 0x1000 the arena starts at 0x11000, which the extra alignment - 1 bytes keep inside the
    // block.
    image->arena = reinterpret_cast<vx_uint8*>((at + alignment - 1) & ~static_cast<std::uintptr_t>(alignment - 1));
    image->n_sections = count;
    for (vx_uint32 i = 0; i < count; ++i) {
        const vx_uint8* h = file.data() + sectionTable + i * kSectionHeaderSize;
        vx_image_section& s = image->sections[i];
        VxMemCpy(s.name, h, 8);
        s.virtual_size = VxReadLe32(h + 8);
        s.virtual_address = VxReadLe32(h + 12);
        s.raw_size = VxReadLe32(h + 16);
        s.raw_offset = VxReadLe32(h + 20);
        s.characteristics = VxReadLe32(h + 36);
        const vx_uint32 extent = MappedSize(s.virtual_size, s.raw_size);
        // Only raw bytes within the mapped extent are copied: virtual 0x200 with raw 0x400 copies
        // 0x200; virtual 0x800 with raw 0x200 copies 0x200 and leaves the rest as allocated.
        const vx_uint32 copy = std::min(extent, s.raw_size);
        if (!m.Range(s.virtual_address, extent)) return m.Corrupt("section outside the image"), false;
        if (static_cast<std::uint64_t>(s.raw_offset) + copy > file.size())
            return m.Corrupt("section data beyond the end of the file"), false;
        s.base = image->arena + s.virtual_address;
        if (copy) VxMemCpy(s.base, file.data() + s.raw_offset, copy);
    }
    // Built only after every section is placed; all later Mapped and Text checks read these runs.
    m.CollectRuns();
    return true;
}

bool ResolveImports(Mapping& m, vx_uint32 rva, vx_uint32 dirSize, vx_image_map_info* info)
{
    // An absent directory is not an error.
    if (!rva || !dirSize) return true;
    constexpr vx_uint32 kDescriptor = 20;
    vx_image* image = m.image;
    // Count descriptors and slots first so that each table is one block.
    vx_uint32 descriptors = 0, slots = 0;
    // First pass: descriptors run until one whose name field (offset 12) is zero; each one's slots
    // are counted from its lookup table (offset 0), or from its address table (offset 16) when
    // there is no lookup table.
    for (vx_uint32 d = rva;; d += kDescriptor, ++descriptors) {
        if (!m.Mapped(d, kDescriptor)) return m.Corrupt("import table runs off the image"), false;
        if (VxReadLe32(image->arena + d + 12) == 0) break;
        const vx_uint32 thunks =
            VxReadLe32(image->arena + d) ? VxReadLe32(image->arena + d) : VxReadLe32(image->arena + d + 16);
        for (vx_uint32 t = thunks;; t += 4, ++slots) {
            if (!m.Mapped(t, 4)) return m.Corrupt("import lookup table runs off the image"), false;
            if (VxReadLe32(image->arena + t) == 0) break;
        }
    }
    // The extra entry in each table keeps the allocation above zero when there are no descriptors
    // or slots.
    image->imports = static_cast<vx_image**>(
        VxResAllocate(image, static_cast<vx_uint32>(sizeof(vx_image*) * (descriptors + 1)), VX_RES_CLASS_IMAGE_NAMES));
    auto* slotTable = static_cast<vx_image_import_slot*>(VxResAllocate(
        image, static_cast<vx_uint32>(sizeof(vx_image_import_slot) * (slots + 1)), VX_RES_CLASS_IMAGE_NAMES));
    if (!image->imports || !slotTable) return m.Corrupt("out of memory"), false;
    if (info) info->import_slots = slotTable;

    vx_uint32 slot = 0;
    for (vx_uint32 i = 0; i < descriptors; ++i) {
        const vx_uint8* d = image->arena + rva + i * kDescriptor;
        const char* importName = m.Text(VxReadLe32(d + 12));
        if (!importName) return m.Corrupt("import name outside the image"), false;
        // An image whose load is under way is not yet in the list: taking a
        // reference would load it again, and again, without end.
        if (VxImageLoading(importName)) return m.Corrupt("import cycle"), false;
        // This may map the imported image in turn, pushing its name on the pending stack.
        vx_image* imported = VxImageReference(importName);
        if (!imported) {
            VxFailure("Could not reference image %s", importName);
            return false;
        }
        // Counted at once so that a failure below releases it with the image.
        image->imports[image->n_imports++] = imported;
        // Symbols are read from the lookup table and addresses written into the address table;
        // with no lookup table both are the same table.
        const vx_uint32 lookup = VxReadLe32(d) ? VxReadLe32(d) : VxReadLe32(d + 16);
        const vx_uint32 iat = VxReadLe32(d + 16);
        for (vx_uint32 k = 0;; ++k) {
            // Checked again: writing an address slot may have changed a
            // lookup table that overlaps it since the tables were counted.
            if (!m.Mapped(std::uint64_t{lookup} + 4ull * k, 4))
                return m.Corrupt("import lookup table runs off the image"), false;
            const vx_uint32 entry = VxReadLe32(image->arena + lookup + 4 * k);
            if (entry == 0) break;
            // The second pass may find more entries than the first counted; this bound keeps
            // writes inside slotTable.
            if (slot >= slots) return m.Corrupt("import tables overlap"), false;
            if (!m.Mapped(std::uint64_t{iat} + 4ull * k, 4))
                return m.Corrupt("import address table runs off the image"), false;
            void* address = nullptr;
            if (entry & kImportOrdinalFlag) {
                // The ordinal is the entry's low 16 bits.
                const vx_uint32 ordinal = entry & 0xFFFF;
                address = VxImageLookupOrdinal(imported, ordinal);
                if (!address) {
                    VxFailure("Could not resolve imported ordinal %s:%d", importName, static_cast<int>(ordinal));
                    return false;
                }
            } else {
                if (!m.Mapped(entry, 2)) return m.Corrupt("import hint outside the image"), false;
                // A by-name entry points at a two-byte hint followed by the symbol text.
                const vx_uint16 hint = VxReadLe16(image->arena + entry);
                const char* symbol = m.Text(entry + 2);
                if (!symbol) return m.Corrupt("import symbol outside the image"), false;
                address = VxImageLookupName(imported, symbol, hint);
                if (!address) {
                    VxFailure("Could not resolve imported symbol %s:%s (%d)", importName, symbol, hint);
                    return false;
                }
            }
            const auto wide = reinterpret_cast<std::uintptr_t>(address);
            // The 32-bit slot receives the address only when it fits in 32 bits, otherwise 0; the
            // full address is kept in the slot table below.
            Put32(image->arena + iat + 4 * k, wide <= 0xFFFFFFFFu ? static_cast<vx_uint32>(wide) : 0);
            slotTable[slot].rva = iat + 4 * k;
            slotTable[slot].address = address;
            ++slot;
        }
    }
    if (info) info->n_import_slots = slot;
    return true;
}

bool ApplyRelocations(Mapping& m, vx_uint32 rva, vx_uint32 dirSize, vx_uint32 preferred, vx_image_map_info* info)
{
    if (!rva || !dirSize) return true;
    if (!m.Mapped(rva, dirSize)) return m.Corrupt("relocations outside the image"), false;
    // The fix-ups are 32 bits wide: they take the arena address modulo 2^32.
    const vx_uint32 delta = static_cast<vx_uint32>(reinterpret_cast<std::uintptr_t>(m.image->arena)) - preferred;
    vx_uint8* arena = m.image->arena;
    vx_uint32 applied = 0;
    // Each block is an 8-byte header (page RVA, block size) followed by 2-byte entries with the
    // type in the top 4 bits and the page offset in the low 12.
    for (vx_uint32 at = rva; at < rva + dirSize;) {
        if (rva + dirSize - at < 8) return m.Corrupt("truncated relocation block"), false;
        const vx_uint32 page = VxReadLe32(arena + at);
        const vx_uint32 blockSize = VxReadLe32(arena + at + 4);
        // A block size of at least 8 that stays within the directory keeps the walk advancing and
        // inside the directory.
        if (blockSize < 8 || blockSize > rva + dirSize - at) return m.Corrupt("bad relocation block size"), false;
        for (vx_uint32 e = at + 8; e + 2 <= at + blockSize; e += 2) {
            const vx_uint16 entry = VxReadLe16(arena + e);
            const vx_uint16 type = static_cast<vx_uint16>(entry >> 12);
            if (type == kRelAbsolute) continue;
            // Entry 0x3010 in page 0x2000 is type 3 (HIGHLOW) at target 0x2010, 4 bytes wide.
            const std::uint64_t target = std::uint64_t{page} + (entry & 0xFFF);
            const vx_uint32 width = type == kRelHighLow ? 4 : 2;
            if (type != kRelHigh && type != kRelLow && type != kRelHighLow)
                return m.Corrupt("unsupported relocation kind"), false;
            if (!m.Mapped(target, width)) return m.Corrupt("relocation outside its sections"), false;
            vx_uint8* p = arena + target;
            // HIGHLOW adds the whole delta, HIGH adds its upper half, LOW its lower half; with
            // delta 0x00050000 a HIGH word gains 5 and a LOW word is unchanged.
            if (type == kRelHighLow)
                Put32(p, VxReadLe32(p) + delta);
            else if (type == kRelHigh)
                Put16(p, static_cast<vx_uint16>(VxReadLe16(p) + (delta >> 16)));
            else
                Put16(p, static_cast<vx_uint16>(VxReadLe16(p) + delta));
            ++applied;
        }
        at += blockSize;
    }
    if (info) info->n_relocations = applied;
    return true;
}

bool ReadExports(Mapping& m, vx_uint32 rva, vx_uint32 dirSize)
{
    if (!rva || !dirSize) return true;
    constexpr vx_uint32 kDirectory = 40;
    // The export directory is 40 bytes; base, counts and table RVAs sit at offsets 16 to 36.
    if (!m.Mapped(rva, kDirectory)) return m.Corrupt("export directory outside the image"), false;
    vx_image* image = m.image;
    const vx_uint8* d = image->arena + rva;
    const vx_uint32 base = VxReadLe32(d + 16);
    const vx_uint32 nFunctions = VxReadLe32(d + 20);
    const vx_uint32 nNames = VxReadLe32(d + 24);
    const vx_uint32 functions = VxReadLe32(d + 28);
    const vx_uint32 names = VxReadLe32(d + 32);
    const vx_uint32 ordinals = VxReadLe32(d + 36);
    // The lengths are computed in 64 bits so a huge count cannot wrap into a small range.
    if (!m.Mapped(functions, std::uint64_t{nFunctions} * 4) || !m.Mapped(names, std::uint64_t{nNames} * 4) ||
        !m.Mapped(ordinals, std::uint64_t{nNames} * 2))
        return m.Corrupt("export tables outside the image"), false;
    // One block holds the function pointers, the name pointers and the 16-bit ordinals, plus 16
    // bytes; with 3 functions and 2 names and 8-byte pointers that is 5 × 8 + 4 + 16 = 60 bytes.
    const std::uint64_t bytes = (std::uint64_t{nFunctions} + nNames) * sizeof(void*) + std::uint64_t{nNames} * 2 + 16;
    if (bytes > kMaxImageSize) return m.Corrupt("export tables too large"), false;
    auto* table = static_cast<vx_uint8*>(VxResAllocate(image, static_cast<vx_uint32>(bytes), VX_RES_CLASS_IMAGE_NAMES));
    if (!table) return m.Corrupt("out of memory"), false;
    image->name_table = table;
    image->functions = reinterpret_cast<void**>(table);
    image->names = reinterpret_cast<const char**>(table + nFunctions * sizeof(void*));
    image->name_ordinals = reinterpret_cast<vx_uint16*>(table + (std::uint64_t{nFunctions} + nNames) * sizeof(void*));
    for (vx_uint32 i = 0; i < nFunctions; ++i) {
        const vx_uint32 f = VxReadLe32(image->arena + functions + 4 * i);
        // An RVA of zero marks an unused ordinal and becomes a null entry.
        if (f && !m.Mapped(f, 1)) return m.Corrupt("exported function outside the image"), false;
        image->functions[i] = f ? image->arena + f : nullptr;
    }
    for (vx_uint32 i = 0; i < nNames; ++i) {
        image->names[i] = m.Text(VxReadLe32(image->arena + names + 4 * i));
        image->name_ordinals[i] = VxReadLe16(image->arena + ordinals + 2 * i);
        if (!image->names[i]) return m.Corrupt("export name outside the image"), false;
        if (image->name_ordinals[i] >= nFunctions) return m.Corrupt("export name without a function"), false;
        // Names must be strictly ascending by VxStrCmp, since LookupExact searches them in binary;
        // a duplicate name is refused too.
        if (i && VxStrCmp(image->names[i - 1], image->names[i]) >= 0)
            return m.Corrupt("export names out of order"), false;
    }
    // Set only after every entry has been checked.
    image->ordinal_base = base;
    image->n_functions = nFunctions;
    image->n_names = nNames;
    return true;
}

}  // namespace

vx_image* VxImageLoaderMap(const char* name, vx_image_map_info* info)
{
    // Cleared first so that every failure leaves the caller zeros.
    if (info) *info = vx_image_map_info{};
    std::vector<vx_uint8> file;
    if (!name || !ReadWholeFile(name, file)) return nullptr;
    const vx_uint8* f = file.data();

    // Headers: anything that is not an i386 PE image is simply not ours.
    if (file.size() < kDosHeaderSize || f[0] != 'M' || f[1] != 'Z') return nullptr;
    const vx_uint32 pe = VxReadLe32(f + 0x3C);
    // The section table follows the signature, the file header and the fixed 224-byte optional
    // header; with the PE header at 0x80 it starts at 0x80 + 4 + 20 + 224 = 0x178.
    const std::uint64_t headersEnd = std::uint64_t{pe} + 4 + kFileHeaderSize + kOptionalHeaderSize;
    if (headersEnd > file.size()) return nullptr;
    if (std::memcmp(f + pe, "PE\0\0", 4) != 0) return nullptr;
    const vx_uint8* fh = f + pe + 4;
    const vx_uint16 machine = VxReadLe16(fh);
    const vx_uint16 nSections = VxReadLe16(fh + 2);
    const vx_uint16 optionalSize = VxReadLe16(fh + 16);
    const vx_uint16 characteristics = VxReadLe16(fh + 18);
    if (machine != kMachineI386 || optionalSize != kOptionalHeaderSize || !(characteristics & kExecutableImage))
        return nullptr;
    const vx_uint8* oh = fh + kFileHeaderSize;
    if (VxReadLe16(oh) != kOptionalMagicPe32) return nullptr;
    const vx_uint32 entry = VxReadLe32(oh + 16);
    // PE32 optional header fields: entry point at 16, image base at 28, section alignment at 32,
    // image size at 56, directory count at 92.
    const vx_uint32 preferred = VxReadLe32(oh + 28);
    const vx_uint32 alignment = VxReadLe32(oh + 32);
    const vx_uint32 imageSize = VxReadLe32(oh + 56);
    const vx_uint32 nDirs = VxReadLe32(oh + 92);
    // A directory beyond the declared count, or beyond 16, reads as 0, which each step treats as
    // absent.
    auto dir = [&](vx_uint32 i, vx_uint32 part) {
        return i < nDirs && i < 16 ? VxReadLe32(oh + 96 + 8 * i + part) : 0u;
    };

    Mapping m{name, file};
    // The alignment must be a nonzero power of two no larger than 64 KiB, or the rounding of the
    // arena address would not hold.
    if (!alignment || (alignment & (alignment - 1)) || alignment > kMaxSectionAlign)
        return m.Corrupt("bad section alignment");
    if (!imageSize || imageSize > kMaxImageSize) return m.Corrupt("bad image size");
    m.size = imageSize;

    vx_image* image = static_cast<vx_image*>(VxResAllocate(nullptr, sizeof(vx_image), VX_RES_CLASS_IMAGE));
    if (!image) return nullptr;
    m.image = image;
    image->kind = VX_IMAGE_KIND_ENGINE;
    image->ref_count = 1;
    image->identifier = VxResStrDup(image, name);
    // The && chain stops at the first failing step; sections come first because every other step
    // reads the arena.
    const bool ok = image->identifier && MapSections(m, static_cast<vx_uint32>(headersEnd), nSections, alignment) &&
                    ResolveImports(m, dir(kDirImport, 0), dir(kDirImport, 4), info) &&
                    ApplyRelocations(m, dir(kDirBaseReloc, 0), dir(kDirBaseReloc, 4), preferred, info) &&
                    ReadExports(m, dir(kDirExport, 0), dir(kDirExport, 4));
    if (!ok) {
        VxResFree(image);  // releases the imports taken so far
        if (info) *info = vx_image_map_info{};
        return nullptr;
    }
    if (info) {
        info->preferred_base = preferred;
        info->entry_rva = entry;
        info->image_size = imageSize;
    }
    return image;
}

vx_image* VxImageLoaderLoad(const char* name)
{
    VxResFree(VxImageLoaderMap(name, nullptr));
    return nullptr;
}
