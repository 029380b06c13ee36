/*
 * Checks the address tables behind the plug-in links against a built parameter memory. The first
 * test builds one memory per model, walks the stereo link's address sets and gathers what did not
 * resolve, both the plain items and the two member lists of each kind. The second feeds one
 * address set directly through a cycle of giving members, resolving, giving others and resolving
 * again. A member list only takes effect with the resolve that follows it, and both tests rest on
 * that order.
 */
#include "zorvanmms_test_support.h"

#include "ZorvanMMSPluginNode.h"
#include "ZorvanStLink.h"

#include <string>
#include <vector>

namespace {

// Every parameter the stereo link binds must exist in every model's
// "Mixing" definition (the link would silently skip it); the failure names
// the ones that do not.
TEST(StereoLinkAddresses, ResolveOnEveryModel)
{
    struct Model {
        const char* name;
        std::uint32_t code;
    };
    const Model models[] = {{"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6},
                            {"QZ4", ZORVAN::ZorvanProductInfo::kModelQZ4},
                            {"QZ2", ZORVAN::ZorvanProductInfo::kModelQZ2},
                            {"QZ-RACK", ZORVAN::ZorvanProductInfo::kModelQZRack}};
    for (const Model& model : models) {
        SCOPED_TRACE(model.name);
        zvtest::LinkedMemory mem(model.name, model.code);
        // A failed build ends the whole test, so the models after it in the table are not looked
        // at.
        ASSERT_EQ(0u, mem.buildResult);
        const ZORVAN::ZorvanStLink* link = mem.manager.getStereoLink();
        ASSERT_NE(nullptr, link);
        // Misses are gathered rather than asserted one by one, so that a single run names them all
        // for a model.
        std::vector<std::string> missing;
        for (std::uint32_t kind = 0; kind < ZORVAN::kStLinkKindCount; ++kind) {
            const ZORVAN::ZorvanStLinkAddressSet* set = link->getAddressSet(kind);
            // A kind without a set counts as a miss itself; the continue keeps the null pointer
            // from being used below.
            if (set == nullptr) {
                missing.push_back(std::string("kind ") + std::to_string(kind));
                continue;
            }
            for (std::uint32_t i = 0; i < set->getItemCount(); ++i) {
                const ZORVAN::ZorvanPathRecord* r = set->getItem(i);
                // An item with a null path binds nothing and is passed over. The null test also
                // has to come first because the path is appended to a string.
                if (r->path != nullptr && !r->resolved) {
                    missing.push_back(std::string("/Mixing/") + r->path);
                }
            }
            for (std::uint32_t list : {ZORVAN::kStListPairCopy, ZORVAN::kStListNotLinked}) {
                for (const ZORVAN::ZorvanPathRecord& r : set->getMemberRecords(list)) {
                    if (!r.resolved) {
                        missing.push_back(std::string("/Mixing/") + r.path);
                    }
                }
            }
        }
        std::string text;
        for (const std::string& m : missing) {
            text += m + "\n";
        }
        EXPECT_TRUE(text.empty()) << text;
    }
    (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
}

// An address set whose member lists are given again after it was resolved
// (the stereo-link sets give theirs once, before resolving).
class ZvReplacedMembers : public ZORVAN::ZorvanMMSPluginAddressSet {
public:
    ZvReplacedMembers() : ZORVAN::ZorvanMMSPluginAddressSet(0)
    {
        const char* const items[] = {"InputChannel"};
        setItems(items, 1);
    }
    // Only the route through a single field is used here: resolveInField hands its field to
    // resolveAll with a null collection, and the collection route just reports failure.
    HResult resolve(MMS::CollectionWrapper*) override { return 0x80000000u; }
    HResult resolveInField(MMS::IField* field, const char* rootName) override
    {
        return resolveAll(nullptr, field, rootName);
    }
    void members(std::initializer_list<const char*> paths)
    {
        // The vector lives only for this call. The callers pass string literals, so the paths
        // themselves outlive it.
        const std::vector<const char*> list(paths);
        setMembers(0, list.data(), static_cast<std::uint32_t>(list.size()));
    }
};

TEST(PluginAddressSet, MembersGivenAgainAfterResolvingWaitForTheNextResolve)
{
    zvtest::LinkedMemory mem;
    ASSERT_EQ(0u, mem.buildResult);
    // Asks the field itself for the ids of a path, so that the expected values do not come from
    // the set being tested.
    const auto idsOf = [&](const char* path, std::uint32_t* ids) {
        std::uint32_t depth = 0;
        EXPECT_FALSE(hlib_failed(mem.field(0)->resolvePath(ids, &depth, MMS::MAX_LEVELS, mem.root(0), path,
                                                           static_cast<std::uint32_t>(std::strlen(path)))))
            << path;
        return depth;
    };
    std::uint32_t level[MMS::MAX_LEVELS] = {};
    std::uint32_t on[MMS::MAX_LEVELS] = {};
    const std::uint32_t levelDepth = idsOf("InputChannel/Fader/Level", level);
    const std::uint32_t onDepth = idsOf("InputChannel/Fader/On", on);

    ZvReplacedMembers set;
    set.members({"InputChannel/Fader/Level"});
    ASSERT_FALSE(hlib_failed(set.resolveInField(mem.field(0), mem.root(0))));
    ASSERT_EQ(1u, set.getMemberSet(0).size());
    EXPECT_TRUE(set.isMember(0, level, levelDepth));

    // More records than before: the old records are freed. The resolved set
    // no longer names them, and the old member is no longer one.
    set.members({"InputChannel/Fader/On", "InputChannel/Label/Name", "InputChannel/Signal/Relation"});
    // Between the two resolves the set answers as if it had no members: Level is gone, and On,
    // though already given, has no ids to match yet.
    EXPECT_TRUE(set.getMemberSet(0).empty());
    EXPECT_FALSE(set.isMember(0, level, levelDepth));
    EXPECT_FALSE(set.isMember(0, on, onDepth));

    ASSERT_FALSE(hlib_failed(set.resolveInField(mem.field(0), mem.root(0))));
    // Three and not four: the second resolve works from the new list alone and does not add to the
    // old one.
    EXPECT_EQ(3u, set.getMemberSet(0).size());
    for (const ZORVAN::ZorvanPathRecord* rec : set.getMemberSet(0)) {
        EXPECT_TRUE(rec->resolved) << rec->path;
    }
    EXPECT_TRUE(set.isMember(0, on, onDepth));
    EXPECT_FALSE(set.isMember(0, level, levelDepth));
}

}  // namespace
