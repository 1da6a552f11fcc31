#pragma once
// The scheduled work item exists but cannot be read.

#include <exception>

namespace Schedule {
class CouldNotLoadTask : public std::exception {
};
}
