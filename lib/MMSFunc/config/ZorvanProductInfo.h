#pragma once

#include <cstdint>

// Product information: the console model the editor works for. This is the
// part the memory links and the channel rules need; the product files are
// read by the full service (the model is set here by whoever loads them).
namespace ZORVAN {

class ZorvanProductInfo {
public:
    static constexpr std::uint32_t kModelUnknown = 0;
    static constexpr std::uint32_t kModelQZ6 = 1;
    static constexpr std::uint32_t kModelQZ4 = 2;
    static constexpr std::uint32_t kModelQZ2 = 3;
    static constexpr std::uint32_t kModelQZRack = 4;

    static ZorvanProductInfo& getInstance();

    // which 0: the current model; otherwise the code given is answered back
    // when it is a known model, else 0.
    [[nodiscard]] std::uint32_t getModel(std::uint32_t which) const;
    // "QZ6", "QZ4", "QZ2", "QZ-RACK"; "" for no model.
    [[nodiscard]] const char* getModelName(std::uint32_t which) const;
    [[nodiscard]] const char* getModelFamilyName() const { return "QZ"; }
    // Chooses the current model (0 to 4; anything else is refused with
    // 0x80000000). Any thread; the value is read without further locking.
    [[nodiscard]] std::uint32_t setModel(std::uint32_t model);

private:
    ZorvanProductInfo() = default;
};

}  // namespace ZORVAN
