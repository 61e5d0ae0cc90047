/*
 * Saves and loads game records, choosing the reader or writer by file extension, and supplies the
 * text and file helpers under them. A save copies the header and start side into a format object
 * and lets it write; a load fills a copy of the record's data and swaps it in only on success.
 * Exceptions thrown inside either path end as a false result. The zzz helpers turn wide paths into
 * UTF-8 with forward slashes, convert text between encodings and move whole files as bytes.
 */
#include "gui/OVV_RecordIO.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <iconv.h>
#include <sys/stat.h>

#include "gui/OVV_RecordIO_KI2.h"
#include "gui/OVV_RecordIO_OVR.h"
#include "platform/kernel.h"

namespace OVV {

// Takes what follows the last dot, without the dot and with its case kept: "a.b.ki2" gives "ki2".
// FormatOf compares exactly, so "KI2" in capitals is no known format.
std::wstring RecordFileExtension(const std::wstring& path)
{
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos)
        return std::wstring();
    return path.substr(dot + 1);
}

namespace {

enum class Format { None, KI2, OVR };

Format FormatOf(const std::wstring& path)
{
    const std::wstring ext = RecordFileExtension(path);
    if (ext == L"ki2")
        return Format::KI2;
    if (ext == L"ovr")
        return Format::OVR;
    return Format::None;
}

bool SaveWith(RecordIO& io, const OV::GameRecord& record, const std::wstring& path, const RecordHeader* header)
{
    // Without a caller's header the format object keeps the one it was constructed with.
    if (header)
        io.header = *header;
    io.startSide = record.StartSide();
    return io.Save(path, record.Data(), 2);
}

bool LoadWith(RecordIO& io, OV::GameRecord& record, const std::wstring& path, RecordHeader* header)
{
    // Read into a copy: a file that fails leaves the record as it was.
    OV::RecordData data = record.Data();
    if (!io.Load(path, data) || data.IsEmpty())
        return false;
    // A negative start side means the reader set none, so the side of the first move stands in.
    // This has to be read before data is moved into the record below.
    int side = io.startSide;
    if (side < 0 && data.MoveCount() > 0)
        side = data.MoveAt(0).move.Side();
    record.ReplaceData(std::move(data));
    if (side >= 0)
        record.SetStartSide(side);
    // Written only on success, so a failed load leaves the caller's header untouched.
    if (header)
        *header = io.header;
    return true;
}

} // namespace

bool SaveRecordFile(const OV::GameRecord& record, const std::wstring& path, const RecordHeader* header)
{
    try {
        switch (FormatOf(path)) {
        case Format::KI2: {
            RecordIO_KI2 io(0);
            return SaveWith(io, record, path, header);
        }
        case Format::OVR: {
            RecordIO_OVR io(0);
            return SaveWith(io, record, path, header);
        }
        case Format::None:
            return false;
        }
    } catch (...) {
    }
    return false;
}

bool LoadRecordFile(OV::GameRecord& record, const std::wstring& path, RecordHeader* header)
{
    const Format format = FormatOf(path);
    if (format == Format::None)
        return false;
    bool ok = false;
    try {
        if (format == Format::KI2) {
            RecordIO_KI2 io(0);
            ok = LoadWith(io, record, path, header);
        } else {
            RecordIO_OVR io(0);
            ok = LoadWith(io, record, path, header);
        }
    } catch (...) {
        ok = false;
    }
    record.SetChanged(true);
    return ok;
}

namespace zzz {

// Treats each wchar_t as one UTF-16 unit, masked to 16 bits so that its width and sign on the
// platform do not matter.
std::string WideToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]) & 0xFFFF;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            const uint32_t lo = static_cast<uint32_t>(text[i + 1]) & 0xFFFF;
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The second unit is skipped, or it would be read again as a lone
                // surrogate.
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD; // a lone surrogate has no UTF-8 form
        pel::AppendUtf8(out, c);
    }
    return out;
}

// Gives UTF-16 units even where wchar_t is wider, so WideToUtf8 can read the result back.
std::wstring Utf8ToWide(const std::string& text)
{
    std::wstring out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        uint32_t c = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
        }
        if (len > 1) {
            bool ok = i + len <= n;
            // The mask keeps the payload bits of the lead byte: for len 3 it is 0x0F, so E3 81 82
            // goes 0x3, 0xC1, 0x3042.
            uint32_t v = b & (0x7F >> len);
            for (size_t k = 1; ok && k < len; ++k) {
                if ((s[i + k] & 0xC0) != 0x80)
                    ok = false;
                else
                    v = (v << 6) | (s[i + k] & 0x3F);
            }
            if (ok && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                c = v;
            } else {
                // Only the lead byte is given up, and reading resumes at the next one: E3 41
                // becomes U+FFFD followed by "A".
                c = 0xFFFD;
                len = 1;
            }
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
        i += len;
    }
    return out;
}

namespace {
// Converts all or nothing: on failure out stays empty. It is cleared before in is read, so the two
// must be different strings.
bool Convert(const char* to, const char* from, const std::string& in, std::string& out)
{
    out.clear();
    if (in.empty())
        return true;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // Four output bytes for each input byte, plus some spare, let one iconv call take the whole
    // text without growing the buffer.
    std::string buffer(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || srcLeft != 0)
        return false;
    buffer.resize(buffer.size() - dstLeft);
    out = std::move(buffer);
    return true;
}
} // namespace

bool SjisToUtf8(const std::string& in, std::string& out)
{
    return Convert("UTF-8", "CP932", in, out);
}

bool Utf8ToSjis(const std::string& in, std::string& out)
{
    return Convert("CP932", "UTF-8", in, out);
}

namespace {
std::string NarrowPath(const std::wstring& path)
{
    std::string p = WideToUtf8(path);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

void MakeParentFolders(const std::string& path)
{
    // Starts at 1 so that a leading slash is not taken for an empty folder name. "a/b/c.ki2" makes
    // "a", then "a/b"; a folder that already exists is no error.
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/')
            continue;
        const std::string prefix = path.substr(0, i);
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return;
    }
}
} // namespace

bool ReadWholeFile(const std::wstring& path, std::string& bytes)
{
    bytes.clear();
    const std::string p = NarrowPath(path);
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f)
        return false;
    char buffer[16384];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, f);
        bytes.append(buffer, n);
        // A short read is either the end or an error, and ferror tells which. After an error,
        // bytes holds what was read so far.
        if (n < sizeof buffer) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    return ok;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes, bool createFolders)
{
    const std::string p = NarrowPath(path);
    std::FILE* f = std::fopen(p.c_str(), "wb");
    // Folders are made only when the open failed for a missing path, then the open is tried once
    // more.
    if (!f && createFolders && errno == ENOENT) {
        MakeParentFolders(p);
        f = std::fopen(p.c_str(), "wb");
    }
    if (!f)
        return false;
    // Three separate steps, so the file is closed even when the write failed. A full disk may show
    // only at the flush or the close, hence all three count.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool flushed = std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    return written && flushed && closed;
}

} // namespace zzz

} // namespace OVV
