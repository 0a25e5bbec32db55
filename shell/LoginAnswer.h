#pragma once
// What a login window does with its answer. The window keeps only its download's id and
// copies of the asking part's mirror URL and realm; the parts that wait for a login are
// taken from the site manager (which forgets the parts of a download that goes away) and
// each is handed back through the download that owns it, looked up when the answer comes.
// Portable; GUI thread only.
#include "engine/Url.h"
#include "shell/DownloadWindows.h"

#include <string>

class TDownloadSystem;

struct TLoginRequest {
    TDownloadId Id = 0;
    TUrl Url{""};
    std::string Realm;
};

TLoginRequest MakeLoginRequest(TDownloadId Id, const TPartDownloadSlot& Slot);

// OK: stores the typed login for the host and realm (it wins over one inside a URL) and
// restarts every part waiting for it, with the login in its mirror's URL.
void ConfirmLogin(TDownloadSystem& System, const TLoginRequest& Request, const std::string& User,
                  const std::string& Password);
// Cancel: every part waiting for the host and realm fails with "Couldn't login".
void CancelLogin(TDownloadSystem& System, const TLoginRequest& Request);
