#include "tools/shell/gbk.h"

#include <QStringDecoder>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

bool isLeadByte(unsigned char byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

bool isTrailByte(unsigned char byte)
{
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

// Length of the part of bytes that ends on a character boundary; bytes starts on one.
qsizetype completeLength(QByteArrayView bytes)
{
    qsizetype i = 0;
    const qsizetype size = bytes.size();
    while (i < size) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (!isLeadByte(byte)) {
            ++i;
        } else if (i + 1 == size) {
            return i; // the second byte is still to come
        } else {
            // A lead byte without a valid second byte stands alone (the decoder replaces it).
            i += isTrailByte(static_cast<unsigned char>(bytes[i + 1])) ? 2 : 1;
        }
    }
    return size;
}

} // namespace

GbkDecoder::GbkDecoder()
{
#ifndef Q_OS_WIN
    m_decoder = std::make_unique<QStringDecoder>("GBK");
    if (!m_decoder->isValid()) {
        // GB18030 is a superset of GBK for every two-byte character.
        m_decoder = std::make_unique<QStringDecoder>("GB18030");
    }
#endif
}

GbkDecoder::~GbkDecoder() = default;
GbkDecoder::GbkDecoder(GbkDecoder&&) noexcept = default;
GbkDecoder& GbkDecoder::operator=(GbkDecoder&&) noexcept = default;

QString GbkDecoder::decodeComplete(QByteArrayView bytes)
{
    if (bytes.isEmpty()) {
        return QString();
    }
#ifdef Q_OS_WIN
    const int length = MultiByteToWideChar(936, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(936, 0, bytes.data(), int(bytes.size()), wide.data(), length);
    return QString::fromStdWString(wide);
#else
    return m_decoder->decode(bytes);
#endif
}

QString GbkDecoder::decode(QByteArrayView chunk)
{
    QByteArray bytes = m_carry;
    bytes.append(chunk);
    const qsizetype complete = completeLength(bytes);
    m_carry = bytes.mid(complete);
    return decodeComplete(QByteArrayView(bytes).first(complete));
}

QString GbkDecoder::flush()
{
    if (m_carry.isEmpty()) {
        return QString();
    }
    m_carry.clear();
    return QString(QChar::ReplacementCharacter);
}
