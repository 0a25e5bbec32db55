#pragma once
// The clipboard's text (CF_TEXT). Opening can fail while another program holds the
// clipboard; a read then gives "" and a write reports false.
#include <string>

class TClipboard {
  public:
    std::string AsText() const;
    bool SetAsText(const std::string& value);
    bool HasText() const;
};

TClipboard& Clipboard();
