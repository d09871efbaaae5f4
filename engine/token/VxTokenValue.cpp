/*
 * Moves values between token-value lists and driver records through templates, and adds text
 * parsing, comparison and a small associative array for such lists. A template's entries give each
 * token a field offset in the record, a conversion code and flags. BuildMaps turns these into two
 * direct-indexed maps on first use, and every query or set goes through Lookup and then QueryEntry
 * or SetEntry. Values wider than a word (strings, token lists, vectors and matrices) are written
 * into a caller's extra buffer, whose size the *Size functions compute with ExtraSize before the
 * query runs. VxStringToTokenValue fills a list from text, and the associative array stores one
 * value per token.
 */
#include "engine/token/VxTokenValue.h"

#include <cstring>

#include "engine/core/VxResource.h"
#include "engine/core/VxStdLib.h"
#include "engine/token/VxLexer.h"

namespace {

// Word counts of conversions 4..9 and of each pair of 16..27.
constexpr int kWordCounts[] = {2, 3, 4, 6, 12, 16};

// Field offsets need not be aligned, so words are read and written through memcpy.
vx_uint32 Read32(const void* p)
{
    vx_uint32 v;
    std::memcpy(&v, p, 4);
    return v;
}

void Write32(void* p, vx_uint32 v) { std::memcpy(p, &v, 4); }

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
std::size_t RoundWords(std::size_t n) { return (n + 3) & ~static_cast<std::size_t>(3); }

bool BuildMaps(vx_tv_template* tpl)
{
    // A nonzero range marks the maps as built. A template with no tokens keeps range 0 and is
    // scanned again on each call.
    if (tpl->range) return true;
    vx_token lowest = 0, highest = 0;
    for (vx_int32 i = 0; i < tpl->n_entries; ++i) {
        vx_tv_template_entry& e = tpl->entries[i];
        // Named entries get their token here, written back into the caller's entries array, so
        // that array must stay writable and alive as long as the template.
        if (e.name) e.token = VxTokenCreate(e.name, 0);
        if (!e.token) continue;
        if (!lowest || e.token < lowest) lowest = e.token;
        if (e.token > highest) highest = e.token;
    }
    if (!lowest) return false;
    // Example: tokens 69, 72 and 76 give lowest 69 and range 8, and token 72 sits at index 3 of
    // each map.
    auto range = static_cast<vx_int32>(highest - lowest + 1);
    auto bytes = static_cast<vx_uint32>(sizeof(vx_tv_template_entry*) * static_cast<std::size_t>(range));
    // Two separate maps are kept because an entry may be queryable without being settable, or the
    // reverse.
    auto** query = static_cast<vx_tv_template_entry**>(VxResAllocate(tpl, bytes, VX_RES_CLASS_TOKEN_MAP));
    auto** set = static_cast<vx_tv_template_entry**>(VxResAllocate(tpl, bytes, VX_RES_CLASS_TOKEN_MAP));
    if (!query || !set) {
        VxResFree(query);
        VxResFree(set);
        return false;
    }
    for (vx_int32 i = 0; i < tpl->n_entries; ++i) {
        vx_tv_template_entry& e = tpl->entries[i];
        if (!e.token) continue;
        // When two entries share a token, the later one wins in each map.
        if (e.flags & VX_TV_QUERY) query[e.token - lowest] = &e;
        if (e.flags & VX_TV_SET) set[e.token - lowest] = &e;
    }
    tpl->query_map = query;
    tpl->set_map = set;
    tpl->lowest = lowest;
    tpl->range = range;
    return true;
}

vx_tv_template_entry* Lookup(vx_tv_template* tpl, vx_token token, bool for_set)
{
    if (!tpl || !BuildMaps(tpl)) return nullptr;
    // Tokens outside the built range are unhandled.
    if (token < tpl->lowest || token - tpl->lowest >= static_cast<vx_uint32>(tpl->range)) return nullptr;
    return (for_set ? tpl->set_map : tpl->query_map)[token - tpl->lowest];
}

std::size_t ExtraSize(const vx_tv_template_entry* e, void* record)
{
    // A CONSTANT entry holds its value in the offset field itself rather than in the record.
    const auto* field = e->flags & VX_TV_CONSTANT ? reinterpret_cast<const char*>(&e->offset)
                                                  : static_cast<const char*>(record) + e->offset;
    int code = e->conversion;
    // Codes 4..9 copy a block of 2, 3, 4, 6, 12 or 16 words. Codes 16..27 come in pairs over the
    // same sizes, so 21 gives (21-16)/2 = 2, which is four words or 16 bytes.
    if (code >= 4 && code <= 9) return 4u * static_cast<std::size_t>(kWordCounts[code - 4]);
    if (code >= 16 && code <= 27) return 4u * static_cast<std::size_t>(kWordCounts[(code - 16) / 2]);
    // Text up to VX_TV_STRING_FIELD - 1 characters plus its terminator, rounded up to words: "abc"
    // needs 4 bytes and "abcd" needs 8.
    if (code == VX_TV_CONV_STRING) return RoundWords(strnlen(field, VX_TV_STRING_FIELD - 1) + 1);
    if (code == VX_TV_CONV_TOKEN_LIST) {
        const vx_uint32* list;
        std::memcpy(&list, field, sizeof list);
        std::size_t n = 0;
        if (list)
            while (list[n])
                ++n;
        // The list's entries plus its zero terminator; a null list still needs the terminator
        // word.
        return 4u * (n + 1);
    }
    if (code == VX_TV_CONV_CUSTOM) {
        const auto* custom = reinterpret_cast<const vx_tv_custom*>(e->argument);
        // Custom conversions size themselves; without an extra_size callback they need no extra
        // space.
        return custom && custom->extra_size ? custom->extra_size(e, record) : 0;
    }
    return 0;
}

// Takes n bytes of the extra buffer.
void* TakeExtra(void** pextra, std::size_t* pextra_size, std::size_t n)
{
    // Fails without moving anything when the buffer is missing or too small. Otherwise it hands
    // out the front, advances the pointer and shrinks the size.
    if (!pextra || !*pextra || !pextra_size || *pextra_size < n) return nullptr;
    void* p = *pextra;
    *pextra = static_cast<char*>(*pextra) + n;
    *pextra_size -= n;
    return p;
}

vx_error QueryEntry(vx_value* pvalue, void** pextra, std::size_t* pextra_size, const vx_tv_template_entry* e,
                    void* record)
{
    const auto* field = e->flags & VX_TV_CONSTANT ? reinterpret_cast<const char*>(&e->offset)
                                                  : static_cast<const char*>(record) + e->offset;
    vx_value v{};
    int code = e->conversion;
    switch (code) {
    // ARGUMENT ignores the record and answers with the entry's argument.
    case VX_TV_CONV_ARGUMENT: v.word = e->argument; break;
    case VX_TV_CONV_CUSTOM: {
        const auto* custom = reinterpret_cast<const vx_tv_custom*>(e->argument);
        if (!custom || !custom->query) return VX_ERROR_TOKEN_NOT_HANDLED;
        // A custom query writes *pvalue itself.
        return custom->query(pvalue, pextra, pextra_size, e, record);
    }
    case VX_TV_CONV_COPY:
        // Pointer-holding types copy the full word; all other types copy 32 bits.
        if (VxTokenTypeHoldsPointer(VxTokenType(e->token)))
            std::memcpy(&v.word, field, sizeof v.word);
        else
            v.u32 = Read32(field);
        break;
    // Byte 0xFF gives -1 here and 255 through U8.
    case VX_TV_CONV_I8: v.i32 = static_cast<vx_int8>(field[0]); break;
    case VX_TV_CONV_I16: {
        vx_int16 s;
        std::memcpy(&s, field, 2);
        v.i32 = s;
        break;
    }
    case VX_TV_CONV_U8: v.u32 = static_cast<vx_uint8>(field[0]); break;
    case VX_TV_CONV_U16: {
        vx_uint16 s;
        std::memcpy(&s, field, 2);
        v.u32 = s;
        break;
    }
    case VX_TV_CONV_FLOAT_AS_FIXED: {
        float f;
        std::memcpy(&f, field, 4);
        v.x = VxFixedFromReal(f);
        break;
    }
    // The field is 16.16, so 0x00018000 gives 1.5f.
    case VX_TV_CONV_FIXED_AS_FLOAT: v.f = static_cast<float>(static_cast<vx_int32>(Read32(field))) / 65536.0f; break;
    case VX_TV_CONV_STRING: {
        std::size_t len = strnlen(field, VX_TV_STRING_FIELD - 1);
        // On failure no part of the extra buffer is used and *pvalue is unchanged.
        auto* out = static_cast<char*>(TakeExtra(pextra, pextra_size, RoundWords(len + 1)));
        if (!out) return VX_ERROR_BUFFER_TOO_SMALL;
        std::memcpy(out, field, len);
        out[len] = 0;
        v.s = out;
        break;
    }
    case VX_TV_CONV_TOKEN_LIST: {
        const vx_uint32* list;
        std::memcpy(&list, field, sizeof list);
        std::size_t bytes = ExtraSize(e, record);
        auto* out = static_cast<vx_uint32*>(TakeExtra(pextra, pextra_size, bytes));
        if (!out) return VX_ERROR_BUFFER_TOO_SMALL;
        // The caller gets a copy in the extra buffer, not the record's own list; a null list gives
        // an empty list.
        if (list)
            std::memcpy(out, list, bytes);
        else
            out[0] = 0;
        v.p = out;
        break;
    }
    // A field of 1 reads as 0, and anything else reads as 1.
    case VX_TV_CONV_NOT_ONE: v.u32 = Read32(field) != 1; break;
    // BIT tests the mask held in argument; BIT_INVERTED reports the opposite.
    case VX_TV_CONV_BIT: v.u32 = (Read32(field) & static_cast<vx_uint32>(e->argument)) != 0; break;
    case VX_TV_CONV_BIT_INVERTED: v.u32 = (Read32(field) & static_cast<vx_uint32>(e->argument)) == 0; break;
    default:
        if (code >= 4 && code <= 9) {
            std::size_t bytes = 4u * static_cast<std::size_t>(kWordCounts[code - 4]);
            void* out = TakeExtra(pextra, pextra_size, bytes);
            if (!out) return VX_ERROR_BUFFER_TOO_SMALL;
            std::memcpy(out, field, bytes);
            v.p = out;
        } else if (code >= 16 && code <= 27) {
            int n = kWordCounts[(code - 16) / 2];
            auto* out = static_cast<vx_uint32*>(TakeExtra(pextra, pextra_size, 4u * static_cast<std::size_t>(n)));
            if (!out) return VX_ERROR_BUFFER_TOO_SMALL;
            for (int i = 0; i < n; ++i) {
                vx_uint32 w = Read32(field + 4 * i);
                // Even codes read float words and return fixed; odd codes read fixed words and
                // return float.
                if (code % 2 == 0) {
                    float f;
                    std::memcpy(&f, &w, 4);
                    Write32(&out[i], static_cast<vx_uint32>(VxFixedFromReal(f)));
                } else {
                    float f = static_cast<float>(static_cast<vx_int32>(w)) / 65536.0f;
                    std::memcpy(&out[i], &f, 4);
                }
            }
            v.p = out;
        } else {
            // Any other code is unhandled, and *pvalue stays unchanged.
            return VX_ERROR_TOKEN_NOT_HANDLED;
        }
    }
    *pvalue = v;
    return VX_OK;
}

vx_error SetEntry(void* record, const vx_tv_template_entry* e, vx_value value)
{
    // Constant and argument entries can only be queried.
    if (e->flags & VX_TV_CONSTANT) return VX_ERROR_FAILED;
    char* field = static_cast<char*>(record) + e->offset;
    int code = e->conversion;
    switch (code) {
    case VX_TV_CONV_ARGUMENT: return VX_ERROR_FAILED;
    case VX_TV_CONV_CUSTOM: {
        const auto* custom = reinterpret_cast<const vx_tv_custom*>(e->argument);
        if (!custom || !custom->set) return VX_ERROR_TOKEN_NOT_HANDLED;
        return custom->set(record, e, value);
    }
    case VX_TV_CONV_COPY:
        if (VxTokenTypeHoldsPointer(VxTokenType(e->token)))
            std::memcpy(field, &value.word, sizeof value.word);
        else
            Write32(field, value.u32);
        break;
    case VX_TV_CONV_I8:
    // Only the low byte is stored, so 300 stores 44.
    case VX_TV_CONV_U8: field[0] = static_cast<char>(value.u32 & 0xFF); break;
    case VX_TV_CONV_I16:
    case VX_TV_CONV_U16: {
        auto s = static_cast<vx_uint16>(value.u32 & 0xFFFF);
        std::memcpy(field, &s, 2);
        break;
    }
    case VX_TV_CONV_FLOAT_AS_FIXED: {
        // The reverse of the query: the 16.16 value 0x18000 stores 1.5f.
        float f = static_cast<float>(value.x) / 65536.0f;
        std::memcpy(field, &f, 4);
        break;
    }
    case VX_TV_CONV_FIXED_AS_FLOAT: Write32(field, static_cast<vx_uint32>(VxFixedFromReal(value.f))); break;
    case VX_TV_CONV_STRING: {
        // At most 63 characters, so the 64-character field always ends
        // with its terminator.
        std::size_t len = value.s ? strnlen(value.s, VX_TV_STRING_FIELD - 1) : 0;
        if (len) std::memcpy(field, value.s, len);
        field[len] = 0;
        break;
    }
    // Stores the caller's pointer, so the record then refers to the caller's list.
    case VX_TV_CONV_TOKEN_LIST: std::memcpy(field, &value.p, sizeof value.p); break;
    // The reverse of the NOT_ONE query: 0 stores 1, and any other value stores the entry's
    // argument.
    case VX_TV_CONV_NOT_ONE: Write32(field, value.u32 == 0 ? 1u : static_cast<vx_uint32>(e->argument)); break;
    case VX_TV_CONV_BIT:
    case VX_TV_CONV_BIT_INVERTED: {
        // on is true when the value is nonzero for BIT, and when it is zero for BIT_INVERTED. Only
        // the mask bits change.
        bool on = (value.u32 != 0) == (code == VX_TV_CONV_BIT);
        vx_uint32 w = Read32(field);
        auto mask = static_cast<vx_uint32>(e->argument);
        Write32(field, on ? (w | mask) : (w & ~mask));
        break;
    }
    default:
        if (code >= 4 && code <= 9) {
            if (!value.p) return VX_ERROR_FAILED;
            std::memcpy(field, value.p, 4u * static_cast<std::size_t>(kWordCounts[code - 4]));
        } else if (code >= 16 && code <= 27) {
            if (!value.p) return VX_ERROR_FAILED;
            int n = kWordCounts[(code - 16) / 2];
            const char* in = static_cast<const char*>(value.p);
            for (int i = 0; i < n; ++i) {
                vx_uint32 w = Read32(in + 4 * i);
                // The reverse of the query: even codes take fixed words and store floats, and odd
                // codes take floats and store fixed.
                if (code % 2 == 0) {
                    float f = static_cast<float>(static_cast<vx_int32>(w)) / 65536.0f;
                    std::memcpy(field + 4 * i, &f, 4);
                } else {
                    float f;
                    std::memcpy(&f, &w, 4);
                    Write32(field + 4 * i, static_cast<vx_uint32>(VxFixedFromReal(f)));
                }
            }
        } else {
            return VX_ERROR_TOKEN_NOT_HANDLED;
        }
    }
    return VX_OK;
}

}  // namespace

// The template keeps the caller's entries array rather than a copy. count is ignored when entries
// is null, and the maps are built on the first lookup.
vx_tv_template* VxTVTemplateAllocate(void* parent, vx_tv_template_entry* entries, vx_int32 count)
{
    auto* tpl =
        static_cast<vx_tv_template*>(VxResAllocate(parent, sizeof(vx_tv_template), VX_RES_CLASS_TOKEN_TEMPLATE));
    if (!tpl) return nullptr;
    tpl->entries = entries;
    tpl->n_entries = entries ? count : 0;
    tpl->parent = parent;
    return tpl;
}

void VxTVTemplateFree(vx_tv_template* tpl)
{
    if (tpl) VxResFree(tpl);
}

vx_error VxTokenValueQuery(vx_value* pvalue, void** pextra, std::size_t* pextra_size, vx_token token, void* record,
                           vx_tv_template* tpl)
{
    const vx_tv_template_entry* e = Lookup(tpl, token, false);
    if (!e) return VX_ERROR_TOKEN_NOT_HANDLED;
    return QueryEntry(pvalue, pextra, pextra_size, e, record);
}

vx_error VxTokenValueQueryMany(vx_token_value* list, void** pextra, std::size_t* pextra_size, vx_int32* pcount,
                               void* record, vx_tv_template* tpl)
{
    vx_int32 count = 0;
    vx_error result = VX_OK;
    // The list ends at a zero token, and each value is written in place. Unhandled tokens are
    // skipped without error. The first other error is returned, but later tokens are still
    // queried, and pcount counts the successes.
    for (vx_token_value* tv = list; tv && tv->t; ++tv) {
        vx_error r = VxTokenValueQuery(&tv->v, pextra, pextra_size, tv->t, record, tpl);
        if (r == VX_OK)
            ++count;
        else if (r != VX_ERROR_TOKEN_NOT_HANDLED && result == VX_OK)
            result = r;
    }
    if (pcount) *pcount = count;
    return result;
}

vx_error VxTokenValueQueryManySize(std::size_t* psize, const vx_token_value* list, void* record, vx_tv_template* tpl)
{
    std::size_t size = 0;
    for (const vx_token_value* tv = list; tv && tv->t; ++tv) {
        const vx_tv_template_entry* e = Lookup(tpl, tv->t, false);
        // Only handled tokens count, matching what VxTokenValueQueryMany uses. Call this first and
        // pass an extra buffer of that size.
        if (e) size += ExtraSize(e, record);
    }
    if (psize) *psize = size;
    return VX_OK;
}

vx_error VxTokenValueQueryAll(vx_token_value* buffer, std::size_t size, void* record, vx_tv_template* tpl)
{
    if (!tpl || !BuildMaps(tpl)) return VX_ERROR_TOKEN_NOT_HANDLED;
    std::size_t count = 0;
    for (vx_int32 i = 0; i < tpl->n_entries; ++i)
        if (tpl->entries[i].flags & VX_TV_ALL) ++count;
    // Layout: count pairs plus a terminator at the front, with extra data right after them.
    std::size_t list_bytes = (count + 1) * sizeof(vx_token_value);
    if (!buffer || size < list_bytes) return VX_ERROR_BUFFER_TOO_SMALL;
    void* extra = reinterpret_cast<char*>(buffer) + list_bytes;
    std::size_t extra_size = size - list_bytes;
    vx_token_value* out = buffer;
    for (vx_int32 i = 0; i < tpl->n_entries; ++i) {
        const vx_tv_template_entry& e = tpl->entries[i];
        if (!(e.flags & VX_TV_ALL)) continue;
        vx_value v{};
        vx_error r = QueryEntry(&v, &extra, &extra_size, &e, record);
        // Running out of extra space stops at once; any other failure still lists the token.
        if (r == VX_ERROR_BUFFER_TOO_SMALL) return r;
        out->t = e.token;
        out->v = v;
        ++out;
    }
    out->t = 0;
    out->v.word = 0;
    return VX_OK;
}

vx_error VxTokenValueQueryAllSize(std::size_t* psize, void* record, vx_tv_template* tpl)
{
    if (!tpl || !BuildMaps(tpl)) return VX_ERROR_TOKEN_NOT_HANDLED;
    std::size_t count = 0, extra = 0;
    for (vx_int32 i = 0; i < tpl->n_entries; ++i) {
        const vx_tv_template_entry& e = tpl->entries[i];
        if (!(e.flags & VX_TV_ALL)) continue;
        ++count;
        extra += ExtraSize(&e, record);
    }
    // Uses the same layout as VxTokenValueQueryAll, so a buffer of this size is enough for it
    // while the record is unchanged.
    if (psize) *psize = (count + 1) * sizeof(vx_token_value) + extra;
    return VX_OK;
}

vx_error VxTokenValueSet(void* record, vx_uint32* pflags, vx_token token, vx_value value, vx_tv_template* tpl)
{
    const vx_tv_template_entry* e = Lookup(tpl, token, true);
    if (!e) return VX_ERROR_TOKEN_NOT_HANDLED;
    vx_error r = SetEntry(record, e, value);
    // change_mask tells the caller which parts of the record the set touched; bits are only ever
    // added.
    if (r == VX_OK && pflags) *pflags |= e->change_mask;
    return r;
}

vx_error VxTokenValueSetMany(void* record, vx_int32* pcount, vx_uint32* pflags, const vx_token_value* list,
                             vx_tv_template* tpl)
{
    vx_int32 count = 0;
    // Returns OK even when no token is set; pcount tells how many were.
    for (const vx_token_value* tv = list; tv && tv->t; ++tv)
        if (VxTokenValueSet(record, pflags, tv->t, tv->v, tpl) == VX_OK) ++count;
    if (pcount) *pcount = count;
    return VX_OK;
}

void VxTokenValueDump(const vx_token_value*) {}

// ---- Text lists ----

namespace {

// Only lower-case forms are listed here, unlike the configuration parser's keywords.
const vx_lexer_keyword kBoolKeywords[] = {
    {"true", VX_LEX_KEYWORD_TRUE},
    {"t", VX_LEX_KEYWORD_TRUE},
    {"false", VX_LEX_KEYWORD_FALSE},
    {"f", VX_LEX_KEYWORD_FALSE},
};

// The types a definition may name, one set for each kind of value. FindByBase takes the first
// entry from the head whose type is in the set.
constexpr vx_token kBareTypes[] = {VX_TOKEN_NONE, VX_TOKEN_BOOLEAN};
constexpr vx_token kIdentTypes[] = {VX_TOKEN_TOKEN};
constexpr vx_token kStringTypes[] = {VX_TOKEN_STRING, VX_TOKEN_CONSTANT_STRING};
// A negative integer cannot go to unsigned, pointer, object or handle types.
constexpr vx_token kNegativeTypes[] = {VX_TOKEN_INT_32, VX_TOKEN_INT_16, VX_TOKEN_INT_8,
                                       VX_TOKEN_FLOAT,  VX_TOKEN_FIXED,  VX_TOKEN_BOOLEAN};
constexpr vx_token kIntegerTypes[] = {VX_TOKEN_INT_32,  VX_TOKEN_UINT_32, VX_TOKEN_INT_16, VX_TOKEN_UINT_16,
                                      VX_TOKEN_INT_8,   VX_TOKEN_UINT_8,  VX_TOKEN_FLOAT,  VX_TOKEN_FIXED,
                                      VX_TOKEN_BOOLEAN, VX_TOKEN_POINTER, VX_TOKEN_OBJECT, VX_TOKEN_HANDLE};
constexpr vx_token kRealTypes[] = {VX_TOKEN_FLOAT, VX_TOKEN_FIXED};
constexpr vx_token kBooleanTypes[] = {VX_TOKEN_BOOLEAN};

constexpr std::size_t kNameMax = 39;

vx_value IntegerAs(vx_token type, vx_int32 i)
{
    vx_value v{};
    switch (type) {
    case VX_TOKEN_INT_8: v.i32 = static_cast<vx_int8>(i); break;
    case VX_TOKEN_UINT_8: v.u32 = static_cast<vx_uint8>(i); break;
    case VX_TOKEN_INT_16: v.i32 = static_cast<vx_int16>(i); break;
    case VX_TOKEN_UINT_16: v.u32 = static_cast<vx_uint16>(i); break;
    // 3 becomes 0x30000, which is 3.0 in 16.16.
    case VX_TOKEN_FIXED: v.u32 = static_cast<vx_uint32>(i) << 16; break;
    case VX_TOKEN_FLOAT: v.f = static_cast<float>(i); break;
    // -1 and 0 give false, while 1 and 2 give true.
    case VX_TOKEN_BOOLEAN: v.b = i >= 1; break;
    case VX_TOKEN_POINTER:
    case VX_TOKEN_OBJECT:
    case VX_TOKEN_HANDLE: v.word = static_cast<vx_uint32>(i); break;
    default: v.i32 = i;
    }
    return v;
}

void SkipDefinition(vx_lexer* lexer)
{
    // Skips to the next comma or the end, so one bad definition does not stop the list.
    while (lexer->current != ',' && lexer->current != VX_LEX_END)
        lexer->advance(lexer);
}

}  // namespace

vx_error VxStringToTokenValue(vx_token_value* list, std::size_t size, const char* text)
{
    if (!list || size < sizeof(vx_token_value)) return VX_ERROR_BUFFER_TOO_SMALL;
    vx_lexer* lexer = VxLexerAllocate(kBoolKeywords, 4);
    if (!lexer) return VX_ERROR_OUT_OF_MEMORY;
    if (vx_error r = VxLexerPushString(lexer, text ? text : "", nullptr)) {
        VxLexerFree(lexer);
        return r;
    }
    char* base = reinterpret_cast<char*>(list);
    // Pairs grow up from list, and string texts grow down from the end of the same buffer.
    char* strings = base + size;  // strings grow down from here
    std::size_t n = 0;
    // With n pairs stored, room needs n + 2 pairs (the new one and the terminator) plus extra
    // bytes below strings.
    auto room = [&](std::size_t extra) {
        // Room for this pair and the terminator below the strings.
        return base + (n + 2) * sizeof(vx_token_value) + extra <= strings;
    };

    lexer->advance(lexer);
    for (;;) {
        while (lexer->current == ',')
            lexer->advance(lexer);
        // Parsing ends at the first lexeme that is not a name, or when another pair will not fit;
        // the rest of the text is ignored.
        if (lexer->current != VX_LEX_IDENTIFIER || !room(0)) break;

        char name[kNameMax + 1];
        VxStrNCpy(name, lexer->value.string, kNameMax);
        name[kNameMax] = 0;
        // Single-letter names abbreviate common mode fields, in either case, so "w=640,h=480,b=16"
        // reads as width, height and pixel_bits.
        if (name[1] == 0) {
            switch (name[0]) {
            case 'w':
            case 'W': VxStrCpy(name, "width"); break;
            case 'h':
            case 'H': VxStrCpy(name, "height"); break;
            case 'b':
            case 'B': VxStrCpy(name, "pixel_bits"); break;
            case 'm':
            case 'M': VxStrCpy(name, "mode"); break;
            default: break;
            }
        }
        lexer->advance(lexer);

        const vx_token* types = kBareTypes;
        int ntypes = 2;
        int kind = 0;  // 0 bare, else the value token kind
        bool negative = false;
        char ident[VX_LEX_TEXT_MAX + 1] = {};
        vx_int32 integer = 0;
        float real = 0;
        bool truth = true;
        // Without "=" or ":" the name is bare and may only name a NONE or BOOLEAN token.
        if (lexer->current == '=' || lexer->current == ':') {
            lexer->advance(lexer);
            if (lexer->current == '-') {
                negative = true;
                lexer->advance(lexer);
            }
            kind = lexer->current;
            switch (kind) {
            case VX_LEX_IDENTIFIER:
                types = kIdentTypes, ntypes = 1;
                VxStrCpy(ident, lexer->value.string);
                break;
            case VX_LEX_STRING:
                types = kStringTypes, ntypes = 2;
                VxStrCpy(ident, lexer->value.string);
                break;
            case VX_LEX_INTEGER:
                // Negated through unsigned so that the most negative value does not overflow; "-5"
                // gives -5.
                integer = negative ? static_cast<vx_int32>(0u - static_cast<vx_uint32>(lexer->value.integer))
                                   : lexer->value.integer;
                if (negative)
                    types = kNegativeTypes, ntypes = 6;
                else
                    types = kIntegerTypes, ntypes = 12;
                break;
            case VX_LEX_REAL:
                real = negative ? -lexer->value.real : lexer->value.real;
                types = kRealTypes, ntypes = 2;
                break;
            case VX_LEX_KEYWORD_TRUE:
            case VX_LEX_KEYWORD_FALSE:
                truth = kind == VX_LEX_KEYWORD_TRUE;
                types = kBooleanTypes, ntypes = 1;
                break;
            default: kind = -1;
            }
            // A minus sign before anything other than a number is an error.
            if (negative && kind != VX_LEX_INTEGER && kind != VX_LEX_REAL) kind = -1;
            if (kind == -1) {
                lexer->error(lexer, "expecting a value");
                SkipDefinition(lexer);
                continue;
            }
            lexer->advance(lexer);
        }

        vx_token type = 0;
        // Example: "h=480" looks for a token whose base is "height", ignoring case, and whose type
        // is in kIntegerTypes.
        vx_token token = VxTokenFindByBase(name, types, ntypes, &type);
        if (!token) {
            lexer->error(lexer, "unknown token");
            SkipDefinition(lexer);
            continue;
        }
        vx_value v{};
        switch (kind) {
        // A bare boolean name sets it true; a bare NONE name stores 0.
        case 0: v.b = type == VX_TOKEN_BOOLEAN ? 1 : 0; break;
        // An identifier value that matches no token gives token 0.
        case VX_LEX_IDENTIFIER: v.t = VxTokenFind(ident); break;
        case VX_LEX_STRING: {
            std::size_t len = std::strlen(ident) + 1;
            if (!room(len)) {
                // A string that does not fit is dropped like any other bad
                // definition rather than written over the list.
                lexer->error(lexer, "string does not fit");
                SkipDefinition(lexer);
                continue;
            }
            strings -= len;
            std::memcpy(strings, ident, len);
            v.s = strings;
            break;
        }
        case VX_LEX_INTEGER: v = IntegerAs(type, integer); break;
        case VX_LEX_REAL:
            if (type == VX_TOKEN_FIXED)
                v.x = VxFixedFromReal(real);
            else
                v.f = real;
            break;
        default: v.b = truth ? 1 : 0;
        }
        list[n].t = token;
        list[n].v = v;
        ++n;
    }
    // The terminator always fits because room reserved it. Returns OK even when definitions were
    // skipped.
    list[n].t = 0;
    list[n].v.word = 0;
    VxLexerFree(lexer);
    return VX_OK;
}

// ---- Comparison ----

namespace {

// Zero-terminated list; a null list means nothing is skipped.
bool InSkip(vx_token t, const vx_token* skip)
{
    for (; skip && *skip; ++skip)
        if (*skip == t) return true;
    return false;
}

// Block sizes at 4 bytes per component; a 3x4 matrix has 12 words, giving 48.
std::size_t BlockBytes(vx_token type)
{
    switch (type) {
    case VX_TOKEN_VECTOR2_INTEGER:
    case VX_TOKEN_VECTOR2_FIXED:
    case VX_TOKEN_VECTOR2_FLOAT: return 8;
    case VX_TOKEN_VECTOR3_INTEGER:
    case VX_TOKEN_VECTOR3_FIXED:
    case VX_TOKEN_VECTOR3_FLOAT: return 12;
    case VX_TOKEN_VECTOR4_INTEGER:
    case VX_TOKEN_VECTOR4_FIXED:
    case VX_TOKEN_VECTOR4_FLOAT: return 16;
    case VX_TOKEN_MATRIX23_FIXED:
    case VX_TOKEN_MATRIX23_FLOAT: return 24;
    case VX_TOKEN_MATRIX34_FIXED:
    case VX_TOKEN_MATRIX34_FLOAT: return 48;
    case VX_TOKEN_MATRIX4_FIXED:
    case VX_TOKEN_MATRIX4_FLOAT: return 64;
    default: return 0;
    }
}

bool ValuesEqual(vx_token token, const vx_value& a, const vx_value& b)
{
    vx_token type = VxTokenType(token);
    // NONE carries no value, so any two values of it are equal.
    if (type == VX_TOKEN_NONE) return true;
    if (std::size_t bytes = BlockBytes(type)) {
        // A null block equals only another null.
        if (!a.p || !b.p) return a.p == b.p;
        return std::memcmp(a.p, b.p, bytes) == 0;
    }
    switch (type) {
    case VX_TOKEN_BOOLEAN:
    case VX_TOKEN_TOKEN:
    case VX_TOKEN_INT_8:
    case VX_TOKEN_UINT_8:
    case VX_TOKEN_INT_16:
    case VX_TOKEN_UINT_16:
    case VX_TOKEN_INT_32:
    case VX_TOKEN_UINT_32:
    case VX_TOKEN_FIXED:
    case VX_TOKEN_FLOAT:
    case VX_TOKEN_ANGLE:
    case VX_TOKEN_COLOUR_RGB: return a.u32 == b.u32;
    case VX_TOKEN_STRING:
    case VX_TOKEN_CONSTANT_STRING:
        if (!a.s || !b.s) return a.s == b.s;
        return std::strcmp(a.s, b.s) == 0;
    case VX_TOKEN_OBJECT_LIST:
    case VX_TOKEN_TOKEN_LIST:
    case VX_TOKEN_POINTER_LIST:
    // Lists are not compared, so any two values of these types count as equal.
    case VX_TOKEN_TOKEN_VALUE_LIST: return true;
    // Other types compare the whole word.
    default: return a.word == b.word;
    }
}

}  // namespace

vx_int32 VxTokenValueComparePartial(const vx_token_value* a, const vx_token_value* b, const vx_token* tokens)
{
    // Two null lists are equal; a null and a non-null list are not.
    if (!a || !b) return !a && !b;
    for (;;) {
        while (a->t && InSkip(a->t, tokens))
            ++a;
        while (b->t && InSkip(b->t, tokens))
            ++b;
        // After skipping, both lists must hold the same tokens in the same order. For example,
        // {width=640, height=480} and {width=640, mode=2, height=480} with skip {mode} compare
        // equal.
        if (a->t != b->t) return 0;
        if (!a->t) return 1;
        if (!ValuesEqual(a->t, a->v, b->v)) return 0;
        ++a;
        ++b;
    }
}

vx_int32 VxTokenValueCompare(const vx_token_value* a, const vx_token_value* b)
{
    return VxTokenValueComparePartial(a, b, nullptr);
}

// ---- Associative array ----

namespace {

// Capacity grows by 10 pairs at a time.
constexpr vx_int32 kArrayStep = 10;

// Linear search; pairs stay in insertion order, one per token.
vx_token_value* FindPair(vx_associative_array* array, vx_token token)
{
    for (vx_int32 i = 0; i < array->count; ++i)
        if (array->pairs[i].t == token) return &array->pairs[i];
    return nullptr;
}

void ReleaseValue(vx_associative_array* array, const vx_token_value& pair)
{
    // Only STRING copies made under the array are freed; CONSTANT_STRING values and other texts
    // are left to their owner.
    if (VxTokenType(pair.t) == VX_TOKEN_STRING && pair.v.p && VxResIsChild(array, pair.v.p)) VxResFree(pair.v.p);
}

}  // namespace

vx_associative_array* VxAssociativeArrayAllocate(void* parent)
{
    auto* array = static_cast<vx_associative_array*>(
        VxResAllocate(parent, sizeof(vx_associative_array), VX_RES_CLASS_TOKEN_VALUE));
    if (!array) return nullptr;
    array->pairs = static_cast<vx_token_value*>(
        VxResAllocate(array, sizeof(vx_token_value) * kArrayStep, VX_RES_CLASS_TOKEN_VALUE));
    if (!array->pairs) {
        VxResFree(array);
        return nullptr;
    }
    array->capacity = kArrayStep;
    return array;
}

void VxAssociativeArrayFree(vx_associative_array* array)
{
    if (array) VxResFree(array);
}

vx_error VxAssociativeArraySet(vx_associative_array* array, vx_token token, vx_value value)
{
    vx_token_value* pair = FindPair(array, token);
    // Grows only when a new token needs a slot; if growing fails, the array is unchanged.
    if (!pair && array->count == array->capacity) {
        vx_int32 capacity = array->capacity + kArrayStep;
        auto* pairs = static_cast<vx_token_value*>(
            VxResAllocate(array, static_cast<vx_uint32>(sizeof(vx_token_value) * static_cast<std::size_t>(capacity)),
                          VX_RES_CLASS_TOKEN_VALUE));
        if (!pairs) return VX_ERROR_FAILED;
        std::memcpy(pairs, array->pairs, sizeof(vx_token_value) * static_cast<std::size_t>(array->count));
        VxResFree(array->pairs);
        array->pairs = pairs;
        array->capacity = capacity;
    }
    vx_value stored = value;
    // STRING texts are copied under the array, so the caller's text need not outlive the call. The
    // copy is made before the old value is released, so a failed copy leaves the entry as it was.
    if (VxTokenType(token) == VX_TOKEN_STRING && value.s) {
        stored.word = 0;
        stored.s = VxResStrDup(array, value.s);
        if (!stored.s) return VX_ERROR_FAILED;
    }
    if (pair) {
        ReleaseValue(array, *pair);
    } else {
        pair = &array->pairs[array->count++];
        pair->t = token;
    }
    pair->v = stored;
    return VX_OK;
}

vx_error VxAssociativeArrayRemove(vx_associative_array* array, vx_token token)
{
    vx_token_value* pair = FindPair(array, token);
    if (!pair) return VX_ERROR_FAILED;
    ReleaseValue(array, *pair);
    auto index = static_cast<std::size_t>(pair - array->pairs);
    // Later pairs shift down one slot and keep their order.
    std::memmove(pair, pair + 1, sizeof(vx_token_value) * (static_cast<std::size_t>(array->count) - index - 1));
    --array->count;
    return VX_OK;
}

vx_error VxAssociativeArrayQuery(vx_associative_array* array, vx_token token, vx_value* pvalue)
{
    vx_token_value* pair = FindPair(array, token);
    if (!pair) return VX_ERROR_FAILED;
    // pvalue may be null, which only tests whether the token is present.
    if (pvalue) *pvalue = pair->v;
    return VX_OK;
}

// Types whose value is a pointer-sized word rather than 32 bits; COPY conversions use this to copy
// the whole word.
bool VxTokenTypeHoldsPointer(vx_token type)
{
    switch (type) {
    case VX_TOKEN_POINTER:
    case VX_TOKEN_OBJECT:
    case VX_TOKEN_HANDLE:
    case VX_TOKEN_STRING:
    case VX_TOKEN_CONSTANT_STRING:
    case VX_TOKEN_OBJECT_LIST:
    case VX_TOKEN_TOKEN_LIST:
    case VX_TOKEN_POINTER_LIST:
    case VX_TOKEN_OBJECT_CONTAINER:
    case VX_TOKEN_TOKEN_VALUE_LIST:
    case VX_TOKEN_VECTOR2_INTEGER:
    case VX_TOKEN_VECTOR3_INTEGER:
    case VX_TOKEN_VECTOR4_INTEGER:
    case VX_TOKEN_VECTOR2_FIXED:
    case VX_TOKEN_VECTOR3_FIXED:
    case VX_TOKEN_VECTOR4_FIXED:
    case VX_TOKEN_VECTOR2_FLOAT:
    case VX_TOKEN_VECTOR3_FLOAT:
    case VX_TOKEN_VECTOR4_FLOAT:
    case VX_TOKEN_MATRIX23_FIXED:
    case VX_TOKEN_MATRIX34_FIXED:
    case VX_TOKEN_MATRIX4_FIXED:
    case VX_TOKEN_MATRIX23_FLOAT:
    case VX_TOKEN_MATRIX34_FLOAT:
    case VX_TOKEN_MATRIX4_FLOAT: return true;
    default: return false;
    }
}
