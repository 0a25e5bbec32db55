#pragma once
// An IEnumFORMATETC over its own copy of a list of formats (a data object's offer).
#include "gui/ComObject.h"

#include <vector>

class TEnumFormatEtc : public TComObject<IEnumFORMATETC> {
  public:
    explicit TEnumFormatEtc(const std::vector<FORMATETC>& formats, ULONG index = 0);

    // Copies up to count entries from the current one on; S_FALSE when fewer than count
    // were left.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, FORMATETC* items, ULONG* fetched) override;
    // S_FALSE, moving nothing, when count would pass the end.
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** copy) override;

  private:
    ~TEnumFormatEtc() override;

    std::vector<FORMATETC> formats_; // target devices are copies of our own
    ULONG index_;
};
