/*
 * Builds a settings page where the user selects a strip of the custom fader bank and gives it a
 * source channel. The lower row of strip plates writes the selected strip's number to the model,
 * and the upper grid of channel plates is bound, through a placeholder in its address, to the
 * source of the selected strip. A new selection therefore refreshes the grid, and a changed source
 * comes back as a model event that updates its strip plate. Turning on the roll-out plate can also
 * fill the strips back to the previous roll-out. The model slots must be bound before the plates
 * are built.
 */
#include "View_SettingFaderBank.h"

#include "Widget_ScrollBar.h"
#include "ZorvanWidgetFactory.h"

#include "TempModelData.h"
#include "ZorvanProductInfo.h"
#include "ZorvanUserLevel.h"
#include "gui_PALabel.h"

#include <QEvent>

#include <vector>

namespace ZORVAN {

namespace {

using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;

HVariant sfbInt(std::int32_t v) { return HVariant(v); }

constexpr const char* kSfbSelected = "/ConsoleStatus/GUI:0/View_SettingFaderBank:0/Bank:0/SelectedFader:0";
constexpr const char* kSfbUser = "/StaticSetup/UserAccount/CurrentUserIndex";
// Placeholder in the channel plates' address; expandAddress replaces it with the source address of
// the selected strip, so one binding serves the whole bank.
constexpr const char* kSfbMacro = "#SEL_FADER_SOURCE";
// Marks a grid place that stays blank. It has to differ from the channel kinds used in sfbGrid,
// because build tests it before making a channel.
constexpr std::int32_t kSfbGap = 16;
// The picker's rows: the first 10 pixels below the list's top, then one
// every 56 pixels.
constexpr int kSfbRowTop = 10;
constexpr int kSfbRowPitch = 56;
// First of a run of slots, one for each strip: strip i uses slot 3 + i, so a bank of 16 takes
// slots 3 to 18. Slots 1 and 2 hold the selected strip and the current user, so nothing else may
// be bound from 3 up to the end of the run.
constexpr std::uint32_t kSfbStripSlot = 3;

const FaceProperty kSfbDark = {sfbInt(0), 1, "#242424"};
const ScrollBarProperty kSfbScrollBar = {nullptr, 2,    {sfbInt(0), 0, nullptr}, {sfbInt(0), 0, nullptr}, -1, 0,
                                         true,    1.0f, {sfbInt(0), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr},
                                         0};

const ZorvanWidgetDescriptor kSfbTable[] = {
    {kZwBase, "BASE_CH_CONTENT", 2, 62, 57, 665, 245, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
     &kSfbDark, nullptr},
    {kZwBase, "BASE_FADER_CONTENT", 3, 6, 301, 775, 123, nullptr, nullptr, nullptr, true, false, false, nullptr,
     nullptr, &kSfbDark, nullptr},
    {kZwScrollBar, "CH_SCROLL_BAR", 1, 723, 65, 23, 230, nullptr, nullptr, nullptr, true, false, false, nullptr,
     nullptr, &kSfbScrollBar, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

const ChNamePlateProperty kSfbChannelPlate = {ZorvanChInfo::kNone, -1, 0, 0, 0, 0, ":/Common/ChNamePlate/cnp_small",
                                              0};
const ChNamePlateProperty kSfbStripPlate = {ZorvanChInfo::kNone, -1, 3, 0, 0, 0, ":/Common/ChNamePlate/cnp_expansion",
                                            0};
const LabelProperty kSfbStripLabel = {false, 11, "#bebebe", 132, "", sfbInt(0), 0, nullptr};

// Template for one channel plate. Tag 99 is temporary: build finds the new plate by it and then
// replaces it with the channel's code.
const ZorvanWidgetDescriptor kSfbChannelButton[] = {
    {kZwChNamePlate, "CHANNEL_BUTTON", 99, 0, 0, 78, 53, nullptr, nullptr, nullptr, true, false, false, nullptr,
     nullptr, &kSfbChannelPlate, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};
// Template for one strip: the plate and the number below it. Tags 200 and 299 only serve to find
// the new pair; build changes them to 201 + i and 300 + i, so the next strip's search doesn't meet
// the old ones.
const ZorvanWidgetDescriptor kSfbFaderButton[] = {
    {kZwChNamePlate, "FADER_BUTTON", 200, 0, 0, 88, 100, nullptr, nullptr, nullptr, true, false, false, nullptr,
     nullptr, &kSfbStripPlate, nullptr},
    {kZwLabel, "FADER_LABEL", 299, 0, 100, 88, 20, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kSfbStripLabel, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

// The grid, row by row: kind and index; kind 16 is a gap.
struct SfbEntry {
    std::int32_t kind;
    std::int32_t index;
};

// Lists 80 entries, ten full rows of eight. Keep the rows full when changing it: build derives row
// and column from the position in this list, rounds the corners of rows 0 and 9, and sizes the
// list by whole rows.
std::vector<SfbEntry> sfbGrid()
{
    std::vector<SfbEntry> grid;
    for (int i = 0; i < 32; ++i) {
        grid.push_back({ZorvanChInfo::kInput, i});
    }
    for (int i = 0; i < 8; ++i) {
        grid.push_back({ZorvanChInfo::kInput2, i});
    }
    for (const SfbEntry& e : {SfbEntry{ZorvanChInfo::kStIn, 0}, SfbEntry{ZorvanChInfo::kStIn, 2},
                              SfbEntry{ZorvanChInfo::kFxRtn, 0}, SfbEntry{ZorvanChInfo::kFxRtn, 2},
                              SfbEntry{kSfbGap, -1}, SfbEntry{kSfbGap, -1}, SfbEntry{kSfbGap, -1},
                              SfbEntry{ZorvanChInfo::kRollOut, -1}}) {
        grid.push_back(e);
    }
    for (int i = 0; i < 8; ++i) {
        grid.push_back({ZorvanChInfo::kDCA, i});
    }
    for (int i = 0; i < 8; ++i) {
        grid.push_back({ZorvanChInfo::kMix, i});
    }
    // Steps by two, one plate for each pair: 0, 2, 4, 6, 8 and 10. These six with the stereo and
    // mono entries fill one row.
    for (int i = 0; i < 12; i += 2) {
        grid.push_back({ZorvanChInfo::kStMix, i});
    }
    grid.push_back({ZorvanChInfo::kStereo, 0});
    grid.push_back({ZorvanChInfo::kMono, 0});
    for (int i = 0; i < 4; ++i) {
        grid.push_back({ZorvanChInfo::kMatrix, i});
    }
    for (const SfbEntry& e : {SfbEntry{ZorvanChInfo::kMonitor, 0}, SfbEntry{kSfbGap, -1}, SfbEntry{kSfbGap, -1},
                              SfbEntry{ZorvanChInfo::kNone, -1}}) {
        grid.push_back(e);
    }
    return grid;
}

// Returns the last direct child with this tag, or null if there is none. New children are appended
// to the parent's list, so the last match is the one the factory has just made.
Widget_ChNamePlate* sfbNewest(QWidget* parent, std::uint32_t tag)
{
    Widget_ChNamePlate* found = nullptr;
    for (Widget_ChNamePlate* p : parent->findChildren<Widget_ChNamePlate*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (p->tag() == tag) {
            found = p;
        }
    }
    return found;
}

// An empty strip: no code, the memory's "no channel", or a code that names
// no channel at all.
bool sfbEmpty(std::uint32_t code) { return code == 0 || !ZorvanChInfo(code).isValid(); }

// What a strip plate shows for a source code: the memory's "no channel"
// shows as the empty source.
ZorvanChInfo sfbShown(std::uint32_t code) { return code == ZorvanChInfo::kInvalidCode ? ZorvanChInfo() : ZorvanChInfo(code); }

// The "Clear All" entry stands at index 2, the position refreshPermission asks for, so moving it
// means changing that call too. Its slot is found by name at run time, so renaming menuClearBank
// here or there alone still compiles but breaks the entry.
const ZorvanContextMenuEntry kSfbMenu[] = {
    {0, nullptr, 0, 0, nullptr, nullptr},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {1, "Clear All", 1, 1, ":/Common/ContextMenu/icon_clearall", SLOT(menuClearBank())},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

struct SfbDecoration {
    const char* picture;
    int x, y, w, h;
};
const SfbDecoration kSfbDecorations[] = {
    {":/Setting/CustomFaderBank/stt_shade_left", 11, 301, 16, 124},
    {":/Setting/CustomFaderBank/stt_shade_right", 773, 301, 16, 124},
    {":/Setting/CustomFaderBank/stt_bg_under", 11, 302, 778, 1},
    {":/Setting/CustomFaderBank/stt_shade_btm", 11, 292, 778, 10},
    {":/Setting/CustomFaderBank/stt_shade_top", 0, 57, 800, 10},
};

}  // namespace

// Gives the number of strips in the model's bank; a model that isn't tested here, the rack
// included, gets 32.
int View_SettingFaderBank::stripCountOf(std::uint32_t model)
{
    if (model == ZorvanProductInfo::kModelQZ4) {
        return 24;
    }
    if (model == ZorvanProductInfo::kModelQZ2) {
        return 16;
    }
    return 32;
}

// Builds the model address of a strip's source. Each of the named models has its own bank, and
// others fall back to "QZ6"; strip 5 on a QZ4 gives
// "/ConsoleSetup/FaderBank:0/CustomBankQZ4:0/ChStrip:5/Source:0". The index isn't checked here, so
// callers keep it below the strip count.
QString View_SettingFaderBank::stripAddress(std::uint32_t model, int index)
{
    const char* bank = "QZ6";
    if (model == ZorvanProductInfo::kModelQZ4) {
        bank = "QZ4";
    } else if (model == ZorvanProductInfo::kModelQZ2) {
        bank = "QZ2";
    } else if (model == ZorvanProductInfo::kModelQZRack) {
        bank = "QZ-RACK";
    }
    return QStringLiteral("/ConsoleSetup/FaderBank:0/CustomBank%1:0/ChStrip:%2/Source:0")
        .arg(QLatin1String(bank))
        .arg(index);
}

View_SettingFaderBank::View_SettingFaderBank(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractUserSetting(info, parent)
{
    m_pickerScroll = new UIWidgets::PAScrollArea(this);
    m_stripScroll = new UIWidgets::PAScrollArea(this);
    installEventFilter(this);
    setObjectName(QStringLiteral("View_SettingFaderBank"));
    (void)setTitle(QStringLiteral(":/Setting/Background/stt_ttl_customfaderbank"));
    // Model and strip count come first, because the addresses, the slot range and the layout below
    // all depend on them.
    m_model = ZorvanProductInfo::getInstance().getModel(0);
    m_stripCount = stripCountOf(m_model);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kSfbTable);
    (void)setParameterName(QLatin1String(kSfbSelected), 1, false);
    // Bound ahead of build, which reads each strip's source to give its plate the first channel.
    for (int i = 0; i < m_stripCount; ++i) {
        (void)setParameterName(stripAddress(m_model, i), kSfbStripSlot + static_cast<std::uint32_t>(i), false);
    }
    (void)setParameterName(QLatin1String(kSfbUser), 2, false);
    (void)build();
    (void)contextMenu()->setItems(this, kSfbMenu);
}

// The menu's entries name this view as the receiver of their slots, so they are removed before the
// view goes away.
View_SettingFaderBank::~View_SettingFaderBank() { (void)contextMenu()->clear(); }

// Makes the plates of both areas, puts the areas into their scroll areas and lays the shades on
// top. Fails with 0x80000000 if the table's two base widgets can't be found.
HResult View_SettingFaderBank::build()
{
    m_pickerArea = findChild<UIWidgets::PAWidget*>(QStringLiteral("BASE_CH_CONTENT"));
    m_stripArea = findChild<UIWidgets::PAWidget*>(QStringLiteral("BASE_FADER_CONTENT"));
    if (m_pickerArea == nullptr || m_stripArea == nullptr) {
        return 0x80000000u;
    }
    const bool singleBlock =
        m_model == ZorvanProductInfo::kModelQZ2 || m_model == ZorvanProductInfo::kModelQZRack;
    ZorvanWidgetFactory factory;
    // Counts places on screen, while e counts entries of the grid. They part when the second input
    // block is left out: the first DCA entry is e = 48 but then p = 40, so it moves up one row to
    // y = 10 + 56 * 5 = 290.
    int p = 0;
    const std::vector<SfbEntry> grid = sfbGrid();
    for (std::size_t e = 0; e < grid.size(); ++e) {
        const SfbEntry& entry = grid[e];
        const int row = static_cast<int>(e) / 8;
        const int column = static_cast<int>(e) % 8;
        // A gap uses up a place, so the plates after it keep their columns.
        if (entry.kind == kSfbGap) {
            ++p;
            continue;
        }
        // These models leave out the second input block. The place isn't counted, so the rows
        // below close up; as the block is exactly eight entries, the columns stay aligned.
        if (entry.kind == ZorvanChInfo::kInput2 && singleBlock) {
            continue;
        }
        (void)factory.create(m_pickerArea, kSfbChannelButton);
        Widget_ChNamePlate* plate = sfbNewest(m_pickerArea, 99);
        if (plate == nullptr) {
            continue;
        }
        const ZorvanChInfo channel(entry.kind, entry.index);
        const std::uint32_t code = channel.encode();
        plate->setGeometry(10 + 81 * (p % 8), kSfbRowTop + kSfbRowPitch * (p / 8), 78, 53);
        (void)plate->setStateLinked(true);
        (void)plate->setParameterName(QLatin1String(kSfbMacro), 0, true);
        (void)plate->setChInfo(channel);
        (void)plate->setShowPairSide(true);
        // The code as tag lets onOpen find the plate that belongs to a strip's source.
        plate->setTag(code);
        (void)plate->setStateValue(0, HVariant(std::int32_t(-1)));
        (void)plate->setStateValue(1, HVariant(code));
        // Corner values add up as bits: 1 top left, 2 top right, 4 bottom left, 8 bottom right.
        // The row comes from the grid entry and not from the place on screen, so the last row is
        // still row 9 when a block is left out.
        int corners = 0;
        if (row == 0) {
            corners = column == 0 ? 1 : (column == 7 ? 2 : 0);
        } else if (row == 9) {
            corners = column == 0 ? 4 : (column == 7 ? 8 : 0);
        }
        if (corners != 0) {
            (void)plate->setRoundCorners(corners);
        }
        (void)connect(plate, &UIWidgets::PAButton::stateChanged, this,
                      &View_SettingFaderBank::stateChangedButtonChannel);
        m_channelButtons.push_back(plate);
        ++p;
    }
    // Read before the resize, because the area's table geometry becomes the visible window, while
    // the area itself grows to the full list.
    const QRect pickerRect = m_pickerArea->geometry();
    // Ten rows give 10 * 56 + 16 = 576 pixels, nine rows 520. The last plate of ten rows ends at
    // 10 + 9 * 56 + 53 = 567, which leaves a margin of 9 below it.
    m_pickerArea->resize(m_pickerArea->width(), (p / 8) * kSfbRowPitch + 16);
    m_pickerScroll->setGeometry(pickerRect);
    (void)m_pickerScroll->setOrientation(2);
    (void)m_pickerScroll->setContent(m_pickerArea);
    // The table position was meant for the view; as scrolled content the area starts at the
    // window's own origin.
    m_pickerArea->move(0, 0);
    (void)m_pickerScroll->setStepSize(kSfbRowPitch);
    (void)m_pickerScroll->setAnimationDuration(200);
    (void)m_pickerScroll->setOpaque(true);
    m_pickerScroll->setFocusPolicy(Qt::ClickFocus);
    m_pickerScroll->installEventFilter(this);
    m_scrollBar = findChild<UIWidgets::PAWidget*>(QStringLiteral("CH_SCROLL_BAR"));
    if (auto* bar = qobject_cast<Widget_ScrollBar*>(m_scrollBar.data())) {
        (void)bar->setBuddy(m_pickerScroll);
        bar->installEventFilter(this);
    }

    const QRect stripRect = m_stripArea->geometry();
    int right = 0;
    for (int i = 0; i < m_stripCount; ++i) {
        (void)factory.create(m_stripArea, kSfbFaderButton);
        Widget_ChNamePlate* plate = sfbNewest(m_stripArea, 200);
        UIWidgets::PAWidget* label = nullptr;
        for (UIWidgets::PAWidget* w : m_stripArea->findChildren<UIWidgets::PAWidget*>(QString(),
                                                                                      Qt::FindDirectChildrenOnly)) {
            if (w->tag() == 299) {
                label = w;
            }
        }
        if (plate == nullptr) {
            continue;
        }
        // Strips are shown in groups of eight with rounded outer ends: 5 is both left corners (1 +
        // 4), 10 both right corners (2 + 8).
        if (i % 8 == 0) {
            (void)plate->setRoundCorners(5);
        } else if (i % 8 == 7) {
            (void)plate->setRoundCorners(10);
        }
        const QRect at(10 + kStripStep * i, 4, 88, 100);
        plate->setGeometry(at);
        plate->setTag(201 + static_cast<std::uint32_t>(i));
        // On at press: the plate's own type follows its style.
        (void)plate->UIWidgets::PAButton::setButtonType(3);
        (void)plate->setStateLinked(true);
        (void)plate->setParameterName(QLatin1String(kSfbSelected), 0, true);
        (void)plate->setChInfo(sfbShown(stripSource(i)));
        (void)plate->setShowPairSide(true);
        (void)plate->setStateValue(0, HVariant(std::int32_t(-1)));
        (void)plate->setStateValue(1, HVariant(std::int32_t(i)));
        // Position i in this list is taken as strip i by onRefresh and modelValueChangedEvent, so
        // plates must be added in strip order.
        m_stripButtons.push_back(plate);
        if (auto* text = qobject_cast<UIWidgets::PALabel*>(label)) {
            text->setTag(300 + static_cast<std::uint32_t>(i));
            text->setGeometry(at.x(), at.y() + at.height(), at.width(), 20);
            (void)text->setText(QString::number(i + 1));
        }
        right = at.x() + at.width();
    }
    // The content ends 10 pixels after the last strip, the same margin as before the first.
    m_stripArea->resize(right + 10, m_stripArea->height());
    // Moves the left edge to 20 and keeps the right edge, so the window gets narrower rather than
    // shifting.
    m_stripScroll->setGeometry(QRect(QPoint(20, stripRect.y()), stripRect.bottomRight()));
    (void)m_stripScroll->setOrientation(1);
    (void)m_stripScroll->setContent(m_stripArea);
    m_stripArea->move(0, 0);
    (void)m_stripScroll->setStepSize(kStripPage);
    (void)m_stripScroll->setAnimationDuration(200);
    m_stripScroll->installEventFilter(this);

    // Made last so that they lie above the scroll areas. As they cover parts of the plates, they
    // must let mouse events through, or presses there would be lost.
    for (const SfbDecoration& d : kSfbDecorations) {
        auto* picture = new UIWidgets::PABase(this);
        (void)picture->setBackground(HVariant(std::int32_t(0)), 2, d.picture);
        picture->setGeometry(d.x, d.y, d.w, d.h);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture->show();
    }
    return 0;
}

// Falls back to strip 0 while slot 1 has no data. The value isn't checked against the strip count,
// so callers have to do that or go through stripSource, which does.
int View_SettingFaderBank::selectedStrip() const { return modelData(1) != nullptr ? intValue(1) : 0; }

// Returns 0, which counts as empty, for an index outside the bank or a slot without data. The
// model value is read as a signed number and cast back, so codes with the top bit set keep their
// bits.
std::uint32_t View_SettingFaderBank::stripSource(int index) const
{
    if (index < 0 || index >= m_stripCount) {
        return 0;
    }
    if (modelData(kSfbStripSlot + static_cast<std::uint32_t>(index)) == nullptr) {
        return 0;
    }
    return static_cast<std::uint32_t>(intValue(kSfbStripSlot + static_cast<std::uint32_t>(index)));
}

// Ignores an index outside the bank; without this test, the write would go to a slot that belongs
// to no strip.
void View_SettingFaderBank::setStripSource(int index, std::uint32_t code)
{
    if (index >= 0 && index < m_stripCount) {
        (void)setValue(HVariant(code), kSfbStripSlot + static_cast<std::uint32_t>(index));
    }
}

// Lets the base class expand its part first, then fills in the selected strip. With strip 3
// selected, the channel plates read and write the source of "ChStrip:3". While there is no
// selection data, the placeholder stays as it is. The result is true in either case.
bool View_SettingFaderBank::expandAddress(QObject* origin, QString& address)
{
    (void)View_AbstractUserSetting::expandAddress(origin, address);
    if (address.contains(QLatin1String(kSfbMacro)) && modelData(1) != nullptr) {
        const int selected = selectedStrip();
        // A selection beyond this model's bank binds nothing.
        if (selected >= 0 && selected < m_stripCount) {
            address.replace(QLatin1String(kSfbMacro), stripAddress(m_model, selected));
        }
    }
    return true;
}

HResult View_SettingFaderBank::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractUserSetting::onOpen(rect, args);
    setGeometry(rect);
    if (modelData(1) != nullptr) {
        const int selected = selectedStrip();
        // Scrolls by whole groups of eight: strip 13 gives 13 / 8 = 1, so the second group is
        // shown.
        m_stripScroll->setOffsetValue((selected / 8) * kStripPage);
        const std::uint32_t code = stripSource(selected);
        // Stays 0 for an empty strip or a source that has no plate in the grid, and the list then
        // opens at its top.
        int y = 0;
        if (code != 0) {
            for (Widget_ChNamePlate* plate : m_channelButtons) {
                if (plate->tag() == code) {
                    y = plate->y();
                    break;
                }
            }
        }
        // The source's row on top, with the margin every row has over it:
        // the shade along the list's top edge lies over that margin, never
        // over the row's plates.
        m_pickerScroll->setOffsetValue(std::max(0, y - kSfbRowTop));
        // The plates' addresses depend on the selected strip, so they are refreshed once the
        // selection is known.
        if (m_pickerArea != nullptr) {
            (void)m_pickerArea->refreshParameters(true);
        }
    }
    return result;
}

// Enables or disables "Clear All" by the current user's rights. Called on each refresh and
// whenever slot 2 reports another user.
void View_SettingFaderBank::refreshPermission()
{
    if (ZorvanContextMenuItem* item = contextMenu()->item(2)) {
        item->enabled = ZorvanUserLevelFacade().isFunctionPermitted(kCustomFaderBankFunction, 0);
    }
    (void)refreshMenu();
}

// Sets the strip plates again from the model, then repaints all plates, those of the channel grid
// included, and brings the menu up to date.
HResult View_SettingFaderBank::onRefresh()
{
    (void)View_AbstractUserSetting::onRefresh();
    for (int i = 0; i < m_stripButtons.size(); ++i) {
        (void)m_stripButtons.at(i)->setChInfo(sfbShown(stripSource(i)));
    }
    for (Widget_ChNamePlate* plate : findChildren<Widget_ChNamePlate*>()) {
        plate->update();
    }
    refreshPermission();
    return 0;
}

// Sorts changes by slot: a new selection refreshes the channel grid, a new user the menu, and a
// new source just the plate of its strip.
HResult View_SettingFaderBank::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = View_AbstractUserSetting::modelValueChangedEvent(slot, data);
    if (slot == 1) {
        for (Widget_ChNamePlate* plate : m_channelButtons) {
            (void)plate->invalidate();
        }
        if (m_pickerArea != nullptr) {
            (void)m_pickerArea->refreshParameters(true);
        }
    } else if (slot == 2) {
        refreshPermission();
    } else if (slot >= kSfbStripSlot && slot < kSfbStripSlot + static_cast<std::uint32_t>(m_stripCount)) {
        // Turns the slot back into the strip number, so slot 7 is strip 4. The list can be shorter
        // than the strip count, hence the size test.
        const int i = static_cast<int>(slot - kSfbStripSlot);
        if (i < m_stripButtons.size()) {
            (void)m_stripButtons.at(i)->setChInfo(sfbShown(static_cast<std::uint32_t>(data.getValue().toInt())));
            (void)m_stripButtons.at(i)->setShowPairSide(true);
        }
    }
    return result;
}

HResult View_SettingFaderBank::title(QString& out) const
{
    out = QStringLiteral("CUSTOM FADER BANK");
    return 0;
}

// Fails unless this is the current view, so a view in the background can't take the keyboard
// focus.
HResult View_SettingFaderBank::focusFirstWidget()
{
    if (m_pickerScroll == nullptr || !isCurrentView()) {
        return 0x80000000u;
    }
    m_pickerScroll->setFocus(Qt::OtherFocusReason);
    return 0;
}

// A press on the view, either scroll area or the scroll bar gives the focus to the channel list.
// The event still goes on to the base class, so the press keeps its normal effect.
bool View_SettingFaderBank::eventFilter(QObject* watched, QEvent* event)
{
    if (event != nullptr && event->type() == QEvent::MouseButtonPress && m_pickerScroll != nullptr &&
        (watched == this || watched == m_pickerScroll || watched == m_stripScroll || watched == m_scrollBar)) {
        m_pickerScroll->setFocus(Qt::MouseFocusReason);
    }
    return View_AbstractUserSetting::eventFilter(watched, event);
}

// When the roll-out plate goes on, looks left from the selected strip for an earlier roll-out and
// treats the strips between the two as one range. Without an earlier roll-out, or with nothing
// between, no other strip is changed here.
void View_SettingFaderBank::stateChangedButtonChannel(UIWidgets::PAButton* button)
{
    auto* plate = qobject_cast<Widget_ChNamePlate*>(button);
    if (plate == nullptr || plate->chInfo().getKind() != ZorvanChInfo::kRollOut || !plate->isOn()) {
        return;
    }
    const int s = selectedStrip();
    // Below 2 there is no room for an earlier roll-out and a strip between them; the smallest case
    // is a roll-out at 0, strip 1 between and strip 2 selected.
    if (s < 2 || s >= m_stripCount) {
        return;
    }
    // Filled from right to left: with strip 6 selected and a roll-out on strip 2 it holds 5, 4, 3.
    // The front is therefore the highest strip and the back the lowest.
    std::vector<int> collected;
    bool endedAtRollOut = false;
    for (int i = s - 1; i >= 0; --i) {
        const std::uint32_t code = stripSource(i);
        if (!sfbEmpty(code) && ZorvanChInfo(code).getKind() == ZorvanChInfo::kRollOut) {
            endedAtRollOut = true;
            break;
        }
        collected.push_back(i);
    }
    if (!endedAtRollOut || collected.empty()) {
        return;
    }
    // One strip with a real channel is enough to ask first, since filling the range would
    // overwrite it.
    bool holdsChannel = false;
    for (int i : collected) {
        holdsChannel = holdsChannel || !sfbEmpty(stripSource(i));
    }
    if (holdsChannel) {
        QVariantMap args;
        // Mode 1 comes with the range to fill, in the example above top 3 and end 5; menuClearBank
        // opens the same view with mode 2 and no range.
        args.insert(QStringLiteral("_ConfirmMode"), 1);
        args.insert(QStringLiteral("_FaderTop"), collected.back());
        args.insert(QStringLiteral("_FaderEnd"), collected.front());
        if (guiSystem() != nullptr) {
            (void)guiSystem()->openView(QStringLiteral("View_ConfirmCustomFaderBank"), args, true);
        }
        return;
    }
    // All strips between are empty, so they take the roll-out at once without a question.
    const std::uint32_t rollOut = plate->chInfo().encode();
    for (int i : collected) {
        setStripSource(i, rollOut);
    }
}

// Only opens the confirmation view; no strip is cleared here.
void View_SettingFaderBank::menuClearBank()
{
    if (guiSystem() != nullptr) {
        (void)guiSystem()->openView(QStringLiteral("View_ConfirmCustomFaderBank"),
                                    {{QStringLiteral("_ConfirmMode"), 2}}, true);
    }
}

}  // namespace ZORVAN
