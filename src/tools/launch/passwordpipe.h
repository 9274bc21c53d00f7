#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

// A password handed to a client through a named pipe (FIFO) in a folder only this user can enter, so
// it never stands on a command line. The client opens path() and reads it; the pipe and its folder are
// removed as soon as the password has been written into it, or when this object goes (the client
// ended without reading it). Linux only: on Windows create() gives nothing.
class PasswordPipe : public QObject {
    Q_OBJECT
public:
    // Null when no pipe could be made.
    static std::unique_ptr<PasswordPipe> create(QByteArray secret);
    ~PasswordPipe() override;

    QString path() const { return m_path; }
    // Whether the client has opened the pipe and the password was written.
    bool delivered() const { return m_delivered; }

private:
    PasswordPipe() = default;
    void offer();
    void remove();

    QByteArray m_secret;
    QString m_folder;
    QString m_path;
    bool m_delivered = false;
    QTimer m_poll;
};
