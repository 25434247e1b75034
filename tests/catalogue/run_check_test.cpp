#include "run_check.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

namespace kavo::testing_catalogue {
namespace {

// The check itself: a sound program passes, one whose token the runner cannot read does not.
TEST(RunCheckTest, PassesASoundProgramAndCatchesAnUnreadableOne) {
    expect_runs({QStringLiteral("100|008|0251"), QStringLiteral("017|100|009|0250|021"), QStringLiteral("020")});
    EXPECT_NONFATAL_FAILURE(expect_runs({QStringLiteral("118999x")}), "");
}

}  // namespace
}  // namespace kavo::testing_catalogue
