/*
 * Answers a login prompt for every part waiting on the same URL and realm. MakeLoginRequest copies
 * what the answer needs from the asking part. ConfirmLogin and CancelLogin drain the site
 * manager's waiting parts for that URL and realm, and hand each to the download system by its
 * owner's id, which OwnerOf finds by scanning the live downloads.
 */
#include "shell/LoginAnswer.h"

#include "engine/DMDownloader.h"
#include "engine/SiteManager.h"
#include "shell/Downloads.h"

namespace {

// The live download the part belongs to; parts of released downloads are not handed back.
TDownloadForms* OwnerOf(TDownloadSystem& System, const TPartDownloadSlot* Slot) {
    for (const auto& forms : System.DownloadForms)
        if (!forms->Released && forms->Downloader->FSlots.IndexOf(Slot) >= 0) return forms.get();
    return nullptr;
}

} // namespace

TLoginRequest MakeLoginRequest(TDownloadId Id, const TPartDownloadSlot& Slot) {
    TLoginRequest request;
    request.Id = Id;
    if (Slot.FMirror) request.Url = Slot.FMirror->FUrl;
    request.Realm = Slot.FMessage;
    return request;
}

void ConfirmLogin(TDownloadSystem& System, const TLoginRequest& Request, const std::string& User,
                  const std::string& Password) {
    if (!SiteManager) return;
    SiteManager->SetAuth(Request.Url, Request.Realm, Password, User);
    // The loop runs until the site manager has no waiting part left for this URL and realm. A part
    // whose download is released or gone is still taken, then skipped, so it is not handed back.
    while (TPartDownloadSlot* slot = SiteManager->TakeWaiting(Request.Url, Request.Realm)) {
        TDownloadForms* owner = OwnerOf(System, slot);
        if (!owner) continue;
        if (slot->FMirror) {
            slot->FMirror->FUrl.FUser = User;
            slot->FMirror->FUrl.FPassword = Password;
            slot->FMirror->FUrl.FLoginDecoded = true;
        }
        System.SlotAuthenticated(owner->Id, slot);
    }
}

void CancelLogin(TDownloadSystem& System, const TLoginRequest& Request) {
    if (!SiteManager) return;
    while (TPartDownloadSlot* slot = SiteManager->TakeWaiting(Request.Url, Request.Realm)) {
        if (TDownloadForms* owner = OwnerOf(System, slot))
            System.AbortSlotAuthenticated(owner->Id, slot);
    }
}
