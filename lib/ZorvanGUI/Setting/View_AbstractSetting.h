#pragma once

#include "View_AbstractService.h"

#include <QString>

namespace UIWidgets {
class PAButton;
class PALabel;
}

namespace ZORVAN {

// The base of every setting screen: a service screen of the "System" tab
// (service number 6) with a title label at the top ("TitleLabel", a text or
// a picture path) and a back button ("LeftButton") that returns to the view
// the opener named in the view argument "_LeftButton". Without that
// argument the back button is hidden. Returning to a view of "LayerService"
// only opens it (it takes this screen's place); returning to a view of
// another layer first closes this screen's layer; a name no holder knows
// closes the layer and opens nothing. Qt main thread only.
class View_AbstractSetting : public View_AbstractService {
    Q_OBJECT
public:
    static constexpr const char* kLeftButtonName = "LeftButton";
    static constexpr const char* kTitleLabelName = "TitleLabel";
    // The console's title font (bold, 18 pixels), for screens whose title is
    // text; the title label's own font is the smallest.
    static constexpr std::int32_t kTitleFont = 13;

    View_AbstractSetting(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_AbstractSetting() override;

    // A non-empty title becomes the label's text (a ":/" path shows that
    // picture); an empty one hides the label, and a later title does not
    // show it again. 0.
    HResult setTitle(const QString& title);

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onClose() override;

    // The view the back button returns to; empty when none.
    const QString& backTarget() const { return m_backTarget; }
    UIWidgets::PAButton* leftButton() const;
    UIWidgets::PALabel* titleLabel() const;

public Q_SLOTS:
    // Returns to backTarget (posted); the button is not used.
    void back(UIWidgets::PAButton* pButton);

private:
    QString m_backTarget;
};

// The base of the screens that edit a user's own settings (brightness,
// custom fader bank, preference, save and load, user-defined controls, the
// per-user menu): a setting screen in every respect, with a type of its own.
class View_AbstractUserSetting : public View_AbstractSetting {
    Q_OBJECT
public:
    View_AbstractUserSetting(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_AbstractUserSetting() override;
};

}  // namespace ZORVAN
