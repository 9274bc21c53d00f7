#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

// Sends one of the process's output streams (standard output unless told otherwise) to a file while
// alive; bytes() and text() read what was written.
class OutputCapture {
public:
    explicit OutputCapture(int fd = STDOUT_FILENO)
        : m_fd(fd)
    {
        m_file.open();
        std::fflush(nullptr);
        m_saved = dup(fd);
        dup2(m_file.handle(), fd);
    }
    ~OutputCapture() { restore(); }
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    QByteArray bytes()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }
    QString text() { return QString::fromUtf8(bytes()); }

private:
    void restore()
    {
        if (m_saved >= 0) {
            std::fflush(nullptr);
            dup2(m_saved, m_fd);
            close(m_saved);
            m_saved = -1;
        }
    }
    int m_fd;
    QTemporaryFile m_file;
    int m_saved = -1;
};
