#pragma once
// The clipboard's text for the clipboard monitor, telling "no text" and "cannot be read
// now" (another program holds the clipboard open) from an empty text. Windows only.
#include <optional>
#include <string>

// The CF_TEXT on the clipboard up to its NUL; nothing when there is none or the clipboard
// cannot be opened.
std::optional<std::string> ReadClipboardText();
