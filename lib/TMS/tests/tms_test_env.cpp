#include "os_support.h"

#include <gtest/gtest.h>

namespace {

// The OS layer for the whole test program, as the application has it: one
// os_init at the start, one os_exit at the end.
class TmsOsEnvironment : public ::testing::Environment {
public:
  void SetUp() override { ASSERT_EQ(os_init(), OS_OK); }
  void TearDown() override { (void)os_exit(); }
};

::testing::Environment* const g_tmsOsEnvironment = ::testing::AddGlobalTestEnvironment(new TmsOsEnvironment);

} // namespace
