#pragma once
// Helpers for the data that OLE drags and the clipboard carry: clipboard formats by name,
// FORMATETC records, storage media (STGMEDIUM) held and copied, and global memory blocks
// filled from and read into our texts. Main thread, like the OLE calls that use them.
#include "gui/OleApi.h"

#include <string>
#include <string_view>
#include <vector>

// The system's id of a named format, registered on first use (the same id in every
// process); 0 when the system refuses.
CLIPFORMAT RegisteredClipboardFormat(const std::string& name);
// The name of a registered format; "" for a predefined one (CF_TEXT, ...) or an unknown id.
std::string ClipboardFormatName(CLIPFORMAT format);

// The formats a data object offers for reading, in its order; at most MaxOfferedFormats, since
// the list may come from another program whose enumerator never answers S_FALSE.
constexpr size_t MaxOfferedFormats = 256;
std::vector<CLIPFORMAT> OfferedFormats(IDataObject* data);

// A FORMATETC for the content aspect, no target device.
FORMATETC MakeFormatEtc(CLIPFORMAT format, DWORD tymed = TYMED_HGLOBAL, LONG index = -1);
// The same format, target device, aspect and index, with overlapping storage kinds.
bool EqualFormatEtc(const FORMATETC& a, const FORMATETC& b);

// A storage medium this side owns and releases (ReleaseStgMedium) when it goes.
class TStgMedium {
  public:
    TStgMedium() = default;
    ~TStgMedium() { Reset(); }
    TStgMedium(const TStgMedium&) = delete;
    TStgMedium& operator=(const TStgMedium&) = delete;

    STGMEDIUM& Get() { return medium_; }
    const STGMEDIUM& Get() const { return medium_; }
    // For GetData's out parameter.
    STGMEDIUM* Receive() {
        Reset();
        return &medium_;
    }
    void Reset();

  private:
    STGMEDIUM medium_{};
};

// How CopyMedium hands a medium on: a copy of its own, or the same handle kept alive by a
// release object.
enum class TMediumCopy { Copy, Reference };

// Copies source into target by its storage kind: global memory is duplicated (Copy) or shared
// with releaseObject set (Reference); a file name is always duplicated; streams and storages
// gain a reference; GDI objects and metafiles only by Reference. DV_E_TYMED for anything else,
// E_OUTOFMEMORY when memory runs out, E_INVALIDARG for a medium without its handle. Only a shared
// handle keeps releaseObject (which then gains a reference); a copy or a counted interface needs
// none.
HRESULT CopyMedium(const STGMEDIUM& source, STGMEDIUM& target, IUnknown* releaseObject,
                   TMediumCopy mode);

// A movable global block holding bytes, or nullptr when memory runs out.
HGLOBAL GlobalFromBytes(const void* bytes, size_t count);
// Text with its terminating NUL (8-bit or wide).
HGLOBAL GlobalFromText(std::string_view text);
HGLOBAL GlobalFromText(std::wstring_view text);
// The text in a block, up to its first NUL or the block's end.
std::string TextFromGlobal(HGLOBAL block);
std::wstring WideTextFromGlobal(HGLOBAL block);

// Writes count bytes to a stream, in as many writes as a ULONG count needs. A write that
// fails fails the whole with its error; one that takes fewer bytes than it was given fails
// with STG_E_MEDIUMFULL, since a reader would get a cut-off stream.
HRESULT WriteToStream(IStream* stream, const void* bytes, size_t count);
