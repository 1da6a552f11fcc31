#include "IECacheRemoverImpl.h"
#include "SafeEmit.h"
#include "ScanPath.h"

#include <windows.h>
#include <wininet.h>
#include <stdexcept>

namespace FileSystem {

void IECacheRemoverImpl::Start(std::list<IECache> entries)
{
    if (entries.empty())
        throw std::invalid_argument("Paths < 1");
    std::lock_guard<std::mutex> guard(thread_lock);
    runs.Begin();
    std::thread next;
    try {
        next = std::thread([self = shared_from_this(), entries = std::move(entries)] {
            ThreadRuns::Scope scope(self->runs);
            self->WorkerProc(entries);
        });
    } catch (...) {
        runs.Cancel();
        throw;
    }
    // the previous run has ended, or this is its own thread starting the next from a slot
    if (worker.joinable())
        worker.detach();
    worker = std::move(next);
}

void IECacheRemoverImpl::Shut_Down()
{
    state_signal.disconnect_all_slots();
    not_removed_signal.disconnect_all_slots();
    std::thread ending;
    {
        std::lock_guard<std::mutex> guard(thread_lock);
        ending.swap(worker);
    }
    if (ending.joinable()) {
        if (ending.get_id() == std::this_thread::get_id())
            ending.detach();
        else
            ending.join();
    }
    runs.Wait_All();
}

void IECacheRemoverImpl::WorkerProc(const std::list<IECache> &entries)
{
    const wchar_t *engine = L"IECacheRemover";
    Safe_Emit(engine, state_signal, IECacheRemover::State::Working);
    const std::uint64_t total = entries.size();
    std::uint64_t current = 0;
    for (const IECache &entry : entries) {
        ++current;
        std::wstring local_file = To_Path_Form(entry.LocalFileName);
        // whether the call worked shows in the local file
        DeleteUrlCacheEntryW(entry.SourceUrlName.c_str());
        if (!local_file.empty() && Check_Path_Exists(local_file) == Path_Existence::Exists)
            Safe_Emit(engine, not_removed_signal, current, total, entry);
    }
    Safe_Emit(engine, state_signal, IECacheRemover::State::Done);
}

}
