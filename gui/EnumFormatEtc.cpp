#include "gui/EnumFormatEtc.h"

#include <cstring>

namespace {

// A target device is a task-memory block that each holder of the format frees itself.
DVTARGETDEVICE* CopyTargetDevice(const DVTARGETDEVICE* device) {
    if (!device) return nullptr;
    auto* copy = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(device->tdSize));
    if (!copy) throw std::bad_alloc();
    memcpy(copy, device, device->tdSize);
    return copy;
}

FORMATETC CopyFormat(const FORMATETC& format) {
    FORMATETC copy = format;
    copy.ptd = CopyTargetDevice(format.ptd);
    return copy;
}

} // namespace

TEnumFormatEtc::TEnumFormatEtc(const std::vector<FORMATETC>& formats, ULONG index) : index_(index) {
    formats_.reserve(formats.size());
    for (const FORMATETC& format : formats)
        formats_.push_back(CopyFormat(format));
}

TEnumFormatEtc::~TEnumFormatEtc() {
    for (FORMATETC& format : formats_)
        CoTaskMemFree(format.ptd);
}

HRESULT TEnumFormatEtc::Next(ULONG count, FORMATETC* items, ULONG* fetched) {
    return ComGuarded("function TEnumFormatEtc.Next", [&]() -> HRESULT {
        if (!items) return E_POINTER;
        ULONG copied = 0;
        for (; copied < count && index_ < formats_.size(); ++copied, ++index_)
            items[copied] = CopyFormat(formats_[index_]);
        if (fetched) *fetched = copied;
        // IEnumXXXX::Next: S_OK only when every entry asked for was there; a caller that
        // loops until S_FALSE would otherwise take a short fetch for a full one.
        return copied == count ? S_OK : S_FALSE;
    });
}

HRESULT TEnumFormatEtc::Skip(ULONG count) {
    if (index_ + static_cast<size_t>(count) > formats_.size()) return S_FALSE;
    index_ += count;
    return S_OK;
}

HRESULT TEnumFormatEtc::Reset() {
    index_ = 0;
    return S_OK;
}

HRESULT TEnumFormatEtc::Clone(IEnumFORMATETC** copy) {
    return ComGuarded("function TEnumFormatEtc.Clone", [&]() -> HRESULT {
        if (!copy) return E_POINTER;
        *copy = MakeCom<TEnumFormatEtc>(formats_, index_).Detach();
        return S_OK;
    });
}
