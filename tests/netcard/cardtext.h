#pragma once

#include "programstate.h"
#include "tools/controllers/ipdatacontroller.h"
#include "tools/controllers/startup.h"
#include "tools/registry.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// One record as the native library writes it.
struct CardText {
    QString idx = QStringLiteral("4");
    QString cardname = QStringLiteral("eth0");
    QString description = QStringLiteral("Ethernet");
    QString status = QStringLiteral("已连接");
    QString ipaddress = QStringLiteral("127.0.0.2");
    QString mask = QStringLiteral("255.0.0.0");
    QString gateway = QStringLiteral("127.0.0.1");
    QString dns1 = QStringLiteral("127.0.0.53");
    QString dns2;
    QString dncpEable = QStringLiteral("静态");

    QString record() const
    {
        return QStringLiteral("map[idx:%1, cardname:%2, description:%3, status:%4, ipaddress:%5, mask:%6, "
                              "gateway:%7, dns1:%8, dns2:%9, dncpEable:%10,]")
            .arg(idx, cardname, description, status, ipaddress, mask, gateway, dns1, dns2, dncpEable);
    }
};

inline QString cardList(const QList<CardText>& cards)
{
    QStringList records;
    for (const CardText& card : cards) {
        records << card.record();
    }
    return u'[' + records.join(u' ') + u']';
}

inline QCoro::Task<QList<CardRecord>> parsedCards(QString text)
{
    co_return parseNetCardInfo(text);
}

// A fresh controller whose card reads come from *source (a text the test may change between reads).
class ControllerTest : public VarnekTest {
protected:
    void SetUp() override
    {
        registerControllers();
        controller = Registry::find<IpDataController>(IpDataController::tag);
        controller->setCardReader([this]() {
            ++reads;
            return parsedCards(source);
        });
        // The netsh form, with its stand-in; the NetworkManager form has tests of its own.
        AddressChange windows;
        windows.os = Os::Windows;
        controller->setAddressChange(windows);
    }

    IpDataController* controller = nullptr;
    QString source = cardList({ CardText() });
    int reads = 0;
};
