#pragma once
// The start-up's removal of an update file left in the data folder by an earlier update.

#include <string>

namespace Left_Over_Update {
// Deletes app_data + "\Quillmark\Quillmark Hivekeeper\QuillmarkUpdate.exe" when it is a
// plain file named so, never through a link; the outcome is not reported.
void Remove(const std::wstring &app_data);
}
