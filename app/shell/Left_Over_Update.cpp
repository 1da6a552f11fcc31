#include "Left_Over_Update.h"

#include "Checked_Removal.h"

namespace Left_Over_Update {

void Remove(const std::wstring &app_data)
{
    if (app_data.empty())
        return;
    // a link planted under this name, or a folder on the way swapped for one, stays
    Checked_Removal::Remove(app_data + L"\\Quillmark\\Quillmark Hivekeeper\\QuillmarkUpdate.exe",
                            Checked_Removal::Kind::File, false);
}
}
