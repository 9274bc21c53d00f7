#pragma once

#include <string>
#include <typeinfo>

// The name of a type as it is written in the source ("GolibError", "std::runtime_error"), for
// diagnostic lines: typeid's own names are mangled on GCC and Clang ("10GolibError").
std::string readableTypeName(const std::type_info& type);
