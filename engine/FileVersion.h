#pragma once
// Which version of a file a server holds, by the validators of its answers (RFC 7232 section
// 2: Last-Modified and ETag), so a download never joins bytes of two versions. Portable.
#include <string>
#include <vector>

struct TFileVersion {
    std::string LastModified; // as the server wrote it; empty when none
    std::string ETag;         // quotes and a weak "W/" kept; empty when none

    bool Known() const { return !LastModified.empty() || !ETag.empty(); }
    bool operator==(const TFileVersion&) const = default;
};

// The validators among the lines of an answer's header ("Name: value"; the status line and
// other lines are skipped), in the form a download record stores them.
TFileVersion VersionOfHeader(const std::vector<std::string>& Lines);

// Whether an answer's validators name another version than Kept: the ETags differ when both
// have one, else (no ETags, or equal weak ones) the dates when both have one.
bool OtherVersion(const TFileVersion& Answer, const TFileVersion& Kept);

// Whether an answer's validators name the same version as Kept (by the same rule).
bool SameVersion(const TFileVersion& Answer, const TFileVersion& Kept);

// The value of an If-Range header for the kept version (RFC 7233 section 3.2): its strong
// ETag, else its date; empty when it has neither or the value could not stand in a header.
std::string IfRangeValue(const TFileVersion& Kept);
