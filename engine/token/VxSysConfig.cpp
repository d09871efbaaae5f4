/*
 * Builds the engine's start-up settings store, a token-value associative array held in g_store,
 * and can save it back out. VxSystemConfigBegin first sets the path and default device, then reads
 * environment variables, INI sections and registry values in that order. Each source is turned
 * into "NAME=value" lines. VxSystemConfigParseLine lexes each line into a token and value, and
 * Store writes them, so a later source replaces an earlier one. Begin installs SearchPath as the
 * file search hook, which reads the store, and End removes that hook before freeing the store.
 * VxSystemConfigSave turns the entries back into text through EntryText.
 */
#include "engine/token/VxSysConfig.h"

#include <cstring>
#include <string>

#include "engine/core/VxDiag.h"
#include "engine/core/VxFile.h"
#include "engine/core/VxMem.h"
#include "engine/core/VxResource.h"
#include "engine/core/VxStdLib.h"
#include "engine/token/VxLexer.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

const char* const VX_SYSCONFIG_DEFAULT_PATH =
    "dat;../dat;../../dat;../../../dat;../../../../dat;dll;../dll;../../dll;../../../dll;../../../../dll";
const char* const VX_SYSCONFIG_DEFAULT_DEVICE = "DDRAW";
const char* const VX_SYSCONFIG_REGISTRY_KEY = "SOFTWARE\\Tarvossa\\VxEngine\\1.3.0";

namespace {

// Byte size of each scratch buffer here: an INI section, the registry list and value data, one
// environment value, and the most text Save accepts.
constexpr vx_uint32 kSectionSize = 32767;
// Longest identifier kept from a line; longer names are cut to 39 characters before lookup.
constexpr std::size_t kNameMax = 39;
const char* const kIniFile = "VxEngine.ini";
const char* const kBaseKey = "SOFTWARE\\Tarvossa\\VxEngine";

vx_associative_array* g_store = nullptr;

// Keywords for boolean values: "true", "t" and their upper-case forms lex as TRUE, and likewise
// for false. The 8 rows match the count passed to VxLexerAllocate.
const vx_lexer_keyword kKeywords[] = {
    {"true", VX_LEX_KEYWORD_TRUE},   {"t", VX_LEX_KEYWORD_TRUE},      {"TRUE", VX_LEX_KEYWORD_TRUE},
    {"T", VX_LEX_KEYWORD_TRUE},      {"false", VX_LEX_KEYWORD_FALSE}, {"f", VX_LEX_KEYWORD_FALSE},
    {"FALSE", VX_LEX_KEYWORD_FALSE}, {"F", VX_LEX_KEYWORD_FALSE},
};

struct Alias {
    const char* name;
    vx_token token;
};
// Names that map straight to tokens. Matching is by prefix and ignores case, so
// "VXENGINE_USE_MMX_B" matches the "VXENGINE_USE_MMX" row, and "VXENGINE_DOS_GFX" sets the same
// entry as "VXENGINE_DEFAULT_DEVICE". The first row that matches wins.
const Alias kAliases[] = {
    {"VXENGINE_PATH", VX_TOKEN_VXENGINE_PATH_STR},       {"VXENGINE_DRIVERS", VX_TOKEN_VXENGINE_DRIVERS_STR},
    {"VXENGINE_DEVICES", VX_TOKEN_VXENGINE_DEVICES_STR}, {"VXENGINE_DEFAULT_DEVICE", VX_TOKEN_DEFAULT_DEVICE_STR},
    {"VXENGINE_DOS_GFX", VX_TOKEN_DEFAULT_DEVICE_STR},   {"VXENGINE_USE_MMX", VX_TOKEN_VXENGINE_USE_MMX_B},
};

// Environment variables read at begin, in this order; a later one that names the same token
// overrides an earlier one.
const char* const kEnvironment[] = {
    "VXENGINE_DOS_GFX", "VX_DRIVERS",           "VX_DEVICES",         "VX_DEFAULT_DEVICE",
    "VXENGINE_PATH",    "VXENGINE_DRIVERS",     "VXENGINE_DEVICES",   "VXENGINE_DEFAULT_DEVICE",
    "VXENGINE_USE_MMX", "VXENGINE_DEVELOPER_B", "VXENGINE_USE_MMX_B",
};

bool IsStringType(vx_token type) { return type == VX_TOKEN_STRING || type == VX_TOKEN_CONSTANT_STRING; }

// Tries the aliases first; otherwise VxTokenCreate finds the token of exactly this name or creates
// a run-time token whose type comes from the name's suffix.
vx_token NameToken(const char* name)
{
    for (const Alias& a : kAliases)
        if (VxStrNICmp(name, a.name, std::strlen(a.name)) == 0) return a.token;
    return VxTokenCreate(name, 0);
}

// File search hook installed by begin. It copies the current path entry on each call, so changes
// to the path after begin still take effect.
void SearchPath(char* buffer, vx_uint32 size) { VxSystemConfigQueryString(VX_TOKEN_VXENGINE_PATH_STR, buffer, size); }

// Stores a parsed definition. The store copies STRING texts itself;
// CONSTANT_STRING texts are copied under the store as well, since the
// parse buffer they point into does not outlive the read.
void Store(vx_token token, vx_value value, bool raw, const char* raw_text)
{
    // Nothing is kept before begin or after end.
    if (!g_store) return;
    vx_token type = VxTokenType(token);
    // A raw definition carries no value of its own, so the unparsed text after the separator
    // replaces it. The whole word is cleared first so no stale bits sit beside the pointer.
    if (raw) {
        value.word = 0;
        value.s = raw_text;
    }
    // STRING values are not copied here because VxAssociativeArraySet copies them itself.
    if (type == VX_TOKEN_CONSTANT_STRING && value.s) {
        char* copy = VxResStrDup(g_store, value.s);
        // When the copy fails the definition is dropped and any earlier value stays.
        if (!copy) return;
        value.s = copy;
    }
    VxAssociativeArraySet(g_store, token, value);
}

// The text after the first "=" or ":", white space skipped.
const char* RawValue(const char* line)
{
    // Example: "VXENGINE_PATH = dat;../dat" gives "dat;../dat". A line without "=" or ":" gives
    // the empty text, which only raw string entries use.
    const char* p = std::strpbrk(line, "=:");
    if (!p) return "";
    ++p;
    while (*p && VxIsSpace(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

void ReadLine(const char* line, const char* raw_text)
{
    // Quoted strings are copied into this local buffer, so value.s stays valid only until Store
    // has copied it.
    char strings[VX_LEX_TEXT_MAX + 1];
    vx_token token = 0;
    vx_value value{};
    bool raw = false;
    // A line that fails to parse changes nothing in the store.
    if (VxSystemConfigParseLine(line, &token, &value, strings, sizeof strings, &raw) != VX_OK) return;
    Store(token, value, raw, raw_text);
}

// Lines of "key=value\0...\0\0".
void ReadLines(const char* buffer)
{
    // Walks a double-null list. Each line ends at its own terminator and an empty line ends the
    // list, which is the layout GetPrivateProfileSectionA returns and ReadRegistry builds.
    for (const char* line = buffer; *line; line += std::strlen(line) + 1)
        ReadLine(line, RawValue(line));
}

void ReadEnvironment()
{
    // One buffer of kSectionSize characters is reused for every variable.
    std::string value(kSectionSize, '\0');
    for (const char* name : kEnvironment) {
        win32::DWORD n = win32::GetEnvironmentVariableA(name, value.data(), kSectionSize);
        // 0 means unset or empty. A result of kSectionSize or more is the size needed, so the
        // value did not fit and is skipped rather than read cut short.
        if (n == 0 || n >= kSectionSize) continue;
        std::string line = std::string(name) + "=" + value.c_str();
        // The value itself is passed as the raw text, so a string entry gets the variable's full
        // text even when it is not quoted.
        ReadLine(line.c_str(), value.c_str());
    }
}

vx_error ReadIni()
{
    auto* buffer = static_cast<char*>(VxMemAllocate(kSectionSize, VX_RES_CLASS_SCRATCH));
    if (!buffer) return VX_ERROR_OUT_OF_MEMORY;
    char section[32];
    // The "1.3.0" section is read after the general "VxEngine" section, so its lines override.
    VxSprintfN(section, sizeof section, "%d.%d.%d", 1, 3, 0);
    for (const char* name : {"VxEngine", static_cast<const char*>(section)}) {
        // Cleared so that a short or empty result still leaves a double-null list.
        std::memset(buffer, 0, kSectionSize);
        // With no directory in the file name, the profile API looks in the Windows directory. A
        // result of 0 means the section is missing or empty.
        if (win32::GetPrivateProfileSectionA(name, buffer, kSectionSize, kIniFile) == 0) continue;
        ReadLines(buffer);
    }
    VxMemFree(buffer);
    return VX_OK;
}

vx_error ReadRegistry()
{
    char key_name[128];
    char version[32];
    VxSprintfN(version, sizeof version, "%d.%d.%d", 1, 3, 0);
    // Gives kBaseKey followed by "\1.3.0", the key opened under HKEY_LOCAL_MACHINE.
    VxSprintfN(key_name, sizeof key_name, "%s\\%s", kBaseKey, version);
    win32::HKEY key = nullptr;
    // A missing or unreadable key is not an error; the settings from earlier sources stand.
    if (win32::RegOpenKeyExA(win32::HKEY_LOCAL_MACHINE, key_name, 0, win32::KEY_READ, &key) != win32::ERROR_SUCCESS)
        return VX_OK;
    auto* buffer = static_cast<char*>(VxMemAllocate(kSectionSize, VX_RES_CLASS_SCRATCH));
    auto* data = static_cast<char*>(VxMemAllocate(kSectionSize, VX_RES_CLASS_SCRATCH));
    // Frees whichever buffer was allocated and closes the key before reporting the failure.
    if (!buffer || !data) {
        VxMemFree(buffer);
        VxMemFree(data);
        win32::RegCloseKey(key);
        return VX_ERROR_OUT_OF_MEMORY;
    }
    vx_error result = VX_OK;
    std::size_t used = 0;
    char name[256];
    // Enumerates values by index until RegEnumValueA fails, which covers both running out of
    // values and meeting a value too large for data.
    for (win32::DWORD i = 0;; ++i) {
        win32::DWORD name_size = sizeof name;
        win32::DWORD type = 0;
        // One byte less than data holds, so a terminator can always be written after string data.
        win32::DWORD data_size = kSectionSize - 1;
        if (win32::RegEnumValueA(key, i, name, &name_size, nullptr, &type, reinterpret_cast<win32::BYTE*>(data),
                                 &data_size) != win32::ERROR_SUCCESS)
            break;
        std::string line;
        // An empty value becomes a bare name, which the parser accepts for boolean and untyped
        // tokens.
        if (data_size == 0) {
            line = name;
        } else if (type == win32::REG_SZ || type == win32::REG_EXPAND_SZ) {
            data[data_size] = 0;
            line = std::string(name) + "=" + data;
        } else if ((type == win32::REG_DWORD || type == win32::REG_DWORD_BIG_ENDIAN) && data_size >= 4) {
            auto* b = reinterpret_cast<const unsigned char*>(data);
            vx_uint32 v = type == win32::REG_DWORD
                              ? (b[0] | b[1] << 8 | b[2] << 16 | static_cast<vx_uint32>(b[3]) << 24)
                              : (b[3] | b[2] << 8 | b[1] << 16 | static_cast<vx_uint32>(b[0]) << 24);
            line = std::string(name) + "=" + std::to_string(static_cast<vx_int32>(v));
        } else {
            // Values of other types are skipped.
            continue;
        }
        // Needs room for the line, its terminator and the list's final terminator. When the buffer
        // is full, the lines gathered so far are still read and the error is returned afterwards.
        if (used + line.size() + 2 > kSectionSize) {
            result = VX_ERROR_BUFFER_TOO_SMALL;
            break;
        }
        std::memcpy(buffer + used, line.c_str(), line.size() + 1);
        used += line.size() + 1;
    }
    // Ends the double-null list; a key with no usable values gives an empty list.
    buffer[used] = 0;
    ReadLines(buffer);
    VxMemFree(buffer);
    VxMemFree(data);
    win32::RegCloseKey(key);
    return result;
}

// The text form of one entry, "NAME=value" or the bare name.
std::string EntryText(const vx_token_value& pair)
{
    // An entry whose token has no identifier is left out of the saved text.
    const char* name = VxTokenIdentifier(pair.t);
    if (!name) return {};
    std::string out = name;
    char number[64];
    switch (VxTokenType(pair.t)) {
    // Writes each value in a form ReadLine parses back: booleans as TRUE or FALSE, tokens by
    // identifier, numbers in decimal.
    case VX_TOKEN_BOOLEAN: return out + "=" + (pair.v.b ? "TRUE" : "FALSE");
    case VX_TOKEN_TOKEN: {
        const char* id = VxTokenIdentifier(pair.v.t);
        return id ? out + "=" + id : out;
    }
    case VX_TOKEN_INT_8:
    case VX_TOKEN_UINT_8:
    case VX_TOKEN_INT_16:
    case VX_TOKEN_UINT_16:
    case VX_TOKEN_INT_32:
    case VX_TOKEN_UINT_32: VxSprintfN(number, sizeof number, "%d", pair.v.i32); return out + "=" + number;
    case VX_TOKEN_FIXED:
        // FIXED is 16.16, so 0x18000 prints as 1.500000.
        VxSprintfN(number, sizeof number, "%f", static_cast<double>(pair.v.x) / 65536.0);
        return out + "=" + number;
    case VX_TOKEN_FLOAT:
        VxSprintfN(number, sizeof number, "%f", static_cast<double>(pair.v.f));
        return out + "=" + number;
    case VX_TOKEN_STRING:
    case VX_TOKEN_CONSTANT_STRING:
        // Strings are quoted, so reading them back yields a quoted-string lexeme. Null texts and
        // texts over 254 characters leave only the name.
        if (pair.v.s && std::strlen(pair.v.s) <= 254) return out + "=\"" + pair.v.s + "\"";
        return out;
    // Types with no text form here, such as pointers, vectors and matrices, are saved as a bare
    // name.
    default: return out;
    }
}

}  // namespace

vx_error VxSystemConfigParseLine(const char* line, vx_token* ptoken, vx_value* pvalue, char* strings, vx_uint32 size,
                                 bool* raw)
{
    *raw = false;
    // A fresh lexer is made for each line and freed on every path below.
    vx_lexer* lexer = VxLexerAllocate(kKeywords, 8);
    if (!lexer) return VX_ERROR_OUT_OF_MEMORY;
    if (VxLexerPushString(lexer, line, nullptr) != VX_OK) {
        VxLexerFree(lexer);
        return VX_ERROR_OUT_OF_MEMORY;
    }
    // Loads the first lexeme. A line that does not start with an identifier fails with
    // VX_ERROR_FAILED and writes nothing.
    lexer->advance(lexer);
    vx_error result = VX_ERROR_FAILED;
    vx_token token = 0;
    vx_value value{};
    if (lexer->current == VX_LEX_IDENTIFIER) {
        char name[kNameMax + 1];
        VxStrNCpy(name, lexer->value.string, kNameMax);
        name[kNameMax] = 0;
        token = NameToken(name);
        vx_token type = VxTokenType(token);
        lexer->advance(lexer);
        // A bare name without "=" or ":" is accepted only for BOOLEAN and NONE tokens.
        if (lexer->current != '=' && lexer->current != ':') {
            if (!token) {
                lexer->error(lexer, "unknown token");
            } else if (type == VX_TOKEN_BOOLEAN) {
                value.u32 = VX_LEX_KEYWORD_TRUE;
                result = VX_OK;
            } else if (type == VX_TOKEN_NONE) {
                result = VX_OK;
            } else {
                lexer->error(lexer, "invalid token type");
            }
        } else {
            lexer->advance(lexer);
            // After the separator, the value's lexeme kind picks the conversion. A string entry
            // whose value is not a quoted string takes the raw path instead and leaves the value
            // zero for the caller to fill, so unquoted text such as dat;../dat survives lexing.
            int kind = lexer->current;
            if (!token) {
                lexer->error(lexer, "unknown token");
            } else if (IsStringType(type) && kind != VX_LEX_STRING) {
                *raw = true;
                result = VX_OK;
            } else if (kind == VX_LEX_END) {
                lexer->error(lexer, "expecting a value");
            } else {
                result = VX_OK;
                // Each lexeme kind is accepted only for matching types: identifiers for TOKEN,
                // quoted strings for string types, integers for numeric and boolean types, reals
                // for FIXED and FLOAT, and keywords for BOOLEAN.
                switch (kind) {
                case VX_LEX_IDENTIFIER:
                    // VxTokenFind matches the identifier as a pattern and gives 0 when nothing
                    // matches.
                    if (type == VX_TOKEN_TOKEN)
                        value.t = VxTokenFind(lexer->value.string);
                    else
                        result = VX_ERROR_FAILED;
                    break;
                case VX_LEX_STRING: {
                    std::size_t len = std::strlen(lexer->value.string) + 1;
                    if (!IsStringType(type) || !strings || len > size) {
                        result = VX_ERROR_FAILED;
                        break;
                    }
                    // The text is placed at the end of strings. len counts the terminator, so a
                    // text of size - 1 characters still fits.
                    char* text = strings + size - len;
                    std::memcpy(text, lexer->value.string, len);
                    value.s = text;
                    break;
                }
                case VX_LEX_INTEGER: {
                    vx_int32 i = lexer->value.integer;
                    switch (type) {
                    // Integers are narrowed to the entry's type: 300 as UINT_8 gives 44, and 40000
                    // as INT_16 gives -25536. FIXED shifts into 16.16, so 3 becomes 0x30000.
                    case VX_TOKEN_BOOLEAN: value.b = i != 0; break;
                    case VX_TOKEN_INT_8: value.i32 = static_cast<vx_int8>(i); break;
                    case VX_TOKEN_UINT_8: value.u32 = static_cast<vx_uint8>(i); break;
                    case VX_TOKEN_INT_16: value.i32 = static_cast<vx_int16>(i); break;
                    case VX_TOKEN_UINT_16: value.u32 = static_cast<vx_uint16>(i); break;
                    case VX_TOKEN_INT_32:
                    case VX_TOKEN_UINT_32: value.i32 = i; break;
                    case VX_TOKEN_FIXED: value.u32 = static_cast<vx_uint32>(i) << 16; break;
                    case VX_TOKEN_FLOAT: value.f = static_cast<float>(i); break;
                    default: result = VX_ERROR_FAILED;
                    }
                    break;
                }
                case VX_LEX_REAL:
                    if (type == VX_TOKEN_FIXED)
                        value.x = VxFixedFromReal(lexer->value.real);
                    else if (type == VX_TOKEN_FLOAT)
                        value.f = lexer->value.real;
                    else
                        result = VX_ERROR_FAILED;
                    break;
                case VX_LEX_KEYWORD_TRUE:
                case VX_LEX_KEYWORD_FALSE:
                    if (type == VX_TOKEN_BOOLEAN)
                        value.b = kind == VX_LEX_KEYWORD_TRUE;
                    else
                        result = VX_ERROR_FAILED;
                    break;
                default: result = VX_ERROR_FAILED;
                }
                if (result != VX_OK) lexer->error(lexer, "invalid token type");
                lexer->advance(lexer);
            }
        }
        // Only a complete, non-raw definition is checked for trailing lexemes; the rest of a raw
        // line was never lexed.
        if (result == VX_OK && !*raw && lexer->current != VX_LEX_END) lexer->error(lexer, "garbage after definition");
    }
    VxLexerFree(lexer);
    // Outputs are written only on success, so a failed line leaves the caller's token and value as
    // they were.
    if (result == VX_OK) {
        *ptoken = token;
        *pvalue = value;
    }
    return result;
}

vx_error VxSystemConfigBegin()
{
    // Calling begin again first drops the previous store and its hook.
    VxSystemConfigEnd();
    // The store is allocated under the current resource anchor.
    g_store = VxAssociativeArrayAllocate(VxResAnchorQuery());
    if (!g_store) {
        VxFailure("System config associative array allocate failed.\n");
        return VX_ERROR_FAILED;
    }
    // Defaults go in first so that every later source can replace them.
    VxSystemConfigSetString(VX_TOKEN_VXENGINE_PATH_STR, VX_SYSCONFIG_DEFAULT_PATH);
    VxSystemConfigSetString(VX_TOKEN_DEFAULT_DEVICE_STR, VX_SYSCONFIG_DEFAULT_DEVICE);
    // Errors from these reads do not stop begin; whatever each read has stored stays.
    ReadEnvironment();
    ReadIni();
    ReadRegistry();
    // The hook is installed last, once the path entry holds its final value.
    VxStdFileSearchPathSet(SearchPath);
    return VX_OK;
}

void VxSystemConfigEnd()
{
    if (!g_store) return;
    // The hook is removed first so that no file search reads the store while it is being freed.
    VxStdFileSearchPathSet(nullptr);
    VxAssociativeArrayFree(g_store);
    g_store = nullptr;
}

vx_error VxSystemConfigSetString(vx_token token, const char* text)
{
    vx_value v{};
    v.s = text;
    return VxSystemConfigSet(token, v);
}

vx_error VxSystemConfigQueryString(vx_token token, char* buffer, vx_uint32 size)
{
    vx_value v{};
    vx_error r = VxSystemConfigQuery(token, &v);
    // With no buffer, only the query's result is returned.
    if (!buffer || size == 0) return r;
    buffer[0] = 0;
    if (r == VX_OK && v.s) {
        // size - 1 characters at most, so the result is always terminated.
        std::size_t len = strnlen(v.s, size - 1);
        std::memcpy(buffer, v.s, len);
        buffer[len] = 0;
    }
    return r;
}

vx_error VxSystemConfigSet(vx_token token, vx_value value)
{
    // Set before begin returns NOT_BEGUN, while a query before begin returns FAILED.
    if (!g_store) return VX_ERROR_NOT_BEGUN;
    return VxAssociativeArraySet(g_store, token, value);
}

vx_error VxSystemConfigQuery(vx_token token, vx_value* pvalue)
{
    if (!g_store) return VX_ERROR_FAILED;
    return VxAssociativeArrayQuery(g_store, token, pvalue);
}

vx_error VxSystemConfigSave(vx_token kind, const char* first, const void* second)
{
    if (kind != VX_TOKEN_REGISTRY_STR && kind != VX_TOKEN_INI_STR) {
        VxFailure("Invalid system config load token. Must be REGISTRY or INI");
        return VX_ERROR_FAILED;
    }
    if (!g_store) return VX_ERROR_FAILED;
    // Builds a double-null list in store order, one EntryText line per entry.
    std::string lines;
    for (vx_int32 i = 0; i < g_store->count; ++i) {
        std::string line = EntryText(g_store->pairs[i]);
        if (line.empty()) continue;
        lines += line;
        lines += '\0';
    }
    lines += '\0';
    // Uses the same limit as a section read.
    if (lines.size() > kSectionSize - 1) return VX_ERROR_FAILED;

    if (kind == VX_TOKEN_INI_STR) {
        const char* section = static_cast<const char*>(second);
        // WritePrivateProfileSectionA replaces every key of the section with these lines.
        return win32::WritePrivateProfileSectionA(section, lines.c_str(), first) ? VX_OK : VX_ERROR_FAILED;
    }
    // When second is given, it holds the root HKEY.
    auto root = second ? static_cast<win32::HKEY>(const_cast<void*>(second)) : win32::HKEY_LOCAL_MACHINE;
    win32::HKEY key = nullptr;
    // Creates the key, or opens it when it already exists.
    if (win32::RegCreateKeyExA(root, first, 0, nullptr, 0, win32::KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        win32::ERROR_SUCCESS)
        return VX_ERROR_FAILED;
    for (const char* line = lines.c_str(); *line; line += std::strlen(line) + 1) {
        // Splits at the first "=" or ":". String entries keep their quotes in the stored value,
        // which ReadRegistry reads back as a quoted string. A bare name becomes an empty REG_NONE
        // value, which is read back as a bare name.
        const char* split = std::strpbrk(line, "=:");
        if (split) {
            std::string name(line, split);
            const char* data = split + 1;
            win32::RegSetValueExA(key, name.c_str(), 0, win32::REG_SZ, reinterpret_cast<const win32::BYTE*>(data),
                                  static_cast<win32::DWORD>(std::strlen(data) + 1));
        } else {
            win32::RegSetValueExA(key, line, 0, win32::REG_NONE, nullptr, 0);
        }
    }
    win32::RegCloseKey(key);
    return VX_OK;
}
