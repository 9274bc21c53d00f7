#include "tools/scandetails.h"

#include "tools/ouitable.h"

#include <QHostInfo>
#include <QMutex>
#include <QThreadPool>

#include <algorithm>

// How the pool's jobs reach the UI thread: through the owner while it lives, never after.
struct ScanDetails::Channel {
    QMutex mutex;
    ScanDetails* owner = nullptr;

    // Runs call(owner) on the owner's thread, unless the owner is gone by then.
    template <typename F> void post(F call)
    {
        QMutexLocker lock(&mutex);
        if (ScanDetails* target = owner) {
            QMetaObject::invokeMethod(
                target, [call = std::move(call), target] { call(target); }, Qt::QueuedConnection);
        }
    }
};

namespace {

QString systemHostName(const QString& address)
{
    const QHostInfo info = QHostInfo::fromName(address);
    // An address without a name comes back as itself.
    return info.error() == QHostInfo::NoError && info.hostName() != address ? info.hostName() : QString();
}

} // namespace

ScanDetails::ScanDetails(QObject* parent)
    : QObject(parent)
    , m_nameLookup(systemHostName)
    , m_neighbourRead([] { return readNeighbourTable(hostOs); })
    , m_pool(new QThreadPool)
    , m_channel(std::make_shared<Channel>())
{
    m_channel->owner = this;
    setPoolSize();
    connect(&m_sweep, &QTimer::timeout, this, &ScanDetails::sweepNames);
    m_flush.setSingleShot(true);
    m_flush.setInterval(30);
    connect(&m_flush, &QTimer::timeout, this, [this] {
        if (!m_changed.isEmpty()) {
            Q_EMIT changed(std::exchange(m_changed, {}));
        }
    });
}

ScanDetails::~ScanDetails()
{
    {
        QMutexLocker lock(&m_channel->mutex);
        m_channel->owner = nullptr;
    }
    m_pool->clear();
    if (m_pool->waitForDone(200)) {
        delete m_pool;
    }
    // Otherwise a lookup hangs in the system's resolver: its thread and the pool stay until the
    // process ends, touching nothing of ours.
}

const HostDetails* ScanDetails::details(const QString& address) const
{
    const auto found = m_details.constFind(address);
    return found == m_details.cend() ? nullptr : &*found;
}

void ScanDetails::request(const QStringList& addresses)
{
    m_intake += addresses;
    takeSlice();
}

void ScanDetails::clear()
{
    // Lookups in flight end as they would; what they bring is a host of no scan until asked again.
    m_details.clear();
    m_asked.clear();
    m_intake.clear();
    m_intakeHead = 0;
    m_nameQueue.clear();
    m_nameQueueHead = 0;
    m_macWanted.clear();
    m_neighbourError.clear();
    m_changed.clear();
}

void ScanDetails::takeSlice()
{
    // A whole /16 at once would hold the UI thread: a slice now, the rest when the event loop comes
    // round again.
    const qsizetype end = std::min(m_intake.size(), m_intakeHead + sliceSize);
    bool added = false;
    for (; m_intakeHead < end; ++m_intakeHead) {
        const QString& address = m_intake.at(m_intakeHead);
        if (address.isEmpty() || m_asked.contains(address)) {
            continue;
        }
        m_asked.insert(address);
        m_nameQueue.append(address);
        m_macWanted.append(address);
        added = true;
    }
    if (m_intakeHead == m_intake.size()) {
        m_intake.clear();
        m_intakeHead = 0;
    } else if (!m_sliceQueued) {
        m_sliceQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_sliceQueued = false;
            takeSlice();
        });
    }
    if (added) {
        startNames();
        readNeighbours();
    }
}

void ScanDetails::startNames()
{
    while (m_namesRunning < parallelLookups && m_nameQueueHead < m_nameQueue.size()) {
        const QString address = m_nameQueue.at(m_nameQueueHead++);
        if (m_nameQueueHead == m_nameQueue.size()) {
            m_nameQueue.clear();
            m_nameQueueHead = 0;
        }
        const quint64 ticket = m_nextTicket++;
        m_nameTickets.insert(address, { ticket, QDeadlineTimer(m_nameTimeout) });
        ++m_namesRunning;
        m_pool->start([channel = m_channel, lookup = m_nameLookup, address, ticket] {
            const QString name = lookup(address);
            channel->post([address, name, ticket](
                              ScanDetails* owner) { owner->nameFound(address, name, ticket, false); });
        });
    }
    if (m_namesRunning > 0 && !m_sweep.isActive()) {
        // One timer for all the lookups in flight: a timer each would pile up by the thousand.
        m_sweep.start(std::max<std::chrono::milliseconds>(std::chrono::milliseconds(10), m_nameTimeout / 4));
    }
}

void ScanDetails::sweepNames()
{
    QList<QPair<QString, quint64>> expired;
    for (auto it = m_nameTickets.cbegin(); it != m_nameTickets.cend(); ++it) {
        if (it->deadline.hasExpired()) {
            expired.append({ it.key(), it->ticket });
        }
    }
    for (const auto& [address, ticket] : expired) {
        nameFound(address, QString(), ticket, true);
    }
    if (m_nameTickets.isEmpty()) {
        m_sweep.stop();
    }
}

void ScanDetails::nameFound(const QString& address, const QString& name, quint64 ticket, bool timedOut)
{
    // The first of the answer and the time-out counts.
    const auto current = m_nameTickets.constFind(address);
    if (current == m_nameTickets.cend() || current->ticket != ticket) {
        if (!timedOut) {
            // A lookup that had timed out has ended after all: its thread is free again.
            --m_namesHung;
            setPoolSize();
        }
        return;
    }
    m_nameTickets.erase(current);
    --m_namesRunning;
    if (timedOut) {
        // Its thread is still held by the resolver: the pool grows by one so that the lookups after
        // it are not starved.
        ++m_namesHung;
        setPoolSize();
    }
    if (!name.isEmpty()) {
        m_details[address].hostName = name;
    } else {
        m_details[address];
    }
    touched(address);
    startNames();
}

void ScanDetails::setPoolSize()
{
    // One more than the lookups, so that the neighbour table is read while names are looked up.
    m_pool->setMaxThreadCount(parallelLookups + 1 + std::clamp(m_namesHung, 0, maxHungLookups));
}

void ScanDetails::readNeighbours()
{
    if (m_neighboursReading || m_macWanted.isEmpty()) {
        return;
    }
    m_neighboursReading = true;
    QStringList wanted = std::exchange(m_macWanted, {});
    m_pool->start([channel = m_channel, read = m_neighbourRead, wanted] {
        NeighbourTable table = read();
        // Only the hosts asked for, with their vendors: the table of a large network stays here.
        NeighbourTable found;
        found.error = table.error;
        for (const QString& address : wanted) {
            const auto mac = table.macs.constFind(address);
            if (mac != table.macs.cend()) {
                found.macs.insert(address, *mac);
            }
        }
        QHash<QString, QString> vendors;
        for (auto it = found.macs.cbegin(); it != found.macs.cend(); ++it) {
            vendors.insert(it.key(), OuiTable::shipped().vendor(it.value()));
        }
        channel->post([found, vendors, wanted](
                          ScanDetails* owner) { owner->neighboursRead(found, vendors, wanted, 0); });
    });
}

void ScanDetails::neighboursRead(const NeighbourTable& table, const QHash<QString, QString>& vendors,
    const QStringList& addresses, qsizetype from)
{
    m_neighbourError = table.error;
    const qsizetype end = std::min(addresses.size(), from + sliceSize);
    for (qsizetype i = from; i < end; ++i) {
        const QString& address = addresses.at(i);
        HostDetails& details = m_details[address];
        details.mac = table.macs.value(address);
        details.vendor = vendors.value(address);
        touched(address);
    }
    if (end < addresses.size()) {
        QTimer::singleShot(0, this,
            [this, table, vendors, addresses, end] { neighboursRead(table, vendors, addresses, end); });
        return;
    }
    m_neighboursReading = false;
    // Hosts found while the table was read.
    readNeighbours();
}

void ScanDetails::touched(const QString& address)
{
    m_changed.append(address);
    if (!m_flush.isActive()) {
        m_flush.start();
    }
}
