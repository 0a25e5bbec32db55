#include "engine/FileVersion.h"

#include "runtime/Strings.h"

#include <algorithm>

namespace {

// The ETags when both answers have one, else the dates when both have one.
bool Comparable(const TFileVersion& A, const TFileVersion& B, bool& Same) {
    if (!A.ETag.empty() && !B.ETag.empty()) {
        Same = A.ETag == B.ETag;
        return true;
    }
    if (!A.LastModified.empty() && !B.LastModified.empty()) {
        Same = A.LastModified == B.LastModified;
        return true;
    }
    return false;
}

bool FitsInHeader(const std::string& Value) {
    return std::none_of(Value.begin(), Value.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

} // namespace

TFileVersion VersionOfHeader(const std::vector<std::string>& Lines) {
    TFileVersion version;
    for (const std::string& line : Lines) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = LowerCase(Trim(line.substr(0, colon)));
        if (name == "last-modified")
            version.LastModified = Trim(line.substr(colon + 1));
        else if (name == "etag")
            version.ETag = Trim(line.substr(colon + 1));
    }
    return version;
}

bool OtherVersion(const TFileVersion& Answer, const TFileVersion& Kept) {
    bool same = false;
    return Comparable(Answer, Kept, same) && !same;
}

bool SameVersion(const TFileVersion& Answer, const TFileVersion& Kept) {
    bool same = false;
    return Comparable(Answer, Kept, same) && same;
}

std::string IfRangeValue(const TFileVersion& Kept) {
    // A weak ETag may not stand in If-Range.
    const bool strong = !Kept.ETag.empty() && !StartsText("W/", Kept.ETag);
    const std::string& value = strong ? Kept.ETag : Kept.LastModified;
    return FitsInHeader(value) ? value : std::string();
}
