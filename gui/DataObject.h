#pragma once
// A data object (IDataObject) for the clipboard and for drags: it offers a list of formats,
// hands out media stored in it by SetData (or by the Set* helpers), and asks Render for the
// formats it offers without a stored medium, so a derived object renders on demand.
// Change notices go through an OLE advise holder made on the first DAdvise.
#include "gui/ComObject.h"
#include "gui/DataFormats.h"

#include <memory>
#include <string>
#include <vector>

class TDataObject : public TComObject<IDataObject> {
  public:
    TDataObject() = default;

    // Offers a format that Render produces.
    void Offer(const FORMATETC& format);
    // Stores text (with its NUL) for the format; CF_TEXT and registered text formats.
    bool SetText(CLIPFORMAT format, const std::string& text);
    bool SetWideText(CLIPFORMAT format, const std::wstring& text);
    const std::vector<FORMATETC>& OfferedFormats() const { return offered_; }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    // Release true: the object takes the medium over; false: it keeps a copy of its own.
    // Formats for a target device are refused.
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                                      DWORD* connection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** advises) override;

  protected:
    ~TDataObject() override;
    // Produces an offered format that has no stored medium; the caller releases the medium.
    virtual HRESULT Render(const FORMATETC& format, STGMEDIUM& medium);

  private:
    struct TStored {
        CLIPFORMAT format;
        std::unique_ptr<TStgMedium> medium;
    };
    TStored* StoredFor(CLIPFORMAT format);
    bool Store(const FORMATETC& format, HGLOBAL block);

    std::vector<FORMATETC> offered_;
    std::vector<TStored> stored_;
    TComPtr<IDataAdviseHolder> adviseHolder_;
};
