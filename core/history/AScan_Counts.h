#pragma once
// The per-type counters of one registry scan and repair (found, removed, ignored), as the
// results page keeps them and a registry history file (".rhr") stores them.

#include <boost/serialization/version.hpp>

class AScan_Counts {
public:
    static const int SLOT_COUNT = 17;
    // the slot of the typed browser addresses, shown only beside the file cleaner's report
    static const int URL_SLOT = 14;

    AScan_Counts() { Clear(); }
    void Clear();

    // the slot (0-based) of a record type code; -1 for a code without one
    static int Slot_Of(int descr_type);
    // the type code of a slot
    static int Type_Of(int slot);

    // the sum of one array; with_urls false leaves the typed-URL slot out
    static unsigned Sum(const unsigned (&counts)[SLOT_COUNT], bool with_urls);

    template <class Archive>
    void serialize(Archive &archive, const unsigned int)
    {
        for (unsigned &count : found)
            archive &count;
        for (unsigned &count : removed)
            archive &count;
        for (unsigned &count : ignored)
            archive &count;
    }

    unsigned found[SLOT_COUNT];
    unsigned removed[SLOT_COUNT];
    unsigned ignored[SLOT_COUNT];
};

BOOST_CLASS_VERSION(AScan_Counts, 0)
