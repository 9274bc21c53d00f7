#include "cardtext.h"

#include "testutil.h"
#include "tools/netcard.h"

#include <gtest/gtest.h>

TEST(NetCardParser, TwoCardsInTheLibrarysOrder)
{
    CardText first;
    CardText second;
    second.idx = "12";
    second.cardname = "以太网 2";
    second.status = "已断开";
    second.gateway = "";
    second.dns2 = "127.0.0.54";
    const QList<CardRecord> cards = parseNetCardInfo(cardList({ first, second }));
    ASSERT_EQ(cards.size(), 2);
    const CardRecord expectedFirst { { "listindex", "0" }, { "idx", "4" }, { "cardname", "eth0" },
        { "description", "Ethernet" }, { "status", "已连接" }, { "ipaddress", "127.0.0.2" },
        { "mask", "255.0.0.0" }, { "gateway", "127.0.0.1" }, { "dns1", "127.0.0.53" }, { "dns2", "" },
        { "dncpEable", "静态" } };
    EXPECT_EQ(cards[0], expectedFirst);
    EXPECT_EQ(cards[1]["listindex"], "1");
    EXPECT_EQ(cards[1]["idx"], "12");
    EXPECT_EQ(cards[1]["cardname"], "以太网 2");
    EXPECT_EQ(cards[1]["status"], "已断开");
    EXPECT_TRUE(cards[1].contains("gateway"));
    EXPECT_EQ(cards[1]["gateway"], "");
    EXPECT_EQ(cards[1]["dns2"], "127.0.0.54");
}

struct ParseCase {
    const char* name;
    QString text;
    QString key;
    QString expected;
};

class NetCardParserValues : public ::testing::TestWithParam<ParseCase> { };

TEST_P(NetCardParserValues, FieldValue)
{
    const QList<CardRecord> cards = parseNetCardInfo(GetParam().text);
    ASSERT_FALSE(cards.isEmpty());
    EXPECT_EQ(cards.last().value(GetParam().key, "<missing>"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, NetCardParserValues,
    ::testing::Values(
        // Only what stands before a value's first colon is kept.
        ParseCase { "ValueWithColons", "[map[idx:3, ipaddress:fe80::1, mask:a:b:c,]]", "ipaddress", "fe80" },
        ParseCase { "ValueBeforeSecondColon", "[map[idx:3, mask:a:b:c,]]", "mask", "a" },
        ParseCase { "EmptyValue", "[map[idx:3, gateway:, dns1:127.0.0.53,]]", "gateway", "" },
        ParseCase { "LastFieldOfRecord", "[map[idx:3, dncpEable:DHCP,]]", "dncpEable", "DHCP" },
        ParseCase { "LaterFieldReplacesEarlier", "[map[idx:3, idx:7,]]", "idx", "7" },
        ParseCase { "ErrstrKept", "[map[idx:, cardname:, errstr:no card,]]", "errstr", "no card" },
        ParseCase { "SecondRecordIndex", "[map[idx:1,] map[idx:2,] map[idx:3,]]", "listindex", "2" }),
    [](const auto& info) { return std::string(info.param.name); });

class NetCardParserMalformed : public ::testing::TestWithParam<std::pair<const char*, QString>> { };

TEST_P(NetCardParserMalformed, Throws)
{
    EXPECT_THROW(parseNetCardInfo(GetParam().second), CardListFormatError);
}

INSTANTIATE_TEST_SUITE_P(Texts, NetCardParserMalformed,
    ::testing::Values(std::pair { "Empty", QString() }, std::pair { "NoRecord", QString("[]") },
        std::pair { "FieldWithoutColon", QString("[map[idx:3, cardname,]]") },
        std::pair { "EmptyRecordBetween", QString("[map[idx:3,] map map[idx:4,]]") },
        std::pair { "OneCharacterRecord", QString("[map[x]]") }),
    [](const auto& info) { return std::string(info.param.first); });

namespace {

// The card list rules step by step, as plainly as they read: the parser must agree with it.
QList<CardRecord> referenceParse(QString text)
{
    text.remove("[map");
    text.replace("]]", "]");
    text.remove('[');
    text.remove(']');
    QList<CardRecord> cards;
    const QStringList pieces = text.split(" map");
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (pieces[i].isEmpty()) {
            throw CardListFormatError("empty");
        }
        CardRecord card { { "listindex", QString::number(i) } };
        for (const QString& field : pieces[i].chopped(1).split(", ")) {
            const QStringList parts = field.split(':');
            if (parts.size() < 2) {
                throw CardListFormatError("colon");
            }
            card.insert(parts[0], parts[1]);
        }
        cards << card;
    }
    return cards;
}

} // namespace

TEST(NetCardParser, AgreesWithTheStepByStepRules)
{
    const QStringList texts { "[map[a:1, b:2,] map[c:3,]]", "[[map[a:1,]]]", "[map[a:[map1, b:]],]]",
        "[[mapmap[a:1,]]", "map[a:1,]", "[map[a:1,]map[b:2,]]", "[map[ma:p, [ma:1,]]", "[map[a:1, , b:2,]]",
        "[map[a:1,] map[]]", "[map[a:1,]  map[b:2,]]", "[map[:1, a::, b:x:y:z,]]", "x:y",
        "[map[idx:1, idx:2,]]", "]]]]:[[[[", "[map", "[map[a:1,, b:2,]]", "[map[a:1 , b:2,,]]",
        "[ map[a:1,]]", "[map[a:1, b: ma,]]", "[map[a:1,] ma]", "a:1, mapb:2, map" };
    for (const QString& text : texts) {
        QList<CardRecord> expected;
        bool expectedThrows = false;
        try {
            expected = referenceParse(text);
        } catch (const CardListFormatError&) {
            expectedThrows = true;
        }
        if (expectedThrows) {
            EXPECT_THROW(parseNetCardInfo(text), CardListFormatError) << text.toStdString();
        } else {
            EXPECT_EQ(parseNetCardInfo(text), expected) << text.toStdString();
        }
    }
}
