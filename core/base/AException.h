#pragma once
// The engine's and the language manager's error: a code and a wide text that says
// where or on what the failure happened. Thrown by value, caught by reference.

#include "AString.h"

// The codes the program throws; the numbers are the ones its reports and exit codes show.
enum AException_Code : int {
    AEXCEPTION_LOADING_BIG_VALUE = 3,     // a startup value too big to load
    AEXCEPTION_ENUMERATION_FAILED = 5,    // a key's subkeys could not be listed
    AEXCEPTION_CANNOT_CREATE_FILE = 12,   // text: the file or folder
    AEXCEPTION_CANNOT_WRITE_FILE = 13,    // text: the file
    AEXCEPTION_STOPPED = 22,              // the run flag was cleared
    AEXCEPTION_NEVER_CHECKED = 23,        // a raw record's check
    AEXCEPTION_NEVER_CLONED = 24,         // a raw record's clone
    AEXCEPTION_NEVER_FIXED = 25,          // a raw record's fix
    AEXCEPTION_NO_TABLE = 26,             // no text table for the language
    AEXCEPTION_NO_TEXT = 27,              // no text of that id
    AEXCEPTION_NO_CONTROL = 28,           // no such child control
    AEXCEPTION_TABLE_TWICE = 29,          // a language's table registered again
    AEXCEPTION_TABLES_DIFFER = 30,        // the tables' ids differ
    AEXCEPTION_UNKNOWN_STATE = 31         // an animation state or image id not known
};

class AException {
public:
    AException(int code, const wchar_t *text) : code(code), text(text) {}
    AException(int code, const AString &text) : code(code), text(text) {}

    int code;
    AString text;
};
