// The function picker's choice for one user-defined control.

#include "ZorvanUserDefinedChoice.h"

namespace ZORVAN {

// Keeps one set of positions into the tables of a control kind and changes it only through checked
// steps. position() loads the positions from stored texts, the three choose calls move them from
// the outer level to the inner one, and the name getters build the drum texts for whatever is
// current. storesOnDone() then tells the caller whether there is a user's choice to write.
UserDefinedChoice::UserDefinedChoice(UserDefinedControl control)
    : m_control(control), m_tables(&userDefinedTables(control))
{
}

bool UserDefinedChoice::position(const UserDefinedStoredAssignment& stored)
{
    int f = -1;
    int p1 = -1;
    int p2 = -1;
    // Checked against the tables as well, because a bookmark with SEL gets option 0 without a
    // lookup.
    m_known = userDefinedAssignmentIndices(m_control, stored, &f, &p1, &p2) &&
              m_tables->isValidParameter2(f, p1, p2);
    if (m_known) {
        m_function = f;
        m_parameter1 = p1;
        m_parameter2 = p2;
    } else {
        m_function = 0;
        m_parameter1 = 0;
        m_parameter2 = 0;
    }
    m_chosen = false;
    return m_known;
}

bool UserDefinedChoice::chooseFunction(int function)
{
    if (!m_tables->isValidFunction(function)) {
        return false;
    }
    m_function = function;
    // The old positions may lie past the new lists: Scene has seven parameter-1 options, Effect
    // one.
    m_parameter1 = 0;
    m_parameter2 = 0;
    m_chosen = true;
    return true;
}

bool UserDefinedChoice::chooseParameter1(int parameter1)
{
    if (!m_tables->isValidParameter1(m_function, parameter1)) {
        return false;
    }
    m_parameter1 = parameter1;
    m_parameter2 = 0;
    m_chosen = true;
    return true;
}

bool UserDefinedChoice::chooseParameter2(int parameter2)
{
    if (!m_tables->isValidParameter2(m_function, m_parameter1, parameter2)) {
        return false;
    }
    m_parameter2 = parameter2;
    m_chosen = true;
    return true;
}

bool UserDefinedChoice::storesOnDone() const
{
    // chooseFunction() never checks option 0 of parameter 2, so an empty channel list is caught
    // here.
    return m_chosen && m_tables->isValidParameter2(m_function, m_parameter1, m_parameter2);
}

QStringList UserDefinedChoice::functionNames() const
{
    return m_tables->functionNames();
}

QStringList UserDefinedChoice::parameter1Names() const
{
    const UserDefinedListProvider provider = m_tables->parameter1Provider(m_function);
    return provider != nullptr ? provider(m_function) : QStringList();
}

QStringList UserDefinedChoice::parameter2Names() const
{
    const UserDefinedListProvider provider = m_tables->parameter2Provider(m_function, m_parameter1);
    return provider != nullptr ? provider(m_parameter2) : QStringList();
}

}  // namespace ZORVAN
