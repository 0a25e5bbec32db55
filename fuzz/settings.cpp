// Values read from the settings and from the system's settings: any stored window place
// opens a window that can be seen and used, any proxy text of the system gives an address
// or none, the numbers of the options dialog are the typed digits' value or nothing, and the
// stored extension list is a fixed point of its own normalising.
#include "engine/Registry.h"
#include "fuzz/FuzzSupport.h"
#include "shell/FormPosition.h"
#include "shell/OptionsRules.h"

#include <algorithm>
#include <cstdint>

namespace {

bool Meets(const TFormPlacement& p, const TScreenArea& s) {
    return static_cast<int64_t>(p.Left) < int64_t{s.Left} + s.Width &&
           static_cast<int64_t>(p.Top) < int64_t{s.Top} + s.Height &&
           int64_t{p.Left} + p.Width > s.Left && int64_t{p.Top} + p.Height > s.Top;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UseMemoryServices();
    TFuzzInput input(data, size);
    const std::string form = input.Text(24);
    const std::string section = PositionSection(form);
    // The stored values, whatever an older version or a hand in the registry left there.
    WriteInteger(section, "Top", static_cast<int>(input.Int64()));
    WriteInteger(section, "Left", static_cast<int>(input.Int64()));
    WriteInteger(section, "Height", static_cast<int>(input.Int64()));
    WriteInteger(section, "Width", static_cast<int>(input.Int64()));
    WriteBool(section, "Maximized", input.Bool());
    // A virtual screen holds the primary monitor, whose top-left corner is the origin.
    TScreenArea screen;
    screen.Left = -static_cast<int>(input.Byte()) * 64;
    screen.Top = -static_cast<int>(input.Byte()) * 64;
    screen.Width = -screen.Left + 640 + input.Byte() * 64;
    screen.Height = -screen.Top + 480 + input.Byte() * 64;
    TFormPlacement defaults;
    defaults.Left = input.Byte() * 8;
    defaults.Top = input.Byte() * 8;
    defaults.Width = 100 + input.Byte() * 2;
    defaults.Height = 100 + input.Byte() * 2;
    const int minimumWidth = 1 + input.Byte() % 120, minimumHeight = 1 + input.Byte() % 40;

    FUZZ_CHECK(TrimFormName(form).size() <= form.size());
    TFormPlacement placement = LoadPlacement(form, defaults, screen);
    FUZZ_CHECK(placement.State != TPlacementState::Minimized);
    // A stored size counts only when it fits the screen; else the form's own stays.
    FUZZ_CHECK(placement.Width == defaults.Width ||
               (placement.Width > 0 && placement.Width <= screen.Width));
    FUZZ_CHECK(placement.Height == defaults.Height ||
               (placement.Height > 0 && placement.Height <= screen.Height));
    RescuePlacement(placement, screen, minimumWidth, minimumHeight);
    FUZZ_CHECK(Meets(placement, screen));
    FUZZ_CHECK(!RescuePlacement(placement, screen, minimumWidth, minimumHeight));

    const std::string text(input.Rest());
    for (const char* protocol : {"http", "ftp"})
        if (const std::optional<TProxyAddress> proxy = FindSystemProxy(text, protocol)) {
            FUZZ_CHECK(!proxy->Address.empty() || !proxy->Port.empty());
            // A scheme prefix or a path never ends up in the address or the port.
            FUZZ_CHECK(proxy->Address.find('/') == std::string::npos);
            FUZZ_CHECK(proxy->Port.find('/') == std::string::npos);
        }

    for (const int factor : {1, 1024}) {
        const std::optional<int> number = OptionNumber(text, factor);
        const bool digits =
            !text.empty() && text.size() <= 10 &&
            std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        const int64_t value = digits ? std::stoll(text) * factor : -1;
        FUZZ_CHECK(number.has_value() == (digits && value <= INT32_MAX));
        if (number) FUZZ_CHECK(*number == value);
    }

    const std::string extensions = NormaliseExtensions(text);
    FUZZ_CHECK(NormaliseExtensions(extensions) == extensions);
    const int slot = ValidTimeSlot(static_cast<int>(text.size()) - 8);
    FUZZ_CHECK(slot >= 0 && slot < TimeSlotCount);
    return 0;
}
