#include "CListFile.h"

#include "CProgramLog.h"
#include "Checked_Removal.h"
#include "Kernel_Handle.h"
#include "Written_File.h"

#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/archive/detail/utf8_codecvt_facet.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/level.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include <windows.h>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <io.h>
#include <cstring>
#include <istream>
#include <mutex>
#include <set>
#include <ostream>
#include <streambuf>
#include <vector>

namespace {

void Log(const wchar_t *title, const wchar_t *text = L"exception")
{
    if (CProgramLog *log = GetProgramLog())
        log->WriteEntry(title, text);
}

std::string Column_Name(unsigned column)
{
    char name[16];
    std::snprintf(name, sizeof name, "col%u", column);
    return name;
}

// One column as the list archive stores it: the count, the item version and an "item" per
// text. Texts are added as they are read, so a count the file cannot hold makes no rows.
struct Column_Texts {
    std::list<std::wstring> &texts;

    template <class Archive>
    void serialize(Archive &archive, const unsigned int)
    {
        boost::serialization::collection_size_type count;
        boost::serialization::item_version_type item_version(0);
        archive >> BOOST_SERIALIZATION_NVP(count);
        if (boost::serialization::library_version_type(3) < archive.get_library_version())
            archive >> BOOST_SERIALIZATION_NVP(item_version);
        for (std::size_t i = 0; i < count; ++i) {
            std::wstring text;
            archive >> boost::serialization::make_nvp("item", text);
            texts.push_back(std::move(text));
        }
    }
};

} // namespace

// Read in place, with no class information of its own: the start tag's attributes are those
// the list was written with, and no type of ours is registered with the library.
BOOST_CLASS_IMPLEMENTATION(Column_Texts, boost::serialization::object_serializable)
BOOST_CLASS_TRACKING(Column_Texts, boost::serialization::track_never)

namespace {

// The entry itself, when it is a plain file that the path names with no link on the way.
HANDLE Open_Plain_File(const std::wstring &path, DWORD access,
                       DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)
{
    Kernel_Handle file(Checked_Removal::Open_Entry(path, access | FILE_READ_ATTRIBUTES, share));
    if (!file)
        return INVALID_HANDLE_VALUE;
    BY_HANDLE_FILE_INFORMATION information = {};
    if (!GetFileInformationByHandle(file.Get(), &information) ||
        (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        !Checked_Removal::Is_Named_By(file.Get(), path))
        return INVALID_HANDLE_VALUE;
    return file.Release();
}

// A second handle to the file for a C stream, which closes it when it is done.
int Stream_Descriptor(HANDLE file, int flags)
{
    Kernel_Handle copy;
    if (!DuplicateHandle(GetCurrentProcess(), file, GetCurrentProcess(), copy.Receive(), 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return -1;
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(copy.Get()), flags);
    // the descriptor owns the copy from here
    if (descriptor >= 0)
        copy.Release();
    return descriptor;
}

// The archive's text into the file as the list files have always been: UTF-8 by the
// library's own converter, CR LF line ends; every byte through Written_File::Write, so a
// full volume is a failed write here, never an exception out of a stream's close.
class Utf8_File_Buffer : public std::wstreambuf {
public:
    explicit Utf8_File_Buffer(HANDLE file) : file(file), converter(1) { setp(chunk, chunk + Chunk); }
    bool Failed() const { return failed; }

protected:
    int_type overflow(int_type c) override
    {
        if (!Drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    bool Drain()
    {
        if (failed)
            return false;
        const wchar_t *next = nullptr;
        std::string bytes(static_cast<size_t>(pptr() - pbase()) * 4 + 4, '\0');
        char *to_next = nullptr;
        std::mbstate_t state{};
        if (converter.out(state, pbase(), pptr(), next, &bytes[0], &bytes[0] + bytes.size(), to_next) !=
                std::codecvt_base::ok ||
            next != pptr()) {
            failed = true;
            return false;
        }
        bytes.resize(static_cast<size_t>(to_next - &bytes[0]));
        std::string lines;
        lines.reserve(bytes.size() + bytes.size() / 16);
        for (char c : bytes) {
            if (c == '\n')
                lines += '\r';
            lines += c;
        }
        setp(chunk, chunk + Chunk);
        if (!Written_File::Write(file, lines.data(), lines.size()))
            failed = true;
        return !failed;
    }

    static const int Chunk = 4096;
    HANDLE file;
    boost::archive::detail::utf8_codecvt_facet converter;
    wchar_t chunk[Chunk];
    bool failed = false;
};

bool Write_Archive(HANDLE file, const std::list<std::wstring> &column0, const std::list<std::wstring> &column1)
{
    Utf8_File_Buffer buffer(file);
    std::wostream stream(&buffer);
    try {
        {
            // the buffer converts; the stream's own locale stays as it is
            boost::archive::xml_woarchive archive(stream, boost::archive::no_codecvt);
            std::list<std::wstring> copy0 = column0, copy1 = column1;
            archive << boost::serialization::make_nvp(Column_Name(0).c_str(), copy0);
            archive << boost::serialization::make_nvp(Column_Name(1).c_str(), copy1);
        }
        stream.flush();
    } catch (...) {
        Log(L"CListCtrl::Save");
        return false;
    }
    if (!stream.good() || buffer.Failed()) {
        Log(L"CListCtrl::Save", L"the list file could not be written whole");
        return false;
    }
    return FlushFileBuffers(file) != FALSE;
}

// Whether two open files hold the same bytes, read from their starts.
bool Same_Bytes(HANDLE a, HANDLE b)
{
    LARGE_INTEGER size_a = {}, size_b = {};
    if (!GetFileSizeEx(a, &size_a) || !GetFileSizeEx(b, &size_b) || size_a.QuadPart != size_b.QuadPart)
        return false;
    std::vector<char> left(64 * 1024), right(64 * 1024);
    for (;;) {
        DWORD got_a = 0, got_b = 0;
        if (!ReadFile(a, left.data(), static_cast<DWORD>(left.size()), &got_a, nullptr) ||
            !ReadFile(b, right.data(), static_cast<DWORD>(right.size()), &got_b, nullptr) || got_a != got_b)
            return false;
        if (got_a == 0)
            return true;
        if (std::memcmp(left.data(), right.data(), got_a) != 0)
            return false;
    }
}

bool Copy_Bytes(HANDLE from, HANDLE to)
{
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(from, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr))
            return false;
        if (got == 0)
            return FlushFileBuffers(to) != FALSE;
        if (!Written_File::Write(to, chunk.data(), got))
            return false;
    }
}

// List files that could not be read whole and not kept aside (damaged, held open by another
// program, refused): nothing is written over them for the rest of the run.
std::mutex held_guard;
std::set<std::wstring> held;

std::wstring Held_Key(const std::wstring &path)
{
    std::wstring key = Checked_Removal::Plain_Path(Checked_Removal::Literal_Path(path));
    if (key.empty())
        key = path;
    CharLowerBuffW(&key[0], static_cast<DWORD>(key.size()));
    return key;
}

void Hold(const std::wstring &path, bool on = true)
{
    std::lock_guard<std::mutex> lock(held_guard);
    if (on)
        held.insert(Held_Key(path));
    else
        held.erase(Held_Key(path));
}

} // namespace

bool CListFile::Is_Held(const std::wstring &path)
{
    std::lock_guard<std::mutex> lock(held_guard);
    return held.count(Held_Key(path)) != 0;
}

bool CListFile::Save(const std::wstring &path, const std::list<std::wstring> &column0,
                     const std::list<std::wstring> &column1, File_Digest::Digest *written)
{
    if (Is_Held(path)) {
        Log(L"CListCtrl::Save", (L"not saved over the file that could not be read: " + path).c_str());
        return false;
    }
    if (column0.empty() && column1.empty()) {
        // a link put there goes as the link itself
        if (Checked_Removal::Remove(path, Checked_Removal::Kind::File, false) == Checked_Removal::Outcome::Refused)
            Checked_Removal::Remove(path, Checked_Removal::Kind::Link, false);
        return true;
    }
    Kernel_Handle file(Written_File::Create_Temporary(path + L".new"));
    if (!file)
        return false;
    // hashed while nobody else may open it: these are the bytes that take the list's place
    File_Digest::Digest digest{};
    if (!Write_Archive(file.Get(), column0, column1) || (written && !File_Digest::Sha256(file.Get(), digest))) {
        Written_File::Discard(file.Release());
        return false;
    }
    if (!Written_File::Replace_Through(file.Get(), path)) {
        Log(L"CListCtrl::Save");
        Written_File::Discard(file.Release());
        return false;
    }
    if (written)
        *written = digest;
    return true;
}

CListFile::Loaded CListFile::Load(const std::wstring &path, std::list<std::wstring> &column0,
                                  std::list<std::wstring> &column1, std::wstring *new_copy, const Recorded &recorded)
{
    column0.clear();
    column1.clear();
    // nothing there, or a list read whole now: nothing of the user's is left to lose
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        Hold(path, false);
        return Loaded::Missing;
    }
    // a file another program holds, or one not readable, still holds the user's rows; one
    // that is checked is neither written nor replaced while it is read
    const DWORD share = recorded ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    Kernel_Handle file(Open_Plain_File(path, GENERIC_READ, share));
    if (!file) {
        Log(L"CListCtrl::Load", (L"not a plain file or not readable, not read and not saved over: " + path).c_str());
        Hold(path);
        return Loaded::Refused;
    }
    if (recorded) {
        File_Digest::Digest digest{};
        const bool hashed = File_Digest::Sha256(file.Get(), digest);
        LARGE_INTEGER start = {};
        if (!hashed || !recorded(digest)) {
            file.Close();
            Log(L"CListCtrl::Load", (L"not the list the program saved, not read: " + path).c_str());
            bool made = false;
            if (!Keep_Unrecorded(path, made)) {
                Hold(path);
                Log(L"CListCtrl::Load", (L"the file could not be kept, it is not saved over: " + path).c_str());
            } else {
                Hold(path, false);
                if (made)
                    Log(L"CListCtrl::Load", (L"the file is kept as " + Unrecorded_Path(path)).c_str());
                if (new_copy)
                    *new_copy = Unrecorded_Path(path);
            }
            return Loaded::Unrecorded;
        }
        if (!SetFilePointerEx(file.Get(), start, nullptr, FILE_BEGIN)) {
            Hold(path);
            return Loaded::Refused;
        }
    }
    int descriptor = Stream_Descriptor(file.Get(), _O_RDONLY | _O_TEXT);
    file.Close();
    if (descriptor < 0) {
        Hold(path);
        return Loaded::Refused;
    }
    __gnu_cxx::stdio_filebuf<wchar_t> buffer(descriptor, std::ios::in);
    std::wistream stream(&buffer);
    try {
        boost::archive::xml_wiarchive archive(stream);
        Column_Texts first{column0}, second{column1};
        archive >> boost::serialization::make_nvp(Column_Name(0).c_str(), first);
        archive >> boost::serialization::make_nvp(Column_Name(1).c_str(), second);
    } catch (...) {
        Log(L"CListCtrl::Load");
        buffer.close();
        bool made = false;
        if (!Keep_Damaged(path, made)) {
            Hold(path);
            Log(L"CListCtrl::Load", (L"the damaged file could not be kept, it is not saved over: " + path).c_str());
        } else if (made) {
            Log(L"CListCtrl::Load", (L"the damaged file is kept as " + Kept_Path(path)).c_str());
            if (new_copy)
                *new_copy = Kept_Path(path);
        }
        return Loaded::Damaged;
    }
    Hold(path, false);
    return Loaded::Whole;
}

namespace {

// "Mask.xml" with its tag as "Mask.tag.xml"
std::wstring Tagged_Path(const std::wstring &path, const std::wstring &tag)
{
    const size_t slash = path.find_last_of(L"\\/");
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return path + L"." + tag;
    return path.substr(0, dot) + L"." + tag + path.substr(dot);
}

} // namespace

std::wstring CListFile::Kept_Path(const std::wstring &path)
{
    return Tagged_Path(path, L"damaged");
}

std::wstring CListFile::Unrecorded_Path(const std::wstring &path)
{
    return Tagged_Path(path, L"unrecorded");
}

bool CListFile::Keep_Damaged(const std::wstring &path, bool &made)
{
    return Keep_Copy(path, Kept_Path(path), made);
}

bool CListFile::Keep_Unrecorded(const std::wstring &path, bool &made)
{
    return Keep_Copy(path, Unrecorded_Path(path), made);
}

bool CListFile::Keep_Copy(const std::wstring &path, const std::wstring &kept, bool &made)
{
    made = false;
    Kernel_Handle source(Open_Plain_File(path, GENERIC_READ));
    if (!source)
        return false;
    Kernel_Handle earlier(Open_Plain_File(kept, GENERIC_READ));
    if (earlier) {
        bool same = Same_Bytes(source.Get(), earlier.Get());
        earlier.Close();
        if (same)
            return true;
        SetFilePointer(source.Get(), 0, nullptr, FILE_BEGIN);
    }
    Kernel_Handle copy(Written_File::Create_Temporary(kept + L".new"));
    bool done = copy && Copy_Bytes(source.Get(), copy.Get()) && Written_File::Replace_Through(copy.Get(), kept);
    source.Close();
    if (copy) {
        if (done)
            copy.Close();
        else
            Written_File::Discard(copy.Release());
    }
    made = done;
    return done;
}
