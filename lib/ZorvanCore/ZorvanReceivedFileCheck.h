#pragma once

#include "comctrl_FileTransferer.h"
#include "mmsf_BankFileCheck.h"

#include <string>
#include <utility>

namespace ZORVAN {

// The content check of the files a console sends into one bank folder (the
// directory synchronisation): the name the console gives must end in the
// folder's extension and the complete file, still under its temporary name,
// must open as the folder's kind (MMSFUNC::opensAsBankFile, the check a
// dropped file gets). Belongs to the thread of the unit that calls it.
class ZorvanReceivedFileCheck : public ComControl::IReceivedFileCheck {
public:
    ZorvanReceivedFileCheck() = default;
    void setFolder(MMSFUNC::BankFileKind kind, std::string folder)
    {
        m_kind = kind;
        m_folder = std::move(folder);
    }
    [[nodiscard]] MMSFUNC::BankFileKind getKind() const { return m_kind; }
    [[nodiscard]] bool accepts(const char* temporaryName, const char* fileName) override;

private:
    MMSFUNC::BankFileKind m_kind = MMSFUNC::BankFileKind::Scene;
    std::string m_folder;
};

}  // namespace ZORVAN
