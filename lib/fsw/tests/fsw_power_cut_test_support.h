#pragma once

// What the power-cut tests of the programs share (GoogleTest side of
// fsw_power_cut_driver.h): one operation's table run and held to "all old or
// all new, nothing lost, nothing left over, and the operation works again"
// under both models, its rows printed as it goes, and both tables of the
// whole process printed at its end.

#include "fsw_power_cut_driver.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace PowerCutTest {

inline std::vector<PowerCutTable>& tables()
{
  static std::vector<PowerCutTable> all;
  return all;
}

// Prints both tables of what this process ran, at its end.
class TablesAtTheEnd : public ::testing::Environment
{
public:
  void TearDown() override
  {
    if (tables().empty())
      return;
    std::printf("%s\n%s", powerCutTableText(tables(), PowerCutModel::OnlyFlushed).c_str(),
                powerCutTableText(tables(), PowerCutModel::RenamesKept).c_str());
  }
};

// Runs operation through child in a temporary folder and checks its table.
inline void expectAllOldOrAllNew(const char* child, const char* operation)
{
  static const ::testing::Environment* const atTheEnd = ::testing::AddGlobalTestEnvironment(new TablesAtTheEnd);
  (void)atTheEnd;
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  // (scripts/fault/power-cut-driver.sh: the folders stay for a look)
  if (!qEnvironmentVariableIsEmpty("ZV_POWER_CUT_KEEP")) {
    work.setAutoRemove(false);
    std::printf("%s: its folders stay in %s\n", operation, work.path().toUtf8().constData());
  }
  const PowerCutSweep sweep = powerCutSweepFromEnvironment();
  const PowerCutTable table = runPowerCutTable(child, operation, work.path().toStdString(), sweep);
  tables().push_back(table);
  std::printf("%s%s%u of %u cut points judged (%s), %zu distinct states, %zu whole starts\n",
              powerCutTableText({table}, PowerCutModel::OnlyFlushed).c_str(),
              powerCutTableText({table}, PowerCutModel::RenamesKept).c_str(), table.judged, table.steps + 1,
              sweep == PowerCutSweep::Every ? "every one" : "a spread; ZV_POWER_CUT_FULL=1 for every one",
              table.states, table.starts);
  for (const std::string& failure : table.failures)
    ADD_FAILURE() << failure;
  for (const std::string& finding : table.findings)
    std::printf("%s\n", finding.c_str());
  for (const PowerCutModel model : {PowerCutModel::OnlyFlushed, PowerCutModel::RenamesKept}) {
    SCOPED_TRACE(powerCutModelName(model));
    const PowerCutCounts& counts = table.of(model);
    EXPECT_GT(counts.cutPoints, 1u);
    EXPECT_EQ(counts.mixed, 0u) << "(each cut point is listed above)";
    EXPECT_EQ(counts.lost, 0u) << "(each cut point is listed above)";
    EXPECT_EQ(counts.leftOver, 0u) << "(each cut point is listed above)";
    // (a cut before the first step leaves it all old)
    EXPECT_GT(counts.allOld, 0u);
  }
}

}  // namespace PowerCutTest
