// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// A small tokenizer over a stack of input sources (files and strings),
// with caller-supplied keywords, a one-character comment marker and an
// error callback, and the number, vector and matrix parsers built on it.
// The configuration reader, the token-value text parser and the text
// datafile reader share it.
#pragma once

#include "engine/core/VxFile.h"
#include "engine/core/VxTypes.h"

// Token kinds. A printable punctuation character is its own kind (its
// character code); keywords have the kinds their table gives.
enum : vx_int32 {
    VX_LEX_END = 0,
    VX_LEX_ERROR = 1,       // value: the message
    VX_LEX_IDENTIFIER = 2,  // value: the text
    VX_LEX_STRING = 3,      // value: the text
    VX_LEX_INTEGER = 4,     // value: integer
    VX_LEX_REAL = 5,        // value: real
};

// The keyword kinds the engine's own tables use.
constexpr vx_int32 VX_LEX_KEYWORD_FALSE = 128;
constexpr vx_int32 VX_LEX_KEYWORD_TRUE = 129;

// Longest identifier, number or string text kept (longer ones are cut).
constexpr vx_int32 VX_LEX_TEXT_MAX = 255;

struct vx_lexer_keyword {
    const char* name;
    vx_int32 kind;
};

struct vx_lexer_source;
using vx_lexer_getchar_fn = int (*)(vx_lexer_source* source);

// An input source: a child block of the lexer. A file source owns its
// file, so popping it closes the file.
struct vx_lexer_source {
    vx_lexer_source* next;  // the outer source
    const char* name;       // may be null
    vx_int32 line;          // from 1
    int current;            // the current character; -1 at the end
    vx_lexer_getchar_fn getchr;
    vx_file* file;
    const char* string;  // the read position of a string source
};

struct vx_lexer;
using vx_lexer_error_cbfn = void (*)(vx_lexer* lexer, const char* message);

struct vx_lexer {
    vx_lexer_source* source;
    vx_int32 current;  // the current token's kind
    union {
        const char* string;
        vx_int32 integer;
        float real;
    } value;
    const vx_lexer_keyword* keywords;
    vx_int32 nkeywords;
    vx_uint8 comment;
    void (*advance)(vx_lexer* lexer);
    char* text;  // VX_LEX_TEXT_MAX + 1 characters
    vx_lexer_error_cbfn error;
    void* user;  // free for the caller's error callback
};

// A new lexer with no source (a block of class LEXER under the anchor);
// null when memory runs out. The keyword table is not copied.
vx_lexer* VxLexerAllocate(const vx_lexer_keyword* keywords, vx_int32 count);
void VxLexerFree(vx_lexer* lexer);
// Returns the old comment character (0 = none).
vx_uint8 VxLexerCommentSet(vx_lexer* lexer, vx_uint8 character);
// Null restores the default (silent) callback. Returns the previous
// callback, or null when that was the default.
vx_lexer_error_cbfn VxLexerErrorSet(vx_lexer* lexer, vx_lexer_error_cbfn callback);
vx_uint32 VxLexerDumpSet(vx_lexer* lexer, void* callback, void* arg);  // returns 0
// Opens the file in text mode and pushes it; reads its first character.
// 0x1002 when it cannot be opened, 0x1003 when memory runs out.
vx_error VxLexerPushFile(vx_lexer* lexer, const char* name);
// Pushes a string source (the text is not copied); 0x1003 when memory
// runs out.
vx_error VxLexerPushString(vx_lexer* lexer, const char* text, const char* name);
// Removes and frees the current source. The result only tells whether
// there was one (it must not be dereferenced).
vx_lexer_source* VxLexerPop(vx_lexer* lexer);
// Reads the next token into current and value.
void VxLexerAdvance(vx_lexer* lexer);
// Reports that another kind was expected (or the current error token's
// own message), then skips tokens until the expected kind or the end.
void VxLexerTokenError(vx_lexer* lexer, vx_int32 expected);
// "name:line " of the current source, or "" without a named source.
void VxLexerPosition(vx_lexer* lexer, char* buffer, vx_uint32 size);

// An optional "+", an optional "-", then an integer or real number.
// Anything else is reported ("expecting a fixed" ...), skipped, and gives 0.
vx_int32 VxParseFixed(vx_lexer* lexer);
// A real number as 16.16 fixed point (times 65536, truncated), held to the
// range of the 32-bit value.
vx_int32 VxFixedFromReal(double real);
float VxParseFloat(vx_lexer* lexer);
// A real number is truncated and held to the 32-bit range.
vx_int32 VxParseInteger(vx_lexer* lexer);
// "[" up to max numbers separated by "," "]". Returns the count read, or
// max + 1 (after reporting the missing "]") when max values were read
// without reaching "]" or max is below 1.
vx_int32 VxParseVectorFixed(vx_lexer* lexer, vx_int32* values, vx_int32 max);
vx_int32 VxParseVectorFloat(vx_lexer* lexer, float* values, vx_int32 max);
// "[" up to rows row vectors of columns values "]"; returns the rows read.
vx_int32 VxParseMatrixFixed(vx_lexer* lexer, vx_int32* matrix, vx_int32 columns, vx_int32 rows);
vx_int32 VxParseMatrixFloat(vx_lexer* lexer, float* matrix, vx_int32 columns, vx_int32 rows);
