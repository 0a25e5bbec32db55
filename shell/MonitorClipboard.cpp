#include "shell/MonitorClipboard.h"

#include "engine/EngineLoop.h"
#include "engine/IndependentGeneralFunctions.h"
#include "engine/Url.h"
#include "runtime/Exception.h"
#include "runtime/Strings.h"

bool IsMonitoredUrl(const std::string& Text) {
    const std::string text = Trim(Text);
    if (text.empty()) return false;
    const TUrl url(text);
    if (url.FProtocol != "http" && url.FProtocol != "ftp") return false;
    return !url.FFileName.empty() && ValidExtension(url.FExtension);
}

TMonitorClipboard::TMonitorClipboard(TReadText ReadText, TAddUrl AddUrl)
    : FReadText(std::move(ReadText)), FAddUrl(std::move(AddUrl)) {
    if (const std::optional<std::string> text = FReadText(MaxText + 1)) FLastText = Trim(*text);
    if (TEngineLoop* loop = EngineLoop()) FTimer = loop->CreateTimer([this] { OnTimer(); });
}

TMonitorClipboard::~TMonitorClipboard() = default;

void TMonitorClipboard::Enable() {
    if (FTimer) FTimer->Start(IntervalMs);
}

void TMonitorClipboard::Disable() {
    if (FTimer) FTimer->Stop();
}

bool TMonitorClipboard::Enabled() const {
    return FTimer && FTimer->Running();
}

void TMonitorClipboard::OnTimer() {
    Guarded("procedure TMonitorClipboard.OnTimer(Sender: TObject)", [&] {
        // A clipboard that another program holds open reads as nothing: forgetting the last
        // text then would take the same URL again at the next tick.
        const std::optional<std::string> text = FReadText(MaxText + 1);
        if (!text) return;
        // Stored before the download is added: adding may show a dialog whose message loop
        // runs this timer again.
        std::string seen = Trim(*text);
        if (seen == FLastText) return;
        FLastText = std::move(seen);
        if (text->size() <= MaxText && IsMonitoredUrl(FLastText)) FAddUrl(FLastText);
    });
}
