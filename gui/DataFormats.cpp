/*
 * Wraps the Win32 and OLE calls used for clipboard formats, FORMATETC records, storage media and
 * global memory blocks. CopyMedium decides for each storage kind whether the target gets its own
 * copy or shares the source's handle, and sets pUnkForRelease to match. TStgMedium owns one medium
 * and frees it with ReleaseStgMedium. The global-block helpers build zero-filled movable blocks
 * and read text back without going past the block's size.
 */
#include "gui/DataFormats.h"

#include "gui/ComObject.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <limits>

CLIPFORMAT RegisteredClipboardFormat(const std::string& name) {
    return static_cast<CLIPFORMAT>(RegisterClipboardFormatA(name.c_str()));
}

std::string ClipboardFormatName(CLIPFORMAT format) {
    char name[256];
    // The 256-byte buffer truncates longer names. A zero length, meaning a predefined or unknown
    // format, gives an empty string.
    const int length = GetClipboardFormatNameA(format, name, sizeof(name));
    return std::string(name, length > 0 ? static_cast<size_t>(length) : 0);
}

std::vector<CLIPFORMAT> OfferedFormats(IDataObject* data) {
    std::vector<CLIPFORMAT> formats;
    TComPtr<IEnumFORMATETC> enumerator;
    // A null object, a failed call or a null enumerator all yield an empty list.
    if (!data || FAILED(data->EnumFormatEtc(DATADIR_GET, enumerator.Receive())) || !enumerator)
        return formats;
    FORMATETC format;
    while (formats.size() < MaxOfferedFormats && enumerator->Next(1, &format, nullptr) == S_OK) {
        // The enumerator allocates each record's target device with the COM allocator, and the
        // caller must free it; only cfFormat is kept.
        CoTaskMemFree(format.ptd);
        formats.push_back(format.cfFormat);
    }
    return formats;
}

FORMATETC MakeFormatEtc(CLIPFORMAT format, DWORD tymed, LONG index) {
    return FORMATETC{format, nullptr, DVASPECT_CONTENT, index, tymed};
}

// The target device is compared by pointer, not by content. Storage kinds match on any shared bit,
// so TYMED_HGLOBAL matches TYMED_HGLOBAL|TYMED_ISTREAM.
bool EqualFormatEtc(const FORMATETC& a, const FORMATETC& b) {
    return a.cfFormat == b.cfFormat && a.ptd == b.ptd && a.dwAspect == b.dwAspect &&
           a.lindex == b.lindex && (a.tymed & b.tymed) != 0;
}

void TStgMedium::Reset() {
    if (medium_.tymed != TYMED_NULL) ReleaseStgMedium(&medium_);
    // Zeroing afterwards makes a second Reset, or the destructor after one, do nothing.
    medium_ = STGMEDIUM{};
}

namespace {

HGLOBAL DuplicateGlobal(HGLOBAL source) {
    const SIZE_T size = GlobalSize(source);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!copy) return nullptr;
    const void* from = GlobalLock(source);
    void* to = GlobalLock(copy);
    if (from && to) memcpy(to, from, size);
    GlobalUnlock(copy);
    GlobalUnlock(source);
    return copy;
}

} // namespace

HRESULT CopyMedium(const STGMEDIUM& source, STGMEDIUM& target, IUnknown* releaseObject,
                   TMediumCopy mode) {
    // Cleared first, so every failing return leaves an empty medium.
    target = STGMEDIUM{};
    // Media come from other programs too: one without its handle is refused, not followed.
    if (source.tymed != TYMED_NULL && !source.hGlobal) return E_INVALIDARG;
    target.tymed = source.tymed;
    switch (source.tymed) {
    case TYMED_HGLOBAL:
        if (mode == TMediumCopy::Copy) {
            target.hGlobal = DuplicateGlobal(source.hGlobal);
            if (!target.hGlobal) {
                target = STGMEDIUM{};
                return E_OUTOFMEMORY;
            }
            // The target owns its duplicate and frees it itself, so no release object is attached.
            releaseObject = nullptr;
        } else {
            target.hGlobal = source.hGlobal;
        }
        break;
    case TYMED_FILE: {
        // The length includes the terminating null. For example, L"a.txt" needs (5+1)*2 = 12
        // bytes. The name is copied in either mode.
        const size_t bytes = (wcslen(source.lpszFileName) + 1) * sizeof(wchar_t);
        target.lpszFileName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
        if (!target.lpszFileName) {
            target = STGMEDIUM{};
            return E_OUTOFMEMORY;
        }
        memcpy(target.lpszFileName, source.lpszFileName, bytes);
        releaseObject = nullptr;
        break;
    }
    case TYMED_ISTREAM:
        target.pstm = source.pstm;
        target.pstm->AddRef();
        releaseObject = nullptr;
        break;
    case TYMED_ISTORAGE:
        target.pstg = source.pstg;
        target.pstg->AddRef();
        releaseObject = nullptr;
        break;
    case TYMED_GDI:
    case TYMED_MFPICT:
    case TYMED_ENHMF:
        if (mode == TMediumCopy::Copy) {
            target = STGMEDIUM{};
            return DV_E_TYMED;
        }
        // The union's handles share their place.
        target.hBitmap = source.hBitmap;
        break;
    default:
        target = STGMEDIUM{};
        return DV_E_TYMED;
    }
    target.pUnkForRelease = releaseObject;
    // The target holds its own reference, which releasing the target's medium gives back.
    if (releaseObject) releaseObject->AddRef();
    return S_OK;
}

namespace {

// The bytes followed by zeroBytes zeros (a text's terminating NUL).
HGLOBAL NewGlobal(const void* bytes, size_t count, size_t zeroBytes) {
    const size_t size = count + zeroBytes;
    // GMEM_ZEROINIT supplies the trailing zero bytes, and an empty request still asks for one
    // byte. For example, "abc" makes a 4-byte block and L"ab" a 6-byte one.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size ? size : 1);
    if (!block || !count) return block;
    memcpy(GlobalLock(block), bytes, count);
    GlobalUnlock(block);
    return block;
}

} // namespace

HGLOBAL GlobalFromBytes(const void* bytes, size_t count) {
    return NewGlobal(bytes, count, 0);
}

HGLOBAL GlobalFromText(std::string_view text) {
    return NewGlobal(text.data(), text.size(), 1);
}

HGLOBAL GlobalFromText(std::wstring_view text) {
    return NewGlobal(text.data(), text.size() * sizeof(wchar_t), sizeof(wchar_t));
}

std::string TextFromGlobal(HGLOBAL block) {
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    if (!bytes) return {};
    // strnlen is bounded by the block size, so a block without a NUL stops at its end.
    std::string text(bytes, strnlen(bytes, GlobalSize(block)));
    GlobalUnlock(block);
    return text;
}

std::wstring WideTextFromGlobal(HGLOBAL block) {
    const auto* chars = static_cast<const wchar_t*>(GlobalLock(block));
    if (!chars) return {};
    // The size is counted in whole wide characters; an odd trailing byte is ignored.
    std::wstring text(chars, wcsnlen(chars, GlobalSize(block) / sizeof(wchar_t)));
    GlobalUnlock(block);
    return text;
}

HRESULT WriteToStream(IStream* stream, const void* bytes, size_t count) {
    const auto* next = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        // Each write is capped at the ULONG maximum. For example, 5 GiB goes as 4294967295 bytes
        // and then the remainder.
        const ULONG piece = ULONG(std::min<size_t>(count, std::numeric_limits<ULONG>::max()));
        ULONG written = 0;
        const HRESULT result = stream->Write(next, piece, &written);
        if (FAILED(result)) return result;
        if (written != piece) return STG_E_MEDIUMFULL;
        next += piece;
        count -= piece;
    }
    return S_OK;
}
