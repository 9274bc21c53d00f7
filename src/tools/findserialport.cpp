#include "tools/findserialport.h"

#include <libserialport.h>

QStringList findSerialPort()
{
    sp_port** ports = nullptr;
    if (sp_list_ports(&ports) != SP_OK) {
        return {};
    }
    QStringList listed;
    for (sp_port** port = ports; port && *port; ++port) {
        listed.append(QString::fromLocal8Bit(sp_get_port_name(*port)));
    }
    sp_free_port_list(ports);

    // Each name is taken once more from a handle made for it, which gives the name as the library
    // would open it.
    QStringList names;
    for (const QString& name : std::as_const(listed)) {
        sp_port* handle = nullptr;
        if (sp_get_port_by_name(name.toLocal8Bit().constData(), &handle) != SP_OK || !handle) {
            continue;
        }
        names.append(QString::fromLocal8Bit(sp_get_port_name(handle)));
        sp_free_port(handle);
    }
    return names;
}
