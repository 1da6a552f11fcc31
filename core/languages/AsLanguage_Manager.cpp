/*
 * Keeps one registered text table per language and finds texts by walking a table up to its first
 * entry without text. The constructor registers the four tables, checks them against each other
 * and only then reads the stored choice, which replaces the default passed in. Member lookups go
 * from language to table and from id to entry, and throw when either is missing. A language change
 * sets the new state first, then tells the listeners, and stores the choice last.
 */
#include "AsLanguage_Manager.h"

#include "AException.h"
#include "ARegistry.h"
#include "Product_Settings.h"

namespace {
const wchar_t Get_String_Text[] = L"AsLanguage_Manager::Get_String";
const wchar_t Set_Text_Text[] = L"AsLanguage_Manager::Set_Text";

bool Is_Language(int language)
{
    return language >= AsLanguage_Manager::LANGUAGE_ENGLISH && language <= AsLanguage_Manager::LANGUAGE_ITALIAN;
}
}

AsLanguage_Manager::AsLanguage_Manager(int default_language)
    : tables(16), listeners(16), default_language(default_language), current_language(default_language)
{
    try {
        Add_String_Table(LANGUAGE_ENGLISH, L"English", Lang_English, &Lang_English_Textless);
        Add_String_Table(LANGUAGE_FRENCH, L"Fran\u00E7ais", Lang_French, &Lang_French_Textless);
        Add_String_Table(LANGUAGE_GERMAN, L"Deutsch", Lang_German, &Lang_German_Textless);
        Add_String_Table(LANGUAGE_ITALIAN, L"Italiano", Lang_Italian, &Lang_Italian_Textless);
        Check_Tables(tables);
    } catch (...) {
        // the destructor does not run for a half-built manager
        Free_Tables();
        throw;
    }
    Read_Stored_Language();
}

AsLanguage_Manager::~AsLanguage_Manager()
{
    Free_Tables();
}

void AsLanguage_Manager::Free_Tables()
{
    for (int i = 0; i < tables.count; ++i)
        delete tables.items[i];
    tables.Clear();
}

void AsLanguage_Manager::Add_String_Table(int language, const wchar_t *name, const ALang_Entry *table,
                                          const ALang_Textless_Id *textless)
{
    // Find_Table returns the first match, so a second table for the same language could never be
    // reached.
    if (Find_Table(language))
        throw AException(AEXCEPTION_TABLE_TWICE, L"AsLanguage_Manager::Add_String_Table");
    // Only this small record is allocated and later deleted by Free_Tables; the text table and the
    // text-less record are borrowed and must outlive the manager.
    tables.Append(new ALang_Resource{language, AString(name), table, textless});
}

void AsLanguage_Manager::Check_Tables(const AList<ALang_Resource *> &tables)
{
    if (tables.count == 0)
        return;
    const ALang_Resource &first = *tables.items[0];
    if (tables.count > 1) {
        // Position by position up to the first closing entry. A table that ends sooner or
        // later than the first one differs too, and is never read past its end.
        for (int position = 0;; ++position) {
            const ALang_Entry &reference = first.table[position];
            for (int i = 1; i < tables.count; ++i) {
                const ALang_Entry &other = tables.items[i]->table[position];
                if (other.id != reference.id || (other.text == nullptr) != (reference.text == nullptr))
                    throw AException(AEXCEPTION_TABLES_DIFFER, L"");
            }
            if (!reference.text)
                break;
        }
    }
    // Looking in the first table is enough, because the loop above has shown that the others hold
    // the same ids at the same positions. The text-less id needs its exemption since Find_Entry
    // sees only entries with a text.
    for (ELang_Item item : ELang_Item_All) {
        if (!Find_Entry(first, item) && !(first.textless && first.textless->id == item))
            throw AException(AEXCEPTION_TABLES_DIFFER, L"Extra constant in ELang_Item enum");
    }
}

void AsLanguage_Manager::Read_Stored_Language()
{
    // made here when missing, as the settings write into it only when it is there
    Registry_Key key;
    if (Product_Settings::Open(KEY_QUERY_VALUE, Product_Settings::Missing_Key::Make, key) != ERROR_SUCCESS)
        return;
    DWORD value = 0;
    if (Read_Setting(key.Get(), Product_Settings::Language, value)) {
        // the language may be stored as its digit character
        if (value >= 0x31 && value <= 0x35)
            value -= 0x30;
        // A stored character 0x32 has become 2 here and selects French, just as a plain 2 does.
        // 0x35 becomes 5, which has no registered table, so the default given to the constructor
        // stays.
        if (value >= 1 && value <= 4) {
            default_language = static_cast<int>(value);
            current_language = static_cast<int>(value);
        }
    }
}

const ALang_Resource *AsLanguage_Manager::Find_Table(int language) const
{
    for (int i = 0; i < tables.count; ++i) {
        if (tables.items[i]->language == language)
            return tables.items[i];
    }
    return nullptr;
}

const ALang_Entry *AsLanguage_Manager::Find_Entry(const ALang_Resource &resource, int id)
{
    // the first closing entry (no text) ends the table; id 0 finds the empty opening entry
    for (const ALang_Entry *entry = resource.table; entry->text; ++entry) {
        if (entry->id == id)
            return entry;
    }
    return nullptr;
}

const wchar_t *AsLanguage_Manager::Get_String(int id) const
{
    return Get_String(id, current_language != 0 ? current_language : default_language);
}

const wchar_t *AsLanguage_Manager::Get_String(int id, int language) const
{
    const ALang_Resource *resource = Find_Table(language != 0 ? language : default_language);
    if (!resource)
        throw AException(AEXCEPTION_NO_TABLE, Get_String_Text);
    const ALang_Entry *entry = Find_Entry(*resource, id);
    if (!entry)
        throw AException(AEXCEPTION_NO_TEXT, Get_String_Text);
    return entry->text;
}

// With a manager an unknown id still throws; only the walk through the English table answers with
// an empty text.
const wchar_t *AsLanguage_Manager::Text_Of(const AsLanguage_Manager *language, int id)
{
    if (language)
        return language->Get_String(id);
    for (const ALang_Entry *entry = Lang_English; entry->text; ++entry)
        if (entry->id == id)
            return entry->text;
    return L"";
}

// With the text "%s of %s" and the parts "%s" and "9", the first part goes in at 0 and the search
// resumes at 2, behind it. The next match is at 6, and the result is "%s of 9". Parts left over
// are dropped, and a %s without a part stays in the text.
std::wstring AsLanguage_Manager::Filled(std::wstring text, std::initializer_list<std::wstring> parts)
{
    size_t from = 0;
    for (const std::wstring &part : parts) {
        const size_t at = text.find(L"%s", from);
        if (at == std::wstring::npos)
            break;
        text.replace(at, 2, part);
        from = at + part.size();
    }
    return text;
}

// The text id doubles as the control id. Table, entry and control are all looked up before the
// control is touched, so a call that throws leaves it unchanged.
void AsLanguage_Manager::Set_Text(HWND window, int language, int id, bool set_text) const
{
    if (!window || !IsWindow(window))
        return;
    const ALang_Resource *resource = Find_Table(language != 0 ? language : default_language);
    if (!resource)
        throw AException(AEXCEPTION_NO_TABLE, Set_Text_Text);
    const ALang_Entry *entry = Find_Entry(*resource, id);
    if (!entry)
        throw AException(AEXCEPTION_NO_TEXT, Set_Text_Text);
    HWND control = GetDlgItem(window, id);
    if (!control)
        throw AException(AEXCEPTION_NO_CONTROL, Set_Text_Text);
    if (set_text)
        SetWindowTextW(control, entry->text);
    // An all-zero rectangle means the entry has no layout of its own, and the control keeps its
    // place. One nonzero value is enough to apply all four, in client coordinates of the parent
    // window.
    if (entry->x == 0 && entry->y == 0 && entry->width == 0 && entry->height == 0)
        return;
    MoveWindow(control, entry->x, entry->y, entry->width, entry->height, TRUE);
}

void AsLanguage_Manager::Set_Texts(HWND window, int language, int count, const int *ids, bool set_text) const
{
    if (!ids)
        return;
    // An id that throws ends the loop: the controls before it keep their new texts, those after it
    // are not reached.
    for (int i = 0; i < count; ++i)
        Set_Text(window, language, ids[i], set_text);
}

void AsLanguage_Manager::Set_Language(int language)
{
    // only a registered language: any other would leave every later lookup failing
    if (language == current_language || !Is_Language(language) || !Find_Table(language))
        return;
    // Set before the listeners are told, so that a listener fetching its texts during the call
    // already gets the new language.
    default_language = language;
    current_language = language;

    // A listener may leave (or make another leave) while it is told: walk a copy, and skip
    // whoever is no longer registered when its turn comes.
    AList<IMultilanguage *> told(listeners);
    // The check compares pointers only, so a listener that left and was destroyed is never
    // dereferenced. One that joins during the walk is not in the copy and is not told of this
    // change.
    for (int i = 0; i < told.count; ++i) {
        IMultilanguage *listener = told.items[i];
        bool registered = false;
        for (int j = 0; j < listeners.count && !registered; ++j)
            registered = listeners.items[j] == listener;
        if (registered)
            listener->Set_Language(language);
    }

    // Stored as the plain number 1 to 4, which Read_Stored_Language accepts without converting it.
    Product_Settings::Write_Dword(Product_Settings::Language, static_cast<DWORD>(language),
                                  Product_Settings::Missing_Key::Make);
}

// The pointer is not owned: a listener has to remove itself before it is destroyed. One added
// twice is told twice.
void AsLanguage_Manager::Add_Listener(IMultilanguage *listener)
{
    listeners.Append(listener);
}

// Takes out every registration of the listener. The index stays put after a removal, because
// another item has moved into that position.
void AsLanguage_Manager::Remove_Listener(IMultilanguage *listener)
{
    for (int i = 0; i < listeners.count;) {
        if (listeners.items[i] == listener)
            listeners.Remove_At(i);
        else
            ++i;
    }
}

const wchar_t *AsLanguage_Manager::Get_Language_Code() const
{
    switch (current_language) {
    case LANGUAGE_FRENCH:
        return L"fr";
    case LANGUAGE_GERMAN:
        return L"de";
    case LANGUAGE_ITALIAN:
        return L"it";
    default:
        return L"en";
    }
}

// These spellings repeat the names registered in the constructor, so a change to one needs the
// same change in the other.
const wchar_t *AsLanguage_Manager::Get_Language_Name() const
{
    switch (current_language) {
    case LANGUAGE_ENGLISH:
        return L"English";
    case LANGUAGE_FRENCH:
        return L"Fran\u00E7ais";
    case LANGUAGE_GERMAN:
        return L"Deutsch";
    case LANGUAGE_ITALIAN:
        return L"Italiano";
    default:
        return L"";
    }
}

// The vector is not cleared first. With only the constructor's tables registered, the first name
// appended belongs to language 1, the second to language 2.
void AsLanguage_Manager::Get_Language_Names(std::vector<std::wstring> &names) const
{
    for (int i = 0; i < tables.count; ++i)
        names.push_back(tables.items[i]->name.c_str());
}
