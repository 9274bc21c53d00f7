/*
 * golib: the native network library (network cards, IPv4 ranges, password encryption).
 *
 * Plain C interface, loaded at run time by the program from golib/golib.a under its working directory.
 * Every text crossing this interface is NUL-terminated UTF-8.
 *
 * Result lifetime: the library owns every result. A result stays valid until the next call of the SAME
 * entry on the SAME thread (each entry keeps one result buffer per thread); the caller copies it at once
 * and frees nothing. Results are never NULL.
 *
 * Errors: AesEncryptCBC and AesDecryptCBC signal a failure by a result whose first byte is
 * GOLIB_ERROR_MARK (0xFF), followed by a short English reason (no secret in it). 0xFF never occurs in
 * UTF-8, so no cipher text and no password can start with it; test with golibIsError() before treating
 * a result as text. The other entries have no error results:
 *   - GetNetCardInfo always lists at least one record; when no card can be read, one record with empty
 *     values and an "errstr" field saying why.
 *   - MakeIpTable gives "[]" for a malformed or reversed range or one of more than GOLIB_MAX_RANGE
 *     addresses.
 *   - IpCompare gives "false" for a malformed address.
 */
#ifndef GOLIB_H
#define GOLIB_H

#if defined(_WIN32)
#if defined(GOLIB_BUILDING)
#define GOLIB_API __declspec(dllexport)
#else
#define GOLIB_API
#endif
#else
#define GOLIB_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
    /* First byte of an error result of AesEncryptCBC / AesDecryptCBC. */
    GOLIB_ERROR_MARK = 0xFF,
    /* Largest number of addresses MakeIpTable expands. */
    GOLIB_MAX_RANGE = 65536
};

typedef struct {
    /*
     * The card list: "[", the records separated by one blank, "]". A record is
     * "map[idx:4, cardname:eth0, description:..., status:已连接, ipaddress:192.0.2.2, mask:255.255.255.0,
     * gateway:192.0.2.1, dns1:..., dns2:..., dncpEable:DHCP,]" (each field is key, colon, value, comma;
     * fields separated by one blank). Every record has the keys idx, cardname, description, status,
     * ipaddress, mask, gateway, dns1, dns2, dncpEable, in that order; "errstr" may follow. Values may be
     * empty and never hold ":", "[", "]", ",", control characters or " map".
     * status: "已连接" (up and connected) or "已断开".
     * dncpEable: "DHCP", "静态" (static) or "未知" (cannot tell, e.g. no IPv4 address).
     */
    const char* text;
} NetCardInfoResult;

/* Lists the machine's network cards (IPv4 view). */
GOLIB_API NetCardInfoResult GetNetCardInfo(void);

/*
 * Every IPv4 address from start to end inclusive, in numeric order, as "[a,b,c]". Addresses are four
 * decimal numbers 0-255 (one to three digits each). Reversed, malformed or over-large ranges give "[]".
 */
GOLIB_API const char* MakeIpTable(const char* start, const char* end);

/* "true" exactly when address a is numerically greater than address b; "false" otherwise. */
GOLIB_API const char* IpCompare(const char* a, const char* b);

/*
 * Encrypts a password (may be empty) with AES-256-CBC (PKCS#7, a random IV per call) and authenticates
 * it with HMAC-SHA256. The result is base64 text, different at each call for the same password. The key
 * is made at random on first use and kept in the file "golib.key" beside the library (owner-only rights
 * on Linux; DPAPI-protected on Windows). An error result when the password is not valid UTF-8 or the key
 * cannot be read or made.
 */
GOLIB_API const char* AesEncryptCBC(const char* plain);

/*
 * Decrypts a text made by AesEncryptCBC. An error result when the text was altered, was made with
 * another key or the key file is missing or unreadable; never a wrong password.
 */
GOLIB_API const char* AesDecryptCBC(const char* cipher);

/* Entry types for run-time lookup (QLibrary::resolve, dlsym, GetProcAddress). */
typedef NetCardInfoResult (*GetNetCardInfoFn)(void);
typedef const char* (*MakeIpTableFn)(const char* start, const char* end);
typedef const char* (*IpCompareFn)(const char* a, const char* b);
typedef const char* (*AesEncryptCBCFn)(const char* plain);
typedef const char* (*AesDecryptCBCFn)(const char* cipher);

/* True when an AesEncryptCBC / AesDecryptCBC result is an error. */
static inline int golibIsError(const char* result)
{
    return result == 0 || (unsigned char)result[0] == GOLIB_ERROR_MARK;
}

/* The reason of an error result (the text after the mark). */
static inline const char* golibErrorReason(const char* result)
{
    return result == 0 ? "no result" : result + 1;
}

#ifdef __cplusplus
}
#endif

#endif
