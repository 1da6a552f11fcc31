/*
 * Fetches and routes one message per call, leaving the repetition to the caller. The nesting depth
 * is counted per thread and changes only as Loop_Scope objects come and go, so a loop is counted
 * for as long as it holds one.
 */
#include "MessagePump.h"

#include "CWinApp.h"
#include "CWnd.h"
#include "HandlerException.h"

namespace {
thread_local int loop_depth = 0;
}

MessagePump::Loop_Scope::Loop_Scope() { ++loop_depth; }
MessagePump::Loop_Scope::~Loop_Scope() { --loop_depth; }

int MessagePump::Depth() { return loop_depth; }

bool MessagePump::Pre_Translate(MSG *message)
{
    CWnd *mainWindow = AfxGetMainWnd();
    HWND stop = mainWindow ? mainWindow->m_hWnd : nullptr;
    // innermost first, so that a page sees its controls' keys before the main window does
    for (HWND window = message->hwnd; window; window = ::GetParent(window)) {
        CWnd *object = CWnd::FromHandlePermanent(window);
        if (object && object->PreTranslateMessage(message))
            return true;
        // The main window is itself asked before the walk ends. Without a main window, stop is
        // null and the walk continues until there is no parent.
        if (window == stop)
            break;
    }
    CWinApp *application = AfxGetApp();
    return application && application->PreTranslateMessage(message);
}

bool MessagePump::Pump_Message(int *exitCode)
{
    MSG message;
    BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    // GetMessageW returns -1 on failure; that ends the loop too, with -1 as exit code.
    if (got == 0 || got == -1) {
        if (exitCode)
            *exitCode = got == 0 ? static_cast<int>(message.wParam) : -1;
        return false;
    }
    if (!Pre_Translate(&message)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    // This also runs for a message that was taken before dispatch, since handling it may have left
    // an exception waiting.
    HandlerException::Rethrow_Pending();
    return true;
}
