/*
 * Implements IDataObject over two lists. offered_ holds the FORMATETC records announced to
 * readers, and stored_ holds one medium for each clipboard format given through SetData. GetData
 * checks a request with QueryGetData, then either hands out the stored medium by reference or
 * calls the virtual Render to produce one. SetData takes or copies the caller's medium, adds the
 * format to offered_ if it is new, replaces the stored medium and notifies advise sinks. Offer
 * announces a format without data and leaves its contents to Render.
 */
#include "gui/DataObject.h"

#include "gui/EnumFormatEtc.h"

TDataObject::~TDataObject() = default;

void TDataObject::Offer(const FORMATETC& format) {
    // A record equal by EqualFormatEtc, including one that only overlaps in storage kind, is not
    // offered twice.
    for (const FORMATETC& offered : offered_)
        if (EqualFormatEtc(offered, format)) return;
    offered_.push_back(format);
}

TDataObject::TStored* TDataObject::StoredFor(CLIPFORMAT format) {
    // Stored media are keyed by cfFormat alone, so a second SetData for the same format replaces
    // the first whatever its storage kind or aspect.
    for (TStored& stored : stored_)
        if (stored.format == format) return &stored;
    return nullptr;
}

bool TDataObject::Store(const FORMATETC& format, HGLOBAL block) {
    if (!block) return false;
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    FORMATETC copy = format;
    // With release TRUE, SetData takes ownership of the block. A null block from a failed
    // allocation gives false without calling SetData.
    return SUCCEEDED(SetData(&copy, &medium, TRUE));
}

bool TDataObject::SetText(CLIPFORMAT format, const std::string& text) {
    return Store(MakeFormatEtc(format), GlobalFromText(text));
}

bool TDataObject::SetWideText(CLIPFORMAT format, const std::wstring& text) {
    return Store(MakeFormatEtc(format), GlobalFromText(text));
}

HRESULT TDataObject::QueryGetData(FORMATETC* format) {
    if (!format) return E_POINTER;
    // The error of the last offer of the same format tells what was wrong with the request.
    HRESULT result = DV_E_FORMATETC;
    // For example, with CF_TEXT offered on TYMED_HGLOBAL, a request for CF_TEXT on TYMED_ISTREAM
    // returns DV_E_TYMED.
    for (const FORMATETC& offered : offered_) {
        if (offered.cfFormat != format->cfFormat) continue;
        if (!(offered.tymed & format->tymed))
            result = DV_E_TYMED;
        else if (offered.dwAspect != format->dwAspect)
            result = DV_E_DVASPECT;
        else if (offered.lindex != format->lindex)
            result = DV_E_LINDEX;
        else
            return S_OK;
    }
    return result;
}

namespace {

void ReleaseMedium(STGMEDIUM& medium) {
    if (medium.tymed != TYMED_NULL) ReleaseStgMedium(&medium);
    medium = STGMEDIUM{};
}

} // namespace

HRESULT TDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    return ComGuarded("function TDataObject.GetData", [&]() -> HRESULT {
        if (!format || !medium) return E_POINTER;
        *medium = STGMEDIUM{};
        const HRESULT query = QueryGetData(format);
        if (FAILED(query)) return query;
        const FORMATETC* match = nullptr;
        // If several offers match, the last one is used for Render.
        for (const FORMATETC& offered : offered_)
            if (EqualFormatEtc(offered, *format)) match = &offered;
        // Accepted by the query but for another target device: nothing to hand out.
        if (!match) return DV_E_FORMATETC;
        if (TStored* stored = StoredFor(format->cfFormat); stored && stored->medium)
            return CopyMedium(stored->medium->Get(), *medium, Identity(), TMediumCopy::Reference);
        // A failed rendering hands out nothing, not even what it had made before it failed
        // or threw.
        HRESULT rendered = E_FAIL;
        try {
            // The base Render refuses, so an offer with no stored data fails unless a subclass
            // renders it.
            rendered = Render(*match, *medium);
        } catch (...) {
            ReleaseMedium(*medium);
            throw;
        }
        if (FAILED(rendered)) ReleaseMedium(*medium);
        return rendered;
    });
}

HRESULT TDataObject::Render(const FORMATETC&, STGMEDIUM&) {
    return DV_E_FORMATETC;
}

HRESULT TDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) {
    return E_NOTIMPL;
}

HRESULT TDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
    if (out) out->ptd = nullptr;
    // Always reports that the caller's own format is canonical; only the target device in out is
    // cleared.
    return DATA_S_SAMEFORMATETC;
}

HRESULT TDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
    return ComGuarded("function TDataObject.SetData", [&]() -> HRESULT {
        if (!format || !medium) return E_POINTER;
        // The target device belongs to the caller and would outlive its block here.
        if (format->ptd) return DV_E_FORMATETC;
        // From here taken owns the medium, so an early return or a throw before the swap releases
        // it.
        TStgMedium taken;
        if (release) {
            taken.Get() = *medium;
        } else {
            // A copy of its own: nothing of it is released through the caller's objects.
            const HRESULT copied =
                CopyMedium(*medium, taken.Get(), medium->pUnkForRelease, TMediumCopy::Copy);
            if (FAILED(copied)) return copied;
        }
        bool offered = false;
        for (const FORMATETC& known : offered_)
            offered = offered || EqualFormatEtc(known, *format);
        if (!offered) offered_.push_back(*format);
        TStored* stored = StoredFor(format->cfFormat);
        if (!stored) stored = &stored_.emplace_back(TStored{format->cfFormat, nullptr});
        // Replacing the holder releases any previous medium. The swap then leaves taken empty, so
        // its destructor does nothing.
        stored->medium = std::make_unique<TStgMedium>();
        std::swap(stored->medium->Get(), taken.Get());
        // Sinks are told only after the new medium is stored.
        if (adviseHolder_) adviseHolder_->SendOnDataChange(this, 0, 0);
        return S_OK;
    });
}

HRESULT TDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) {
    return ComGuarded("function TDataObject.EnumFormatEtc", [&]() -> HRESULT {
        if (!formats) return E_POINTER;
        *formats = nullptr;
        // For the set direction, OLE_S_USEREG tells the caller to use the registry's format list.
        if (direction != DATADIR_GET) return OLE_S_USEREG;
        *formats = MakeCom<TEnumFormatEtc>(offered_).Detach();
        return S_OK;
    });
}

HRESULT TDataObject::DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) {
    // The advise holder is created on the first DAdvise. Until then, DUnadvise and EnumDAdvise
    // answer with errors.
    if (!adviseHolder_) {
        const HRESULT made = CreateDataAdviseHolder(adviseHolder_.Receive());
        if (FAILED(made)) return made;
    }
    return adviseHolder_->Advise(this, format, flags, sink, connection);
}

HRESULT TDataObject::DUnadvise(DWORD connection) {
    return adviseHolder_ ? adviseHolder_->Unadvise(connection) : E_NOTIMPL;
}

HRESULT TDataObject::EnumDAdvise(IEnumSTATDATA** advises) {
    return adviseHolder_ ? adviseHolder_->EnumAdvise(advises) : OLE_E_ADVISENOTSUPPORTED;
}
