#pragma once

#include <thread>

// Loads the system's font configuration on a thread of its own while the application object connects
// to the display: on Linux the configuration's files take longer to read than anything else of the
// start-up, and nothing before the first font needs them. The toolkit's own font set-up must wait for
// join(), or it would load the whole configuration a second time alongside this one.
class FontWarmup {
public:
    FontWarmup();
    // Joins, whatever way the start-up ends.
    ~FontWarmup();
    FontWarmup(const FontWarmup&) = delete;
    FontWarmup& operator=(const FontWarmup&) = delete;

    // Waits for the configuration to be loaded. Once is enough; later calls return at once.
    void join();

private:
    std::thread m_thread;
};
