#include "tools/platform/native.h"

#include "testutil.h"
#include "tools/shell/gbk.h"

#include <gtest/gtest.h>

namespace {

const QString transcript = QStringLiteral("正在 Ping 127.0.0.1 具有 32 字节的数据:\r\n"
                                          "来自 127.0.0.1 的回复: 字节=32 时间<1ms TTL=128\r\n"
                                          "\r\n"
                                          "127.0.0.1 的 Ping 统计信息:\r\n"
                                          "    数据包: 已发送 = 1，已接收 = 1，丢失 = 0 (0% 丢失)，\r\n"
                                          "往返行程的估计时间(以毫秒为单位):\r\n"
                                          "    最短 = 0ms，最长 = 0ms，平均 = 0ms\r\n");

QByteArray toGbk(const QString& text)
{
    return gbkBytes(text);
}

} // namespace

// The system decoder behind GbkDecoder keeps nothing between calls, as MultiByteToWideChar on Windows
// does, so the tests below show our own carry and not one a stateful decoder would hide.
TEST(GbkDecoder, SystemDecoderIsStateless)
{
    const QString first = native::decodeCodePage(QByteArrayView("ab\xd5", 3), 936);
    const QString second = native::decodeCodePage(QByteArrayView("\xfd\xd4\xda", 3), 936);
    EXPECT_NE(first + second, QStringLiteral("ab正在"));
    EXPECT_EQ(native::decodeCodePage(QByteArrayView("ab\xd5\xfd", 4), 936), QStringLiteral("ab正"));
}

TEST(GbkDecoder, KeepsACharacterSplitAcrossReadsWhole)
{
    GbkDecoder decoder;
    // 正 is D5 FD.
    EXPECT_EQ(decoder.decode(QByteArrayView("ab\xd5", 3)), QStringLiteral("ab"));
    EXPECT_EQ(decoder.decode(QByteArrayView("\xfd\xd4", 2)), QStringLiteral("正"));
    EXPECT_EQ(decoder.decode(QByteArrayView("\xda", 1)), QStringLiteral("在"));
    EXPECT_EQ(decoder.flush(), QString());
}

TEST(GbkDecoder, EverySplitPointOfATranscriptDecodesTheSame)
{
    const QByteArray bytes = toGbk(transcript);
    ASSERT_GT(bytes.size(), transcript.size()); // really two-byte characters
    for (qsizetype at = 0; at <= bytes.size(); ++at) {
        GbkDecoder decoder;
        QString text = decoder.decode(QByteArrayView(bytes).first(at));
        text += decoder.decode(QByteArrayView(bytes).sliced(at));
        text += decoder.flush();
        ASSERT_EQ(text, transcript) << "split at " << at;
    }
    GbkDecoder bytewise;
    QString text;
    for (const char byte : bytes) {
        text += bytewise.decode(QByteArrayView(&byte, 1));
    }
    EXPECT_EQ(text + bytewise.flush(), transcript);
}

TEST(GbkDecoder, LeadByteLeftAtTheEndBecomesAReplacement)
{
    GbkDecoder decoder;
    EXPECT_EQ(decoder.decode(QByteArrayView("ok\xd5", 3)), QStringLiteral("ok"));
    EXPECT_EQ(decoder.flush(), QString(QChar::ReplacementCharacter));
    EXPECT_EQ(decoder.decode(QByteArrayView("x", 1)), QStringLiteral("x"));
}
