#pragma once
// What a drop of a URL yields, free of OLE: the URL of an Internet shortcut's text, the
// title a dropped name gives, and whether a URL is one this program downloads. Dropped
// content is only ever read as text here: nothing is run or opened. Portable.
#include <string>

// The value of the first "URL=" line (any letter case) inside the "[InternetShortcut]"
// section, which ends at the next line starting with "["; empty when there is none.
// Lines may end with CR LF, LF or CR.
std::string InternetShortcutUrl(const std::string& text);

// A dropped name without its folder and without its last four characters (the ".url" of a
// shortcut or a descriptor's file name).
std::string TitleFromDroppedName(const std::string& name);

// An http or ftp URL of a file: the scheme written out, a host, a file name after the last
// "/" and no control characters. An ftp "/" (a folder), a "file:" URL, other schemes and
// plain text are not.
bool IsDownloadableUrl(const std::string& url);
