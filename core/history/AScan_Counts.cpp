/*
 * Translates record type codes to counter slots and back through one table, and clears and sums
 * the counter arrays by slot.
 */
#include "AScan_Counts.h"

namespace {
// slot order of the stored arrays: type codes 1 to 7, then 17, then 8 to 16
const int Slot_Types[AScan_Counts::SLOT_COUNT] = {1, 2, 3, 4, 5, 6, 7, 17, 8, 9, 10, 11, 12, 13, 14, 15, 16};
}

void AScan_Counts::Clear()
{
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        found[slot] = removed[slot] = ignored[slot] = 0;
}

// Codes 1 to 7 lie one slot lower, code 17 takes slot 7, and codes 8 to 16 equal their slot.
int AScan_Counts::Slot_Of(int descr_type)
{
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        if (Slot_Types[slot] == descr_type)
            return slot;
    return -1;
}

int AScan_Counts::Type_Of(int slot)
{
    return slot >= 0 && slot < SLOT_COUNT ? Slot_Types[slot] : 0;
}

unsigned AScan_Counts::Sum(const unsigned (&counts)[SLOT_COUNT], bool with_urls)
{
    unsigned sum = 0;
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        if (with_urls || slot != URL_SLOT)
            sum += counts[slot];
    return sum;
}
