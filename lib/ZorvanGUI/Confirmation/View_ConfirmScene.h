#pragma once

#include "View_AbstractConfirmation.h"

#include "mmsf_ListItemHandle.h"

#include <QString>

#include <cstdint>

namespace ZORVAN {

// Asks before a scene is stored, recalled or deleted ("_Mode" "store",
// "recall" or "delete"); OK runs the scene bank operation itself, makes a
// stored or recalled scene the console's selected scene
// ("/ConsoleSetup/Scene:0/SelectedScene:0" := "_Number"), reports the
// outcome and closes the view named by "_RequestCloseView" in
// "_RequestCloseLayer" (the scene keyboard). It does not open for a store
// without a number, a delete without a valid scene or another mode. While a
// store question stands, pairing channels (input channels, Mixes or
// matrices) closes it and the scene keyboard without storing; another
// selected channel leaves it open. Qt main thread only.
class View_ConfirmScene : public View_AbstractConfirmation {
    Q_OBJECT
public:
    enum Mode : int { kStore = 0, kRecall = 1, kDelete = 2 };

    View_ConfirmScene(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ConfirmScene() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onDone() override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

    int mode() const { return m_mode; }
    std::int32_t bank() const { return m_bank; }
    const QString& number() const { return m_number; }
    const MMSFUNC::ListItemHandle& handle() const { return m_handle; }
    const QString& closeRequestView() const { return m_closeView; }

    // Writes the number to the console's selected scene; 0x80000000 when
    // the parameter does not resolve.
    static HResult selectScene(const QString& number);

private:
    int m_mode = kStore;
    std::int32_t m_bank = 0;
    QString m_number;
    QString m_title;
    QString m_comment;
    MMSFUNC::ListItemHandle m_handle;
    QString m_closeView;
    QString m_closeLayer;
};

}  // namespace ZORVAN
