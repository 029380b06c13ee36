/*
 * Builds a screen of up to eight input channel columns side by side and two group bypass buttons,
 * and paints the panel and captions around them. The constructor creates the widgets once; after
 * that a refresh is passed on to the columns, and a weight label's request for a keyboard arrives
 * by signal in openKeyboard. The weight labels and the columns are appended to two lists in the
 * same step, so one index finds both. The bypass buttons come from a descriptor table, but their
 * faces are painted by a slot of this view.
 */
#include "View_ServiceAutoMixer.h"

#include "Widget_AutoMixerChBase.h"

#include "Widget_FocusableLabel.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanChInfo.h"
#include "gui_GUISystem.h"
#include "gui_PAButton.h"
#include "gui_Painting.h"
#include "gui_ViewCourse.h"

#include <QPainter>

#include <new>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;

HVariant samInt(std::int32_t v) { return HVariant(v); }

// paintGroupButton draws the button's face with its own images and repeats these two text colours,
// so a colour changed here has to be changed there too.
const ButtonStateProperty kSamBypassA = {0, true, "a", 132, 2,
    {{samInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_on_handled"},
     {samInt(1), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}}, 0};
const ButtonStateProperty kSamBypassB = {0, true, "b", 132, 2,
    {{samInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_on_handled"},
     {samInt(1), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}}, 0};

#define SAM_AT(a) a, nullptr, nullptr

// The kZwEnd row ends the table, so new rows go before it. The constructor looks the two buttons
// up by these names to hook up their painting; a name changed in one place alone leaves the button
// without its small face.
const ZorvanWidgetDescriptor kSamTable[] = {
    {kZwButton, "ButtonGroupBypassA", 0, 736, 158, 52, 52, SAM_AT("/Setup/Automixer:0/Master:0/Bypass:0"), true,
     false, false, nullptr, nullptr, &kSamBypassA, nullptr},
    {kZwButton, "ButtonGroupBypassB", 0, 736, 258, 52, 52, SAM_AT("/Setup/Automixer:0/Master:1/Bypass:0"), true,
     false, false, nullptr, nullptr, &kSamBypassB, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

// The four numbers are corner points, not a size, and both corners belong to the rectangle: left
// 25 and right 84 make 60 pixels.
struct SamCaption {
    const char* text;
    int left, top, right, bottom;
    int flags;
    int lineSpacing;
};

const SamCaption kSamCaptions[] = {
    {"Level", 25, 108, 84, 127, 130, -1},          {"Automix\nGain", 25, 140, 84, 199, 130, 14},
    {"Weight", 25, 275, 84, 294, 130, -1},         {"Group", 25, 320, 84, 339, 130, -1},
    {"Group\nBypass", 742, 133, 801, 192, 129, 14}, {"Group\nBypass", 742, 233, 801, 292, 129, 14},
};

}  // namespace

const ZorvanWidgetDescriptor* View_ServiceAutoMixer::viewTable() { return kSamTable; }

View_ServiceAutoMixer::View_ServiceAutoMixer(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractService(info, parent)
{
    // This size holds when there is no view info, no such layer or a layer with an empty
    // rectangle.
    QSize size(800, 434);
    if (info != nullptr) {
        UIWidgets::ViewLayer* layer = guiSystem()->layer(info->layerName());
        if (layer != nullptr && !layer->rect().isEmpty()) {
            size = layer->rect().size();
        }
    }
    setFixedSize(size);
    setObjectName(QStringLiteral("View_ServiceAutoMixer"));
    setServiceNumber(kServiceNone);

    // Top left corner of the first column. It moves on by the column's width plus a gap of 2
    // pixels, and just when a column was really made, so a failed allocation leaves no hole in the
    // row.
    QPoint position(94, 76);
    ZorvanChInfo channel(ZorvanChInfo::kInput, 0);
    for (int i = 0; i < kColumns; ++i) {
        // The channel, not the loop counter, decides what a column shows; it advances at the end
        // of each pass, and a channel that is not one of the first eight inputs gets no column.
        if (channel.isValid() && channel.getKind() == ZorvanChInfo::kInput && channel.getIndex() >= 0 &&
            channel.getIndex() < kColumns) {
            auto* column = new (std::nothrow) Widget_AutoMixerChBase(this, channel);
            if (column != nullptr) {
                column->move(position);
                position.rx() += column->width() + 2;
                (void)connect(column, &Widget_AutoMixerChBase::requestWeightKeyboard, this,
                              &View_ServiceAutoMixer::openKeyboard);
                // A column without a label adds a null here, which keeps the indices of both lists
                // in step; focusFirstWidget checks for it.
                m_weightLabels.append(column->findChild<Widget_FocusableLabel*>());
                m_columns.append(column);
            }
        }
        (void)channel.moveNext();
    }

    ZorvanWidgetFactory factory;
    (void)factory.create(this, viewTable());
    for (const char* name : {"ButtonGroupBypassA", "ButtonGroupBypassB"}) {
        // Works only after the factory has run, because the buttons are its products. The search
        // is limited to direct children, so a widget of the same name inside a column cannot be
        // taken by mistake.
        auto* button = findChild<UIWidgets::PAButton*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
        if (button != nullptr) {
            (void)connect(button, &UIWidgets::PAWidget::delegatePaintEvent, this,
                          &View_ServiceAutoMixer::paintGroupButton);
        }
    }
}

View_ServiceAutoMixer::~View_ServiceAutoMixer() = default;

Widget_AutoMixerChBase* View_ServiceAutoMixer::column(int index) const
{
    return index >= 0 && index < m_columns.size() ? m_columns.at(index) : nullptr;
}

HResult View_ServiceAutoMixer::title(QString& out) const
{
    out = QStringLiteral("AUTOMIXER");
    return 0;
}

HResult View_ServiceAutoMixer::onRefresh()
{
    for (Widget_AutoMixerChBase* column : findChildren<Widget_AutoMixerChBase*>()) {
        (void)column->refresh();
    }
    return 0;
}

HResult View_ServiceAutoMixer::focusFirstWidget()
{
    if (!isCurrentView()) {
        return 0x80000000u;
    }
    // Column 0 is the fallback: it stays when the selected channel cannot be read or is not one of
    // the first eight inputs. Input index 4 gives the fifth column, while a selected mix leaves 0.
    int index = 0;
    HVariant code;
    if (!hlib_failed(valueOf(code, QLatin1String(kSelectedChannelAddress))) && code.isValid()) {
        const ZorvanChInfo selected(static_cast<std::uint32_t>(code.toInt()));
        if (selected.isValid() && selected.getKind() == ZorvanChInfo::kInput && selected.getIndex() >= 0 &&
            selected.getIndex() < kColumns) {
            index = selected.getIndex();
        }
    }
    if (index < m_weightLabels.size() && m_weightLabels.at(index) != nullptr) {
        m_weightLabels.at(index)->setFocus(Qt::OtherFocusReason);
    }
    return 0;
}

// The requested widget is ignored; focus goes to the weight that focusFirstWidget chooses.
HResult View_ServiceAutoMixer::setFocusTo(QWidget* /*widget*/) { return focusFirstWidget(); }

HResult View_ServiceAutoMixer::openKeyboard(Widget_FocusableLabel* label)
{
    if (label == nullptr) {
        return 0;
    }
    QVariantMap args;
    ModelFramework::IModelData* weight = label->modelData(0);
    // A label with no bound weight still opens the keyboard, but without the "_MMSAddress"
    // argument.
    if (weight != nullptr && weight->getAddress() != nullptr) {
        args.insert(QStringLiteral("_MMSAddress"), QString::fromUtf8(weight->getAddress()));
    }
    (void)guiSystem()->openView(QStringLiteral("View_KeyboardAutoMixerWeight"), args, true);
    return 0;
}

QRect View_ServiceAutoMixer::groupButtonFaceRect(const QSize& size)
{
    // Centres a face of 44 x 34 pixels; 43 and 33 are the distances between its corner points. A
    // 52 x 52 button gives left (52 - 1 - 43) / 2 = 4 and top (52 - 1 - 33) / 2 = 9, so the face
    // runs from (4, 9) to (47, 42).
    const int left = (size.width() - 1 - 43) / 2;
    const int top = (size.height() - 1 - 33) / 2;
    return QRect(QPoint(left, top), QPoint(left + 43, top + 33));
}

void View_ServiceAutoMixer::paintGroupButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& handled)
{
    // For a widget that is not a button, handled is cleared and nothing is drawn. On the drawing
    // path handled keeps the value the caller gave it.
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        handled = false;
        return;
    }
    const bool on = button->state() != 0;
    const QString image = QLatin1String(on ? (button->isHandled() ? ":/Common/Button/bt_small_on_handled"
                                                                  : ":/Common/Button/bt_small_on")
                                           : (button->isHandled() ? ":/Common/Button/bt_small_off_handled"
                                                                  : ":/Common/Button/bt_small_off"));
    QPainter painter(button);
    const QRect face = groupButtonFaceRect(button->size());
    (void)UIWidgets::drawNinePatch(painter, face, image, 25, 25, 25, 25);
    (void)UIWidgets::drawText(painter, face, button->text(), 13,
                              QColor(QLatin1String(on ? "#181818" : "#dadada")), 132);
}

void View_ServiceAutoMixer::paintEvent(QPaintEvent* event)
{
    // The base paints first, as its background would otherwise cover what is drawn below.
    View_AbstractService::paintEvent(event);
    QPainter painter(this);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 12), QStringLiteral(":/Service/AutoMixer/automixer_ttl"));
    // Smoothing is on just for the round corners of the black panel, which lies behind the columns
    // that start at (94, 76).
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(90, 66, 646, 353), 15, 15, Qt::AbsoluteSize);
    painter.setRenderHint(QPainter::Antialiasing, false);
    (void)UIWidgets::drawPixmap(painter, QPoint(22, 22), QStringLiteral(":/Service/AutoMixer/automixer_logo"));
    for (const SamCaption& c : kSamCaptions) {
        (void)UIWidgets::drawText(painter, QRect(QPoint(c.left, c.top), QPoint(c.right, c.bottom)),
                                  QLatin1String(c.text), 2, QColor(QStringLiteral("#b4b4b4")), c.flags,
                                  c.lineSpacing);
    }
}

}  // namespace ZORVAN
