#pragma once

// Passwords and other secrets that tests hand to the program. Every one starts with testSecretMark, so
// the check that runs after the whole test suite (tests/secrets) recognises it wherever it turns up in
// clear: a test's output, a log, a file left in a test's working folder. Plain C++, so that the native
// library's own test program can use it too.

#include <string>

inline constexpr const char* testSecretMark = "VarnekTestSecret-";

// A test secret: the mark followed by name (any text, so that a test can give it quotes, blanks, ...).
inline std::string makeTestSecret(const std::string& name)
{
    return testSecretMark + name;
}
