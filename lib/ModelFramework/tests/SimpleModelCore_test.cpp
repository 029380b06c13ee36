/*
 * Drives a core that has no memory of its own and reaches a flat list of parameters through an
 * access object, here a fake with three integers. Names are turned into indices by the access
 * object, and each parameter has one shared, counted handle. A write is compared with the current
 * value before it is passed on. Changes are reported by calling onChangeValue() with the index,
 * and observers are called within that call. Detaching or destroying the core cuts off the
 * remaining handles and notifies their observers with reason 16.
 */
#include "ModelFrameworkResult.h"
#include "SimpleModelCore.h"
#include "TempModelData.h"

#include "mf_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using ModelFramework::IModelData;
using ModelFramework::SimpleModelCore;

// Three integer parameters "A", "B", "C".
class FakeAccess : public ModelFramework::ISimpleModelAccess {
public:
    // attach() hands in the core itself. The fake only stores it; the tests call onChangeValue()
    // on the core directly.
    void setCallback(ModelFramework::ISimpleModelAccessCallback* cb) override { callback = cb; }
    const char* getName() override { return "Fake"; }
    // Callers must look at the result: a failed search also stores 0, which is the valid index of
    // "A".
    HResult findIndex(int* out, const char* name) override
    {
        for (int i = 0; i < 3; ++i) {
            if (std::strcmp(names[i], name) == 0) {
                *out = i;
                return 0;
            }
        }
        *out = 0;
        return 0x80000000u;
    }
    std::uint32_t getCount() override { return 3; }
    const char* getParameterName(std::uint32_t i) override { return i < 3 ? names[i] : nullptr; }
    std::uint32_t getType(std::uint32_t) override { return 0x101; }
    HResult getMinimum(std::uint32_t, HVariant* out) override { *out = static_cast<std::int32_t>(0); return 0; }
    HResult getMaximum(std::uint32_t, HVariant* out) override { *out = static_cast<std::int32_t>(9); return 0; }
    HResult getDefault(std::uint32_t, HVariant* out) override { *out = static_cast<std::int32_t>(1); return 0; }
    // The refusal comes out of the handle as an invalid value with the core's own code 0x80000002,
    // not the one returned here.
    HResult getNominal(std::uint32_t, HVariant*) override { return 0x80000000u; }
    HResult getScaling(std::uint32_t, int* out) override { *out = 10; return 0; }
    HResult getStep(std::uint32_t, HVariant* out) override { *out = static_cast<std::int32_t>(1); return 0; }
    const char* getUnit(std::uint32_t) override { return nullptr; }
    HResult getKind(std::uint32_t, int* out) override { *out = 4; return 0; }
    // The index is used unchecked, so the caller must keep it within 0 to 2. The counter shows
    // whether a write got this far.
    HResult setValue(std::uint32_t i, const HVariant& v, unsigned, bool) override
    {
        ++writes;
        values[i] = v.toInt();
        return 0;
    }
    HResult getValue(std::uint32_t i, HVariant* out, unsigned) override
    {
        *out = values[i];
        return 0;
    }

    ModelFramework::ISimpleModelAccessCallback* callback = nullptr;
    const char* names[3] = {"A", "B", "C"};
    // "B" starts at 5 so that a write of the value already held can be told from a real change.
    std::int32_t values[3] = {0, 5, 0};
    int writes = 0;
};

TEST(SimpleModelCore, HandlesReadWriteAndNotify)
{
    FakeAccess access;
    SimpleModelCore core;
    EXPECT_EQ(core.attach(&access), 0u);
    EXPECT_EQ(access.callback, &core);
    EXPECT_STREQ(core.getName(), "Fake");
    // One word is enough, as the address is just the parameter's index.
    EXPECT_EQ(core.getAddressLength(nullptr), 1u);

    IModelData* b = nullptr;
    ASSERT_EQ(core.getModelDataByPath(&b, "B", 1), 0u);
    ASSERT_NE(b, nullptr);
    // The address is the bare name, without the leading slash and element index that the
    // field-based cores use.
    EXPECT_STREQ(b->getAddress(), "B");
    EXPECT_TRUE(b->isWritable(0));
    EXPECT_EQ(b->getValue().toInt(), 5);
    EXPECT_EQ(b->getScaling(), 10);
    EXPECT_EQ(b->getType(), 0x101);
    HResult err = 0;
    EXPECT_FALSE(b->getNominal(&err).isValid());
    EXPECT_EQ(err, 0x80000002u);

    // The value already held is not written.
    EXPECT_EQ(b->setValue(HVariant(static_cast<std::int32_t>(5)), 0), 0u);
    EXPECT_EQ(access.writes, 0);
    EXPECT_EQ(b->setValue(HVariant(static_cast<std::int32_t>(7)), 0), 0u);
    EXPECT_EQ(access.writes, 1);

    MfTest::RecordingObserver observer;
    ASSERT_EQ(b->addObserver(&observer), 0u);
    EXPECT_EQ(core.onChangeValue(1), 0u);
    ASSERT_EQ(observer.reasons.size(), 1u);
    // Valid indices are 0 to 2, so 3 is the first one refused.
    EXPECT_EQ(core.onChangeValue(3), 0x8000000du);

    IModelData* none = nullptr;
    // The failure from findIndex() is replaced by the core's code for an invalid address.
    EXPECT_EQ(core.getModelDataByPath(&none, "Z", 1), 0x8000000du);
    const std::uint32_t beyond[1] = {3};
    EXPECT_EQ(core.getModelData(&none, beyond, 1), 0x8000000du);

    // The observer is still registered, so detaching adds the second notice. The handle itself
    // stays until it is released below.
    EXPECT_EQ(core.detach(), 0u);
    ASSERT_EQ(observer.reasons.size(), 2u);
    EXPECT_EQ(observer.reasons[1], 16u);
    EXPECT_EQ(b->getStatus(), -1);
    EXPECT_EQ(b->removeObserver(&observer), 0u);
    EXPECT_EQ(b->release(), 0u);
    // Without an access object a lookup answers 0x80000002, whereas the detached handle reports
    // status -1.
    EXPECT_EQ(core.getModelDataByPath(&none, "B", 1), 0x80000002u);
}

// As in the memory models: each request holds the shared handle once, and a
// change notice ends only a handle that nobody holds or observes.
TEST(SimpleModelCore, NestedRequestsOfOneParameterLeaveTheOuterHandleValid)
{
    FakeAccess access;
    SimpleModelCore core;
    ASSERT_EQ(core.attach(&access), 0u);
    IModelData* outer = nullptr;
    IModelData* inner = nullptr;
    ASSERT_EQ(core.getModelDataByPath(&outer, "C", 1), 0u);
    ASSERT_EQ(core.getModelDataByPath(&inner, "C", 1), 0u);
    ASSERT_EQ(inner, outer);
    EXPECT_EQ(inner->release(), 0u);
    // Two requests and one release leave one hold. With no observer on "C", that hold is all that
    // keeps the handle through this notice.
    EXPECT_EQ(core.onChangeValue(2), 0u);
    EXPECT_EQ(outer->setValue(HVariant(static_cast<std::int32_t>(4)), 0), 0u);
    EXPECT_EQ(outer->getValue().toInt(), 4);
    EXPECT_STREQ(outer->getAddress(), "C");
    EXPECT_EQ(outer->release(), 0u);
}

TEST(SimpleModelCore, DestroyingTheCoreDetachesObservedHandles)
{
    // The access object and the observer are declared outside the block because the core still
    // calls the observer while it is being destroyed.
    FakeAccess access;
    MfTest::RecordingObserver observer;
    IModelData* a = nullptr;
    {
        SimpleModelCore core;
        ASSERT_EQ(core.attach(&access), 0u);
        ASSERT_EQ(core.getModelDataByPath(&a, "A", 1), 0u);
        ASSERT_EQ(a->addObserver(&observer), 0u);
    }
    ASSERT_EQ(observer.reasons.size(), 1u);
    EXPECT_EQ(observer.reasons[0], 16u);
    EXPECT_EQ(a->setValue(HVariant(static_cast<std::int32_t>(2)), 0), 0x8000000cu);
    EXPECT_EQ(a->removeObserver(&observer), 0u);
    EXPECT_EQ(a->release(), 0u);
}

}  // namespace
