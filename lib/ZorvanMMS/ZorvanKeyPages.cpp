/*
 * Implements the keys for bookmarks, closing a pop-up, help, the recorder transport and scenes,
 * each reacting to attach, press, hold and release. Where a short and a long press differ, press
 * clears m_held, hold does the long action and sets it, and release does the short action only if
 * it is still clear. What a key acts on comes from its Parameter2 and Option settings and from
 * bound console addresses, and the work itself goes to the services returned by getKeyServices,
 * whose pointers are tested before use. Outcomes are reported to the user through warning ids and
 * on the key through its lamp.
 */
#include "ZorvanKeyPages.h"

#include "wmsg_WarningManager.h"

#include <ctime>
#include <string>

namespace ZORVAN {

namespace {

constexpr std::uint32_t kZvPgSetupField = 3;
constexpr std::uint32_t kZvPgConsoleSetupField = 15;
constexpr std::uint32_t kZvPgConsoleStatusField = 17;

// Items for isFunctionPermitted, which is asked with the scene bank, so storing and recalling can
// be allowed separately for each bank.
constexpr std::int32_t kZvPgStoreItem = 0;
constexpr std::int32_t kZvPgRecallItem = 1;

// Also carries messages of success, such as WMID_BOOKMARKED and WMID_STORED_SCENE. The result is
// dropped, so a warning that cannot be shown does not change what the key does.
void zvPgWarn(const char* id) { (void)WMSG::showWarning(id); }

void zvPgWarnScene(const char* id, const std::string& sceneText)
{
    // The length counts the terminating zero, as in the other text variants built here: a text of
    // 3 characters is passed with length 4.
    const HVariant argument(sceneText.c_str(), static_cast<int>(sceneText.size()) + 1);
    (void)WMSG::showWarningWithArg(id, &argument);
}

// Gives an empty string both when the value cannot be read and when it holds no text, so callers
// need only one test. The QString is its own copy and outlives the local variant.
QString zvPgInfoText(IKeySceneList* list, const KeySceneHandle& handle, const char* path)
{
    HVariant value;
    if (hlib_failed(list->getValue(handle, path, &value))) {
        return QString();
    }
    const char* text = value.toString();
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

// Transport operations: Parameter2 text -> transport command.
struct ZvPgTransportRow {
    const char* name;
    std::int32_t command;
};
// The row index is what m_operation stores, and the lamp and press rules test it by position: 0, 1
// to 3, and 4 to 6. Moving a row therefore changes its behaviour. Index and command differ: "Next"
// is row 2 but sends 4, while "Previous" is row 3 and sends 3.
const ZvPgTransportRow kZvPgTransport[7] = {
    {"Play/Pause", 1}, {"Stop", 2}, {"Next", 4}, {"Previous", 3}, {"Rec", 5}, {"Auto Rec", 10}, {"Rec & Start", 11},
};

}  // namespace

// ---- PAGE CHANGE BOOKMARK / BOOKMARK SEL ----

ZorvanUDKeyBookmark::ZorvanUDKeyBookmark(const ZORVAN::KeyPanelId& id, std::int32_t variant)
    : ZorvanUDKey(id, variant), m_withChannel(variant == 1)
{
}

HResult ZorvanUDKeyBookmark::attach()
{
    (void)keyBindAddress(m_selectedChannel, kZvPgConsoleSetupField, "Common/SelectedCH");
    (void)keyBindAddress(m_module, kZvPgConsoleStatusField, "GUI/Module");
    return updateLamp();
}

HResult ZorvanUDKeyBookmark::press()
{
    m_held = false;
    return 0;
}

// Long press: asks the GUI for a bookmark of the current state and keeps its text in the key's own
// Option setting, from where release and updateLamp read it back.
HResult ZorvanUDKeyBookmark::hold()
{
    IConsoleGUISystem* gui = getKeyServices().gui;
    QString bookmark;
    if (gui == nullptr || hlib_failed(gui->makeBookmark(bookmark, QString(), KeyViewArguments()))) {
        zvPgWarn("WMID_CANNOT_BOOKMARK");
    } else {
        if (m_withChannel) {
            // With variant 1 the selected channel is kept in Parameter2 beside the page, so that
            // release can open the page for that channel whatever is selected by then. An invalid
            // channel leaves Parameter2 as it was.
            const ZorvanChInfo channel(static_cast<std::uint32_t>(keyReadInt(m_selectedChannel)));
            if (channel.isValid()) {
                const std::string code = std::to_string(channel.encode());
                (void)keyWriteAddress(parameter2Address(), HVariant(code.c_str(), static_cast<int>(code.size()) + 1),
                                      kOwnSettingTag);
            }
        }
        const QByteArray text = bookmark.toUtf8();
        if (hlib_failed(keyWriteAddress(optionAddress(), HVariant(text.constData(), text.size() + 1), 0))) {
            // The Option setting cannot hold this bookmark (too long for the
            // field): storing a cut text would reopen a wrong page later.
            zvPgWarn("WMID_CANNOT_BOOKMARK");
        } else {
            zvPgWarn("WMID_BOOKMARKED");
        }
    }
    // Set even when the bookmark failed. Otherwise letting go of the key would count as a short
    // press and open the previously stored page.
    m_held = true;
    return updateLamp();
}

// Short press: turns the Option text back into a view name and arguments, checks that the view can
// open, and opens it. Each check that fails warns and returns before the module address is written
// or a view is opened.
HResult ZorvanUDKeyBookmark::release()
{
    if (m_held) {
        return 0;
    }
    const std::string option = readOption();
    if (option.empty()) {
        zvPgWarn("WMID_NOT_BOOKMARKED");
        return 0x80000000u;
    }
    IConsoleGUISystem* gui = getKeyServices().gui;
    if (gui == nullptr) {
        zvPgWarn("WMID_OPERATION_FAILED");
        return 0x80000000u;
    }
    KeyViewArguments arguments;
    // Set before parseBookmark, which receives the same argument set, so the reason goes along to
    // both canOpen and openView.
    arguments.insert("_Reason", "Bookmark");
    QString title;
    QString viewName;
    if (hlib_failed(gui->parseBookmark(title, viewName, arguments, QString::fromUtf8(option.c_str())))) {
        zvPgWarn("WMID_CANNOT_OPEN_PAGE");
        return 0x80000000u;
    }
    IConsoleViewHolder* holder = gui->viewHolder(viewName);
    if (holder == nullptr || !holder->canOpen(arguments)) {
        zvPgWarn("WMID_CANNOT_OPEN_PAGE");
        return 0x80000000u;
    }
    const std::int32_t moduleId = gui->moduleIdFromViewName(viewName, arguments);
    const bool isModule = moduleId != IConsoleGUISystem::kNoModule;
    // Only module views and these two named views need a channel; other pages skip the channel
    // checks and open directly.
    if (isModule || viewName == "View_Overview" || viewName == "View_SelChView") {
        ZorvanChInfo channel;
        if (m_withChannel) {
            // Variant 1 takes the channel stored in Parameter2 and passes it on as an argument.
            // The other variant uses the channel selected now and adds no argument.
            channel = getChannelParameter();
            arguments.insert("_SelectedChannel", static_cast<qint64>(channel.encode()));
        } else {
            channel = ZorvanChInfo(static_cast<std::uint32_t>(keyReadInt(m_selectedChannel)));
        }
        // Kinds below kInput are refused as well as channels that are not available, since the
        // page would have no channel to show.
        if (channel.getKind() < ZorvanChInfo::kInput || !channel.isAvailable()) {
            zvPgWarn("WMID_CANNOT_OPEN_PAGE");
            return 0x80000000u;
        }
        // A module page also needs the channel to have that module. The module id is written to
        // GUI/Module before the view is opened, so the address already names the module when the
        // page appears.
        if (isModule) {
            if (!gui->hasChModule(channel, moduleId)) {
                zvPgWarn("WMID_CANNOT_OPEN_PAGE");
                return 0x80000000u;
            }
            (void)keyWriteAddress(m_module, HVariant(moduleId), 0);
        }
    }
    (void)gui->openView(viewName, arguments, true);
    return 0;
}

// Lit when the Option text parses as a bookmark. The parsed parts are thrown away, and whether the
// page can open now is not tested, so a lit key may still warn at release.
HResult ZorvanUDKeyBookmark::updateLamp()
{
    IConsoleGUISystem* gui = getKeyServices().gui;
    const std::string option = readOption();
    bool readable = false;
    if (gui != nullptr && !option.empty()) {
        QString title;
        QString viewName;
        KeyViewArguments arguments;
        readable = hlib_succeeded(gui->parseBookmark(title, viewName, arguments, QString::fromUtf8(option.c_str())));
    }
    return setLamp(readable ? kLampOn : kLampOff);
}

// ---- PAGE CHANGE CLOSE POPUP ----

HResult ZorvanUDKeyClosePopup::attach() { return setLamp(kLampOff); }

HResult ZorvanUDKeyClosePopup::press()
{
    (void)setLamp(kLampAction);
    IConsoleGUISystem* gui = getKeyServices().gui;
    if (gui == nullptr) {
        // The action lamp is already set at this point, so the key shows the press even when there
        // is nothing to close. A negative result from closeTopPopup counts as failure.
        zvPgWarn("WMID_OPERATION_FAILED");
    } else if (gui->closeTopPopup() < 0) {
        zvPgWarn("WMID_CANNOT_CLOSE_POPUP");
    }
    return 0;
}

// ---- HELP ----

HResult ZorvanUDKeyHelp::attach() { return setLamp(kLampOff); }

// Opens the help at release and ignores the press. Without a GUI system it does nothing and still
// reports success.
HResult ZorvanUDKeyHelp::release()
{
    IConsoleGUISystem* gui = getKeyServices().gui;
    if (gui != nullptr) {
        (void)gui->openView("View_HelpTutorial", KeyViewArguments(), true);
    }
    return 0;
}

// ---- RECORDER TRANSPORT ----

ZorvanUDKeyRecorder::ZorvanUDKeyRecorder(const ZORVAN::KeyPanelId& id, std::int32_t variant)
    : ZorvanUDKey(id, variant)
{
}

ZorvanUDKeyRecorder::~ZorvanUDKeyRecorder()
{
    // The recorder holds this object as a callback since attach, so it must be taken off before
    // the object goes. A key that was never attached has a null pointer here.
    if (m_recorder != nullptr) {
        m_recorder->removeCallback(this);
    }
}

// Every condition must hold before a command is sent or the lamp can show a transport state. The
// null test comes first because attach may have found no recorder.
bool ZorvanUDKeyRecorder::isReady() const
{
    return m_status != nullptr && m_status->getFirstState() == 2 && m_status->getSecondState() == 2 &&
           m_status->isAvailable();
}

// Play/Pause (row 0) follows the transport only while the recording stage is 0, and the recording
// rows 4 to 6 only while it is not. For example, row 5 at stage 0 stays off whatever the transport
// does; at stage 1 with transport state 3 it gets kLampSecond. Rows 1 to 3 and an unknown
// operation never fit, so this rule turns them off.
void ZorvanUDKeyRecorder::applyLampRule()
{
    IKeyRecorderList* list = getKeyServices().recorderList;
    std::int32_t state = kLampOff;
    if (isReady() && list != nullptr) {
        const std::int32_t stage = list->getRecordingStage();
        bool fits = false;
        if (m_operation == 0) {
            fits = stage == 0;
        } else if (m_operation >= 4 && m_operation <= 6) {
            fits = stage != 0;
        }
        if (fits) {
            const std::int32_t transport = m_status->getTransportState();
            state = (transport == 1 || transport == 2) ? kLampOn : (transport == 3 ? kLampSecond : kLampOff);
        }
    }
    (void)setLamp(state);
}

HResult ZorvanUDKeyRecorder::attach()
{
    const std::string name = readParameter2();
    // Reset first, so a text that matches no row leaves -1 and press ignores the key. The
    // comparison is exact, including case and spaces.
    m_operation = -1;
    for (std::int32_t i = 0; i < 7; ++i) {
        if (name == kZvPgTransport[i].name) {
            m_operation = i;
            break;
        }
    }
    // Registering comes before the status check, so the callback stays in place even when attach
    // reports failure; the destructor removes it.
    m_recorder = getKeyServices().recorder;
    if (m_recorder != nullptr) {
        m_recorder->addCallback(this);
    }
    m_status = m_recorder != nullptr ? m_recorder->getStatus() : nullptr;
    if (m_status != nullptr && getKeyServices().recorderList != nullptr) {
        applyLampRule();
        return 0;
    }
    (void)setLamp(kLampOff);
    return 0x80000000u;
}

// Sends the row's command if the recorder is ready; if it is not, the press passes without a
// warning. The range test also protects the table lookup below.
HResult ZorvanUDKeyRecorder::press()
{
    if (m_operation < 0 || m_operation > 6) {
        return 0;
    }
    // Stop, Next and Previous have no lasting state to show, so they get the action lamp here. The
    // other rows leave their lamp to applyLampRule.
    if (m_operation >= 1 && m_operation <= 3) {
        (void)setLamp(kLampAction);
    }
    IKeyRecorderList* list = getKeyServices().recorderList;
    if (isReady() && list != nullptr) {
        if (list->requestTransport(kZvPgTransport[m_operation].command, QString()) < 0) {
            zvPgWarn("WMID_OPERATION_FAILED");
        }
    }
    return 0;
}

// Event 3 works the lamp out anew. The other events from 1 to 5 can only turn it off, when the
// recorder is no longer ready; if it is ready the lamp stays as it is.
HResult ZorvanUDKeyRecorder::onRecPlayEvent(std::int32_t event)
{
    if (event == 3) {
        if (m_status == nullptr || getKeyServices().recorderList == nullptr) {
            (void)setLamp(kLampOff);
            return 0x80000000u;
        }
        applyLampRule();
    } else if (event >= 1 && event <= 5) {
        if (!isReady()) {
            (void)setLamp(kLampOff);
        }
    }
    return 0;
}

// ---- SCENE ----

ZorvanUDKeyScene::ZorvanUDKeyScene(const ZORVAN::KeyPanelId& id, std::int32_t variant) : ZorvanUDKey(id, variant)
{
    (void)keyBindAddress(m_lastScene, kZvPgSetupField, "Scene/LastScene");
    (void)keyBindAddress(m_selectedScene, kZvPgConsoleSetupField, "Scene/SelectedScene");
    (void)keyBindAddress(m_recallConfirmation, kZvPgConsoleSetupField, "Preference/Confirmation/Recall");
    // Only the direct key has a lamp that depends on the scene list, so only it registers for
    // scene list changes and needs the store confirmation setting.
    if (variant == kDirectRecallStore) {
        (void)keyBindAddress(m_storeConfirmation, kZvPgConsoleSetupField, "Preference/Confirmation/Store");
        directLamp();
        IConsoleGUISystem* gui = getKeyServices().gui;
        if (gui != nullptr) {
            gui->addSceneCallback(this);
            m_registered = true;
        }
    }
}

ZorvanUDKeyScene::~ZorvanUDKeyScene()
{
    IConsoleGUISystem* gui = getKeyServices().gui;
    // m_registered keeps the other variants, and a direct key built while there was no GUI system,
    // from removing a callback they never added.
    if (m_registered && gui != nullptr) {
        gui->removeSceneCallback(this);
    }
}

// Lit when the scene named by Parameter2 is stored. Run at construction and after each change of
// the scene list, so storing or deleting elsewhere is followed.
void ZorvanUDKeyScene::directLamp()
{
    IConsoleGUISystem* gui = getKeyServices().gui;
    const std::string text = readParameter2();
    const bool stored = gui != nullptr && !text.empty() && gui->isSceneStored(QString::fromUtf8(text.c_str()));
    (void)setLamp(stored ? kLampOn : kLampOff);
}

void ZorvanUDKeyScene::onSceneListChanged()
{
    if (getVariant() == kDirectRecallStore) {
        directLamp();
    }
}

// Prefers the selected scene and falls back to the last scene when the selected text does not
// parse. On false the caller must not use bank and number.
bool ZorvanUDKeyScene::selectedScene(std::int32_t* bank, std::int32_t* number) const
{
    if (parseSceneText(keyReadText(m_selectedScene).c_str(), bank, number)) {
        return true;
    }
    return parseSceneText(keyReadText(m_lastScene).c_str(), bank, number);
}

// Moves only the selection; nothing is recalled. The text written here is what selectedScene reads
// at the next press.
void ZorvanUDKeyScene::selectScene(std::int32_t bank, std::int32_t number)
{
    const std::string text = composeSceneText(bank, number);
    (void)keyWriteAddress(m_selectedScene, HVariant(text.c_str(), static_cast<int>(text.size()) + 1), 0);
}

// Without a rights service everything is permitted. A refusal warns here, which is why callers
// just return 0 and show no second message.
bool ZorvanUDKeyScene::permitted(std::int32_t item, std::int32_t bank)
{
    IKeyRights* rights = getKeyServices().rights;
    if (rights == nullptr || rights->isFunctionPermitted(item, bank)) {
        return true;
    }
    zvPgWarn("WMID_PERMISSION_DENIED");
    return false;
}

// Runs every variant but the direct one, which falls to default and returns before the lamp is
// touched, so its stored or empty display survives the press.
HResult ZorvanUDKeyScene::press()
{
    m_held = false;
    HResult result = 0;
    std::int32_t bank = 0;
    std::int32_t number = 0;
    switch (getVariant()) {
    case kInc:
    case kDec:
        // Neither text names a scene: nothing is selected.
        if (!selectedScene(&bank, &number)) {
            result = 0x80000000u;
            break;
        }
        // The number wraps inside the bank from 0 to 99: up from 99 gives 0, down from 0 gives 99.
        // The bank itself never changes.
        if (getVariant() == kInc) {
            selectScene(bank, number < 99 ? number + 1 : 0);
        } else {
            selectScene(bank, number > 0 ? number - 1 : 99);
        }
        break;
    case kStore: result = storeToSelected(); break;
    case kRecall: result = recallProcedure(false); break;
    case kIncRecall: result = recallNext(true); break;
    case kDecRecall: result = recallNext(false); break;
    default: return 0;
    }
    (void)setLamp(kLampAction);
    return result;
}

HResult ZorvanUDKeyScene::hold()
{
    // Set before the store is tried, so a refused or failed store is not followed by a recall when
    // the key is let go.
    m_held = true;
    if (getVariant() == kDirectRecallStore) {
        return directStore();
    }
    return 0;
}

// Only the direct key acts here: a release without a hold recalls its scene. The flag is cleared
// for the next press.
HResult ZorvanUDKeyScene::release()
{
    HResult result = 0;
    if (getVariant() == kDirectRecallStore && !m_held) {
        result = recallProcedure(true);
    }
    m_held = false;
    return result;
}

// Recalls the scene in Parameter2 (direct) or the selected one. The order is parse, permission,
// bank list, then lookup, so a missing right is reported before anything about the scene's
// existence.
HResult ZorvanUDKeyScene::recallProcedure(bool direct)
{
    IConsoleGUISystem* gui = getKeyServices().gui;
    std::int32_t bank = 0;
    std::int32_t number = 0;
    std::string text;
    if (direct) {
        if (gui == nullptr) {
            zvPgWarn("WMID_OPERATION_FAILED");
            return 0x80000000u;
        }
        text = readParameter2();
        if (!parseSceneText(text.c_str(), &bank, &number)) {
            zvPgWarn("WMID_CANNOT_RECALL");
            return 0x80000000u;
        }
    } else {
        if (!selectedScene(&bank, &number)) {
            zvPgWarn("WMID_CANNOT_RECALL");
            return 0x80000000u;
        }
        text = composeSceneText(bank, number);
    }
    if (!permitted(kZvPgRecallItem, bank)) {
        return 0;
    }
    IKeySceneList* list = getKeyServices().scenes != nullptr ? getKeyServices().scenes->getSceneList(bank) : nullptr;
    if (list == nullptr) {
        zvPgWarn("WMID_CANNOT_RECALL");
        return 0x80000000u;
    }
    const KeySceneHandle handle = list->findItem(text.c_str());
    if (!handle.isValid()) {
        zvPgWarnScene("WMID_EMPTY_SCENE", text);
        return 0x80000000u;
    }
    // With confirmation on, the recall is left to the dialog, which gets the bank, number and
    // handle. This method then returns 0 without moving the selection.
    if (keyReadInt(m_recallConfirmation) != 0) {
        if (gui == nullptr) {
            zvPgWarn("WMID_OPERATION_FAILED");
            return 0x80000000u;
        }
        KeyViewArguments arguments;
        arguments.insert("_Mode", "recall");
        arguments.insert("_Bank", bank);
        arguments.insert("_Handle", QVariantList{handle.index, QString::fromUtf8(handle.name.c_str())});
        arguments.insert("_Number", QString::fromUtf8(text.c_str()));
        if (hlib_failed(gui->openView("View_ConfirmScene", arguments, true))) {
            zvPgWarn("WMID_OPERATION_FAILED");
        }
        return 0;
    }
    const HResult r = list->recall(handle);
    if (hlib_failed(r)) {
        zvPgWarn("WMID_CANNOT_RECALL");
        return r;
    }
    // Reached only after a successful recall, so a failed one leaves the selection where it was.
    selectScene(bank, number);
    return r;
}

// Starts from the last scene, not the selected one, and recalls the nearest stored scene above or
// below it without asking for confirmation. With last scene number 10, 11 empty and 12 stored,
// going up recalls and selects 12.
HResult ZorvanUDKeyScene::recallNext(bool up)
{
    std::int32_t bank = 0;
    std::int32_t number = 0;
    // A last-scene text that names no scene gives no starting point.
    if (!parseSceneText(keyReadText(m_lastScene).c_str(), &bank, &number)) {
        zvPgWarn("WMID_CANNOT_RECALL");
        return 0x80000000u;
    }
    if (!permitted(kZvPgRecallItem, bank)) {
        return 0;
    }
    IKeySceneList* list = getKeyServices().scenes != nullptr ? getKeyServices().scenes->getSceneList(bank) : nullptr;
    if (list == nullptr) {
        zvPgWarn("WMID_CANNOT_RECALL");
        return 0x80000000u;
    }
    // Unlike the plain up and down keys this search does not wrap: it ends at 99 or 0. Each pass
    // moves one step or leaves, so there are at most 99 lookups. From 99 going up it ends at once
    // with the warning below.
    for (;;) {
        if (up) {
            if (number >= 99) {
                break;
            }
            ++number;
        } else {
            if (number <= 0) {
                break;
            }
            --number;
        }
        const std::string text = composeSceneText(bank, number);
        const KeySceneHandle handle = list->findItem(text.c_str());
        if (!handle.isValid()) {
            continue;  // empty scenes are skipped
        }
        const HResult r = list->recall(handle);
        // A stored scene that fails to recall ends the search; the next one is not tried in its
        // place.
        if (hlib_failed(r)) {
            zvPgWarn("WMID_CANNOT_RECALL");
            return 0x80000000u;
        }
        selectScene(bank, number);
        return r;
    }
    zvPgWarn("WMID_CANNOT_RECALL");
    return 0;
}

// Prepares a store into the selected scene by opening the keyboard view for title and comment; it
// does not store by itself. What happens first depends on the topmost view, so a repeated press
// acts on a dialog already open.
HResult ZorvanUDKeyScene::storeToSelected()
{
    IConsoleGUISystem* gui = getKeyServices().gui;
    if (gui == nullptr) {
        zvPgWarn("WMID_OPERATION_FAILED");
        return 0x80000000u;
    }
    QString topmost;
    if (!gui->getTopmostViewName(topmost)) {
        return 0x80000000u;
    }
    if (IConsoleViewHolder* holder = gui->viewHolder(topmost)) {
        const QString layer = holder->layerName();
        // While a login or confirmation is on top the key does nothing, so it cannot open another
        // view over an unanswered question.
        if (layer == "LayerLogin" || layer == "LayerConfirmation") {
            return 0;
        }
        const QVariant storeMode = holder->property("_StoreMode");
        const bool inStoreMode = storeMode.isValid() && storeMode.toBool();
        if (topmost == "View_ServiceFadeTime" && inStoreMode) {
            (void)gui->closeView("LayerLibrary", QString(), true);
            return 0;
        }
        // The scene keyboard is already open for a store, so this press acts as its OK button and
        // no second keyboard is opened.
        if (topmost == "View_KeyboardScene" && inStoreMode) {
            KeyViewArguments arguments;
            arguments.insert("_Command_OK", "store");
            (void)gui->notifyView(arguments, "LayerIncoming", "View_KeyboardScene", true);
            return 0;
        }
    }
    (void)gui->closeView("LayerLibrary", QString(), true);
    // The library layer has been closed by now, so it stays closed even if one of the checks below
    // refuses the store.
    std::int32_t bank = 0;
    std::int32_t number = 0;
    if (!selectedScene(&bank, &number)) {
        zvPgWarn("WMID_CANNOT_STORE");
        return 0x80000000u;
    }
    const std::string text = composeSceneText(bank, number);
    if (!permitted(kZvPgStoreItem, bank)) {
        return 0;
    }
    IKeySceneList* list = getKeyServices().scenes != nullptr ? getKeyServices().scenes->getSceneList(bank) : nullptr;
    if (list == nullptr) {
        zvPgWarn("WMID_CANNOT_STORE");
        return 0x80000000u;
    }
    const KeySceneHandle handle = list->findItem(text.c_str());
    // An empty place needs no protection check. For a stored scene, a protect value that cannot be
    // read counts as not protected.
    if (handle.isValid()) {
        HVariant protect;
        if (hlib_succeeded(list->getValue(handle, "Info/Protect", &protect)) && protect.toInt() != 0) {
            zvPgWarnScene("WMID_READONLY_SCENE", text);
            return 0x80000000u;
        }
    }
    // Title and comment of the last scene, as the store keyboard's proposal.
    QString title;
    QString comment;
    std::int32_t lastBank = 0;
    std::int32_t lastNumber = 0;
    const std::string last = keyReadText(m_lastScene);
    if (parseSceneText(last.c_str(), &lastBank, &lastNumber)) {
        // The scenes service needs no new null test: the list found above came from it. The last
        // scene may lie in another bank, so its own list is fetched, and that one can be null.
        IKeySceneList* lastList = getKeyServices().scenes->getSceneList(lastBank);
        const KeySceneHandle lastHandle = lastList != nullptr ? lastList->findItem(last.c_str()) : KeySceneHandle();
        if (lastHandle.isValid()) {
            title = zvPgInfoText(lastList, lastHandle, "Info/Title");
            comment = zvPgInfoText(lastList, lastHandle, "Info/Comment");
        }
    }
    KeyViewArguments arguments;
    arguments.insert("_Bank", bank);
    arguments.insert("_Number", QString::fromUtf8(text.c_str()));
    arguments.insert("_Title", title);
    arguments.insert("_Comment", comment);
    arguments.insert("_Mode", true);
    arguments.insert("_Reason", "UDKScene");
    const HResult r = gui->openView("View_KeyboardScene", arguments, true);
    if (hlib_failed(r)) {
        zvPgWarn("WMID_OPERATION_FAILED");
    }
    return r;
}

// Stores into the scene named by Parameter2 without the keyboard, so title and comment must be
// found here. An existing scene keeps its own when overwritten, unless it is protected.
HResult ZorvanUDKeyScene::directStore()
{
    IConsoleGUISystem* gui = getKeyServices().gui;
    if (gui == nullptr) {
        zvPgWarn("WMID_OPERATION_FAILED");
        return 0x80000000u;
    }
    const std::string text = readParameter2();
    std::int32_t bank = 0;
    std::int32_t number = 0;
    if (!parseSceneText(text.c_str(), &bank, &number)) {
        zvPgWarn("WMID_CANNOT_STORE");
        return 0x80000000u;
    }
    if (!permitted(kZvPgStoreItem, bank)) {
        return 0;
    }
    IKeySceneList* list = getKeyServices().scenes != nullptr ? getKeyServices().scenes->getSceneList(bank) : nullptr;
    if (list == nullptr) {
        zvPgWarn("WMID_CANNOT_STORE");
        return 0x80000000u;
    }
    QString title;
    QString comment;
    const KeySceneHandle handle = list->findItem(text.c_str());
    if (handle.isValid()) {
        HVariant protect;
        if (hlib_succeeded(list->getValue(handle, "Info/Protect", &protect)) && protect.toInt() != 0) {
            zvPgWarnScene("WMID_READONLY_SCENE", text);
            return 0x80000000u;
        }
        title = zvPgInfoText(list, handle, "Info/Title");
        comment = zvPgInfoText(list, handle, "Info/Comment");
    }
    // An empty place, or a scene without a title, is named after the local date as eight digits.
    // tm_year counts from 1900 and tm_mon from 0, hence the additions; month 0 and day 5 end the
    // title with "0105".
    if (title.isEmpty()) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        (void)localtime_r(&now, &local);
        title = QString("%1%2%3")
                    .arg(local.tm_year + 1900, 4, 10, QChar('0'))
                    .arg(local.tm_mon + 1, 2, 10, QChar('0'))
                    .arg(local.tm_mday, 2, 10, QChar('0'));
    }
    // With confirmation on, the dialog gets all that the store needs, and neither the store nor
    // the change of selection below takes place here.
    if (keyReadInt(m_storeConfirmation) != 0) {
        KeyViewArguments arguments;
        arguments.insert("_Mode", "store");
        arguments.insert("_Bank", bank);
        arguments.insert("_Number", QString::fromUtf8(text.c_str()));
        arguments.insert("_Title", title);
        arguments.insert("_Comment", comment);
        if (hlib_failed(gui->openView("View_ConfirmScene", arguments, true))) {
            zvPgWarn("WMID_OPERATION_FAILED");
        }
        return 0;
    }
    if (hlib_failed(list->store(text.c_str(), title, comment))) {
        zvPgWarn("WMID_CANNOT_STORE");
        return 0;
    }
    // The selection follows only a store that succeeded, so the selected scene then names the one
    // just written.
    selectScene(bank, number);
    zvPgWarn("WMID_STORED_SCENE");
    return 0;
}

}  // namespace ZORVAN
