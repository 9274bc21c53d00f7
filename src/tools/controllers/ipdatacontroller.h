#pragma once

#include "tools/context.h"
#include "tools/controller.h"
#include "tools/database/database.h"
#include "tools/netcard.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// One saved set of IP settings: a row of the "ipdata" table.
struct IpData {
    std::optional<qlonglong> id; // none for a set not stored yet: the database gives it one
    QString name;
    QString ipaddress;
    QString mask;
    QString gateway;
    QString dns1;
    QString dns2;

    Row toMap() const;
};

// The position in IpDataController::cards of the card the user chose.
extern int selectedCardIndex;

// The network cards as last read, the values the IP form shows, and the saved settings.
// Signals "ipform" (form data), "ipinfo" (card list) and "ipcoleection" (saved settings).
class IpDataController : public Controller {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("ipdata");
    static inline const QString loadingText = QStringLiteral("Loading..");

    // Where the cards come from; tests hand in their own list.
    using CardReader = std::function<QCoro::Task<QList<CardRecord>>()>;

    explicit IpDataController(QObject* parent = nullptr);

    QMap<QString, QString> formData;
    QList<CardRecord> cards;
    QList<Row> favourites;

    // Reads the cards again, fills the form from the chosen card and signals "ipform" and "ipinfo".
    // A failed read throws and leaves everything as it was.
    QCoro::Task<void> initDate();

    // Copies "name", "idx", "ipaddress", "mask", "gateway", "dns1", "dns2" into formData as texts (a
    // missing or null value becomes "null") and signals "ipform".
    void upData(const QVariantMap& data);
    void upData(const CardRecord& card);

    // Reads all saved settings and signals "ipcoleection".
    QCoro::Task<void> initIpColeection();

    // Stores a set of settings as a new row, then reads the list again.
    QCoro::Task<void> saveFavourite(Context context, IpData data);
    // Deletes the saved set with this id, then reads the list again.
    QCoro::Task<void> deleteFavourite(QVariant id);

    // The record at selectedCardIndex (the list always holds at least one record).
    CardRecord chosenCard() const;

    void setCardReader(CardReader reader) { m_readCards = std::move(reader); }

    // The keys upData copies, in the form's order.
    static const QStringList& formKeys();

private:
    CardReader m_readCards;
};
