// Loading a tree from a file: read with writes by others denied, so the file cannot change
// under the reader.
#include "runtime/FileStream.h"
#include "vtree/VirtualTrees.h"

void TBaseVirtualTree::LoadFromFile(const std::string& FileName) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}
