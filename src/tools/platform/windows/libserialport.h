#pragma once

// The few libserialport calls the program makes, for Windows, where the library is not built: the
// serial ports are the ones Windows lists under the registry key HARDWARE\DEVICEMAP\SERIALCOMM, as
// libserialport's own Windows form reads them. Same names and meanings as libserialport's, so the
// caller (tools/findserialport.cpp) is one text for both systems.

#ifdef __cplusplus
extern "C" {
#endif

enum sp_return { SP_OK = 0, SP_ERR_ARG = -1, SP_ERR_FAIL = -2, SP_ERR_MEM = -3, SP_ERR_SUPP = -4 };

struct sp_port;

// A list of the ports ending in a null pointer; free it with sp_free_port_list.
enum sp_return sp_list_ports(struct sp_port*** list_ptr);
void sp_free_port_list(struct sp_port** ports);
// The port's name ("COM3"), valid while the port is.
char* sp_get_port_name(const struct sp_port* port);
// A port for a name; free it with sp_free_port.
enum sp_return sp_get_port_by_name(const char* portname, struct sp_port** port_ptr);
void sp_free_port(struct sp_port* port);

#ifdef __cplusplus
}
#endif
