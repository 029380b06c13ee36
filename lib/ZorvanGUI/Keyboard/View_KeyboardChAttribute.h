#pragma once

#include "View_AbstractIncoming.h"

#include "Widget_PopupMenu.h"
#include "ZorvanChInfo.h"

#include <QHash>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <vector>

class QPaintEvent;

namespace UIWidgets {
class PABase;
class PAButton;
class PAScrollArea;
}  // namespace UIWidgets

// "View_KeyboardChAttribute" of "LayerIncoming": the selected channel's
// name (at most eight characters), icon, colour and category on one screen.
// A top strip shows the channel's name plate between two step buttons
// (which never land on a monitor channel), the name box and the icon and
// colour mode buttons; below it the icon panel (category pull-down, the 56
// channel icons by category, five sample names), the colour panel (nine
// colours) or the full keyboard for the name. Every change is written at
// once; Close only closes. Typed names and sample names both need the
// right to operate the channel (permission group 0): refused, nothing is
// written and "WMID_PERMISSION_DENIED" shows. The keyboard follows the
// selected channel and closes when that becomes a monitor channel or none.
// Qt main thread only.
namespace ZORVAN {

class Widget_ChNamePlate;
class Widget_LineEdit;
class Widget_PopupMenu;
class Widget_ScrollBar;
class Widget_SoftKeyboard;

// One channel icon of the attribute keyboard: the name written to the icon
// parameter and the icon picture's name, the caption under it, its
// category group and up to five sample names (null: none).
struct ChAttributeIcon {
    const char* name;
    const char* caption;
    int group;
    const char* samples[5];
};

// The 56 icons in list order (groups 0 to 10), and their number.
const ChAttributeIcon* chAttributeIcons(int* count);
// The icon of that name, or null.
const ChAttributeIcon* chAttributeIconByName(const QString& name);
// The icon's picture (large 48 or normal 32 pixels) recoloured
// (getChannelIconPixmap); a null pixmap for a name that is not in the table
// or a picture that does not load.
QPixmap chAttributeIconPixmap(const QString& name, bool large, const QColor& colour);

// Paints a channel step button (back or forward): its picture over the
// whole button, the pressed one while handled, and an arrow on it. Shared
// by the attribute and mute group name keyboards.
void paintChannelStepButton(UIWidgets::PAButton& button, bool forward);

class View_KeyboardChAttribute : public View_AbstractIncoming {
    Q_OBJECT
public:
    enum Mode : int { kModeIcon = 0, kModeColour = 1, kModeName = 2, kModeNone = 255 };
    static constexpr std::uint32_t kSlotSelected = 0;
    static constexpr std::uint32_t kSlotCategory = 1;
    static constexpr std::uint32_t kSlotName = 2;
    static constexpr std::uint32_t kSlotColour = 3;
    static constexpr std::uint32_t kSlotIcon = 4;
    static constexpr std::uint32_t kSlotUser = 5;
    static constexpr int kTagDec = 102;
    static constexpr int kTagInc = 103;
    static constexpr int kTagModeIcon = 104;
    static constexpr int kTagModeColour = 105;
    static constexpr int kTagFirstIcon = 1000;
    static constexpr int kMaxNameLength = 8;
    static constexpr int kIconRow = 105;

    struct Category {
        const char* name;
        int group;
    };

    View_KeyboardChAttribute(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_KeyboardChAttribute() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult focusFirstWidget() override;
    HResult setFocusTo(QWidget* widget) override;
    HResult onDone() override;

    HResult setMode(int mode, bool initial);
    // The selected channel taken over: 0x80000000 (nothing changed) for no
    // channel or a monitor channel.
    HResult updateChannel();
    HResult updateName();
    HResult refreshSampleNames();
    HResult refreshCategoryButton(bool scroll);
    HResult scrollToCurrentIcon();
    // The categories of a channel's kind.
    static std::vector<Category> categoriesOf(const ZorvanChInfo& channel);
    // Steps from the channel (forward or back), over monitor channels.
    static ZorvanChInfo stepChannel(const ZorvanChInfo& from, bool forward);

    int mode() const { return m_mode; }
    const ZorvanChInfo& channel() const { return m_channel; }
    Widget_LineEdit* nameEdit() const { return m_nameEdit; }
    Widget_SoftKeyboard* keyboard() const { return m_keyboard; }
    UIWidgets::PAButton* categoryButton() const { return m_categoryButton; }
    UIWidgets::PAButton* sampleButton(int index) const;
    UIWidgets::PAButton* colourButton(const QString& colour) const;
    UIWidgets::PAButton* iconButton(const QString& icon) const;
    UIWidgets::PAButton* stepButton(bool forward) const { return forward ? m_incButton : m_decButton; }
    UIWidgets::PAButton* modeButton(int mode) const { return mode == kModeIcon ? m_iconModeButton : m_colourModeButton; }
    UIWidgets::PAScrollArea* iconScroll() const { return m_iconScroll; }
    Widget_PopupMenu* categoryPopup() const { return m_categoryPopup.data(); }
    Widget_ChNamePlate* namePlate() const { return m_namePlate; }
    // The vertical offset of a category group's first icon row; -1 when none.
    int rowOfCategory(int group) const { return m_rowOfCategory.value(group, -1); }
    int iconCount() const { return static_cast<int>(m_icons.size()); }

public Q_SLOTS:
    void pressedIconButton(UIWidgets::PAButton* button);
    void releasedIconButton(UIWidgets::PAButton* button);
    void releasedColourButton(UIWidgets::PAButton* button);
    void releasedChIncDecButton(UIWidgets::PAButton* button);
    void releasedModeButton(UIWidgets::PAButton* button);
    void releaseButtonPopupCategory(UIWidgets::PAButton* button);
    void selectPopupMenuCategory(int32_t index);
    void releasedLineEdit(ZORVAN::Widget_LineEdit* lineEdit);
    void releaseButtonSampleName(UIWidgets::PAButton* button);
    void paintPanelBlack(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void paintColorViewEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void paintChInDecButtonEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void paintSelColorButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void paintSelIconButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void paintIconButtons(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void paintColourButtons(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void textChangedEvent(const QString& text);
    void shiftStateChanged(bool on);

protected:
    bool event(QEvent* event) override;

private:
    struct IconRecord {
        const ChAttributeIcon* icon = nullptr;
        UIWidgets::PAButton* button = nullptr;
        // Made when first painted (the icon panel opens hidden).
        bool pictured = false;
        QPixmap largeOff;
        QPixmap largeOn;
        QPixmap normalOn;   // "#1c1c1c", on the lit mode button
        QPixmap normalOff;  // "#dadada"
    };
    // The icon's record with its recoloured pictures made.
    const IconRecord& picturedIcon(int index);
    void buildTopStrip();
    void buildIconPanel();
    void buildColourPanel();
    QString slotText(std::uint32_t slot) const;
    HResult writeText(std::uint32_t slot, const QByteArray& bytes);
    bool mayRename();
    QWidget* panelOf(int mode) const;

    ZorvanChInfo m_channel;
    int m_mode = kModeNone;
    bool m_updatingName = false;
    UIWidgets::PABase* m_top = nullptr;
    UIWidgets::PABase* m_iconPanel = nullptr;
    UIWidgets::PABase* m_colourPanel = nullptr;
    UIWidgets::PABase* m_iconContents = nullptr;
    Widget_ChNamePlate* m_namePlate = nullptr;
    UIWidgets::PAButton* m_decButton = nullptr;
    UIWidgets::PAButton* m_incButton = nullptr;
    UIWidgets::PAButton* m_iconModeButton = nullptr;
    UIWidgets::PAButton* m_colourModeButton = nullptr;
    UIWidgets::PAButton* m_categoryButton = nullptr;
    UIWidgets::PAButton* m_sampleButtons[5] = {};
    std::vector<UIWidgets::PAButton*> m_colourButtons;
    UIWidgets::PAScrollArea* m_iconScroll = nullptr;
    Widget_ScrollBar* m_iconScrollBar = nullptr;
    Widget_LineEdit* m_nameEdit = nullptr;
    Widget_SoftKeyboard* m_keyboard = nullptr;
    QPointer<Widget_PopupMenu> m_categoryPopup;
    std::vector<IconRecord> m_icons;
    QHash<QString, int> m_iconByName;
    QMap<int, int> m_rowOfCategory;
};

}  // namespace ZORVAN
