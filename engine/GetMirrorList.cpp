#include "engine/GetMirrorList.h"

#include "engine/Constants.h"
#include "engine/FileStore.h"
#include "engine/IndependentGeneralFunctions.h"
#include "runtime/Exception.h"
#include "runtime/Strings.h"

#include <algorithm>
#include <iterator>

namespace {

// One line of the list: two texts kept with the mirror, and the server's URL prefix.
struct TMirrorServer {
    std::string Field1;
    std::string Field2;
    std::string Prefix;
};

struct TMirrorGroupList {
    std::string Group;
    std::vector<TMirrorServer> Servers;
};

struct TMirrorGroupLists {
    std::vector<TMirrorGroupList> Groups;
    std::string MatchedGroup;
    std::string Rest; // the URL after the matching prefix
    bool Matched = false;
};

// Splits at the first three commas; the prefix keeps any further ones. Nothing is trimmed.
TMirrorServer ParseServer(const std::string& Line, std::string& Group) {
    TMirrorServer server;
    std::string* fields[] = {&server.Field1, &server.Field2, &Group};
    size_t start = 0;
    for (std::string* field : fields) {
        const size_t comma = Line.find(',', start);
        if (comma == std::string::npos) {
            server.Prefix = Line.substr(start);
            return server;
        }
        *field = Line.substr(start, comma - start);
        start = comma + 1;
    }
    server.Prefix = Line.substr(start);
    return server;
}

TMirrorGroupLists ReadGroups(const std::string& Url, const std::vector<std::string>& Lines) {
    TMirrorGroupLists lists;
    for (const std::string& line : Lines) {
        if (line.rfind("//", 0) == 0 || Trim(line).empty()) continue;
        std::string group;
        TMirrorServer server = ParseServer(line, group);
        // Only a prefix at the very start says the URL lies on that server; one found
        // further in would cut the rest from the wrong place.
        if (!server.Prefix.empty() && Url.rfind(server.Prefix, 0) == 0) {
            lists.Matched = true;
            lists.MatchedGroup = group;
            lists.Rest = Url.substr(server.Prefix.size());
        }
        auto found = std::find_if(lists.Groups.begin(), lists.Groups.end(),
                                  [&](const TMirrorGroupList& g) { return g.Group == group; });
        if (found == lists.Groups.end()) {
            lists.Groups.push_back({group, {}});
            found = std::prev(lists.Groups.end());
        }
        found->Servers.push_back(std::move(server));
    }
    return lists;
}

} // namespace

std::unique_ptr<TMirrorList> GetMirrors(const std::string& Url,
                                        const std::vector<std::string>& Lines) {
    auto mirrors = std::make_unique<TMirrorList>();
    const TMirrorGroupLists lists = ReadGroups(Url, Lines);
    if (!lists.Matched) return mirrors;
    for (const TMirrorGroupList& group : lists.Groups) {
        if (group.Group != lists.MatchedGroup) continue;
        for (const TMirrorServer& server : group.Servers) {
            auto mirror = std::make_unique<TFileMirror>(server.Prefix + lists.Rest);
            mirror->FListField1 = server.Field1;
            mirror->FListField2 = server.Field2;
            mirrors->Add(mirror.release());
        }
    }
    return mirrors;
}

std::unique_ptr<TMirrorList> GetMirrors(const std::string& Url) {
    std::vector<std::string> lines;
    // A missing or unreadable list simply offers no mirrors.
    Guarded("function GetMirrors(URL: string): TMirrorList", [&] {
        if (const auto text = Files().Read(ProgramFolder + "mirrors.lst"))
            lines = SplitLines(*text);
    });
    return GetMirrors(Url, lines);
}
