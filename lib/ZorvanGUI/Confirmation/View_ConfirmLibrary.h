#pragma once

#include "View_AbstractConfirmationSelCh.h"

#include "mmsf_ListItemHandle.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Asks before the library screen stores the selected channel over an
// existing item ("_Mode" "store"), recalls an item into a channel
// ("recall") or deletes an item ("delete"); OK runs the bank operation and
// reports it ("WMID_STORED_LIBRARY" / "WMID_CANNOT_STORE", the recall
// warning naming what, from which item and into which channel /
// "WMID_CANNOT_RECALL", "WMID_MENU_GENERIC_DELETE" /
// "WMID_OPERATION_FAILED"), then closes. A store without title or handle, a
// delete without handle and any other mode keep it from opening. Another
// selected channel, a recall, a project load or a main page change close
// it without acting. A title's "%" sequences are shown as they stand.
// Qt main thread only.
namespace ZORVAN {

class View_ConfirmLibrary : public View_AbstractConfirmationSelCh {
    Q_OBJECT
public:
    enum Mode : int { kStore = 0, kRecall = 1, kDelete = 2 };
    View_ConfirmLibrary(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ConfirmLibrary() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onDone() override;

    // The recall message of a destination ("Recall EQ Parameters from the
    // Library?").
    static QString recallMessage(const QString& destination);
    // The title as the recall warning shows it: cut to kTitleWidth pixels in
    // font 12 with "..", UTF-8.
    static QByteArray shownTitle(const QString& title);

    int mode() const { return m_mode; }
    const MMSFUNC::ListItemHandle& handle() const { return m_handle; }

private:
    int m_mode = kStore;
    std::int32_t m_bank = 0;
    std::int32_t m_chType = 0;
    std::uint32_t m_channel = 0;
    std::int32_t m_category = 0;
    std::int32_t m_rating = 0;
    MMSFUNC::ListItemHandle m_handle;
    QString m_title;
    QString m_comment;
    std::int32_t m_libType = 0;
    std::uint32_t m_chFilter = 0;
    QString m_destination;
    QString m_targetSelCh;
};

}  // namespace ZORVAN
