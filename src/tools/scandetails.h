#pragma once

// Host names, MAC addresses and vendors of the hosts a scan found, looked up off the UI thread when the
// results table asks for them. A host name comes from a reverse lookup with a time-out (a lookup that
// hangs leaves the name empty and holds nothing up); a MAC address from the neighbour table, read once
// for each batch of hosts; a vendor from the IEEE list.

#include "tools/neighbours.h"
#include "tools/scanfinds.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class QThreadPool;

class ScanDetails : public QObject {
    Q_OBJECT
public:
    // Both run on a thread of their own and may block.
    using NameLookup = std::function<QString(const QString& address)>;
    using NeighbourRead = std::function<NeighbourTable()>;

    // Lookups at once; more wait for a free one.
    static constexpr int parallelLookups = 8;
    // Hosts taken in at a time on the UI thread.
    static constexpr qsizetype sliceSize = 2048;
    // Threads added for lookups that timed out and still hold theirs, at most.
    static constexpr int maxHungLookups = 64;

    explicit ScanDetails(QObject* parent = nullptr);
    // Waits a moment for lookups still running; one that hangs is left to the end of the process.
    ~ScanDetails() override;

    // The system's reverse lookup and neighbour table by default.
    void setNameLookup(NameLookup lookup) { m_nameLookup = std::move(lookup); }
    void setNeighbourRead(NeighbourRead read) { m_neighbourRead = std::move(read); }
    void setNameTimeout(std::chrono::milliseconds timeout) { m_nameTimeout = timeout; }

    // Looks up what is not known yet of these found hosts; each host is looked up once.
    void request(const QStringList& addresses);
    // A new scan: what was known is dropped, and its hosts are looked up again when asked for (a name
    // or an address may have changed since).
    void clear();
    // What is known of a host, null before anything is.
    const HostDetails* details(const QString& address) const;
    const HostDetailsMap& all() const { return m_details; }
    // Why the neighbour table could not be read the last time, empty when it could.
    const QString& neighbourError() const { return m_neighbourError; }
    // Host-name lookups asked for and not yet answered or timed out.
    int namesPending() const { return int(m_nameQueue.size() - m_nameQueueHead) + m_namesRunning; }

Q_SIGNALS:
    // Something became known of these hosts (sent in batches).
    void changed(const QStringList& addresses);

private:
    struct Channel;
    void startNames();
    void nameFound(const QString& address, const QString& name, quint64 ticket, bool timedOut);
    void setPoolSize();
    void sweepNames();
    void readNeighbours();
    void takeSlice();
    void neighboursRead(const NeighbourTable& table, const QHash<QString, QString>& vendors,
        const QStringList& addresses, qsizetype from);
    void touched(const QString& address);

    NameLookup m_nameLookup;
    NeighbourRead m_neighbourRead;
    std::chrono::milliseconds m_nameTimeout { 3000 };
    QThreadPool* m_pool;
    std::shared_ptr<Channel> m_channel;

    HostDetailsMap m_details;
    QStringList m_intake;
    qsizetype m_intakeHead = 0;
    bool m_sliceQueued = false;
    QSet<QString> m_asked;
    QStringList m_nameQueue;
    qsizetype m_nameQueueHead = 0;
    int m_namesRunning = 0;
    int m_namesHung = 0;
    // Each lookup in flight: its ticket (an answer whose ticket is gone, timed out, is dropped) and
    // when it times out.
    struct NameLookupInFlight {
        quint64 ticket;
        QDeadlineTimer deadline;
    };
    QHash<QString, NameLookupInFlight> m_nameTickets;
    QTimer m_sweep;
    quint64 m_nextTicket = 1;
    QStringList m_macWanted;
    bool m_neighboursReading = false;
    QString m_neighbourError;
    QStringList m_changed;
    QTimer m_flush;
};
