#pragma once

// The one base of the failures that bad input or a user's action can cause: a damaged stream or
// template, a text that is no number or date, an expression or script that does not compile or run,
// a dataset or printer that fails. Handlers catch this base; programming errors (std::logic_error,
// std::bad_alloc) are no TalwickError and go on to the program's top-level guard.

#include <stdexcept>

class TalwickError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
