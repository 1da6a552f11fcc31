#pragma once
// What every scheduled work item carries besides its trigger: the program to start.

#include <string>
#include "IBaseData.h"

namespace Schedule {
class BaseDataImpl : public IBaseData {
public:
    std::wstring Parameters;
    std::wstring WorkingDirectory;
    std::wstring Comment;
    std::wstring ApplicationName;

protected:
    BaseDataImpl() = default;
    BaseDataImpl(const BaseDataImpl &) = default;
    // assignment carries the four strings only; callers copy the trigger fields
    BaseDataImpl &operator=(const BaseDataImpl &other)
    {
        Parameters = other.Parameters;
        WorkingDirectory = other.WorkingDirectory;
        Comment = other.Comment;
        ApplicationName = other.ApplicationName;
        return *this;
    }
    ~BaseDataImpl() = default;
};
}
