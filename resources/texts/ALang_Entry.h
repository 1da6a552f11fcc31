#pragma once
// One row of a language table: a text id, its text and, where the language needs it,
// the control's rectangle (all four 0: the control is not moved).

struct ALang_Entry {
    int id;
    const wchar_t *text;  // null only in the two closing entries
    int x, y, width, height;
};

// Names the one id that the message-text enumeration declares without a text.
struct ALang_Textless_Id {
    int id;
};

// Every table: entry 0 is {0, L""}, then the texts in the same order in every
// language, then two closing entries {0, nullptr}.
constexpr int Lang_Table_Size = 629;

extern const ALang_Entry Lang_English[Lang_Table_Size];
extern const ALang_Entry Lang_French[Lang_Table_Size];
extern const ALang_Entry Lang_German[Lang_Table_Size];
extern const ALang_Entry Lang_Italian[Lang_Table_Size];
extern const ALang_Entry Lang_Spanish[Lang_Table_Size];

extern const ALang_Textless_Id Lang_English_Textless;
extern const ALang_Textless_Id Lang_French_Textless;
extern const ALang_Textless_Id Lang_German_Textless;
extern const ALang_Textless_Id Lang_Italian_Textless;
extern const ALang_Textless_Id Lang_Spanish_Textless;
