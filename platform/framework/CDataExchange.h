#pragma once
// One exchange between a dialog's controls and its members: into the members when
// saving, into the controls otherwise. DDX_Control binds a member object to a control.

#include "CString.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd *dialog, bool saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    bool m_bSaveAndValidate;
    CWnd *m_pDlgWnd;
};

// throws CInvalidArgException when the template has no control of that id
void DDX_Control(CDataExchange *exchange, int id, CWnd &control);
void DDX_Text(CDataExchange *exchange, int id, CString &value);
void DDX_Text(CDataExchange *exchange, int id, int &value);
void DDX_Check(CDataExchange *exchange, int id, int &value);
