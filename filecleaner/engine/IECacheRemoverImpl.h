#pragma once
// The cache remover's signals and worker thread.

#include "IECacheRemover.h"
#include "ThreadRuns.h"

#include <mutex>
#include <thread>

namespace FileSystem {

class IECacheRemoverImpl : public std::enable_shared_from_this<IECacheRemoverImpl> {
public:
    void Start(std::list<IECache> entries);
    void Shut_Down();

    IECacheRemover::StateSignal state_signal;
    IECacheRemover::EntrySignal not_removed_signal;

private:
    void WorkerProc(const std::list<IECache> &entries);

    std::thread worker;
    std::mutex thread_lock;
    ThreadRuns runs;
};

}
