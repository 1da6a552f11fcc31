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
    worker.Start([self = shared_from_this(), entries = std::move(entries)] { self->WorkerProc(entries); });
}

void IECacheRemoverImpl::Shut_Down()
{
    state_signal.disconnect_all_slots();
    not_removed_signal.disconnect_all_slots();
    worker.Join();
    worker.Wait_All();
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
        // gone only when the cache let it go (or no longer had it) and its local file is
        // known to be gone: a refused call, or a file that can't be looked at, stays
        bool deleted = DeleteUrlCacheEntryW(entry.SourceUrlName.c_str()) != FALSE;
        if (!deleted && GetLastError() == ERROR_FILE_NOT_FOUND)
            deleted = true;
        if (!deleted || (!local_file.empty() && Check_Path_Exists(local_file) != Path_Existence::Missing))
            Safe_Emit(engine, not_removed_signal, current, total, entry);
    }
    Safe_Emit(engine, state_signal, IECacheRemover::State::Done);
}

}
