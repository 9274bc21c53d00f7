#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class QStringDecoder;

// Decodes GBK (code page 936) text that arrives in pieces, as the output of a Chinese Windows console
// program does: a character whose two bytes arrive in different pieces is decoded whole, once its
// second byte is there.
class GbkDecoder {
public:
    GbkDecoder();
    ~GbkDecoder();
    GbkDecoder(GbkDecoder&&) noexcept;
    GbkDecoder& operator=(GbkDecoder&&) noexcept;

    // The text of the complete characters so far; a lead byte at the end waits for the next piece.
    QString decode(QByteArrayView chunk);
    // The end of the stream: a lead byte still waiting becomes U+FFFD.
    QString flush();

private:
    QString decodeComplete(QByteArrayView bytes);

    QByteArray m_carry;
#ifndef Q_OS_WIN
    std::unique_ptr<QStringDecoder> m_decoder;
#endif
};
