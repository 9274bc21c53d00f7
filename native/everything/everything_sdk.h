// The C interface of the desktop search engine's client library, as the program binds it: the same
// names, parameter types and results as the vendor's library on Windows. Texts are UTF-16.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t EVT_DWORD;
typedef int32_t EVT_BOOL;
typedef char16_t EVT_WCHAR;

typedef struct EVT_FILETIME {
    uint32_t dwLowDateTime;
    uint32_t dwHighDateTime;
} EVT_FILETIME;

#define EVT_EXPORT __attribute__((visibility("default")))

EVT_EXPORT void Everything_SetSearchW(const EVT_WCHAR* search);
EVT_EXPORT void Everything_SetMatchCase(EVT_BOOL enable);
EVT_EXPORT void Everything_SetMatchWholeWord(EVT_BOOL enable);
EVT_EXPORT void Everything_SetMatchPath(EVT_BOOL enable);
EVT_EXPORT void Everything_SetRegex(EVT_BOOL enable);
EVT_EXPORT void Everything_SetMax(EVT_DWORD max);
EVT_EXPORT void Everything_SetOffset(EVT_DWORD offset);
EVT_EXPORT void Everything_SetSort(EVT_DWORD sort);
EVT_EXPORT void Everything_SetRequestFlags(EVT_DWORD flags);
EVT_EXPORT EVT_BOOL Everything_QueryW(EVT_BOOL wait);

EVT_EXPORT EVT_DWORD Everything_GetNumFileResults(void);
EVT_EXPORT EVT_DWORD Everything_GetNumFolderResults(void);
EVT_EXPORT EVT_DWORD Everything_GetNumResults(void);
EVT_EXPORT EVT_DWORD Everything_GetTotFileResults(void);
EVT_EXPORT EVT_DWORD Everything_GetTotFolderResults(void);
EVT_EXPORT EVT_DWORD Everything_GetTotResults(void);
EVT_EXPORT EVT_DWORD Everything_GetResultListRequestFlags(void);
EVT_EXPORT EVT_DWORD Everything_GetResultListSort(void);
EVT_EXPORT EVT_DWORD Everything_GetLastError(void);

EVT_EXPORT EVT_BOOL Everything_IsFileResult(EVT_DWORD index);
EVT_EXPORT EVT_BOOL Everything_IsFolderResult(EVT_DWORD index);
EVT_EXPORT EVT_BOOL Everything_IsVolumeResult(EVT_DWORD index);

EVT_EXPORT const EVT_WCHAR* Everything_GetResultFileNameW(EVT_DWORD index);
EVT_EXPORT const EVT_WCHAR* Everything_GetResultPathW(EVT_DWORD index);
EVT_EXPORT const EVT_WCHAR* Everything_GetResultExtensionW(EVT_DWORD index);
EVT_EXPORT const EVT_WCHAR* Everything_GetResultFileListFileNameW(EVT_DWORD index);
EVT_EXPORT const EVT_WCHAR* Everything_GetResultHighlightedFileNameW(EVT_DWORD index);
EVT_EXPORT const EVT_WCHAR* Everything_GetResultHighlightedPathW(EVT_DWORD index);
EVT_EXPORT const EVT_WCHAR* Everything_GetResultHighlightedFullPathAndFileNameW(EVT_DWORD index);
EVT_EXPORT EVT_DWORD Everything_GetResultFullPathNameW(EVT_DWORD index, EVT_WCHAR* buffer, EVT_DWORD size);

EVT_EXPORT EVT_BOOL Everything_GetResultSize(EVT_DWORD index, int64_t* size);
EVT_EXPORT EVT_BOOL Everything_GetResultDateCreated(EVT_DWORD index, EVT_FILETIME* time);
EVT_EXPORT EVT_BOOL Everything_GetResultDateModified(EVT_DWORD index, EVT_FILETIME* time);
EVT_EXPORT EVT_BOOL Everything_GetResultDateAccessed(EVT_DWORD index, EVT_FILETIME* time);
EVT_EXPORT EVT_BOOL Everything_GetResultDateRun(EVT_DWORD index, EVT_FILETIME* time);
EVT_EXPORT EVT_BOOL Everything_GetResultDateRecentlyChanged(EVT_DWORD index, EVT_FILETIME* time);
EVT_EXPORT EVT_DWORD Everything_GetResultAttributes(EVT_DWORD index);
EVT_EXPORT EVT_DWORD Everything_GetResultRunCount(EVT_DWORD index);

#ifdef __cplusplus
}
#endif

// Error numbers of Everything_GetLastError.
enum {
    EVT_OK = 0,
    EVT_ERROR_MEMORY = 1,
    EVT_ERROR_IPC = 2,
    EVT_ERROR_INVALIDINDEX = 6,
    EVT_ERROR_INVALIDCALL = 7,
    EVT_ERROR_INVALIDREQUEST = 8,
    EVT_ERROR_INVALIDPARAMETER = 9,
};
