#pragma once
// The part downloader over HTTP: one range request per run, every body byte appended to
// the part file. A part of known end asks for exactly its bytes; the first request of a
// download is open-ended and is stopped here at the part's end.
// Redirects are followed by the client; the final URL is adopted, so a restart goes there
// directly. Owns its HTTP client across restarts. Windows only; GUI thread only.
#include "engine/PartDownloader.h"

#include <cstdint>
#include <memory>
#include <string>

class THttpCli;
class TFileStream;

class THTTPPartDownloader : public TPartDownloader {
  public:
    THTTPPartDownloader(const std::string& Url, const std::string& FileName, int64_t StartB,
                        int64_t EndB);
    ~THTTPPartDownloader() override;

    void Get() override;
    void Abort() override;
    void Pause() override;
    void Stop() override;
    void Detach() override;

    std::unique_ptr<THttpCli> FHttpCli;

  private:
    void OpenPartFile();
    void ClosePartFile();
    bool Busy() const;
    void HeaderEnd();
    void DocData(int Len);
    void RequestDone(uint16_t Error);
    // Ends the run from the loop when it could not even begin.
    void FailLater(TFileMirrorError Error, const std::string& Text);
    // Ends the run from the loop when its part was already full.
    void EndLater();

    std::unique_ptr<TFileStream> FStream;
    int64_t FRequestPos = 0; // the byte this run asked for
    int64_t FRequestEnd = 0; // the last byte it asked for; 0 for the end of the file
    std::string FIfRange;    // the If-Range value it sent; empty when none
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
