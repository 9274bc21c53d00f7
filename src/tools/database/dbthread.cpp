#include "tools/database/dbthread.h"

#include <QThread>

DatabaseThread& DatabaseThread::instance()
{
    static DatabaseThread thread;
    return thread;
}

DatabaseThread::DatabaseThread()
    : m_thread([this]() { loop(); })
{
}

DatabaseThread::~DatabaseThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void DatabaseThread::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void DatabaseThread::loop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this]() { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty()) {
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

QObject* threadResumer()
{
    // One per thread that awaits database work; it lives as long as that thread.
    thread_local QObject* resumer = []() {
        auto* object = new QObject;
        QObject::connect(QThread::currentThread(), &QThread::finished, object, &QObject::deleteLater);
        return object;
    }();
    return resumer;
}
