// Windows has no named pipes in the file system; its clients take their passwords as the Part's forms do.

#include "tools/launch/passwordpipe.h"

std::unique_ptr<PasswordPipe> PasswordPipe::create(QByteArray)
{
    return nullptr;
}

PasswordPipe::~PasswordPipe() = default;

void PasswordPipe::offer() { }

void PasswordPipe::remove() { }
