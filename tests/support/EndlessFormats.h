#pragma once
// Another program's data object whose format list never ends: it offers `first`, then `rest`
// again and again, and gives up by itself only far beyond any honest list (`exhausted`).
#include "gui/ComObject.h"
#include "gui/DataFormats.h"
#include "gui/DataObject.h"

struct TEndlessFormats : TComObject<IEnumFORMATETC> {
    TEndlessFormats(CLIPFORMAT first, CLIPFORMAT rest) : first_(first), rest_(rest) {}
    ULONG given = 0;
    bool exhausted = false;
    HRESULT STDMETHODCALLTYPE Next(ULONG, FORMATETC* items, ULONG* fetched) override {
        if (given == 100000) {
            exhausted = true;
            return S_FALSE;
        }
        *items = MakeFormatEtc(given++ == 0 ? first_ : rest_);
        // Each entry comes with a target device of its own, as marshalled ones do.
        items->ptd = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(sizeof(DVTARGETDEVICE)));
        if (fetched) *fetched = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE Reset() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC**) override { return E_NOTIMPL; }

  private:
    CLIPFORMAT first_, rest_;
};

struct TEndlessOffer : TDataObject {
    TEndlessOffer(CLIPFORMAT first, CLIPFORMAT rest)
        : formats(MakeCom<TEndlessFormats>(first, rest)) {}
    TComPtr<TEndlessFormats> formats;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC** out) override {
        *out = TComPtr<IEnumFORMATETC>(formats.Get()).Detach();
        return S_OK;
    }
};
