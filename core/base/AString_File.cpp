// The file-system members of AString.

#include "AString.h"
#include <windows.h>

bool AString::File_Exists(bool &failed) const
{
    failed = false;
    if (length == 0)
        return false;
    DWORD attributes = GetFileAttributesW(text);
    return Attributes_Say_Exists(attributes, attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS,
                                 failed);
}

bool AString::Attributes_Say_Exists(unsigned long attributes, unsigned long error, bool &failed)
{
    failed = false;
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return true;
    // The errors that the boost filesystem library's exists() takes as "nothing there";
    // a sharing violation means something is there; any other error is a failed test.
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_INVALID_PARAMETER:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
        return false;
    case ERROR_SHARING_VIOLATION:
        return true;
    default:
        failed = true;
        return false;
    }
}

bool AString::File_Exists() const
{
    bool failed;
    return File_Exists(failed);
}

bool AString::Delete_File() const
{
    return DeleteFileW(text) != 0;
}
