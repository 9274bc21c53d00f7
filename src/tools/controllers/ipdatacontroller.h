#pragma once

#include "tools/context.h"
#include "tools/controller.h"
#include "tools/database/database.h"
#include "tools/netcard.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// One saved set of IP settings: a row of the "ipdata" table; without id, the six texts of the IP form.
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

// The checked fields of the IP form (the name is not checked).
enum class IpField { Ip, Mask, Gateway, Dns1, Dns2 };

// What a field says about its text: "" when it passes. The address and the mask must be given; the
// others may be empty, and any text must be an IPv4 address.
QString ipFieldMessage(IpField field, const QString& text);
bool ipFormValid(const IpData& form);

// The position in IpDataController::cards of the card the user chose.
extern int selectedCardIndex;

// The network cards as last read, the values the IP form shows, and the saved settings.
// Signals "ipform" (form data), "ipinfo" (card list) and "ipcoleection" (saved settings).
class IpDataController : public Controller {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("ipdata");
    // The update identifier of the saved settings; a save or delete changes its one row in the list
    // (rowChanged) once the database has it.
    static inline const QString listId = QStringLiteral("ipcoleection");
    static inline const QString formError = QStringLiteral("配置填写出错,请检查配置!");
    static inline const QString noFavourite = QStringLiteral("未找到收藏夹配置,请确认名称或IP是否正确.");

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

    // The user chose the card with this "listindex": the form follows it at once, from the list as it
    // stands, and the cards are read again.
    void chooseCard(int listIndex);
    // Reads the cards again without waiting; a failed read leaves everything as it was.
    void refreshCards();

    // Applies the form as static settings of the chosen card; the outcome goes to the command-result
    // dialog. A form that fails its checks is refused with the form error; then false.
    bool applySettings(Context context, IpData form);
    // Switches the chosen card to DHCP; the outcome goes to the command-result dialog.
    void applyDhcp(Context context);
    // Applies the first favourite whose name, or else whose address, is the text to the chosen card;
    // false, with a message, when there is none.
    bool applyFavourite(Context context, QString nameOrAddress);

    // Stores the form as a new favourite, which the list gains; a form that fails its checks is
    // refused with the form error and yields false.
    QCoro::Task<bool> saveFavourite(Context context, IpData form);
    // Shows a favourite in the form; the card the commands act on stays the chosen one.
    void loadFavourite(const Row& favourite);
    // Deletes the saved set with this id, from the list too.
    QCoro::Task<void> deleteFavourite(QVariant id);

    // The record at selectedCardIndex (the list always holds at least one record).
    CardRecord chosenCard() const;

    void setCardReader(CardReader reader) { m_readCards = std::move(reader); }

    // The keys upData copies, in the form's order.
    static const QStringList& formKeys();

private:
    // The settings setIP takes, for the chosen card.
    QMap<QString, QString> settingsFor(const QString& name, const Row& values) const;

    CardReader m_readCards;
};
