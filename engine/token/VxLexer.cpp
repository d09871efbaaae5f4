/*
 * Tokenises characters read from a stack of input sources and parses numbers, vectors and matrices
 * from the tokens. Advance is installed as lexer->advance. It pulls characters through each
 * source's getchr, pops ended sources to resume the outer one, and leaves the token's kind in
 * current and its value in value. Text values point into the shared lexer->text buffer, which the
 * next token overwrites. Bad input becomes a VX_LEX_ERROR token whose message reaches the error
 * callback only through VxLexerTokenError. The number parsers instead report directly and skip the
 * bad token. A caller allocates a lexer, pushes a source, advances once to load the first token,
 * and then parses. Freeing the lexer pops any sources still open.
 */
#include "engine/token/VxLexer.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/VxResource.h"
#include "engine/core/VxStdLib.h"

namespace {

// The default callback discards messages, so errors stay silent until VxLexerErrorSet installs a
// callback.
void SilentError(vx_lexer*, const char*) {}

int StringGetChar(vx_lexer_source* source)
{
    // Returns -1 at the terminating NUL or when there is no string. The unsigned cast keeps a byte
    // above 127 from looking like the end.
    if (!source->string || !*source->string) return -1;
    return static_cast<unsigned char>(*source->string++);
}

int FileGetChar(vx_lexer_source* source)
{
    int c = VxFileGetChar(source->file);
    // Folds any negative result into -1, the single end marker that Advance tests.
    return c < 0 ? -1 : c;
}

bool IsIdentStart(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

bool IsIdentChar(int c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// Hex letters, x and the dot are accepted so that one scan collects hexadecimal and real texts.
// For example, "12abc" is collected whole and then refused by ConvertInteger.
bool IsNumberChar(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'x' || c == 'X' ||
           c == '.';
}

bool IsDigitIn(int c, int base)
{
    // Letters count only in base 16, and in base 8 the digits 8 and 9 fail, so "09" is refused.
    if (c >= '0' && c <= '9') return c - '0' < base;
    if (base == 16) return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    return false;
}

// Assumes c has already passed IsDigitIn.
int DigitValue(int c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

void Next(vx_lexer_source* source) { source->current = source->getchr(source); }

// Integers: "0x" hexadecimal, a leading "0" octal, else decimal; wider
// values keep their low 32 bits. The whole text must be digits of the base.
bool ConvertInteger(const char* text, vx_int32* out)
{
    int base = 10;
    const char* p = text;
    // "0x1F" gives 31, while "0x" with no digits is refused.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
        if (!*p) return false;
    } else if (p[0] == '0' && p[1]) {
        base = 8;
        ++p;
    }
    vx_uint32 value = 0;
    for (; *p; ++p) {
        if (!IsDigitIn(static_cast<unsigned char>(*p), base)) return false;
        // Unsigned arithmetic wraps instead of overflowing, so "4294967297" gives 1.
        value = value * static_cast<vx_uint32>(base) + static_cast<vx_uint32>(DigitValue(*p));
    }
    *out = static_cast<vx_int32>(value);
    return true;
}

// Reals: digits "." digits with an optional exponent "e" digits. The text
// is checked before conversion so that hexadecimal floats and the like are
// refused rather than read.
bool ConvertReal(const char* text, float* out)
{
    const char* p = text;
    int digits = 0;
    while (*p >= '0' && *p <= '9')
        ++p, ++digits;
    if (*p != '.') return false;
    ++p;
    // Digits on both sides of the dot add to the count, so "5." passes but "." alone does not.
    while (*p >= '0' && *p <= '9')
        ++p, ++digits;
    if (!digits) return false;
    // The exponent carries no sign, since IsNumberChar never collects '+' or '-'. "1.5e3" passes
    // and "1.5e" fails.
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (!(*p >= '0' && *p <= '9')) return false;
        while (*p >= '0' && *p <= '9')
            ++p;
    }
    // Anything left over, such as the second dot of "1.2.3", refuses the text.
    if (*p) return false;
    double d = VxStrToD(text, nullptr);
    // Infinite values and values beyond the limit are refused rather than cast.
    if (!std::isfinite(d) || std::fabs(d) > 3.4028234663852886e38) return false;
    *out = static_cast<float>(d);
    return true;
}

void SetError(vx_lexer* lexer, const char* message)
{
    // The message is a literal; VxLexerTokenError later passes it to the callback.
    lexer->current = VX_LEX_ERROR;
    lexer->value.string = message;
}

void Advance(vx_lexer* lexer)
{
    // Loops over skippable input (ended sources, comments, newlines and spaces) and returns as
    // soon as one token is set.
    for (;;) {
        vx_lexer_source* s = lexer->source;
        if (!s) {
            lexer->current = VX_LEX_END;
            return;
        }
        int c = s->current;
        // An ended source is popped. Reading resumes at the outer source's current character,
        // which stayed loaded while it was covered.
        if (c < 0) {
            VxLexerPop(lexer);
            continue;
        }
        // The comment runs up to the newline, which is left for the next pass so that the line
        // count still rises.
        if (lexer->comment && c == lexer->comment) {
            while (s->current >= 0 && s->current != '\n')
                Next(s);
            continue;
        }
        if (c == '\n') {
            ++s->line;
            Next(s);
            continue;
        }
        // Character code 26 is skipped the same as whitespace.
        if (c == 26 || VxIsSpace(c)) {
            Next(s);
            continue;
        }

        char* text = lexer->text;
        int n = 0;
        if (IsIdentStart(c)) {
            while (s->current >= 0 && IsIdentChar(s->current)) {
                // Characters past VX_LEX_TEXT_MAX are consumed but dropped, so a long identifier
                // is cut without an error, unlike a long number.
                if (n < VX_LEX_TEXT_MAX) text[n++] = static_cast<char>(s->current);
                Next(s);
            }
            text[n] = 0;
            // A keyword needs an exact first character, with the rest compared case-insensitively.
            // The first matching entry wins, and value.string still holds the text.
            for (vx_int32 i = 0; i < lexer->nkeywords; ++i) {
                const char* k = lexer->keywords[i].name;
                if (k && k[0] == text[0] && VxStrICmp(k, text) == 0) {
                    lexer->current = lexer->keywords[i].kind;
                    lexer->value.string = text;
                    return;
                }
            }
            lexer->current = VX_LEX_IDENTIFIER;
            // This points into lexer->text, so a caller must copy it before the next advance.
            lexer->value.string = text;
            return;
        }
        if (c >= '0' && c <= '9') {
            bool real = false;
            bool cut = false;
            while (s->current >= 0 && IsNumberChar(s->current)) {
                // A dot anywhere makes the text a real, so "1.5e3" is a real and "0x10" an
                // integer.
                if (s->current == '.') real = true;
                if (n < VX_LEX_TEXT_MAX)
                    text[n++] = static_cast<char>(s->current);
                else
                    cut = true;
                Next(s);
            }
            text[n] = 0;
            // An overlong number is an error rather than cut, since cutting would change its
            // value.
            if (cut) {
                SetError(lexer, "Invalid number");
            } else if (real) {
                float f = 0;
                if (ConvertReal(text, &f)) {
                    lexer->current = VX_LEX_REAL;
                    lexer->value.real = f;
                } else {
                    SetError(lexer, "Invalid number");
                }
            } else {
                vx_int32 i = 0;
                if (ConvertInteger(text, &i)) {
                    lexer->current = VX_LEX_INTEGER;
                    lexer->value.integer = i;
                } else {
                    SetError(lexer, "Invalid number");
                }
            }
            return;
        }
        if (c == '"') {
            Next(s);
            // A string ends at the closing quote. Reaching a newline or the end first gives an
            // error, and the newline stays to be counted.
            while (s->current >= 0 && s->current != '"' && s->current != '\n') {
                // Characters beyond the longest kept text are read and dropped.
                if (n < VX_LEX_TEXT_MAX) text[n++] = static_cast<char>(s->current);
                Next(s);
            }
            text[n] = 0;
            if (s->current == '"') {
                Next(s);
                lexer->current = VX_LEX_STRING;
                lexer->value.string = text;
            } else {
                SetError(lexer, "Unterminated string");
            }
            return;
        }
        // The character is consumed before the check, so an unexpected character is not met again.
        Next(s);
        // A printable ASCII character is its own kind; ',' gives kind 44 with value 44.
        if (c < 128 && VxIsPrint(c)) {
            lexer->current = c;
            lexer->value.integer = c;
        } else {
            SetError(lexer, "Unexpected character");
        }
        return;
    }
}

// The new source becomes the innermost one; its line count starts at 1 and its first character is
// loaded so that Advance finds current valid.
vx_error Push(vx_lexer* lexer, vx_lexer_source* source)
{
    source->next = lexer->source;
    source->line = 1;
    lexer->source = source;
    source->current = source->getchr(source);
    return VX_OK;
}

// Goes through lexer->error, which VxLexerErrorSet keeps from being null.
void Report(vx_lexer* lexer, const char* message) { lexer->error(lexer, message); }

// Truncated towards zero and held to the 32-bit range rather than
// overflowing; a value that is not a number gives 0.
vx_int32 TruncateToInt32(double v)
{
    // The negated test lets NaN in: NaN gives 0 and values at or below the lower bound give
    // INT32_MIN. For example, 3e9 gives INT32_MAX and -2.7 gives -2.
    if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<vx_int32>(v);
}

// Reads the optional "+" and "-"; returns -1 for a negative number.
int Sign(vx_lexer* lexer)
{
    // "+-5" gives -1, but only one '+' and one '-' are taken.
    if (lexer->current == '+') lexer->advance(lexer);
    if (lexer->current == '-') {
        lexer->advance(lexer);
        return -1;
    }
    return 1;
}

template <typename T, typename Parse>
vx_int32 ParseVector(vx_lexer* lexer, T* values, vx_int32 max, Parse parse)
{
    if (lexer->current != '[') {
        VxLexerTokenError(lexer, '[');
        // VxLexerTokenError skips to the next '[' or the end; parsing goes on only if it found
        // '['.
        if (lexer->current != '[') return 0;
    }
    lexer->advance(lexer);
    vx_int32 n = 0;
    // An empty "[]" returns 0 without writing values.
    if (lexer->current == ']') {
        lexer->advance(lexer);
        return 0;
    }
    // Stops after max values or at the first value not followed by ','.
    while (n < max) {
        values[n++] = parse(lexer);
        if (lexer->current != ',') break;
        lexer->advance(lexer);
    }
    if (lexer->current == ']' && max >= 1) {
        lexer->advance(lexer);
        return n;
    }
    VxLexerTokenError(lexer, ']');
    if (lexer->current == ']') lexer->advance(lexer);
    // With max 3, "[1,2,3,4]" reads three values, reports, skips the 4 and returns 4. "[1 2]"
    // reports, skips the 2 and returns 1.
    return (n >= max) ? max + 1 : n;
}

template <typename T, typename Parse>
vx_int32 ParseMatrix(vx_lexer* lexer, T* matrix, vx_int32 columns, vx_int32 rows, Parse parse)
{
    if (lexer->current != '[') {
        VxLexerTokenError(lexer, '[');
        if (lexer->current != '[') return 0;
    }
    lexer->advance(lexer);
    vx_int32 r = 0;
    // Stops after the given number of rows or when the next token is not '['.
    while (r < rows && lexer->current == '[') {
        // Row r starts at offset r*columns, computed in size_t. The row's own count is ignored, so
        // a short row still counts and leaves its tail unwritten.
        ParseVector(lexer, matrix + static_cast<std::size_t>(r) * static_cast<std::size_t>(columns), columns, parse);
        ++r;
        if (lexer->current != ',') break;
        lexer->advance(lexer);
    }
    if (lexer->current == ']') {
        lexer->advance(lexer);
    } else {
        VxLexerTokenError(lexer, ']');
        if (lexer->current == ']') lexer->advance(lexer);
    }
    return r;
}

}  // namespace

// This is 16.16 fixed point: 1.5 gives 98304 and -0.75 gives -49152, while out-of-range values
// saturate.
vx_int32 VxFixedFromReal(double real) { return TruncateToInt32(real * 65536.0); }

vx_lexer* VxLexerAllocate(const vx_lexer_keyword* keywords, vx_int32 count)
{
    // The lexer is a block under the current anchor, and the text buffer and sources are allocated
    // as its children.
    auto* lexer = static_cast<vx_lexer*>(VxResAllocate(VxResAnchorQuery(), sizeof(vx_lexer), VX_RES_CLASS_LEXER));
    if (!lexer) return nullptr;
    lexer->text = static_cast<char*>(VxResAllocate(lexer, VX_LEX_TEXT_MAX + 1, VX_RES_CLASS_STRING));
    if (!lexer->text) {
        VxResFree(lexer);
        return nullptr;
    }
    lexer->keywords = keywords;
    // A null table means no keywords, whatever count is given.
    lexer->nkeywords = keywords ? count : 0;
    lexer->advance = Advance;
    lexer->error = SilentError;
    // There is no token until a source is pushed and the lexer is advanced.
    lexer->current = VX_LEX_END;
    return lexer;
}

void VxLexerFree(vx_lexer* lexer)
{
    if (!lexer) return;
    // Pops every source, closing their files, before freeing the lexer block.
    while (VxLexerPop(lexer)) {}
    VxResFree(lexer);
}

vx_uint8 VxLexerCommentSet(vx_lexer* lexer, vx_uint8 character)
{
    vx_uint8 old = lexer->comment;
    lexer->comment = character;
    return old;
}

vx_lexer_error_cbfn VxLexerErrorSet(vx_lexer* lexer, vx_lexer_error_cbfn callback)
{
    vx_lexer_error_cbfn old = lexer->error;
    lexer->error = callback ? callback : SilentError;
    // The internal default is never handed out: null stands for it both ways, so passing back the
    // returned value restores the previous callback.
    return old == SilentError ? nullptr : old;
}

// Ignores its arguments and always returns 0.
vx_uint32 VxLexerDumpSet(vx_lexer*, void*, void*) { return 0; }

vx_error VxLexerPushFile(vx_lexer* lexer, const char* name)
{
    int mode = VX_FILE_MODE_TEXT;
    vx_file* file = VxFileOpenRead(name, 0, nullptr, &mode);
    if (!file) return VX_ERROR_FAILED;
    // The source is a child of the lexer; the file is attached to it with VxResAdd and the name is
    // duplicated under it.
    auto* source = static_cast<vx_lexer_source*>(VxResAllocate(lexer, sizeof(vx_lexer_source), VX_RES_CLASS_LEXER));
    if (!source) {
        VxFileClose(file);
        return VX_ERROR_OUT_OF_MEMORY;
    }
    VxResAdd(source, file);
    source->file = file;
    source->name = VxResStrDup(source, name);
    source->getchr = FileGetChar;
    return Push(lexer, source);
}

vx_error VxLexerPushString(vx_lexer* lexer, const char* text, const char* name)
{
    auto* source = static_cast<vx_lexer_source*>(VxResAllocate(lexer, sizeof(vx_lexer_source), VX_RES_CLASS_LEXER));
    if (!source) return VX_ERROR_OUT_OF_MEMORY;
    // The text is kept by pointer, so it must outlive the source.
    source->string = text;
    source->name = name ? VxResStrDup(source, name) : nullptr;
    source->getchr = StringGetChar;
    return Push(lexer, source);
}

vx_lexer_source* VxLexerPop(vx_lexer* lexer)
{
    vx_lexer_source* source = lexer->source;
    if (!source) return nullptr;
    lexer->source = source->next;
    // Closed explicitly so that the file goes even when the FILE class
    // (and its closing callback) is not registered.
    if (source->file) VxFileClose(source->file);
    // The returned pointer is already freed; it only signals that a source was removed, which is
    // what VxLexerFree loops on.
    VxResFree(source);
    return source;
}

void VxLexerAdvance(vx_lexer* lexer) { lexer->advance(lexer); }

void VxLexerTokenError(vx_lexer* lexer, vx_int32 expected)
{
    char message[VX_LEX_TEXT_MAX + 32];
    // An error token reports its own message instead of the expectation.
    if (lexer->current == VX_LEX_ERROR) {
        Report(lexer, lexer->value.string);
    } else {
        switch (expected) {
        case VX_LEX_END: VxStrCpy(message, "expected end of file"); break;
        case VX_LEX_ERROR: VxStrCpy(message, "expected an error"); break;
        case VX_LEX_IDENTIFIER: VxStrCpy(message, "expected an identifier"); break;
        case VX_LEX_STRING: VxStrCpy(message, "expected a string"); break;
        case VX_LEX_INTEGER: VxStrCpy(message, "expected an integer"); break;
        case VX_LEX_REAL: VxStrCpy(message, "expected a real number"); break;
        default:
            // Remaining codes 1 to 127 are character kinds, and the printable ones are quoted.
            if (expected > 0 && expected < 128) {
                if (VxIsPrint(expected))
                    VxSprintfN(message, sizeof message, "expected '%c'", expected);
                else
                    VxSprintfN(message, sizeof message, "expected unknown token %d", expected);
            } else {
                // Any other code is looked up in the keyword table by kind, taking the first
                // match.
                const char* keyword = nullptr;
                for (vx_int32 i = 0; i < lexer->nkeywords && !keyword; ++i)
                    if (lexer->keywords[i].kind == expected) keyword = lexer->keywords[i].name;
                if (keyword)
                    VxSprintfN(message, sizeof message, "expected '%s'", keyword);
                else
                    VxSprintfN(message, sizeof message, "expected unknown keyword %d", expected);
            }
        }
        Report(lexer, message);
    }
    // Tokens are then skipped until the expected kind appears or input ends, so a missing token
    // consumes all input to the end.
    while (lexer->current != expected && lexer->current != VX_LEX_END)
        lexer->advance(lexer);
}

void VxLexerPosition(vx_lexer* lexer, char* buffer, vx_uint32 size)
{
    if (!buffer || !size) return;
    if (!lexer->source || !lexer->source->name) {
        buffer[0] = 0;
        return;
    }
    // For example, "config.txt:12 " with its trailing space.
    VxSprintfN(buffer, size, "%s:%d ", lexer->source->name, lexer->source->line);
}

vx_int32 VxParseFixed(vx_lexer* lexer)
{
    int sign = Sign(lexer);
    vx_int32 v;
    if (lexer->current == VX_LEX_INTEGER)
        v = static_cast<vx_int32>(static_cast<vx_uint32>(lexer->value.integer) << 16);
    else if (lexer->current == VX_LEX_REAL)
        v = VxFixedFromReal(lexer->value.real);
    else {
        // Reports and consumes the offending token, then returns 0.
        Report(lexer, "expecting a fixed");
        lexer->advance(lexer);
        return 0;
    }
    lexer->advance(lexer);
    // Multiplying by the sign as unsigned negates with wraparound instead of signed overflow.
    return static_cast<vx_int32>(static_cast<vx_uint32>(v) * static_cast<vx_uint32>(sign));
}

float VxParseFloat(vx_lexer* lexer)
{
    int sign = Sign(lexer);
    float v;
    if (lexer->current == VX_LEX_INTEGER)
        v = static_cast<float>(lexer->value.integer);
    else if (lexer->current == VX_LEX_REAL)
        v = lexer->value.real;
    else {
        Report(lexer, "expecting a float");
        lexer->advance(lexer);
        return 0;
    }
    lexer->advance(lexer);
    // The integer is converted to float before the sign is applied.
    return v * static_cast<float>(sign);
}

vx_int32 VxParseInteger(vx_lexer* lexer)
{
    int sign = Sign(lexer);
    vx_int32 v;
    if (lexer->current == VX_LEX_INTEGER)
        v = static_cast<vx_int32>(static_cast<vx_uint32>(lexer->value.integer) * static_cast<vx_uint32>(sign));
    else if (lexer->current == VX_LEX_REAL)
        // The sign goes on first, so the held range is the signed one.
        v = TruncateToInt32(static_cast<double>(lexer->value.real) * sign);
    else {
        Report(lexer, "expecting an integer");
        lexer->advance(lexer);
        return 0;
    }
    lexer->advance(lexer);
    return v;
}

vx_int32 VxParseVectorFixed(vx_lexer* lexer, vx_int32* values, vx_int32 max)
{
    return ParseVector(lexer, values, max, VxParseFixed);
}

vx_int32 VxParseVectorFloat(vx_lexer* lexer, float* values, vx_int32 max)
{
    return ParseVector(lexer, values, max, VxParseFloat);
}

vx_int32 VxParseMatrixFixed(vx_lexer* lexer, vx_int32* matrix, vx_int32 columns, vx_int32 rows)
{
    return ParseMatrix(lexer, matrix, columns, rows, VxParseFixed);
}

vx_int32 VxParseMatrixFloat(vx_lexer* lexer, float* matrix, vx_int32 columns, vx_int32 rows)
{
    return ParseMatrix(lexer, matrix, columns, rows, VxParseFloat);
}
