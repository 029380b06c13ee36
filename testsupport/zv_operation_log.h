#pragma once

// The operation log (what the setup menu's Log screen shows) for the
// lifetime of a test: the data logger is set up as the debug console sets it
// up, and finalised at the end. For test programs that link lib/dbgc.

#include "dbgc_DataLogger.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZvTest {

// The texts of the operation log's records that hold part, oldest first.
inline std::vector<std::string> operationLogLinesWith(const std::string& part)
{
    std::vector<std::string> found;
    DBGC::DataLogger& logger = DBGC::DataLogger::instance();
    for (std::uint32_t i = 0; i < logger.getCount(DBGC::DBGC_RING_OPERATION); ++i) {
        DBGC::LogRecord record;
        if (logger.getRecord(DBGC::DBGC_RING_OPERATION, i, record) == 0 && record.text.find(part) != std::string::npos) {
            found.push_back(record.text);
        }
    }
    return found;
}

class OperationLog {
public:
    OperationLog() : result(DBGC::DataLogger::instance().initialize(0, 300, 1000)) {}
    ~OperationLog() { (void)DBGC::DataLogger::instance().finalize(); }
    OperationLog(const OperationLog&) = delete;
    OperationLog& operator=(const OperationLog&) = delete;

    std::vector<std::string> linesWith(const std::string& part) const { return operationLogLinesWith(part); }

    // 0 when the log could be set up.
    const HResult result;
};

}  // namespace ZvTest
