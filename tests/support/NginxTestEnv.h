#pragma once
// What an end-to-end download test under Wine starts from: the settings in memory, the
// status texts set, the harness's nginx (its port and the folder it serves), and an empty
// folder of the test's own under the temp folder, which also stands for the program's
// folder (so no "mirrors.lst" of a real one is read). Everything is put back at the end.
#include "engine/Constants.h"
#include "engine/FileStore.h"
#include "engine/RegistryBackend.h"
#include "runtime/FileNames.h"
#include "runtime/Files.h"
#include "tests/support/ServerEnv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

class TNginxTestEnv {
  public:
    // The folder is named by the prefix and the running test.
    explicit TNginxTestEnv(const std::string& Prefix)
        : Port(ServerEnv("BDM_NGINX_PORT")),
          Root(IncludeTrailingBackslash(ServerEnv("BDM_NGINX_ROOT"))),
          Folder(GetTempDirectory() + Prefix +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\"),
          FOldRegistry(SetRegistryBackend(std::make_unique<TMemoryRegistry>())),
          FOldProgramFolder(std::exchange(ProgramFolder, Folder)) {
        TranslateConstants();
        EmptyFolder(Folder);
    }
    ~TNginxTestEnv() {
        ProgramFolder = FOldProgramFolder;
        SetRegistryBackend(std::move(FOldRegistry));
    }
    TNginxTestEnv(const TNginxTestEnv&) = delete;
    TNginxTestEnv& operator=(const TNginxTestEnv&) = delete;

    // Makes the folder, or deletes the files an earlier run left in it (records and part
    // files would be picked up again).
    static void EmptyFolder(const std::string& Path) {
        Files().MakeFolder(Path);
        for (const std::string& file : Files().FileNames(Path))
            Files().Remove(Path + file);
    }

    const std::string Port;
    const std::string Root;
    const std::string Folder;

  private:
    std::unique_ptr<TRegistryBackend> FOldRegistry;
    std::string FOldProgramFolder;
};
