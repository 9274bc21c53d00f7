#include "libserialport.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

struct sp_port {
    char* name;
};

namespace {

sp_port* makePort(const char* name)
{
    auto* port = static_cast<sp_port*>(std::calloc(1, sizeof(sp_port)));
    if (!port) {
        return nullptr;
    }
    port->name = static_cast<char*>(std::malloc(std::strlen(name) + 1));
    if (!port->name) {
        std::free(port);
        return nullptr;
    }
    std::strcpy(port->name, name);
    return port;
}

// The values of SERIALCOMM name a device each and hold its port name ("COM3").
std::vector<std::string> registryPortNames()
{
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &key)
        != ERROR_SUCCESS) {
        return names; // no serial port at all: the key is missing
    }
    for (DWORD index = 0;; ++index) {
        wchar_t valueName[256];
        DWORD valueNameLength = 256;
        wchar_t data[256];
        DWORD dataBytes = sizeof(data) - sizeof(wchar_t);
        DWORD type = 0;
        const LONG status = RegEnumValueW(key, index, valueName, &valueNameLength, nullptr, &type,
            reinterpret_cast<BYTE*>(data), &dataBytes);
        if (status == ERROR_NO_MORE_ITEMS) {
            break;
        }
        if (status != ERROR_SUCCESS || type != REG_SZ) {
            continue;
        }
        data[dataBytes / sizeof(wchar_t)] = L'\0';
        char name[256];
        const int length = WideCharToMultiByte(CP_ACP, 0, data, -1, name, sizeof(name), nullptr, nullptr);
        if (length > 1) {
            names.emplace_back(name);
        }
    }
    RegCloseKey(key);
    return names;
}

} // namespace

extern "C" {

enum sp_return sp_list_ports(struct sp_port*** list_ptr)
{
    if (!list_ptr) {
        return SP_ERR_ARG;
    }
    *list_ptr = nullptr;
    const std::vector<std::string> names = registryPortNames();
    auto** list = static_cast<sp_port**>(std::calloc(names.size() + 1, sizeof(sp_port*)));
    if (!list) {
        return SP_ERR_MEM;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        list[i] = makePort(names[i].c_str());
        if (!list[i]) {
            sp_free_port_list(list);
            return SP_ERR_MEM;
        }
    }
    *list_ptr = list;
    return SP_OK;
}

void sp_free_port_list(struct sp_port** ports)
{
    if (!ports) {
        return;
    }
    for (sp_port** port = ports; *port; ++port) {
        sp_free_port(*port);
    }
    std::free(ports);
}

char* sp_get_port_name(const struct sp_port* port)
{
    return port ? port->name : nullptr;
}

// As libserialport on Windows: the name is taken as given, the port is not opened.
enum sp_return sp_get_port_by_name(const char* portname, struct sp_port** port_ptr)
{
    if (!port_ptr) {
        return SP_ERR_ARG;
    }
    *port_ptr = nullptr;
    if (!portname || !*portname) {
        return SP_ERR_ARG;
    }
    *port_ptr = makePort(portname);
    return *port_ptr ? SP_OK : SP_ERR_MEM;
}

void sp_free_port(struct sp_port* port)
{
    if (port) {
        std::free(port->name);
        std::free(port);
    }
}

} // extern "C"
