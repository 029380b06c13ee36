/*
 * Turns one set of opening arguments into a scene question, and OK into the matching
 * SceneItemCacheList call. onOpen picks the mode and fills the members that mode needs; onDone
 * switches on m_mode and reads them back. The selected scene is written through selectScene only
 * after a store or recall has succeeded. The parameters named in the constructor arrive in
 * modelValueChangedEvent by slot number, which is how a pairing change can withdraw a store
 * question.
 */
#include "View_ConfirmScene.h"

#include "Service/SceneItemCacheList.h"

#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"
#include "wmsg_WarningManager.h"

namespace ZORVAN {

View_ConfirmScene::View_ConfirmScene(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractConfirmation(info, parent)
{
    setObjectName(QStringLiteral("View_ConfirmScene"));
    registerSceneMetaTypes();
    // The pairing relations of the kinds that pair, as whole arrays.
    (void)setParameterName(QStringLiteral("/Mixing/InputChannel/Signal/Relation"), 0, false);
    (void)setParameterName(QStringLiteral("/Mixing/Mix/Signal/Relation"), 1, false);
    (void)setParameterName(QStringLiteral("/Mixing/Matrix/Signal/Relation"), 2, false);
}

View_ConfirmScene::~View_ConfirmScene() = default;

HResult View_ConfirmScene::selectScene(const QString& number)
{
    MMSFUNC::FieldCollectionForQZ fields;
    // The address is given a pointer to the field collection, so fields is declared first and is
    // destroyed after it.
    MMSFUNC::MMSAddress selected(&fields, 15, "ConsoleSetup", "Scene/SelectedScene");
    const QByteArray text = number.toLocal8Bit();
    if (!selected.isBound()) {
        return 0x80000000u;
    }
    // Only the failure bit is kept: a result of 8 comes back as 0, and 0x80000005 as 0x80000000.
    return selected.setValue(HVariant(text.constData(), text.size() + 1)) & 0x80000000u;
}

HResult View_ConfirmScene::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = View_AbstractConfirmation::onOpen(rect, args);
    // A base that did not open ends it here, before the mode or any other member changes.
    if (hlib_failed(r)) {
        return r;
    }
    // A missing "_Mode" gives an empty string, and the comparisons below are case-sensitive, so
    // both no mode and "Store" end in the last branch and are refused.
    const QString mode = args.value(QStringLiteral("_Mode")).toString();
    m_bank = SceneItemCacheList::bankOfArgument(args.value(QStringLiteral("_Bank")));
    QString message;
    if (mode == QLatin1String("store")) {
        m_mode = kStore;
        m_number = args.value(QStringLiteral("_Number")).toString();
        if (m_number.isEmpty()) {
            return 0x80000000u;
        }
        m_title = args.value(QStringLiteral("_Title")).toString();
        m_comment = args.value(QStringLiteral("_Comment")).toString();
        // The "%0" is replaced as plain text: number "12" gives "Store to Scene Memory #12?".
        message = QStringLiteral("Store to Scene Memory #%0?").replace(QLatin1String("%0"), m_number);
    } else if (mode == QLatin1String("recall")) {
        m_mode = kRecall;
        m_number = args.value(QStringLiteral("_Number")).toString();
        m_handle = SceneItemCacheList::handleOfArgument(args.value(QStringLiteral("_Handle")));
        message = QStringLiteral("Recall Scene #%0?").replace(QLatin1String("%0"), m_number);
    } else if (mode == QLatin1String("delete")) {
        m_mode = kDelete;
        m_title = args.value(QStringLiteral("_Title")).toString();
        m_handle = SceneItemCacheList::handleOfArgument(args.value(QStringLiteral("_Handle")));
        if (!m_handle.isValid()) {
            return 0x80000000u;
        }
        // replace() does not scan the text it has put in, so a title such as "50%0 Mix" appears
        // unchanged below "Delete?".
        message = QStringLiteral("Delete?\n%0").replace(QLatin1String("%0"), m_title);
    } else {
        return 0x80000000u;
    }
    (void)setButtonMode(1);
    (void)setMessage(message);
    m_closeView = args.value(QStringLiteral("_RequestCloseView")).toString();
    m_closeLayer.clear();
    // View and layer count only as a pair. A view without a layer is dropped, so onDone need test
    // m_closeView alone.
    if (!m_closeView.isEmpty()) {
        m_closeLayer = args.value(QStringLiteral("_RequestCloseLayer")).toString();
        if (m_closeLayer.isEmpty()) {
            m_closeView.clear();
        }
    }
    (void)setTitleIcon(1);
    return r;
}

HResult View_ConfirmScene::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult r = View_AbstractConfirmation::modelValueChangedEvent(slot, data);
    // Slots 0 to 2 are the relation parameters named in the constructor. A value of 0 is ignored,
    // and recall and delete questions stay open whatever the pairing does.
    if (m_mode == kStore && slot <= 2 && data.getValue().toInt() != 0) {
        // A pair was made while the store question stands: the mix to store
        // is not the one the user asked about.
        UIWidgets::IGUISystem* gui = guiSystem();
        (void)gui->closeView(QStringLiteral("LayerConfirmation"), QStringLiteral("View_ConfirmScene"), true);
        (void)gui->closeView(QStringLiteral("LayerIncoming"), QStringLiteral("View_KeyboardScene"), true);
    }
    return r;
}

HResult View_ConfirmScene::onDone()
{
    switch (m_mode) {
    case kStore: {
        // The byte arrays are named locals because store() receives bare pointers into them. The
        // number goes in the local 8-bit encoding, title and comment in UTF-8.
        const QByteArray number = m_number.toLocal8Bit();
        const QByteArray title = m_title.toUtf8();
        const QByteArray comment = m_comment.toUtf8();
        if (hlib_failed(SceneItemCacheList::store(m_bank, number.constData(), title.constData(), comment.constData()))) {
            (void)WMSG::showWarning("WMID_CANNOT_STORE");
        } else {
            (void)selectScene(m_number);
            (void)WMSG::showWarning("WMID_STORED_SCENE");
        }
        break;
    }
    case kRecall:
        // Success raises no warning from here, unlike store and delete; only a failure is
        // reported. The selected scene then keeps its old number.
        if (hlib_failed(SceneItemCacheList::recall(m_bank, m_handle))) {
            (void)WMSG::showWarning("WMID_CANNOT_RECALL");
        } else {
            (void)selectScene(m_number);
        }
        break;
    case kDelete:
        (void)WMSG::showWarning(hlib_failed(SceneItemCacheList::clear(m_bank, m_handle)) ? "WMID_OPERATION_FAILED"
                                                                                       : "WMID_MENU_GENERIC_DELETE");
        break;
    default:
        break;
    }
    // Reached after every outcome, so the requesting view closes even when the operation failed
    // and only the warning remains.
    if (!m_closeView.isEmpty()) {
        (void)guiSystem()->closeView(m_closeLayer, m_closeView, true);
    }
    return closeSelf();
}

}  // namespace ZORVAN
