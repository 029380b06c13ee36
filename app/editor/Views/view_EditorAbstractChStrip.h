#pragma once

#include "faderbank_DCAChList.h"
#include "gui_View.h"

#include <cstdint>
#include <vector>

namespace FaderBank {
class IChStripCollection;
}

namespace ZORVAN {

class Widget_EditorChStripUnit;
struct EditorStripEntry;

// The base of the strip views (channel strips, master section): follows the
// selected fader bank through the DCA member list's fader-bank callback
// (delivered in the Qt main thread) and reloads its strips. The collection
// is looked up once, at construction: a view made before the GUI system had
// its collection stays empty (open answers 0x80000000). Qt main thread only.
class View_EditorAbstractChStrip : public UIWidgets::View, public FaderBank::DCAChList::IFaderBankChangedCallback {
    Q_OBJECT
public:
    View_EditorAbstractChStrip(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_EditorAbstractChStrip() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onFaderBankChanged(std::int32_t selectedBank) override;
    // The base does nothing (0); the strip views fill their units.
    virtual HResult reloadStrips();

    Widget_EditorChStripUnit* mainUnit() const { return m_mainUnit; }
    FaderBank::IChStripCollection* collection() const { return m_collection; }
    std::int32_t currentBank() const { return m_currentBank; }

protected:
    // Entries for the strips [first, last] of the bank ('a' + strip codes).
    std::vector<EditorStripEntry> bankEntries(std::int32_t bank, std::uint32_t first, std::uint32_t last);
    std::uint32_t stripCount(std::int32_t bank);

    Widget_EditorChStripUnit* m_mainUnit = nullptr;
    FaderBank::IChStripCollection* m_collection = nullptr;
    std::int32_t m_currentBank = 0;
    bool m_registered = false;
};

}  // namespace ZORVAN
