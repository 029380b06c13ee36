// The console's link plug-in hands a change only to the links that watch it:
// links that declare nothing hear every change, a watched path covers the
// changes below it, an exact address only its own parameter; the links run
// in the order they were added, and a link that resolves its address anew
// (a new definition, a reload) is found at its new address.
#include "ZorvanMMSLinkPlugin.h"
#include "ZorvanMMSPluginNode.h"

#include "mms_Field.h"
#include "mms_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string dispatchXml(const char* first)
{
    return std::string("<function name=\"Mixing\"><collections>") + first +
           "<collection name=\"Ch\" arraysize=\"4\">"
           "<parameter name=\"Level\" type=\"int16_t\"><minimum>-1000</minimum><maximum>100</maximum>"
           "<default>0</default></parameter>"
           "<parameter name=\"Pan\" type=\"int8_t\"><minimum>-63</minimum><maximum>63</maximum>"
           "<default>0</default></parameter>"
           "<collection name=\"Send\" arraysize=\"2\">"
           "<parameter name=\"Gain\" type=\"int16_t\"><minimum>-1000</minimum><maximum>100</maximum>"
           "<default>0</default></parameter></collection>"
           "</collection>"
           "<collection name=\"Bus\" arraysize=\"2\">"
           "<parameter name=\"Level\" type=\"int16_t\"><minimum>-1000</minimum><maximum>100</maximum>"
           "<default>0</default></parameter></collection>"
           "</collections></function>";
}

// Records each change it is handed as "name:path" and answers 0. Watches
// its path (exactly, below it, or nothing declared at all).
class DispatchRecordingLink : public ZORVAN::IZorvanLink {
public:
    enum class Watch { Nothing, Below, Exactly };

    DispatchRecordingLink(const char* name, const char* path, Watch watch, std::vector<std::string>* log)
        : m_name(name), m_record{path, {0, 0, 0, 0, 0}, 0, false}, m_watch(watch), m_log(log)
    {
    }
    HResult resolve(MMS::IField* field)
    {
        if (m_watch == Watch::Nothing) {
            return 0;
        }
        return ZORVAN::ZorvanMMSPluginAddressSet::resolveItemsInField(field, "Mixing", &m_record, 1);
    }
    void watchPath(const char* path) { m_record.path = path; }

    bool declareWatchedAddresses(std::vector<ZORVAN::ZorvanWatchedAddress>* out) const override
    {
        if (m_watch == Watch::Nothing) {
            return false;
        }
        if (m_record.resolved) {
            ZORVAN::ZorvanWatchedAddress a{{0, 0, 0, 0, 0}, m_record.depth, m_watch == Watch::Exactly};
            std::copy(m_record.handle, m_record.handle + m_record.depth, a.ids);
            out->push_back(a);
        }
        return true;
    }
    HResult onChangeLinkedValue(const HVariant&, const HVariant&, std::uint32_t, const std::uint32_t* ids,
                                const std::uint32_t*, std::uint32_t count, MMS::ILinkReason*,
                                MMS::MMS_PLUGIN_STRUCT*) override
    {
        std::string path;
        for (std::uint32_t l = 0; l < count; ++l) {
            path += (l > 0 ? "." : "") + std::to_string(ids[l]);
        }
        m_log->push_back(m_name + ":" + path);
        return 0;
    }

private:
    std::string m_name;
    ZORVAN::ZorvanPathRecord m_record;
    Watch m_watch;
    std::vector<std::string>* m_log;
};

// Takes the changes of whole-number elements as numbers, and records them
// as "name:path new/previous" with s for a signed element, u for another.
class WholeRecordingLink : public DispatchRecordingLink {
public:
    WholeRecordingLink(const char* name, const char* path, Watch watch, std::vector<std::string>* log)
        : DispatchRecordingLink(name, path, watch, log), m_name(name), m_log(log)
    {
    }
    HResult onChangeLinkedWhole(std::int64_t newValue, std::int64_t previousValue, bool isSigned, std::uint32_t,
                                const std::uint32_t* ids, const std::uint32_t*, std::uint32_t count,
                                MMS::ILinkReason*, MMS::MMS_PLUGIN_STRUCT*) override
    {
        std::string path;
        for (std::uint32_t l = 0; l < count; ++l) {
            path += (l > 0 ? "." : "") + std::to_string(ids[l]);
        }
        m_log->push_back(m_name + ":" + path + " " + std::to_string(newValue) + "/" + std::to_string(previousValue) +
                         (isSigned ? "s" : "u"));
        return 0;
    }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

class LinkDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        field = std::make_unique<MMS::Field>(nullptr, nullptr);
        plugin = std::make_unique<ZORVAN::ZorvanMMSLinkPlugin>();
        ASSERT_EQ(0u, load(dispatchXml("")));
    }
    void TearDown() override
    {
        field.reset();  // detaches the plug-in
        plugin.reset();
    }
    // Loads the definition and registers the plug-in at its root (before
    // the field starts, as the device control does).
    HResult load(const std::string& xml)
    {
        HResult r = MMS::loadDefinitionText(field.get(), "Mixing", 7, "Mixing", 7, xml.c_str(),
                                            static_cast<std::uint32_t>(xml.size()), MMS::LOAD_FINISH);
        if (hlib_succeeded(r) && hlib_failed(field->registerLinkByPath(plugin.get(), "Mixing", "/Mixing", 7))) {
            r = 0x80000000u;
        }
        return r | field->start(false);
    }
    DispatchRecordingLink* add(const char* name, const char* path, DispatchRecordingLink::Watch watch)
    {
        links.push_back(std::make_unique<DispatchRecordingLink>(name, path, watch, &log));
        EXPECT_EQ(0u, links.back()->resolve(field.get()));
        plugin->addLink(links.back().get());
        return links.back().get();
    }
    WholeRecordingLink* addWhole(const char* name, const char* path, DispatchRecordingLink::Watch watch)
    {
        auto link = std::make_unique<WholeRecordingLink>(name, path, watch, &log);
        WholeRecordingLink* made = link.get();
        EXPECT_EQ(0u, made->resolve(field.get()));
        plugin->addLink(made);
        links.push_back(std::move(link));
        return made;
    }
    // Writes path (indices all 0 but the first) and answers the ids written.
    std::string write(const char* path, std::int32_t value, std::uint32_t first = 1)
    {
        std::uint32_t ids[MMS::MAX_LEVELS] = {};
        std::uint32_t depth = 0;
        EXPECT_EQ(0u, field->resolvePath(ids, &depth, MMS::MAX_LEVELS, "Mixing", path,
                                         static_cast<std::uint32_t>(std::strlen(path))));
        const std::uint32_t idx[MMS::MAX_LEVELS] = {first, 0, 0, 0, 0};
        EXPECT_FALSE(hlib_failed(field->setValue(HVariant(value), "Mixing", ids, idx, depth, 1, false, 0, 0, nullptr)))
            << path;
        std::string text;
        for (std::uint32_t l = 0; l < depth; ++l) {
            text += (l > 0 ? "." : "") + std::to_string(ids[l]);
        }
        return text;
    }

    std::unique_ptr<MMS::Field> field;
    std::unique_ptr<ZORVAN::ZorvanMMSLinkPlugin> plugin;
    std::vector<std::unique_ptr<DispatchRecordingLink>> links;
    std::vector<std::string> log;
};

using Watch = DispatchRecordingLink::Watch;

TEST_F(LinkDispatch, EachChangeGoesToTheLinksThatWatchItInTheirOrder)
{
    add("all", "", Watch::Nothing);
    add("ch", "Ch", Watch::Below);
    add("level", "Ch/Level", Watch::Exactly);
    add("send", "Ch/Send", Watch::Below);
    add("sendExactly", "Ch/Send", Watch::Exactly);  // a collection: no write ever names it
    add("bus", "Bus/Level", Watch::Exactly);
    add("all2", "", Watch::Nothing);

    struct Row {
        const char* path;
        std::vector<std::string> links;
    };
    const Row rows[] = {
        {"Ch/Level", {"all", "ch", "level", "all2"}},
        {"Ch/Pan", {"all", "ch", "all2"}},
        {"Ch/Send/Gain", {"all", "ch", "send", "all2"}},
        {"Bus/Level", {"all", "bus", "all2"}},
    };
    std::int32_t value = -10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        log.clear();
        const std::string ids = write(row.path, --value);
        std::vector<std::string> expected;
        for (const std::string& name : row.links) {
            expected.push_back(name + ":" + ids);
        }
        EXPECT_EQ(expected, log);
    }
}

// A link that takes whole numbers gets them, in its place among links
// handed value objects, which still hear the same changes.
TEST_F(LinkDispatch, WholeNumbersGoToTheLinksThatTakeThemInTheirOrder)
{
    add("ch", "Ch", Watch::Below);
    addWhole("level", "Ch/Level", Watch::Exactly);
    addWhole("pan", "Ch/Pan", Watch::Exactly);
    add("all", "", Watch::Nothing);
    const std::string level = write("Ch/Level", -12);
    EXPECT_EQ((std::vector<std::string>{"ch:" + level, "level:" + level + " -12/0s", "all:" + level}), log);
    log.clear();
    (void)write("Ch/Level", -13);
    EXPECT_EQ((std::vector<std::string>{"ch:" + level, "level:" + level + " -13/-12s", "all:" + level}), log);
    log.clear();
    const std::string pan = write("Ch/Pan", -5, 2);
    EXPECT_EQ((std::vector<std::string>{"ch:" + pan, "pan:" + pan + " -5/0s", "all:" + pan}), log);
}

TEST_F(LinkDispatch, ALinkAddedLaterHearsTheNextChange)
{
    add("level", "Ch/Level", Watch::Exactly);
    (void)write("Ch/Level", -20);
    log.clear();
    add("pan", "Ch/Pan", Watch::Exactly);
    const std::string ids = write("Ch/Pan", 5);
    EXPECT_EQ(std::vector<std::string>{"pan:" + ids}, log);
}

TEST_F(LinkDispatch, ALinkThatResolvesItsAddressAnewIsFoundThere)
{
    DispatchRecordingLink* link = add("moving", "Ch/Level", Watch::Exactly);
    (void)write("Ch/Level", -30);  // the plug-in works out its dispatch
    link->watchPath("Ch/Pan");
    ASSERT_EQ(0u, link->resolve(field.get()));
    log.clear();
    const std::string pan = write("Ch/Pan", 7);
    (void)write("Ch/Level", -31);
    EXPECT_EQ(std::vector<std::string>{"moving:" + pan}, log);
}

TEST_F(LinkDispatch, AfterANewDefinitionLinksResolvedAgainHearTheirNewIds)
{
    add("level", "Ch/Level", Watch::Exactly);
    add("ch", "Ch", Watch::Below);
    const std::string before = write("Ch/Level", -40);

    // A collection in front of "Ch" gives every path new ids; the root is
    // defined anew and the plug-in registered again, as at a reload.
    ASSERT_EQ(0u, field->stop());
    ASSERT_EQ(0u, field->deleteRoot("Mixing"));
    ASSERT_EQ(0u, load(dispatchXml("<collection name=\"Pad\"><parameter name=\"P\" type=\"uint8_t\"/></collection>")));
    for (const auto& l : links) {
        ASSERT_EQ(0u, l->resolve(field.get()));
    }
    log.clear();
    const std::string after = write("Ch/Level", -41);
    ASSERT_NE(before, after);
    EXPECT_EQ((std::vector<std::string>{"level:" + after, "ch:" + after}), log);
    log.clear();
    (void)write("Pad/P", 1, 0);
    EXPECT_TRUE(log.empty());
}

}  // namespace
