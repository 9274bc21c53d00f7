#pragma once

#include <QStringList>

// The names of the machine's serial ports ("COM1", "/dev/ttyS0", ...) in libserialport's order; empty
// when the ports cannot be listed. The ports are not opened.
QStringList findSerialPort();
