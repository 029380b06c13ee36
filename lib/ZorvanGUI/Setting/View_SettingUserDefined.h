#pragma once

#include "View_AbstractSetting.h"

#include "UserDefined/ZorvanUserDefinedStore.h"

#include <QString>

#include <cstdint>

class QMouseEvent;
class QPaintEvent;

namespace UIWidgets {
class PAButton;
class PALabel;
}

namespace ZORVAN {

// The user-defined controls screen ("View_SettingUserDefined",
// "LayerService"): what each of the six keys, four knobs and the foot
// switch of the selected bank is assigned, on three pages chosen by the tabs
// "Keys", "Knobs" and "Foot Switch" (the page lives in
// "/ConsoleStatus/GUI:0/View_SettingUserDefined:0/Tab:0/Page:0"; "_TabPage"
// chooses it when the screen opens). Each control's panel shows its
// function and two parameter lines, read from the memory whenever the panel
// paints (an assignment the tables do not know reads "No Assign" over two
// empty lines); touching any part of a panel touches its setup button, whose
// release opens the control's function picker when the current user may
// change the user-defined controls. The screen never writes an assignment.
// Making it builds the channel lists of the pickers for the current model;
// destroying it frees them. Qt main thread only.
class View_SettingUserDefined : public View_AbstractUserSetting {
    Q_OBJECT
public:
    static constexpr std::uint32_t kUserDefinedFunction = 20;
    static constexpr std::int32_t kNoPage = 255;
    // Tags of the page containers and of the first widgets of each kind.
    static constexpr std::uint32_t kKeyPageTag = 2;
    static constexpr std::uint32_t kKnobPageTag = 3;
    static constexpr std::uint32_t kFootPageTag = 4;

    View_SettingUserDefined(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingUserDefined() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult title(QString& out) const override;
    HResult saveState(QVariantMap& args) const override;
    HResult focusFirstWidget() override;

    // Connects the page widgets to the handlers below; 0.
    HResult connectControls();
    // Writes "_TabPage" (as an unsigned number) to the page parameter: 0
    // without the argument, 0x80000000 when it is no number or the page
    // parameter is not bound.
    HResult applyTabPageArgument(const QVariantMap& args);
    // Shows the page of the page parameter (none for a value outside 0 to
    // 2); 0x80000000 when the parameter cannot be read.
    HResult updatePage();
    // The integer of a parameter slot, 0 when unbound.
    std::int32_t readSlotValue(std::uint32_t slot) const;

    // The page shown (kNoPage before the first update).
    std::int32_t page() const { return m_page; }
    UIWidgets::PAWidget* pageWidget(std::uint32_t tag) const;
    // A widget of a page by its tag, or null.
    UIWidgets::PAWidget* widgetByTag(std::uint32_t tag) const;
    UIWidgets::PALabel* lineByTag(std::uint32_t tag) const;

public Q_SLOTS:
    void mouseEventKeyLabel(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& handled);
    void mouseEventKnobLabel(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& handled);
    void mouseEventFootSwLabel(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& handled);
    void paintEventKeyTitle(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void paintEventFootSwTitle(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void paintEventKnobTitle(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void releaseButtonSetup(UIWidgets::PAButton* button);

private:
    // Fills the three lines of one control from its stored texts.
    void showAssignment(UserDefinedControl control, UserDefinedAssignmentReader& reader, std::uint32_t bankSlot,
                        int index, std::uint32_t functionTag, std::uint32_t parameter1Tag,
                        std::uint32_t parameter2Tag);
    void forwardTouch(QMouseEvent& event, std::uint32_t buttonTag);

    std::int32_t m_page = kNoPage;
    UIWidgets::PAWidget* m_pages[3] = {nullptr, nullptr, nullptr};
    UserDefinedAssignmentReader m_keyReader{UserDefinedControl::Key};
    UserDefinedAssignmentReader m_knobReader{UserDefinedControl::Knob};
    UserDefinedAssignmentReader m_footSwitchReader{UserDefinedControl::FootSwitch};
};

}  // namespace ZORVAN
