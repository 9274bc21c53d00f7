// The Linux form of the address changes: NetworkManager over D-Bus. Typed calls, no command output
// to read, and polkit decides who may (asking through the desktop's agent when it wants a password).

#include "tools/ipconfig.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QHostAddress>
#include <QUuid>
#include <QtEndian>

#include <QCoro/QCoroDBus>
#include <QCoro/QCoroTimer>

#include <net/if.h>

#include <chrono>
#include <optional>
#include <stdexcept>

using NmSettings = QMap<QString, QVariantMap>;
Q_DECLARE_METATYPE(NmSettings)

namespace {

using namespace ipconfigtext;
using namespace std::chrono_literals;

const QString service = QStringLiteral("org.freedesktop.NetworkManager");
const QString managerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString managerInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString deviceInterface = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString activeInterface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString settingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString settingsInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString connectionInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// NetworkManager's values.
constexpr uint deviceTypeEthernet = 1;
constexpr uint deviceTypeVeth = 20;
constexpr uint deviceStateUnmanaged = 10;
constexpr uint activeStateActivated = 2;
constexpr uint activeStateDeactivated = 4;
// Long enough for a DHCP server that answers late; NetworkManager gives up on its own before that.
constexpr auto activationLimit = 60s;

// A call NetworkManager answered with an error, or that never reached it.
struct BusFailure : std::runtime_error {
    explicit BusFailure(const QDBusError& error)
        : std::runtime_error(error.message().toStdString())
        , name(error.name())
        , message(error.message())
    {
    }
    BusFailure(QString errorName, QString text)
        : std::runtime_error(text.toStdString())
        , name(std::move(errorName))
        , message(std::move(text))
    {
    }
    QString name;
    QString message;
};

// A refusal that has its own text for the user.
struct Refused : std::runtime_error {
    explicit Refused(QString why)
        : std::runtime_error(why.toStdString())
        , text(std::move(why))
    {
    }
    QString text;
};

void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<NmSettings>();
        qDBusRegisterMetaType<QList<QVariantMap>>();
        qDBusRegisterMetaType<QList<uint>>();
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        return true;
    }();
    Q_UNUSED(registered);
}

class NetworkManager {
public:
    explicit NetworkManager(const QString& connectionName)
        : m_bus(connectionName.isEmpty() ? QDBusConnection::systemBus() : QDBusConnection(connectionName))
    {
    }

    bool connected() const { return m_bus.isConnected(); }

    // Calls a method; polkit may ask the user through the desktop's agent, so there is no short limit.
    QCoro::Task<QDBusMessage> call(QString path, QString interface, QString method, QVariantList arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        message.setInteractiveAuthorizationAllowed(true);
        QDBusPendingCall pending = m_bus.asyncCall(message, 120000);
        co_await pending;
        const QDBusMessage reply = pending.reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            throw BusFailure(pending.error());
        }
        co_return reply;
    }

    QCoro::Task<QVariant> property(QString path, QString interface, QString name)
    {
        auto get = call(path, propertiesInterface, QStringLiteral("Get"), { interface, name });
        const QDBusMessage reply = co_await std::move(get);
        co_return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    QCoro::Task<QString> objectPathProperty(QString path, QString interface, QString name)
    {
        auto get = property(path, interface, name);
        const QVariant value = co_await std::move(get);
        co_return value.value<QDBusObjectPath>().path();
    }

    QCoro::Task<uint> uintProperty(QString path, QString interface, QString name)
    {
        auto get = property(path, interface, name);
        const QVariant value = co_await std::move(get);
        co_return value.toUInt();
    }

private:
    QDBusConnection m_bus;
};

QList<QDBusObjectPath> objectPaths(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>()) {
        return qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>());
    }
    return value.value<QList<QDBusObjectPath>>();
}

// The NetworkManager device of the card with this interface index (of the program's own network
// namespace, where the card list was read).
QCoro::Task<QString> deviceOf(NetworkManager& nm, QString idx)
{
    bool ok = false;
    const uint index = idx.toUInt(&ok);
    char name[IF_NAMESIZE] = {};
    if (!ok || if_indextoname(index, name) == nullptr) {
        throw Refused(notManaged);
    }
    QString device;
    try {
        auto find = nm.call(managerPath, managerInterface, QStringLiteral("GetDeviceByIpIface"),
            { QString::fromLocal8Bit(name) });
        const QDBusMessage reply = co_await std::move(find);
        device = reply.arguments().value(0).value<QDBusObjectPath>().path();
    } catch (const BusFailure& failure) {
        if (failure.name != QLatin1String("org.freedesktop.NetworkManager.UnknownDevice")) {
            throw;
        }
    }
    if (device.isEmpty()) {
        throw Refused(notManaged);
    }
    auto state = nm.uintProperty(device, deviceInterface, QStringLiteral("State"));
    if (co_await std::move(state) == deviceStateUnmanaged) {
        throw Refused(notManaged);
    }
    co_return device;
}

// The settings profile to change: the one active on the device, else one made for it, else none.
QCoro::Task<QString> profileOf(NetworkManager& nm, QString device)
{
    auto activeRead = nm.objectPathProperty(device, deviceInterface, QStringLiteral("ActiveConnection"));
    const QString active = co_await std::move(activeRead);
    if (!active.isEmpty() && active != QLatin1String("/")) {
        auto profile = nm.objectPathProperty(active, activeInterface, QStringLiteral("Connection"));
        co_return co_await std::move(profile);
    }
    auto available = nm.property(device, deviceInterface, QStringLiteral("AvailableConnections"));
    const QList<QDBusObjectPath> profiles = objectPaths(co_await std::move(available));
    co_return profiles.isEmpty() ? QString() : profiles.first().path();
}

uint addressValue(const QString& text)
{
    // NetworkManager's "dns" holds the addresses in network byte order.
    return qToBigEndian(QHostAddress(text).toIPv4Address());
}

// The ipv4 setting after the change; `base` is the profile's current one (empty for a new profile).
QVariantMap ipv4Setting(QVariantMap base, const std::optional<QMap<QString, QString>>& manual)
{
    // The old list forms would override the ones written here.
    base.remove(QStringLiteral("addresses"));
    base.remove(QStringLiteral("dns-data"));
    base.remove(QStringLiteral("gateway"));
    QList<uint> dns;
    QList<QVariantMap> addresses;
    if (manual) {
        base.insert(QStringLiteral("method"), QStringLiteral("manual"));
        QVariantMap address;
        address.insert(QStringLiteral("address"), manual->value(QStringLiteral("ip")));
        address.insert(
            QStringLiteral("prefix"), uint(maskPrefixLength(manual->value(QStringLiteral("mask")))));
        addresses.append(address);
        const QString gateway = manual->value(QStringLiteral("gateway"));
        if (!gateway.isEmpty()) {
            base.insert(QStringLiteral("gateway"), gateway);
        }
        for (const char* key : { "dns1", "dns2" }) {
            const QString server = manual->value(QString::fromLatin1(key));
            if (!server.isEmpty()) {
                dns.append(addressValue(server));
            }
        }
    } else {
        base.insert(QStringLiteral("method"), QStringLiteral("auto"));
    }
    base.insert(QStringLiteral("address-data"), QVariant::fromValue(addresses));
    base.insert(QStringLiteral("dns"), QVariant::fromValue(dns));
    return base;
}

NmSettings settingsFrom(const QDBusMessage& reply)
{
    const QVariant value = reply.arguments().value(0);
    if (value.canConvert<QDBusArgument>()) {
        return qdbus_cast<NmSettings>(value.value<QDBusArgument>());
    }
    return value.value<NmSettings>();
}

// Writes the ipv4 setting into the device's profile (made when it has none) and activates it; true
// once NetworkManager reports the connection active.
QCoro::Task<bool> applyToCard(NetworkManager& nm, QString idx, std::optional<QMap<QString, QString>> manual)
{
    auto findDevice = deviceOf(nm, idx);
    const QString device = co_await std::move(findDevice);
    auto findProfile = profileOf(nm, device);
    QString profile = co_await std::move(findProfile);

    if (profile.isEmpty()) {
        auto typeRead = nm.uintProperty(device, deviceInterface, QStringLiteral("DeviceType"));
        auto nameRead = nm.property(device, deviceInterface, QStringLiteral("Interface"));
        const uint type = co_await std::move(typeRead);
        const QString name = (co_await std::move(nameRead)).toString();
        if (type != deviceTypeEthernet && type != deviceTypeVeth) {
            // Wireless and other profiles need more than addresses (a network, its secrets).
            throw Refused(notManaged);
        }
        QVariantMap connection;
        connection.insert(QStringLiteral("id"), name);
        connection.insert(QStringLiteral("uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        connection.insert(QStringLiteral("type"), QStringLiteral("802-3-ethernet"));
        connection.insert(QStringLiteral("interface-name"), name);
        NmSettings fresh;
        fresh.insert(QStringLiteral("connection"), connection);
        fresh.insert(QStringLiteral("802-3-ethernet"), QVariantMap());
        fresh.insert(QStringLiteral("ipv4"), ipv4Setting({}, manual));
        auto add = nm.call(
            settingsPath, settingsInterface, QStringLiteral("AddConnection"), { QVariant::fromValue(fresh) });
        const QDBusMessage added = co_await std::move(add);
        profile = added.arguments().value(0).value<QDBusObjectPath>().path();
    } else {
        auto read = nm.call(profile, connectionInterface, QStringLiteral("GetSettings"), {});
        NmSettings current = settingsFrom(co_await std::move(read));
        // GetSettings leaves the profile's secrets out; NetworkManager keeps them when Update has none.
        current.insert(QStringLiteral("ipv4"), ipv4Setting(current.value(QStringLiteral("ipv4")), manual));
        auto write = nm.call(
            profile, connectionInterface, QStringLiteral("Update"), { QVariant::fromValue(current) });
        co_await std::move(write);
    }

    auto activate = nm.call(managerPath, managerInterface, QStringLiteral("ActivateConnection"),
        { QVariant::fromValue(QDBusObjectPath(profile)), QVariant::fromValue(QDBusObjectPath(device)),
            QVariant::fromValue(QDBusObjectPath(QStringLiteral("/"))) });
    const QDBusMessage activated = co_await std::move(activate);
    const QString active = activated.arguments().value(0).value<QDBusObjectPath>().path();

    // Activation goes on in NetworkManager; the state tells when it is done. A connection that fails
    // goes to "deactivated" and then disappears.
    const auto deadline = std::chrono::steady_clock::now() + activationLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        uint state = activeStateDeactivated;
        try {
            auto read = nm.uintProperty(active, activeInterface, QStringLiteral("State"));
            state = co_await std::move(read);
        } catch (const BusFailure&) {
            co_return false;
        }
        if (state == activeStateActivated) {
            co_return true;
        }
        if (state == activeStateDeactivated) {
            co_return false;
        }
        co_await QCoro::sleepFor(50ms);
    }
    throw Refused(unknownOutcome);
}

bool notRunning(const QString& errorName)
{
    return errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
        || errorName == QLatin1String("org.freedesktop.DBus.Error.NoReply")
        || errorName == QLatin1String("org.freedesktop.DBus.Error.Disconnected")
        || errorName == QLatin1String("org.freedesktop.DBus.Error.NoServer");
}

QCoro::Task<QString> change(
    QString idx, std::optional<QMap<QString, QString>> manual, QString failurePrefix, AddressChange how)
{
    registerTypes();
    if (manual && maskPrefixLength(manual->value(QStringLiteral("mask"))) < 0) {
        co_return formError;
    }
    NetworkManager nm(how.busConnection);
    if (!nm.connected()) {
        co_return noNetworkManager;
    }
    bool active = false;
    try {
        auto apply = applyToCard(nm, std::move(idx), std::move(manual));
        active = co_await std::move(apply);
    } catch (const Refused& refused) {
        co_return refused.text;
    } catch (const BusFailure& failure) {
        if (notRunning(failure.name)) {
            co_return noNetworkManager;
        }
        if (failure.name.endsWith(QLatin1String(".PermissionDenied"))
            || failure.name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied")
            || failure.name == QLatin1String("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired")) {
            co_return notAuthorized;
        }
        co_return failurePrefix + failure.message;
    }
    if (!active) {
        co_return failurePrefix + QStringLiteral("NetworkManager 未能启用这块网卡的连接");
    }
    auto wait = how.clock->sleep(2s);
    co_await std::move(wait);
    if (how.afterChange) {
        how.afterChange();
    }
    co_return succeeded;
}

} // namespace

QCoro::Task<QString> networkManagerSetIP(QMap<QString, QString> settings, AddressChange how)
{
    QString idx = settings.value(QStringLiteral("idx"));
    auto run = change(std::move(idx), std::move(settings), setIPFailed, std::move(how));
    co_return co_await std::move(run);
}

QCoro::Task<QString> networkManagerSetDHCP(QString idx, AddressChange how)
{
    auto run = change(std::move(idx), std::nullopt, setDHCPFailed, std::move(how));
    co_return co_await std::move(run);
}
