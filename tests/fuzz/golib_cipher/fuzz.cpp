// The native library's cipher entries: no text decrypts unless this key made it (the input's bytes,
// whatever they are, give an error result), and every valid UTF-8 password comes back from its cipher
// text, which refuses any change.

#include "common/fuzzsupport.h"
#include "golib.h"
#include "utf8.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        const std::string text = input.ConsumeRemainingBytesAsString();
        FUZZ_ASSERT(golibIsError(AesDecryptCBC(text.c_str())));
        return 0;
    }
    const std::size_t change = input.ConsumeIntegral<std::uint16_t>();
    const char replacement = input.ConsumeIntegral<char>();
    const std::string plain = std::string(input.ConsumeRemainingBytesAsString().c_str());
    const char* encrypted = AesEncryptCBC(plain.c_str());
    if (!isValidUtf8(plain)) {
        FUZZ_ASSERT(golibIsError(encrypted));
        return 0;
    }
    FUZZ_ASSERT(!golibIsError(encrypted));
    std::string cipher = encrypted;
    FUZZ_ASSERT(AesDecryptCBC(cipher.c_str()) == plain);
    std::string altered = cipher;
    altered[change % altered.size()] = replacement;
    if (altered != cipher && replacement != '\0') {
        FUZZ_ASSERT(golibIsError(AesDecryptCBC(altered.c_str())));
    }
    return 0;
}
