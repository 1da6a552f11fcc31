#pragma once
// Owner of a system handle, closed when the owner is destroyed.

namespace Common {
namespace Private {
class AutoHandleDeleter {
public:
    virtual ~AutoHandleDeleter() = default;
};
}
}
