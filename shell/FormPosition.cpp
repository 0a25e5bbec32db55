/*
 * Keeps each window's place in the settings store and checks places against the screen. Section
 * names come from TrimFormName through PositionSection; SavePlacement and LoadPlacement write and
 * read that section. RescuePlacement pulls a place back onto the virtual screen, and
 * CascadePlacement steps a place off other windows' corners. Everything here works on plain
 * placements and screen areas, so the form side only converts between a form and these values.
 */
#include "shell/FormPosition.h"

#include "engine/Registry.h"

#include <algorithm>

// The loop drops the last character while an underscore is among the last four. "Form_Download_12"
// loses "2", "1" and "_" and stops at "Form_Download", whose last four are "load". A name ending
// in an underscore and up to three characters loses that part too: "Form_Abc" becomes "Form".
std::string TrimFormName(const std::string& s) {
    std::string name = s;
    auto underscoreNearEnd = [&] {
        // For a name of four characters or fewer, the whole name is searched.
        const size_t from = name.size() > 4 ? name.size() - 4 : 0;
        return name.find('_', from) != std::string::npos;
    };
    while (!name.empty() && underscoreNearEnd())
        name.pop_back();
    return name;
}

std::string PositionSection(const std::string& formName) {
    return TrimFormName(formName) + " Position";
}

void SavePlacement(const std::string& formName, const TFormPlacement& placement) {
    const std::string section = PositionSection(formName);
    if (placement.State == TPlacementState::Normal) {
        WriteInteger(section, "Top", placement.Top);
        WriteInteger(section, "Left", placement.Left);
        WriteInteger(section, "Height", placement.Height);
        WriteInteger(section, "Width", placement.Width);
    }
    WriteBool(section, "Maximized", placement.State == TPlacementState::Maximized);
    WriteBool(section, "Minimized", placement.State == TPlacementState::Minimized);
}

TFormPlacement LoadPlacement(const std::string& formName, const TFormPlacement& defaults,
                             const TScreenArea& virtualScreen) {
    const std::string section = PositionSection(formName);
    TFormPlacement placement = defaults;
    // Left and Top are taken as stored, unchecked. Only the size is compared with the screen; an
    // off-screen place is left to RescuePlacement.
    placement.Top = ReadInteger(section, "Top", defaults.Top);
    placement.Left = ReadInteger(section, "Left", defaults.Left);
    const int height = ReadInteger(section, "Height", defaults.Height);
    const int width = ReadInteger(section, "Width", defaults.Width);
    if (height > 0 && height <= virtualScreen.Height) placement.Height = height;
    if (width > 0 && width <= virtualScreen.Width) placement.Width = width;
    placement.State = ReadBool(section, "Maximized", false) ? TPlacementState::Maximized
                                                            : TPlacementState::Normal;
    return placement;
}

bool RescuePlacement(TFormPlacement& placement, const TScreenArea& virtualScreen, int minimumWidth,
                     int minimumHeight) {
    const TScreenArea& s = virtualScreen;
    // Only a window wholly outside counts as off. Take a virtual screen from Left −1920 with Width
    // 3840: a window at Left 1920 is off (1920 ≥ −1920 + 3840), while one at Left 1900 with Width
    // 100 still shows 20 pixels and stays.
    const bool offScreen =
        placement.Left >= s.Left + s.Width || placement.Top >= s.Top + s.Height ||
        placement.Left + placement.Width <= s.Left || placement.Top + placement.Height <= s.Top;
    auto badSize = [](int size, int screen) { return size <= 0 || size > screen; };
    const bool badWidth = badSize(placement.Width, s.Width);
    const bool badHeight = badSize(placement.Height, s.Height);
    if (!offScreen && !badWidth && !badHeight) return false;
    // Clamping runs only for a bad size: a width of 0 becomes minimumWidth, and one of 5000 on a
    // 3840 screen becomes 3840.
    if (badWidth) placement.Width = std::clamp(placement.Width, minimumWidth, s.Width);
    if (badHeight) placement.Height = std::clamp(placement.Height, minimumHeight, s.Height);
    // (1, 1) is on the primary monitor, whose top-left corner is the origin.
    placement.Left = 1;
    placement.Top = 1;
    return true;
}

bool CascadePlacement(TFormPlacement& placement, const std::vector<TFormPlacement>& others,
                      int Step, const TScreenArea& virtualScreen) {
    const auto taken = [&](int Left, int Top) {
        return std::any_of(others.begin(), others.end(), [&](const TFormPlacement& other) {
            return other.Left == Left && other.Top == Top;
        });
    };
    const TScreenArea& s = virtualScreen;
    const int left = placement.Left, top = placement.Top;
    // Each step needs the next place to keep the whole window inside the screen's right and bottom
    // edges; with Step 0 or less the loop never runs. With Step 27, a window at (100, 100) whose
    // others sit at (100, 100) and (127, 127) moves to (154, 154) if the screen has room.
    while (Step > 0 && taken(placement.Left, placement.Top) &&
           placement.Left + Step + placement.Width <= s.Left + s.Width &&
           placement.Top + Step + placement.Height <= s.Top + s.Height) {
        placement.Left += Step;
        placement.Top += Step;
    }
    // Comparing with the start means false when no other window shared the corner, or when there
    // was no room for even one step.
    return placement.Left != left || placement.Top != top;
}
