#pragma once

#include "View_AbstractConfirmation.h"

#include <cstdint>

namespace UIWidgets {
class PASlider2;
}

namespace ZORVAN {

// A confirmation with a progress bar (not registered by itself).
class View_ConfirmProgressBar : public View_AbstractConfirmation {
    Q_OBJECT
public:
    View_ConfirmProgressBar(UIWidgets::ViewInfo* info, QWidget* parent);

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onDone() override;
    // Percent 0-100 (more counts as 100); 0x80000000 without the bar.
    HResult setProgress(std::uint32_t percent);
    UIWidgets::PASlider2* progressBar() const { return m_bar; }

    // "_Current" x 100 / "_Max" in 64 bits, limited to 100; 0 for a total
    // of 0.
    static std::uint32_t percentOf(std::uint64_t current, std::uint64_t max);

private:
    UIWidgets::PASlider2* m_bar = nullptr;
};

// "View_ConfirmProgressBarSaveLoad": follows the save and load progress of a
// project file, aborts it on request and closes itself when it stops (one
// second after showing " Done." when it completed, at once otherwise).
class View_ConfirmProgressBarSaveLoad : public View_ConfirmProgressBar {
    Q_OBJECT
public:
    View_ConfirmProgressBarSaveLoad(UIWidgets::ViewInfo* info, QWidget* parent);

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onDone() override;
    HResult onNotify(QVariantMap& args) override;
};

}  // namespace ZORVAN
