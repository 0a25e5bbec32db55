// "cat.dat": any file loads in linear memory into a category tree; saving it and loading the
// result gives the same file, so no save changes what the next start sees.
#include "engine/Categories.h"
#include "engine/FileStore.h"
#include "fuzz/FuzzSupport.h"
#include "runtime/Strings.h"

#include <functional>

namespace {

std::string Shape(const TCategoryNode& node) {
    std::string shape;
    for (const auto& child : node.Children)
        shape += "(" + LowerCase(child->Caption) + Shape(*child) + ")";
    return shape;
}

size_t Depth(const TCategoryNode& node) {
    size_t depth = 0;
    for (const auto& child : node.Children)
        depth = std::max(depth, 1 + Depth(*child));
    return depth;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UseMemoryServices();
    const std::string file = "C:\\Prog\\cat.dat";
    Files().Write(file, std::string_view(reinterpret_cast<const char*>(data), size));

    TCategoryList first(file);
    FUZZ_CHECK(Depth(first.Tree()) <= MaxCategoryDepth);
    FUZZ_CHECK(first.SaveToFile());
    const std::string saved = Files().Read(file).value_or("");

    TCategoryList second(file);
    FUZZ_CHECK(Shape(second.Tree()) == Shape(first.Tree()));
    FUZZ_CHECK(second.SaveToFile());
    FUZZ_CHECK(Files().Read(file).value_or("") == saved);
    return 0;
}
