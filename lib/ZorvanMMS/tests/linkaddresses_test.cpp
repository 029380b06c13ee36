#include "zorvanmms_test_support.h"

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
        ASSERT_EQ(0u, mem.buildResult);
        const ZORVAN::ZorvanStLink* link = mem.manager.getStereoLink();
        ASSERT_NE(nullptr, link);
        std::vector<std::string> missing;
        for (std::uint32_t kind = 0; kind < ZORVAN::kStLinkKindCount; ++kind) {
            const ZORVAN::ZorvanStLinkAddressSet* set = link->getAddressSet(kind);
            if (set == nullptr) {
                missing.push_back(std::string("kind ") + std::to_string(kind));
                continue;
            }
            for (std::uint32_t i = 0; i < set->getItemCount(); ++i) {
                const ZORVAN::ZorvanPathRecord* r = set->getItem(i);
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

}  // namespace
