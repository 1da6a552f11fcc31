/*
 * Holds what the public remover and its worker thread share: the signals, and the thread whose job
 * emits them.
 */
#pragma once
// The cache remover's signals and worker thread.

#include "IECacheRemover.h"
#include "EngineThread.h"

namespace FileSystem {

// Start calls shared_from_this, so the object must already be owned by a shared_ptr.
class IECacheRemoverImpl : public std::enable_shared_from_this<IECacheRemoverImpl> {
public:
    void Start(std::list<IECache> entries);
    void Shut_Down();

    IECacheRemover::StateSignal state_signal;
    IECacheRemover::EntrySignal not_removed_signal;

private:
    void WorkerProc(const std::list<IECache> &entries);

    EngineThread worker;
};

}
