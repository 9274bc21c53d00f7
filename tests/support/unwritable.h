#pragma once

#include <QString>

// Places a test's write must fail in, made the way each system refuses a write to a user. Root (and
// Wine run by root) writes through rights all the same, so each says whether the refusal holds here.

// A folder (made here) that this user may list but not make files in: mode 0500 on Linux, an access
// list granting only reading and listing on Windows. Its rights are given back when it goes, so that
// the temporary folder holding it can be removed.
class LockedFolder {
public:
    explicit LockedFolder(QString path);
    ~LockedFolder();
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

    const QString& path() const { return m_path; }
    // Whether making a file in it really fails on this system.
    bool refusesWrites() const;
    // Why it does not, for a skip message.
    static QString whyNotRefused();

private:
    QString m_path;
    void* m_savedRights = nullptr; // Windows: the folder's security descriptor before
};

// Whether a file made read-only (QFile::setPermissions, on Windows its read-only attribute) refuses
// to be opened for writing here; the probe is made in folder and removed.
bool readOnlyFilesRefuseWrites(const QString& folder);
