// The one error type of the linker: every refusal names the file at fault and what is wrong with it.
#pragma once

#include <stdexcept>
#include <string>

namespace nelink {

class LinkError : public std::runtime_error {
public:
    LinkError(const std::string& file, const std::string& what)
        : std::runtime_error(file + ": " + what) {}
};

}  // namespace nelink
