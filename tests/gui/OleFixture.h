#pragma once
// One OLE session for a test suite, started on the main thread as the program does.
#include "gui/OleSession.h"

#include <gtest/gtest.h>

#include <memory>

class OleTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_ = std::make_unique<TOleSession>(); }
    static void TearDownTestSuite() { session_.reset(); }

  private:
    static inline std::unique_ptr<TOleSession> session_;
};
