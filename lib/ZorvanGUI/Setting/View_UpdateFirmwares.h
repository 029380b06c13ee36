#pragma once

#include "ZorvanView.h"

#include <QPointer>
#include <QString>

#include <cstdint>

namespace UIWidgets {
class PAButton;
class PALabel;
class PASlider2;
}

// The card firmware update screen of "LayerDiag", present as its slot
// handlers and what they call: the editor builds and registers no such
// screen. Its owner sets the six widgets and feeds the state, the progress
// counts, the flags, the message gate and the update file name; the
// handlers drive the slot-control thread through the update accessor of
// the target "CARD". States: 0 idle, 1 file found, 2 ready, 3 updating,
// 4 finished, 5 cancelled, 6 error with retry, 7 failed. Qt main thread
// only.
namespace ZORVAN {

class View_UpdateFirmwares : public ZorvanView {
    Q_OBJECT
public:
    static constexpr std::int32_t kUpdateTargetCard = 3;
    static constexpr int kFileNameWidth = 325;

    View_UpdateFirmwares(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_UpdateFirmwares() override;

    // Applies the state table, the status text, the progress bar and the
    // message label's text.
    void refreshWidgets();
    // Opens the confirmation of the current state (none for states without
    // a message).
    void showStateMessage();
    // done / total in states 3, 4 and 7 (0 for a total of 0, 1 from done >=
    // total); 0 in the others.
    float progressRatio() const;
    // The status label's text for the current state and progress.
    QString statusText() const;
    // The lock message or the file message; 0x80000000 without the label.
    HResult showFileMessage(bool locked);

    std::int32_t state = 0;
    std::uint32_t doneCount = 0;
    std::uint32_t totalCount = 0;
    bool cardLocked = false;
    bool resetOnCancel = false;
    bool keepOpen = false;
    std::int32_t messageGate = 0;
    QString fileName;

    QPointer<UIWidgets::PALabel> messageLabel;
    QPointer<QWidget> secondWidget;
    QPointer<UIWidgets::PALabel> statusLabel;
    QPointer<UIWidgets::PASlider2> progressBar;
    QPointer<UIWidgets::PAButton> updateButton;
    QPointer<UIWidgets::PAButton> cancelButton;

public Q_SLOTS:
    void onCancel(UIWidgets::PAButton* pButton = nullptr);
    void onDone(UIWidgets::PAButton* pButton = nullptr);

protected:
    // Sends the start (or abort) request through the update accessor of
    // "CARD" to the thread "SlotControl"; 0x80000000 without an accessor.
    // The request leaves only in update run mode of the calling thread
    // (ZorvanUpdateAccessor); a test watches the requests here.
    virtual HResult sendUpdateRequest(bool start);
};

}  // namespace ZORVAN
