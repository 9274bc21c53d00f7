#include "tools/fontwarmup.h"

#include "tools/platform/native.h"

#include <system_error>

FontWarmup::FontWarmup()
{
    try {
        m_thread = std::thread(native::loadFontConfiguration);
    } catch (const std::system_error&) {
        // No thread to spare: the toolkit loads the configuration itself, as it would anyway.
    }
}

FontWarmup::~FontWarmup()
{
    join();
}

void FontWarmup::join()
{
    if (m_thread.joinable()) {
        m_thread.join();
    }
}
