#include "cardtext.h"

#include "testutil.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST_F(ControllerTest, StartsWithPlaceholders)
{
    EXPECT_EQ(controller->formData["name"], "");
    for (const char* key : { "idx", "ipaddress", "mask", "gateway", "dns1", "dns2" }) {
        EXPECT_EQ(controller->formData[key], "Loading..") << key;
    }
    ASSERT_EQ(controller->cards.size(), 1);
    EXPECT_EQ(controller->cards[0]["listindex"], "0");
    EXPECT_EQ(controller->cards[0]["cardname"], "Loading..");
    EXPECT_EQ(controller->cards[0]["status"], "Loading..");
    ASSERT_EQ(controller->favourites.size(), 1);
    EXPECT_EQ(controller->favourites[0]["name"], "loading");
}

TEST_F(ControllerTest, ReadFillsCardsAndFormFromTheChosenCard)
{
    CardText second;
    second.idx = "12";
    second.ipaddress = "127.0.0.3";
    source = cardList({ CardText(), second });
    selectedCardIndex = 1;
    QSignalSpy spy(controller, &Controller::updated);
    runTask(controller->initDate());
    ASSERT_EQ(controller->cards.size(), 2);
    EXPECT_EQ(controller->formData["idx"], "12");
    EXPECT_EQ(controller->formData["ipaddress"], "127.0.0.3");
    EXPECT_EQ(controller->formData["dns2"], "");
    // A card has no name: the form reads "null" and empties its name field.
    EXPECT_EQ(controller->formData["name"], "null");
    ASSERT_FALSE(spy.isEmpty());
    EXPECT_EQ(spy.last().at(0).toStringList(), (QStringList { "ipform", "ipinfo" }));
}

TEST_F(ControllerTest, FewerCardsThanTheChoiceChoosesTheLastOne)
{
    CardText a, b, c;
    b.idx = "5";
    c.idx = "6";
    source = cardList({ a, b, c });
    selectedCardIndex = 2;
    runTask(controller->initDate());
    EXPECT_EQ(controller->formData["idx"], "6");
    source = cardList({ a, b });
    runTask(controller->initDate());
    EXPECT_EQ(selectedCardIndex, 1);
    EXPECT_EQ(controller->chosenCard()["idx"], "5");
    EXPECT_EQ(controller->formData["idx"], "5");
}

TEST_F(ControllerTest, MalformedTextLeavesEverythingAsItWas)
{
    runTask(controller->initDate());
    const auto cards = controller->cards;
    const auto form = controller->formData;
    QSignalSpy spy(controller, &Controller::updated);
    for (const QString& bad : { QString("[]"), QString("[map[idx:3, broken,]]") }) {
        source = bad;
        EXPECT_THROW(runTask(controller->initDate()), CardListFormatError);
    }
    EXPECT_EQ(controller->cards, cards);
    EXPECT_EQ(controller->formData, form);
    EXPECT_TRUE(spy.isEmpty());
}

TEST_F(ControllerTest, UpDataMakesTextsOfEveryKey)
{
    QVariantMap data { { "name", "office" }, { "idx", 7 }, { "ipaddress", "127.0.0.9" },
        { "dns1", QVariant() } };
    controller->upData(data);
    EXPECT_EQ(controller->formData["name"], "office");
    EXPECT_EQ(controller->formData["idx"], "7");
    EXPECT_EQ(controller->formData["ipaddress"], "127.0.0.9");
    EXPECT_EQ(controller->formData["dns1"], "null");
    EXPECT_EQ(controller->formData["mask"], "null");
}
