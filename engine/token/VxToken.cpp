/*
 * Keeps the process-wide token registry: a linked list holding the built-in entries from a static
 * array plus run-time tokens allocated on demand and numbered from VX_TOKEN_FIRST_RUNTIME. Every
 * lookup calls EnsureBegun, so the registry fills itself on first use. Lookups walk the list from
 * the head, which holds the newest run-time tokens first and then the built-ins in reverse table
 * order. A token's type comes from its identifier's suffix, tried in kTypeSuffixes order.
 */
#include "engine/token/VxToken.h"

#include <cstring>

#include "engine/core/VxRegistry.h"
#include "engine/core/VxResource.h"
#include "engine/core/VxStdLib.h"

namespace {

vx_list g_tokens;
bool g_begun = false;
vx_token g_next = VX_TOKEN_FIRST_RUNTIME;
// One entry per built-in row; they live for the whole run.
vx_token_entry g_builtin[512];

// Built-in entries live in a static array and must never reach VxResFree.
bool IsBuiltin(const vx_token_entry* e) { return e >= g_builtin && e < g_builtin + vx_token_table::kBuiltinTokenCount; }

void EnsureBegun()
{
    // Callers that run before engine begin still see the built-in table.
    if (!g_begun) VxTokenBegin();
}

vx_token_entry* Entry(vx_token token)
{
    EnsureBegun();
    // The list ends at a node whose next is null, which holds no entry; the search is linear.
    for (vx_node* n = g_tokens.head; n->next; n = n->next) {
        auto* e = reinterpret_cast<vx_token_entry*>(n);
        if (e->token == token) return e;
    }
    return nullptr;
}

bool EndsWith(const char* name, size_t len, const char* suffix)
{
    size_t sl = std::strlen(suffix);
    // The name must be strictly longer than the suffix, so a name that is only a suffix, such as
    // "_B", gets no type from it.
    return len > sl && std::memcmp(name + len - sl, suffix, sl) == 0;
}

}  // namespace

void VxTokenBegin()
{
    if (g_begun) VxTokenEnd();
    VxNewList(&g_tokens);
    for (int i = 0; i < vx_token_table::kBuiltinTokenCount; ++i) {
        const vx_token_row& row = vx_token_table::kBuiltinTokens[i];
        vx_token_entry& e = g_builtin[i];
        e.identifier = row.identifier;
        e.type = row.type;
        e.token = row.token;
        e.base_length = row.base_length;
        // Adding each row at the head reverses the table order in the list.
        VxAddHead(&g_tokens, &e.node);
    }
    // Numbering restarts, so after a new begin a run-time number can name a different identifier.
    g_next = VX_TOKEN_FIRST_RUNTIME;
    g_begun = true;
}

void VxTokenEnd()
{
    if (!g_begun) return;
    while (vx_node* n = VxRemHead(&g_tokens)) {
        auto* e = reinterpret_cast<vx_token_entry*>(n);
        if (!IsBuiltin(e)) VxResFree(e);
    }
    g_begun = false;
}

const char* VxTokenTypeSuffix(vx_token type)
{
    for (int i = 0; i < vx_token_table::kTypeSuffixCount; ++i)
        if (vx_token_table::kTypeSuffixes[i].type == type) return vx_token_table::kTypeSuffixes[i].suffix;
    return nullptr;
}

vx_token VxTokenTypeFromName(const char* name, vx_int32* suffix_length)
{
    size_t len = name ? std::strlen(name) : 0;
    for (int i = 0; i < vx_token_table::kTypeSuffixCount; ++i) {
        const vx_token_suffix& s = vx_token_table::kTypeSuffixes[i];
        // The empty suffix is skipped so that NONE is the fallback. Longer suffixes come first in
        // the table, so "SCALE_V2_X" gives VECTOR2_FIXED with suffix length 5 rather than FIXED
        // from "_X".
        if (*s.suffix && name && EndsWith(name, len, s.suffix)) {
            if (suffix_length) *suffix_length = static_cast<vx_int32>(std::strlen(s.suffix));
            return s.type;
        }
    }
    if (suffix_length) *suffix_length = 0;
    return VX_TOKEN_NONE;
}

vx_token VxTokenCreate(const char* identifier, vx_token type)
{
    if (!identifier || !*identifier) return 0;
    EnsureBegun();
    for (vx_node* n = g_tokens.head; n->next; n = n->next) {
        auto* e = reinterpret_cast<vx_token_entry*>(n);
        // An existing identifier is returned whatever type was asked for.
        if (std::strcmp(e->identifier, identifier) == 0) return e->token;
    }
    size_t len = std::strlen(identifier);
    vx_int32 suffix_length = 0;
    if (type) {
        const char* suffix = VxTokenTypeSuffix(type);
        // A type without a suffix of its own (NONE, or a value type that
        // names cannot carry) accepts any name as it stands.
        if (suffix && *suffix) {
            // With type FIXED, "SCALE" is refused but "SCALE_X" is accepted.
            if (!EndsWith(identifier, len, suffix)) return 0;
            suffix_length = static_cast<vx_int32>(std::strlen(suffix));
        }
    } else {
        type = VxTokenTypeFromName(identifier, &suffix_length);
    }
    auto* e =
        static_cast<vx_token_entry*>(VxResAllocate(VxResAnchorQuery(), sizeof(vx_token_entry), VX_RES_CLASS_TOKEN));
    if (!e) return 0;
    char* copy = VxResStrDup(e, identifier);
    if (!copy) {
        VxResFree(e);
        return 0;
    }
    e->identifier = copy;
    e->type = type;
    e->token = g_next++;
    // The base length is the identifier's length without its suffix, so "SCALE_V2_X" gives 5.
    e->base_length = static_cast<vx_int32>(len) - suffix_length;
    VxAddHead(&g_tokens, &e->node);
    return e->token;
}

const char* VxTokenIdentifier(vx_token token)
{
    vx_token_entry* e = Entry(token);
    return e ? e->identifier : nullptr;
}

vx_token VxTokenType(vx_token token)
{
    vx_token_entry* e = Entry(token);
    return e ? e->type : 0;
}

vx_token VxTokenFind(const char* pattern)
{
    vx_token t = 0;
    return VxTokenFindMany(pattern, &t, 1) ? t : 0;
}

vx_int32 VxTokenFindMany(const char* pattern, vx_token* tokens, vx_int32 max)
{
    EnsureBegun();
    vx_int32 count = 0;
    for (vx_node* n = g_tokens.head; n->next && count < max; n = n->next) {
        auto* e = reinterpret_cast<vx_token_entry*>(n);
        // tokens must hold max entries. Matches come in list order, newest run-time tokens first.
        if (VxNamePatternMatch(pattern, e->identifier)) tokens[count++] = e->token;
    }
    return count;
}

vx_int32 VxTokenCount(const char* pattern)
{
    EnsureBegun();
    vx_int32 count = 0;
    for (vx_node* n = g_tokens.head; n->next; n = n->next) {
        auto* e = reinterpret_cast<vx_token_entry*>(n);
        if (!pattern || VxNamePatternMatch(pattern, e->identifier)) ++count;
    }
    return count;
}

vx_token VxTokenFindByBase(const char* name, const vx_token* types, int n, vx_token* ptype)
{
    EnsureBegun();
    size_t len = std::strlen(name);
    for (vx_node* node = g_tokens.head; node->next; node = node->next) {
        auto* e = reinterpret_cast<vx_token_entry*>(node);
        // The name must match the whole base. "width" (5 characters) matches an identifier such as
        // WIDTH_I32, whose base length is 5, but not one with a longer base. The case-insensitive
        // compare covers only len characters, and the length check makes that the whole base.
        if (static_cast<size_t>(e->base_length) != len) continue;
        if (VxStrNICmp(e->identifier, name, len) != 0) continue;
        for (int i = 0; i < n; ++i) {
            if (types[i] == e->type) {
                if (ptype) *ptype = e->type;
                return e->token;
            }
        }
    }
    return 0;
}
