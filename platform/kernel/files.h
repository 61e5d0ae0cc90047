// Files and folders: the C runtime's wide-path file functions and the few
// Win32 file calls the code makes, over POSIX.
//
// Paths arrive as UTF-16 in wchar_t units and go to the OS as UTF-8; a
// backslash is taken as a folder separator (the code builds Windows-style
// paths), so "engine\\eva\\a.ovep" opens engine/eva/a.ovep.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/win32_types.h"

// Share flags of _wfsopen. Linux has no share modes: they are accepted and
// have no effect.
#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_WRITE_THROUGH 0x00000008
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_DEVICE 0x00000040u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(-1))

// Opens a file. The mode is the C runtime's: r, w, a, optionally followed by
// '+', 'b' or 't'; anything else fails with EINVAL. errno tells the cause of
// a failure (ENOENT for a missing file or folder).
FILE* _wfsopen(const wchar_t* path, const wchar_t* mode, int shflag);
FILE* _wfopen(const wchar_t* path, const wchar_t* mode);

// 0 on success, -1 with errno on failure (EEXIST for an existing folder,
// ENOENT when a parent folder is missing).
int _wmkdir(const wchar_t* path);
int _wrmdir(const wchar_t* path);
int _wremove(const wchar_t* path);
int _wunlink(const wchar_t* path);
// As on Windows, refuses to replace an existing target (errno EEXIST).
int _wrename(const wchar_t* from, const wchar_t* to);

// With MOVEFILE_REPLACE_EXISTING the target is replaced in one atomic step;
// without it an existing target makes the call fail. With
// MOVEFILE_WRITE_THROUGH the call returns only once the rename is on the
// disk (the target's folder is synced); FALSE, with the rename done but
// not known to be durable, when that sync fails. TRUE on success.
BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags);
BOOL DeleteFileW(LPCWSTR path);
// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_NORMAL for a plain
// file, FILE_ATTRIBUTE_DEVICE for anything else (devices, pipes, sockets);
// INVALID_FILE_ATTRIBUTES when nothing is there.
DWORD GetFileAttributesW(LPCWSTR path);

// The descriptor of a C runtime file.
int _fileno(FILE* f);
// Pushes a descriptor's written bytes to the disk (fsync); 0, or -1 with
// errno. Buffered bytes of a FILE must be flushed (fflush) first.
int _commit(int fd);

int _fseeki64(FILE* f, std::int64_t offset, int origin);
std::int64_t _ftelli64(FILE* f);

// The C runtime's bounded scan. Supported conversions: %d %i %u %x %ld %lld
// %lu %f %lf %e %g %s %c %% and the '*' suppression, with an optional width.
// %s and %c take the destination's size (in characters, as unsigned) after
// the pointer. A word that does not fit leaves an empty text and ends the
// scan. Returns the number of fields stored, or EOF when the input ended
// before the first conversion. An unsupported conversion fails with -1 and
// errno EINVAL.
int fscanf_s(FILE* f, const char* format, ...);

namespace pel {

// UTF-16 path -> UTF-8 for the OS, with '\\' turned into '/'. False (and an
// empty result) for a null path or a lone surrogate, which has no UTF-8 form.
bool PathToNative(const wchar_t* path, std::string& out);
// UTF-8 from the OS -> UTF-16; bytes that are not UTF-8 become U+FFFD.
std::wstring PathFromNative(const char* path);

}  // namespace pel
