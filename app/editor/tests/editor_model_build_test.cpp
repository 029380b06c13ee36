// The editor GUI system on the QZ6 memory whose GUI model cannot be built
// when the memory becomes ready: the failure is answered and shown, never
// passed over with empty strips.

#include "frame_test_support.h"

#include "ZorvanFacadeCollection.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Every warning raised while it is registered, by id.
class MbWarnings : public WMSG::IWarningMessageCallback {
public:
    MbWarnings() { added = WMSG::WarningManager::getInstance().addCallback(this); }
    ~MbWarnings() override { (void)WMSG::WarningManager::getInstance().removeCallback(this); }
    MbWarnings(const MbWarnings&) = delete;
    MbWarnings& operator=(const MbWarnings&) = delete;
    HResult onWarning(const char* identifier, int, int, const char*) override
    {
        std::lock_guard<std::mutex> guard(lock);
        ids.emplace_back(identifier);
        return 0;
    }
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> guard(lock);
        return ids;
    }
    HResult added = 1;

private:
    std::mutex lock;
    std::vector<std::string> ids;
};

class EditorModelBuild : public FrameTest::EditorFixture {
protected:
    void TearDown() override
    {
        (void)holder.releaseFacade();
        FrameTest::EditorFixture::TearDown();
    }
    ZORVAN::ZorvanFacadeCollection holder;
};

TEST_F(EditorModelBuild, AModelThatCannotBeBuiltIsAnsweredAndShown)
{
    QStringList messages;
    ZORVAN::ZorvanEditorSeams::instance().message = [&messages](QWidget*, const QString&, const QString& text) {
        messages << text;
    };
    ASSERT_NE(gui->getChStripCollection(), nullptr);
    ASSERT_NE(gui->editorFacades().getFacade(0), nullptr);
    // The memory goes and comes back while another subscriber holds the GUI
    // system's subscription id: the GUI's facades cannot be opened again.
    ASSERT_EQ(gui->onMMSStateChanged(2), 0u);
    ASSERT_EQ(gui->editorFacades().getFacade(0), nullptr);
    ASSERT_EQ(holder.init("GUIHOLDER", nullptr), 0u);
    ASSERT_EQ(holder.buildFacade(true, 2, 0x80000000u, false), 0u);
    MbWarnings warnings;
    ASSERT_EQ(warnings.added, 0u);
    EXPECT_EQ(gui->onMMSStateChanged(1), 0x80000000u);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("could not be shown"))) << messages.first().toStdString();
    EXPECT_EQ(warnings.all(), std::vector<std::string>{"WMID_OPERATION_FAILED"});
    // Nothing is built on the missing model: no model core, no editor facades.
    EXPECT_EQ(gui->core(0), nullptr);
    EXPECT_EQ(gui->editorFacades().getFacade(0), nullptr);
}

}  // namespace
