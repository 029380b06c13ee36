#pragma once

#include "ZorvanUserDefined.h"

#include "ZorvanKeyPanelId.h"
#include "hlib_result.h"
#include "mmsf_MMSAddress.h"

#include <QString>

namespace MMS {
class Field;
}

// Stores a chosen assignment of a user-defined control in the ConsoleSetup
// memory field and reads it back, at the addresses the key manager of
// ZorvanMMS binds ("UserDefinedKeys/Bank/Key/...", "FootSwitch/Bank/Port/
// ...", and "UserDefinedKnobs/Bank/Knob/..." for the knobs). The texts are
// written in Latin-1 as string values; an empty one as an empty string.
//
// Threads: the Qt main thread (the table lookups fill shared lists); the
// memory writes take the field's lock.
namespace ZORVAN {

enum class UserDefinedControl { FootSwitch, Key, Knob };

[[nodiscard]] const Util_userDefinedCore& userDefinedTables(UserDefinedControl control);
// The control kind of a panel id of the key manager (keys and the foot-
// switch port). False for any other panel id.
[[nodiscard]] bool userDefinedControlOf(const KeyPanelId& id, UserDefinedControl* control);

struct UserDefinedStoredAssignment {
    QString function;
    QString parameter1;
    QString parameter2;
    QString option;
};

constexpr HResult kUserDefinedBadChoice = 0x80000001u;

// Writes functionKey, parameter1Key and parameter2Key of (function,
// parameter 1, parameter 2) to Parameter2, Parameter1 and Function of the
// control (in that order, so that the key rebuilt on the Function change
// sees its parameters). kUserDefinedBadChoice and nothing written when the
// triple does not validate; 0x80000000 when the memory has no such control
// or refuses a write (the texts written before stay).
[[nodiscard]] HResult storeUserDefinedAssignment(UserDefinedControl control, int bank, int index, int function,
                                                 int parameter1, int parameter2);
// The four texts of the control; empty texts for values that are not
// strings. 0x80000000 when the memory has no such control.
[[nodiscard]] HResult readUserDefinedAssignment(UserDefinedControl control, int bank, int index,
                                                UserDefinedStoredAssignment* out);

// Reads the four texts of the controls of one kind again and again: the
// four addresses are resolved once and only their bank and control indices
// change from read to read (they are resolved anew when the memory's
// ConsoleSetup field is another one, after a model change).
class UserDefinedAssignmentReader {
public:
    explicit UserDefinedAssignmentReader(UserDefinedControl control);

    // As readUserDefinedAssignment; out keeps its texts on a failure.
    [[nodiscard]] HResult read(int bank, int index, UserDefinedStoredAssignment* out);

private:
    [[nodiscard]] HResult bind();

    UserDefinedControl m_control;
    MMSFUNC::MMSAddress m_addresses[4];
    // The field the addresses are resolved on.
    const MMS::Field* m_field = nullptr;
};
// The table positions of a stored assignment: false (and -1s) where a text
// matches no option. Monitor sources are read through
// normalizeMonitorSource; a Page Change bookmark with channel selects
// option 0.
bool userDefinedAssignmentIndices(UserDefinedControl control, const UserDefinedStoredAssignment& stored,
                                  int* function, int* parameter1, int* parameter2);
// The three texts the setting screens show: No Assign and two empty texts
// when the stored texts match nothing.
void userDefinedAssignmentLabels(UserDefinedControl control, const UserDefinedStoredAssignment& stored,
                                 QString* functionText, QString* parameter1Text, QString* parameter2Text);

}  // namespace ZORVAN
