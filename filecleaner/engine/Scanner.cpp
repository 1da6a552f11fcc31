/*
 * Forwards each public call to one shared implementation object, which keeps the run's state,
 * locks and results.
 */
#include "Scanner.h"
#include "ScannerImpl.h"

namespace FileSystem {

Scanner::Scanner() : impl(std::make_shared<ScannerImpl>()) {}

Scanner::~Scanner()
{
    // A running controller thread holds its own reference to the implementation, so merely
    // dropping this one would not end the run.
    impl->Shut_Down();
}

void Scanner::SetThreadCount(std::size_t count)
{
    impl->SetThreadCount(count);
}

void Scanner::Start(std::list<std::wstring> paths, std::list<std::wstring> exclusions, std::list<std::wstring> masks)
{
    impl->Start(std::move(paths), std::move(exclusions), std::move(masks));
}

void Scanner::Stop()
{
    impl->Stop();
}

std::list<Scanned_File> Scanner::GetScannedFiles() const
{
    // A copy made under the state lock, so workers may go on adding matches meanwhile.
    return impl->GetScannedFiles();
}

std::list<std::wstring> Scanner::GetFoundFiles() const
{
    return impl->GetFoundFiles();
}

std::wstring Scanner::GetCurrentFolder() const
{
    return impl->GetCurrentFolder();
}

boost::signals2::connection Scanner::ConnectStateChanged(const StateSignal::slot_type &slot)
{
    return impl->ConnectStateChanged(slot);
}

}
