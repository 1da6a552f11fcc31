/*
 * Turns the description of a backup into the texts a list shows for it. One constructor unpacks
 * and checks stored numbers, the other takes its parts as given. The kind and scope names go
 * through Text, which falls back to the English wording when there is no language manager or its
 * lookup throws; the date's order of day and month follows the language as well.
 */
#include "ABackup_Descr.h"

#include <cwchar>
#include "AsLanguage_Manager.h"
#include "Text_Ids.h"

ABackup_Descr::ABackup_Descr(const AString &path, DWORD date, DWORD params, AsLanguage_Manager *language)
    : kind(BACKUP_KIND_UNKNOWN), scope(BACKUP_SCOPE_UNKNOWN), date(date), path(path), valid(false),
      language(language)
{
    // Kind in the high word, scope in the low one: 0x00020001 gives kind 2 (manual) and scope 1
    // (full).
    DWORD stored_kind = params >> 16;
    DWORD stored_scope = params & 0xFFFF;
    // A number outside the known ones leaves the UNKNOWN set above, and the record then ends up
    // not valid.
    if (stored_kind >= BACKUP_KIND_SCHEDULED && stored_kind <= BACKUP_KIND_AUTOMATIC)
        kind = static_cast<int>(stored_kind);
    if (stored_scope == BACKUP_SCOPE_FULL || stored_scope == BACKUP_SCOPE_CUSTOM)
        scope = static_cast<int>(stored_scope);
    // The plain name date would be the DWORD parameter here, which hides the converted member.
    valid = this->date.Is_Set() && kind != BACKUP_KIND_UNKNOWN && scope != BACKUP_SCOPE_UNKNOWN;
}

// Has no language manager, so its texts come out in English.
ABackup_Descr::ABackup_Descr(int kind, int scope, const ADate_Time &date, const AString &path)
    : kind(kind), scope(scope), date(date), path(path), valid(true), language(nullptr)
{
}

const wchar_t *ABackup_Descr::Text(int id, const wchar_t *english) const
{
    if (!language)
        return english;
    try {
        return language->Get_String(id);
    } catch (...) {
        // a table without the text still gives the list a readable column
        return english;
    }
}

AString ABackup_Descr::Get_Kind_Name() const
{
    switch (kind) {
    case BACKUP_KIND_SCHEDULED:
        return AString(L"Scheduled");
    case BACKUP_KIND_MANUAL:
        return AString(Text(Text_Id::Manual, L"Manual"));
    case BACKUP_KIND_AUTOMATIC:
        return AString(Text(Text_Id::Automatic, L"Automatic"));
    default:
        return AString(L"Unknown");
    }
}

AString ABackup_Descr::Get_Scope_Name() const
{
    switch (scope) {
    case BACKUP_SCOPE_FULL:
        return AString(Text(Text_Id::Full, L"Full"));
    case BACKUP_SCOPE_CUSTOM:
        return AString(Text(Text_Id::Custom, L"Custom"));
    default:
        return AString(L"Unknown");
    }
}

AString ABackup_Descr::Get_Date_Text() const
{
    wchar_t buffer[16];
    // Without a language manager the month comes first, as in English.
    bool english = !language || language->Get_Current_Language() == AsLanguage_Manager::LANGUAGE_ENGLISH;
    if (english)
        swprintf(buffer, 16, L"%02d.%02d.%04d", date.Month(), date.Day(), date.Year());
    else
        swprintf(buffer, 16, L"%02d.%02d.%04d", date.Day(), date.Month(), date.Year());
    return AString(buffer);
}

AString ABackup_Descr::Get_Time_Text() const
{
    wchar_t buffer[16];
    date.Time_To_Text(buffer, 16);
    return AString(buffer);
}

AString ABackup_Descr::Get_Name() const
{
    wchar_t buffer[32];
    date.Date_Time_To_Text(buffer, 32);
    return AString(buffer);
}
