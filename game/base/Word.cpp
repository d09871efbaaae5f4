/*
 * Implements Word's owned text and its stream forms. Text changes after construction go through
 * ChangeDataInto, which frees the old buffer, so each word holds one new[] buffer or none. Writing
 * in operator<< picks one of three forms. Reading goes through ReadOut, which hands the counted
 * form to ReadCounted. operator>> then turns an uncounted "<NULL>" into the null word.
 */
#include "game/base/Word.h"

#include <cctype>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

#include "game/base/QVStrUtil.h"

namespace {

// The marker written for the null word, checked when both writing and reading.
const char NullText[] = "<NULL>";

// Copies with the string's length into a new[] buffer that ChangeDataInto can own.
char* CopyText(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

Word::Word(const char* text) : Data(qv_strdup(text)) {}

Word::Word(int) : Data(qv_strdup("")) {}

// Unlike operator=, the copy constructor also takes the other word's delimiter.
Word::Word(const Word& other) : Delimiter(other.Delimiter), Data(qv_strdup(other.Data)) {}

Word::~Word() { DeleteData(); }

Word& Word::operator=(const Word& other)
{
    if (this != &other) ChangeDataInto(qv_strdup(other.Data));
    return *this;
}

void Word::DeleteData()
{
    delete[] Data;
    Data = nullptr;
}

void Word::ChangeDataInto(char* text)
{
    // Passing back the buffer the word already holds is a no-op, so that buffer is not freed while
    // still in use.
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

// Only tab, line feed and space count. ReadOut does not skip a carriage return, which is why
// WritesBare rejects every isspace character.
bool Word::IsAWhiteSpace(int character) { return character == 9 || character == 10 || character == 32; }

bool Word::WritesBare(const char* text, char delimiter)
{
    // For example, a"b is written bare. "x starts with the delimiter and ab lacks it, so both are
    // rejected here.
    if (text == nullptr || *text == '\0' || *text == delimiter || std::strchr(text, delimiter) == nullptr) return false;
    if (std::strcmp(text, NullText) == 0) return false;
    // Any white space, also what the save's other readers skip before a
    // word (carriage return, vertical tab, form feed), needs the counted
    // form.
    for (const char* c = text; *c != '\0'; ++c)
        if (std::isspace(static_cast<unsigned char>(*c))) return false;
    return true;
}

bool Word::ParseOut(std::istream& in)
{
    bool counted = false;
    return ReadOut(in, &counted);
}

bool Word::ReadOut(std::istream& in, bool* counted)
{
    using Traits = std::istream::traits_type;
    *counted = false;
    // A peek at the end of the stream returns eof, which is not white space, so this loop always
    // stops.
    while (IsAWhiteSpace(in.peek()))
        in.get();
    int next = in.peek();
    if (next == Traits::eof()) {
        in.setstate(std::ios::failbit);
        return false;
    }

    const int delimiter = static_cast<unsigned char>(Delimiter);
    std::string text;
    bool complete = true;
    if (next == delimiter) {
        in.get();
        // Two delimiters and a digit open the counted form: the length in
        // decimal, a colon and that many characters taken as they are. The
        // writer puts white space after every word, so no text written
        // before this form existed holds it (an empty word there is always
        // followed by white space or the end).
        if (in.peek() == delimiter) {
            in.get();
            if (std::isdigit(in.peek())) return ReadCounted(in, counted);
            // Two delimiters not followed by a digit are the empty word written between
            // delimiters, e.g. "" followed by a space.
            ChangeDataInto(CopyText(text));
            return true;
        }
        complete = false;
        // Reads raw characters, blanks and line feeds included, up to the closing delimiter. For
        // example, "a b" gives the text a b.
        for (int c = in.get(); c != Traits::eof(); c = in.get()) {
            if (c == delimiter) {
                complete = true;
                break;
            }
            text += static_cast<char>(c);
        }
    } else {
        // A bare word ends at the first tab, line feed or space, which stays in the stream.
        for (int c = in.peek(); c != Traits::eof() && !IsAWhiteSpace(c); c = in.peek())
            text += static_cast<char>(in.get());
    }
    ChangeDataInto(CopyText(text));
    // An unclosed word keeps what was read but fails the stream.
    if (!complete) in.setstate(std::ios::failbit);
    return complete;
}

bool Word::ReadCounted(std::istream& in, bool* counted)
{
    using Traits = std::istream::traits_type;
    std::size_t length = 0;
    int digits = 0;
    while (std::isdigit(in.peek())) {
        // At most nine digits keep the length below 10^9, so the multiply stays within 32 bits.
        if (++digits > MaxCountDigits) {
            in.setstate(std::ios::failbit);
            return false;
        }
        length = length * 10 + static_cast<std::size_t>(in.get() - '0');
    }
    // The character after the digits is consumed whether or not it is the colon.
    if (in.get() != ':') {
        in.setstate(std::ios::failbit);
        return false;
    }
    std::string text;
    // Takes exactly length characters, delimiters and white space included. For example, ""11:say
    // "a b" yields the eleven characters say "a b".
    for (; text.size() < length; text += static_cast<char>(in.get())) {
        // When the stream ends early, the partial text is kept and the stream is failed.
        if (in.peek() == Traits::eof()) {
            ChangeDataInto(CopyText(text));
            in.setstate(std::ios::failbit);
            return false;
        }
    }
    ChangeDataInto(CopyText(text));
    *counted = true;
    return true;
}

std::istream& operator>>(std::istream& in, Word& word)
{
    bool counted = false;
    word.ReadOut(in, &counted);
    // A counted "<NULL>" is that text; only the other forms stand for the
    // null word.
    if (!counted && !word.IsNull() && std::strcmp(word, NullText) == 0) word.DeleteData();
    return in;
}

std::ostream& operator<<(std::ostream& out, const Word& word)
{
    const char delimiter = word.Delimiter;
    if (word.IsNull()) return out << delimiter << NullText << delimiter;
    const char* text = word;
    // The common case: the text has no delimiter, so wrapping it reads back unchanged.
    if (std::strchr(text, delimiter) == nullptr && std::strcmp(text, NullText) != 0)
        return out << delimiter << text << delimiter;
    if (Word::WritesBare(text, delimiter)) return out << text;
    // For example, the text <NULL> is written as ""6:<NULL>, which operator>> keeps as text
    // because it was counted.
    return out << delimiter << delimiter << std::strlen(text) << ':' << text;
}

LList<Word*>* ReadWordsIntoList(std::istream& in, const Word& terminator)
{
    auto* list = new LList<Word*>;
    for (;;) {
        Word word;
        // A "<NULL>" word stops the list when the terminator is the null word, since two null
        // words are equal. A failed read adds nothing.
        if (!(in >> word) || word == terminator) break;
        // The heap copy takes the delimiter too. The local word is freed on each pass.
        list->AddAtTail(new Word(word));
    }
    return list;
}
