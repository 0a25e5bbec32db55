// Not a test: the cost of one scroll message on a 1,280 x 1,000 download list of nine columns
// with text in every cell, at 10,000 and 100,000 rows from the middle of the list: a wheel
// notch (WM_MOUSEWHEEL) and a page (WM_VSCROLL SB_PAGEDOWN), each including the repaint of
// what it uncovered, to show that a scroll costs the same whatever the row count. For scale,
// what the system takes to redraw a scroll bar of a plain window, which every scroll that
// moves a thumb pays.
#include "BenchList.h"

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int Messages = 40;

double MillisecondsPer(const std::function<void(int)>& Send, HWND Window) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Messages; ++i) {
        Send(i);
        UpdateWindow(Window);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
               .count() /
           Messages;
}

void Run(uint32_t Rows) {
    TForm form(nullptr);
    TVirtualDrawTree* tree = MakeBenchList(form, Rows, true);
    form.Show();
    HWND window = tree->Handle();
    POINT inside{ListWidth / 2, ListHeight / 2};
    ClientToScreen(window, &inside);

    tree->SetOffsetY(-int32_t(Rows / 2) * 18);
    UpdateWindow(window);
    // Down and up in turns, so every message scrolls.
    double wheel = MillisecondsPer(
        [&](int i) {
            short delta = i % 2 ? WHEEL_DELTA : -WHEEL_DELTA;
            SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, delta),
                         MAKELPARAM(inside.x, inside.y));
        },
        window);
    double page = MillisecondsPer(
        [&](int i) { SendMessageA(window, WM_VSCROLL, i % 2 ? SB_PAGEUP : SB_PAGEDOWN, 0); },
        window);
    std::printf("%7u rows: %.2f ms per wheel notch, %.2f ms per page, repaint included\n", Rows,
                wheel, page);
}

void PlainScrollBar() {
    HWND plain = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 300,
                                 600, nullptr, nullptr, nullptr, nullptr);
    SetScrollRange(plain, SB_VERT, 0, 5000, TRUE);
    double bar =
        MillisecondsPer([&](int i) { SetScrollPos(plain, SB_VERT, 1000 + i % 2, TRUE); }, plain);
    std::printf("a plain window's scroll bar: %.2f ms per redraw\n", bar);
    DestroyWindow(plain);
}

} // namespace

int main() {
    Run(10000);
    Run(100000);
    PlainScrollBar();
    return 0;
}
