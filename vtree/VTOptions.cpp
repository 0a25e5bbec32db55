/*
 * Stores the tree's five option sets and tells the owning tree about changes. The paint, auto,
 * selection and misc setters first copy the current set, then call StoreChanged. The owner is
 * notified only when StoreChanged returns true, and it receives the old set so it can compare it
 * with the stored one. Assign and ReadOldOptions both go through these setters in the order paint,
 * animation, auto, selection, misc, so each set is notified on its own. ReadOldOptions first turns
 * old-style names into bit masks through a constant table.
 */
#include "vtree/VTOptions.h"

#include "vtree/VirtualTrees.h"

#include <string_view>

void TCustomVirtualTreeOptions::SetPaintOptions(TVTPaintOptions Value) {
    // The old set must be copied before StoreChanged runs, because after that call paint_ may
    // already hold Value.
    TVTPaintOptions old = paint_;
    if (StoreChanged(paint_, Value)) owner_.PaintOptionsChanged(old);
}

void TCustomVirtualTreeOptions::SetAnimationOptions(TVTAnimationOptions Value) {
    // Only this set is stored without calling the owner, so nothing in the tree reacts to an
    // animation change here.
    animation_ = Value;
}

void TCustomVirtualTreeOptions::SetAutoOptions(TVTAutoOptions Value) {
    TVTAutoOptions old = auto_;
    if (StoreChanged(auto_, Value)) owner_.AutoOptionsChanged(old);
}

void TCustomVirtualTreeOptions::SetSelectionOptions(TVTSelectionOptions Value) {
    TVTSelectionOptions old = selection_;
    if (StoreChanged(selection_, Value)) owner_.SelectionOptionsChanged(old);
}

void TCustomVirtualTreeOptions::SetMiscOptions(TVTMiscOptions Value) {
    TVTMiscOptions old = misc_;
    if (StoreChanged(misc_, Value)) owner_.MiscOptionsChanged(old);
}

// Four of the five setters can notify the owner, so one Assign can cause up to four separate
// change calls, in the order shown.
void TCustomVirtualTreeOptions::Assign(const TCustomVirtualTreeOptions& Source) {
    SetPaintOptions(Source.paint_);
    SetAnimationOptions(Source.animation_);
    SetAutoOptions(Source.auto_);
    SetSelectionOptions(Source.selection_);
    SetMiscOptions(Source.misc_);
}

namespace {

// The order of the enumerators is the index into the bits array of ReadOldOptions: Paint 0,
// Animation 1, Auto 2, Selection 3, Misc 4.
enum class Kind { Paint, Animation, Auto, Selection, Misc };
struct OldOption {
    std::string_view Name;
    Kind Set;
    // The option's position in its own enum, used as a shift count for its bit.
    uint8_t Ordinal;
};

// Gives an enum's underlying value in a constant expression, so the table can be built at compile
// time.
template <class E> constexpr uint8_t O(E v) {
    return static_cast<uint8_t>(v);
}
using P = TVTPaintOption;
using A = TVTAutoOption;
using S = TVTSelectionOption;
using M = TVTMiscOption;

// Names are matched exactly and the table is searched linearly. Options that have no entry here,
// such as toThemeAware or toAutoScrollOnExpand, are always off after ReadOldOptions. For example,
// "voHotTrack" gives Kind::Paint with ordinal 2, so bits[0] gets the value 4.
constexpr OldOption OldOptions[] = {
    {"voAcceptOLEDrop", Kind::Misc, O(M::toAcceptOLEDrop)},
    {"voAnimatedToggle", Kind::Animation, O(TVTAnimationOption::toAnimatedToggle)},
    {"voAutoDropExpand", Kind::Auto, O(A::toAutoDropExpand)},
    {"voAutoExpand", Kind::Auto, O(A::toAutoExpand)},
    {"voAutoScroll", Kind::Auto, O(A::toAutoScroll)},
    {"voAutoSort", Kind::Auto, O(A::toAutoSort)},
    {"voAutoSpanColumns", Kind::Auto, O(A::toAutoSpanColumns)},
    {"voAutoTristateTracking", Kind::Auto, O(A::toAutoTristateTracking)},
    {"voCheckSupport", Kind::Misc, O(M::toCheckSupport)},
    {"voDisableDrawSelection", Kind::Selection, O(S::toDisableDrawSelection)},
    {"voEditable", Kind::Misc, O(M::toEditable)},
    {"voExtendedFocus", Kind::Selection, O(S::toExtendedFocus)},
    {"voFullRowSelect", Kind::Selection, O(S::toFullRowSelect)},
    {"voGridExtensions", Kind::Misc, O(M::toGridExtensions)},
    {"voHideFocusRect", Kind::Paint, O(P::toHideFocusRect)},
    {"voHideSelection", Kind::Paint, O(P::toHideSelection)},
    {"voHotTrack", Kind::Paint, O(P::toHotTrack)},
    {"voInitOnSave", Kind::Misc, O(M::toInitOnSave)},
    {"voLevelSelectConstraint", Kind::Selection, O(S::toLevelSelectConstraint)},
    {"voMiddleClickSelect", Kind::Selection, O(S::toMiddleClickSelect)},
    {"voMultiSelect", Kind::Selection, O(S::toMultiSelect)},
    {"voRightClickSelect", Kind::Selection, O(S::toRightClickSelect)},
    {"voPopupMode", Kind::Paint, O(P::toPopupMode)},
    {"voShowBackground", Kind::Paint, O(P::toShowBackground)},
    {"voShowButtons", Kind::Paint, O(P::toShowButtons)},
    {"voShowDropmark", Kind::Paint, O(P::toShowDropmark)},
    {"voShowHorzGridLines", Kind::Paint, O(P::toShowHorzGridLines)},
    {"voShowRoot", Kind::Paint, O(P::toShowRoot)},
    {"voShowTreeLines", Kind::Paint, O(P::toShowTreeLines)},
    {"voShowVertGridLines", Kind::Paint, O(P::toShowVertGridLines)},
    {"voSiblingSelectConstraint", Kind::Selection, O(S::toSiblingSelectConstraint)},
    {"voToggleOnDblClick", Kind::Misc, O(M::toToggleOnDblClick)},
};

} // namespace

void TCustomVirtualTreeOptions::ReadOldOptions(const std::vector<std::string>& Names) {
    // Every mask starts at zero, so a set ends up holding only the names found. An unknown name
    // changes nothing, and a repeated name ORs in the same bit again.
    uint32_t bits[5] = {};
    for (const std::string& name : Names)
        for (const OldOption& o : OldOptions)
            if (o.Name == name) bits[static_cast<int>(o.Set)] |= uint32_t(1) << o.Ordinal;
    // All five setters are called even for empty masks, so every default, such as
    // DefaultPaintOptions, is replaced.
    SetPaintOptions(TVTPaintOptions::FromBits(bits[0]));
    SetAnimationOptions(TVTAnimationOptions::FromBits(bits[1]));
    SetAutoOptions(TVTAutoOptions::FromBits(bits[2]));
    SetSelectionOptions(TVTSelectionOptions::FromBits(bits[3]));
    SetMiscOptions(TVTMiscOptions::FromBits(bits[4]));
}
