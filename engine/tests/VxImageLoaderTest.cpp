/*
 * Builds a small 32-bit PE library in memory and writes it to a per-process temporary folder. The
 * tests check that the image loader maps it, applies its one base relocation, binds its import
 * against a static image registered in SetUp, and reads its export tables. Most cases start from
 * SmallImage and patch a few fields, so each differs from a valid image only where the test means
 * it to. DiagRecorder's warnings and failures tell quiet refusals, reported corruption and
 * unbindable imports apart. Most tests end by checking that VXCORE1's reference count is back at
 * 1, which proves that a refused load released what it took.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/device/VxImage.h"
#include "engine/device/VxImageLoader.h"
#include "engine/tests/VxTestSupport.h"
#include "engine/token/VxSysConfig.h"
#include "engine/token/VxToken.h"
#include "platform/Registry.h"

namespace {

namespace fs = std::filesystem;

// A little-endian byte image written field by field.
struct Bytes {
    std::vector<std::uint8_t> data;
    // The buffer starts zero-filled, so text written by Text ends at the next zero byte unless a
    // later write overlaps it.
    explicit Bytes(std::size_t size) : data(size, 0) {}
    // at() throws std::out_of_range for an offset past the buffer, so a wrong offset fails the
    // test instead of writing outside the vector.
    void U8(std::size_t at, std::uint8_t v) { data.at(at) = v; }
    // Stores the low byte first: U16(0, 0x14C) puts 0x4C at 0 and 0x01 at 1.
    void U16(std::size_t at, std::uint16_t v)
    {
        U8(at, static_cast<std::uint8_t>(v));
        U8(at + 1, static_cast<std::uint8_t>(v >> 8));
    }
    // Built from two U16 halves: 0x10001050 stores 0x1050 at at and 0x1000 at at + 2.
    void U32(std::size_t at, std::uint32_t v)
    {
        U16(at, static_cast<std::uint16_t>(v));
        U16(at + 2, static_cast<std::uint16_t>(v >> 16));
    }
    // Copies the characters without a terminator; the zero comes from the zero-filled buffer or
    // from an explicit U8 write.
    void Text(std::size_t at, const char* text)
    {
        for (std::size_t i = 0; text[i]; ++i)
            U8(at + i, static_cast<std::uint8_t>(text[i]));
    }
};

// File offsets of the headers.
constexpr std::size_t kPe = 0x40;
constexpr std::size_t kFileHeader = kPe + 4;
constexpr std::size_t kOptional = kFileHeader + 20;
// The signature takes 4 bytes, the file header 20 and the optional header 224, so the section
// table starts at 0x40 + 4 + 20 + 224 = 0x138.
constexpr std::size_t kSections = kOptional + 224;
// .text: RVA 0x1000, file 0x200, 0x400 bytes; .reloc: RVA 0x2000, file 0x600.
constexpr std::uint32_t kText = 0x1000, kTextFile = 0x200;
constexpr std::uint32_t kReloc = 0x2000, kRelocFile = 0x600;
// Preferred load address; the word at RVA 0x1010 is written relative to it, so the loader must
// move it by arena − kBase.
constexpr std::uint32_t kBase = 0x10000000;
// A file offset inside .text for an RVA.
constexpr std::size_t T(std::uint32_t rva) { return rva - kText + kTextFile; }

// Two sections, one relocation, one import ("Helper" from VXCORE1.dll)
// and two exports (_VxDrv1Begin, ordinal 1, and Second, ordinal 2).
Bytes SmallImage()
{
    // The layout is 0x800 bytes: headers below 0x200, .text raw data at 0x200–0x5FF and .reloc raw
    // data at 0x600–0x7FF.
    Bytes b(0x800);
    b.Text(0, "MZ");
    // The DOS header's word at 0x3C gives the file offset of the PE signature.
    b.U32(0x3C, kPe);
    b.Text(kPe, "PE");
    b.U16(kFileHeader + 0, 0x14C);          // machine: i386
    b.U16(kFileHeader + 2, 2);              // sections
    b.U32(kFileHeader + 4, 0);              // time stamp
    b.U32(kFileHeader + 8, 0);              // symbol table
    b.U32(kFileHeader + 12, 0);             // symbols
    b.U16(kFileHeader + 16, 224);           // optional header size
    b.U16(kFileHeader + 18, 0x2102);        // executable, 32-bit, library
    b.U16(kOptional + 0, 0x10B);            // PE32
    b.U32(kOptional + 16, 0x1000);          // entry point
    b.U32(kOptional + 28, kBase);           // preferred base
    b.U32(kOptional + 32, 0x1000);          // section alignment
    b.U32(kOptional + 36, 0x200);           // file alignment
    b.U32(kOptional + 56, 0x3000);          // image size
    b.U32(kOptional + 60, 0x200);           // header size
    b.U32(kOptional + 92, 16);              // directories
    // Each data directory is an RVA at +96 + 8 × index with its size at +100 + 8 × index.
    b.U32(kOptional + 96 + 0 * 8, 0x1100);  // exports
    b.U32(kOptional + 100 + 0 * 8, 0x100);
    b.U32(kOptional + 96 + 1 * 8, 0x1200);  // imports
    b.U32(kOptional + 100 + 1 * 8, 0x80);
    b.U32(kOptional + 96 + 5 * 8, kReloc);  // base relocations
    // 12 bytes hold one block: an 8-byte header plus two 2-byte entries.
    b.U32(kOptional + 100 + 5 * 8, 12);

    const struct {
        const char* name;
        // .reloc has a virtual size of 0x10 but 0x200 raw bytes, so RVAs 0x2010–0x21FF exist in
        // the file yet are not mapped; several corrupt cases point there.
        std::uint32_t vsize, rva, rawSize, rawAt, flags;
    } sections[] = {{".text", 0x400, kText, 0x400, kTextFile, 0x60000020},
                    {".reloc", 0x10, kReloc, 0x200, kRelocFile, 0x42000040}};
    for (int i = 0; i < 2; ++i) {
        // Each section header is 40 bytes: name at +0, virtual size +8, RVA +12, raw size +16, raw
        // offset +20, flags +36.
        const std::size_t h = kSections + 40 * i;
        b.Text(h, sections[i].name);
        b.U32(h + 8, sections[i].vsize);
        b.U32(h + 12, sections[i].rva);
        b.U32(h + 16, sections[i].rawSize);
        b.U32(h + 20, sections[i].rawAt);
        b.U32(h + 36, sections[i].flags);
    }

    // Code: an absolute address of the data word at 0x1050.
    b.U8(T(0x1000), 0xC3);
    // T(0x1010) = 0x1010 − 0x1000 + 0x200 = 0x210; this word holds 0x10001050, the preferred
    // address of the data word, and the relocation rewrites it.
    b.U32(T(0x1010), kBase + 0x1050);
    b.U32(T(0x1050), 0x12345678);

    // Exports.
    b.U32(T(0x1100) + 12, 0x1180);  // name
    // Export directory fields: name RVA +12, ordinal base +16, function count +20, name count +24,
    // then the RVAs of the function, name and name-ordinal tables at +28, +32 and +36.
    b.U32(T(0x1100) + 16, 1);       // ordinal base
    b.U32(T(0x1100) + 20, 2);       // functions
    b.U32(T(0x1100) + 24, 2);       // names
    b.U32(T(0x1100) + 28, 0x1140);
    b.U32(T(0x1100) + 32, 0x1150);
    b.U32(T(0x1100) + 36, 0x1160);
    // Function index 0 is RVA 0x1000 and index 1 is RVA 0x1020; with ordinal base 1 they are
    // ordinals 1 and 2.
    b.U32(T(0x1140), 0x1000);
    b.U32(T(0x1144), 0x1020);
    b.U32(T(0x1150), 0x1190);  // "Second" sorts before "_VxDrv1Begin"
    b.U32(T(0x1154), 0x11A0);
    // Name ordinals give each sorted name a function index: "Second" → 1 (0x1020), "_VxDrv1Begin"
    // → 0 (0x1000).
    b.U16(T(0x1160), 1);
    b.U16(T(0x1162), 0);
    b.Text(T(0x1180), "small.bdd");
    b.Text(T(0x1190), "Second");
    b.Text(T(0x11A0), "_VxDrv1Begin");

    // Imports: one descriptor and the closing zero one.
    b.U32(T(0x1200) + 0, 0x1240);   // lookup table
    // A descriptor is 20 bytes (lookup table +0, name +12, address table +16), so the zeroed
    // terminator begins at 0x1214.
    b.U32(T(0x1200) + 12, 0x1260);  // image name
    b.U32(T(0x1200) + 16, 0x1250);  // address table
    // Both tables hold one entry pointing at the hint/name entry at 0x1270, ended by the zero word
    // after it; the loader fills the slot at 0x1250.
    b.U32(T(0x1240), 0x1270);
    b.U32(T(0x1250), 0x1270);
    b.Text(T(0x1260), "VXCORE1.dll");
    b.U16(T(0x1270), 0);  // hint
    // The static image exports "_Helper", so binding this name needs the loader's underscore
    // retry.
    b.Text(T(0x1272), "Helper");

    // Relocations: one block for page 0x1000, a 32-bit fix-up at 0x1010
    // and the padding entry.
    b.U32(kRelocFile + 0, 0x1000);
    b.U32(kRelocFile + 4, 12);
    // The top four bits give kind 3 and the low twelve give offset 0x010 in page 0x1000, so the
    // fix-up lands on 0x1010.
    b.U16(kRelocFile + 8, 0x3000 | 0x010);
    b.U16(kRelocFile + 10, 0);
    return b;
}

// SmallImage with a second import descriptor: "Helper" from name.
Bytes WithSecondImport(const char* name)
{
    Bytes b = SmallImage();
    // Fills the slot SmallImage left as terminator; the zero descriptor at 0x1228 then ends the
    // list, so VXCORE1.dll is imported first and name second.
    b.U32(T(0x1214) + 0, 0x12A0);   // lookup table
    b.U32(T(0x1214) + 12, 0x12B0);  // image name
    b.U32(T(0x1214) + 16, 0x12A8);  // address table
    // Both tables reuse SmallImage's hint/name entry for "Helper".
    b.U32(T(0x12A0), 0x1270);
    b.U32(T(0x12A8), 0x1270);
    b.Text(T(0x12B0), name);
    return b;
}

// Only the addresses of these variables matter: g_byOrdinal is ordinal 1 of the static image and
// g_helper is ordinal 2.
int g_helper, g_byOrdinal;

class VxImageLoader : public ::testing::Test {
protected:
    DiagRecorder rec;
    // Registered in SetUp so that VxResFree on an image goes through VxImageFreeCallback; the
    // first test relies on it to drop the import reference.
    vx_resource_class imageClass{0, "IMAGE", VX_RES_CLASS_IMAGE, VxImageFreeCallback, 0};
    fs::path dir;
    // The static image that the test image imports from.
    vx_image core{};
    // Ordinal base 1 makes functions[0] ordinal 1 and functions[1] ordinal 2; nameOrdinals sends
    // "_Helper" to index 1, i.e. &g_helper.
    void* functions[2] = {&g_byOrdinal, &g_helper};
    const char* names[1] = {"_Helper"};
    vx_uint16 nameOrdinals[1] = {1};

    void SetUp() override
    {
        VxResClassIndexSet(VX_RES_CLASS_IMAGE, &imageClass);
        VxImageListBegin();
        // The process id in the folder name keeps concurrent runs of the suite apart.
        dir = fs::temp_directory_path() / ("vximage-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Import names such as "VXCORE1.dll" find this record, so the extension is not part of
        // what is compared.
        core.identifier = const_cast<char*>("VXCORE1");
        core.kind = VX_IMAGE_KIND_STATIC;
        // One hold of its own; the tests check that every load releases its import so the count
        // returns here.
        core.ref_count = 1;
        core.ordinal_base = 1;
        core.n_functions = 2;
        core.functions = functions;
        core.n_names = 1;
        core.names = names;
        core.name_ordinals = nameOrdinals;
        // Placed in the image list, where the loader's import binding looks it up.
        VxImageAdd(&core);
    }
    void TearDown() override
    {
        VxImageRemove(&core);
        VxResClassIndexSet(VX_RES_CLASS_IMAGE, nullptr);
        fs::remove_all(dir);
    }
    // Always writes small.bdd, so each call replaces the previous file; length cuts the file
    // short, and SIZE_MAX writes all of it.
    std::string Write(const Bytes& b, std::size_t length = SIZE_MAX)
    {
        const fs::path p = dir / "small.bdd";
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data.data()),
                  static_cast<std::streamsize>(std::min(length, b.data.size())));
        return p.string();
    }
};

std::uint32_t At32(const vx_uint8* p)
{
    // p[3] is cast before the shift because it promotes to int, and shifting 0x80 or more by 24
    // would overflow int.
    return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

TEST_F(VxImageLoader, MapsRelocatesResolvesAndReadsExports)
{
    vx_image_map_info info;
    vx_image* image = VxImageLoaderMap(Write(SmallImage()).c_str(), &info);
    // Streams the first warning, if any, to explain why the mapping was refused.
    ASSERT_NE(image, nullptr) << (rec.warnings.empty() ? "" : rec.warnings[0]);
    EXPECT_TRUE(rec.failures.empty());
    EXPECT_EQ(image->kind, VX_IMAGE_KIND_ENGINE);
    EXPECT_EQ(image->ref_count, 1);
    EXPECT_EQ(info.preferred_base, kBase);
    EXPECT_EQ(info.entry_rva, 0x1000u);
    EXPECT_EQ(info.image_size, 0x3000u);

    // Sections and the arena, aligned to the section alignment.
    ASSERT_EQ(image->n_sections, 2u);
    EXPECT_STREQ(image->sections[0].name, ".text");
    EXPECT_STREQ(image->sections[1].name, ".reloc");
    // The arena is aligned to the 0x1000 section alignment, so RVA 0x1000 is arena + 0x1000.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image->arena) % 0x1000, 0u);
    EXPECT_EQ(image->sections[0].base, image->arena + 0x1000);
    EXPECT_EQ(image->arena[0x1000], 0xC3);
    EXPECT_EQ(At32(image->arena + 0x1050), 0x12345678u);

    // The relocation: the preferred address moved onto the arena (the
    // 32-bit word holds the arena address modulo 2^32).
    EXPECT_EQ(info.n_relocations, 1u);
    // On a 64-bit host the arena address does not fit the 32-bit word: 0x10001050 moved by arena −
    // 0x10000000 is arena + 0x1050 modulo 2^32.
    const auto arena32 = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(image->arena));
    EXPECT_EQ(At32(image->arena + 0x1010), arena32 + 0x1050);

    // The import, found with the "_" retry, held as one reference.
    ASSERT_EQ(image->n_imports, 1u);
    EXPECT_EQ(image->imports[0], &core);
    EXPECT_EQ(core.ref_count, 2);
    ASSERT_EQ(info.n_import_slots, 1u);
    // The slot reported is in the address table (0x1250), not the lookup table (0x1240).
    EXPECT_EQ(info.import_slots[0].rva, 0x1250u);
    EXPECT_EQ(info.import_slots[0].address, &g_helper);

    // Exports.
    EXPECT_EQ(image->ordinal_base, 1u);
    // The export is named "_VxDrv1Begin"; the plain name is found by the retry with "_" put in
    // front.
    EXPECT_EQ(VxImageLookupName(image, "VxDrv1Begin", 0), image->arena + 0x1000);
    EXPECT_EQ(VxImageLookupName(image, "Second", 0), image->arena + 0x1020);
    EXPECT_EQ(VxImageLookupOrdinal(image, 1), image->arena + 0x1000);
    EXPECT_EQ(VxImageLookupOrdinal(image, 2), image->arena + 0x1020);
    // Ordinal 3 = base 1 + 2 functions, one past the last.
    EXPECT_EQ(VxImageLookupOrdinal(image, 3), nullptr);

    // Freeing the image drops its reference on core, from 2 back to 1.
    VxResFree(image);
    EXPECT_EQ(core.ref_count, 1);
}

TEST_F(VxImageLoader, OrdinalImports)
{
    Bytes b = SmallImage();
    // With the high bit set the lookup entry imports by ordinal; ordinal 1 is core's functions[0],
    // &g_byOrdinal.
    b.U32(T(0x1240), 0x80000001u);
    vx_image_map_info info;
    vx_image* image = VxImageLoaderMap(Write(b).c_str(), &info);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(info.import_slots[0].address, &g_byOrdinal);
    VxResFree(image);
}

TEST_F(VxImageLoader, LoadNeverHandsOutI386Code)
{
    // The file maps fine, yet Load returns null for i386 code without a warning or failure, and
    // the mapping is let go.
    EXPECT_EQ(VxImageLoaderLoad(Write(SmallImage()).c_str()), nullptr);
    EXPECT_TRUE(rec.warnings.empty());
    EXPECT_TRUE(rec.failures.empty());
    EXPECT_EQ(core.ref_count, 1);  // the mapping's import was released
}

TEST_F(VxImageLoader, ForeignFilesAreQuietlyRefused)
{
    const struct {
        const char* what;
        std::function<void(Bytes&)> change;
        // The number of bytes written; SIZE_MAX keeps the whole image.
        std::size_t length;
    } cases[] = {
        {"empty file", [](Bytes&) {}, 0},
        {"short DOS header", [](Bytes&) {}, 63},
        {"no MZ", [](Bytes& b) { b.Text(0, "ZM"); }, SIZE_MAX},
        {"header offset past the end", [](Bytes& b) { b.U32(0x3C, 0xFFFFFFF0u); }, SIZE_MAX},
        {"no PE signature", [](Bytes& b) { b.Text(kPe, "NE"); }, SIZE_MAX},
        {"x86-64 machine", [](Bytes& b) { b.U16(kFileHeader, 0x8664); }, SIZE_MAX},
        {"optional header 240", [](Bytes& b) { b.U16(kFileHeader + 16, 240); }, SIZE_MAX},
        {"not executable", [](Bytes& b) { b.U16(kFileHeader + 18, 0x2100); }, SIZE_MAX},
        {"cut inside the optional header", [](Bytes&) {}, kOptional + 100},
    };
    for (const auto& c : cases) {
        Bytes b = SmallImage();
        c.change(b);
        // A null info pointer is accepted.
        EXPECT_EQ(VxImageLoaderMap(Write(b, c.length).c_str(), nullptr), nullptr) << c.what;
    }
    // A missing file is refused quietly too.
    EXPECT_EQ(VxImageLoaderMap((dir / "missing.bdd").string().c_str(), nullptr), nullptr);
    EXPECT_TRUE(rec.warnings.empty());
    EXPECT_EQ(core.ref_count, 1);
}

TEST_F(VxImageLoader, CorruptImagesAreReportedAndRefused)
{
    const struct {
        const char* what;
        // Worked numbers: kind 0xA010 has 10 in its top four bits; "zecond" sorts after
        // "_VxDrv1Begin" since 'z' > '_'; 0x40000000 functions need a 2^32-byte table.
        std::function<void(Bytes&)> change;
        std::size_t length;
        // Worked numbers: RVA 0x2FF8 with size 0x10 ends at 0x3008, past image size 0x3000; 60
        // sections end at 0x138 + 60 × 40 = 0xAD8, past the 0x800-byte file; offset 0xFFE lands at
        // 0x1FFE, between .text's end at 0x1400 and .reloc; 0x2100 is in .reloc's raw bytes but
        // past its virtual end at 0x2010.
        const char* reason;
    } cases[] = {
        {"truncated in the section data", [](Bytes&) {}, 0x500, "section data beyond the end of the file"},
        {"section outside the image", [](Bytes& b) { b.U32(kSections + 40 + 12, 0x2FF8); }, SIZE_MAX,
         "section outside the image"},
        {"section table cut", [](Bytes& b) { b.U16(kFileHeader + 2, 60); }, SIZE_MAX,
         "section table beyond the end of the file"},
        {"section alignment 3", [](Bytes& b) { b.U32(kOptional + 32, 3); }, SIZE_MAX, "bad section alignment"},
        {"relocation outside a section", [](Bytes& b) { b.U16(kRelocFile + 8, 0x3000 | 0xFFE); }, SIZE_MAX,
         "relocation outside its sections"},
        {"relocation page outside", [](Bytes& b) { b.U32(kRelocFile, 0x2800); }, SIZE_MAX,
         "relocation outside its sections"},
        {"relocation past the arena in a section's unmapped padding",
         [](Bytes& b) {
             // A raw size of 0x10000 stretches .reloc's file extent over page 0x11000, while its
             // virtual size stays 0x10 and the image is 0x3000 bytes; the fix-up at 0x11010 must
             // still be refused.
             b.U32(kSections + 40 + 16, 0x10000);
             b.U32(kRelocFile, 0x11000);
         },
         SIZE_MAX, "relocation outside its sections"},
        {"import slot in a section's unmapped padding", [](Bytes& b) { b.U32(T(0x1200) + 16, 0x2100); }, SIZE_MAX,
         "import address table runs off the image"},
        {"export in a section's unmapped padding", [](Bytes& b) { b.U32(T(0x1144), 0x2100); }, SIZE_MAX,
         "exported function outside the image"},
        {"relocation block too long", [](Bytes& b) { b.U32(kRelocFile + 4, 0x400); }, SIZE_MAX,
         "bad relocation block size"},
        {"relocation kind 10", [](Bytes& b) { b.U16(kRelocFile + 8, 0xA010); }, SIZE_MAX,
         "unsupported relocation kind"},
        {"export names unsorted", [](Bytes& b) { b.Text(T(0x1190), "zecond"); }, SIZE_MAX, "export names out of order"},
        {"export functions off the image", [](Bytes& b) { b.U32(T(0x1100) + 20, 0x40000000); }, SIZE_MAX,
         "export tables outside the image"},
        {"import name off the image", [](Bytes& b) { b.U32(T(0x1200) + 12, 0x7FFFFFFF); }, SIZE_MAX,
         "import name outside the image"},
    };
    for (const auto& c : cases) {
        rec.warnings.clear();
        Bytes b = SmallImage();
        c.change(b);
        const std::string path = Write(b, c.length);
        EXPECT_EQ(VxImageLoaderMap(path.c_str(), nullptr), nullptr) << c.what;
        // Cleared for each case, so each corruption must give exactly one warning, naming the path
        // and the reason.
        ASSERT_EQ(rec.warnings.size(), 1u) << c.what;
        EXPECT_EQ(rec.warnings[0], "Warning: Corrupt image " + path + ": " + c.reason) << c.what;
        EXPECT_EQ(core.ref_count, 1) << c.what;
    }
}

TEST_F(VxImageLoader, UnresolvableImportsFail)
{
    const struct {
        std::function<void(Bytes&)> change;
        const char* message;
    } cases[] = {
        {[](Bytes& b) { b.Text(T(0x1260), "MISSING.dll"); }, "Failure: Could not reference image MISSING.dll"},
        {[](Bytes& b) {
             // "Nope" overwrites the first four letters of "Helper", and the zero at 0x1276 cuts
             // off the leftover "er"; the message shows the new hint 3.
             b.Text(T(0x1272), "Nope");
             b.U8(T(0x1276), 0);
             b.U16(T(0x1270), 3);
         },
         "Failure: Could not resolve imported symbol VXCORE1.dll:Nope (3)"},
        {[](Bytes& b) { b.U32(T(0x1240), 0x80000007u); }, "Failure: Could not resolve imported ordinal VXCORE1.dll:7"},
    };
    for (const auto& c : cases) {
        // Each case must give exactly one failure, and the image must not keep its reference on
        // core.
        rec.failures.clear();
        Bytes b = SmallImage();
        c.change(b);
        EXPECT_EQ(VxImageLoaderMap(Write(b).c_str(), nullptr), nullptr) << c.message;
        ASSERT_EQ(rec.failures.size(), 1u) << c.message;
        EXPECT_EQ(rec.failures[0], c.message);
        EXPECT_EQ(core.ref_count, 1) << c.message;
    }
}

// References through the image list and the search path. A copy of the
// maths library stands in for a driver module.
class VxImageReferencing : public VxImageLoader {
protected:
    fs::path folder;
    void SetUp() override
    {
        VxImageLoader::SetUp();
        folder = dir / "drivers";
        fs::create_directories(folder);
        // Points the platform directory and the registry file into the test folder, then reloads
        // the registry so these paths take effect.
        setenv("QEL_WINDOWS_DIR", dir.c_str(), 1);
        setenv("QEL_REGISTRY_FILE", (dir / "registry.txt").c_str(), 1);
        platform::ReloadRegistry();
        unsetenv("VXENGINE_PATH");
        // Tokens and system configuration must exist before the path is set; TearDown ends them in
        // reverse order.
        VxTokenBegin();
        ASSERT_EQ(VxSystemConfigBegin(), VX_OK);
        // The first entry does not exist, so the search must move on to the driver folder after
        // the ';'.
        ASSERT_EQ(VxSystemConfigSetString(VX_TOKEN_VXENGINE_PATH_STR, ("nowhere;" + folder.string()).c_str()), VX_OK);
    }
    void TearDown() override
    {
        VxSystemConfigEnd();
        VxTokenEnd();
        VxImageLoader::TearDown();
        // Reloads once the test folder and registry file are gone.
        platform::ReloadRegistry();
    }
    void Place(const char* file, const Bytes& b)
    {
        std::ofstream(folder / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data.data()), static_cast<std::streamsize>(b.data.size()));
    }
    // Places the maths library in the driver folder as file; false when
    // the library cannot be found on this host.
    bool Driver(const char* file)
    {
        Dl_info where{};
        // The static_cast picks the double(double) overload of std::cos, and dladdr names the
        // shared object that holds it; a null file name also means no copy.
        if (!dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(&std::cos)), &where) || !where.dli_fname)
            return false;
        std::error_code error;
        // The error_code overload reports failure instead of throwing.
        fs::copy_file(where.dli_fname, folder / file, fs::copy_options::overwrite_existing, error);
        return !error;
    }
};

TEST_F(VxImageReferencing, OneRecordPerModuleWhateverTheExtension)
{
    if (!Driver("mathdrv.so")) GTEST_SKIP() << "no shared maths library to copy";
    // "mathdrv.dll" finds mathdrv.so, since the extension asked for need not match the file's.
    vx_image* image = VxImageReference("mathdrv.dll");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->kind, VX_IMAGE_KIND_PLATFORM);
    // The identifier drops the extension.
    EXPECT_STREQ(image->identifier, "mathdrv");
    EXPECT_EQ(image->ref_count, 1);
    // The new record goes to the head of the image list.
    EXPECT_EQ(VxImageListQuery()->head, &image->node);
    // A different case, another extension and a wildcard all reach the same record, each adding a
    // reference: 1 + 4 = 5.
    const char* const sameNames[] = {"mathdrv", "MATHDRV.BDD", "mathdrv.bed", "math*"};
    for (const char* name : sameNames)
        EXPECT_EQ(VxImageReference(name), image) << name;
    EXPECT_EQ(image->ref_count, 5);
    auto cosine = reinterpret_cast<double (*)(double)>(VxImageLookupName(image, "cos", 0));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    // Four releases leave one reference, so the record is still listed; the fifth removes it.
    for (int i = 0; i < 4; ++i)
        VxImageDereference(image);
    EXPECT_EQ(VxImageFind("mathdrv"), image);
    VxImageDereference(image);
    EXPECT_EQ(VxImageFind("mathdrv"), nullptr);
}

TEST_F(VxImageReferencing, I386ImageGivesWayToThePlatformModule)
{
    if (!Driver("both.so")) GTEST_SKIP() << "no shared maths library to copy";
    // Both an i386 both.bdd and both.so exist; the platform module wins, and the i386 mapping's
    // import on core is released.
    Place("both.bdd", SmallImage());
    vx_image* image = VxImageReference("both");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->kind, VX_IMAGE_KIND_PLATFORM);
    EXPECT_EQ(core.ref_count, 1);  // the i386 image's import was released
    EXPECT_TRUE(rec.warnings.empty());
    EXPECT_TRUE(rec.failures.empty());
    VxImageDereference(image);
}

TEST_F(VxImageReferencing, StaticImagesAndMissingNames)
{
    // The import-style name finds the static core, raising its count to 2 until the dereference.
    EXPECT_EQ(VxImageReference("VXCORE1.dll"), &core);
    EXPECT_EQ(core.ref_count, 2);
    VxImageDereference(&core);
    EXPECT_EQ(VxImageReference("no-such-driver"), nullptr);
    EXPECT_EQ(VxImageReference("no-such-driver.bdd"), nullptr);
    // A 300-character name just fails.
    EXPECT_EQ(VxImageReference(std::string(300, 'n').c_str()), nullptr);
    EXPECT_EQ(VxImageReference(nullptr), nullptr);
    // The i386 image alone never becomes a record.
    Place("alone.bdd", SmallImage());
    // alone.bdd maps, but as i386 code it yields no record and reports no failure.
    EXPECT_EQ(VxImageReference("alone.bdd"), nullptr);
    EXPECT_EQ(core.ref_count, 1);
    EXPECT_TRUE(rec.failures.empty());
    // It was found on the search path and mapped: a broken import shows.
    Bytes broken = SmallImage();
    // MISSING.dll has the same 11 characters as VXCORE1.dll, so the old name is overwritten
    // completely.
    broken.Text(T(0x1260), "MISSING.dll");
    Place("broken.bdd", broken);
    EXPECT_EQ(VxImageReference("broken.bdd"), nullptr);
    ASSERT_EQ(rec.failures.size(), 1u);
    EXPECT_EQ(rec.failures[0], "Failure: Could not reference image MISSING.dll");
}

TEST_F(VxImageReferencing, ImportCyclesAreRefusedAndReleased)
{
    // Each file imports "Helper" from VXCORE1 first and then from the
    // image named beside it, so a reference is held when the cycle shows.
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> files;
        const char* reference;
        // Each file pair is the file placed and the image it imports second.
        std::vector<std::string> warnings, failures;
    } cases[] = {
        {"an image importing itself",
         {{"self.bdd", "SELF.dll"}},
         "self.bdd",
         {"Warning: Corrupt image self.BDD: import cycle"},
         {}},
        {"two images importing each other",
         {{"cyca.bdd", "cycb.dll"}, {"cycb.bdd", "cyca.dll"}},
         "cyca",
         {"Warning: Corrupt image cycb.BDD: import cycle"},
         {"Failure: Could not reference image cycb.dll"}},
    };
    // Files placed earlier stay in the folder; the second case uses new names.
    for (const auto& c : cases) {
        rec.warnings.clear();
        rec.failures.clear();
        for (const auto& [file, imported] : c.files)
            Place(file, WithSecondImport(imported));
        // For two images, cyca starts loading and imports cycb, which then imports cyca while it
        // is still loading: the warning names cycb, and the failure is cyca's import of cycb.
        EXPECT_EQ(VxImageReference(c.reference), nullptr) << c.what;
        EXPECT_EQ(rec.warnings, c.warnings) << c.what;
        EXPECT_EQ(rec.failures, c.failures) << c.what;
        // After the refusal no partial record stays, every reference on core is returned and the
        // loading mark for the name is cleared.
        EXPECT_EQ(core.ref_count, 1) << c.what;
        EXPECT_EQ(VxImageListQuery()->head, &core.node) << c.what;
        EXPECT_EQ(core.node.next->next, nullptr) << c.what;  // core alone in the list
        EXPECT_FALSE(VxImageLoading(c.reference)) << c.what;
    }
}

}  // namespace
