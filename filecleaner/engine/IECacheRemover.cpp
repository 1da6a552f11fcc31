/*
 * Fronts a shared implementation object that owns the signals and the worker, and forwards calls
 * to it.
 */
#include "IECacheRemover.h"
#include "IECacheRemoverImpl.h"

namespace FileSystem {

IECacheRemover::IECacheRemover() : impl(std::make_shared<IECacheRemoverImpl>()) {}

IECacheRemover::~IECacheRemover()
{
    // The running job holds its own reference to the implementation, so releasing the pointer
    // alone would not wait for it.
    impl->Shut_Down();
}

void IECacheRemover::Start(std::list<IECache> entries)
{
    impl->Start(std::move(entries));
}

boost::signals2::connection IECacheRemover::ConnectStateChanged(const StateSignal::slot_type &slot)
{
    return impl->state_signal.connect(slot);
}

boost::signals2::connection IECacheRemover::ConnectEntryNotRemoved(const EntrySignal::slot_type &slot)
{
    return impl->not_removed_signal.connect(slot);
}

}
