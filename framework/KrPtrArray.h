// A growable array of pointers that doubles its capacity when full. It
// holds the pointers only; what they point to belongs to the caller.
#pragma once

#include <cstdint>

class KrPtrArray {
public:
    explicit KrPtrArray(std::int32_t capacity);
    ~KrPtrArray();

    KrPtrArray(const KrPtrArray&) = delete;
    KrPtrArray& operator=(const KrPtrArray&) = delete;

    // Appends p, doubling the capacity first when the array is full.
    // Returns false (array unchanged) when the larger block cannot be had.
    bool add(void* p);
    // Removes the first occurrence of p, keeping the order of the rest.
    void remove(void* p);

    std::int32_t getCount() const { return count; }
    std::int32_t getCapacity() const { return capacity; }
    void* get(std::int32_t i) const { return items[i]; }
    void** getItems() const { return items; }

private:
    std::int32_t count;
    std::int32_t capacity;
    void** items;
};

// Typed view of a pointer array.
template <class T>
class KrTPtrArray : public KrPtrArray {
public:
    explicit KrTPtrArray(std::int32_t capacity) : KrPtrArray(capacity) {}
    bool add(T* p) { return KrPtrArray::add(p); }
    void remove(T* p) { KrPtrArray::remove(p); }
    T* get(std::int32_t i) const { return static_cast<T*>(KrPtrArray::get(i)); }
};

// Base of the framework's owning containers (scenes own groups, groups own
// actors): a typed pointer array behind a virtual interface whose first
// operation after the destructor is the container's init.
template <class T>
class KrPtrContainer {
public:
    explicit KrPtrContainer(std::int32_t capacity) : items(capacity) {}
    virtual ~KrPtrContainer() = default;
    KrPtrContainer(const KrPtrContainer&) = delete;
    KrPtrContainer& operator=(const KrPtrContainer&) = delete;

    virtual void init() = 0;

    // Element i.
    T* get(std::int32_t i) const { return items.get(i); }
    std::int32_t getCount() const { return items.getCount(); }
    bool add(T* p) { return items.add(p); }
    void remove(T* p) { items.remove(p); }

protected:
    KrTPtrArray<T> items;
};
