#include "App_Manager_Texts.h"

#include "AUninstall_Entry.h"

namespace App_Manager_Texts {

const Tweak_Box TWEAK_BOXES[10] = {{1113, 0x001}, {1114, 0x002}, {1115, 0x004}, {1117, 0x010}, {1118, 0x020},
                                   {1119, 0x040}, {1120, 0x080}, {1121, 0x100}, {1123, 0x200}, {1124, 0x400}};

std::wstring Program_Details(const AUninstall_Entry &entry)
{
    const std::pair<const wchar_t *, const std::wstring *> fields[] = {
        {L"Publisher: ", &entry.publisher},   {L"Install Source: ", &entry.install_source},
        {L"Install Location: ", &entry.install_location}, {L"Help Link: ", &entry.help_link},
        {L"Version: ", &entry.version},       {L"Contact: ", &entry.contact},
        {L"Comments: ", &entry.comments}};
    std::wstring text;
    for (const auto &field : fields)
        if (!field.second->empty())
            text += field.first + *field.second + L"\n";
    size_t end = text.find_last_not_of(L" \t\r\n");
    return end == std::wstring::npos ? std::wstring() : text.substr(0, end + 1);
}

std::wstring Optimized_Caption(const std::wstring &plain, const std::wstring &optimized_text)
{
    return plain + L" (" + optimized_text + L")";
}

namespace {
std::wstring Joined(const std::vector<std::wstring> &names)
{
    std::wstring text;
    for (const std::wstring &name : names)
        text += name + L", ";
    return text.size() >= 2 ? text.substr(0, text.size() - 2) : text;
}
}

std::wstring Optimize_Question(const std::vector<std::wstring> &marked_names, const std::wstring &text_176)
{
    return marked_names.empty() ? std::wstring() : Joined(marked_names) + text_176;
}

std::wstring Restore_Question(const std::vector<std::wstring> &unmarked_names, const std::wstring &text_177)
{
    if (unmarked_names.empty())
        return std::wstring();
    return Joined(unmarked_names) + (unmarked_names.size() == 1 ? L" is " : L" are ") + text_177;
}

int Removal_Percent(int i, int n)
{
    if (n <= 0)
        return 100;
    return static_cast<int>(static_cast<float>(i + 1) / static_cast<float>(n) * 100.0f);
}

std::wstring Failed_List_Text(const std::vector<std::wstring> &failed)
{
    std::wstring text;
    for (const std::wstring &line : failed)
        text += line + L"\r\n";
    return text;
}
}
