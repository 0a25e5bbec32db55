/*
 * Checks TRegistry in a key of its own under HKEY_CURRENT_USER. SetUp removes any leftover key
 * named after the process id and creates it fresh. TearDown deletes it, then removes the shared
 * test root once no subkey or value is left in it. WriteEveryType stores one value of each kind,
 * which tests read back through the typed reads, through ReadData, and through the system's
 * reg.exe; RunAndCapture collects that tool's output and ParseQuery splits it by name. Other tests
 * cover type mismatches, key paths, read-only opens, listing and deletion.
 */
#include "runtime/Registry.h"

#include "runtime/Handle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

namespace {

// The leading backslash makes every path built from it absolute from the root. CurrentPath reports
// such a path without the backslash.
const std::string TestRoot = "\\Software\\Brio Downloader Tests";

// Runs a command line and returns what it wrote to its standard output.
std::string RunAndCapture(std::string commandLine) {
    // Both pipe ends are created inheritable; the read end is then made non-inheritable, so the
    // child inherits only the write end.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return {};
    THandle reader(readEnd), writer(writeEnd);
    SetHandleInformation(reader.Get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writer.Get();
    startup.hStdError = writer.Get();
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    // commandLine is a copy because CreateProcessA may write into the buffer it is given.
    // Inheriting handles passes the write end to the child as both its standard output and its
    // standard error.
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &process))
        return {};
    THandle processHandle(process.hProcess), threadHandle(process.hThread);
    writer.Reset(); // or ReadFile never sees the end of the pipe

    std::string output;
    char buffer[4096];
    DWORD got = 0;
    // ReadFile stops returning data once every write end is closed. After the Reset above, that
    // happens when the child exits, and only then is the process waited for.
    while (ReadFile(reader.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
        output.append(buffer, got);
    WaitForSingleObject(processHandle.Get(), INFINITE);
    return output;
}

// "    Name    REG_SZ    data" lines of reg.exe's query output, by name.
std::map<std::string, std::pair<std::string, std::string>> ParseQuery(const std::string& text) {
    // Worked: "    Text    REG_SZ    C:\x" gives the name Text, from index 4 up to "    REG_". The
    // type is REG_SZ, up to the next four blanks, and the data is everything after them. A line
    // that ends right after its type gives empty data.
    std::map<std::string, std::pair<std::string, std::string>> values;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 2;
        // Only value lines start with four blanks; the key's path line and blank lines are
        // skipped.
        if (line.rfind("    ", 0) != 0) continue;
        const size_t typeAt = line.find("    REG_", 4);
        if (typeAt == std::string::npos) continue;
        // The search starts past the blanks before REG_, so those blanks aren't found again.
        const size_t dataAt = line.find("    ", typeAt + 4);
        const std::string name = line.substr(4, typeAt - 4);
        const std::string type = line.substr(
            typeAt + 4, dataAt == std::string::npos ? std::string::npos : dataAt - typeAt - 4);
        const std::string data = dataAt == std::string::npos ? "" : line.substr(dataAt + 4);
        values[name] = {type, data};
    }
    return values;
}

// Two upper-case digits per byte, in memory order, the way reg.exe prints binary data.
std::string Hex(const void* data, size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<const unsigned char*>(data)[i];
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps apart the keys of test processes running at the same time. The
        // delete clears anything an earlier run left.
        key_ = TestRoot + "\\" + std::to_string(GetCurrentProcessId());
        TRegistry cleaner;
        cleaner.DeleteKey(key_);
        ASSERT_TRUE(registry_.OpenKey(key_, true));
    }
    // The open key is closed before it is deleted. The shared root is removed only when no other
    // process's key or value remains in it.
    void TearDown() override {
        registry_.CloseKey();
        TRegistry cleaner;
        cleaner.DeleteKey(key_);
        if (cleaner.OpenKey(TestRoot, false) && cleaner.GetKeyNames().empty() &&
            cleaner.GetValueNames().empty()) {
            cleaner.CloseKey();
            cleaner.DeleteKey(TestRoot);
        }
    }

    std::string key_;
    TRegistry registry_;
};

const TDateTime When = 45678.515625; // a date and a time of day, exact in binary
const unsigned char Blob[] = {0x00, 0x01, 0xFE, 0x7F, 0x00};

void WriteEveryType(TRegistry& registry) {
    registry.WriteString("Text", "C:\\Program Files\\Brio Downloader\\");
    registry.WriteString("Empty", "");
    registry.WriteExpandString("Expand", "%TEMP%\\bdm");
    registry.WriteInteger("Number", -5);
    registry.WriteBool("On", true);
    registry.WriteBool("Off", false);
    // Date-times and floats are stored as 8-byte REG_BINARY values, and booleans as a REG_DWORD of
    // 1 or 0, as the reg.exe test shows.
    registry.WriteDateTime("When", When);
    registry.WriteFloat("Ratio", 3.25);
    registry.WriteBinaryData("Blob", Blob, sizeof Blob);
}

TEST_F(RegistryTest, EveryTypeRoundTrips) {
    WriteEveryType(registry_);
    registry_.CloseKey();
    // The reads go through a new read-only open, made after the writing handle was closed.
    ASSERT_TRUE(registry_.OpenKeyReadOnly(key_));

    EXPECT_EQ(registry_.ReadString("Text"), "C:\\Program Files\\Brio Downloader\\");
    EXPECT_EQ(registry_.ReadString("Empty"), "");
    EXPECT_EQ(registry_.ReadString("Expand"), "%TEMP%\\bdm") << "read as stored, not expanded";
    EXPECT_EQ(registry_.ReadInteger("Number"), -5);
    EXPECT_TRUE(registry_.ReadBool("On"));
    EXPECT_FALSE(registry_.ReadBool("Off"));
    const TDateTime when = registry_.ReadDateTime("When");
    EXPECT_EQ(std::memcmp(&when, &When, sizeof when), 0) << "bit-exact";
    EXPECT_EQ(registry_.ReadFloat("Ratio"), 3.25);
    unsigned char blob[16] = {};
    EXPECT_EQ(registry_.ReadBinaryData("Blob", blob, sizeof blob),
              static_cast<int64_t>(sizeof Blob));
    EXPECT_EQ(std::memcmp(blob, Blob, sizeof Blob), 0);

    using T = TRegistry::TRegDataType;
    EXPECT_EQ(registry_.GetDataType("Text"), T::rdString);
    EXPECT_EQ(registry_.GetDataType("Expand"), T::rdExpandString);
    EXPECT_EQ(registry_.GetDataType("Number"), T::rdInteger);
    EXPECT_EQ(registry_.GetDataType("When"), T::rdBinary);
    // GetDataSize gives the stored byte count, 8 for the date-time. For a missing value it gives
    // -1 instead of throwing.
    EXPECT_EQ(registry_.GetDataSize("When"), 8);
    EXPECT_EQ(registry_.GetDataSize("Missing"), -1);
}

// The one-query read gives each value's type and whole data, also past the size most values
// have, and says when a value is missing.
TEST_F(RegistryTest, ReadDataGivesTheTypeAndTheWholeData) {
    WriteEveryType(registry_);
    const std::string big(5000, 'x');
    // Sizes on either side of 512, and one far above it; each must come back whole.
    for (const size_t size : {size_t(511), size_t(512), size_t(513), big.size()})
        registry_.WriteBinaryData("Big" + std::to_string(size), big.data(),
                                  static_cast<int64_t>(size));
    // ReadData gives the stored bytes unconverted: strings with their terminating NUL, and the
    // integer as the four raw bytes of its DWORD.
    const struct {
        std::string Name;
        DWORD Type;
        std::string Data;
    } rows[] = {
        {"Text", REG_SZ, std::string("C:\\Program Files\\Brio Downloader\\") + '\0'},
        {"Expand", REG_EXPAND_SZ, std::string("%TEMP%\\bdm") + '\0'},
        {"Number", REG_DWORD, std::string("\xfb\xff\xff\xff", 4)},
        {"Blob", REG_BINARY, std::string(reinterpret_cast<const char*>(Blob), sizeof Blob)},
        {"Big511", REG_BINARY, big.substr(0, 511)},
        {"Big512", REG_BINARY, big.substr(0, 512)},
        {"Big513", REG_BINARY, big.substr(0, 513)},
        {"Big5000", REG_BINARY, big},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        DWORD type = REG_NONE;
        std::string data;
        ASSERT_TRUE(registry_.ReadData(row.Name, type, data));
        EXPECT_EQ(type, row.Type);
        EXPECT_EQ(data, row.Data);
    }
    DWORD type = REG_NONE;
    std::string data;
    EXPECT_FALSE(registry_.ReadData("Missing", type, data));
}

// What another program sees: the system's own reg.exe reads the same types and data.
TEST_F(RegistryTest, RegExeReadsWhatWasWritten) {
    WriteEveryType(registry_);
    registry_.CloseKey();
    // The key is closed first. "HKCU" plus key_ is a full path because key_ starts with a
    // backslash.
    const std::string output = RunAndCapture("reg.exe query \"HKCU" + key_ + "\"");
    const auto values = ParseQuery(output);
    // reg.exe shows DWORDs in hexadecimal, so -5 appears as 0xfffffffb, and shows binary data as
    // Hex would print it. When's row is computed from the constant itself.
    struct Row {
        const char* name;
        const char* type;
        std::string data;
    } const rows[] = {
        {"Text", "REG_SZ", "C:\\Program Files\\Brio Downloader\\"},
        {"Empty", "REG_SZ", ""},
        {"Expand", "REG_EXPAND_SZ", "%TEMP%\\bdm"},
        {"Number", "REG_DWORD", "0xfffffffb"},
        {"On", "REG_DWORD", "0x1"},
        {"Off", "REG_DWORD", "0x0"},
        {"When", "REG_BINARY", Hex(&When, sizeof When)},
        {"Ratio", "REG_BINARY", "0000000000000A40"},
        {"Blob", "REG_BINARY", "0001FE7F00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto found = values.find(row.name);
        ASSERT_NE(found, values.end()) << output;
        EXPECT_EQ(found->second.first, row.type);
        EXPECT_EQ(found->second.second, row.data);
    }
}

TEST_F(RegistryTest, WrongTypesAndMissingValuesThrow) {
    WriteEveryType(registry_);
    // Four and nine bytes are the wrong size for an 8-byte date-time or float, so those reads
    // throw even though the type is binary.
    const unsigned char four[4] = {1, 2, 3, 4};
    const unsigned char nine[9] = {};
    registry_.WriteBinaryData("Four", four, sizeof four);
    registry_.WriteBinaryData("Nine", nine, sizeof nine);
    // small holds 2 bytes, fewer than Blob's 5, so reading Blob into it throws rather than giving
    // part of the data.
    unsigned char small[2];
    struct Case {
        const char* name;
        std::function<void()> read;
    } const cases[] = {
        {"a string read as an integer", [&] { registry_.ReadInteger("Text"); }},
        {"a string read as a boolean", [&] { registry_.ReadBool("Text"); }},
        {"an integer read as a string", [&] { registry_.ReadString("Number"); }},
        {"an integer read as a date-time", [&] { registry_.ReadDateTime("Number"); }},
        {"four binary bytes read as a date-time", [&] { registry_.ReadDateTime("Four"); }},
        {"nine binary bytes read as a float", [&] { registry_.ReadFloat("Nine"); }},
        {"a date-time read as an integer", [&] { registry_.ReadInteger("When"); }},
        {"a string read as binary data",
         [&] { registry_.ReadBinaryData("Text", small, sizeof small); }},
        {"binary data larger than the buffer",
         [&] { registry_.ReadBinaryData("Blob", small, sizeof small); }},
        {"a missing value read as an integer", [&] { registry_.ReadInteger("Missing"); }},
        {"a missing value read as a date-time", [&] { registry_.ReadDateTime("Missing"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.read(), ERegistryException);
    }
    // Unlike ReadInteger and ReadDateTime, ReadString doesn't throw for a missing value.
    EXPECT_EQ(registry_.ReadString("Missing"), "") << "a missing string is empty";
    registry_.WriteInteger("Seven", 7);
    EXPECT_TRUE(registry_.ReadBool("Seven")) << "any non-zero DWORD is true";
}

TEST_F(RegistryTest, KeysOpenFromTheRootOrRelativeToTheOpenKey) {
    EXPECT_EQ(registry_.CurrentPath(), key_.substr(1));
    // A name without a leading backslash is opened below the open key. Without create, a missing
    // key fails and the previous key stays open.
    EXPECT_FALSE(registry_.OpenKey("Options", false)) << "no create";
    EXPECT_EQ(registry_.CurrentPath(), key_.substr(1)) << "a failed open keeps the key";
    ASSERT_TRUE(registry_.OpenKey("Options", true));
    EXPECT_EQ(registry_.CurrentPath(), key_.substr(1) + "\\Options");
    registry_.WriteInteger("Relative", 1);

    TRegistry other;
    ASSERT_TRUE(other.OpenKey(key_ + "\\Options\\", false)) << "trailing backslash";
    EXPECT_EQ(other.ReadInteger("Relative"), 1);
    EXPECT_TRUE(other.KeyExists(key_ + "\\Options"));
    EXPECT_FALSE(other.KeyExists(key_ + "\\Nothing"));

    // KeyExists resolves a relative name against the open key, and against the root once CloseKey
    // has run, where Options doesn't exist.
    ASSERT_TRUE(other.OpenKey(key_, false));
    EXPECT_TRUE(other.KeyExists("Options")) << "relative to the open key";
    other.CloseKey();
    EXPECT_FALSE(other.KeyExists("Options")) << "relative to the root once closed";
}

TEST_F(RegistryTest, ReadOnlyKeysRefuseWrites) {
    registry_.CloseKey();
    ASSERT_TRUE(registry_.OpenKeyReadOnly(key_));
    // Writing throws both on a read-only key and when no key is open at all.
    EXPECT_THROW(registry_.WriteString("Name", "x"), ERegistryException);
    registry_.CloseKey();
    EXPECT_THROW(registry_.WriteInteger("Name", 1), ERegistryException) << "no key open";
}

TEST_F(RegistryTest, NamesAndDeletion) {
    registry_.WriteString("A", "1");
    registry_.WriteInteger("B", 2);
    // Creating makes all three missing levels at once and leaves the deepest one open, so Inside
    // is written to Deeper.
    ASSERT_TRUE(registry_.OpenKey(key_ + "\\Sub1\\Deep\\Deeper", true));
    registry_.WriteString("Inside", "x");
    ASSERT_TRUE(registry_.OpenKey(key_ + "\\Sub2", true));
    // Reopening key_ lists only its own values and direct subkeys; Deep and Deeper lie below Sub1.
    ASSERT_TRUE(registry_.OpenKey(key_, false));

    auto values = registry_.GetValueNames();
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<std::string>{"A", "B"}));
    auto keys = registry_.GetKeyNames();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"Sub1", "Sub2"}));

    EXPECT_TRUE(registry_.ValueExists("A"));
    EXPECT_TRUE(registry_.DeleteValue("A"));
    EXPECT_FALSE(registry_.ValueExists("A"));
    EXPECT_FALSE(registry_.DeleteValue("A"));

    EXPECT_TRUE(registry_.DeleteKey("Sub1")) << "with everything below it";
    EXPECT_FALSE(registry_.KeyExists(key_ + "\\Sub1"));
    EXPECT_TRUE(registry_.KeyExists(key_ + "\\Sub2"));
    // DeleteKey resolves "Sub1" against the open key; this second call finds nothing and returns
    // false.
    EXPECT_FALSE(registry_.DeleteKey("Sub1"));
}

TEST_F(RegistryTest, AnEmptyKeyNameDeletesNothing) {
    registry_.WriteString("Kept", "yes");
    ASSERT_TRUE(registry_.OpenKey("Child", true));
    ASSERT_TRUE(registry_.OpenKey(key_, false));
    // Neither an empty name nor a lone backslash names a key, so nothing is deleted: the open
    // key's child and its value both remain.
    EXPECT_FALSE(registry_.DeleteKey(""));
    EXPECT_FALSE(registry_.DeleteKey("\\"));
    EXPECT_TRUE(registry_.KeyExists("Child"));
    EXPECT_EQ(registry_.ReadString("Kept"), "yes");
}

} // namespace
