/*
 * Spreads the selected bank over one or two strip units and turns the INPUT key into a pager.
 * reloadStrips chooses the strip ranges and the unit widths from the current bank, and resizeEvent
 * repeats only the width split. Paging works through an event filter on a key owned by another
 * view, which is why open and refresh both try to find it.
 */
#include "Views/view_EditorChStrip.h"

#include "Strip/widget_EditorChStripUnit.h"
#include "Views/view_EditorFace.h"
#include "ZorvanClientGUI.h"

#include "faderbank_AbstractFaderBank.h"
#include "gui_PAButton.h"

#include <QMouseEvent>

namespace ZORVAN {

View_EditorChStrip::View_EditorChStrip(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_EditorAbstractChStrip(info, parent)
{
    m_dcaUnit = new Widget_EditorChStripUnit(this, false);
    setObjectName(QStringLiteral("View_EditorChStrip"));
    m_mainUnit->setShadesVisible(true);
    m_dcaUnit->setShadesVisible(false);
    // Stays hidden until reloadStrips meets the group bank.
    m_dcaUnit->hide();
}

View_EditorChStrip::~View_EditorChStrip()
{
    if (m_inputKey != nullptr) {
        m_inputKey->removeEventFilter(this);
    }
    delete m_dcaUnit;
    m_dcaUnit = nullptr;
}

HResult View_EditorChStrip::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = View_EditorAbstractChStrip::onOpen(rect, args);
    (void)watchInputKey();
    return hlib_failed(r) ? r : 0;
}

HResult View_EditorChStrip::onRefresh()
{
    const HResult r = View_EditorAbstractChStrip::onRefresh();
    (void)watchInputKey();
    return r;
}

// Installs the filter once; later calls return early while the key lives. If the holder, its view
// or the button isn't there yet, it answers false and the next refresh tries again. When the key
// is destroyed the QPointer turns null, so a new key can be picked up.
bool View_EditorChStrip::watchInputKey()
{
    if (m_inputKey != nullptr) {
        return true;
    }
    ZorvanClientGUI* gui = EditorViewSupport::clientGUI();
    UIWidgets::ViewHolder* holder = gui != nullptr ? gui->viewHolder(QStringLiteral("View_EditorFaderBank")) : nullptr;
    UIWidgets::View* keys = holder != nullptr ? holder->view() : nullptr;
    auto* input = keys != nullptr ? keys->findChild<UIWidgets::PAButton*>(QStringLiteral("Button_Input")) : nullptr;
    if (input == nullptr) {
        return false;
    }
    m_inputKey = input;
    input->installEventFilter(this);
    return true;
}

UIWidgets::PAButton* View_EditorChStrip::inputKey() const { return qobject_cast<UIWidgets::PAButton*>(m_inputKey.data()); }

bool View_EditorChStrip::inputBankShown() const
{
    if (m_collection == nullptr) {
        return false;
    }
    const std::int32_t selected = m_collection->getSelectedBank();
    auto isInput = [](std::int32_t bank) {
        return bank == FaderBank::AbstractFaderBank::kBankInput1 || bank == FaderBank::AbstractFaderBank::kBankInput2;
    };
    // Both must be input banks: the collection's selection and the bank this view last loaded can
    // differ while a change is under way.
    return isInput(selected) && isInput(m_currentBank);
}

bool View_EditorChStrip::eventFilter(QObject* watched, QEvent* event)
{
    // Seen before the key handles it: the press still finds the bank that
    // was selected before it.
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if (watched != nullptr && watched == m_inputKey.data() && (press || release)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QRect keyRect = static_cast<QWidget*>(watched)->rect();
        if (press && mouse->button() == Qt::LeftButton) {
            // Decided at the press, because the key may change the bank before the release.
            // Pressing INPUT with the group bank shown stores false, so that click doesn't page.
            m_pageOnRelease = inputBankShown();
        } else if (release && mouse->button() == Qt::LeftButton) {
            // A release outside the key doesn't page, and the flag is cleared either way so it
            // can't carry over to the next click.
            const bool page = m_pageOnRelease && keyRect.contains(mouse->pos());
            m_pageOnRelease = false;
            if (page) {
                (void)m_mainUnit->showNextPage();
            }
        }
    }
    return View_EditorAbstractChStrip::eventFilter(watched, event);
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
        // With W = 1024 the DCA unit starts at x = 608 and the main unit gets the 608 pixels to
        // its left.
        m_dcaUnit->setGeometry(W - kDcaUnitWidth, 0, kDcaUnitWidth, H);
        (void)m_dcaUnit->setStrips(bankEntries(bank, count - 16, count - 9));
        mainWidth = W - kDcaUnitWidth;
        // For 24 strips the main unit takes 0 to 7 and the DCA unit 8 to 15; 16 to 23 are left
        // out.
        mainLast = count - 17;
    } else {
        // For 24 strips this is 15. With fewer than nine nothing remains beside the last eight,
        // and since a last index of 0 would still mean one strip, the count is tested again below
        // to pass an empty list.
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
        // The hidden DCA unit can keep its old geometry, as reloadStrips places it before showing
        // it.
        m_mainUnit->resize(W, H);
    }
}

}  // namespace ZORVAN
