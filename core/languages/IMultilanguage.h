#pragma once
// Implemented by every window whose texts follow the language: the language manager
// calls it with the new language after a change.

class IMultilanguage {
public:
    virtual void Set_Language(int language) = 0;

protected:
    // listeners are never deleted through this interface
    ~IMultilanguage() = default;
};
