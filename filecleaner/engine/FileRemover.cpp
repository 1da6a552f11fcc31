/*
 * Passes each call and slot on to a shared implementation object, which owns the signals and the
 * worker thread. Start and StartScanned reach two overloads there, the plain paths becoming files
 * without an identity.
 */
#include "FileRemover.h"
#include "FileRemoverImpl.h"

namespace FileSystem {

FileRemover::FileRemover() : impl(std::make_shared<FileRemoverImpl>()) {}

FileRemover::~FileRemover()
{
    // Dropping the pointer would not end a run, as the running job holds its own reference to the
    // implementation.
    impl->Shut_Down();
}

void FileRemover::Start(std::list<std::wstring> paths)
{
    impl->Start(std::move(paths));
}

void FileRemover::StartScanned(std::list<Scanned_File> files)
{
    impl->Start(std::move(files));
}

void FileRemover::Stop()
{
    impl->Stop();
}

boost::signals2::connection FileRemover::ConnectStateChanged(const StateSignal::slot_type &slot)
{
    return impl->state_signal.connect(slot);
}

boost::signals2::connection FileRemover::ConnectFileNotRemoved(const KeptSignal::slot_type &slot)
{
    return impl->not_removed_signal.connect(slot);
}

boost::signals2::connection FileRemover::ConnectFileRemoved(const FileSignal::slot_type &slot)
{
    return impl->removed_signal.connect(slot);
}

}
