#pragma once
// The local mirror list "mirrors.lst" in the program folder: groups of servers with the same
// content, keyed by URL prefix. Portable.
#include "engine/FileMirror.h"

#include <memory>
#include <string>
#include <vector>

// The mirrors that the local mirror list offers for Url (the matching server included);
// empty when nothing matches or the file cannot be read. The caller owns the list and must
// free its mirrors.
std::unique_ptr<TMirrorList> GetMirrors(const std::string& Url);
// The same from the lines of a mirror list already read.
std::unique_ptr<TMirrorList> GetMirrors(const std::string& Url,
                                        const std::vector<std::string>& Lines);
