/*
 * Shows the input section for the selected channel: up to two input bases side by side, a text
 * naming the source port or ports, and an indicator for the direct output. updatePair turns the
 * current channel into m_sides, which then supply the input bases, the selection and the source
 * text. It runs when the channel is set and when the relation slot changes, whereas changes of
 * source or direct output only need a repaint. Selection is touched by updatePair and
 * restoreChildFocus only while the panel is in the current view.
 */
#include "Widget_SelChModuleInput.h"

#include "Widget_ModuleThumbInput.h"
#include "ZorvanPortMapping.h"

#include "ZorvanProductInfo.h"
#include "gui_Painting.h"

#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace ZORVAN {

namespace {

constexpr HResult kSelInputFail = 0x80000000u;
// Both corners are included, so the label area is 90 pixels wide and 30 high.
const QRect kSelInputLabelRect(QPoint(160, 22), QPoint(249, 51));

}  // namespace

Widget_SelChModuleInput::Widget_SelChModuleInput(QWidget* parent) : Widget_SelChModuleAbstract(parent)
{
    setObjectName(QStringLiteral("Widget_SelChModuleInput"));
    m_moduleKind = kModuleInput;
    resize(246, 89);
    (void)m_linkControl.init(&m_fields);
    for (int i = 0; i < 2; ++i) {
        m_inputBases[i] = new Widget_InputBase(this, i);
        m_inputBases[i]->setGeometry(80 * i, 0, 80, 92);
    }
    (void)setParameterName(QStringLiteral("#SEL_CH/Patch:0/Select:0"), kSlotSource, true);
    (void)setParameterName(QStringLiteral("#SEL_CH/Signal:0/Relation:0"), kSlotRelation, true);
    (void)setParameterName(QStringLiteral("#SEL_CH/DirectOut:0/On:0"), kSlotDirectOut, true);
}

Widget_SelChModuleInput::~Widget_SelChModuleInput() = default;

HResult Widget_SelChModuleInput::setChInfo(const ZorvanChInfo& channel)
{
    // updatePair works from m_chInfo, so the base class has to handle the new channel first. The
    // caller gets the base class's result, not that of updatePair.
    const HResult result = Widget_SelChModuleAbstract::setChInfo(channel);
    (void)updatePair();
    update();
    return result;
}

HResult Widget_SelChModuleInput::updatePair()
{
    if (!m_chInfo.isValid() || m_chInfo.getElement() < 0 || (m_chInfo.getElement() & 1) == 0)
        return kSelInputFail;
    const std::int32_t kind = m_chInfo.getKind();
    // The starting point is a single channel: its own index on the first side and -1, meaning no
    // channel, on the second.
    std::int32_t first = m_chInfo.getIndex();
    std::int32_t second = -1;
    if (kind == ZorvanChInfo::kInput || kind == ZorvanChInfo::kInput2) {
        ZorvanChInfo partner;
        // All three conditions must hold before a second side is used; otherwise the channel is
        // shown alone. Channel 5 with partner 4 gives the sides 4 and 5, so the lower index is on
        // the left whichever of the two is selected.
        if (m_linkControl.isPaired(m_chInfo) && hlib_succeeded(m_linkControl.getPartnerChannel(m_chInfo, &partner)) &&
            partner.getIndex() >= 0) {
            first = std::min(m_chInfo.getIndex(), partner.getIndex());
            second = std::max(m_chInfo.getIndex(), partner.getIndex());
        }
    } else if (kind == ZorvanChInfo::kStIn) {
        // Clearing the lowest bit finds the even half of the couple, so index 3 gives 2 and 3.
        first = m_chInfo.getIndex() & ~1;
        second = first + 1;
    }
    const std::int32_t indices[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        ZorvanChInfo side;
        (void)side.setKind(kind);
        // With -1 the side gets the kind but no index, and its input base is visible only if that
        // side still counts as valid.
        if (indices[i] >= 0)
            (void)side.setIndex(indices[i]);
        m_sides[i] = side;
        if (m_inputBases[i] != nullptr) {
            (void)m_inputBases[i]->setChInfo(side);
            m_inputBases[i]->setVisible(side.isValid());
        }
    }
    if (!isInCurrentView())
        return 0;
    bool any = false;
    for (int i = 0; i < 2; ++i) {
        if (m_inputBases[i] == nullptr)
            continue;
        const bool same = m_sides[i].isValid() && m_sides[i].isSameChannel(m_chInfo);
        (void)m_inputBases[i]->setSelected(same);
        any = any || same;
    }
    // When neither side is the current channel, restoreChildFocus keeps a usable selection or
    // falls back to the first input base.
    if (!any)
        (void)restoreChildFocus();
    return 0;
}

HResult Widget_SelChModuleInput::restoreChildFocus()
{
    if (!isInCurrentView())
        return 0;
    bool any = false;
    for (int i = 0; i < 2; ++i) {
        if (m_inputBases[i] == nullptr)
            continue;
        // A selection survives only on a valid side, so a base whose channel has gone cannot keep
        // it.
        const bool keep = m_inputBases[i]->isSelected() && m_sides[i].isValid();
        (void)m_inputBases[i]->setSelected(keep);
        any = any || keep;
    }
    if (!any && m_inputBases[0] != nullptr)
        (void)m_inputBases[0]->setSelected(true);
    return 0;
}

HResult Widget_SelChModuleInput::clearChildFocus()
{
    // Unlike restoreChildFocus, this also works outside the current view.
    for (Widget_InputBase* b : m_inputBases) {
        if (b != nullptr)
            (void)b->setSelected(false);
    }
    return 0;
}

HResult Widget_SelChModuleInput::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = Widget_SelChModuleAbstract::modelValueChangedEvent(slot, data);
    switch (slot) {
    case kSlotRelation:
        (void)updatePair();
        update();
        return result;
    case kSlotSource:
    case kSlotDirectOut:
        update();
        return result;
    default:
        // The base class's result is passed on for slot 0; the remaining slots answer 0.
        return slot == 0 ? result : 0;
    }
}

QString Widget_SelChModuleInput::sourceText() const
{
    if (modelData(kSlotSource) == nullptr)
        return QString();
    return sourceTextFor(intValue(kSlotSource), m_sides[0].getKind(), m_sides[0].getIndex(), m_sides[1].getIndex(),
                         ZorvanProductInfo::getInstance().getModel(0));
}

// Builds the text from its arguments and the port mapping alone. A line break separates the source
// name from the port numbers, and paintEvent relies on it to split the label; an unknown source
// gives an empty text.
QString Widget_SelChModuleInput::sourceTextFor(std::int32_t source, std::int32_t kind, std::int32_t index0,
                                               std::int32_t index1, std::uint32_t model)
{
    if (kind == ZorvanChInfo::kStIn) {
        switch (source) {
        case 0: {
            QString text = QStringLiteral("STIN");
            // Indices 0 and 1 give number 1, and 2 and 3 give number 2. On kModelQZRack the number
            // is left out, so the text has a single line.
            if (model != ZorvanProductInfo::kModelQZRack)
                text += QStringLiteral("\n%1").arg((index0 + 2) / 2);
            return text;
        }
        case 1:
            return index0 == 0 || index0 == 1 ? QStringLiteral("Playback") : QStringLiteral("USB\n33&34");
        case 2:
            return QStringLiteral("SLOT") + QStringLiteral("\n63&64");
        default:
            return QString();
        }
    }
    // One mapping is chosen for the source and then used for both indices, so the two numbers come
    // from the same kind of port. The default case returns before an empty function could be
    // called.
    std::function<std::int32_t(std::int32_t, std::int32_t)> port;
    QString text;
    switch (source) {
    case 0:
        port = [model](std::int32_t k, std::int32_t i) { return builtInInputPortOfChannelFor(model, k, i); };
        text = QStringLiteral("INPUT") + QStringLiteral("\n%1").arg(port(kind, index0) + 1);
        break;
    case 1:
        port = usbInputPortOfChannel;
        text = QStringLiteral("USB\n%1").arg(port(kind, index0) + 1);
        break;
    case 2:
        port = slotInputPortOfChannel;
        text = QStringLiteral("SLOT") + QStringLiteral("\n%1").arg(port(kind, index0) + 1);
        break;
    default:
        return QString();
    }
    // A negative second index means there is no partner. Mapped ports are counted from 0 and shown
    // from 1, so ports 4 and 5 appear as "5&6". arg() fills the lowest-numbered marker present,
    // which is why a lone %2 works.
    if (index1 >= 0)
        text += QStringLiteral("&%2").arg(port(kind, index1) + 1);
    return text;
}

bool Widget_SelChModuleInput::showsDirectOut() const { return m_chInfo.getKind() == ZorvanChInfo::kInput; }

void Widget_SelChModuleInput::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.save();
    if (showsDirectOut()) {
        // Without model data for the slot, the indicator is drawn as off.
        const bool on = modelData(kSlotDirectOut) != nullptr && intValue(kSlotDirectOut) != 0;
        (void)UIWidgets::drawPixmap(painter, QPoint(186, 69),
                                    on ? QStringLiteral(":/SelChView/Input/ind_D_out_on")
                                       : QStringLiteral(":/SelChView/Input/ind_D_out_off"));
    }
    const QString text = sourceText();
    const QStringList parts = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    // Two parts are drawn in halves of 15 pixels, starting at y 22 and 37. A text without a line
    // break, such as "Playback" or an empty one, takes the other branch and is centred in the
    // whole area.
    if (parts.size() == 2) {
        const int half = kSelInputLabelRect.height() / 2;
        const QRect upper(kSelInputLabelRect.left(), kSelInputLabelRect.top(), kSelInputLabelRect.width(), half);
        const QRect lower(kSelInputLabelRect.left(), kSelInputLabelRect.top() + half, kSelInputLabelRect.width(),
                          half);
        (void)UIWidgets::drawText(painter, upper, parts[0].simplified(), 4, Qt::white, Qt::AlignHCenter | Qt::AlignTop);
        (void)UIWidgets::drawText(painter, lower, parts[1].simplified(), 4, Qt::white, Qt::AlignHCenter | Qt::AlignTop);
    } else {
        (void)UIWidgets::drawText(painter, kSelInputLabelRect, text, 4, Qt::white, Qt::AlignCenter);
    }
    painter.restore();
}

}  // namespace ZORVAN
