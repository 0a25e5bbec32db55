#pragma once
// Logins per host and realm for the whole program, and the part slots waiting for one.
// One TSiteManager (the global SiteManager) lives from start to end; records are never
// removed. GUI thread only. Portable.
#include "engine/Url.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class TPartDownloadSlot;

// A login as it is sent: one taken from a URL decoded, one the user typed as typed.
class TAuthInfo {
  public:
    // Copies Url from its text, so a login embedded in it is in the record.
    TAuthInfo(const TUrl& Url, const std::string& Key);

    const std::string& Host() const { return FUrl.FHost; }
    const std::string& User() const { return FUrl.FUser; }
    void SetUser(const std::string& Value) { FUrl.FUser = Value; }
    const std::string& Password() const { return FUrl.FPassword; }
    void SetPassword(const std::string& Value) { FUrl.FPassword = Value; }

    void AddWaiting(TPartDownloadSlot* Waiting) { FWaiting.push_back(Waiting); }
    int WaitingCount() const { return static_cast<int>(FWaiting.size()); }
    // The oldest waiting slot, removed from the list; null when nobody waits.
    TPartDownloadSlot* TakeFirstWaiting();

    TUrl FUrl;
    std::string FKey;
    // The login was typed by the user: a login inside a URL no longer replaces it.
    bool FTyped = false;
    std::deque<TPartDownloadSlot*> FWaiting; // not owned
};

class TSiteManager {
  public:
    // The host's last record of that realm, else its first record; null for an unknown host.
    TAuthInfo* FindAuthInfo(const std::string& Host, const std::string& Key) const;
    // Queues Waiting on the record of the URL's host and realm, creating it (false) when
    // there is none; true when it is the first waiter of an existing record.
    bool AddWaiting(const TUrl& Url, const std::string& Key, TPartDownloadSlot* Waiting);
    TPartDownloadSlot* TakeWaiting(const TUrl& Url, const std::string& Key);
    // Takes the slot out of every record's waiters: its download is going away.
    void RemoveWaiting(const TPartDownloadSlot* Waiting);
    // The login the user typed for the URL's host and realm (when it has a record).
    void SetAuth(const TUrl& Url, const std::string& Key, const std::string& Password,
                 const std::string& User);
    // The login inside the URL, stored for its host and realm (when it has a record) unless
    // the user typed one there; decoded unless the URL holds it as it is sent.
    void SetUrlAuth(const TUrl& Url, const std::string& Key);
    std::string GetUser(const TUrl& Url, const std::string& Key) const;
    std::string GetPassword(const TUrl& Url, const std::string& Key) const;

    std::vector<std::unique_ptr<TAuthInfo>> FAuthInfos; // creation order
};

extern TSiteManager* SiteManager;
