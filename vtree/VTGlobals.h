#pragma once
// The tree control's process-wide start-up state: the system checks, OLE, the "Virtual Tree
// Reference" clipboard format, the check and utility image lists, a 1 ms timer resolution
// and the header's split cursor (cursor crHeaderSplit of the screen). Made when the first
// tree is created and released with the last one; GUI thread only.
#include "gui/Control.h"
#include "gui/ImageList.h"
#include "gui/OleSession.h"
#include "vtree/VTSystem.h"

#include <array>
#include <memory>
#include <string>

enum class TCheckImageKind : uint8_t {
    ckLightCheck,
    ckDarkCheck,
    ckLightTick,
    ckDarkTick,
    ckFlat,
    ckXP,
    ckCustom
};

// The header's split cursor in the screen's cursor table.
constexpr TCursor crHeaderSplit = 100;

class TVTGlobals {
  public:
    // The state of the process while at least one reference lives.
    class TReference {
      public:
        TReference();
        ~TReference();
        TReference(const TReference&) = delete;
        TReference& operator=(const TReference&) = delete;
        TVTGlobals& operator*() const { return *globals_; }
        TVTGlobals* operator->() const { return globals_; }

      private:
        TVTGlobals* globals_;
    };

    ~TVTGlobals();
    TVTGlobals(const TVTGlobals&) = delete;
    TVTGlobals& operator=(const TVTGlobals&) = delete;

    const TVTSystemInfo& System() const { return system_; }
    UINT ReferenceFormat() const { return referenceFormat_; }
    // The built-in check images of a kind (not ckCustom).
    TImageList& CheckImages(TCheckImageKind Kind) { return *lists_.at(size_t(Kind)); }
    TImageList& UtilityImages() { return *lists_[UtilityList]; }
    // After a system colour change: the masked lists take the new system colours (the XP
    // list is drawn in fixed colours and stays).
    void ReloadImages();

  private:
    TVTGlobals();
    static constexpr size_t UtilityList = 6;

    TOleSession ole_;
    TVTSystemInfo system_;
    UINT referenceFormat_ = 0;
    std::array<std::unique_ptr<TImageList>, 7> lists_;
};

// Loads a bitmap resource strip of 16 x 16 tiles into List; masked lists take the system's
// colours for white, silver and grey. Throws the assertion error "Internal image "<name>"
// is missing or corrupt." when there is no such bitmap.
void LoadInternalImage(TImageList& List, const std::string& ResourceName, bool Masked);

// A colour as image-list drawing takes it: clNone is CLR_NONE, clDefault CLR_DEFAULT.
COLORREF ColorToImageListColor(TColor Color);
