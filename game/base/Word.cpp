#include "game/base/Word.h"

#include <cstring>
#include <istream>
#include <ostream>
#include <string>

namespace {

const char NullText[] = "<NULL>";

char* CopyText(const char* text)
{
    if (text == nullptr) return nullptr;
    std::size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

char* CopyText(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

Word::Word(const char* text) : Data(CopyText(text)) {}

Word::Word(int) : Data(CopyText("")) {}

Word::Word(const Word& other) : Delimiter(other.Delimiter), Data(CopyText(other.Data)) {}

Word::~Word() { DeleteData(); }

Word& Word::operator=(const Word& other)
{
    if (this != &other) ChangeDataInto(CopyText(other.Data));
    return *this;
}

void Word::DeleteData()
{
    delete[] Data;
    Data = nullptr;
}

void Word::ChangeDataInto(char* text)
{
    if (text == Data) return;
    delete[] Data;
    Data = text;
}

bool Word::operator==(const Word& other) const
{
    if (Data == nullptr || other.Data == nullptr) return Data == other.Data;
    return std::strcmp(Data, other.Data) == 0;
}

Word Word::operator+(const Word& other) const
{
    Word sum;
    sum.Delimiter = Delimiter;
    if (Data == nullptr && other.Data == nullptr) return sum;
    std::string text = Data != nullptr ? Data : "";
    if (other.Data != nullptr) text += other.Data;
    sum.ChangeDataInto(CopyText(text));
    return sum;
}

bool Word::IsAWhiteSpace(int character) { return character == 9 || character == 10 || character == 32; }

bool Word::ParseOut(std::istream& in)
{
    using Traits = std::istream::traits_type;
    while (IsAWhiteSpace(in.peek()))
        in.get();
    int next = in.peek();
    if (next == Traits::eof()) {
        in.setstate(std::ios::failbit);
        return false;
    }

    std::string text;
    bool complete = true;
    if (next == static_cast<unsigned char>(Delimiter)) {
        in.get();
        complete = false;
        for (int c = in.get(); c != Traits::eof(); c = in.get()) {
            if (c == static_cast<unsigned char>(Delimiter)) {
                complete = true;
                break;
            }
            text += static_cast<char>(c);
        }
    } else {
        for (int c = in.peek(); c != Traits::eof() && !IsAWhiteSpace(c); c = in.peek())
            text += static_cast<char>(in.get());
    }
    ChangeDataInto(CopyText(text));
    if (!complete) in.setstate(std::ios::failbit);
    return complete;
}

std::istream& operator>>(std::istream& in, Word& word)
{
    word.ParseOut(in);
    if (!word.IsNull() && std::strcmp(word, NullText) == 0) word.DeleteData();
    return in;
}

std::ostream& operator<<(std::ostream& out, const Word& word)
{
    const char* text = word.IsNull() ? NullText : static_cast<const char*>(word);
    return out << word.Delimiter << text << word.Delimiter;
}

LList<Word*>* ReadWordsIntoList(std::istream& in, const Word& terminator)
{
    auto* list = new LList<Word*>;
    for (;;) {
        Word word;
        if (!(in >> word) || word == terminator) break;
        list->AddAtTail(new Word(word));
    }
    return list;
}
