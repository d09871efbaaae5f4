// The game's doubly linked list. A list owns its cells but never the items
// in them: lists of pointers are common, and whoever filled the list decides
// what happens to what the pointers point at.
#pragma once

#include <cstddef>

template <class T>
class LList;

template <class T>
class LCell {
public:
    explicit LCell(const T& item) : item(item) {}

    LCell(const LCell&) = delete;
    LCell& operator=(const LCell&) = delete;

    LCell* GetCellHeadwise() const { return headward; }
    LCell* GetCellTailwise() const { return tailward; }
    void SetCellHeadwise(LCell* cell) { headward = cell; }
    void SetCellTailwise(LCell* cell) { tailward = cell; }

    T& GetItem() { return item; }
    const T& GetItem() const { return item; }
    void SetItem(const T& value) { item = value; }

private:
    LCell* headward = nullptr;
    LCell* tailward = nullptr;
    T item;
};

template <class T>
class LList {
public:
    using Cell = LCell<T>;

    LList() = default;
    LList(const LList&) = delete;
    LList& operator=(const LList&) = delete;
    ~LList() { RemoveAllCells(); }

    Cell* GetHead() const { return cellpHead; }
    Cell* GetTail() const { return cellpTail; }
    bool IsEmpty() const { return cellpHead == nullptr; }

    Cell* AddAtHead(const T& value) { return LinkCells(nullptr, new Cell(value), cellpHead); }
    Cell* AddAtTail(const T& value) { return LinkCells(cellpTail, new Cell(value), nullptr); }

    // A null cell stands for the end the new value is placed against, so
    // AddBefore(null) appends and AddAfter(null) prepends.
    Cell* AddBefore(Cell* cell, const T& value)
    {
        if (cell == nullptr) return AddAtTail(value);
        return LinkCells(cell->GetCellHeadwise(), new Cell(value), cell);
    }
    Cell* AddAfter(Cell* cell, const T& value)
    {
        if (cell == nullptr) return AddAtHead(value);
        return LinkCells(cell, new Cell(value), cell->GetCellTailwise());
    }

    // Unlinks the cell from this list and hands it back unlinked; the caller
    // owns it from then on.
    Cell* Disconnect(Cell* cell)
    {
        if (cell == nullptr) return nullptr;
        Cell* before = cell->GetCellHeadwise();
        Cell* after = cell->GetCellTailwise();
        if (before != nullptr)
            before->SetCellTailwise(after);
        else
            cellpHead = after;
        if (after != nullptr)
            after->SetCellHeadwise(before);
        else
            cellpTail = before;
        cell->SetCellHeadwise(nullptr);
        cell->SetCellTailwise(nullptr);
        return cell;
    }

    // Frees the cell (not its item) and returns the cell that followed it,
    // so that a walk from the head can remove as it goes.
    Cell* Remove(Cell* cell)
    {
        if (cell == nullptr) return nullptr;
        Cell* next = cell->GetCellTailwise();
        delete Disconnect(cell);
        return next;
    }

    // Moves the cell one place toward the head (or the tail); a cell already
    // at that end stays where it is.
    void HopHeadwise(Cell* cell)
    {
        if (cell == nullptr || cell->GetCellHeadwise() == nullptr) return;
        Cell* before = cell->GetCellHeadwise();
        Disconnect(cell);
        LinkCells(before->GetCellHeadwise(), cell, before);
    }
    void HopTailwise(Cell* cell)
    {
        if (cell == nullptr || cell->GetCellTailwise() == nullptr) return;
        Cell* after = cell->GetCellTailwise();
        Disconnect(cell);
        LinkCells(after, cell, after->GetCellTailwise());
    }
    void SendToHead(Cell* cell)
    {
        if (cell == nullptr || cell == cellpHead) return;
        Disconnect(cell);
        LinkCells(nullptr, cell, cellpHead);
    }
    void SendToTail(Cell* cell)
    {
        if (cell == nullptr || cell == cellpTail) return;
        Disconnect(cell);
        LinkCells(cellpTail, cell, nullptr);
    }

    // Positions count from 0 at the head; an index past the end gives null.
    Cell* operator[](std::size_t index) const
    {
        Cell* cell = cellpHead;
        while (cell != nullptr && index > 0) {
            cell = cell->GetCellTailwise();
            --index;
        }
        return cell;
    }

    std::size_t GetSize() const
    {
        std::size_t size = 0;
        for (Cell* cell = cellpHead; cell != nullptr; cell = cell->GetCellTailwise())
            ++size;
        return size;
    }

    // The position of the cell (or of the first cell holding an equal value),
    // or -1 when the list has none.
    long GetIndex(const Cell* wanted) const
    {
        long index = 0;
        for (Cell* cell = cellpHead; cell != nullptr; cell = cell->GetCellTailwise(), ++index)
            if (cell == wanted) return index;
        return -1;
    }
    long GetIndex(const T& value) const
    {
        long index = 0;
        for (Cell* cell = cellpHead; cell != nullptr; cell = cell->GetCellTailwise(), ++index)
            if (cell->GetItem() == value) return index;
        return -1;
    }

    // A new array (free it with delete[]) of the values in list order; null
    // for an empty list.
    T* DupArray() const
    {
        std::size_t size = GetSize();
        if (size == 0) return nullptr;
        T* values = new T[size];
        std::size_t i = 0;
        for (Cell* cell = cellpHead; cell != nullptr; cell = cell->GetCellTailwise())
            values[i++] = cell->GetItem();
        return values;
    }

    // Frees every cell, head to tail; the items are left alone.
    void RemoveAllCells()
    {
        Cell* cell = cellpHead;
        while (cell != nullptr) {
            Cell* next = cell->GetCellTailwise();
            delete cell;
            cell = next;
        }
        cellpHead = nullptr;
        cellpTail = nullptr;
    }

private:
    // Puts cell between two neighbours that are adjacent in this list (or
    // null for the end on that side) and moves the head or tail onto it.
    Cell* LinkCells(Cell* headward, Cell* cell, Cell* tailward)
    {
        cell->SetCellHeadwise(headward);
        cell->SetCellTailwise(tailward);
        if (headward != nullptr)
            headward->SetCellTailwise(cell);
        else
            cellpHead = cell;
        if (tailward != nullptr)
            tailward->SetCellHeadwise(cell);
        else
            cellpTail = cell;
        return cell;
    }

    Cell* cellpHead = nullptr;
    Cell* cellpTail = nullptr;
};
