#include "Views/view_EditorChStrip.h"

#include "Strip/widget_EditorChStripUnit.h"

#include "faderbank_AbstractFaderBank.h"

namespace ZORVAN {

View_EditorChStrip::View_EditorChStrip(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_EditorAbstractChStrip(info, parent)
{
    m_dcaUnit = new Widget_EditorChStripUnit(this, false);
    setObjectName(QStringLiteral("View_EditorChStrip"));
    m_mainUnit->setShadesVisible(true);
    m_dcaUnit->setShadesVisible(false);
    m_dcaUnit->hide();
}

View_EditorChStrip::~View_EditorChStrip()
{
    delete m_dcaUnit;
    m_dcaUnit = nullptr;
}

HResult View_EditorChStrip::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = View_EditorAbstractChStrip::onOpen(rect, args);
    return hlib_failed(r) ? r : 0;
}

HResult View_EditorChStrip::reloadStrips()
{
    if (m_collection == nullptr) {
        return 0x80000000u;
    }
    const std::int32_t bank = m_currentBank;
    const std::uint32_t count = stripCount(bank);
    const int W = width();
    const int H = height();
    int mainWidth = W;
    std::uint32_t mainLast = 0;
    if (bank == FaderBank::AbstractFaderBank::kBankGroup) {
        if (count < 16) {
            return 0x80000000u;
        }
        m_dcaUnit->setGeometry(W - kDcaUnitWidth, 0, kDcaUnitWidth, H);
        (void)m_dcaUnit->setStrips(bankEntries(bank, count - 16, count - 9));
        mainWidth = W - kDcaUnitWidth;
        mainLast = count - 17;
    } else {
        mainLast = count >= 9 ? count - 9 : 0;
    }
    m_mainUnit->setGeometry(0, 0, mainWidth, H);
    (void)m_mainUnit->setStrips(count >= 9 ? bankEntries(bank, 0, mainLast) : std::vector<EditorStripEntry>());
    m_dcaUnit->setVisible(bank == FaderBank::AbstractFaderBank::kBankGroup);
    return 0;
}

void View_EditorChStrip::resizeEvent(QResizeEvent* /*event*/)
{
    const int W = width();
    const int H = height();
    if (m_currentBank == FaderBank::AbstractFaderBank::kBankGroup) {
        m_mainUnit->resize(W - kDcaUnitWidth, H);
        m_dcaUnit->setGeometry(W - kDcaUnitWidth, 0, kDcaUnitWidth, H);
    } else {
        m_mainUnit->resize(W, H);
    }
}

}  // namespace ZORVAN
