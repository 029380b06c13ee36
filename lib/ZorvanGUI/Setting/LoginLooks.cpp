/*
 * Defines the login screen's widget table together with the border and button looks its rows point
 * to, and hands it out through a single accessor.
 */
#include "LoginLooks.h"

namespace ZORVAN {

namespace {

const UIWidgets::FaceProperty kLglBorder = {HVariant(std::int32_t(0)), 1, "#808080"};

// Both buttons share this look and differ only in their text. The second face is blank filler, as
// a push button has one.
UIWidgets::ButtonStateProperty lglPush(const char* text)
{
    return {2, false, text, 0x84, 1,
            {{HVariant(std::int32_t(0)), 0, "white", nullptr, nullptr, 1, "lightgray", "cyan"},
             {HVariant(std::int32_t(0)), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
            0};
}
const UIWidgets::ButtonStateProperty kLglLock = lglPush("Console Lock");
const UIWidgets::ButtonStateProperty kLglAccount = lglPush("User Account");

// The table is returned without a length, so the kZwEnd row has to stay last and new rows go
// before it.
const ZorvanWidgetDescriptor kLglTable[] = {
    {kZwBase, "BorderLine", 0, 40, 351, 720, 1, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kLglBorder, nullptr},
    {kZwButton, "ConsloeLock", 1, 277, 363, 100, 60, nullptr, nullptr, nullptr, true, false, false, nullptr,
     nullptr, &kLglLock, nullptr},
    {kZwButton, "UserAccount", 2, 423, 363, 100, 60, nullptr, nullptr, nullptr, true, false, false, nullptr,
     nullptr, &kLglAccount, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

}  // namespace

const ZorvanWidgetDescriptor* LoginLooks::table() { return kLglTable; }

}  // namespace ZORVAN
