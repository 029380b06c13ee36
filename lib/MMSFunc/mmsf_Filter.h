#pragma once

#include "hlib_result.h"

#include <cstdint>
#include <memory>

// Parameter filters: a bitmap with the exact layout of one field root's image
// in which the bits of a parameter element say whether it is selected. The
// memory's import takes the bitmap as a protection mask: a selected element
// keeps its value (recall safe); a filter without a bitmap restricts nothing. Filters belong to the list or item
// that made them and are used under that list's lock.
namespace MMS {
class Field;
}

namespace MMSFUNC {

class FieldCollection;
class MMSAddress;

class AbstractFilter {
public:
    AbstractFilter() = default;
    virtual ~AbstractFilter() = default;
    AbstractFilter(const AbstractFilter&) = delete;
    AbstractFilter& operator=(const AbstractFilter&) = delete;

    // Builds the bitmap from the first root of field fieldIndex, all set or
    // all clear. Refused when a bitmap exists or no collection is given.
    [[nodiscard]] virtual HResult create(const FieldCollection* fields, std::uint32_t fieldIndex, bool selectAll);
    [[nodiscard]] virtual HResult selectAll();
    [[nodiscard]] virtual HResult clearAll();
    // Index -1 on a level expands to every element of that level.
    [[nodiscard]] virtual HResult select(const MMSAddress& address);
    [[nodiscard]] virtual HResult deselect(const MMSAddress& address);
    [[nodiscard]] virtual HResult merge(const AbstractFilter& other);
    [[nodiscard]] virtual HResult copyFrom(const AbstractFilter& other);
    [[nodiscard]] virtual HResult checkData(const void* data, std::uint32_t size) const;
    // The two-argument select of the scene filters: answers checkData (0 for
    // non-null bytes and a size above 0, else 0x80000000); no mark changes.
    [[nodiscard]] HResult selectData(const void* data, std::uint32_t size) const { return checkData(data, size); }
    [[nodiscard]] virtual const std::uint8_t* getData() const { return m_bitmap.get(); }
    [[nodiscard]] virtual std::uint32_t getSize() const { return m_size; }
    [[nodiscard]] virtual std::uint32_t getReserved() const { return 0; }
    [[nodiscard]] virtual bool hasSelection() const { return m_selection; }

private:
    [[nodiscard]] HResult mark(const MMSAddress& address, bool set);
    // highs: each level's highest index, worked out when the walk first
    // reaches the level (an array's size is the same for all its elements),
    // kHighUnknown until then.
    [[nodiscard]] HResult markLevel(const MMSAddress& address, std::uint32_t level, std::uint32_t* indices,
                                    std::int32_t* highs, bool set);
    static constexpr std::int32_t kHighUnknown = -2;
    // Every element of the address's last level, under every element of
    // each level above that takes them all, in one pass over the runs;
    // false (nothing written) when the address or the layout does not allow
    // it. Fills indices and highs for the levels it reads.
    [[nodiscard]] bool markEvery(const MMSAddress& address, std::uint32_t* indices, std::int32_t* highs, bool set);

    std::unique_ptr<std::uint8_t[]> m_bitmap;
    std::uint32_t m_size = 0;
    bool m_selection = false;
};

// Selects nothing and ignores every change.
class NullFilter final : public AbstractFilter {
public:
    static NullFilter& instance();
    [[nodiscard]] HResult create(const FieldCollection*, std::uint32_t, bool) override { return 0; }
    [[nodiscard]] HResult selectAll() override { return 0; }
    [[nodiscard]] HResult clearAll() override { return 0; }
    [[nodiscard]] HResult select(const MMSAddress&) override { return 0; }
    [[nodiscard]] HResult deselect(const MMSAddress&) override { return 0; }
    [[nodiscard]] HResult merge(const AbstractFilter&) override { return 0; }
    [[nodiscard]] HResult copyFrom(const AbstractFilter&) override { return 0; }
    [[nodiscard]] HResult checkData(const void*, std::uint32_t) const override { return 0; }
    [[nodiscard]] const std::uint8_t* getData() const override { return nullptr; }
    [[nodiscard]] std::uint32_t getSize() const override { return 0; }
    [[nodiscard]] bool hasSelection() const override { return false; }
};

// The filters (without bitmap) the fronts hand out when they have no implementation.
AbstractFilter& defaultRecallSafeFilter();
AbstractFilter& defaultIsolateFilter();
AbstractFilter& defaultFocusFilter();

// The console's scene filters: three protection masks, one per scene field
// (index 0 Mixing, 1 Processing, 2 FX), rebuilt from the implementation's
// rules by reset. An implementation belongs to one front and is used under
// the lock of the list that owns the front.
class ISceneFilterImpl {
public:
    virtual ~ISceneFilterImpl() = default;
    // Binds to the live fields; settingsField (not owned, may be null for the
    // implementations that have a default or need none) holds the settings.
    [[nodiscard]] virtual HResult attach(const FieldCollection* fields, std::int32_t unused,
                                         MMS::Field* settingsField) = 0;
    [[nodiscard]] virtual HResult reset(std::int32_t unused) = 0;
    // Hands bytes to the mask of fieldIndex (AbstractFilter::selectData).
    [[nodiscard]] virtual HResult select(std::uint32_t fieldIndex, const void* bytes, std::uint32_t size) = 0;
    [[nodiscard]] virtual bool isActive() const = 0;
    [[nodiscard]] virtual bool hasSelection(std::uint32_t fieldIndex) const = 0;
    [[nodiscard]] virtual AbstractFilter* getFilter(std::uint32_t fieldIndex) = 0;
    [[nodiscard]] virtual const AbstractFilter* getFilterConst(std::uint32_t fieldIndex) const = 0;
    [[nodiscard]] virtual HResult clear() = 0;
};

class IGlobalPasteImpl {
public:
    virtual ~IGlobalPasteImpl() = default;
    [[nodiscard]] virtual HResult attach(const FieldCollection* fields, std::int32_t value1, std::int32_t value2) = 0;
    [[nodiscard]] virtual HResult select(std::int32_t value) = 0;
    [[nodiscard]] virtual HResult pasteFrom(const char* filePath) = 0;
    [[nodiscard]] virtual HResult clear() = 0;
};

// The console's isolate: never active, its filter is the null filter.
class IsolateImplForQZ final : public ISceneFilterImpl {
public:
    [[nodiscard]] HResult attach(const FieldCollection*, std::int32_t, MMS::Field*) override { return 0; }
    [[nodiscard]] HResult reset(std::int32_t) override { return 0; }
    [[nodiscard]] HResult select(std::uint32_t, const void*, std::uint32_t) override { return 0; }
    [[nodiscard]] bool isActive() const override { return false; }
    [[nodiscard]] bool hasSelection(std::uint32_t) const override { return false; }
    [[nodiscard]] AbstractFilter* getFilter(std::uint32_t) override { return &NullFilter::instance(); }
    [[nodiscard]] const AbstractFilter* getFilterConst(std::uint32_t) const override
    {
        return &NullFilter::instance();
    }
    [[nodiscard]] HResult clear() override { return 0; }
};

// The console's global paste: not provided on this console. Its operations
// report a debug break and answer 0 without effect.
class GlobalPasteImplForQZ final : public IGlobalPasteImpl {
public:
    [[nodiscard]] HResult attach(const FieldCollection*, std::int32_t, std::int32_t) override { return 0; }
    [[nodiscard]] HResult select(std::int32_t value) override;
    [[nodiscard]] HResult pasteFrom(const char* filePath) override;
    [[nodiscard]] HResult clear() override;
};

// The console's rule implementations live in the configuration library,
// which installs its maker at start-up (MMSFUNC::installSceneRulesForQZ).
// Kinds: 0 the recall-safe rules, 1 the library filter. Without a maker, or
// for another kind, the answer is null. Any thread; installed once before
// the lists are opened.
enum : std::int32_t { kSceneFilterRecallSafe = 0, kSceneFilterLibrary = 1 };
using SceneFilterMaker = ISceneFilterImpl* (*)(std::int32_t kind);
void setSceneFilterMaker(SceneFilterMaker maker);
[[nodiscard]] std::unique_ptr<ISceneFilterImpl> makeSceneFilterImpl(std::int32_t kind);

// The recall-safe front of a scene list (kind 0) or library list (kind 1):
// owns the implementation it creates, borrows one handed to it.
class RecallSafe {
public:
    RecallSafe() = default;
    virtual ~RecallSafe();
    RecallSafe(const RecallSafe&) = delete;
    RecallSafe& operator=(const RecallSafe&) = delete;

    // 0x80000000 when an implementation is set, for an unknown kind (debug
    // break) or when attach fails; otherwise the result of reset.
    [[nodiscard]] HResult create(std::int32_t kind, const FieldCollection* fields, std::int32_t option,
                                 MMS::Field* settingsField);
    // Borrows impl (the caller keeps it alive) and resets it.
    [[nodiscard]] HResult setImplementation(ISceneFilterImpl* impl);
    [[nodiscard]] HResult reset();
    [[nodiscard]] bool isActive() const;
    [[nodiscard]] bool hasSelection(std::uint32_t fieldIndex) const;
    // A static empty filter without implementation.
    [[nodiscard]] AbstractFilter* getFilter(std::uint32_t fieldIndex);

private:
    ISceneFilterImpl* m_impl = nullptr;
    bool m_owned = false;
};

// Fronts: one owned implementation each; neutral answers without one.
class Isolate {
public:
    Isolate() = default;
    virtual ~Isolate() = default;
    Isolate(const Isolate&) = delete;
    Isolate& operator=(const Isolate&) = delete;

    // kind 0 the isolate, kind 1 the library filter (made by the installed
    // maker; refused without one); another kind: debug break and 0x80000000.
    [[nodiscard]] HResult initialize(std::int32_t kind, const FieldCollection* fields, std::int32_t option,
                                     MMS::Field* settingsField);
    [[nodiscard]] HResult reset(std::int32_t value);
    [[nodiscard]] HResult select(std::uint32_t fieldIndex, const void* bytes, std::uint32_t size);
    [[nodiscard]] bool isActive() const;
    [[nodiscard]] bool hasSelection(std::uint32_t fieldIndex) const;
    [[nodiscard]] AbstractFilter* getFilter(std::uint32_t fieldIndex);
    [[nodiscard]] HResult clear();

protected:
    virtual AbstractFilter& defaultFilter() const { return defaultIsolateFilter(); }
    std::unique_ptr<ISceneFilterImpl> m_impl;
};

class FocusRecall : public Isolate {
public:
    // Installs the console's focus-recall implementation (made by the scene
    // item), attaches it over the scene's information field and resets it.
    // 0x80000000 for a null implementation or a failed attach (the front
    // then stays without implementation).
    [[nodiscard]] HResult initialize(std::unique_ptr<ISceneFilterImpl> impl, const FieldCollection* fields,
                                     MMS::Field* sceneField);

protected:
    AbstractFilter& defaultFilter() const override { return defaultFocusFilter(); }
};

class GlobalPaste {
public:
    [[nodiscard]] HResult initialize(const FieldCollection* fields, std::int32_t value1, std::int32_t value2);
    [[nodiscard]] HResult select(std::int32_t value);
    [[nodiscard]] HResult pasteFrom(const char* filePath);

private:
    std::unique_ptr<IGlobalPasteImpl> m_impl;
};

}  // namespace MMSFUNC
