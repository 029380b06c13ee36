#pragma once

#include "View_AbstractSetting.h"

#include "gui_PATable.h"

#include <QPointer>

#include <cstdint>

// The preference screen, present as its slot handlers and the handler of
// its menu cell: the editor builds and registers no preference screen. The
// owner that lays the screen out sets menuTable (the page menu, one
// Widget_PreferenceMenuCell per page) and routes the cells to selectedCell;
// the page widget is made by selectedCell. Qt main thread only.
namespace ZORVAN {

class Widget_FocusableLabel;
class Widget_SettingPreference;

class View_SettingPreference : public View_AbstractUserSetting {
    Q_OBJECT
public:
    View_SettingPreference(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingPreference() override;

    // The page widget shown; null before the first selection.
    Widget_SettingPreference* pageWidget() const { return m_pageWidget; }

    // The page menu; null when the screen has none (then the page shown
    // stands for the selection).
    UIWidgets::PATable* menuTable = nullptr;

public Q_SLOTS:
    // A page index other than the selected one replaces the page widget.
    void selectedCell(uint32_t index);
    void paintListBackground(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    // Opens "View_KeyboardRTAOffset" (posted) on the label's first address.
    void openNumericKeyboard(ZORVAN::Widget_FocusableLabel* pLabel);

private:
    QPointer<Widget_SettingPreference> m_pageWidget;
    std::int64_t m_pageIndex = -1;
};

// A cell of the page menu: reports presses and releases with its index and
// shows its title white in font 13 while selected, grey in font 12 else.
class Widget_PreferenceMenuCell : public UIWidgets::PATableCell {
    Q_OBJECT
public:
    explicit Widget_PreferenceMenuCell(QWidget* parent = nullptr);
    ~Widget_PreferenceMenuCell() override;

Q_SIGNALS:
    void pressed(uint32_t index);
    void released(uint32_t index);

public Q_SLOTS:
    void paintMenuTitle(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
};

}  // namespace ZORVAN
