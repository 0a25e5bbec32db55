/*
 * Tests Guarded, which runs a body, catches whatever it throws, passes the given signature and the
 * message to the error sink and returns false, or returns true when the body finishes. The fixture
 * collects every report and restores the previous sink afterwards.
 */
#include "runtime/Exception.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Report {
    std::string signature, message;
};

class ExceptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SetErrorSink([this](const std::string& s, const std::string& m) {
            reports_.push_back({s, m});
        });
    }
    void TearDown() override { SetErrorSink(previous_); }

    std::vector<Report> reports_;
    TErrorSink previous_;
};

TEST_F(ExceptionTest, GuardedReportsTheSignatureAndReturnsNormally) {
    const bool ok = Guarded("procedure TDownloader.Pause", [] { throw Exception("boom"); });
    EXPECT_FALSE(ok);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].signature, "procedure TDownloader.Pause");
    EXPECT_EQ(reports_[0].message, "boom");
}

TEST_F(ExceptionTest, GuardedPassesThroughASuccessfulBody) {
    int ran = 0;
    EXPECT_TRUE(Guarded("procedure X", [&] { ++ran; }));
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(ExceptionTest, GuardedCatchesNonStandardThrows) {
    // An int carries no message, so the report falls back to "unknown exception".
    Guarded("function Y", [] { throw 42; });
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].message, "unknown exception");
}

TEST_F(ExceptionTest, ConvertErrorIsAnException) {
    try {
        throw EConvertError("'x' is not a valid integer value");
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "'x' is not a valid integer value");
    }
}

} // namespace
