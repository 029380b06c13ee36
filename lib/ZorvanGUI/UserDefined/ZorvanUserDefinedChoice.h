#pragma once

#include "ZorvanUserDefinedStore.h"

#include <QStringList>

// What the function picker of one user-defined control holds while it is
// open: the chosen function, parameter-1 and parameter-2 positions in the
// control kind's tables, the lists its three drums show for them, and
// whether the user has chosen anything since the stored assignment was read.
//
// A stored assignment opens at its own positions when the tables know all
// of its texts, otherwise at No Assign with blank parameters. OK stores only
// a choice the user made: an untouched picker leaves the four stored texts
// as they are, also when the tables do not know them (an assignment of
// another console version or from a damaged file) and when storing the same
// positions again would rewrite a text (a monitor source of another model,
// the channel of a Page Change bookmark, an Option).
//
// Threads: the Qt main thread (the tables fill shared lists).
namespace ZORVAN {

class UserDefinedChoice {
public:
    explicit UserDefinedChoice(UserDefinedControl control);

    UserDefinedControl control() const { return m_control; }
    const Util_userDefinedCore& tables() const { return *m_tables; }

    // Takes the positions of a stored assignment and forgets every earlier
    // choice; true when the tables know the assignment.
    bool position(const UserDefinedStoredAssignment& stored);
    // The user's choices. A function resets both parameters to their first
    // options, a parameter-1 option resets parameter 2. False, and nothing
    // changes, for a position the current lists do not offer.
    bool chooseFunction(int function);
    bool chooseParameter1(int parameter1);
    bool chooseParameter2(int parameter2);

    int function() const { return m_function; }
    int parameter1() const { return m_parameter1; }
    int parameter2() const { return m_parameter2; }
    // The tables knew the stored assignment read last.
    bool known() const { return m_known; }
    // The user chose something since the last position().
    bool chosen() const { return m_chosen; }
    // What OK does: store the choice (only after the user chose and when the
    // tables validate it).
    bool storesOnDone() const;

    // The texts of the three drums for the present positions (copies of the
    // tables' shared lists).
    QStringList functionNames() const;
    QStringList parameter1Names() const;
    QStringList parameter2Names() const;

private:
    UserDefinedControl m_control;
    const Util_userDefinedCore* m_tables;
    int m_function = 0;
    int m_parameter1 = 0;
    int m_parameter2 = 0;
    bool m_known = true;
    bool m_chosen = false;
};

}  // namespace ZORVAN
