/*
 * Gives the MMS tests a trigger that remembers its raises, a builder that loads a field from
 * definition text, an image exporter and short makers of values. A test can wrap a collection body
 * into a function, build the field from it with its own trigger and lock, and then read the
 * recorded raises or compare images. Trigger and lock go to the field as plain pointers, so the
 * test has to keep them alive as long as the field.
 */
#pragma once

#include "mms_Field.h"
#include "mms_loader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace MmsTest {

// Records every raise with the keys of its notice.
class RecordingTrigger : public MMS::IEventFlagTrigger {
public:
    HResult raise(bool includeOrigin, std::uint32_t originKey, const MMS::NotifyInfo& notice) override
    {
        // Raises from several threads are appended one at a time; a test that reads raises while
        // more can come has to take this mutex too.
        std::lock_guard<std::mutex> guard(mutex);
        Raise r;
        r.includeOrigin = includeOrigin;
        r.originKey = originKey;
        // nextTaskKey moves the notice it is given forward, so a copy is walked and the caller's
        // const notice stays as it was.
        MMS::NotifyInfo walk = notice;
        while (const MMS::TaskKeyRecord* rec = MMS::nextTaskKey(&walk)) {
            r.keys.push_back(rec->key);
        }
        raises.push_back(r);
        return 0;
    }
    struct Raise {
        bool includeOrigin;
        std::uint32_t originKey;
        std::vector<std::uint32_t> keys;
    };
    std::mutex mutex;
    std::vector<Raise> raises;
};

inline std::unique_ptr<MMS::Field> makeField(const std::string& xml, MMS::IEventFlagTrigger* trigger = nullptr,
                                             MMS::IMutex* lock = nullptr, const char* rootName = "Mixing",
                                             HResult* result = nullptr)
{
    std::unique_ptr<MMS::Field> field(new MMS::Field(trigger, lock));
    const HResult r = MMS::loadDefinitionText(field.get(), "MixingField", 24, rootName, 24, xml.c_str(),
                                              static_cast<std::uint32_t>(xml.size()), MMS::LOAD_START);
    // The field is returned even when the load failed, so a test of a bad definition has to pass
    // result to learn the code.
    if (result != nullptr) {
        *result = r;
    }
    return field;
}

// The image of a whole root (null: the first) in the byte order given,
// exactly as long as the field announced it.
inline std::vector<std::uint8_t> exportWholeRoot(MMS::IField& f, const char* root = nullptr,
                                                 std::uint32_t order = MMS::BYTE_ORDER_NATIVE)
{
    std::uint32_t size = 0;
    EXPECT_EQ(0u, f.getImageSize(&size, root, nullptr, 0, true));
    std::vector<std::uint8_t> image(size);
    std::uint32_t written = 0;
    EXPECT_EQ(0u, f.exportImage(image.data(), &written, size, root, nullptr, nullptr, 0, true, false, order, 0, false,
                                nullptr));
    EXPECT_EQ(size, written);
    image.resize(written);
    return image;
}

inline std::string wrapFunction(const std::string& body, const std::string& attrs = "stringsize=\"512\"")
{
    return "<function name=\"Mixing\" " + attrs + "><collections>" + body + "</collections></function>";
}

inline HVariant u32(std::uint32_t v)
{
    return HVariant(v);
}

inline HVariant i32(std::int32_t v)
{
    return HVariant(v);
}

inline HVariant text(const char* s)
{
    return HVariant(s, 1024);
}

inline HVariant real(float f)
{
    HVariant v;
    v = f;
    return v;
}

}  // namespace MmsTest
