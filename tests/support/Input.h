#pragma once
// Real mouse and keyboard input for GUI tests: sent with SendInput, it comes back through
// the X server (late on a loaded machine), so each helper waits until it has arrived.
#include "tests/support/Pump.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <thread>
#include <vector>

// One mouse event, on any thread, without waiting; p is a screen point for absolute moves.
inline void SendMouse(DWORD flags, POINT p = {}) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(p.x, 65536, GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = MulDiv(p.y, 65536, GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
}

// Whether the cursor is at p; the absolute coordinates may round by a pixel.
inline bool CursorAt(POINT p) {
    POINT at;
    GetCursorPos(&at);
    return std::abs(at.x - p.x) <= 1 && std::abs(at.y - p.y) <= 1;
}

inline void MoveMouse(POINT p) {
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, p);
    PumpUntil([&] { return CursorAt(p); }, 2000);
    PumpFor(20);
}

// A left-button drag from one screen point to another, sent from a thread of its own while
// this thread pumps: a drag the press starts (OLE's) holds this thread in its own loop.
// Returns once the release is sent and finished() holds, or after 15 s.
inline void DragWithMouse(POINT from, POINT to, const std::function<bool()>& finished) {
    std::atomic<bool> released = false;
    std::thread hand([&] {
        // Waits on the input thread until the X server has given the input back.
        auto waitFor = [](const std::function<bool()>& done) {
            for (int i = 0; i < 400 && !done(); ++i)
                Sleep(5);
        };
        SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, from);
        waitFor([&] { return CursorAt(from); });
        Sleep(50);
        SendMouse(MOUSEEVENTF_LEFTDOWN);
        waitFor([] { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; });
        Sleep(150); // the drag loop starts from the press's handler
        for (int step = 1; step <= 8; ++step) {
            const POINT p{from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8};
            SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, p);
            waitFor([&] { return CursorAt(p); });
            Sleep(40);
        }
        Sleep(100);
        SendMouse(MOUSEEVENTF_LEFTUP);
        released = true;
    });
    PumpUntil([&] { return released && finished(); }, 15000);
    hand.join();
}

// One button transition: MOUSEEVENTF_LEFTDOWN, _LEFTUP, _RIGHTDOWN, ... ; waits until the
// button's state has changed, so the moves that follow find it done.
inline void Button(DWORD flag) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    SendInput(1, &input, sizeof(input));
    const int key = (flag & (MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_RIGHTUP))     ? VK_RBUTTON
                    : (flag & (MOUSEEVENTF_MIDDLEDOWN | MOUSEEVENTF_MIDDLEUP)) ? VK_MBUTTON
                                                                               : VK_LBUTTON;
    const bool down =
        flag & (MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_MIDDLEDOWN);
    PumpUntil([&] { return ((GetAsyncKeyState(key) & 0x8000) != 0) == down; }, 2000);
    PumpFor(20);
}

// A press and release of one key, without waiting: for a loop that is not ours to pump
// (a menu's).
inline void SendKey(WORD key) {
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

// A press and release of one key.
inline void Key(WORD key) {
    SendKey(key);
    PumpFor(20);
}

// A chord as a person types it, without waiting: the keys pressed in order and let go in
// reverse. False when not all of it was sent.
inline bool SendChord(std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.push_back(input);
    }
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *key;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) ==
           inputs.size();
}

// The same, then waits a while for the input to come back and until the first key is up.
inline void Chord(std::initializer_list<WORD> keys) {
    SendChord(keys);
    PumpFor(300);
    const WORD first = *keys.begin();
    PumpUntil([&] { return (GetAsyncKeyState(first) & 0x8000) == 0; }, 2000);
}
