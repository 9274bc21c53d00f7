#include "tools/shell/gbk.h"

#include "tools/platform/native.h"

namespace {

constexpr unsigned gbkCodePage = 936;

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

QString GbkDecoder::decode(QByteArrayView chunk)
{
    QByteArray bytes = m_carry;
    bytes.append(chunk);
    const qsizetype complete = completeLength(bytes);
    m_carry = bytes.mid(complete);
    return native::decodeCodePage(QByteArrayView(bytes).first(complete), gbkCodePage);
}

QString GbkDecoder::flush()
{
    if (m_carry.isEmpty()) {
        return QString();
    }
    m_carry.clear();
    return QString(QChar::ReplacementCharacter);
}
