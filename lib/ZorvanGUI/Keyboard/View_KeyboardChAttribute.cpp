/*
 * Edits the category, name, colour and icon of the selected channel. The icon list, the colour
 * buttons and the soft keyboard share the area under the top strip, and setMode shows one of them
 * at a time. A press writes its text to a slot; the change then comes back through
 * modelValueChangedEvent, which updates or repaints the widgets that show it. m_channel is the
 * state they share: updateChannel sets it from the selected-channel slot and then binds the
 * "#SEL_CH" slots anew, so it has to run before those slots are read for a new channel.
 */
#include "View_KeyboardChAttribute.h"

#include "Keyboard/View_AbstractKeyboardNumeric.h"
#include "Keyboard/Widget_LineEdit.h"
#include "Keyboard/Widget_SoftKeyboard.h"
#include "Widget_ChNamePlate.h"
#include "Widget_PopupMenu.h"
#include "Widget_ScrollBar.h"

#include "ZorvanIcons.h"
#include "ZorvanUserLevel.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PAScrollArea.h"
#include "gui_Painting.h"
#include "wmsg_WarningManager.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

namespace ZORVAN {

namespace {

constexpr int kKcaPermissionGroup = 0;
constexpr const char* kKcaLayer = "LayerIncoming";
// Serves as object name and also as the name by which the view is closed and refreshed, so it must
// match the name the view is opened by.
constexpr const char* kKcaView = "View_KeyboardChAttribute";

// One colour button. The name is what goes into the channel's Color parameter, while the two
// picture words may differ from it: "SkyBlue" is stored, but its face is
// ":/ChView/Attribute/chcolor_bt_cyan".
struct KcaColour {
    const char* name;
    const char* button;  // ":/ChView/Attribute/chcolor_bt_" + this
    const char* icon;    // ":/ChView/Attribute/chcolor_bt_icon_" + this
    int tag;
    int x;
    int y;
};
// In the order of the buttons on screen.
const KcaColour kKcaColours[] = {
    {"Purple", "purple", "purple", 305, 78, 69},  {"Pink", "pink", "pink", 304, 216, 69},
    {"Red", "red", "red", 306, 354, 69},          {"Orange", "orange", "orange", 303, 492, 69},
    {"Yellow", "yellow", "yellow", 308, 630, 69}, {"Blue", "blue", "blue", 301, 147, 136},
    {"SkyBlue", "cyan", "cyan", 307, 285, 136},   {"Green", "green", "green", 302, 423, 136},
    {"", "off", "off", 309, 561, 136},
};

// The number is the icon group that a category scrolls to, so it must agree with the groups of the
// icon table: choosing "Drums" looks up the first row of group 2. The pop-up reports a choice by
// its position in the list, and the first entry stands in for a stored text that is not listed.
const View_KeyboardChAttribute::Category kKcaInputCategories[] = {
    {"----", 0}, {"Vocal", 1}, {"Drums", 2}, {"Guitars", 3}, {"Keys", 4},
    {"Horns", 5}, {"Strings", 6}, {"Spoken", 7}, {"Others", 10}};
// An FX return has this single choice, so refreshCategoryButton disables the button for it.
const View_KeyboardChAttribute::Category kKcaFxCategories[] = {{"FX RTN", 8}};
const View_KeyboardChAttribute::Category kKcaOutputCategories[] = {{"----", 0}, {"Output", 9}, {"Others", 10}};

// Makes a button that its parent owns, with rect in the parent's coordinates. For icon cells the
// object name is more than a label: releasedIconButton writes it to the memory and
// paintIconButtons looks the pictures up by it.
UIWidgets::PAButton* kcaButton(QWidget* parent, const QString& name, int tag, const QRect& rect, std::uint32_t type)
{
    auto* b = new UIWidgets::PAButton(parent, type);
    b->setObjectName(name);
    b->setTag(static_cast<std::uint32_t>(tag));
    b->setGeometry(rect);
    (void)b->setStateLinked(false);
    (void)b->setOpaque(false);
    b->setClickable(true);
    return b;
}

UIWidgets::PALabel* kcaLabel(QWidget* parent, const QString& name, const QString& text, const QRect& rect)
{
    auto* l = new UIWidgets::PALabel(parent);
    l->setObjectName(name);
    l->setGeometry(rect);
    (void)l->setFontId(6);
    (void)l->setTextColor(QColor(QStringLiteral("#b4b4b4")));
    (void)l->setAlignment(0x84);
    (void)l->setText(text);
    (void)l->setBackground(HVariant(std::int32_t(0)), 0, nullptr);
    return l;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

View_KeyboardChAttribute::View_KeyboardChAttribute(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractIncoming(info, parent)
{
    setObjectName(QLatin1String(kKcaView));
    installEventFilter(this);
    (void)setTitle(QStringLiteral(":/ChView/Attribute/stt_ttl_chname_title"));
    (void)setButtonMode(kCloseOnly);
    (void)setParameterName(QLatin1String("/ConsoleSetup/Common:0/SelectedCH:0"), kSlotSelected, true);
    (void)setParameterName(QLatin1String("#SEL_CH/Label:0/Category:0"), kSlotCategory, true);
    (void)setParameterName(QLatin1String("#SEL_CH/Label:0/Name:0"), kSlotName, true);
    (void)setParameterName(QLatin1String("#SEL_CH/Label:0/Color:0"), kSlotColour, true);
    (void)setParameterName(QLatin1String("#SEL_CH/Label:0/Icon:0"), kSlotIcon, true);
    (void)setParameterName(QLatin1String("/StaticSetup/UserAccount:0/CurrentUserIndex:0"), kSlotUser, true);
    // The icon and colour panels, and the keyboard below, are made hidden; the setMode call in
    // onOpen shows the first one.
    buildTopStrip();
    buildIconPanel();
    buildColourPanel();
    m_keyboard = new Widget_SoftKeyboard(this, Widget_SoftKeyboard::kFullKeyboard);
    // The keyboard starts at y 178 like the other two panels, directly below the top strip.
    m_keyboard->move(0, 178);
    (void)m_keyboard->setKeyEnabled(Qt::Key_Enter, false);
    m_keyboard->hide();
    (void)connect(m_keyboard, qOverload<bool>(&Widget_SoftKeyboard::shiftStateChanged), this,
                  &View_KeyboardChAttribute::shiftStateChanged);
}

// The pop-up goes before the view's own members do. Deleting a null pointer does nothing, so no
// test is needed when none is open.
View_KeyboardChAttribute::~View_KeyboardChAttribute() { delete m_categoryPopup.data(); }

void View_KeyboardChAttribute::buildTopStrip()
{
    m_top = new UIWidgets::PABase(this);
    m_top->setObjectName(QStringLiteral("BASE_TOP"));
    m_top->setTag(100);
    // The strip's height of 178 is also the y at which both panels and the keyboard are placed; a
    // change here has to be made there too.
    m_top->setGeometry(0, 0, width(), 178);
    auto* base = new UIWidgets::PABase(m_top);
    base->setObjectName(QStringLiteral("attribute_base"));
    base->setGeometry(0, 2, 800, 178);
    (void)base->setBackground(HVariant(std::int32_t(0)), 2, ":/ChView/Attribute/chname_common_area_bg");
    m_namePlate = new Widget_ChNamePlate(m_top, m_channel, Widget_ChNamePlate::kNormal, 0, false, false,
                                         ":/Common/ChNamePlate/cnp_normal", 0);
    m_namePlate->setObjectName(QStringLiteral("attribute_chnameplate"));
    m_namePlate->setTag(101);
    m_namePlate->setGeometry(355, 57, 88, 78);
    m_namePlate->setClickable(false);
    // The step buttons overlap the name plate and lie above it because they are made later. Their
    // visible face is drawn low: it starts at 105 + 33 = 138, below the plate's end at 57 + 78 =
    // 135.
    m_decButton = kcaButton(m_top, QStringLiteral("attribute_ch_dec"), kTagDec, QRect(318, 105, 75, 75), 2);
    m_incButton = kcaButton(m_top, QStringLiteral("attribute_ch_inc"), kTagInc, QRect(408, 105, 75, 75), 2);
    for (UIWidgets::PAButton* b : {m_decButton, m_incButton}) {
        (void)connect(b, &UIWidgets::PAButton::released, this, &View_KeyboardChAttribute::releasedChIncDecButton);
        (void)connect(b, &UIWidgets::PAWidget::delegatePaintEvent, this,
                      &View_KeyboardChAttribute::paintChInDecButtonEvent);
    }
    m_iconModeButton =
        kcaButton(m_top, QStringLiteral("attribute_button_sel_icon"), kTagModeIcon, QRect(562, 50, 58, 62), 2);
    m_colourModeButton =
        kcaButton(m_top, QStringLiteral("attribute_button_sel_color"), kTagModeColour, QRect(640, 96, 58, 62), 2);
    (void)connect(m_iconModeButton, &UIWidgets::PAWidget::delegatePaintEvent, this,
                  &View_KeyboardChAttribute::paintSelIconButton);
    (void)connect(m_colourModeButton, &UIWidgets::PAWidget::delegatePaintEvent, this,
                  &View_KeyboardChAttribute::paintSelColorButton);
    for (UIWidgets::PAButton* b : {m_iconModeButton, m_colourModeButton}) {
        b->setFocusPolicy(Qt::StrongFocus);
        (void)connect(b, &UIWidgets::PAButton::released, this, &View_KeyboardChAttribute::releasedModeButton);
    }
    // The box is a child of the view and not of the strip, so lowering the strip leaves it on top.
    // It reports each change of its text, whether typed or set by updateName, and textChangedEvent
    // tells the two apart by m_updatingName.
    m_nameEdit = new Widget_LineEdit(this, QRect(30, 85, 200, 48), 13, true);
    m_nameEdit->setObjectName(QStringLiteral("attribute_name"));
    (void)m_nameEdit->setMaxLength(kMaxNameLength);
    (void)connect(m_nameEdit, &Widget_LineEdit::released, this, &View_KeyboardChAttribute::releasedLineEdit);
    (void)connect(m_nameEdit, &Widget_LineEdit::textChanged, this, &View_KeyboardChAttribute::textChangedEvent);
    // The strip's ground lies under the keyboard's title and keys.
    m_top->lower();
}

// Builds the category button, the five sample-name buttons and the scrolled table of icons. Each
// icon cell gets a record in m_icons, its index in m_iconByName, and the first cell of a group
// also enters the group's position in m_rowOfCategory.
void View_KeyboardChAttribute::buildIconPanel()
{
    m_iconPanel = new UIWidgets::PABase(this);
    m_iconPanel->setObjectName(QStringLiteral("BASE_ICON"));
    m_iconPanel->setTag(200);
    m_iconPanel->setGeometry(0, 178, 800, 257);
    (void)connect(m_iconPanel, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_KeyboardChAttribute::paintPanelBlack);
    m_iconPanel->hide();

    (void)kcaLabel(m_iconPanel, QStringLiteral("attribute_label_category"), QStringLiteral("Category"),
                   QRect(13, 5, 106, 24));
    (void)kcaLabel(m_iconPanel, QStringLiteral("attribute_label_samplename"), QStringLiteral("Sample Name"),
                   QRect(5, 219, 106, 26));
    m_categoryButton =
        kcaButton(m_iconPanel, QStringLiteral("attribute_button_category"), 201, QRect(5, 27, 123, 42), 2);
    (void)m_categoryButton->addState(HVariant(std::int32_t(0)), 12, "#dadada", nullptr, nullptr, 3,
                                     ":/Common/PullDown/pulldown_bt", ":/Common/PullDown/pulldown_bt_handled");
    m_categoryButton->setTextFlags(0x84);
    (void)connect(m_categoryButton, &UIWidgets::PAButton::released, this,
                  &View_KeyboardChAttribute::releaseButtonPopupCategory);
    static const int kSampleX[5] = {121, 258, 394, 530, 666};
    for (int i = 0; i < 5; ++i) {
        auto* b = kcaButton(m_iconPanel, QStringLiteral("attribute_button_samplename_%1").arg(i + 1), 205 + i,
                            QRect(kSampleX[i], 217, 124, 30), 2);
        (void)b->addState(HVariant(std::int32_t(0)), 10, "#dadada", nullptr, nullptr, 3,
                          ":/Common/Button/bt_small_off", ":/Common/Button/bt_small_off_handled");
        b->setTextFlags(0x84);
        (void)connect(b, &UIWidgets::PAButton::released, this, &View_KeyboardChAttribute::releaseButtonSampleName);
        // The position matters: button i shows entry i of the current icon's sample names.
        m_sampleButtons[i] = b;
    }

    m_iconScroll = new UIWidgets::PAScrollArea(m_iconPanel);
    m_iconScroll->setObjectName(QStringLiteral("ICON_SCROLL_TABLE"));
    m_iconScroll->setTag(202);
    m_iconScroll->setGeometry(130, 0, 650, 210);
    (void)m_iconScroll->setOrientation(Qt::Vertical);
    (void)m_iconScroll->setStepSize(kIconRow);
    (void)m_iconScroll->setAnimationDuration(300);
    m_iconScroll->setFocusPolicy(Qt::StrongFocus);
    m_iconScroll->installEventFilter(this);
    m_iconContents = new UIWidgets::PABase(m_iconScroll);
    m_iconContents->setObjectName(QStringLiteral("BASE_CONTENTS_ICON"));
    m_iconContents->setTag(203);
    (void)connect(m_iconContents, &UIWidgets::PAWidget::delegatePaintEvent, this,
                  &View_KeyboardChAttribute::paintPanelBlack);

    // Six cells a row, each group on a row of its own.
    int count = 0;
    // The table must list the icons of a group together. If a group came up again later, it would
    // start another row and its new position would replace the first one in m_rowOfCategory.
    const ChAttributeIcon* icons = chAttributeIcons(&count);
    // Row -1 with a full column count makes the first icon open row 0.
    int row = -1;
    int column = 6;
    int group = -1;
    for (int i = 0; i < count; ++i) {
        const ChAttributeIcon& icon = icons[i];
        const QString name = QLatin1String(icon.name);
        IconRecord record;
        // The record keeps a pointer into the icon table, which picturedIcon follows at the first
        // painting, so the table must live as long as the view.
        record.icon = &icon;
        // Only an icon with its large picture gets a cell; its recoloured
        // pictures are made when first painted.
        if (!QFileInfo(channelIconPath(name, 2)).isFile()) {
            continue;
        }
        // A group of eight icons fills columns 0 to 5 of one row and 0 and 1 of the next; the
        // group after it then starts a third row instead of filling up the second.
        if (icon.group != group || column >= 6) {
            ++row;
            column = 0;
        }
        if (icon.group != group) {
            group = icon.group;
            // Despite its name the map holds a pixel offset, not a row number: a group that begins
            // in row 3 is stored as 3 * kIconRow, ready for setOffsetValue.
            m_rowOfCategory.insert(group, row * kIconRow);
        }
        // Cells are 108 pixels apart, at x 12, 120 and so on up to 552 in column 5. The 15 pixels
        // above a cell are what scrollToCurrentIcon takes off again.
        auto* b = kcaButton(m_iconContents, name, kTagFirstIcon + static_cast<int>(m_icons.size()),
                            QRect(12 + column * 108, 15 + row * kIconRow, 90, 90), 2);
        // The caption is for display; the object name keeps the name that is stored.
        b->setText(QLatin1String(icon.caption != nullptr ? icon.caption : icon.name));
        (void)connect(b, &UIWidgets::PAButton::pressed, this, &View_KeyboardChAttribute::pressedIconButton);
        (void)connect(b, &UIWidgets::PAButton::released, this, &View_KeyboardChAttribute::releasedIconButton);
        (void)connect(b, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_KeyboardChAttribute::paintIconButtons);
        record.button = b;
        // The index is taken before push_back and is therefore the place the record is about to
        // get. Icons skipped above leave no gap in it.
        m_iconByName.insert(name, static_cast<int>(m_icons.size()));
        m_icons.push_back(record);
        ++column;
    }
    // row is the last row in use, so the height covers row + 1 rows. With no icon at all it is
    // still -1 and the height is 0.
    m_iconContents->resize(640, (row + 1) * kIconRow);
    (void)m_iconScroll->setContent(m_iconContents);
    m_iconScrollBar = new Widget_ScrollBar(m_iconPanel, 0, QRect(780, 0, 15, 210), Qt::Vertical, -1, nullptr);
    m_iconScrollBar->setObjectName(QStringLiteral("ICON_SCROLL_BAR"));
    m_iconScrollBar->setTag(211);
    (void)m_iconScrollBar->setBuddy(m_iconScroll);
}

// Makes the four coloured pictures of an icon at its first painting and keeps them, so building
// the view does not have to colour the whole table. The index is not checked: it must come from
// m_iconByName. The reference points into m_icons and would not survive an insertion there.
const View_KeyboardChAttribute::IconRecord& View_KeyboardChAttribute::picturedIcon(int index)
{
    IconRecord& r = m_icons[static_cast<std::size_t>(index)];
    if (!r.pictured) {
        const QString name = QLatin1String(r.icon->name);
        r.largeOff = chAttributeIconPixmap(name, true, QColor(QStringLiteral("#808080")));
        r.largeOn = chAttributeIconPixmap(name, true, Qt::white);
        // The small pictures are for the icon mode button, whose face is light while its mode is
        // shown: dark on light when on, light on dark when off.
        r.normalOn = chAttributeIconPixmap(name, false, QColor(QStringLiteral("#1c1c1c")));
        r.normalOff = chAttributeIconPixmap(name, false, QColor(QStringLiteral("#dadada")));
        r.pictured = true;
    }
    return r;
}

void View_KeyboardChAttribute::buildColourPanel()
{
    m_colourPanel = new UIWidgets::PABase(this);
    m_colourPanel->setObjectName(QStringLiteral("BASE_COLOR"));
    m_colourPanel->setTag(300);
    m_colourPanel->setGeometry(0, 178, 800, 257);
    (void)connect(m_colourPanel, &UIWidgets::PAWidget::delegatePaintEvent, this,
                  &View_KeyboardChAttribute::paintColorViewEvent);
    m_colourPanel->hide();
    for (std::size_t i = 0; i < sizeof(kKcaColours) / sizeof(kKcaColours[0]); ++i) {
        const KcaColour& c = kKcaColours[i];
        auto* b = kcaButton(m_colourPanel, QStringLiteral("attribute_button_color_%1").arg(i + 1), c.tag,
                            QRect(c.x, c.y, 100, 42), 2);
        // This property ties a button to its colour: the write, the lookup and both painters of
        // the panel go by it and not by the tag.
        b->setProperty("colourName", QLatin1String(c.name));
        (void)connect(b, &UIWidgets::PAButton::released, this, &View_KeyboardChAttribute::releasedColourButton);
        (void)connect(b, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_KeyboardChAttribute::paintColourButtons);
        m_colourButtons.push_back(b);
    }
}

// ---------------------------------------------------------------------------
// Lookups

UIWidgets::PAButton* View_KeyboardChAttribute::sampleButton(int index) const
{
    return index >= 0 && index < 5 ? m_sampleButtons[index] : nullptr;
}

UIWidgets::PAButton* View_KeyboardChAttribute::colourButton(const QString& colour) const
{
    for (UIWidgets::PAButton* b : m_colourButtons) {
        if (b->property("colourName").toString() == colour) {
            return b;
        }
    }
    return nullptr;
}

// Returns null for an icon that has no cell, which includes one left out because its large picture
// does not exist.
UIWidgets::PAButton* View_KeyboardChAttribute::iconButton(const QString& icon) const
{
    const auto it = m_iconByName.constFind(icon);
    return it == m_iconByName.constEnd() ? nullptr : m_icons[static_cast<std::size_t>(*it)].button;
}

// FX returns are tested first, so they get their one entry whichever side they count as. No branch
// returns an empty list, and refreshCategoryButton relies on that when it takes the first entry.
std::vector<View_KeyboardChAttribute::Category> View_KeyboardChAttribute::categoriesOf(const ZorvanChInfo& channel)
{
    if (channel.getKind() == ZorvanChInfo::kFxRtn) {
        return {std::begin(kKcaFxCategories), std::end(kKcaFxCategories)};
    }
    if (channel.isInputSide()) {
        return {std::begin(kKcaInputCategories), std::end(kKcaInputCategories)};
    }
    return {std::begin(kKcaOutputCategories), std::end(kKcaOutputCategories)};
}

// Finds the channel for the step buttons. Monitor channels are passed over because updateChannel
// refuses them: if the next channel is a monitor, the loop steps again from there until another
// kind comes up.
ZorvanChInfo View_KeyboardChAttribute::stepChannel(const ZorvanChInfo& from, bool forward)
{
    ZorvanChInfo c = from;
    // Bounded: the channel list is finite, and a step that does not move
    // ends the search.
    for (int guard = 0; guard < 512; ++guard) {
        const std::uint32_t before = c.encode();
        (void)(forward ? c.moveNext() : c.movePrevious());
        if (c.getKind() != ZorvanChInfo::kMonitor || c.encode() == before) {
            break;
        }
    }
    return c;
}

// An unbound slot and an empty text look alike here, so painters that mark a current entry also
// test modelData.
QString View_KeyboardChAttribute::slotText(std::uint32_t slot) const
{
    ModelFramework::IModelData* data = modelData(slot);
    if (data == nullptr) {
        return QString();
    }
    const HVariant v = data->getValue();
    const char* text = v.toString();
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

HResult View_KeyboardChAttribute::writeText(std::uint32_t slot, const QByteArray& bytes)
{
    if (modelData(slot) == nullptr) {
        return 0x80000000u;
    }
    // The size is one more than the text so that the closing zero byte is handed over as well,
    // which QByteArray guarantees to be there: "Red" goes out as 4 bytes and an empty text as 1.
    return setValue(HVariant(bytes.constData(), bytes.size() + 1), slot);
}

// Asks whether the present user may operate m_channel and shows the warning itself when not. Call
// it for a real attempt to rename and not as a silent query.
bool View_KeyboardChAttribute::mayRename()
{
    ZorvanUserLevelFacade level;
    if (level.isChannelOperationPermitted(m_channel, kKcaPermissionGroup)) {
        return true;
    }
    (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
    return false;
}

// An unknown mode has no panel, and setMode then leaves m_mode as it was.
QWidget* View_KeyboardChAttribute::panelOf(int mode) const
{
    switch (mode) {
    case kModeIcon: return m_iconPanel;
    case kModeColour: return m_colourPanel;
    case kModeName: return m_keyboard;
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------
// View operations

bool View_KeyboardChAttribute::eventFilter(QObject* watched, QEvent* event)
{
    return View_AbstractIncoming::eventFilter(watched, event);
}

bool View_KeyboardChAttribute::event(QEvent* e)
{
    // A press, release or move on the bare background scrolls the icon list
    // in icon mode and is swallowed in the other modes.
    const QEvent::Type t = e->type();
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseMove) {
        if (m_mode == kModeIcon && m_iconScroll != nullptr) {
            // The cast holds because Qt delivers these three event types as QMouseEvent.
            auto* me = static_cast<QMouseEvent*>(e);
            // The position is moved into the scroll area's coordinates. The area lies at x 130 in
            // a panel at y 178, so a press at (200, 300) in the view arrives as (70, 122). The
            // window and screen positions need no change.
            const QPointF local = me->localPos() - QPointF(m_iconScroll->mapTo(this, QPoint(0, 0)));
            QMouseEvent forwarded(t, local, me->windowPos(), me->screenPos(), me->button(), me->buttons(),
                                  me->modifiers());
            (void)QCoreApplication::sendEvent(m_iconScroll, &forwarded);
        }
        // Reached in the other modes too, so the base class never sees these events.
        return true;
    }
    return View_AbstractIncoming::event(e);
}

// Puts the channel's address text in place of "#SEL_CH". Until m_channel is valid the address goes
// to the base class instead. The slots move to another channel only when their addresses are
// expanded again, which updateChannel brings about.
bool View_KeyboardChAttribute::expandAddress(QObject* origin, QString& address)
{
    if (address.contains(QLatin1String("#SEL_CH")) && m_channel.isValid()) {
        address.replace(QLatin1String("#SEL_CH"), QString::fromStdString(m_channel.getText(ZorvanChInfo::kStyleAddress)));
        return true;
    }
    return View_AbstractIncoming::expandAddress(origin, address);
}

// An opening starts in icon mode with shift off, whatever the last one ended with. Passing true to
// setMode leaves the focus on the icon mode button instead of moving it on to the list.
HResult View_KeyboardChAttribute::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractIncoming::onOpen(rect, args);
    if (m_keyboard != nullptr) {
        (void)m_keyboard->setShift(false);
    }
    (void)setMode(kModeIcon, true);
    return result;
}

// The channel comes first, because the name, the sample names, the category and the icon are read
// from slots bound to it. The category button is refreshed without scrolling, since the list is
// then moved to the current icon.
HResult View_KeyboardChAttribute::onRefresh()
{
    const HResult result = View_AbstractIncoming::onRefresh();
    (void)updateChannel();
    (void)updateName();
    if (m_mode == kModeIcon) {
        (void)refreshSampleNames();
        (void)refreshCategoryButton(false);
    }
    (void)scrollToCurrentIcon();
    return result;
}

HResult View_KeyboardChAttribute::focusFirstWidget()
{
    // Only icon mode has a first widget to focus. In the other modes this fails and leaves the
    // focus where setMode put it.
    if (!isCurrentView() || m_mode != kModeIcon || m_iconScroll == nullptr) {
        return 0x80000000u;
    }
    m_iconScroll->setFocus(Qt::OtherFocusReason);
    return 0;
}

HResult View_KeyboardChAttribute::setFocusTo(QWidget* /*widget*/) { return focusFirstWidget(); }

HResult View_KeyboardChAttribute::onDone() { return closeSelf(); }

HResult View_KeyboardChAttribute::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = View_AbstractIncoming::modelValueChangedEvent(slot, data);
    switch (slot) {
    case kSlotSelected:
        // The selected channel can also change outside this view. If the new one is invalid or a
        // monitor, there is nothing to edit here and the view closes.
        if (hlib_failed(updateChannel())) {
            (void)incomingGUI()->closeView(QLatin1String(kKcaLayer), QLatin1String(kKcaView), true);
        } else {
            // An open category pop-up still lists the categories of the channel before, so it is
            // dropped.
            delete m_categoryPopup.data();
            if (guiSystem() != nullptr) {
                (void)guiSystem()->refreshView(QLatin1String(kKcaView), false);
            }
        }
        break;
    // A changed category scrolls the icon list to its group, unlike the refreshes made by setMode
    // and onRefresh.
    case kSlotCategory: (void)refreshCategoryButton(true); break;
    case kSlotName: (void)updateName(); break;
    case kSlotColour:
        // The mark of the chosen colour is painted by the panel itself, below the button, so the
        // panel has to be repainted and not just a button.
        if (m_colourPanel != nullptr) {
            m_colourPanel->update();
        }
        if (m_colourModeButton != nullptr) {
            m_colourModeButton->update();
        }
        break;
    case kSlotIcon:
        (void)refreshSampleNames();
        if (m_iconModeButton != nullptr) {
            m_iconModeButton->update();
        }
        // The cells compare their name with the slot while they paint, so a repaint is enough to
        // move the highlight from the old icon to the new one.
        if (m_iconContents != nullptr) {
            m_iconContents->update();
        }
        break;
    default: break;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Updates

HResult View_KeyboardChAttribute::setMode(int mode, bool initial)
{
    // Hides the old panel while m_mode still names it.
    if (QWidget* shown = panelOf(m_mode)) {
        shown->hide();
    }
    QWidget* panel = panelOf(mode);
    if (mode == kModeIcon && m_iconScroll != nullptr) {
        m_iconScroll->show();
        (void)refreshSampleNames();
        (void)refreshCategoryButton(false);
    }
    if (m_nameEdit != nullptr) {
        // The box stays visible in the three modes, but its edit pop-up is allowed just while a
        // name is being typed.
        m_nameEdit->setEditPopupAllowed(mode == kModeName);
    }
    if (panel != nullptr) {
        // The icon and colour panels were made 257 high; here the shown panel is fitted to the
        // view's real height, so that it covers the area down to the bottom edge.
        const QSize size(800, height() - 177);
        if (panel->size() != size) {
            panel->resize(size);
        }
        panel->show();
        panel->raise();
        // Set before the focus calls below, because focusFirstWidget tests m_mode.
        m_mode = mode;
    }
    QWidget* focus = mode == kModeIcon ? static_cast<QWidget*>(m_iconModeButton)
                     : mode == kModeColour ? static_cast<QWidget*>(m_colourModeButton)
                     : mode == kModeName   ? static_cast<QWidget*>(m_nameEdit)
                                           : nullptr;
    if (focus != nullptr) {
        focus->setFocus(Qt::OtherFocusReason);
    }
    // In icon mode this moves the focus on from the mode button to the icon list. In colour and
    // name mode it fails and changes nothing, so the mode button or the name box keeps the focus.
    if (!initial) {
        (void)focusFirstWidget();
    }
    return 0;
}

// Takes over the channel from the selected-channel slot. An unbound slot, an invalid channel or a
// monitor fails before anything is changed, so m_channel and the bindings stay on the last good
// channel.
HResult View_KeyboardChAttribute::updateChannel()
{
    ModelFramework::IModelData* data = modelData(kSlotSelected);
    if (data == nullptr) {
        return 0x80000000u;
    }
    const ZorvanChInfo channel(static_cast<std::uint32_t>(data->getValue().toInt()));
    if (!channel.isValid() || channel.getKind() == ZorvanChInfo::kMonitor) {
        return 0x80000000u;
    }
    if (m_namePlate != nullptr) {
        (void)m_namePlate->setChInfo(channel);
    }
    // This must come before the refresh: expandAddress reads m_channel when the slots are
    // resolved, and in the other order they would stay bound to the old channel.
    m_channel = channel;
    (void)refreshParameters(true);
    return 0;
}

HResult View_KeyboardChAttribute::updateName()
{
    if (m_nameEdit == nullptr || modelData(kSlotName) == nullptr) {
        return 0;
    }
    const QString name = slotText(kSlotName);
    // Each typed character comes back here as a change of the name slot. Equal text is not set
    // again, since setting the text of a line edit puts the cursor at the end and would disturb
    // typing in the middle.
    if (name != m_nameEdit->text()) {
        // The flag tells textChangedEvent that this text came from the memory. Otherwise it would
        // be written straight back, or raise a permission warning nobody caused by typing.
        m_updatingName = true;
        (void)m_nameEdit->setText(name);
        m_updatingName = false;
    }
    return 0;
}

HResult View_KeyboardChAttribute::refreshSampleNames()
{
    const ChAttributeIcon* icon = chAttributeIconByName(slotText(kSlotIcon));
    // An icon name that is not in the table leaves the buttons with the samples they showed
    // before.
    if (icon == nullptr) {
        return 0;
    }
    for (int i = 0; i < 5; ++i) {
        UIWidgets::PAButton* b = m_sampleButtons[i];
        if (b == nullptr) {
            continue;
        }
        const char* sample = icon->samples[i];
        // An icon may have fewer than five samples; the buttons left over are hidden rather than
        // shown blank.
        if (sample == nullptr || *sample == '\0') {
            b->hide();
        } else {
            b->setText(QLatin1String(sample));
            b->show();
        }
    }
    return 0;
}

HResult View_KeyboardChAttribute::refreshCategoryButton(bool scroll)
{
    if (m_categoryButton == nullptr) {
        return 0x80000000u;
    }
    const std::vector<Category> list = categoriesOf(m_channel);
    const QString current = slotText(kSlotCategory);
    // A stored text that the channel's list does not contain shows the first entry: "----" for an
    // input, "FX RTN" for an FX return. Nothing is written, so the stored category stays as it is.
    // The pointer refers into the local list and must not outlive it.
    const Category* entry = &list.front();
    for (const Category& c : list) {
        if (current == QLatin1String(c.name)) {
            entry = &c;
            break;
        }
    }
    m_categoryButton->setText(QLatin1String(entry->name));
    m_categoryButton->setEnabled(m_channel.getKind() != ZorvanChInfo::kFxRtn);
    m_categoryButton->update();
    // A category whose group has no icon cell has no position in the map, and the list then stays
    // where it is.
    if (scroll && m_iconScroll != nullptr && m_rowOfCategory.contains(entry->group)) {
        m_iconScroll->setOffsetValue(m_rowOfCategory.value(entry->group));
    }
    return 0;
}

HResult View_KeyboardChAttribute::scrollToCurrentIcon()
{
    UIWidgets::PAButton* b = iconButton(slotText(kSlotIcon));
    if (b == nullptr || m_iconScroll == nullptr) {
        return 0;
    }
    // A cell's y is 15 + row * kIconRow, so taking off 15 gives the top of its row: for row 2 that
    // is 2 * kIconRow, a whole step of the scroll area.
    m_iconScroll->setOffsetValue(b->y() - 15);
    return 0;
}

// ---------------------------------------------------------------------------
// Slots

void View_KeyboardChAttribute::pressedIconButton(UIWidgets::PAButton* /*button*/)
{
    if (m_iconModeButton != nullptr) {
        m_iconModeButton->repaint();
    }
}

// Only writes the name. The highlight, the sample names and the mode button follow when the icon
// slot reports its change.
void View_KeyboardChAttribute::releasedIconButton(UIWidgets::PAButton* button)
{
    if (button != nullptr) {
        (void)writeText(kSlotIcon, button->objectName().toLatin1());
    }
}

void View_KeyboardChAttribute::releasedColourButton(UIWidgets::PAButton* button)
{
    if (button != nullptr) {
        (void)writeText(kSlotColour, button->property("colourName").toString().toLatin1());
    }
}

void View_KeyboardChAttribute::releasedChIncDecButton(UIWidgets::PAButton* button)
{
    if (button == nullptr || (button->tag() != kTagDec && button->tag() != kTagInc)) {
        return;
    }
    // m_channel is not changed here. The new channel is written to the selected-channel slot, and
    // the view follows through modelValueChangedEvent, the same way as for a selection made
    // elsewhere.
    const ZorvanChInfo next = stepChannel(m_channel, button->tag() == kTagInc);
    (void)setValue(HVariant(next.encode()), kSlotSelected);
}

void View_KeyboardChAttribute::releasedModeButton(UIWidgets::PAButton* button)
{
    if (button == nullptr) {
        return;
    }
    // Any other tag gives -1 and is ignored, as is the button of the mode already shown; there is
    // no need to build up the same panel again.
    const int mode = button->tag() == kTagModeIcon ? kModeIcon : button->tag() == kTagModeColour ? kModeColour : -1;
    if (mode >= 0 && mode != m_mode) {
        (void)setMode(mode, false);
        update();
    }
}

void View_KeyboardChAttribute::releaseButtonPopupCategory(UIWidgets::PAButton* button)
{
    // At most one category pop-up exists: a second press replaces the first one's.
    delete m_categoryPopup.data();
    if (button == nullptr) {
        return;
    }
    const std::vector<Category> list = categoriesOf(m_channel);
    QStringList items;
    int current = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        items << QLatin1String(list[i].name);
        // The current entry is found by the button's text, which refreshCategoryButton took from
        // the same list. Without a match entry 0 is preselected.
        if (button->text() == items.back()) {
            current = static_cast<int>(i);
        }
    }
    const int h = Widget_PopupMenu::heightForItems(items.size());
    const QPoint corner = button->mapTo(this, QPoint(button->width(), 0));
    // The pop-up is 200 wide, starts at the button's right edge and is centred in the height of
    // the view, not on the button.
    const QRect panel(corner.x(), (height() - h) / 2, 200, h);
    auto* popup = new Widget_PopupMenu(this, panel, items, current);
    // Because the pop-up does not move with the button, its nozzle has to. The button's middle is
    // at 178 + 27 + 21 = 226; with a view 480 high and a pop-up 300 high the top is at 90, which
    // gives 226 - 90 - 30 = 106.
    const int centre = button->mapTo(this, QPoint(0, button->height() / 2)).y();
    (void)popup->setNozzle(2, centre - panel.top() - 30);
    (void)connect(popup, &Widget_PopupMenu::selected, this, &View_KeyboardChAttribute::selectPopupMenuCategory);
    m_categoryPopup = popup;
    (void)popup->popup(true);
}

// The list is built again from m_channel, so the index fits only while the channel is still the
// one the pop-up was made for. modelValueChangedEvent keeps this true by deleting the pop-up when
// the channel changes.
void View_KeyboardChAttribute::selectPopupMenuCategory(int32_t index)
{
    const std::vector<Category> list = categoriesOf(m_channel);
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        return;
    }
    (void)writeText(kSlotCategory, QByteArray(list[static_cast<std::size_t>(index)].name));
}

// Touching the name box is the way into name mode; there is no mode button for it. Further touches
// find the mode already set and leave the keyboard alone.
void View_KeyboardChAttribute::releasedLineEdit(ZORVAN::Widget_LineEdit* /*lineEdit*/)
{
    if (m_mode != kModeName) {
        (void)setMode(kModeName, false);
        update();
    }
}

void View_KeyboardChAttribute::releaseButtonSampleName(UIWidgets::PAButton* button)
{
    // The same right as a typed name: a sample name is a name too.
    if (button == nullptr || !mayRename()) {
        return;
    }
    (void)writeText(kSlotName, button->text().toLatin1());
}

// Stores the name as it is being typed; there is no separate step to confirm it.
void View_KeyboardChAttribute::textChangedEvent(const QString& text)
{
    if (m_updatingName) {
        return;
    }
    // The box already holds the refused text, so updateName puts the stored name back. It does so
    // under m_updatingName, which keeps the reset from coming round to this check again.
    if (!mayRename()) {
        (void)updateName();
        return;
    }
    (void)writeText(kSlotName, text.toUtf8());
}

void View_KeyboardChAttribute::shiftStateChanged(bool on) { setLineEditsShift(this, on); }

// ---------------------------------------------------------------------------
// Painting

void View_KeyboardChAttribute::paintPanelBlack(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& handled)
{
    handled = true;
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), Qt::black);
}

void View_KeyboardChAttribute::paintColorViewEvent(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& handled)
{
    handled = true;
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), Qt::black);
    const QString current = slotText(kSlotColour);
    for (UIWidgets::PAButton* b : m_colourButtons) {
        // The mark is a bar 18 high directly below the button. QRect::bottom() is the last row
        // inside: a button at y 69 and 42 high gives 110, so the bar starts at 111 and ends before
        // the next row of buttons at 136. An unbound slot marks nothing.
        if (b->property("colourName").toString() == current && modelData(kSlotColour) != nullptr) {
            (void)UIWidgets::drawBackground(painter, QRect(b->x(), b->geometry().bottom() + 1, b->width(), 18), 3,
                                            QStringLiteral(":/ChView/ChView_focus_white"));
        }
    }
}

void View_KeyboardChAttribute::paintColourButtons(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& handled)
{
    handled = true;
    auto* b = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (b == nullptr) {
        return;
    }
    // Stays in use if the button's colour is not in the table.
    QString word = QStringLiteral("off");
    for (const KcaColour& c : kKcaColours) {
        if (b->property("colourName").toString() == QLatin1String(c.name)) {
            word = QLatin1String(c.button);
        }
    }
    QPainter painter(b);
    painter.fillRect(b->rect(), QColor(QStringLiteral("#202020")));
    // The picture is inset by 4 pixels, which leaves the dark fill visible as a border around it.
    const QString image = QStringLiteral(":/ChView/Attribute/chcolor_bt_") + word +
                          (b->isHandled() ? QStringLiteral("_handled") : QString());
    (void)UIWidgets::drawBackground(painter, b->rect().adjusted(4, 4, -4, -4), 3, image);
}

// Draws a step button from the button and the direction alone, without any state of the view.
void paintChannelStepButton(UIWidgets::PAButton& button, bool forward)
{
    const QString picture = forward ? QStringLiteral(":/ChView/ChView_fwd_bt_off")
                                    : QStringLiteral(":/ChView/ChView_rew_bt_off");
    QPainter painter(&button);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The face sits low in the button, clear of the name plate above it.
    const QRect face(22, 33, 31, 31);
    (void)UIWidgets::drawBackground(painter, face, 3, button.isHandled() ? picture + QStringLiteral("_handled") : picture);
    // The arrow: a triangle pointing the way the button steps.
    const QPointF c = QRectF(face).center();
    const qreal h = 7.0;
    // The sign turns the arrow round. The centre of the face is (37.5, 48.5), so forward gives the
    // corners (31.5, 41.5), (43.5, 48.5) and (31.5, 55.5); with -6 the tip is at x 31.5 and the
    // base at 43.5.
    const qreal w = forward ? 6.0 : -6.0;
    const QPointF points[3] = {QPointF(c.x() - w, c.y() - h), QPointF(c.x() + w, c.y()), QPointF(c.x() - w, c.y() + h)};
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(button.isHandled() ? QStringLiteral("#ffffff") : QStringLiteral("#dadada")));
    painter.drawPolygon(points, 3);
}

void View_KeyboardChAttribute::paintChInDecButtonEvent(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                       bool& handled)
{
    auto* b = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (b == nullptr || (b->tag() != kTagDec && b->tag() != kTagInc)) {
        // Reports that nothing was drawn, as opposed to the painters here that set handled before
        // their checks.
        handled = false;
        return;
    }
    handled = true;
    paintChannelStepButton(*b, b->tag() == kTagInc);
}

// The mode buttons: a light face while their mode is shown, a dark one
// otherwise, and a frame that brightens while pressed.
static void kcaPaintModeFace(QPainter& painter, const UIWidgets::PAButton& b, bool lit)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The inset leaves room for the 2 pixel pen, half of which falls outside the rectangle it
    // draws.
    const QRectF r = QRectF(b.rect()).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(QColor(b.isHandled() ? QStringLiteral("#ffffff") : QStringLiteral("#6a6a6a")), 2));
    painter.setBrush(QColor(lit ? QStringLiteral("#dadada") : QStringLiteral("#2a2a2a")));
    painter.drawRoundedRect(r, 8, 8);
}

void View_KeyboardChAttribute::paintSelIconButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& handled)
{
    handled = true;
    auto* b = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (b == nullptr) {
        return;
    }
    const bool lit = m_mode == kModeIcon;
    QPainter painter(b);
    kcaPaintModeFace(painter, *b, lit);
    const auto it = m_iconByName.constFind(slotText(kSlotIcon));
    // A channel whose icon has no cell shows the bare button face.
    if (it != m_iconByName.constEnd()) {
        const IconRecord& r = picturedIcon(*it);
        const QPixmap& icon = lit ? r.normalOn : r.normalOff;
        painter.drawPixmap(QPoint((b->width() - icon.width()) / 2, (b->height() - icon.height()) / 2), icon);
    }
}

void View_KeyboardChAttribute::paintSelColorButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                   bool& handled)
{
    handled = true;
    auto* b = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (b == nullptr) {
        return;
    }
    const bool lit = m_mode == kModeColour;
    QPainter painter(b);
    kcaPaintModeFace(painter, *b, lit);
    const QString current = slotText(kSlotColour);
    // A stored colour that is not in the table leaves the face without a symbol.
    for (const KcaColour& c : kKcaColours) {
        if (current == QLatin1String(c.name)) {
            const QString image = QStringLiteral(":/ChView/Attribute/chcolor_bt_icon_") + QLatin1String(c.icon) +
                                  (b->isHandled() ? QStringLiteral("_focused") : QString());
            (void)UIWidgets::drawPixmap(painter, QPoint(9, 17), image);
            break;
        }
    }
}

void View_KeyboardChAttribute::paintIconButtons(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& handled)
{
    handled = true;
    auto* b = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (b == nullptr) {
        return;
    }
    const auto it = m_iconByName.constFind(b->objectName());
    QPainter painter(b);
    painter.fillRect(b->rect(), Qt::black);
    if (it == m_iconByName.constEnd()) {
        return;
    }
    const IconRecord& r = picturedIcon(*it);
    const bool on = modelData(kSlotIcon) != nullptr && slotText(kSlotIcon) == b->objectName();
    // A pressed cell lights its picture at once, but the caption and the bar below wait until the
    // icon is really the stored one.
    const QPixmap& picture = on || b->isHandled() ? r.largeOn : r.largeOff;
    // The cell is 90 high and drawn from the top down: the picture from y 0, the caption from 50
    // to 72, and the bar of the current icon in the remaining 18 pixels. A change of the cell size
    // has to keep these in step.
    painter.drawPixmap(QPoint((b->width() - picture.width()) / 2, 0), picture);
    (void)UIWidgets::drawText(painter, QRect(0, 50, b->width(), 22), b->text(), 6,
                              QColor(on ? QStringLiteral("#ffffff") : QStringLiteral("#808080")), 0x84, -1, nullptr);
    if (on) {
        (void)UIWidgets::drawBackground(painter, QRect(0, 72, b->width(), b->height() - 72), 3,
                                        QStringLiteral(":/ChView/ChView_focus_white"));
    }
}

}  // namespace ZORVAN
