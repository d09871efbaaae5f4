// Media references: what a title's media item is loaded from. A reference
// keeps a list of load references, one per referenced item ({kind, length
// in bytes, data}); kind 0 is a text (a file name, a media list). The
// subclasses that turn media into engine objects build on this base.
#pragma once

#include <cstdint>

class KrPPInput;

struct KrLoadReference {
    std::uint32_t kind;
    std::uint32_t length;
    char* data;
    KrLoadReference* next;
};

// The reference's small value holder.
class KrMediaValue {
public:
    KrMediaValue() : value(0) {}
    virtual ~KrMediaValue() = default;
    virtual void set(std::uintptr_t newValue) { value = newValue; }
    virtual std::uintptr_t get() const { return value; }
    virtual int isValid() const { return 1; }

private:
    std::uintptr_t value;
};

class KrMediaRef {
public:
    KrMediaRef();
    // Frees every load reference with its data, then the value holder.
    virtual ~KrMediaRef();
    KrMediaRef(const KrMediaRef&) = delete;
    KrMediaRef& operator=(const KrMediaRef&) = delete;

    // Appends `count` references of `kind`, each holding its own copy of
    // the text `data` (length strlen + 1). 1, or 0 when memory ran out
    // (what was appended stays).
    virtual int addReferences(std::uint32_t count, const char* data, std::uint32_t kind);
    // Appends `count` references read from the title's media list ("mref"
    // chunks). 1, or 0 when one could not be read (those read stay).
    virtual int readReferences(std::uint32_t count, KrPPInput* stream);
    // Frees every reference and its data and empties the list, so that a
    // second call (or the destructor after it) frees nothing twice.
    virtual void freeReferences();

    // The reference after `ref`, or the first one for null.
    KrLoadReference* nextReference(const KrLoadReference* ref) const;
    std::uint32_t getNumReferences() const { return numReferences; }
    KrMediaValue* getValue() const { return value; }

    // Asserted not null ("loadReference"); 0 or null for null.
    static std::uint32_t getKind(const KrLoadReference* loadReference);
    static std::uint32_t getLength(const KrLoadReference* loadReference);
    static char* getData(const KrLoadReference* loadReference);

private:
    bool append(std::uint32_t kind, std::uint32_t length, const char* data);

    KrLoadReference* firstReference;
    KrLoadReference* lastReference;
    std::uint32_t numReferences;
    KrMediaValue* value;
};
