/*
 * Carries a store, recall or delete of a library item from the opening arguments to the bank
 * operation. onOpen picks the mode, copies the arguments that mode needs into members and words
 * the question; onDone switches on the same mode, runs the operation and reports how it went. The
 * dialog closes afterwards whether or not the operation succeeded.
 */
#include "View_ConfirmLibrary.h"

#include "LibraryItemCacheList.h"
#include "SceneItemCacheList.h"
#include "ZorvanLibraryRecallWarning.h"

#include "wmsg_WarningManager.h"

namespace ZORVAN {

namespace {

// An enumeration argument: the stored value when the variant holds the
// type, its number when it converts, else 0.
template <class E>
std::int32_t cflEnum(const QVariantMap& args, const char* key)
{
    const QVariant v = args.value(QLatin1String(key));
    if (v.userType() == qMetaTypeId<E>()) {
        return static_cast<std::int32_t>(v.value<E>());
    }
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : 0;
}

std::uint32_t cflUnsigned(const QVariantMap& args, const char* key)
{
    bool ok = false;
    const uint n = args.value(QLatin1String(key)).toUInt(&ok);
    return ok ? static_cast<std::uint32_t>(n) : 0;
}

}  // namespace

View_ConfirmLibrary::View_ConfirmLibrary(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractConfirmationSelCh(info, parent)
{
    registerLibraryMetaTypes();
}

View_ConfirmLibrary::~View_ConfirmLibrary() = default;

// replace() puts the destination in as it stands, so a "%1" inside it is not taken for another
// marker.
QString View_ConfirmLibrary::recallMessage(const QString& destination)
{
    return QStringLiteral("Recall %0 Parameters from the Library?").replace(QLatin1String("%0"), destination);
}

QByteArray View_ConfirmLibrary::shownTitle(const QString& title) { return libraryRecallTitle(title); }

HResult View_ConfirmLibrary::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractConfirmationSelCh::onOpen(rect, args);
    if (hlib_failed(result)) {
        return result;
    }
    // Bank, handle and title are read for each mode; the rest only where it is used. Members of
    // the other modes keep their earlier values, so onDone must read only what its own mode has
    // set here.
    const QString mode = args.value(QStringLiteral("_Mode")).toString();
    m_bank = cflEnum<LibraryItemCacheList::Bank>(args, "_Bank");
    m_handle = SceneItemCacheList::handleOfArgument(args.value(QStringLiteral("_Handle")));
    m_title = args.value(QStringLiteral("_Title")).toString();
    QString message;
    if (mode == QLatin1String("store")) {
        m_mode = kStore;
        m_chType = cflEnum<LibraryItemCache::ChTypeEnum>(args, "_ChType");
        m_channel = cflUnsigned(args, "_Channel");
        m_category = cflEnum<LibraryItemCache::CategoryEnum>(args, "_Category");
        m_rating = cflEnum<LibraryItemCache::RatingEnum>(args, "_Rating");
        m_comment = args.value(QStringLiteral("_Comment")).toString();
        // Replacing needs both the item to overwrite and a title to write. Failing here, before
        // the message is set, keeps onDone from ever seeing an incomplete store.
        if (!m_handle.isValid() || m_title.isEmpty()) {
            return 0x80000000u;
        }
        message = QStringLiteral("Item Already Exists. Replace it?");
    } else if (mode == QLatin1String("recall")) {
        m_mode = kRecall;
        m_chType = cflEnum<LibraryItemCache::ChTypeEnum>(args, "_ChType");
        m_channel = cflUnsigned(args, "_Channel");
        m_libType = cflEnum<LibraryItemCache::LibTypeEnum>(args, "_LibType");
        m_chFilter = cflUnsigned(args, "_ChFilter");
        m_destination = args.value(QStringLiteral("_Destination")).toString();
        m_targetSelCh = args.value(QStringLiteral("_TargetSelCh")).toString();
        message = recallMessage(m_destination);
    } else if (mode == QLatin1String("delete")) {
        m_mode = kDelete;
        // The handle is all that names the item to remove; the title only serves the question.
        if (!m_handle.isValid()) {
            return 0x80000000u;
        }
        message = QStringLiteral("Delete?\n%0").replace(QLatin1String("%0"), m_title);
    } else {
        return 0x80000000u;
    }
    (void)setButtonMode(1);
    (void)setMessage(message);
    (void)setTitleIcon(1);
    return result;
}

HResult View_ConfirmLibrary::onDone()
{
    HResult r = 0;
    switch (m_mode) {
    case kStore: {
        // The toUtf8() buffers are temporaries that last until the end of this statement, so the
        // title and comment pointers hold for the call itself and no longer.
        r = LibraryItemCacheList::storeItem(m_bank, m_handle, m_chType, m_channel, m_title.toUtf8().constData(),
                                            m_comment.toUtf8().constData(),
                                            LibraryItemCacheList::libraryCategoryCompactName(m_category), m_rating);
        LibraryItemCacheList::tellStoreResult(r);
        break;
    }
    case kRecall: {
        r = LibraryItemCacheList::recall(m_bank, m_handle, m_chType, m_channel, m_libType);
        // A failed recall gets its own warning and leaves the switch, so the message naming the
        // item and its destination appears only after a recall that worked.
        if (hlib_failed(r)) {
            (void)WMSG::showWarning("WMID_CANNOT_RECALL");
            break;
        }
        (void)raiseLibraryRecallWarning(m_destination, m_title, m_targetSelCh);
        break;
    }
    case kDelete:
        r = LibraryItemCacheList::remove(m_bank, m_handle);
        (void)WMSG::showWarning(hlib_failed(r) ? "WMID_OPERATION_FAILED" : "WMID_MENU_GENERIC_DELETE");
        break;
    default: break;
    }
    // Or-ing keeps the failure bit of either step: a failed remove (0x80000000) and a clean close
    // (0) still return 0x80000000.
    return r | closeSelf();
}

}  // namespace ZORVAN
