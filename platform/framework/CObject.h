#pragma once
// The root of the framework's classes: a virtual destructor and run-time class information.

#include "CRuntimeClass.h"

class CObject {
public:
    static const CRuntimeClass classCObject;

    virtual ~CObject() = default;
    virtual const CRuntimeClass *GetRuntimeClass() const { return &classCObject; }
    bool IsKindOf(const CRuntimeClass *wanted) const { return GetRuntimeClass()->IsDerivedFrom(wanted); }

protected:
    CObject() = default;
};
