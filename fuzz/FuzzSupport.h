#pragma once
// What the fuzz targets share: reading an input as a few fields, cutting bytes into chunks
// the way a socket might deliver them, in-memory services for the stored formats, and a
// loud failure when an invariant breaks (libFuzzer then keeps the input).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

[[noreturn]] void FuzzFail(const char* what, const char* file, int line);
#define FUZZ_CHECK(cond) ((cond) ? void(0) : FuzzFail(#cond, __FILE__, __LINE__))

// Reads fields off the front of an input; an exhausted input reads as zeros and "".
class TFuzzInput {
  public:
    TFuzzInput(const uint8_t* data, size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}

    bool Empty() const { return rest_.empty(); }
    uint8_t Byte();
    bool Bool() { return Byte() & 1; }
    // Eight bytes, little-endian.
    int64_t Int64();
    // A text of up to maxLength bytes: a length byte, then that many bytes.
    std::string Text(size_t maxLength = 255);
    std::string_view Rest();

  private:
    std::string_view rest_;
};

// Cuts data into chunks of 1 to maxChunk bytes, lengths drawn from seed: seed 0 gives
// single bytes. Every chunk is a view into data.
std::vector<std::string_view> Chunks(std::string_view data, uint8_t seed);

// Installs an in-memory registry, file store and data protector, a fixed clock, and silences
// error reports; a fresh file store, with the folders "C:\Prog", "C:\Partial" and
// "C:\Translations", for every input.
void UseMemoryServices();

// The header lines of the GET an HTTP part downloader's client sends for Url, built the way they
// build it: the URL's text without its login split, the login from Url's fields.
class TUrl;
std::vector<std::string> PartRequestLines(const TUrl& Url);

// Whether Windows opens a device for this file name: the stem before the first "." (blanks
// and dots after it dropped) is CON, PRN, AUX, NUL, CONIN$, CONOUT$, or COM or LPT with a
// digit (superscripts of code page 1252 too). The targets' own reading, not the program's.
bool IsWindowsDevice(const std::string& name);
