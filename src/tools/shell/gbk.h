#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Decodes GBK (code page 936) text that arrives in pieces, as the output of a Chinese Windows console
// program does: a character whose two bytes arrive in different pieces is decoded whole, once its
// second byte is there. The split character is kept here, and only whole characters reach the
// system's decoder, which keeps no state between calls (the same on every system).
class GbkDecoder {
public:
    // The text of the complete characters so far; a lead byte at the end waits for the next piece.
    QString decode(QByteArrayView chunk);
    // The end of the stream: a lead byte still waiting becomes U+FFFD.
    QString flush();

private:
    QByteArray m_carry;
};
