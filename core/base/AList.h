/*
 * Stores items in one heap array that grows when an append finds it full, either by a fixed step
 * or by doubling. Count marks the used part, and indexed access through At is checked against it.
 * Copies duplicate the array but not what its pointers refer to, so two lists can share the same
 * objects.
 */
#pragma once
// Growable array of items, in practice pointers to records. The list owns its item
// array only: the objects the items point to belong to whoever filled it.

#include <cstring>

template <typename T>
class AList {
public:
    class AList_Exception {
    public:
        explicit AList_Exception(int value = 0) : value(value) {}
        int value;
    };

    int capacity;
    int count;
    T *items;
    int step;
    bool doubling;

    // A capacity below 1 becomes 1, because neither doubling 0 nor adding a step of 0 would ever
    // make room. The step equals the starting capacity: from 16 the array grows to 32, 48, 64, or
    // with doubling to 32, 64, 128.
    explicit AList(int initial_capacity = 16, bool doubling_on = false)
        : capacity(initial_capacity > 0 ? initial_capacity : 1), count(0), items(nullptr),
          step(initial_capacity > 0 ? initial_capacity : 1), doubling(doubling_on)
    {
        items = new T[capacity];
    }

    AList(const AList &other)
        : capacity(other.capacity), count(other.count), items(new T[other.capacity]), step(other.step),
          doubling(other.doubling)
    {
        for (int i = 0; i < count; ++i)
            items[i] = other.items[i];
    }

    AList &operator=(const AList &other)
    {
        if (this != &other) {
            // The new array is filled before the old one is freed, so a failed allocation leaves
            // this list unchanged.
            T *copy = new T[other.capacity];
            for (int i = 0; i < other.count; ++i)
                copy[i] = other.items[i];
            delete[] items;
            items = copy;
            capacity = other.capacity;
            count = other.count;
            step = other.step;
            doubling = other.doubling;
        }
        return *this;
    }

    ~AList() { delete[] items; }

    T &At(int index) const
    {
        if (index < 0 || index >= count)
            throw AList_Exception(0);
        return items[index];
    }

    void Append(const T &item)
    {
        if (count == capacity) {
            int grown = doubling ? capacity * 2 : capacity + step;
            T *bigger = new T[grown];
            for (int i = 0; i < count; ++i)
                bigger[i] = items[i];
            delete[] items;
            items = bigger;
            capacity = grown;
        }
        items[count++] = item;
    }

    // Removes the slot and closes the gap; the item itself is not freed.
    void Remove_At(int index)
    {
        // Called only for its range check, which throws before anything moves.
        At(index);
        for (int i = index; i + 1 < count; ++i)
            items[i] = items[i + 1];
        --count;
    }

    // Keeps the array and its capacity for reuse, and frees no object the items point to.
    void Clear() { count = 0; }
};
