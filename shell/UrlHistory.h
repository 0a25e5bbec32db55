#pragma once
// The URLs the program keeps: those typed into the add-URL window before, in the program
// folder's "LastURLs" (plain text, one URL per line, oldest first, at most nine, none
// twice), and the links the user told it to ignore, in the settings section "IgnoreLinks"
// (read by the browser helpers). A login's password is never written to either nor shown
// from them. Portable; GUI thread only.
#include <string>
#include <vector>

constexpr size_t MaxRecentUrls = 9;

// "LastURLs" in the program folder.
std::string RecentUrlsFile();

// The list after Url was entered: appended unless an equal line (letter case counts) is
// there already, then the oldest lines dropped down to the limit. Url is taken without its
// password.
std::vector<std::string> AddRecentUrl(std::vector<std::string> Lines, const std::string& Url);

// The lines of the file, without passwords; none when it is missing or unreadable.
std::vector<std::string> LoadRecentUrls(const std::string& FileName);
// Adds Url to the file (made with one line when missing); false when it cannot be read
// or written.
bool RecordRecentUrl(const std::string& FileName, const std::string& Url);

// Appends Url, without its password, to "IgnoreLinks" ("count" and one value per link).
void RecordIgnoredLink(const std::string& Url);

// A URL typed by the user as the download to make: "http://" put in front when it holds no
// "://"; "" unless it is an "http" or "ftp" URL with a host.
std::string CompleteTypedUrl(const std::string& Text);
