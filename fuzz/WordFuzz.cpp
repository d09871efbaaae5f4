// Words and word lists read from a stream. The first input byte chooses
// the delimiter ('"' when even, '\'' when odd); the rest is the stream.
// Words are read one by one to the end, each written out and read back
// (every word must come back the same, whatever it holds), and the
// stream is read again as a list up to the terminator "END".
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/base/Word.h"

namespace {

void RoundTrip(const Word& word)
{
    std::ostringstream out;
    out << word << " END";
    std::istringstream back(out.str());
    Word again("untouched");
    again.Delimiter = word.Delimiter;
    Word after;
    if (!(back >> again) || again != word) fuzz::Broken("a written word reads back otherwise");
    if (!(back >> after) || after != Word("END")) fuzz::Broken("a written word takes what follows it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const char delimiter = (in.Byte() & 1) ? '\'' : '"';
    const std::string text = in.Rest();

    std::istringstream words(text);
    for (std::size_t n = 0;; ++n) {
        if (n > text.size()) fuzz::Broken("more words than characters");
        Word word;
        word.Delimiter = delimiter;
        if (!(words >> word)) break;
        RoundTrip(word);
    }

    std::istringstream stream(text);
    Word terminator("END");
    LList<Word*>* list = ReadWordsIntoList(stream, terminator);
    if (list->GetSize() > text.size()) fuzz::Broken("more words than characters");
    for (LCell<Word*>* cell = list->GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
        RoundTrip(*cell->GetItem());
        delete cell->GetItem();
    }
    delete list;
    return 0;
}
