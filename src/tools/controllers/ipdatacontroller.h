#pragma once

#include "tools/context.h"
#include "tools/controller.h"
#include "tools/database/database.h"
#include "tools/ipconfig.h"
#include "tools/ipdata.h"
#include "tools/netcard.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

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
    static inline const QString formError = ipconfigtext::formError;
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

    // "导出配置": every saved set as a JSON file at `path`, written to a temporary file beside it and
    // renamed, so a failure leaves any earlier file whole. False, with a message, when it fails.
    QCoro::Task<bool> exportFavourites(Context context, QString path);
    // "导入配置": the sets of such a file that pass the form's checks are saved, except those saved
    // already with the same six texts; the bad ones are named in the report. Reads the list again.
    QCoro::Task<void> importFavourites(Context context, QString path);

    // The record at selectedCardIndex (the list always holds at least one record).
    CardRecord chosenCard() const;

    void setCardReader(CardReader reader) { m_readCards = std::move(reader); }
    // How changes are made (the system's form, the clock); tests choose the Windows form or a bus.
    void setAddressChange(AddressChange how) { m_change = std::move(how); }

    // The keys upData copies, in the form's order.
    static const QStringList& formKeys();

private:
    // What setIP and setDHCP do after a change that worked: read the cards again.
    AddressChange afterChange();
    // The settings setIP takes, for the chosen card.
    QMap<QString, QString> settingsFor(const QString& name, const Row& values) const;

    CardReader m_readCards;
    AddressChange m_change;
};
