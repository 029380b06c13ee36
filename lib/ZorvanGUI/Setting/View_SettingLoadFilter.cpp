/*
 * Lets the user pick which parts of a project file to load, then starts the load. kSlfRows ties
 * the pieces together: each row links a button tag to a view slot, a load item and a parameter
 * address, and the methods walk that table instead of naming single boxes. bindCheckSlots has to
 * run first, because allSelected reads the All or Custom mode from slot 0. releaseButtonCheck
 * decides whether Load is enabled; releaseButtonLoad stores the boxes, builds a selector from them
 * and hands it to m_files together with fileRow.
 */
#include "View_SettingLoadFilter.h"

#include "gui_PAButton.h"
#include "wmsg_WarningManager.h"

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::LabelProperty;

// Relies on the compiler joining adjacent string literals, so tail has to be a literal; the
// resulting pointer stays valid for the whole run.
#define SLF_ADDRESS(tail) "/ConsoleStatus/GUI:0/View_SettingLoadFilter:0/" tail

// The load items do not follow the order of tags and slots: tag 15 goes with slot 5 and item 11,
// tag 16 with slot 6 and item 10. No widget in kSlfTable carries tag 22; its row is here so that
// the mode gets bound to slot 0.
const View_SettingLoadFilter::CheckRow kSlfRows[View_SettingLoadFilter::kCheckRowCount] = {
    {11, 1, 0, SLF_ADDRESS("On:0/Scene:0")},
    {12, 2, 1, SLF_ADDRESS("On:0/Scene:1")},
    {13, 3, 2, SLF_ADDRESS("On:0/Library:0")},
    {14, 4, 3, SLF_ADDRESS("On:0/Library:1")},
    {15, 5, 11, SLF_ADDRESS("On:0/RecallSafe:0")},
    {16, 6, 10, SLF_ADDRESS("On:0/UserDefinedControl:0")},
    {17, 7, 12, SLF_ADDRESS("On:0/CustomFaderBank:0")},
    {21, 8, 15, SLF_ADDRESS("OverrideSceneLibraryes:0")},
    {22, 0, 15, SLF_ADDRESS("SelectMode:0")},
    {20, 9, 13, SLF_ADDRESS("On:0/UserAccount:0")},
};

// Same parameter as the tag 22 row, so the All and Custom buttons and view slot 0 refer to one
// value.
constexpr const char* kSlfModeAddress = SLF_ADDRESS("SelectMode:0");

// Builds one half of the All/Custom pair. Both halves sit on the same parameter and differ in the
// value of their on state, 0 or 1; the off state carries -1, which matches neither.
ButtonStateProperty slfRadio(const char* text, std::int32_t value, const char* off, const char* offHandled,
                             const char* on, const char* onHandled)
{
    return {3, true, text, 132, 2,
            {{HVariant(std::int32_t(-1)), 13, "#dadada", nullptr, nullptr, 3, off, offHandled},
             {HVariant(value), 13, "#181818", nullptr, nullptr, 3, on, onHandled}},
            0};
}
const ButtonStateProperty kSlfAll = slfRadio("All", 0, ":/Common/Button/bt_l_off", ":/Common/Button/bt_l_off_handled",
                                             ":/Common/Button/bt_l_on", ":/Common/Button/bt_l_on_handled");
const ButtonStateProperty kSlfCustom =
    slfRadio("Custom", 1, ":/Common/Button/bt_r_off", ":/Common/Button/bt_r_off_handled", ":/Common/Button/bt_r_on",
             ":/Common/Button/bt_r_on_handled");
// Shared by all the check boxes. Its state values 0 and 1 are the numbers storeChecks writes to
// the slots, so the two have to change together.
const ButtonStateProperty kSlfCheck = {
    0, false, "", 132, 2,
    {{HVariant(std::int32_t(0)), 13, "#dadada", nullptr, nullptr, 2, ":/Common/Button/bt_checkbox_off",
      ":/Common/Button/bt_checkbox_off_handled"},
     {HVariant(std::int32_t(1)), 13, "#181818", nullptr, nullptr, 2, ":/Common/Button/bt_checkbox_on",
      ":/Common/Button/bt_checkbox_on_handled"}},
    0};
const ButtonStateProperty kSlfLoad = {
    2, false, "Load", 132, 1,
    {{HVariant(std::int32_t(0)), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off",
      ":/Common/Button/bt_on_handled"},
     {HVariant(std::int32_t(0)), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
    0};
const UIWidgets::FaceProperty kSlfLoadBase = {HVariant(std::int32_t(0)), 2, ":/Setting/SaveLoad/svld_bg_load"};

// A descriptor row holds the address of its look, so each label text needs a named constant that
// lives as long as the table.
#define SLF_LABEL_LOOK(id, text)                                                                               \
    const LabelProperty id = {false, 12, "#BEBEBE", 129, text, HVariant(std::int32_t(0)), 0, nullptr}
SLF_LABEL_LOOK(kSlfScene, "Scene");
SLF_LABEL_LOOK(kSlfSceneA, "Scene A");
SLF_LABEL_LOOK(kSlfSceneB, "Scene B");
SLF_LABEL_LOOK(kSlfLibrary, "Library");
SLF_LABEL_LOOK(kSlfLibraryA, "Library A");
SLF_LABEL_LOOK(kSlfLibraryB, "Library B");
SLF_LABEL_LOOK(kSlfSetup, "Setup");
SLF_LABEL_LOOK(kSlfUserDefined, "User Defined Controls");
SLF_LABEL_LOOK(kSlfFaderBank, "Custom Fader Bank");
SLF_LABEL_LOOK(kSlfRecallSafe, "Recall Safe");
SLF_LABEL_LOOK(kSlfUserAccount, "User Account");
SLF_LABEL_LOOK(kSlfUsers, "User1,User2,User3,Guest");

// Fills in the columns that are equal for all rows of this screen. The look has to be of the kind
// that goes with type: ButtonStateProperty for a button, LabelProperty for a label, FaceProperty
// for a base.
#define SLF_W(type, name, tag, x, y, w, h, address, clickable, look)                                          \
    {type, name, tag, x, y, w, h, address, nullptr, nullptr, clickable, false, false, nullptr, nullptr, look, nullptr}

// Check boxes have no address here, since bindCheckSlots binds their parameters and storeChecks
// copies their states by tag. A box spans its label: tag 11 runs from x 148 to 148 + 158 = 306,
// which is also where "Scene A" ends (190 + 116). The kZwEnd row closes the table and has to stay
// last.
const ZorvanWidgetDescriptor kSlfTable[] = {
    SLF_W(kZwButton, "All", 0, 233, 64, 167, 42, kSlfModeAddress, true, &kSlfAll),
    SLF_W(kZwButton, "Custom", 0, 400, 64, 167, 42, kSlfModeAddress, true, &kSlfCustom),
    SLF_W(kZwLabel, nullptr, 1, 60, 125, 116, 40, nullptr, false, &kSlfScene),
    SLF_W(kZwLabel, nullptr, 2, 190, 125, 116, 40, nullptr, false, &kSlfSceneA),
    SLF_W(kZwLabel, nullptr, 3, 190, 170, 116, 40, nullptr, false, &kSlfSceneB),
    SLF_W(kZwLabel, nullptr, 4, 60, 250, 104, 40, nullptr, false, &kSlfLibrary),
    SLF_W(kZwLabel, nullptr, 5, 190, 250, 116, 40, nullptr, false, &kSlfLibraryA),
    SLF_W(kZwLabel, nullptr, 6, 190, 295, 116, 40, nullptr, false, &kSlfLibraryB),
    SLF_W(kZwLabel, nullptr, 7, 350, 125, 116, 40, nullptr, false, &kSlfSetup),
    SLF_W(kZwLabel, nullptr, 8, 530, 125, 190, 40, nullptr, false, &kSlfUserDefined),
    SLF_W(kZwLabel, nullptr, 9, 530, 170, 190, 40, nullptr, false, &kSlfFaderBank),
    SLF_W(kZwLabel, nullptr, 10, 530, 215, 116, 40, nullptr, false, &kSlfRecallSafe),
    SLF_W(kZwLabel, nullptr, 18, 350, 295, 116, 40, nullptr, false, &kSlfUserAccount),
    SLF_W(kZwLabel, nullptr, 19, 530, 295, 214, 40, nullptr, false, &kSlfUsers),
    SLF_W(kZwButton, nullptr, 11, 148, 125, 158, 40, nullptr, true, &kSlfCheck),
    SLF_W(kZwButton, nullptr, 12, 148, 170, 158, 40, nullptr, true, &kSlfCheck),
    SLF_W(kZwButton, nullptr, 13, 148, 250, 158, 40, nullptr, true, &kSlfCheck),
    SLF_W(kZwButton, nullptr, 14, 148, 295, 158, 40, nullptr, true, &kSlfCheck),
    SLF_W(kZwButton, nullptr, 16, 488, 125, 232, 40, nullptr, true, &kSlfCheck),
    SLF_W(kZwButton, nullptr, 17, 488, 170, 232, 40, nullptr, true, &kSlfCheck),
    SLF_W(kZwButton, nullptr, 15, 488, 215, 158, 40, nullptr, true, &kSlfCheck),
    SLF_W(kZwButton, nullptr, 20, 488, 295, 259, 40, nullptr, true, &kSlfCheck),
    SLF_W(kZwButton, nullptr, 21, 483, 372, 300, 40, nullptr, true, &kSlfCheck),
    SLF_W(kZwBase, nullptr, 0, 0, 370, 800, 44, nullptr, false, &kSlfLoadBase),
    SLF_W(kZwButton, "Load", 0, 328, 371, 138, 42, nullptr, true, &kSlfLoad),
    SLF_W(kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, false, nullptr),
};

}  // namespace

View_SettingLoadFilter::View_SettingLoadFilter(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractIncoming(info, parent), m_files(0, 0, 0)
{
    setObjectName(QStringLiteral("View_SettingLoadFilter"));
}

View_SettingLoadFilter::~View_SettingLoadFilter() = default;

const ZorvanWidgetDescriptor* View_SettingLoadFilter::widgetTable() { return kSlfTable; }

// The array has no closing row, unlike the widget table; callers have to stop at kCheckRowCount.
const View_SettingLoadFilter::CheckRow* View_SettingLoadFilter::checkRows() { return kSlfRows; }

HResult View_SettingLoadFilter::bindCheckSlots()
{
    HResult result = 0;
    // A failed row does not end the loop, so the remaining slots still get bound and the caller
    // learns only that at least one is missing.
    for (const CheckRow& row : kSlfRows) {
        if (hlib_failed(setParameterName(QLatin1String(row.address), row.viewSlot, true)) ||
            modelData(row.viewSlot) == nullptr) {
            result = 0x80000000u;
        }
    }
    return result;
}

// The one place where tags become buttons. A disabled box is treated like a missing one, so it is
// not counted, stored or passed on as a load item.
UIWidgets::PAButton* View_SettingLoadFilter::checkButton(std::int32_t tag) const
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(findChildByTag(static_cast<std::uint32_t>(tag), 0xFFFFFFFFu));
    return button != nullptr && button->isEnabled() ? button : nullptr;
}

bool View_SettingLoadFilter::nothingChecked() const
{
    for (const CheckRow& row : kSlfRows) {
        // Neither the override flag nor the mode names anything to load, so they must not make an
        // otherwise empty choice look filled.
        if (row.tag == kOverrideTag || row.tag == kSelectModeTag) {
            continue;
        }
        UIWidgets::PAButton* b = checkButton(row.tag);
        if (b != nullptr && b->isOn()) {
            return false;
        }
    }
    return true;
}

bool View_SettingLoadFilter::allSelected() const
{
    // An unbound mode counts as All, so Load stays available and the selector then asks for the
    // whole project.
    return modelData(0) == nullptr || intValue(0) == 0;
}

void View_SettingLoadFilter::storeChecks()
{
    // A row without an enabled button keeps its stored value. That includes tag 22, so storing the
    // boxes does not overwrite the mode in slot 0.
    for (const CheckRow& row : kSlfRows) {
        UIWidgets::PAButton* b = checkButton(row.tag);
        if (b != nullptr) {
            (void)setValue(HVariant(std::int32_t(b->isOn() ? 1 : 0)), row.viewSlot);
        }
    }
}

void View_SettingLoadFilter::buildSelection(MMSFUNC::LoadItemSelectorForQZ& selection) const
{
    (void)selection.setAll(false);
    (void)selection.setOverrides(1);
    // The defaults set before this loop stand for rows whose box is missing or disabled. Example
    // in Custom mode: with only "Scene A" (tag 11) on, item 0 becomes 1, the other enabled boxes
    // set their items to 0, and kWholeProject ends up 0.
    for (const CheckRow& row : kSlfRows) {
        if (row.tag == kSelectModeTag) {
            continue;
        }
        UIWidgets::PAButton* b = checkButton(row.tag);
        if (b == nullptr) {
            continue;
        }
        // The override row's load item, 15, stands for no item, so it must not reach setItem.
        if (row.tag == kOverrideTag) {
            (void)selection.setOverrides(b->isOn() ? 1 : 0);
        } else {
            (void)selection.setItem(row.loadItem, b->isOn() ? 1 : 0);
        }
    }
    (void)selection.setItem(MMSFUNC::LoadItemSelectorForQZ::kWholeProject, allSelected() ? 1 : 0);
}

void View_SettingLoadFilter::releaseButtonCheck(UIWidgets::PAButton* /*button*/)
{
    if (loadButton != nullptr) {
        // Worked out afresh from all boxes, whichever button was released. In Custom mode with
        // only the override box on, nothingChecked() is true and Load is disabled; in All mode the
        // boxes do not matter.
        loadButton->setEnabled(allSelected() || !nothingChecked());
    }
}

void View_SettingLoadFilter::releaseButtonLoad(UIWidgets::PAButton* /*button*/)
{
    // Keeps the choice in the parameters even if the load then fails.
    storeChecks();
    MMSFUNC::LoadItemSelectorForQZ selection;
    buildSelection(selection);
    QVariantMap args;
    args.insert(QStringLiteral("_Message"), QStringLiteral("Loading..."));
    UIWidgets::IGUISystem* gui = incomingGUI();
    // The progress view opens before the load starts, and no load is started without it. The null
    // test comes first, so gui can be used in the branches below. When loadProject fails, the
    // progress view has to be closed here; after a successful start it is left open. This screen
    // closes itself in all three cases.
    if (gui == nullptr || hlib_failed(gui->openView(QStringLiteral("View_ConfirmProgressBarSaveLoad"), args, true))) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
    } else if (hlib_failed(m_files.loadProject(fileRow, &selection))) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
        (void)gui->closeView(QStringLiteral("LayerConfirmation"), QStringLiteral("View_ConfirmProgressBarSaveLoad"),
                             true);
    }
    (void)closeSelf();
}

}  // namespace ZORVAN
