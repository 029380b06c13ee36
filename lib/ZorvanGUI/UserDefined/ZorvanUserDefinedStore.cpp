// Storing and reading the assignments of the user-defined controls.

#include "ZorvanUserDefinedStore.h"
#include "ZorvanUserDefinedTexts.h"

#include "ZorvanKeyServices.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"

#include <QByteArray>

#include <cstring>

namespace ZORVAN {

namespace {

// Turns a control kind, bank and index into addresses below ConsoleSetup and moves the assignment
// texts through them. Storing validates the positions, turns them into keys and binds a new
// address for each text; reading goes through a reader that keeps its four addresses. The last two
// functions translate stored texts back into table positions or screen labels without touching the
// memory. The root paths are picked by the numeric value of UserDefinedControl, so their order
// must follow that enum.
const char* const kZvUdStoreRoots[3] = {"FootSwitch/Bank/Port/", "UserDefinedKeys/Bank/Key/",
                                        "UserDefinedKnobs/Bank/Knob/"};
// The four texts of a control, in the order of UserDefinedStoredAssignment.
const char* const kZvUdStoreNames[4] = {"Function", "Parameter1", "Parameter2", "Option"};

std::uint32_t zvUdStoreFieldIndex()
{
    MMSFUNC::FieldCollectionForQZ list;
    for (std::uint32_t i = 0; i < MMSFUNC::FieldCollectionForQZ::kFieldCount; ++i) {
        const auto* info = list.getFieldInfo(i);
        if (info != nullptr && info->name != nullptr && std::strcmp(info->name, "ConsoleSetup") == 0) {
            return i;
        }
    }
    // One past the last index stands for "no such field".
    return MMSFUNC::FieldCollectionForQZ::kFieldCount;
}

// Binds one text of the control: levels 1 bank, 2 control.
HResult zvUdStoreBind(MMSFUNC::MMSAddress& address, UserDefinedControl control, int bank, int index,
                      const char* name)
{
    if (bank < 0 || index < 0) {
        return 0x80000000u;
    }
    const QByteArray path = QByteArray(kZvUdStoreRoots[static_cast<int>(control)]) + name;
    if (hlib_failed(keyBindAddress(address, zvUdStoreFieldIndex(), path.constData())) ||
        hlib_failed(address.setIndex(1, bank)) || hlib_failed(address.setIndex(2, index))) {
        return 0x80000000u;
    }
    // An index past the array binds but names no element: read it first.
    HVariant probe;
    return keyReadAddress(address, &probe);
}

HResult zvUdStoreWrite(UserDefinedControl control, int bank, int index, const char* name, const QString& text)
{
    MMSFUNC::MMSAddress address;
    if (hlib_failed(zvUdStoreBind(address, control, bank, index, name))) {
        return 0x80000000u;
    }
    const QByteArray latin1 = text.toLatin1();
    // QByteArray::size() leaves out the closing zero, so one is added: "EQ" is passed with length
    // 3 and an empty text with length 1.
    return keyWriteAddress(address, HVariant(latin1.constData(), latin1.size() + 1), 0);
}

}  // namespace

const Util_userDefinedCore& userDefinedTables(UserDefinedControl control)
{
    switch (control) {
    case UserDefinedControl::FootSwitch: return Util_userDefinedFootSwitch::instance();
    case UserDefinedControl::Key: return Util_userDefinedKey::instance();
    case UserDefinedControl::Knob: break;
    }
    // Knob leaves the switch to get here, which also gives the function a return value on every
    // path.
    return Util_userDefinedKnob::instance();
}

bool userDefinedControlOf(const KeyPanelId& id, UserDefinedControl* control)
{
    UserDefinedControl found;
    if (id.isNone()) {
        return false;
    }
    if (id.controlType() == KeyPanelId::kTypeUserDefinedKey) {
        found = UserDefinedControl::Key;
    } else if (id.controlType() == KeyPanelId::kTypeFootSwitch) {
        found = UserDefinedControl::FootSwitch;
    } else {
        // No panel type maps to Knob, so a knob is never reported here.
        return false;
    }
    if (control != nullptr) {
        *control = found;
    }
    return true;
}

HResult storeUserDefinedAssignment(UserDefinedControl control, int bank, int index, int function, int parameter1,
                                   int parameter2)
{
    const Util_userDefinedCore& tables = userDefinedTables(control);
    if (!tables.isValidParameter2(function, parameter1, parameter2)) {
        return kUserDefinedBadChoice;
    }
    // texts[i] belongs to names[i], so both arrays must be reordered together. For the keys' Mute
    // Master with both parameters at 0 the texts are an empty one, "GROUP 3" and "MUTE MASTER".
    // Option is not in the list, so its stored text stays as it was.
    const QString texts[3] = {tables.parameter2Key(function, parameter1, parameter2),
                              tables.parameter1Key(function, parameter1), tables.functionKey(function)};
    const char* const names[3] = {"Parameter2", "Parameter1", "Function"};
    // Check every address before the first write.
    for (const char* name : names) {
        MMSFUNC::MMSAddress address;
        if (hlib_failed(zvUdStoreBind(address, control, bank, index, name))) {
            return 0x80000000u;
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (hlib_failed(zvUdStoreWrite(control, bank, index, names[i], texts[i]))) {
            return 0x80000000u;
        }
    }
    return 0;
}

HResult readUserDefinedAssignment(UserDefinedControl control, int bank, int index, UserDefinedStoredAssignment* out)
{
    UserDefinedAssignmentReader reader(control);
    return reader.read(bank, index, out);
}

UserDefinedAssignmentReader::UserDefinedAssignmentReader(UserDefinedControl control) : m_control(control) {}

HResult UserDefinedAssignmentReader::bind()
{
    // Cleared first and set again only after all four addresses are bound, so a failure halfway
    // makes the next read() bind anew instead of using a mixed set.
    m_field = nullptr;
    const std::uint32_t fieldIndex = zvUdStoreFieldIndex();
    MMSFUNC::FieldCollectionForQZ list;
    const MMS::Field* field = list.getField(fieldIndex);
    if (field == nullptr) {
        return 0x80000000u;
    }
    for (int i = 0; i < 4; ++i) {
        const QByteArray path = QByteArray(kZvUdStoreRoots[static_cast<int>(m_control)]) + kZvUdStoreNames[i];
        if (hlib_failed(keyBindAddress(m_addresses[i], fieldIndex, path.constData()))) {
            return 0x80000000u;
        }
    }
    m_field = field;
    return 0;
}

HResult UserDefinedAssignmentReader::read(int bank, int index, UserDefinedStoredAssignment* out)
{
    if (out == nullptr || bank < 0 || index < 0) {
        return 0x80000000u;
    }
    MMSFUNC::FieldCollectionForQZ list;
    // A missing field and a reader that was never bound are both null and would compare equal,
    // hence the second test.
    if (list.getField(zvUdStoreFieldIndex()) != m_field || m_field == nullptr) {
        if (hlib_failed(bind())) {
            return 0x80000000u;
        }
    }
    // Collected in locals, because a failure at the third text must not leave out with two new
    // texts and two old ones.
    QString texts[4];
    for (int i = 0; i < 4; ++i) {
        MMSFUNC::MMSAddress& address = m_addresses[i];
        HVariant value;
        // Both indices are set on every read, since the kept address still carries those of the
        // control read before.
        if (hlib_failed(address.setIndex(1, bank)) || hlib_failed(address.setIndex(2, index)) ||
            hlib_failed(keyReadAddress(address, &value))) {
            return 0x80000000u;
        }
        const char* text = value.toString();
        texts[i] = text != nullptr ? QString::fromLatin1(text) : QString();
    }
    out->function = texts[0];
    out->parameter1 = texts[1];
    out->parameter2 = texts[2];
    out->option = texts[3];
    return 0;
}

bool userDefinedAssignmentIndices(UserDefinedControl control, const UserDefinedStoredAssignment& stored,
                                  int* function, int* parameter1, int* parameter2)
{
    const Util_userDefinedCore& tables = userDefinedTables(control);
    const int f = udFunctionIndex(tables, stored.function);
    const int p1 = udParameter1Index(tables, f, stored.parameter1);
    int p2 = -1;
    if (p1 >= 0) {
        // The bookmark's single option has an empty text, which a stored channel would not match,
        // so position 0 is taken without a lookup. On the keys "PAGE CHANGE" with "BOOKMARK SEL"
        // gives the positions 13, 1 and 0.
        p2 = tables.isBookmarkWithSel(stored.function, stored.parameter1)
                 ? 0
                 : udParameter2Index(tables, f, p1,
                                     normalizeMonitorSource(stored.function, stored.parameter1, stored.parameter2));
    }
    // Positions are handed out even when the result is false, so a caller may get a valid function
    // together with a parameter of -1.
    if (function != nullptr) {
        *function = f;
    }
    if (parameter1 != nullptr) {
        *parameter1 = p1;
    }
    if (parameter2 != nullptr) {
        *parameter2 = p2;
    }
    return f >= 0 && p1 >= 0 && p2 >= 0;
}

void userDefinedAssignmentLabels(UserDefinedControl control, const UserDefinedStoredAssignment& stored,
                                 QString* functionText, QString* parameter1Text, QString* parameter2Text)
{
    const Util_userDefinedCore& tables = userDefinedTables(control);
    QString f;
    QString p1;
    QString p2;
    if (!udAssignmentTexts(tables, stored.function, stored.parameter1, stored.parameter2, stored.option, f, p1, p2)) {
        // Row 0 is No Assign in all three kinds. All three texts are set again, so nothing the
        // failed call may have left in them reaches the screen.
        f = udFunctionName(tables, 0);
        p1.clear();
        p2.clear();
    }
    if (functionText != nullptr) {
        *functionText = f;
    }
    if (parameter1Text != nullptr) {
        *parameter1Text = p1;
    }
    if (parameter2Text != nullptr) {
        *parameter2Text = p2;
    }
}

}  // namespace ZORVAN
