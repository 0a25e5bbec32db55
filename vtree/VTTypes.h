#pragma once
// Small value types that the tree control's portable core shares with its window side.
#include <cstdint>
#include <initializer_list>
#include <type_traits>

// Column indexes: -1 no column, -2 (and below) no valid column.
using TColumnIndex = int32_t;
constexpr TColumnIndex NoColumn = -1;
constexpr TColumnIndex InvalidColumn = -2;

enum class TSortDirection : uint8_t { sdAscending, sdDescending };

enum class TVTNodeAttachMode : uint8_t {
    amNoWhere,
    amInsertBefore,
    amInsertAfter,
    amAddChildFirst,
    amAddChildLast
};

// Why the structure changed (OnStructureChange); crAccumulated stands for several changes.
enum class TChangeReason : uint8_t {
    crIgnore,
    crAccumulated,
    crChildAdded,
    crChildDeleted,
    crNodeAdded,
    crNodeCopied,
    crNodeMoved
};

// OnUpdating: usBegin for the outermost BeginUpdate, usUpdate for nested ones and their
// ends, usEnd for the outermost EndUpdate.
enum class TVTUpdateState : uint8_t { usBegin, usBeginSynch, usSynch, usUpdate, usEnd, usEndSynch };

enum class TCheckType : uint8_t { ctNone, ctTriStateCheckBox, ctCheckBox, ctRadioButton, ctButton };
enum class TCheckState : uint8_t {
    csUncheckedNormal,
    csUncheckedPressed,
    csCheckedNormal,
    csCheckedPressed,
    csMixedNormal,
    csMixedPressed
};

enum class TVTAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

// Right-to-left text is aligned as its mirror image: left and right trade places.
constexpr TVTAlignment MirroredAlignment(TVTAlignment Value) {
    return Value == TVTAlignment::taLeftJustify    ? TVTAlignment::taRightJustify
           : Value == TVTAlignment::taRightJustify ? TVTAlignment::taLeftJustify
                                                   : Value;
}

// Stores Value in Field; returns whether it changed (setters do nothing for an equal value).
template <class T> bool StoreChanged(T& Field, const T& Value) {
    if (Field == Value) return false;
    Field = Value;
    return true;
}

// Rectangles and points in pixels; portable stand-ins for the system's RECT and POINT.
struct TVTRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TVTRect&) const = default;
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
};
// The same rectangle with Left <= Right and Top <= Bottom.
constexpr TVTRect OrderRect(TVTRect R) {
    return {R.Left < R.Right ? R.Left : R.Right, R.Top < R.Bottom ? R.Top : R.Bottom,
            R.Left < R.Right ? R.Right : R.Left, R.Top < R.Bottom ? R.Bottom : R.Top};
}
struct TVTPoint {
    int32_t X = 0, Y = 0;
    bool operator==(const TVTPoint&) const = default;
};

// A set over an enumeration: bit n stands for the value with ordinal n.
template <class E> class TVTSet {
  public:
    using Bits = uint32_t;
    constexpr TVTSet() = default;
    constexpr TVTSet(std::initializer_list<E> values) {
        for (E v : values)
            bits_ |= Bit(v);
    }
    static constexpr TVTSet FromBits(Bits b) {
        TVTSet s;
        s.bits_ = b;
        return s;
    }
    constexpr Bits ToBits() const { return bits_; }
    constexpr bool Contains(E v) const { return (bits_ & Bit(v)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr TVTSet& Include(E v) {
        bits_ |= Bit(v);
        return *this;
    }
    constexpr TVTSet& Exclude(E v) {
        bits_ &= ~Bit(v);
        return *this;
    }
    constexpr TVTSet operator+(TVTSet o) const { return FromBits(bits_ | o.bits_); }
    constexpr TVTSet operator-(TVTSet o) const { return FromBits(bits_ & ~o.bits_); }
    constexpr TVTSet operator*(TVTSet o) const { return FromBits(bits_ & o.bits_); }
    constexpr bool operator==(const TVTSet&) const = default;

  private:
    static constexpr Bits Bit(E v) { return Bits(1) << static_cast<unsigned>(v); }
    Bits bits_ = 0;
};

// Modifier keys held with a key press or a click. The bits match the class library's
// ssShift, ssAlt and ssCtrl, so its shift state converts with FromBits (Shift & 7).
enum class TVTShift : uint8_t { ssShift, ssAlt, ssCtrl };
using TVTShiftState = TVTSet<TVTShift>;
