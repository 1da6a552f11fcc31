#include "CXTPSkinManager.h"

bool CXTPSkinManager::LoadSkin(const wchar_t *path, const wchar_t *)
{
    m_skinPath = path;
    DWORD attributes = path ? ::GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CXTPSkinManager *XTPSkinManager()
{
    static CXTPSkinManager manager;
    return &manager;
}
