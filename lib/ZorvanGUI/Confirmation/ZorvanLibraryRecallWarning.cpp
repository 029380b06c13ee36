/*
 * Converts the three texts of the recall warning to variants, shortening only the title, and
 * raises it in a single call.
 */
#include "ZorvanLibraryRecallWarning.h"

#include "gui_Painting.h"
#include "hlib_variant.h"
#include "wmsg_WarningManager.h"

namespace ZORVAN {

namespace {

// The length includes the terminating zero that follows a QByteArray's data.
HVariant lrwText(const QByteArray& bytes) { return HVariant(bytes.constData(), bytes.size() + 1); }

}  // namespace

QByteArray libraryRecallTitle(const QString& title)
{
    return UIWidgets::elideText(title, 12, kLibraryRecallTitleWidth, QStringLiteral("..")).toUtf8();
}

HResult raiseLibraryRecallWarning(const QString& destination, const QString& title, const QString& target)
{
    // The two names use the local 8-bit encoding, while the title is UTF-8. The variants are
    // locals whose addresses stay good until the call returns.
    const HVariant what = lrwText(destination.toLocal8Bit());
    const HVariant from = lrwText(libraryRecallTitle(title));
    const HVariant into = lrwText(target.toLocal8Bit());
    return WMSG::showWarningWithArgs("WMID_RECALLED_LIBRARY", &what, &from, &into);
}

}  // namespace ZORVAN
