#include "engine/FileVersion.h"

#include "engine/IniDocument.h"
#include "runtime/Strings.h"

#include <algorithm>

namespace {

bool Weak(const std::string& ETag) {
    return StartsText("W/", ETag);
}

// The ETags when both answers have one, else the dates when both have one. Equal weak ETags
// leave it to the dates: a weak ETag may stay while the bytes change (RFC 7232 section 2.1),
// which is why If-Range carries the date in its place.
bool Comparable(const TFileVersion& A, const TFileVersion& B, bool& Same) {
    if (!A.ETag.empty() && !B.ETag.empty()) {
        Same = A.ETag == B.ETag;
        if (!Same || !Weak(A.ETag)) return true;
    }
    if (!A.LastModified.empty() && !B.LastModified.empty()) {
        Same = A.LastModified == B.LastModified;
        return true;
    }
    return false;
}

// An entity tag holds no blank (RFC 7232 section 2.3): one with a blank was kept with a
// blank in place of a control byte, and the server would not recognise it.
bool FitsInHeader(const std::string& Value, bool IsETag) {
    const unsigned char lowest = IsETag ? 0x21 : 0x20;
    return std::none_of(Value.begin(), Value.end(), [lowest](char c) {
        return static_cast<unsigned char>(c) < lowest || c == 0x7f;
    });
}

} // namespace

TFileVersion VersionOfHeader(const std::vector<std::string>& Lines) {
    TFileVersion version;
    for (const std::string& line : Lines) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = LowerCase(Trim(line.substr(0, colon)));
        // In the form the record keeps, so the version read back after a restart is the
        // same as the one answered now.
        if (name == "last-modified")
            version.LastModified = IniStoredValue(line.substr(colon + 1));
        else if (name == "etag")
            version.ETag = IniStoredValue(line.substr(colon + 1));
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
    const bool strong = !Kept.ETag.empty() && !Weak(Kept.ETag);
    const std::string& value = strong ? Kept.ETag : Kept.LastModified;
    return FitsInHeader(value, strong) ? value : std::string();
}
