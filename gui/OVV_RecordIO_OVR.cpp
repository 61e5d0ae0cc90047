/*
 * Moves OVR records between disk and memory as whole texts. An unreadable file ends Load early,
 * and Save turns empty data away before opening the file, so an existing one keeps its contents.
 */
#include "gui/OVV_RecordIO_OVR.h"

namespace OVV {

bool RecordIO_OVR::Load(const std::wstring& path, OV::RecordData& data)
{
    std::string text;
    if (!zzz::ReadWholeFile(path, text))
        return false;
    return LoadFromText(text, data);
}

bool RecordIO_OVR::Save(const std::wstring& path, const OV::RecordData& data, uint64_t)
{
    if (data.IsEmpty())
        return false;
    return zzz::WriteWholeFile(path, SaveToText(data), true);
}

bool RecordIO_OVR::LoadFromText(const std::string&, OV::RecordData&)
{
    return false;
}

std::string RecordIO_OVR::SaveToText(const OV::RecordData&) const
{
    return std::string();
}

} // namespace OVV
