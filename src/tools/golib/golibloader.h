#pragma once

#include <QLibrary>
#include <QMutex>
#include <QString>

#include <stdexcept>

// The library could not be loaded, lacks an entry, or an entry reported an error.
class GolibError : public std::runtime_error {
public:
    enum class Reason {
        Unavailable, // the file or an entry could not be loaded
        Refused, // the entry ran and reported a failure (e.g. a cipher text that does not decrypt)
    };
    explicit GolibError(const QString& message, Reason reason = Reason::Unavailable);
    QString message() const { return QString::fromUtf8(what()); }
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

// The native network library, loaded at run time. The file is opened at the first call of any entry
// (not at start-up), from the working directory of that moment, and then kept; each entry is looked up
// at its first call. A failed load is tried again at the next call, so a library put in place later is
// found. Texts cross as UTF-8; results are copied at once (the library keeps them only until its next
// call of the same entry on the same thread) and nothing is freed.
class GolibLoader {
public:
    // "golib/golib.a" under the working directory at the first call.
    GolibLoader();
    // Another file, absolute or relative to the working directory at the first call.
    explicit GolibLoader(QString fileName);
    ~GolibLoader();
    GolibLoader(const GolibLoader&) = delete;
    GolibLoader& operator=(const GolibLoader&) = delete;

    // The one loader the program uses.
    static GolibLoader& instance();

    // The raw card list text of GetNetCardInfo.
    QString getNetCardInfo();
    // Every address from start to end, "[a,b,...]".
    QString makeIpTable(const QString& start, const QString& end);
    // "true" when a is greater than b.
    QString ipCompare(const QString& a, const QString& b);
    // Throw GolibError when the library reports a failure (its reason holds no secret).
    QString aesEncryptCBC(const QString& plain);
    QString aesDecryptCBC(const QString& cipher);

    bool isLoaded() const;
    // Lets go of the file, so that the next call loads it again from the working directory of that
    // moment. Only for a fresh start (tests): results are copied at once, nothing points into it.
    void reset();
    // The path the library was (or would now be) opened from.
    QString resolvedPath() const;

private:
    enum Entry {
        GetNetCardInfoEntry,
        MakeIpTableEntry,
        IpCompareEntry,
        AesEncryptEntry,
        AesDecryptEntry,
        EntryCount
    };
    QFunctionPointer entry(Entry which);

    QString m_fileName;
    mutable QMutex m_mutex;
    QLibrary m_library;
    bool m_loaded = false;
    QFunctionPointer m_entries[EntryCount] = {};
};
