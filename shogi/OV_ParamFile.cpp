#include "shogi/OV_ParamFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace OV::detail {

namespace {

struct FileCloser {
    FILE* f = nullptr;
    ~FileCloser()
    {
        if (f)
            std::fclose(f);
    }
};

// Creates the missing folders of a path (everything before its last
// separator). Existing folders are fine.
void MakeFolders(const std::wstring& path)
{
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != L'/' && path[i] != L'\\')
            continue;
        const std::wstring prefix = path.substr(0, i);
        _wmkdir(prefix.c_str());
    }
}

} // namespace

bool LoadParamFile(const wchar_t* path, const char* signature, void* body, size_t bodySize)
{
    if (!path)
        return false;
    FileCloser file{_wfsopen(path, L"rb", _SH_DENYNO)};
    if (!file.f)
        return false;
    char head[kParamSignatureSize];
    if (std::fread(head, 1, sizeof head, file.f) != sizeof head)
        return false;
    if (std::memcmp(head, signature, sizeof head) != 0)
        return false;
    return std::fread(body, 1, bodySize, file.f) > 0;
}

bool SaveParamFile(const wchar_t* path, const void* record, size_t size)
{
    if (!path || !*path)
        return false;
    const std::wstring target(path);
    const std::wstring temp = target + L".tmp";

    FILE* f = _wfsopen(temp.c_str(), L"wb", _SH_DENYNO);
    if (!f && errno == ENOENT) {
        MakeFolders(target);
        f = _wfsopen(temp.c_str(), L"wb", _SH_DENYNO);
    }
    if (!f)
        return false;
    const bool written = std::fwrite(record, 1, size, f) == size;
    const bool flushed = std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    if (!(written && flushed && closed) || !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        _wremove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace OV::detail
