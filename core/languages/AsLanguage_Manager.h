#pragma once
// Holds the UI text tables and the current language: hands out texts by id, applies texts
// and per-language rectangles to dialog controls, tells its listeners of a change and
// keeps the choice in the product key's "Language".

#include <windows.h>
#include <initializer_list>
#include <string>
#include <vector>
#include "AList.h"
#include "ALang_Resource.h"
#include "ELang_Item.h"
#include "IMultilanguage.h"

class AsLanguage_Manager {
public:
    enum { LANGUAGE_ENGLISH = 1, LANGUAGE_FRENCH = 2, LANGUAGE_GERMAN = 3, LANGUAGE_ITALIAN = 4 };

    // Registers the four tables, checks them (AException 30) and reads the stored language.
    explicit AsLanguage_Manager(int default_language);
    ~AsLanguage_Manager();
    AsLanguage_Manager(const AsLanguage_Manager &) = delete;
    AsLanguage_Manager &operator=(const AsLanguage_Manager &) = delete;

    // AException 29 when the language has a table already.
    void Add_String_Table(int language, const wchar_t *name, const ALang_Entry *table,
                          const ALang_Textless_Id *textless);

    // The text of the id, a pointer into the constant table. AException 26 (no table for
    // the language), 27 (no such id). Language 0: the default language.
    const wchar_t *Get_String(int id) const;
    const wchar_t *Get_String(int id, int language) const;
    // Get_String(id) of the manager; without one, the English table's text (empty for none).
    static const wchar_t *Text_Of(const AsLanguage_Manager *language, int id);
    // The text with its %s, in order, replaced by the parts; what a part holds is not
    // searched again.
    static std::wstring Filled(std::wstring text, std::initializer_list<std::wstring> parts);

    // Applies the entry of the control's id to the child control of window: its text when
    // set_text is true, its rectangle when the entry has one. Nothing when window is not a
    // window; AException 26, 27, or 28 (no such child control).
    void Set_Text(HWND window, int language, int id, bool set_text) const;
    void Set_Texts(HWND window, int language, int count, const int *ids, bool set_text) const;
    // the same for a window object that holds its handle in m_hWnd
    template <typename Window>
    void Set_Text(const Window *window, int language, int id, bool set_text) const
    {
        Set_Text(window ? window->m_hWnd : nullptr, language, id, set_text);
    }
    template <typename Window>
    void Set_Texts(const Window *window, int language, int count, const int *ids, bool set_text) const
    {
        Set_Texts(window ? window->m_hWnd : nullptr, language, count, ids, set_text);
    }

    // Languages 1 to 4 only; anything else, or the current language, changes nothing.
    void Set_Language(int language);
    int Get_Current_Language() const { return current_language; }

    void Add_Listener(IMultilanguage *listener);
    void Remove_Listener(IMultilanguage *listener);

    // AException 30 when the tables' ids differ at a position or the first table lacks an
    // id of ELang_Item (other than its text-less one).
    static void Check_Tables(const AList<ALang_Resource *> &tables);

    // "en", "fr", "de", "it" ("en" for anything but 2 to 4)
    const wchar_t *Get_Language_Code() const;
    // the display name of the current language, empty for none
    const wchar_t *Get_Language_Name() const;
    // appends the display names of the registered tables in registration order
    void Get_Language_Names(std::vector<std::wstring> &names) const;

private:
    const ALang_Resource *Find_Table(int language) const;
    static const ALang_Entry *Find_Entry(const ALang_Resource &resource, int id);
    void Read_Stored_Language();
    void Free_Tables();

    AList<ALang_Resource *> tables;
    AList<IMultilanguage *> listeners;
    int default_language;
    int current_language;
};
