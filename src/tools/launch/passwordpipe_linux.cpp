#include "tools/launch/passwordpipe.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<PasswordPipe> PasswordPipe::create(QByteArray secret)
{
    // The runtime folder is the user's own (0700); the folder made in it is 0700 too.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty()) {
        base = QDir::tempPath();
    }
    QByteArray folder = QFile::encodeName(base + QStringLiteral("/varnek-pw-XXXXXX"));
    if (mkdtemp(folder.data()) == nullptr) {
        return nullptr;
    }
    std::unique_ptr<PasswordPipe> pipe(new PasswordPipe);
    pipe->m_folder = QFile::decodeName(folder);
    pipe->m_path = pipe->m_folder + QStringLiteral("/password");
    if (mkfifo(QFile::encodeName(pipe->m_path).constData(), 0600) != 0) {
        pipe->remove();
        return nullptr;
    }
    pipe->m_secret = std::move(secret);
    pipe->m_secret.append('\n');
    // Opening the writing end does not wait: it fails until the client has opened the reading end.
    pipe->m_poll.setInterval(5);
    connect(&pipe->m_poll, &QTimer::timeout, pipe.get(), &PasswordPipe::offer);
    pipe->m_poll.start();
    return pipe;
}

PasswordPipe::~PasswordPipe()
{
    remove();
}

void PasswordPipe::offer()
{
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENXIO) {
            // The pipe is gone or unusable: the client will not get the password from it.
            remove();
        }
        return;
    }
    // A password fits the pipe's buffer whole, so this write does not block or come short.
    const ssize_t written = ::write(fd, m_secret.constData(), size_t(m_secret.size()));
    ::close(fd);
    m_delivered = written == m_secret.size();
    // The client reads from its open end; the name is not needed any more.
    remove();
}

void PasswordPipe::remove()
{
    m_poll.stop();
    m_secret.fill('\0');
    m_secret.clear();
    if (!m_path.isEmpty()) {
        ::unlink(QFile::encodeName(m_path).constData());
    }
    if (!m_folder.isEmpty()) {
        ::rmdir(QFile::encodeName(m_folder).constData());
    }
    m_path.clear();
    m_folder.clear();
}
