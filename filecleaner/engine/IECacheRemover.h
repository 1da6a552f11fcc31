#pragma once
// Deletes URL-cache entries (the cookies the user chose) on a thread of its own and
// reports each entry whose local file stays. It has no stop: a run goes through all.

#include "IECache.h"

#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <list>
#include <memory>

namespace FileSystem {

class IECacheRemoverImpl;

class IECacheRemover {
public:
    struct State {
        enum Enumeration { Working = 1, Done = 2 };
    };
    typedef boost::signals2::signal<void(State::Enumeration)> StateSignal;
    // (current from 1, total, entry)
    typedef boost::signals2::signal<void(std::uint64_t, std::uint64_t, const IECache &)> EntrySignal;

    IECacheRemover();
    // Waits for a run that is still going.
    ~IECacheRemover();
    IECacheRemover(const IECacheRemover &) = delete;
    IECacheRemover &operator=(const IECacheRemover &) = delete;

    // An empty list fails with std::invalid_argument "Paths < 1"; returns at once.
    void Start(std::list<IECache> entries);
    boost::signals2::connection ConnectStateChanged(const StateSignal::slot_type &slot);
    boost::signals2::connection ConnectEntryNotRemoved(const EntrySignal::slot_type &slot);

private:
    std::shared_ptr<IECacheRemoverImpl> impl;
};

}
