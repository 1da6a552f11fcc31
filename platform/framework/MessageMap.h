#pragma once
// Per-class tables of message handlers: ON_MESSAGE for any message with an LRESULT
// answer, ON_COMMAND / ON_BN_CLICKED / ON_CONTROL for WM_COMMAND, ON_NOTIFY for
// WM_NOTIFY. A class's table is searched before its base's; the standard messages go to
// the virtual handlers of CWnd (OnPaint, OnTimer, ...) instead.

#include <windows.h>
#include <commctrl.h>

class CWnd;

typedef LRESULT (CWnd::*AFX_PMSG_MESSAGE)(WPARAM, LPARAM);
typedef void (CWnd::*AFX_PMSG_COMMAND)();
typedef void (CWnd::*AFX_PMSG_NOTIFY)(NMHDR *, LRESULT *);
typedef void (CWnd::*AFX_PMSG_COMMAND_RANGE)(UINT);

enum class AfxEntryKind { End, Message, Command, Control, Notify, CommandRange, ControlRange };

struct AFX_MSGMAP_ENTRY {
    AfxEntryKind kind;
    UINT message;  // ON_MESSAGE
    UINT code;     // ON_CONTROL, ON_NOTIFY, ON_CONTROL_RANGE
    UINT id;       // ON_COMMAND, ON_CONTROL, ON_NOTIFY; the first id of a range
    AFX_PMSG_MESSAGE onMessage;
    AFX_PMSG_COMMAND onCommand;
    AFX_PMSG_NOTIFY onNotify;
    UINT lastId;                           // the last id of a range
    AFX_PMSG_COMMAND_RANGE onCommandRange;  // given the id
};

struct AFX_MSGMAP {
    const AFX_MSGMAP *(*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY *lpEntries;
};

#define DECLARE_MESSAGE_MAP()                         \
protected:                                            \
    static const AFX_MSGMAP *GetThisMessageMap();     \
    const AFX_MSGMAP *GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
    const AFX_MSGMAP *theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP *theClass::GetThisMessageMap()                                   \
    {                                                                                 \
        typedef theClass ThisClass;                                                   \
        typedef baseClass TheBaseClass;                                               \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                         \
    {AfxEntryKind::End, 0, 0, 0, nullptr, nullptr, nullptr, 0, nullptr}           \
    }                                                                             \
    ;                                                                             \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries};    \
    return &map;                                                                  \
    }

#define ON_MESSAGE(message, memberFxn) \
    {AfxEntryKind::Message, message, 0, 0, static_cast<AFX_PMSG_MESSAGE>(&ThisClass::memberFxn), nullptr, nullptr, 0, nullptr},

// menu items, accelerators and button clicks; never another notification of a control
#define ON_COMMAND(id, memberFxn) \
    {AfxEntryKind::Command, 0, 0, id, nullptr, static_cast<AFX_PMSG_COMMAND>(&ThisClass::memberFxn), nullptr, 0, nullptr},

// as ON_COMMAND for the ids first..last; the handler is given the id
#define ON_COMMAND_RANGE(first, last, memberFxn) \
    {AfxEntryKind::CommandRange, 0, 0, first, nullptr, nullptr, nullptr, last, \
     static_cast<AFX_PMSG_COMMAND_RANGE>(&ThisClass::memberFxn)},

#define ON_CONTROL(code, id, memberFxn) \
    {AfxEntryKind::Control, 0, code, id, nullptr, static_cast<AFX_PMSG_COMMAND>(&ThisClass::memberFxn), nullptr, 0, nullptr},

// one notification code of the controls first..last; the handler is given the id
#define ON_CONTROL_RANGE(code, first, last, memberFxn) \
    {AfxEntryKind::ControlRange, 0, code, first, nullptr, nullptr, nullptr, last, \
     static_cast<AFX_PMSG_COMMAND_RANGE>(&ThisClass::memberFxn)},

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)

#define ON_NOTIFY(code, id, memberFxn) \
    {AfxEntryKind::Notify, 0, static_cast<UINT>(code), id, nullptr, nullptr, static_cast<AFX_PMSG_NOTIFY>(&ThisClass::memberFxn), 0, nullptr},
