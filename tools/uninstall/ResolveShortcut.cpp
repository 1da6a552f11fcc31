/*
 * Loads a shell link through the shell's COM link object and returns its target, with or without
 * the arguments, both functions relying on Read_Link to fill its outputs only when every step
 * succeeded.
 */
#include "ResolveShortcut.h"

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <algorithm>

namespace {
bool Read_Link(const std::wstring &path, std::wstring &target, std::wstring &arguments)
{
    std::wstring file = path;
    // The lower-case copy serves the extension test only; the file is opened under the caller's
    // spelling.
    std::wstring lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::towlower);
    if (lower.find(L".lnk") == std::wstring::npos)
        file += L".lnk";
    IShellLinkW *link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void **>(&link))))
        return false;
    bool read = false;
    IPersistFile *persist = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&persist)))) {
        wchar_t target_buffer[1024] = {};
        wchar_t arguments_buffer[1024] = {};
        // Load must come first, since the other two calls report what it put into the link object.
        // GetPath can succeed without a path, and the target is then empty although the read
        // counts as successful.
        if (SUCCEEDED(persist->Load(file.c_str(), STGM_READ)) &&
            SUCCEEDED(link->GetPath(target_buffer, 1024, nullptr, SLGP_UNCPRIORITY)) &&
            SUCCEEDED(link->GetArguments(arguments_buffer, 1024))) {
            target_buffer[1023] = 0;
            arguments_buffer[1023] = 0;
            target = target_buffer;
            arguments = arguments_buffer;
            read = true;
        }
        persist->Release();
    }
    link->Release();
    return read;
}
}

std::wstring ResolveShortcut(const std::wstring &path)
{
    std::wstring target, arguments;
    if (!Read_Link(path, target, arguments))
        return std::wstring();
    return target + L" " + arguments;
}

std::wstring Shortcut_Target(const std::wstring &path)
{
    std::wstring target, arguments;
    if (!Read_Link(path, target, arguments))
        return std::wstring();
    return target;
}
