/*
 * Builds one shared set of GDI fonts and text styles on the first Get_Instance and deletes the
 * fonts in Release_Instance. Make_Font starts from the system's default GUI font and changes only
 * what its arguments ask for.
 */
#include "AsFonts_Manager.h"

#include <cwchar>

namespace {
AsFonts_Manager *instance = nullptr;
const wchar_t Trebuchet[] = L"Trebuchet MS";

LOGFONTW Default_Gui_Font()
{
    LOGFONTW font = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    return font;
}

// face, when given, replaces the whole face field, so a longer old name leaves no tail
HFONT Make_Font(int height, int weight, bool underline, const wchar_t *face)
{
    LOGFONTW font = Default_Gui_Font();
    // The heights passed here are positive, which GDI takes as cell height, not character height.
    font.lfHeight = height;
    // Weight 0 keeps the default font's weight.
    if (weight)
        font.lfWeight = weight;
    font.lfUnderline = underline ? TRUE : FALSE;
    if (face) {
        wmemset(font.lfFaceName, 0, LF_FACESIZE);
        // Copying one character less than the field holds leaves the terminating zero in place.
        wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    }
    return ::CreateFontIndirectW(&font);
}
}

AsFonts_Manager *AsFonts_Manager::Get_Instance()
{
    if (!instance)
        instance = new AsFonts_Manager;
    return instance;
}

void AsFonts_Manager::Release_Instance()
{
    delete instance;
    // A later Get_Instance builds a new set; font handles taken from the old one are no longer
    // valid.
    instance = nullptr;
}

AsFonts_Manager::AsFonts_Manager()
    : Face_Name(Trebuchet),
      Button_Font(Make_Font(14, FW_BOLD, false, L"Tahoma")),
      Button_Text_Color(0xFFFFFF),
      Title_Style{Trebuchet, 11, true, 0x505050},
      Text_Style{Trebuchet, 12, false, 0x444444},
      Caption_Font(Make_Font(12, FW_BOLD, false, nullptr)),
      Option_Style{Trebuchet, 12, false, 0x444444},
      Label_Size(12),
      Counter_Size(12),
      Highlight_Style{Trebuchet, 13, true, 0x0055FF},
      Choice_Font(Make_Font(16, 0, false, Trebuchet)),
      Control_Font(Make_Font(16, 0, false, Trebuchet)),
      Heading_Font(Make_Font(16, FW_BOLD, false, Trebuchet)),
      Link_Font(Make_Font(16, 0, true, Trebuchet))
{
}

AsFonts_Manager::~AsFonts_Manager()
{
    // A new font member has to be added to this list, or its handle leaks.
    for (HFONT font : {Button_Font, Caption_Font, Choice_Font, Control_Font, Heading_Font, Link_Font}) {
        if (font)
            ::DeleteObject(font);
    }
}
