#pragma once
// The clipboard's text (CF_TEXT). Opening can fail while another program holds the
// clipboard; a read then gives "" and a write reports false.
#include <optional>
#include <string>

class TClipboard {
  public:
    std::string AsText() const;
    // The text, or nothing when the clipboard holds none or cannot be opened just now
    // (another program holds it), which AsText does not tell from an empty text.
    std::optional<std::string> TryAsText() const;
    // The same, cut to the first MaxLength bytes, copying no more.
    std::optional<std::string> TryAsText(size_t MaxLength) const;
    bool SetAsText(const std::string& value);
    bool HasText() const;
};

TClipboard& Clipboard();
