#pragma once

#include "View_AbstractKeyboardNumeric.h"

namespace ZORVAN {

// The keyboards of a parameter that their opener names: slot 0 is bound at
// every opening to the text of "_MMSAddress"; without it the parameter of
// the previous opening stays (none at the first). They do not follow the
// selected channel. Qt main thread only.
class View_AbstractKeyboardAddressValue : public View_AbstractKeyboardNumeric {
    Q_OBJECT
public:
    View_AbstractKeyboardAddressValue(UIWidgets::ViewInfo* info, QWidget* parent, const char* titleImage);
    ~View_AbstractKeyboardAddressValue() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
};

// "View_KeyboardPFLTrim" ("LayerIncoming"), opened by the monitor screen.
class View_KeyboardPFLTrim : public View_AbstractKeyboardAddressValue {
    Q_OBJECT
public:
    View_KeyboardPFLTrim(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_KeyboardPFLTrim() override;
};

// "View_KeyboardAutoMixerWeight" ("LayerLibrarySub"), opened by the
// automixer screen for one channel's weight.
class View_KeyboardAutoMixerWeight : public View_AbstractKeyboardAddressValue {
    Q_OBJECT
public:
    View_KeyboardAutoMixerWeight(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_KeyboardAutoMixerWeight() override;
};

// "View_KeyboardRTAOffset" ("LayerIncoming"), opened by the preference
// screen.
class View_KeyboardRTAOffset : public View_AbstractKeyboardAddressValue {
    Q_OBJECT
public:
    View_KeyboardRTAOffset(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_KeyboardRTAOffset() override;
};

}  // namespace ZORVAN
