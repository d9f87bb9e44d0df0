#pragma once
// The error of a failed operating-system call, carrying the system's own
// message as UTF-8 text. Qt-free so that the Windows build can use it.

#include <stdexcept>
#include <string>

class EOSError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
