#pragma once
// The process-wide set of fonts and text styles that gives the program's windows their
// common look. Built on first use on the user-interface thread, freed once by the main
// dialog; windows keep no font of it past that.

#include <windows.h>
#include <string>

class AsFonts_Manager {
public:
    // what the label setters take: face, size, weight and colour
    struct AText_Style {
        std::wstring face;
        int size;
        bool bold;
        COLORREF colour;
    };

    static AsFonts_Manager *Get_Instance();
    static void Release_Instance();
    std::wstring Get_Face_Name() const { return Face_Name; }

    AsFonts_Manager(const AsFonts_Manager &) = delete;
    AsFonts_Manager &operator=(const AsFonts_Manager &) = delete;

    const std::wstring Face_Name;
    HFONT Button_Font;
    const COLORREF Button_Text_Color;
    const AText_Style Title_Style;
    const AText_Style Text_Style;
    HFONT Caption_Font;
    const AText_Style Option_Style;
    const int Label_Size;
    const int Counter_Size;
    const AText_Style Highlight_Style;
    HFONT Choice_Font;
    HFONT Control_Font;
    HFONT Heading_Font;
    HFONT Link_Font;

private:
    AsFonts_Manager();
    ~AsFonts_Manager();
};
