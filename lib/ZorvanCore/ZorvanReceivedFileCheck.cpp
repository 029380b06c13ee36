/*
 * Decides whether a received bank file is accepted, testing its final name before opening the
 * temporary file.
 */
#include "ZorvanReceivedFileCheck.h"

namespace ZORVAN {

bool ZorvanReceivedFileCheck::accepts(const char* temporaryName, const char* fileName)
{
    return temporaryName != nullptr && fileName != nullptr && MMSFUNC::hasBankFileExtension(m_kind, fileName) &&
           MMSFUNC::opensAsBankFile(m_kind, m_folder, temporaryName);
}

}  // namespace ZORVAN
