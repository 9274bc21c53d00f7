#include "tools/registry.h"

Registry::Entries& Registry::entries()
{
    static Entries instance;
    return instance;
}
