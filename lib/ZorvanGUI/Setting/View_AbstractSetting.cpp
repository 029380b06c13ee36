/*
 * Builds the frame shared by the setting screens and runs its way back. The constructor makes the
 * back button and the title label from one static table; opening reads the view to return to from
 * the arguments, keeps it in m_backTarget and shows or hides the button accordingly. A release of
 * the button reaches back(), which looks up the target's layer to decide whether this screen
 * closes before the target opens. Closing drops both the connection and the target, so the next
 * opening has to supply them again.
 */
#include "View_AbstractSetting.h"

#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_ViewCourse.h"

namespace ZORVAN {

namespace {

// The back button: a push button with one face, the return picture.
const UIWidgets::ButtonStateProperty kVstLeftButton = {
    2,
    false,
    "",
    132,
    1,
    {{HVariant(std::int32_t(0)), 0, "white", nullptr, nullptr, 2, ":/Setting/Background/stt_btn_return",
      ":/Setting/Background/stt_btn_return_handled"},
     {HVariant(std::int32_t(0)), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
    0};

// The title: white on black, centred; a picture path shows the picture.
const UIWidgets::LabelProperty kVstTitle = {false, 0, "white", 132, "", HVariant(std::int32_t(0)), 1, "black"};

const ZorvanWidgetDescriptor kVstTable[] = {
    {kZwButton, View_AbstractSetting::kLeftButtonName, 0, 11, 11, 50, 54, nullptr, nullptr, nullptr, true, false,
     true, nullptr, nullptr, &kVstLeftButton, nullptr},
    {kZwLabel, View_AbstractSetting::kTitleLabelName, 0, 0, 12, 800, 38, nullptr, nullptr, nullptr, true, false,
     true, nullptr, nullptr, &kVstTitle, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

}  // namespace

View_AbstractSetting::View_AbstractSetting(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractService(info, parent)
{
    // The view takes the size of its layer; without an info, a GUI system or a usable layer it
    // keeps the size it has.
    if (info != nullptr && guiSystem() != nullptr) {
        const UIWidgets::ViewLayer* l = guiSystem()->layer(info->layerName());
        if (l != nullptr && !l->isNull()) {
            setFixedSize(l->rect().width(), l->rect().height());
        }
    }
    // Derived constructors run after this one and can replace the object name and the title set
    // here.
    setObjectName(QStringLiteral("View_AbstractSetting"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kVstTable);
    (void)setTitle(QStringLiteral("Untitled"));
    setServiceNumber(kServiceSetting);
}

View_AbstractSetting::~View_AbstractSetting() = default;

UIWidgets::PAButton* View_AbstractSetting::leftButton() const
{
    return findChild<UIWidgets::PAButton*>(QLatin1String(kLeftButtonName));
}

UIWidgets::PALabel* View_AbstractSetting::titleLabel() const
{
    return findChild<UIWidgets::PALabel*>(QLatin1String(kTitleLabelName));
}

HResult View_AbstractSetting::setTitle(const QString& title)
{
    UIWidgets::PALabel* label = titleLabel();
    if (label == nullptr) {
        return 0;
    }
    if (title.isEmpty()) {
        label->hide();
    } else {
        (void)label->setText(title);
    }
    return 0;
}

HResult View_AbstractSetting::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractService::onOpen(rect, args);
    UIWidgets::PAButton* button = leftButton();
    if (button == nullptr) {
        return 0;
    }
    // A missing argument converts to an empty string, so it hides the button just as an empty name
    // does.
    const QString target = args.value(QStringLiteral("_LeftButton")).toString();
    // The unique connection keeps a second opening without a close from making one release call
    // back() twice.
    if (!target.isEmpty()) {
        (void)connect(button, &UIWidgets::PAButton::released, this, &View_AbstractSetting::back,
                      Qt::UniqueConnection);
        m_backTarget = target;
        button->show();
    } else {
        button->hide();
    }
    return result;
}

HResult View_AbstractSetting::onRefresh()
{
    (void)View_AbstractService::onRefresh();
    // Widgets that a derived class creates later are stacked above the button, so a refresh lifts
    // it to the top again.
    if (UIWidgets::PAButton* button = leftButton()) {
        button->raise();
    }
    return 0;
}

HResult View_AbstractSetting::onClose()
{
    (void)View_AbstractService::onClose();
    // Without arguments disconnect() removes every receiver of the button's signals, not just
    // back(); onOpen connects back() again.
    if (UIWidgets::PAButton* button = leftButton()) {
        (void)button->disconnect();
    }
    m_backTarget.clear();
    return 0;
}

void View_AbstractSetting::back(UIWidgets::PAButton* /*pButton*/)
{
    UIWidgets::IGUISystem* gui = guiSystem();
    if (gui == nullptr) {
        return;
    }
    // Copied: closing this screen's layer empties m_backTarget.
    const QString target = m_backTarget;
    // An unknown target has no layer, so the name stays empty, differs from "LayerService" and
    // this screen closes.
    const UIWidgets::ViewLayer* layer = gui->layerOfView(target);
    const QString layerName = layer != nullptr ? layer->name() : QString();
    if (layerName != QLatin1String("LayerService")) {
        (void)closeSelf();
    }
    if (!target.isEmpty()) {
        (void)gui->openView(target, QVariantMap(), true);
    }
}

View_AbstractUserSetting::View_AbstractUserSetting(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractSetting(info, parent)
{
}

View_AbstractUserSetting::~View_AbstractUserSetting() = default;

}  // namespace ZORVAN
