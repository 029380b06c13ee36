/*
 * Keeps a strip view in step with the selected fader bank. Construction makes the main unit, looks
 * up the collection and then registers for bank changes. Opening and every later bank change go
 * through onFaderBankChanged, which stores the bank and calls the virtual reloadStrips. Subclasses
 * fill their units there with the help of stripCount and bankEntries.
 */
#include "Views/view_EditorAbstractChStrip.h"

#include "Strip/widget_EditorChStrip.h"
#include "Strip/widget_EditorChStripUnit.h"
#include "Views/view_EditorFace.h"

#include "ZorvanChStripCollection.h"
#include "ZorvanGUISystem.h"

namespace ZORVAN {

View_EditorAbstractChStrip::View_EditorAbstractChStrip(UIWidgets::ViewInfo* info, QWidget* parent)
    : UIWidgets::View(info, parent)
{
    m_mainUnit = new Widget_EditorChStripUnit(this, false);
    const QRect r = EditorViewSupport::layerRect(*this);
    if (!r.isEmpty()) {
        setGeometry(r);
    }
    if (auto* gui = dynamic_cast<ZorvanGUISystem*>(guiSystem())) {
        m_collection = gui->getChStripCollection();
    }
    // Registered last, when the unit and the collection are already set for a callback to use. The
    // flag lets the destructor remove only a registration that succeeded.
    m_registered = !hlib_failed(FaderBank::DCAChList::getInstance().addFaderBankChangedCallback(this));
}

View_EditorAbstractChStrip::~View_EditorAbstractChStrip()
{
    if (m_registered) {
        (void)FaderBank::DCAChList::getInstance().removeFaderBankChangedCallback(this);
    }
    delete m_mainUnit;
    m_mainUnit = nullptr;
}

HResult View_EditorAbstractChStrip::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = UIWidgets::View::onOpen(rect, args);
    if (hlib_failed(r)) {
        return r;
    }
    // Must come before the bank is loaded, as a subclass's reloadStrips may divide up width() and
    // height().
    setGeometry(rect);
    if (m_collection == nullptr) {
        return 0x80000000u;
    }
    (void)onFaderBankChanged(m_collection->getSelectedBank());
    return 0;
}

HResult View_EditorAbstractChStrip::onRefresh()
{
    const HResult r = UIWidgets::View::onRefresh();
    if (hlib_failed(r)) {
        return r;
    }
    // findChildren searches recursively, so strips nested inside the units are refreshed too.
    for (Widget_EditorChStrip* strip : findChildren<Widget_EditorChStrip*>()) {
        (void)strip->refreshStrip();
    }
    return 0;
}

HResult View_EditorAbstractChStrip::onFaderBankChanged(std::int32_t selectedBank)
{
    m_currentBank = selectedBank;
    return reloadStrips();
}

HResult View_EditorAbstractChStrip::reloadStrips() { return 0; }

std::uint32_t View_EditorAbstractChStrip::stripCount(std::int32_t bank)
{
    auto* strips = dynamic_cast<ZorvanChStripCollection*>(m_collection);
    // Without a usable collection this still answers the default count, while bankEntries gives an
    // empty list.
    return strips != nullptr ? strips->getStripCount(bank) : ZorvanChStripCollection::kDefaultStripCount;
}

std::vector<EditorStripEntry> View_EditorAbstractChStrip::bankEntries(std::int32_t bank, std::uint32_t first,
                                                                      std::uint32_t last)
{
    std::vector<EditorStripEntry> list;
    auto* strips = dynamic_cast<ZorvanChStripCollection*>(m_collection);
    // Both ends are included: 0 to 7 gives eight entries. An entry is added whatever
    // getBankChannel answers, so entry n stays strip first + n.
    for (std::uint32_t i = first; i <= last && strips != nullptr; ++i) {
        ZorvanChInfo channel;
        (void)strips->getBankChannel(&channel, bank, i);
        list.push_back({channel, indexToLetter(i)});
    }
    return list;
}

}  // namespace ZORVAN
