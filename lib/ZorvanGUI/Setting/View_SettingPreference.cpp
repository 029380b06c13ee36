#include "View_SettingPreference.h"

#include "PreferenceTimeLogRowLooks.h"
#include "Widget_FocusableLabel.h"
#include "Widget_SettingPreference.h"

#include "gui_GUISystem.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QColor>
#include <QPainter>

namespace ZORVAN {

View_SettingPreference::View_SettingPreference(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractUserSetting(info, parent)
{
    setObjectName(QStringLiteral("View_SettingPreference"));
    // The title in the console's title font (bold, 18 pixels), as the
    // screens' titles elsewhere; the setting base's font is its smallest.
    if (UIWidgets::PALabel* title = titleLabel()) {
        (void)title->setFontId(kTitleFont);
    }
}

View_SettingPreference::~View_SettingPreference() = default;

void View_SettingPreference::selectedCell(uint32_t index)
{
    const std::int64_t selected = menuTable != nullptr ? menuTable->selectedIndex() : m_pageIndex;
    if (selected == static_cast<std::int64_t>(index) && m_pageWidget != nullptr) {
        return;
    }
    if (menuTable != nullptr) {
        (void)menuTable->setSelected(static_cast<int>(index), false);
    }
    delete m_pageWidget.data();
    auto* page = new Widget_SettingPreference(this, static_cast<int>(std::min<uint32_t>(index, 0x7FFFFFFFu)));
    page->setGeometry(PreferenceTimeLogRowLooks::preferencePageRect());
    (void)connect(page, &Widget_SettingPreference::requestWeightKeyboard, this,
                  &View_SettingPreference::openNumericKeyboard);
    page->show();
    m_pageWidget = page;
    m_pageIndex = index;
}

void View_SettingPreference::paintListBackground(UIWidgets::PAWidget& widget, QPaintEvent& event,
                                                 bool& returnConsumed)
{
    (void)event;
    (void)returnConsumed;
    QPainter painter(&widget);
    (void)UIWidgets::drawNinePatch(painter, widget.rect(), QStringLiteral(":/Setting/Preference/prf_cell"), 0, 0, 0,
                                   0);
}

void View_SettingPreference::openNumericKeyboard(Widget_FocusableLabel* pLabel)
{
    UIWidgets::IGUISystem* gui = guiSystem();
    if (pLabel == nullptr || gui == nullptr) {
        return;
    }
    QVariantMap args;
    const QString address = pLabel->slotCount() > 0 ? pLabel->parameterName(0) : QString();
    if (!address.isEmpty()) {
        args.insert(QStringLiteral("_MMSAddress"), address);
    }
    (void)gui->openView(QStringLiteral("View_KeyboardRTAOffset"), args, true);
}

Widget_PreferenceMenuCell::Widget_PreferenceMenuCell(QWidget* parent) : UIWidgets::PATableCell(parent)
{
    setObjectName(QStringLiteral("Widget_PreferenceMenuCell"));
}

Widget_PreferenceMenuCell::~Widget_PreferenceMenuCell() = default;

void Widget_PreferenceMenuCell::paintMenuTitle(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed)
{
    (void)event;
    if (auto* label = qobject_cast<UIWidgets::PALabel*>(&widget)) {
        // Only a change is set: setting a label's look repaints it.
        const std::int32_t font = isSelected() ? 13 : 12;
        const QColor colour(isSelected() ? QStringLiteral("#FFFFFF") : QStringLiteral("#808080"));
        if (label->fontId() != font) {
            (void)label->setFontId(font);
        }
        if (label->textColor() != colour) {
            (void)label->setTextColor(colour);
        }
    }
    returnConsumed = false;
}

}  // namespace ZORVAN
