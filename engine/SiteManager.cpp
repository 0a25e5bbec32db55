/*
 * Keeps one authentication record per host and key, each holding a login and a first-in, first-out
 * queue of part download slots waiting on it. Lookups by host prefer the record with the same key
 * and otherwise take the first record made for that host. A login typed by the user through
 * SetAuth marks its record, after which SetUrlAuth no longer overwrites it from URLs.
 */
#include "engine/SiteManager.h"

#include "runtime/Exception.h"

namespace {
TSiteManager globalSiteManager;
}

// Points at one static instance for the whole process.
TSiteManager* SiteManager = &globalSiteManager;

TAuthInfo::TAuthInfo(const TUrl& Url, const std::string& Key) : FUrl(Url.FUrl), FKey(Key) {
    // The URL's login is decoded as the record is made and then marked decoded, so it is not
    // decoded a second time.
    FUrl.FUser = DecodedLogin(FUrl.FUser);
    FUrl.FPassword = DecodedLogin(FUrl.FPassword);
    FUrl.FLoginDecoded = true;
}

TPartDownloadSlot* TAuthInfo::TakeFirstWaiting() {
    if (FWaiting.empty()) return nullptr;
    TPartDownloadSlot* first = FWaiting.front();
    FWaiting.pop_front();
    return first;
}

TAuthInfo* TSiteManager::FindAuthInfo(const std::string& Host, const std::string& Key) const {
    TAuthInfo* first = nullptr;
    TAuthInfo* sameRealm = nullptr;
    for (const auto& info : FAuthInfos) {
        // Hosts compare exactly, letter case included.
        if (info->Host() != Host) continue;
        if (!first) first = info.get();
        // The last record with an equal key wins; the host's first record is the fallback.
        if (info->FKey == Key) sameRealm = info.get();
    }
    return sameRealm ? sameRealm : first;
}

bool TSiteManager::AddWaiting(const TUrl& Url, const std::string& Key, TPartDownloadSlot* Waiting) {
    bool result = false;
    Guarded("function TSiteManager.AddWaiting(Url: TUrl; Key: string; Waiting: TObject): boolean",
            [&] {
                TAuthInfo* info = FindAuthInfo(Url.FHost, Key);
                // Waiting needs the exact key, so a host whose records all have other keys gets a
                // new record of its own.
                if (info && info->FKey != Key) info = nullptr;
                if (!info) {
                    FAuthInfos.push_back(std::make_unique<TAuthInfo>(Url, Key));
                    info = FAuthInfos.back().get();
                } else {
                    // True only when an existing record's queue was empty; a newly made record
                    // gives false.
                    result = info->WaitingCount() == 0;
                }
                info->AddWaiting(Waiting);
            });
    return result;
}

TPartDownloadSlot* TSiteManager::TakeWaiting(const TUrl& Url, const std::string& Key) {
    TAuthInfo* info = FindAuthInfo(Url.FHost, Key);
    // Goes through the host fallback, so it may take a slot from a record of another key.
    return info ? info->TakeFirstWaiting() : nullptr;
}

void TSiteManager::RemoveWaiting(const TPartDownloadSlot* Waiting) {
    for (const auto& info : FAuthInfos)
        std::erase(info->FWaiting, Waiting);
}

void TSiteManager::SetAuth(const TUrl& Url, const std::string& Key, const std::string& Password,
                           const std::string& User) {
    if (TAuthInfo* info = FindAuthInfo(Url.FHost, Key)) {
        info->SetUser(User);
        info->SetPassword(Password);
        info->FTyped = true;
    }
}

void TSiteManager::SetUrlAuth(const TUrl& Url, const std::string& Key) {
    TAuthInfo* info = FindAuthInfo(Url.FHost, Key);
    // Does nothing without a record, after a typed login, or when the URL has no user.
    if (!info || info->FTyped || Url.FUser.empty()) return;
    // Decoded once, here, as it enters the record: a login already as it is sent may hold a
    // "%" of its own.
    info->SetUser(Url.FLoginDecoded ? Url.FUser : DecodedLogin(Url.FUser));
    info->SetPassword(Url.FLoginDecoded ? Url.FPassword : DecodedLogin(Url.FPassword));
}

std::string TSiteManager::GetUser(const TUrl& Url, const std::string& Key) const {
    const TAuthInfo* info = FindAuthInfo(Url.FHost, Key);
    // Empty when the host has no record.
    return info ? info->User() : std::string();
}

std::string TSiteManager::GetPassword(const TUrl& Url, const std::string& Key) const {
    const TAuthInfo* info = FindAuthInfo(Url.FHost, Key);
    return info ? info->Password() : std::string();
}
