#pragma once
// The tree's option sets. Each setter stores the set and lets the tree act on what changed;
// the tree does so only once its window exists. Portable.
#include "vtree/VTTypes.h"

#include <string>
#include <vector>

class TBaseVirtualTree;

enum class TVTPaintOption : uint8_t {
    toHideFocusRect,
    toHideSelection,
    toHotTrack,
    toPopupMode,
    toShowBackground,
    toShowButtons,
    toShowDropmark,
    toShowHorzGridLines,
    toShowRoot,
    toShowTreeLines,
    toShowVertGridLines,
    toThemeAware,
    toUseBlendedImages
};
enum class TVTAnimationOption : uint8_t { toAnimatedToggle };
enum class TVTAutoOption : uint8_t {
    toAutoDropExpand,
    toAutoExpand,
    toAutoScroll,
    toAutoScrollOnExpand,
    toAutoSort,
    toAutoSpanColumns,
    toAutoTristateTracking,
    toAutoHideButtons,
    toAutoDeleteMovedNodes
};
enum class TVTSelectionOption : uint8_t {
    toDisableDrawSelection,
    toExtendedFocus,
    toFullRowSelect,
    toLevelSelectConstraint,
    toMiddleClickSelect,
    toMultiSelect,
    toRightClickSelect,
    toSiblingSelectConstraint,
    toCenterScrollIntoView
};
enum class TVTMiscOption : uint8_t {
    toAcceptOLEDrop,
    toCheckSupport,
    toEditable,
    toFullRepaintOnResize,
    toGridExtensions,
    toInitOnSave,
    toReportMode,
    toToggleOnDblClick,
    toWheelPanning
};

using TVTPaintOptions = TVTSet<TVTPaintOption>;
using TVTAnimationOptions = TVTSet<TVTAnimationOption>;
using TVTAutoOptions = TVTSet<TVTAutoOption>;
using TVTSelectionOptions = TVTSet<TVTSelectionOption>;
using TVTMiscOptions = TVTSet<TVTMiscOption>;

constexpr TVTPaintOptions DefaultPaintOptions{
    TVTPaintOption::toShowButtons, TVTPaintOption::toShowDropmark,
    TVTPaintOption::toShowRoot,    TVTPaintOption::toShowTreeLines,
    TVTPaintOption::toThemeAware,  TVTPaintOption::toUseBlendedImages};
constexpr TVTAutoOptions DefaultAutoOptions{
    TVTAutoOption::toAutoDropExpand, TVTAutoOption::toAutoScrollOnExpand,
    TVTAutoOption::toAutoTristateTracking, TVTAutoOption::toAutoDeleteMovedNodes};
constexpr TVTMiscOptions DefaultMiscOptions{
    TVTMiscOption::toAcceptOLEDrop, TVTMiscOption::toFullRepaintOnResize,
    TVTMiscOption::toInitOnSave, TVTMiscOption::toToggleOnDblClick, TVTMiscOption::toWheelPanning};

// TreeOptions: the five sets with their back pointer to the tree.
class TCustomVirtualTreeOptions {
  public:
    explicit TCustomVirtualTreeOptions(TBaseVirtualTree& Owner) : owner_(Owner) {}
    TCustomVirtualTreeOptions(const TCustomVirtualTreeOptions&) = delete;
    TCustomVirtualTreeOptions& operator=(const TCustomVirtualTreeOptions&) = delete;
    virtual ~TCustomVirtualTreeOptions() = default;

    TVTPaintOptions PaintOptions() const { return paint_; }
    TVTAnimationOptions AnimationOptions() const { return animation_; }
    TVTAutoOptions AutoOptions() const { return auto_; }
    TVTSelectionOptions SelectionOptions() const { return selection_; }
    TVTMiscOptions MiscOptions() const { return misc_; }

    void SetPaintOptions(TVTPaintOptions Value);
    void SetAnimationOptions(TVTAnimationOptions Value);
    void SetAutoOptions(TVTAutoOptions Value);
    void SetSelectionOptions(TVTSelectionOptions Value);
    void SetMiscOptions(TVTMiscOptions Value);

    // Copies the five sets through the setters: paint, animation, auto, selection, misc.
    virtual void Assign(const TCustomVirtualTreeOptions& Source);

    // The "Options" property of forms written by an older version: names "vo"X set the
    // option "to"X; unknown names are skipped. All five sets are emptied first.
    void ReadOldOptions(const std::vector<std::string>& Names);

  private:
    TBaseVirtualTree& owner_;
    TVTPaintOptions paint_ = DefaultPaintOptions;
    TVTAnimationOptions animation_;
    TVTAutoOptions auto_ = DefaultAutoOptions;
    TVTSelectionOptions selection_;
    TVTMiscOptions misc_ = DefaultMiscOptions;
};

class TVirtualTreeOptions : public TCustomVirtualTreeOptions {
  public:
    using TCustomVirtualTreeOptions::TCustomVirtualTreeOptions;
};
