// The library screen: its holder, widgets, channel, module, category and
// recall filters, and its life cycle. The list half is in
// View_ServiceLibrary_List.cpp, the commands in View_ServiceLibrary_Commands.cpp.
#include "View_ServiceLibrary.h"

#include "Widget_ChNamePlate.h"
#include "Widget_LibraryListCell.h"
#include "Widget_PopupMenu.h"
#include "Widget_ScrollBar.h"
#include "ZorvanGUISystem.h"
#include "ZorvanImageWidget.h"
#include "ZorvanTable.h"
#include "ZorvanWidgetFactory.h"

#include "IModelData.h"
#include "TempModelData.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"

#include <QEvent>
#include <QTimer>

#include <cstring>

namespace ZORVAN {

namespace {

// The held-down picture is formed by joining two string literals, so bg must be a literal and not
// a variable: ":/Common/Button/bt_off" gives ":/Common/Button/bt_off_handled". A new background
// therefore needs a second picture of that name in the resources.
#define SLS_PLAIN_FACE(value, colour, bg)                                                                    \
    {                                                                                                        \
        HVariant(std::int32_t(value)), 13, colour, nullptr, nullptr, 3, bg, bg "_handled"                    \
    }

// The buttons of the left column and the recall buttons: push, one face,
// nine-patch background.
const UIWidgets::ButtonStateProperty kSlsStoreAsLook = {
    2, false, "Store As", 132, 1, {SLS_PLAIN_FACE(0, "#dadada", ":/Common/Button/bt_off"), SLS_PLAIN_FACE(0, "#dadada", ":/Common/Button/bt_off")}, 0};
const UIWidgets::ButtonStateProperty kSlsStoreLook = {
    2, false, "Store", 132, 1, {SLS_PLAIN_FACE(0, "#dadada", ":/Common/Button/bt_off"), SLS_PLAIN_FACE(0, "#dadada", ":/Common/Button/bt_off")}, 0};
// The edit picture would fill the whole button and cover its word: the
// button shows the word alone.
const UIWidgets::ButtonStateProperty kSlsEditLook = {
    2, false, "Edit", 132, 1, {SLS_PLAIN_FACE(0, "#dadada", ":/Common/Button/bt_off"), SLS_PLAIN_FACE(0, "#dadada", ":/Common/Button/bt_off")}, 0};
// The word here is a starting text. setModule replaces it with "Recall " and the name of the
// module page in use, and hides the button when there is no such page.
const UIWidgets::ButtonStateProperty kSlsRecallModuleLook = {
    2, false, "Recall Gate", 132, 1, {SLS_PLAIN_FACE(0, "#dadada", ":/Common/Button/bt_off"), SLS_PLAIN_FACE(0, "#dadada", ":/Common/Button/bt_off")}, 0};
const UIWidgets::ButtonStateProperty kSlsRecallCHLook = {
    2, false, "Recall CH", 132, 1, {SLS_PLAIN_FACE(0, "#dadada", ":/Common/Button/bt_off"), SLS_PLAIN_FACE(0, "#dadada", ":/Common/Button/bt_off")}, 0};

#undef SLS_PLAIN_FACE

// Bank buttons: off and on faces.
const UIWidgets::ButtonStateProperty kSlsBankALook = {
    2,
    false,
    "",
    132,
    2,
    {{HVariant(std::int32_t(0)), 13, "#dadada", nullptr, nullptr, 2, ":/Service/Library/lib_bt_bankA_off",
      ":/Service/Library/lib_bt_bankA_off_handled"},
     {HVariant(std::int32_t(1)), 13, "#EBEBEB", nullptr, nullptr, 2, ":/Service/Library/lib_bt_bankA_on",
      ":/Service/Library/lib_bt_bankA_on_handled"}},
    0};
const UIWidgets::ButtonStateProperty kSlsBankBLook = {
    2,
    false,
    "",
    132,
    2,
    {{HVariant(std::int32_t(0)), 13, "#dadada", nullptr, nullptr, 2, ":/Service/Library/lib_bt_bankB_off",
      ":/Service/Library/lib_bt_bankB_off_handled"},
     {HVariant(std::int32_t(1)), 13, "#181818", nullptr, nullptr, 2, ":/Service/Library/lib_bt_bankB_on",
      ":/Service/Library/lib_bt_bankB_on_handled"}},
    0};
const UIWidgets::ButtonStateProperty kSlsCategoryLook = {
    2,
    false,
    "",
    132,
    1,
    {{HVariant(std::int32_t(0)), 13, "#DFDFDF", nullptr, nullptr, 2, ":/Service/Library/lib_pulldown_bt",
      ":/Service/Library/lib_pulldown_bt_handled"},
     {HVariant(std::int32_t(0)), 13, "#DFDFDF", nullptr, nullptr, 2, ":/Service/Library/lib_pulldown_bt",
      ":/Service/Library/lib_pulldown_bt_handled"}},
    0};
// Header buttons: painted by the screen.
const UIWidgets::ButtonStateProperty kSlsHeaderTitleLook = {
    2, false, "Title", 129, 1, {{HVariant(std::int32_t(0)), 12, "#9CA815", nullptr, nullptr, 1, "#242424", "#191919"}, {HVariant(std::int32_t(0)), 12, "#9CA815", nullptr, nullptr, 1, "#242424", "#191919"}}, 0};
const UIWidgets::ButtonStateProperty kSlsHeaderLockLook = {
    2, false, "", 129, 1, {{HVariant(std::int32_t(0)), 12, "#9CA815", nullptr, nullptr, 1, "#242424", "#191919"}, {HVariant(std::int32_t(0)), 12, "#9CA815", nullptr, nullptr, 1, "#242424", "#191919"}}, 0};
const UIWidgets::ButtonStateProperty kSlsHeaderDateLook = {
    2, false, "Date", 129, 1, {{HVariant(std::int32_t(0)), 12, "#9CA815", nullptr, nullptr, 1, "#242424", "#191919"}, {HVariant(std::int32_t(0)), 12, "#9CA815", nullptr, nullptr, 1, "#242424", "#191919"}}, 0};
const UIWidgets::ButtonStateProperty kSlsHeaderRatingLook = {
    2, false, "Rating", 129, 1, {{HVariant(std::int32_t(0)), 12, "#9CA815", nullptr, nullptr, 1, "#242424", "#191919"}, {HVariant(std::int32_t(0)), 12, "#9CA815", nullptr, nullptr, 1, "#242424", "#191919"}}, 0};
const UIWidgets::ButtonStateProperty kSlsHeaderCommentLook = {
    2, false, "Information", 129, 1, {{HVariant(std::int32_t(0)), 12, "#BEBEBE", nullptr, nullptr, 1, "#242424", "#141414"}, {HVariant(std::int32_t(0)), 12, "#BEBEBE", nullptr, nullptr, 1, "#242424", "#141414"}}, 0};
// Check boxes: the on look when the filter parameter is 0.
const UIWidgets::ButtonStateProperty kSlsCheckLook = {
    0,
    false,
    "",
    132,
    2,
    {{HVariant(std::int32_t(1)), 13, "#dadada", nullptr, nullptr, 2, ":/Common/Button/bt_checkbox_off",
      ":/Common/Button/bt_checkbox_off_handled"},
     {HVariant(std::int32_t(0)), 13, "#181818", nullptr, nullptr, 2, ":/Common/Button/bt_checkbox_on",
      ":/Common/Button/bt_checkbox_on_handled"}},
    0};

const UIWidgets::LabelProperty kSlsNumberLook = {false, 10, "#BEBEBE", 0x42, "", HVariant(std::int32_t(0)), 1, "#242424"};
const UIWidgets::LabelProperty kSlsCommentCaptionLook = {false, 10, "#BEBEBE", 0x21, "Comment", HVariant(std::int32_t(0)), 1, "#242424"};
const UIWidgets::LabelProperty kSlsInformationLook = {false, 12, "white", 0x2001, "", HVariant(std::int32_t(0)), 1, "#242424"};
const UIWidgets::LabelProperty kSlsFilterLabelLook = {false, 10, "#bebebe", 129, "", HVariant(std::int32_t(0)), 0, nullptr};
const UIWidgets::FaceProperty kSlsListBaseLook = {HVariant(std::int32_t(0)), 1, "lightgray"};
const UIWidgets::FaceProperty kSlsLineLook = {HVariant(std::int32_t(0)), 2, ":/Service/Library/lib_bg_line_v"};
const UIWidgets::FaceProperty kSlsRecallBaseLook = {HVariant(std::int32_t(0)), 2, ":/Service/Library/lib_bg_recallsafe"};
const ChNamePlateProperty kSlsPlateLook = {-1, -1, 1, 0, 0, 0, ":/Common/ChNamePlate/cnp_normal", 0};
const ScrollBarProperty kSlsScrollBarLook = {
    nullptr, 2, {HVariant(std::int32_t(0)), 1, "#242424"}, {HVariant(std::int32_t(0)), 1, "#242424"}, 40, 0, true, 1.0f,
    {HVariant(std::int32_t(0)), 0, "#5a5e64", nullptr, nullptr, 1, "#5a5e64", nullptr}, 0};

// Fills the columns that are alike in the whole table, so that a row states its type, name, tag,
// rectangle, click flag and look. The column order must follow ZorvanWidgetDescriptor.
#define SLS_ROW(type, name, tag, x, y, w, h, clickable, look)                                              \
    {                                                                                                       \
        type, name, tag, x, y, w, h, nullptr, nullptr, nullptr, clickable, false, false, nullptr, nullptr, \
            look, nullptr                                                                                   \
    }

// The constructor finds these widgets again in two ways: by tag through its map, or by object name
// for "ScrollBarVertical" and "ChName", whose tag is 0. A changed tag or name must be changed
// there too. The rectangles fit together by hand: BankA starts at 278 and is 122 wide, so BankB
// starts at 400. The scroll bar covers the last 22 pixels of the list base, as both end at x 617.
// The kZwEnd row must stay last, since create() is handed no row count.
const ZorvanWidgetDescriptor kSlsTable[] = {
    SLS_ROW(kZwButton, "BankA", 14, 278, 11, 122, 45, true, &kSlsBankALook),
    SLS_ROW(kZwButton, "BankB", 15, 400, 11, 122, 45, true, &kSlsBankBLook),
    SLS_ROW(kZwButton, "ButtonGategory", 16, 132, 47, 142, 42, true, &kSlsCategoryLook),
    SLS_ROW(kZwLabel, "LabelLibraryNumber", 30, 626, 63, 130, 24, false, &kSlsNumberLook),
    SLS_ROW(kZwButton, "ButtonHeaderTitle", 17, 132, 89, 252, 38, true, &kSlsHeaderTitleLook),
    SLS_ROW(kZwButton, "ButtonHeaderLock", 18, 385, 89, 54, 38, true, &kSlsHeaderLockLook),
    SLS_ROW(kZwButton, "ButtonHeaderTimeStamp", 20, 440, 89, 94, 38, true, &kSlsHeaderDateLook),
    SLS_ROW(kZwButton, "ButtonHeaderRating", 21, 535, 89, 82, 38, true, &kSlsHeaderRatingLook),
    SLS_ROW(kZwButton, "ButtonHeaderComment", 19, 626, 89, 130, 38, false, &kSlsHeaderCommentLook),
    SLS_ROW(kZwBase, "BaseLibraryList", 31, 132, 127, 485, 230, true, &kSlsListBaseLook),
    SLS_ROW(kZwScrollBar, "ScrollBarVertical", 0, 595, 127, 22, 230, true, &kSlsScrollBarLook),
    SLS_ROW(kZwLabel, "None", 0, 626, 127, 130, 28, false, &kSlsCommentCaptionLook),
    SLS_ROW(kZwLabel, "Infomation", 29, 626, 155, 130, 202, false, &kSlsInformationLook),
    SLS_ROW(kZwChNamePlate, "ChName", 0, 27, 47, 88, 77, false, &kSlsPlateLook),
    SLS_ROW(kZwButton, "ButtonUpdate", 11, 17, 156, 110, 42, true, &kSlsStoreAsLook),
    SLS_ROW(kZwButton, "ButtonCreate", 12, 17, 216, 110, 42, true, &kSlsStoreLook),
    SLS_ROW(kZwButton, "ButtonEdit", 13, 17, 276, 110, 42, true, &kSlsEditLook),
    SLS_ROW(kZwButton, "ButtonRecallModule", 1, 110, 371, 138, 42, true, &kSlsRecallModuleLook),
    SLS_ROW(kZwBase, "BaseVerticalLine", 2, 259, 372, 1, 40, false, &kSlsLineLook),
    SLS_ROW(kZwBase, "BaseRecallCH", 3, 271, 370, 506, 44, false, &kSlsRecallBaseLook),
    SLS_ROW(kZwButton, "ButtonRecallCH", 4, 275, 371, 117, 42, true, &kSlsRecallCHLook),
    SLS_ROW(kZwButton, "RecallCHFileter1", 5, 503, 372, 40, 40, true, &kSlsCheckLook),
    SLS_ROW(kZwLabel, "LABELRecallCHFileter1", 8, 543, 370, 42, 44, true, &kSlsFilterLabelLook),
    SLS_ROW(kZwButton, "RecallCHFileter2", 6, 585, 372, 40, 40, true, &kSlsCheckLook),
    SLS_ROW(kZwLabel, "LABELRecallCHFileter2", 9, 625, 368, 58, 48, true, &kSlsFilterLabelLook),
    SLS_ROW(kZwButton, "RecallCHFileter1", 7, 683, 372, 40, 40, true, &kSlsCheckLook),
    SLS_ROW(kZwLabel, "LABELRecallCHFileter3", 10, 723, 370, 54, 44, true, &kSlsFilterLabelLook),
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

#undef SLS_ROW

// The SLOT texts are looked up by name at run time. Renaming a menu slot in the class without
// changing it here compiles, but the entry then no longer finds its slot.
const ZorvanContextMenuEntry kSlsMenu[] = {
    {1, "Copy", 1, 1, ":/Common/ContextMenu/icon_copy", SLOT(menuCopy())},
    {1, "Cut", 0, 1, ":/Common/ContextMenu/icon_cut", SLOT(menuCut())},
    {1, "Paste", 0, 1, ":/Common/ContextMenu/icon_paste", SLOT(menuPaste())},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {1, "Delete", 0, 1, ":/Common/ContextMenu/icon_clear", SLOT(menuDelete())},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

// Remembered categories by library group.
const char* const kSlsCategoryKeys[3] = {"_InputCh", "_OutputCh", "_FXRtnCh"};

// One recall filter: the word beside the check box and the parameter the box is bound to.
// setupFilters puts both into the widgets.
struct SlsFilterRow {
    const char* label;
    const char* address;
};
const SlsFilterRow kSlsHA = {"HA", "/Setup/Library:0/QZ:0/Filter:0/HA:0"};
// The line break splits the word over two lines, as the label is narrow.
const SlsFilterRow kSlsInputSelect = {"Input\nSelect", "/Setup/Library:0/QZ:0/Filter:0/InputSelect:0"};
const SlsFilterRow kSlsName = {"Name", "/Setup/Library:0/QZ:0/Filter:0/Name:0"};
const SlsFilterRow kSlsFX = {"FX", "/Setup/Library:0/QZ:0/Filter:0/FX:0"};
// Shows the same word as kSlsFX but switches another parameter. FX returns (layout 2) use the FX
// filter, while the group and stereo mix kinds (layout 3) use this one.
const SlsFilterRow kSlsInsFX = {"FX", "/Setup/Library:0/QZ:0/Filter:0/InsFX:0"};
const SlsFilterRow kSlsGEQ = {"GEQ", "/Setup/Library:0/QZ:0/Filter:0/GEQ:0"};
// The three rows of each filter layout 0 to 5; null for none.
const SlsFilterRow* const kSlsFilters[6][3] = {
    {&kSlsHA, &kSlsInputSelect, &kSlsName}, {&kSlsHA, &kSlsInputSelect, &kSlsName}, {&kSlsFX, &kSlsName, nullptr},
    {&kSlsInsFX, &kSlsName, nullptr},       {&kSlsGEQ, &kSlsName, nullptr},        {&kSlsName, nullptr, nullptr},
};

// Module bits of a channel's element code.
constexpr int kSlsBitEQ = 3;
// moduleExistsOn pairs these bits with the module numbers set by setModule. The two numberings
// differ: GEQ is bit 4 here but module 6 there.
constexpr int kSlsBitGEQ = 4;
constexpr int kSlsBitGate = 6;
constexpr int kSlsBitComp = 7;
// Module 7 (FX) is tested with this bit for library group 2 and with the insert bit below for
// library group 1.
constexpr int kSlsBitFxReturn = 8;
constexpr int kSlsBitInsertFx = 11;
constexpr int kSlsBitLeveler = 13;
constexpr int kSlsBitDucker = 14;

// Tells whether a channel's element code has a module bit set. An invalid channel or a negative
// code has no modules. The stereo flag shares the code with the module bits and is masked out
// first, so that it cannot pass for a module. Gate, bit 6, is tested with 1u << 6 = 0x40.
bool slsHasBit(const ZorvanChInfo& channel, int bit)
{
    const std::int32_t element = channel.getElement();
    if (!channel.isValid() || element < 0) {
        return false;
    }
    return ((static_cast<std::uint32_t>(element) & ~static_cast<std::uint32_t>(ZorvanChInfo::kStereoFlag)) &
            (1u << bit)) != 0;
}

// A number carried in a view argument; false for any other type.
bool slsArgumentNumber(const QVariant& value, std::uint32_t* out)
{
    // The type is checked before converting because QVariant would also turn text, a bool or a
    // double into a number. An argument of such a type is refused, and the caller keeps its own
    // value.
    switch (static_cast<QMetaType::Type>(value.userType())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        bool ok = false;
        const qulonglong v = value.toULongLong(&ok);
        // A negative signed number is refused here as well: -1 widens to 0xFFFFFFFFFFFFFFFF, which
        // is above the 32-bit limit. The output is written on success only.
        if (!ok || v > 0xFFFFFFFFull) {
            return false;
        }
        *out = static_cast<std::uint32_t>(v);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Holder

View_ServiceLibrary::ViewHolder_ServiceLibrary::ViewHolder_ServiceLibrary(QObject* parent, const char* layerName,
                                                                          const char* viewName, bool persistent)
    : UIWidgets::ViewHolder(parent, layerName, viewName, persistent)
{
}

// Decides before the screen exists whether it could open. It asks resolveSelectedChannel, the same
// function onOpen uses, so both judge the same channel, including one given in the arguments.
bool View_ServiceLibrary::ViewHolder_ServiceLibrary::canOpen(QVariantMap& args)
{
    ModelFramework::IModelDataCollection* models = guiSystem() != nullptr ? guiSystem()->modelCollection() : nullptr;
    if (models == nullptr) {
        return false;
    }
    ModelFramework::IModelData* parameter = nullptr;
    const char* address = kSelectedChannelAddress;
    if (hlib_failed(models->getModelDataByPath(&parameter, address, static_cast<unsigned>(std::strlen(address)))) ||
        parameter == nullptr) {
        return false;
    }
    // The channel must be worked out before the parameter is released, because its value and its
    // range are both read from it.
    const ZorvanChInfo channel = resolveSelectedChannel(parameter, args);
    (void)parameter->release();
    // Every channel the screen can work on, and no other: a group, DCA or
    // monitor would make the opening fail after the service screen closed.
    return LibraryItemCacheList::libraryGroupOfChannelKind(channel.getKind()) != 4;
}

UIWidgets::View* View_ServiceLibrary::ViewHolder_ServiceLibrary::createInstance(QWidget* parent)
{
    return new View_ServiceLibrary(&info(), parent);
}

// ---------------------------------------------------------------------------
// Construction

View_ServiceLibrary::View_ServiceLibrary(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractService(info, parent), m_list(0, 0, 0)
{
    registerLibraryMetaTypes();
    (void)m_linkControl.init(&m_fields);
    // The screen filters its own events too, so a press on its bare surface also gives the list
    // the keyboard focus (see eventFilter).
    installEventFilter(this);
    setObjectName(QStringLiteral("View_ServiceLibrary"));
    (void)createImageWidget(this, QRect(0, 87, 800, 41), QStringLiteral(":/Service/Library/lib_title_bg"));
    // The title background above is made before the table's widgets and so lies beneath them,
    // since Qt stacks later siblings on top. The shade pictures further down are made after the
    // widgets in order to lie over them.
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kSlsTable);
    // The list was constructed with zeros, so the bank and the category are copied in from the
    // members. From here on the two copies have to be changed together, as setChannel does for the
    // category.
    m_list.bank = m_bank;
    m_list.categoryFilter = m_category;
    (void)m_list.pushSortKey(LibraryItemCacheList::kColumnTitle, false);
    // The banks' item headers are read into the header store once the
    // events in hand have run: when the editor builds this screen ahead, in
    // its idle time, so that the first opening (and the library manager)
    // finds them there; when the screen is built for its opening, after it
    // has shown.
    QTimer::singleShot(0, this, [] {
        (void)LibraryItemCacheList::storeBankHeaders(LibraryItemCacheList::BankA);
        (void)LibraryItemCacheList::storeBankHeaders(LibraryItemCacheList::BankB);
    });

    // Enters each tagged widget into the map and wires it by its tag. findChildren returns a
    // finished list, so the table that buildTable adds during the loop is not visited.
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>()) {
        const std::uint32_t tag = w->tag();
        // Tag 0 means untagged. If a tag occurs twice, the widget found first keeps it and the
        // later one is neither mapped nor connected.
        if (tag == 0 || m_byTag.contains(tag)) {
            continue;
        }
        m_byTag.insert(tag, w);
        auto* button = qobject_cast<UIWidgets::PAButton*>(w);
        switch (tag) {
        case kTagRecallModule:
        case kTagRecallCH:
        case kTagStoreAs:
        case kTagStore:
        case kTagEdit:
            if (button != nullptr) {
                (void)connect(button, &UIWidgets::PAButton::released, this, &View_ServiceLibrary::releaseButton);
            }
            break;
        // Bank and header buttons are connected through the queue: their slots run from the event
        // loop after the button has finished handling its release. The recall, store, edit and
        // category buttons call their slots directly.
        case kTagBankA:
            if (button != nullptr) {
                (void)connect(button, &UIWidgets::PAButton::released, this, &View_ServiceLibrary::releaseButtonBankA,
                              Qt::QueuedConnection);
            }
            break;
        case kTagBankB:
            if (button != nullptr) {
                (void)connect(button, &UIWidgets::PAButton::released, this, &View_ServiceLibrary::releaseButtonBankB,
                              Qt::QueuedConnection);
            }
            break;
        case kTagCategory:
            if (button != nullptr) {
                (void)connect(button, &UIWidgets::PAButton::released, this,
                              &View_ServiceLibrary::pressButtonCategory);
            }
            break;
        case kTagHeaderTitle:
        case kTagHeaderLock:
        case kTagHeaderDate:
        case kTagHeaderRating:
            if (button != nullptr) {
                // Kept in a list so that the destructor can take the event filter off the same
                // buttons again.
                m_headerButtons.append(button);
                (void)connect(button, &UIWidgets::PAButton::released, this,
                              &View_ServiceLibrary::releaseListHeaderButton, Qt::QueuedConnection);
                (void)connect(button, &UIWidgets::PAWidget::delegatePaintEvent, this,
                              &View_ServiceLibrary::paintListHeaderButton);
                button->installEventFilter(this);
            }
            break;
        // The factory makes only an empty base for the list. The table is built into it here, so
        // m_table stays null if the base is missing, and later code tests for that.
        case kTagListBase:
            buildTable(w);
            break;
        default:
            break;
        }
    }

    (void)createImageWidget(this, QRect(132, 89, 656, 10), QStringLiteral(":/Service/Library/lib_title_shade_top"));
    (void)createImageWidget(this, QRect(0, 349, 800, 10), QStringLiteral(":/Service/Library/lib_list_shade_btm"));
    (void)createImageWidget(this, QRect(132, 89, 6, 269), QStringLiteral(":/Service/Library/lib_list_shade_left"));
    // Can be linked only now, as the loop above creates the table.
    m_scrollBar = findChild<Widget_ScrollBar*>(QStringLiteral("ScrollBarVertical"));
    if (m_scrollBar != nullptr && m_table != nullptr) {
        (void)m_scrollBar->setBuddy(m_table);
        m_scrollBar->installEventFilter(this);
        // The bottom shade starts at y 349 and the bar reaches down to y 357, so without raising
        // it the shade would lie over the bar's last 8 pixels.
        m_scrollBar->raise();
    }

    (void)setParameterName(QLatin1String(kSelectedChannelAddress), kSelectedChannelSlot, false);
    (void)setParameterName(QStringLiteral("/StaticSetup/DateTime:0/DateFormat:0"), kDateFormatSlot, false);
    (void)setParameterName(QStringLiteral("/StaticSetup/DateTime:0/TimeFormat:0"), kTimeFormatSlot, false);
    (void)setParameterName(QStringLiteral("/StaticSetup/UserAccount/CurrentUserIndex"), kCurrentUserSlot, false);
    (void)contextMenu()->setItems(this, kSlsMenu);
    m_namePlate = findChild<Widget_ChNamePlate*>(QStringLiteral("ChName"));
    if (m_namePlate != nullptr) {
        m_namePlate->raise();
    }
    if (UIWidgets::PAButton* close = rightButton()) {
        close->raise();
    }
    // Registered last, when the widgets a bank message may lead to are in place. The destructor
    // takes it back first, for the same reason in reverse.
    addServiceBankListener(this);
}

// The child widgets still exist while this body runs, because Qt deletes them later, in the base
// destructor. The filters are taken off here so that the children's last events no longer pass
// through this screen.
View_ServiceLibrary::~View_ServiceLibrary()
{
    removeServiceBankListener(this);
    for (UIWidgets::PAButton* b : m_headerButtons) {
        b->removeEventFilter(this);
    }
    if (m_scrollBar != nullptr) {
        m_scrollBar->removeEventFilter(this);
    }
    if (m_table != nullptr) {
        m_table->removeEventFilter(this);
    }
    removeEventFilter(this);
    delete m_categoryPopup;
}

// Builds the list table over the whole of its base widget and connects its painting, selection and
// panel presses to this screen. Called from the constructor's loop when it meets the list base.
void View_ServiceLibrary::buildTable(UIWidgets::PAWidget* base)
{
    m_table = new ZorvanTable(base, 2, 0, this);
    m_table->setGeometry(base->rect());
    (void)m_table->setStepSize(kRowPitch);
    (void)connect(m_table, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_ServiceLibrary::paintListBackground);
    (void)connect(m_table, &UIWidgets::PATable::changeSelected, this, &View_ServiceLibrary::changeSeleted);
    (void)connect(m_table, &ZorvanTable::delegatePanelButtonPress, this,
                  &View_ServiceLibrary::delegatePanelButtonPress);
    // A press on the table passes through eventFilter, which gives the table the focus before the
    // press itself is handled.
    m_table->installEventFilter(this);
}

// Null for a tag that no widget has, so callers must test the result.
UIWidgets::PAWidget* View_ServiceLibrary::widgetByTag(std::uint32_t tag) const { return m_byTag.value(tag, nullptr); }

// Also null when the tag belongs to a widget that is not a button, such as a label or a base.
UIWidgets::PAButton* View_ServiceLibrary::buttonByTag(std::uint32_t tag) const
{
    return qobject_cast<UIWidgets::PAButton*>(widgetByTag(tag));
}

// Watches the screen itself, the header buttons, the scroll bar and the table. A mouse press on
// one of them moves the keyboard focus to the list, so that keys go on working there after a
// header or the bar was used.
bool View_ServiceLibrary::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && m_table != nullptr) {
        m_table->setFocus(Qt::OtherFocusReason);
    }
    // The press is not swallowed here: the base class decides, and the widget still gets its
    // click.
    return View_AbstractService::eventFilter(watched, event);
}

HResult View_ServiceLibrary::focusFirstWidget()
{
    // Fails without touching the focus when another view is current, so that this screen does not
    // take the keyboard away from it.
    if (!isCurrentView() || m_table == nullptr) {
        return 0x80000000u;
    }
    m_table->setFocus(Qt::OtherFocusReason);
    return 0;
}

// ---------------------------------------------------------------------------
// Channel, module, category and filters

ZorvanChInfo View_ServiceLibrary::resolveSelectedChannel(ModelFramework::IModelData* parameter,
                                                         const QVariantMap& args)
{
    // Chooses the channel to work on: the console's selected channel, unless the arguments carry a
    // usable "_SelectedChannel". Without a parameter the code stays invalid, even if an argument
    // is given, because there is no range to check it against.
    std::uint32_t code = ZorvanChInfo::kInvalidCode;
    if (parameter != nullptr) {
        code = static_cast<std::uint32_t>(parameter->getValue().toInt());
        const auto it = args.constFind(QStringLiteral("_SelectedChannel"));
        std::uint32_t given = 0;
        if (it != args.constEnd() && slsArgumentNumber(*it, &given)) {
            const auto minimum = static_cast<std::uint32_t>(parameter->getMinimum().toInt());
            const auto maximum = static_cast<std::uint32_t>(parameter->getMaximum().toInt());
            // The upper bound is exclusive. With a range of 0 to 100, an argument of 99 is taken,
            // while 100 is ignored and the selected channel is used.
            if (given >= minimum && given < maximum) {
                code = given;
            }
        }
    }
    return ZorvanChInfo(code);
}

// Moves the screen to a channel: library group, name plate, filter layout and remembered category.
// Group 4 means that the library has nothing for this kind. It is refused before a member is
// changed, so after a failure the previous channel is still fully in place. The buttons and filter
// boxes are not redrawn here; the callers do that afterwards.
HResult View_ServiceLibrary::setChannel(const ZorvanChInfo& channel)
{
    const std::int32_t group = LibraryItemCacheList::libraryGroupOfChannelKind(channel.getKind());
    if (group == 4) {
        return 0x80000000u;
    }
    m_group = group;
    m_channel = channel;
    if (m_namePlate != nullptr) {
        (void)m_namePlate->setChInfo(channel);
    }
    // The layout is a row number of kSlsFilters. A mix, for example, gets layout 4: GEQ and Name,
    // with the third box unused.
    switch (channel.getKind()) {
    case ZorvanChInfo::kInput:
    case ZorvanChInfo::kInput2:
        m_filterLayout = 0;
        break;
    case ZorvanChInfo::kStIn:
        m_filterLayout = 1;
        break;
    case ZorvanChInfo::kFxRtn:
        m_filterLayout = 2;
        break;
    case ZorvanChInfo::kGroup:
    case ZorvanChInfo::kStMix:
        m_filterLayout = 3;
        break;
    case ZorvanChInfo::kMix:
    case ZorvanChInfo::kStereo:
        m_filterLayout = 4;
        break;
    case ZorvanChInfo::kMono:
    case ZorvanChInfo::kMatrix:
        m_filterLayout = 5;
        break;
    default:
        // Outside the table's 0 to 5 on purpose: setupFilters refuses it instead of reading past
        // the array.
        m_filterLayout = 7;
        break;
    }
    // Needs the new m_group, since the categories are remembered by group. The list's filter is
    // set along with it, so that the list and the category button agree.
    m_category = rememberedCategory(m_group);
    m_list.categoryFilter = m_category;
    return 0;
}

// Reads the category last used in a library group from the view's properties. The result is valid
// for the group whatever was stored: a missing, unreadable or foreign value falls back to the
// group's first category.
std::int32_t View_ServiceLibrary::rememberedCategory(std::int32_t group)
{
    if (group < 0 || group > 2 || viewInfo() == nullptr) {
        return 0;
    }
    const QVariant stored = viewInfo()->property(QLatin1String(kSlsCategoryKeys[group]));
    bool has = false;
    std::int32_t key = 0;
    if (stored.isValid()) {
        // saveCategory stores the enum, which is a type of its own inside a QVariant, so it is
        // tested by type. Any other type is accepted if it converts to a number.
        if (stored.userType() == qMetaTypeId<LibraryItemCache::CategoryEnum>()) {
            key = stored.value<LibraryItemCache::CategoryEnum>();
            has = true;
        } else {
            bool ok = false;
            key = stored.toInt(&ok);
            has = ok;
        }
    }
    // Each group owns a range of keys: 0 to 8 for group 0, 10 to 12 for group 1, 14 and 15 for
    // group 2. A stored 13 read for group 1 is out of range and becomes 10. Keys 9 and 13 belong
    // to no group.
    switch (group) {
    case 0:
        return has && key >= 0 && key <= 8 ? key : 0;
    case 1:
        return has && key >= 10 && key <= 12 ? key : 10;
    default:
        return has && key == 15 ? 15 : 14;
    }
}

// Stores the category under the group's key. The value is not checked against the group's range
// here; rememberedCategory does that when reading. The group and the category must belong
// together, so call this before setChannel replaces both.
HResult View_ServiceLibrary::saveCategory(std::int32_t group, std::int32_t category)
{
    if (group < 0 || group > 2 || viewInfo() == nullptr) {
        return 0x80000000u;
    }
    return viewInfo()->setProperty(QLatin1String(kSlsCategoryKeys[group]),
                                   QVariant::fromValue(static_cast<LibraryItemCache::CategoryEnum>(category)));
}

// Works out which module the screen was opened for from the name of the page in "_CurrentView",
// and sets the module recall button to match. It reads m_channel, so setChannel must have run
// before. Opened from "View_SelChGate", it gives module 2 and the button "Recall Gate". Opened
// from a page not listed, it gives module 0, which stands for the whole channel.
HResult View_ServiceLibrary::setModule(const QVariantMap& args)
{
    struct Page {
        const char* view;
        std::int32_t module;
        const char* name;
    };
    // Matched by containment, so text around the page name does no harm. No name in the list is
    // part of another, so the order of the rows does not matter; keep that so when adding one.
    static const Page pages[] = {{"View_SelChEQ", 1, "EQ"},           {"View_SelChGate", 2, "Gate"},
                                 {"View_SelChComp", 3, "COMP"},       {"View_SelChLeveler", 4, "Leveler"},
                                 {"View_SelChDucker", 5, "Ducker"},   {"View_SelChGEQ", 6, "GEQ"},
                                 {"View_SelChFx", 7, "FX"}};
    // 9 marks "no page matched" during the search and is turned into 0 below. It does not leave
    // this method.
    m_module = 9;
    const QString current = args.value(QStringLiteral("_CurrentView")).toString();
    QString name;
    for (const Page& p : pages) {
        if (current.contains(QLatin1String(p.view))) {
            m_module = p.module;
            name = QLatin1String(p.name);
            break;
        }
    }
    // The FX page counts as a module only for FX returns, groups and stereo mixes. For another
    // kind the screen falls back to the whole channel, and the name "FX" found above is then not
    // used.
    if (m_module == 7) {
        const std::int32_t kind = m_channel.getKind();
        if (kind != ZorvanChInfo::kFxRtn && kind != ZorvanChInfo::kGroup && kind != ZorvanChInfo::kStMix) {
            m_module = 0;
        }
    }
    if (m_module == 9) {
        m_module = 0;
    }
    m_dataType = m_module;
    m_destinationText = m_module == 0 ? QStringLiteral("CH") : name;
    UIWidgets::PAButton* button = buttonByTag(kTagRecallModule);
    UIWidgets::PAWidget* line = widgetByTag(kTagVerticalLine);
    if (button != nullptr) {
        // The text is changed only when there is a module. With module 0 the old text stays, but
        // the button and the line beside it are hidden.
        if (m_module != 0) {
            button->setText(QStringLiteral("Recall ") + m_destinationText);
            button->update();
        }
        button->setVisible(m_module != 0);
    }
    if (line != nullptr) {
        line->setVisible(m_module != 0);
    }
    return 0;
}

// Tells whether a module number from setModule makes sense on a channel. modelValueChangedEvent
// asks it before following a new selection. Module 0, the whole channel, exists wherever the
// library has a group for the channel; the others depend on the bits of the channel's element
// code.
bool View_ServiceLibrary::moduleExistsOn(const ZorvanChInfo& channel, std::int32_t module)
{
    const std::int32_t group = LibraryItemCacheList::libraryGroupOfChannelKind(channel.getKind());
    if (group == 4) {
        return false;
    }
    switch (module) {
    case 0:
        return true;
    case 1:
        return slsHasBit(channel, kSlsBitEQ);
    case 2:
        return slsHasBit(channel, kSlsBitGate);
    case 3:
        return slsHasBit(channel, kSlsBitComp);
    case 4:
        return slsHasBit(channel, kSlsBitLeveler);
    case 5:
        return slsHasBit(channel, kSlsBitDucker);
    case 6:
        return slsHasBit(channel, kSlsBitGEQ);
    case 7:
        // FX returns and output channels keep their effect under different bits. For group 0 the
        // answer is false, whatever the bits say.
        return group == 2 ? slsHasBit(channel, kSlsBitFxReturn)
                          : (group == 1 ? slsHasBit(channel, kSlsBitInsertFx) : false);
    default:
        return false;
    }
}

// Binds the three check boxes and labels to the filters of the current layout. It is run after
// setChannel, which chooses the layout. A layout outside 0 to 5 is refused and leaves the boxes as
// they were.
HResult View_ServiceLibrary::setupFilters()
{
    if (m_filterLayout < 0 || m_filterLayout > 5) {
        return 0x80000000u;
    }
    for (int i = 0; i < 3; ++i) {
        const SlsFilterRow* row = kSlsFilters[m_filterLayout][i];
        // The tags are counted up from the first one, so the three boxes must have consecutive
        // tags, and so must the three labels: 5, 6, 7 and 8, 9, 10 in kSlsTable.
        UIWidgets::PAButton* box = buttonByTag(kTagFilter1 + static_cast<std::uint32_t>(i));
        UIWidgets::PAWidget* label = widgetByTag(kTagFilterLabel1 + static_cast<std::uint32_t>(i));
        if (box != nullptr) {
            // A box without a filter is hidden and also loses its link and its address. Otherwise
            // it would stay bound to the parameter of the previous channel's layout.
            box->setVisible(row != nullptr);
            (void)box->setStateLinked(row != nullptr);
            (void)box->setParameterName(row != nullptr ? QLatin1String(row->address) : QStringLiteral("NULL"), 0,
                                        true);
        }
        if (label != nullptr) {
            label->setVisible(row != nullptr);
            if (auto* l = qobject_cast<UIWidgets::PALabel*>(label)) {
                (void)l->setText(row != nullptr ? QString::fromLatin1(row->label) : QString());
            }
        }
    }
    return 0;
}

std::int32_t View_ServiceLibrary::libraryChannel(std::uint32_t* number) const
{
    return libraryChannelOf(m_channel, number);
}

// Translates a channel kind into the library's channel type and, if asked, its number. A kind not
// listed gives kChTypeNone. The number may be null when the type alone is wanted, as in
// channelCategory.
std::int32_t View_ServiceLibrary::libraryChannelOf(const ZorvanChInfo& channel, std::uint32_t* number)
{
    std::int32_t key = LibraryItemCache::kChTypeNone;
    switch (channel.getKind()) {
    case ZorvanChInfo::kInput:
    case ZorvanChInfo::kInput2:
        key = LibraryItemCache::kChTypeCH;
        break;
    case ZorvanChInfo::kStIn:
        key = LibraryItemCache::kChTypeSTIN;
        break;
    case ZorvanChInfo::kFxRtn:
        key = LibraryItemCache::kChTypeFXRN;
        break;
    case ZorvanChInfo::kDCA:
        key = LibraryItemCache::kChTypeDCA;
        break;
    case ZorvanChInfo::kGroup:
        key = LibraryItemCache::kChTypeGRP;
        break;
    case ZorvanChInfo::kMix:
        key = LibraryItemCache::kChTypeMX;
        break;
    case ZorvanChInfo::kStMix:
        key = LibraryItemCache::kChTypeMXst;
        break;
    case ZorvanChInfo::kMono:
        key = LibraryItemCache::kChTypeMONO;
        break;
    case ZorvanChInfo::kStereo:
        key = LibraryItemCache::kChTypeST;
        break;
    case ZorvanChInfo::kMatrix:
        key = LibraryItemCache::kChTypeMTX;
        break;
    default:
        break;
    }
    if (number != nullptr) {
        std::int32_t n = channel.getIndex();
        // The library counts both input blocks as one row of channels, so the second block
        // continues after the first. With 32 channels in the first block, index 5 of the second
        // becomes 37. A negative index is reported as 0.
        if (channel.getKind() == ZorvanChInfo::kInput2) {
            n += ZorvanChInfo::getInputChannelCount();
        }
        *number = static_cast<std::uint32_t>(n < 0 ? 0 : n);
    }
    return key;
}

// Finds the category that fits the channel from the category text of its label and its library
// type. If the channel is invalid or the parameter cannot be read, the text stays empty and the
// type alone is left to decide.
std::int32_t View_ServiceLibrary::channelCategory()
{
    const std::int32_t type = libraryChannel(nullptr);
    QByteArray text;
    if (m_channel.isValid()) {
        ModelFramework::TempModelData data;
        const QString address = QString::fromStdString(m_channel.getText(ZorvanChInfo::kStyleAddress)) +
                                QStringLiteral("/Label:0/Category:0");
        if (!hlib_failed(resolveParameter(data, address)) && data.isValid()) {
            const HVariant value = data.getValue();
            if (value.toString() != nullptr) {
                // Copied into a byte array because the value that owns the characters ends with
                // this block, while the text is needed below.
                text = QByteArray(value.toString());
            }
        }
    }
    // constData() of an empty byte array points to an empty string, so the callee does not get a
    // null pointer here.
    return LibraryItemCacheList::categoryKeyFor(text.constData(), type);
}

// ---------------------------------------------------------------------------
// Life cycle

HResult View_ServiceLibrary::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult base = View_AbstractService::onOpen(rect, args);
    if (hlib_failed(base)) {
        return base;
    }
    // The channel comes first, since the module, the filters, the menu and the buttons set below
    // depend on it. If the library cannot serve it, the opening fails before one of them is
    // touched.
    if (hlib_failed(setChannel(resolveSelectedChannel(modelData(kSelectedChannelSlot), args)))) {
        return 0x80000006u;
    }
    (void)setModule(args);
    // Any movement left from the last use is stopped before the offset and the count are reset, so
    // that it cannot shift the list again. The list is only emptied here; onRefresh fills it
    // through reloadList.
    if (m_table != nullptr) {
        (void)m_table->stopScrolling(false);
        m_table->setOffsetValue(0);
        (void)m_table->setCellCount(0);
    }
    m_resetScroll = true;
    (void)updateCategoryButton();
    (void)updateButtons();
    (void)updateMenu();
    (void)setBankButtons(false);
    (void)setupFilters();
    return 0;
}

// Has the library keyboard and the help view refreshed, since both accompany this screen. Called
// after a refresh and after each parameter change.
void View_ServiceLibrary::refreshCompanions()
{
    (void)guiSystem()->refreshView(QStringLiteral("View_KeyboardLibrary"), true);
    (void)guiSystem()->refreshView(QStringLiteral("View_HelpTutorial"), true);
}

HResult View_ServiceLibrary::onRefresh()
{
    const HResult a = View_AbstractService::onRefresh();
    const HResult b = reloadList();
    if (m_namePlate != nullptr) {
        (void)m_namePlate->invalidate();
    }
    refreshCompanions();
    // The two results are joined bit by bit, so 0 comes back only if both steps returned 0. With
    // two different failures the value is a mix, good for testing but not for telling which step
    // failed.
    return a | b;
}

// Rereads the list after its bank has changed. Other service banks and the library bank not on
// show are ignored. The first message posts one read and sets m_bankReadPosted; further ones are
// dropped until it has run, so a paste of five items that reports five changes costs one read. The
// posted call is tied to this object, and Qt discards it if the screen is destroyed first.
void View_ServiceLibrary::onServiceBankChanged(ServiceBankKind kind, std::int32_t bank)
{
    if (kind != ServiceBankKind::Library || bank != m_bank || m_bankReadPosted) {
        return;
    }
    // Read once the operation (and any others of the same turn: a paste's,
    // a drop's) has answered: before anything is painted, never in the
    // middle of the operation that changed the bank.
    m_bankReadPosted = true;
    (void)QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before reading, so that a change reported during or after the read posts a
            // new one instead of being lost.
            m_bankReadPosted = false;
            // A hidden screen reads its bank when it opens again.
            if (m_table != nullptr && isVisible()) {
                (void)reloadList();
            }
        },
        Qt::QueuedConnection);
}

// Follows the parameters bound in the constructor: selected channel, current user, and date and
// time format. The user affects the menu; the formats need the list read again, as it shows dates.
HResult View_ServiceLibrary::modelValueChangedEvent(std::uint32_t modelNo, ModelFramework::IModelData& data)
{
    if (modelNo == kSelectedChannelSlot) {
        const ZorvanChInfo next(static_cast<std::uint32_t>(data.getValue().toInt()));
        // The screen follows the new channel only if the module it was opened for exists there.
        // Opened for the gate, it closes when a channel without a gate is selected. The category
        // is saved before setChannel, which overwrites both m_group and m_category; afterwards the
        // old pair would be gone.
        if (moduleExistsOn(next, m_module)) {
            (void)saveCategory(m_group, m_category);
            if (!hlib_failed(setChannel(next))) {
                (void)updateCategoryButton();
                (void)updateButtons();
                (void)updateMenu();
                (void)setBankButtons(false);
                (void)setupFilters();
                // The rows belong to a different channel and perhaps to another category, so the
                // old scroll position no longer means anything.
                m_resetScroll = true;
                (void)reloadList();
                // An open category popup would still offer the choices of the channel just left.
                delete m_categoryPopup;
            }
        } else {
            (void)guiSystem()->closeView(QStringLiteral("LayerLibrary"), QStringLiteral("View_ServiceLibrary"), true);
        }
    } else if (modelNo == kCurrentUserSlot) {
        (void)updateMenu();
    } else if (modelNo == kDateFormatSlot || modelNo == kTimeFormatSlot) {
        (void)reloadList();
    }
    refreshCompanions();
    update();
    return 0;
}

HResult View_ServiceLibrary::onClose()
{
    (void)guiSystem()->closeView(QStringLiteral("LayerLibrarySub"), QString(), true);
    return View_AbstractService::onClose();
}

// Saves the category once more on closing. While the screen is open it is stored only when the
// channel changes, so a choice made on the last channel would otherwise be forgotten.
HResult View_ServiceLibrary::onClosed()
{
    (void)saveCategory(m_group, m_category);
    return 0;
}

// Lets menu commands sent by notification run the same slots as the context menu. Copy, paste and
// cut are known here; another command or type of notification goes to the base class alone.
HResult View_ServiceLibrary::onNotify(QVariantMap& args)
{
    const HResult r = View_AbstractService::onNotify(args);
    if (args.value(QStringLiteral("_NotificationType")).toString() == QLatin1String("_MenuCommand")) {
        const QString command = args.value(QStringLiteral("_CommandType")).toString();
        if (command == QLatin1String("_Copy")) {
            menuCopy();
        } else if (command == QLatin1String("_Paste")) {
            menuPaste();
        } else if (command == QLatin1String("_Cut")) {
            menuCut();
        }
    }
    // This is the base class's answer. Whether the menu command succeeded is not reported to the
    // sender.
    return r;
}

}  // namespace ZORVAN
