// The engine's lexer and the number, vector and matrix parsers built on
// it. The first input byte chooses the run:
//   bits 0-2  what reads the tokens: 0 plain tokens (with the error skip
//             on every error token), 1 integers, 2 fixed, 3 floats,
//             4 fixed vectors, 5 float vectors, 6 fixed matrices, 7 float
//             matrices;
//   bit 3     the text comes from a file instead of a string;
//   bit 4     '#' starts a comment.
// The second byte gives the vector length (bits 0-2, 0 to 7) and the matrix
// shape (columns 1 + bits 0-1, rows 1 + bits 2-3). The rest is the text; a
// string source ends at its first NUL, a file source does not. Each parser
// is called until the text ends.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/token/VxLexer.h"
#include "fuzz/FuzzSupport.h"

namespace {

const vx_lexer_keyword kKeywords[] = {{"true", VX_LEX_KEYWORD_TRUE}, {"false", VX_LEX_KEYWORD_FALSE}};

void CountError(vx_lexer* lexer, const char* message)
{
    // Messages are texts; reading them all through shows one that is not.
    *static_cast<std::size_t*>(lexer->user) += std::strlen(message);
}

// Results go to blocks of exactly the size asked for.
template <typename T>
struct Exact {
    explicit Exact(std::size_t n) : p(new T[n]) {}
    ~Exact() { delete[] p; }
    Exact(const Exact&) = delete;
    Exact& operator=(const Exact&) = delete;
    T* p;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ScratchFolder("lexer");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const std::uint8_t how = in.Byte();
    const std::uint8_t shape = in.Byte();
    const int parser = how & 7;
    const bool fromFile = how & 8;

    vx_lexer* lexer = VxLexerAllocate(kKeywords, 2);
    if (!lexer) fuzz::Broken("no lexer");
    std::size_t errorText = 0;
    lexer->user = &errorText;
    VxLexerErrorSet(lexer, CountError);
    if (how & 16) VxLexerCommentSet(lexer, '#');

    // A string source reads its text in place: it must outlive the lexer.
    const std::string rest = in.Rest();
    auto* text = new char[rest.size() + 1];
    std::memcpy(text, rest.c_str(), rest.size() + 1);
    vx_error pushed;
    if (fromFile) {
        const std::string path = fuzz::ScratchPath("lexer-input.txt");
        fuzz::WriteFile(path, in.RestData(), in.RestSize());
        pushed = VxLexerPushFile(lexer, path.c_str());
    } else {
        pushed = VxLexerPushString(lexer, text, "input");
    }
    if (pushed != VX_OK) fuzz::Broken("cannot push the source");
    VxLexerAdvance(lexer);

    const vx_int32 length = shape & 7;
    const vx_int32 columns = 1 + (shape & 3);
    const vx_int32 rows = 1 + ((shape >> 2) & 3);
    char position[32];
    // Every call below reads at least one token, so the text runs out;
    // the count only guards against one that does not.
    for (std::size_t calls = 0; lexer->current != VX_LEX_END; ++calls) {
        if (calls > 4 * size + 16) fuzz::Broken("the parsers stopped reading");
        switch (parser) {
        case 0:
            if (lexer->current == VX_LEX_ERROR) {
                VxLexerTokenError(lexer, VX_LEX_IDENTIFIER);
            } else {
                if (lexer->current == VX_LEX_IDENTIFIER || lexer->current == VX_LEX_STRING)
                    errorText += std::strlen(lexer->value.string);
                VxLexerAdvance(lexer);
            }
            break;
        case 1: VxParseInteger(lexer); break;
        case 2: VxParseFixed(lexer); break;
        case 3: VxParseFloat(lexer); break;
        case 4: {
            Exact<vx_int32> v(static_cast<std::size_t>(length));
            const vx_int32 n = VxParseVectorFixed(lexer, v.p, length);
            if (n < 0 || n > length + 1) fuzz::Broken("vector count out of range");
            break;
        }
        case 5: {
            Exact<float> v(static_cast<std::size_t>(length));
            const vx_int32 n = VxParseVectorFloat(lexer, v.p, length);
            if (n < 0 || n > length + 1) fuzz::Broken("vector count out of range");
            break;
        }
        case 6: {
            Exact<vx_int32> m(static_cast<std::size_t>(columns * rows));
            const vx_int32 n = VxParseMatrixFixed(lexer, m.p, columns, rows);
            if (n < 0 || n > rows) fuzz::Broken("matrix rows out of range");
            break;
        }
        default: {
            Exact<float> m(static_cast<std::size_t>(columns * rows));
            const vx_int32 n = VxParseMatrixFloat(lexer, m.p, columns, rows);
            if (n < 0 || n > rows) fuzz::Broken("matrix rows out of range");
            break;
        }
        }
        VxLexerPosition(lexer, position, sizeof position);
    }
    VxLexerFree(lexer);
    delete[] text;
    return 0;
}
