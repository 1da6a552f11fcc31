#pragma once
// An invalid schedule argument; the start-up code lists it among the errors it catches.

#include <exception>

namespace Schedule {
class InvalidArg : public std::exception {
};
}
