#pragma once
// The tree classes as the clipboard format registry knows them: a format registered for a
// class may be offered by that class and every class below it. A tree answers its class
// (TCustomVirtualDrawTree::TreeClass); a descendant that offers more formats answers its own.
struct TVTTreeClass {
    const char* Name;
    const TVTTreeClass* Parent;

    constexpr bool InheritsFrom(const TVTTreeClass& Ancestor) const {
        for (const TVTTreeClass* c = this; c; c = c->Parent)
            if (c == &Ancestor) return true;
        return false;
    }
};

inline constexpr TVTTreeClass BaseVirtualTreeClass{"TBaseVirtualTree", nullptr};
inline constexpr TVTTreeClass CustomVirtualDrawTreeClass{"TCustomVirtualDrawTree",
                                                         &BaseVirtualTreeClass};
inline constexpr TVTTreeClass CustomVirtualStringTreeClass{"TCustomVirtualStringTree",
                                                           &BaseVirtualTreeClass};
