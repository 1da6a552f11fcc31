/*
 * Saves a byte vector as the single stream of a compound document through the OLE structured
 * storage calls. Write creates the storage, Write_Stream fills and commits the stream, and a
 * failure in either leads to the file being deleted.
 */
#include "Compound_File.h"

#include <windows.h>
#include <objbase.h>

namespace YExcel {

namespace {
bool Write_Stream(IStorage *storage, const wchar_t *stream_name, const std::vector<uint8_t> &bytes)
{
    IStream *stream = nullptr;
    if (FAILED(storage->CreateStream(stream_name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                     &stream)))
        return false;
    bool written = true;
    size_t done = 0;
    while (written && done < bytes.size()) {
        // Pieces of at most 1 MiB keep the count within a ULONG; 2.5 MiB go out in three writes.
        ULONG chunk = static_cast<ULONG>(bytes.size() - done > 0x100000 ? 0x100000 : bytes.size() - done);
        ULONG count = 0;
        written = SUCCEEDED(stream->Write(bytes.data() + done, chunk, &count)) && count == chunk;
        done += count;
    }
    if (written)
        written = SUCCEEDED(stream->Commit(STGC_DEFAULT));
    stream->Release();
    return written;
}
}

bool Compound_File::Write(const wchar_t *path, const wchar_t *stream_name, const std::vector<uint8_t> &bytes)
{
    IStorage *storage = nullptr;
    if (FAILED(StgCreateDocfile(path, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DIRECT, 0,
                                &storage)))
        return false;
    bool written = Write_Stream(storage, stream_name, bytes);
    if (written)
        written = SUCCEEDED(storage->Commit(STGC_DEFAULT));
    // the file is complete only once the storage lets go of it
    storage->Release();
    // Deleting comes after the release because the storage holds the file open, unshared, until
    // then.
    if (!written)
        DeleteFileW(path);
    return written;
}

}
