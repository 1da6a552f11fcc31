#include "Scan_Memo.h"

namespace {
thread_local Scan_Memo *current = nullptr;

// the hive's number and the path: one text per key
std::wstring Key_Name(HKEY hive, const wchar_t *key_path)
{
    return std::to_wstring(reinterpret_cast<ULONG_PTR>(hive)) + L"\\" + (key_path ? key_path : L"");
}

// The answers that say nothing is there. Any other failure may pass with the next try.
bool Says_Missing(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
        return true;
    default:
        return false;
    }
}
} // namespace

Scan_Memo::Scope::Scope() : own(current ? nullptr : new Scan_Memo)
{
    if (own)
        current = own;
}

Scan_Memo::Scope::~Scope()
{
    if (own) {
        current = nullptr;
        delete own;
    }
}

Scan_Memo *Scan_Memo::Current()
{
    return current;
}

bool Scan_Memo::Find_File(const std::wstring &full_path, File_Answer &answer) const
{
    auto kept = files.find(full_path);
    if (kept != files.end()) {
        answer = kept->second;
        return true;
    }
    // every folder above the path, "X:" first; a folder ends at a separator
    if (!missing_folders.empty()) {
        for (size_t end = full_path.find(L'\\'); end != std::wstring::npos; end = full_path.find(L'\\', end + 1)) {
            folder.assign(full_path, 0, end);
            if (missing_folders.count(folder)) {
                answer = {INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND};
                return true;
            }
        }
    }
    return false;
}

void Scan_Memo::Keep_File(const std::wstring &full_path, const File_Answer &answer)
{
    if (answer.attributes == INVALID_FILE_ATTRIBUTES && !Says_Missing(answer.error))
        return;
    files[full_path] = answer;
    // "folder not found": the folder the path lies in is none, whatever lies below it
    if (answer.attributes == INVALID_FILE_ATTRIBUTES && answer.error == ERROR_PATH_NOT_FOUND) {
        size_t last = full_path.rfind(L'\\');
        if (last != std::wstring::npos && last + 1 < full_path.size())
            missing_folders.insert(full_path.substr(0, last));
    }
}

bool Scan_Memo::Find_Key_Access(HKEY hive, const wchar_t *key_path, bool &opens) const
{
    if (has_last_key && hive == last_hive && last_key_path == (key_path ? key_path : L"")) {
        opens = last_opens;
        return true;
    }
    auto kept = key_access.find(Key_Name(hive, key_path));
    if (kept == key_access.end())
        return false;
    opens = kept->second;
    return true;
}

void Scan_Memo::Keep_Key_Access(HKEY hive, const wchar_t *key_path, bool opens)
{
    key_access[Key_Name(hive, key_path)] = opens;
    last_key_path = key_path ? key_path : L"";
    last_hive = hive;
    last_opens = opens;
    has_last_key = true;
}
