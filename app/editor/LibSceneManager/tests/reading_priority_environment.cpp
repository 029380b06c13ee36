// The manager's header-reading thread runs ten nice steps below the window's
// thread, as in the editor. The tests wait for what it reads while other
// test programs, shards and builds take every processor, where a thread that
// far below them may get no time for a minute: the whole test program keeps
// the reading at the tests' own priority.

#include "LibSceneManager/ZorvanEditorAbstractFileModel.h"

#include <gtest/gtest.h>

namespace {

class ReadingPriorityEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ZORVAN::ZorvanEditorAbstractFileModel::setReadingPriorityDrop(0); }
    void TearDown() override { ZORVAN::ZorvanEditorAbstractFileModel::setReadingPriorityDrop(10); }
};

::testing::Environment* const g_readingPriorityEnvironment =
    ::testing::AddGlobalTestEnvironment(new ReadingPriorityEnvironment);

}  // namespace
