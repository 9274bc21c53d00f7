#include "tools/typename.h"

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

#include <cstdlib>
#include <memory>
#include <string_view>

std::string readableTypeName(const std::type_info& type)
{
    std::string name = type.name();
#if __has_include(<cxxabi.h>)
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), std::free);
    if (status == 0 && demangled) {
        name = demangled.get();
    }
#endif
    // MSVC's names are readable already but say what kind of type it is.
    for (std::string_view kind : { "class ", "struct " }) {
        if (name.starts_with(kind)) {
            name.erase(0, kind.size());
        }
    }
    return name;
}
