/*
 * Holds one skin for the process and gives it to windows as they are created. LoadSkin stores the
 * new skin and hooks the calling thread; threads that start later are hooked by the loader's
 * callback. The hook reads the current skin and attaches it to top-level dialogs and to direct
 * children of skinned windows. A thread that was already running at the first load is hooked only
 * when Watch_Thread is called on it.
 */
#include "CXTPSkinManager.h"

#include "CWnd.h"
#include "Skin_Control.h"
#include "Skin_File.h"
#include "Skin_Frame.h"

#include <shlwapi.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {
std::mutex current_lock;
std::shared_ptr<const Skin_File> current;
// once a skin was loaded, every new thread watches what it creates
std::atomic<bool> threads_watch{false};
// Thread-local slot for the thread's hook handle; a value other than null means the thread is
// hooked.
DWORD hook_slot = TLS_OUT_OF_INDEXES;
std::once_flag slot_made;

bool Is_Dialog(HWND window)
{
    // The name looked for has six characters. A class name longer than 15 is cut to fit and still
    // cannot match.
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, ARRAYSIZE(name));
    return ::lstrcmpW(name, L"#32770") == 0;
}

LRESULT CALLBACK Creation_Hook(int code, WPARAM wParam, LPARAM lParam)
{
    // This comes before the window gets WM_NCCREATE, so a subclass attached here also sees
    // WM_CREATE.
    if (code == HCBT_CREATEWND) {
        HWND window = reinterpret_cast<HWND>(wParam);
        const CREATESTRUCTW *create = reinterpret_cast<CBT_CREATEWNDW *>(lParam)->lpcs;
        CXTPSkinManager *manager = XTPSkinManager();
        std::shared_ptr<const Skin_File> skin = manager->Current();
        if (skin && create) {
            if (!(create->style & WS_CHILD)) {
                // the object is compared, never used: it may be long gone
                CWnd *excluded = manager->Excluded();
                if (excluded && CWnd::FromHandlePermanent(window) == excluded)
                    manager->Exclude(nullptr);
                else if (Is_Dialog(window))
                    Skin_Frame::Attach(window, skin, (manager->GetApplyOptions() & xtpSkinApplyFrame) != 0);
            } else if (create->hwndParent && Skin_Frame::Skin_Of(create->hwndParent)) {
                // the controls of a skinned dialog itself; a page inside it keeps its own look
                Skin_Control::Attach(window, skin);
            }
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void NTAPI Thread_Started(PVOID, DWORD reason, PVOID)
{
    if (reason == DLL_THREAD_ATTACH && threads_watch.load())
        CXTPSkinManager::Watch_Thread();
}

std::wstring Program_Folder()
{
    // Large enough for the longest path Windows allows; a returned size that fills the buffer
    // means a cut path and gives an empty folder.
    std::vector<wchar_t> path(32768, L'\0');
    DWORD size = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (size == 0 || size >= path.size())
        return std::wstring();
    std::wstring folder(path.data(), size);
    size_t slash = folder.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
}
}

// called by the loader for every thread the process starts
extern "C" __attribute__((section(".CRT$XLS"), used)) const PIMAGE_TLS_CALLBACK hk_skin_thread_started =
    Thread_Started;

void CXTPSkinManager::Watch_Thread()
{
    std::call_once(slot_made, [] { hook_slot = ::TlsAlloc(); });
    // TlsGetValue gives null on a thread that never set the slot, so a second call on a hooked
    // thread does nothing.
    if (hook_slot == TLS_OUT_OF_INDEXES || ::TlsGetValue(hook_slot))
        return;
    HHOOK hook = ::SetWindowsHookExW(WH_CBT, Creation_Hook, nullptr, ::GetCurrentThreadId());
    if (hook)
        ::TlsSetValue(hook_slot, hook);
}

bool CXTPSkinManager::LoadSkin(const wchar_t *path, const wchar_t *)
{
    std::wstring full = path ? path : L"";
    // the program's own folder, never the current one, which whoever starts us chooses
    if (!full.empty() && ::PathIsRelativeW(full.c_str()))
        full = Program_Folder() + L"\\" + full;
    m_skinPath = full.c_str();
    std::wstring error;
    std::shared_ptr<const Skin_File> skin = full.empty() ? nullptr : Skin_File::Load(full, error);
    if (full.empty())
        error = L"no skin file was named";
    {
        std::lock_guard<std::mutex> hold(current_lock);
        // Null after a failed load. A window's state, such as Combo_State, has its own share of
        // the earlier skin and keeps it alive.
        current = skin;
    }
    m_loadError = skin ? std::wstring() : error;
    if (!skin)
        return false;
    // Stays set after RemoveSkin; the hooks then find no skin and pass the call on.
    threads_watch = true;
    Watch_Thread();
    return true;
}

void CXTPSkinManager::RemoveSkin()
{
    std::lock_guard<std::mutex> hold(current_lock);
    current.reset();
}

std::shared_ptr<const Skin_File> CXTPSkinManager::Current() const
{
    std::lock_guard<std::mutex> hold(current_lock);
    return current;
}

CXTPSkinManager *XTPSkinManager()
{
    static CXTPSkinManager manager;
    return &manager;
}
