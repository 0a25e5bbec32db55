#pragma once
// The clipboard monitor: once a second, while enabled, it reads the clipboard's text and
// hands a newly copied "http" or "ftp" URL of a file with a monitored extension ("Extensions"
// of "Options") to its Add event. What it reads and whom it tells are given at creation, so
// tests script both. Portable; GUI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TEngineTimer;

// Whether the clipboard text is a URL the monitor takes: "http" or "ftp", a file name, and
// an extension of the monitored list. Blanks and line ends around it are not part of it.
bool IsMonitoredUrl(const std::string& Text);

class TMonitorClipboard {
  public:
    // At most MaxLength bytes of the clipboard's text (its start); nothing when it holds none
    // or cannot be read just now.
    using TReadText = std::function<std::optional<std::string>(size_t MaxLength)>;
    using TAddUrl = std::function<void(const std::string& Url)>;
    static constexpr uint32_t IntervalMs = 1000;
    // A longer text is no URL: it is not copied whole at every look, one byte more tells it.
    static constexpr size_t MaxText = 64 * 1024;

    // Disabled. The text on the clipboard now counts as seen, so it is not taken.
    TMonitorClipboard(TReadText ReadText, TAddUrl AddUrl);
    ~TMonitorClipboard();
    TMonitorClipboard(const TMonitorClipboard&) = delete;
    TMonitorClipboard& operator=(const TMonitorClipboard&) = delete;

    void Enable();
    void Disable();
    bool Enabled() const;
    // One look at the clipboard.
    void OnTimer();

    // The text seen last, without blanks and line ends around it; a text copied while
    // disabled is taken at the first tick when it differs from this one.
    const std::string& LastText() const { return FLastText; }

  private:
    TReadText FReadText;
    TAddUrl FAddUrl;
    std::string FLastText;
    std::unique_ptr<TEngineTimer> FTimer;
};
