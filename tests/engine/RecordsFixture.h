#pragma once
// Installs an in-memory registry, file store and data protector for one test and restores
// the previous services afterwards.
#include "engine/DataProtection.h"
#include "engine/FileStore.h"
#include "engine/RegistryBackend.h"
#include "runtime/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Not protection at all, only a reversible scramble with a marker, so tests can tell protected
// bytes from clear text and see altered bytes refused.
class TScrambleProtector : public TDataProtector {
  public:
    std::optional<std::string> Protect(std::string_view plain) override {
        std::string blob = "PROT";
        for (const char c : plain)
            blob += static_cast<char>(c ^ 0x5A);
        return blob;
    }
    std::optional<std::string> Unprotect(std::string_view blob) override {
        if (blob.substr(0, 4) != "PROT") return std::nullopt;
        std::string plain;
        for (const char c : blob.substr(4))
            plain += static_cast<char>(c ^ 0x5A);
        return plain;
    }
};

class RecordsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        auto registry = std::make_unique<TMemoryRegistry>();
        Registry = registry.get();
        OldRegistry = SetRegistryBackend(std::move(registry));
        auto files = std::make_unique<TMemoryFileStore>();
        Store = files.get();
        OldFiles = SetFileStore(std::move(files));
        OldProtector = SetDataProtector(std::make_unique<TScrambleProtector>());
        OldSink = SetErrorSink([this](const std::string& signature, const std::string& message) {
            Reports.push_back(signature + ": " + message);
        });
    }
    void TearDown() override {
        SetErrorSink(OldSink);
        SetDataProtector(std::move(OldProtector));
        SetFileStore(std::move(OldFiles));
        SetRegistryBackend(std::move(OldRegistry));
    }

    TMemoryRegistry* Registry = nullptr;
    TMemoryFileStore* Store = nullptr;
    std::vector<std::string> Reports;

  private:
    std::unique_ptr<TRegistryBackend> OldRegistry;
    std::unique_ptr<TFileStore> OldFiles;
    std::unique_ptr<TDataProtector> OldProtector;
    TErrorSink OldSink;
};
