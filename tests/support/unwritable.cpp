#include "unwritable.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>

#include <aclapi.h>
#endif

namespace {

bool canCreateFileIn(const QString& folder)
{
    QFile probe(QDir(folder).filePath(QStringLiteral("write-probe")));
    if (!probe.open(QIODevice::WriteOnly)) {
        return false;
    }
    probe.close();
    probe.remove();
    return true;
}

#ifdef Q_OS_WIN
const wchar_t* wide(const QString& path)
{
    return reinterpret_cast<const wchar_t*>(path.utf16());
}

// The access list of one entry: this user may read, list and pass through, nothing else; not inherited
// from the parent, which would grant the rest.
void allowOnlyReading(const QString& path, void** saved)
{
    const QString native = QDir::toNativeSeparators(path);
    PACL before = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(wide(native), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
            &before, nullptr, &descriptor)
        == ERROR_SUCCESS) {
        *saved = descriptor;
    }
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return;
    }
    alignas(TOKEN_USER) char buffer[256];
    DWORD size = 0;
    const bool known = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
    CloseHandle(token);
    if (!known) {
        return;
    }
    EXPLICIT_ACCESSW access {};
    access.grfAccessPermissions = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    access.Trustee.ptstrName = static_cast<LPWSTR>(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
    PACL list = nullptr;
    if (SetEntriesInAclW(1, &access, nullptr, &list) != ERROR_SUCCESS) {
        return;
    }
    SetNamedSecurityInfoW(const_cast<wchar_t*>(wide(native)), SE_FILE_OBJECT,
        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, list, nullptr);
    LocalFree(list);
}

void restoreRights(const QString& path, void* saved)
{
    if (!saved) {
        return;
    }
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL before = nullptr;
    if (GetSecurityDescriptorDacl(saved, &present, &before, &defaulted) && present) {
        // The owner may always change the list, whatever it grants.
        SetNamedSecurityInfoW(const_cast<wchar_t*>(wide(QDir::toNativeSeparators(path))), SE_FILE_OBJECT,
            DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, before,
            nullptr);
    }
    LocalFree(saved);
}
#endif

} // namespace

LockedFolder::LockedFolder(QString path)
    : m_path(std::move(path))
{
    QDir().mkpath(m_path);
#ifdef Q_OS_WIN
    allowOnlyReading(m_path, &m_savedRights);
#else
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
#endif
}

LockedFolder::~LockedFolder()
{
#ifdef Q_OS_WIN
    restoreRights(m_path, m_savedRights);
#else
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
}

bool LockedFolder::refusesWrites() const
{
    return !canCreateFileIn(m_path);
}

QString LockedFolder::whyNotRefused()
{
#ifdef Q_OS_WIN
    return QStringLiteral("a folder's access list does not stop writes here (Wine does not enforce it)");
#else
    return QStringLiteral("root writes into a folder without write rights all the same");
#endif
}

bool readOnlyFilesRefuseWrites(const QString& folder)
{
    QFile probe(QDir(folder).filePath(QStringLiteral("read-only-probe")));
    if (!probe.open(QIODevice::WriteOnly)) {
        return false;
    }
    probe.close();
    QFile::setPermissions(probe.fileName(), QFile::ReadOwner);
    const bool refused = !probe.open(QIODevice::WriteOnly | QIODevice::Append);
    probe.close();
    QFile::setPermissions(probe.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    probe.remove();
    return refused;
}
